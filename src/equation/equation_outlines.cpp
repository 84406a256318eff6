/*
 * Builds path outlines for the stretched symbols (arrows, bar, angle and brace), an elliptic arc
 * and an arrowhead, and fills or strokes outlines on a text canvas. A stretched builder takes the
 * symbol path at the canvas font's size times its scale and sets its top on the scaled box. It
 * then turns the path into TFitting's per-segment entries, moves chosen end points sideways to
 * reach the box edges, and shifts the result by half the scale. The fill and stroke helpers save
 * the canvas brush and matrix, draw at the text canvas's origin, and then restore both.
 */
#include "equation/equation_outlines.h"

#include "base/general_types.h"
#include "equation/geometry.h"
#include "equation/symbol_object.h"
#include "graphics/dib_canvas.h"
#include "platform/canvas.h"

#include <initializer_list>

namespace mirelo {

namespace {

// An outline as editable entries (one per segment), moved horizontally.
class TFitting {
public:
    explicit TFitting(const TPathData& path) { FPath.PathFrom(path); }
    // Fixed entry numbers are touched only when the path has them. On a shorter path, a builder
    // leaves the symbol unstretched.
    bool Has(std::initializer_list<int32_t> entries) const
    {
        for (int32_t i : entries)
            if (i < 0 || i >= FPath.Count())
                return false;
        return true;
    }
    // The X of the entry's end point (the entry must exist).
    float X(int32_t i) const { return FPath.GetPoints(i).Point.X; }
    // Only X moves, by a relative amount.
    void MoveBy(int32_t i, float dx) { FPath.MoveRelPointTo(i, dx, 0); }
    void MoveTo(int32_t i, float x)
    {
        if (Has({ i }))
            MoveBy(i, x - X(i));
    }
    TPathData Result() const { return FPath.ToPathData(); }

private:
    TPathDataEx FPath;
};

TRectF Scaled(const TRectF& r, float s)
{
    // All four edges are multiplied, e.g. {2, 3, 10, 8} at scale 2 gives {4, 6, 20, 16}.
    return { r.Left * s, r.Top * s, r.Right * s, r.Bottom * s };
}

enum class TPlace { Left, Right, Centre };

// Steps shared by the stretched builders: the symbol at the canvas's point
// size, its top on the box's top and its left edge where place says.
std::unique_ptr<TPathData> PlacedSymbol(TDibCanvas& ACanvas, int32_t symbol, const TRectF& B, TPlace place)
{
    const float scale = ACanvas.ScaleFactor();
    // The font size is multiplied by the same scale as the box, so the symbol and the box are in
    // the same units.
    auto path = CreateSymbolPath(symbol, ACanvas.Font().Size() * scale);
    const TRectF b = path->GetBounds();
    float x = B.Left;
    if (place == TPlace::Right)
        x = B.Right - b.Width();
    else if (place == TPlace::Centre)
        x = B.Left + (B.Width() - b.Width()) / 2;
    // The shift uses the symbol's bounds, because the path need not start at 0, 0.
    path->Translate(x - b.Left, B.Top - b.Top);
    return path;
}

std::unique_ptr<TPathData> Finish(TFitting& fit, float dx, float dy)
{
    auto out = std::make_unique<TPathData>(fit.Result());
    out->Translate(dx, dy);
    return out;
}

} // namespace

std::unique_ptr<TPathData> ArrowOutline(TDibCanvas& ACanvas, const TRectF& Rt, int32_t Style)
{
    const float scale = ACanvas.ScaleFactor();
    const TRectF B = Scaled(Rt, scale);
    // Style 2 places a right arrow at the left and stretches entries 1 and 2 to the right edge.
    // Style 3 places a double arrow at the left. Every other style places a left arrow at the
    // right and stretches entries 1 and 2 to the left edge.
    if (Style == 2) {
        TFitting fit(*PlacedSymbol(ACanvas, kSymArrowRight, B, TPlace::Left));
        fit.MoveTo(1, B.Right);
        fit.MoveTo(2, B.Right);
        return Finish(fit, scale / 2, 0);
    }
    if (Style == 3) {
        TFitting fit(*PlacedSymbol(ACanvas, kSymArrowBoth, B, TPlace::Left));
        if (fit.Has({ 5 })) {
            // Entries 0 to 11 and entry 24 all move by the offset that takes entry 5 to the right
            // edge. With entry 5 at 30 and B.Right at 100, each moves by 70.
            const float d = B.Right - fit.X(5);
            for (int32_t i = 0; i <= 11; ++i)
                if (fit.Has({ i }))
                    fit.MoveBy(i, d);
            if (fit.Has({ 24 }))
                fit.MoveBy(24, d);
        }
        return Finish(fit, scale / 2, 0);
    }
    TFitting fit(*PlacedSymbol(ACanvas, kSymArrowLeft, B, TPlace::Right));
    fit.MoveTo(1, B.Left);
    fit.MoveTo(2, B.Left);
    return Finish(fit, scale / 2, 0);
}

std::unique_ptr<TPathData> BarOutline(TDibCanvas& ACanvas, const TRectF& Rt)
{
    const float scale = ACanvas.ScaleFactor();
    const TRectF B = Scaled(Rt, scale);
    TFitting fit(*PlacedSymbol(ACanvas, kSymBar, B, TPlace::Left));
    fit.MoveTo(1, B.Right);
    fit.MoveTo(2, B.Right);
    return Finish(fit, scale / 2, 0);
}

std::unique_ptr<TPathData> AngleOutline(TDibCanvas& ACanvas, const TRectF& Rt)
{
    const float scale = ACanvas.ScaleFactor();
    const TRectF B = Scaled(Rt, scale);
    TFitting fit(*PlacedSymbol(ACanvas, kSymAngle, B, TPlace::Centre));
    // Without all four entries, the angle stays as placed, centred.
    if (fit.Has({ 1, 2, 4, 5 })) {
        const float d = B.Right - fit.X(1);
        fit.MoveBy(1, d);
        // Entry 2 moves seven eighths as far as entry 1: with d = 16, entry 1 moves 16 and entry 2
        // moves 14.
        fit.MoveBy(2, d - d / 8);
        const float e = B.Left - fit.X(5); // read after entries 1 and 2 moved
        // Entry 4 also moves seven eighths of e, while entry 5 moves all of it and lands on the
        // left edge.
        fit.MoveBy(4, e - e / 8);
        fit.MoveBy(5, e);
    }
    // Unlike the other builders, the angle is shifted by half the scale on both axes.
    return Finish(fit, scale / 2, scale / 2);
}

std::unique_ptr<TPathData> ArcOutline(TDibCanvas&, const TRectF& Rt)
{
    auto path = std::make_unique<TPathData>();
    const TPointF centre { (Rt.Left + Rt.Right) / 2, (Rt.Top + Rt.Bottom) / 2 };
    // Rt is used as given, without the canvas scale the other builders apply. The radii are half
    // the box's sides.
    path->AddArc(centre, { Rt.Width() / 2, Rt.Height() / 2 }, 200, 140);
    return path;
}

std::unique_ptr<TPathData> ArrowHeadOutline(TDibCanvas& ACanvas)
{
    auto path = CreateSymbolPath(kSymArrowHead, ACanvas.Font().Size() * ACanvas.ScaleFactor());
    const TRectF b = path->GetBounds();
    // The arrowhead's bounds are moved to start at 0, 0, leaving its placement to the caller.
    path->Translate(-b.Left, -b.Top);
    return path;
}

std::unique_ptr<TPathData> BraceOutline(TDibCanvas& ACanvas, const TRectF& Rt)
{
    const float scale = ACanvas.ScaleFactor();
    const TRectF B = Scaled(Rt, scale);
    TFitting fit(*PlacedSymbol(ACanvas, kSymBrace, B, TPlace::Centre));
    if (fit.Has({ 9, 23 })) {
        // Entries 3 to 13 move by the offset that brings entry 9 to the left edge. Entries 19 to
        // 27 move by the offset that brings entry 23 to the right edge. Entries 14 to 18 stay
        // where they are. d is read after the left move, which does not touch entry 23.
        const float e = B.Left - fit.X(9);
        for (int32_t i = 3; i <= 13; ++i)
            if (fit.Has({ i }))
                fit.MoveBy(i, e);
        const float d = B.Right - fit.X(23);
        for (int32_t i = 19; i <= 27; ++i)
            if (fit.Has({ i }))
                fit.MoveBy(i, d);
    }
    return Finish(fit, 0, scale / 2);
}

TPointF EqOriginPixels(const TDibCanvas& ACanvas)
{
    // The text canvas's origin is multiplied by its scale factor.
    return { float(ACanvas.OriginX()) * ACanvas.ScaleFactor(), float(ACanvas.OriginY()) * ACanvas.ScaleFactor() };
}

namespace {

// Runs draw with the framework canvas moved to the text canvas's origin.
template<typename TDraw>
void AtOrigin(TDibCanvas& ACanvas, TCanvas& canvas, TDraw draw)
{
    const TPointF o = EqOriginPixels(ACanvas);
    // A zero origin draws directly, without saving or changing the matrix.
    if (o.X == 0 && o.Y == 0) {
        draw();
        return;
    }
    const TMatrix saved = canvas.Matrix();
    // The translation is multiplied onto the current matrix, so transforms already set still
    // apply. The saved matrix is put back afterwards.
    canvas.MultiplyMatrix(TMatrix::CreateTranslation(o.X, o.Y));
    draw();
    canvas.SetMatrix(saved);
}

} // namespace

void FillEqOutline(TDibCanvas& ACanvas, const TPathData& APath, TColor AColor)
{
    TCanvas* canvas = ACanvas.Canvas();
    // Without a framework canvas, nothing is drawn.
    if (!canvas)
        return;
    // The caller's fill brush is saved and put back after the path is drawn solid at opacity 1.
    const TBrush saved = canvas->Fill();
    canvas->Fill().Kind = TBrushKind::Solid;
    canvas->Fill().Color = ColorToAlphaColor(AColor);
    AtOrigin(ACanvas, *canvas, [&] { canvas->FillPath(APath, 1); });
    canvas->Fill() = saved;
}

void StrokeEqOutline(TDibCanvas& ACanvas, const TPathData& APath, TColor AColor, float AThickness)
{
    TCanvas* canvas = ACanvas.Canvas();
    if (!canvas)
        return;
    // The stroke's kind, colour, thickness and dash are all replaced for this path, then the saved
    // stroke is restored.
    const TStrokeBrush saved = canvas->Stroke();
    canvas->Stroke().Kind = TBrushKind::Solid;
    canvas->Stroke().Color = ColorToAlphaColor(AColor);
    canvas->Stroke().Thickness = AThickness;
    canvas->Stroke().Dash = TStrokeDash::Solid;
    AtOrigin(ACanvas, *canvas, [&] { canvas->DrawPath(APath, 1); });
    canvas->Stroke() = saved;
}

} // namespace mirelo
