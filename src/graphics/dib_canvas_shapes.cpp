// TDibCanvas: rectangles, lines and bitmaps in canvas units.

#include "graphics/dib_canvas.h"

#include "base/general_types.h"
#include "graphics/vx_context.h"
#include "platform/bitmap.h"
#include "platform/path_data.h"

#include <algorithm>

namespace mirelo {

namespace {

// The cubic control distance of a quarter ellipse, as a fraction of its radius.
constexpr float kArc = 0.5522848f;

TPointF Add(TPointF a, TPointF b) { return { a.X + b.X, a.Y + b.Y }; }
TPointF Sub(TPointF a, TPointF b) { return { a.X - b.X, a.Y - b.Y }; }
TPointF Mul(TPointF a, float k) { return { a.X * k, a.Y * k }; }

TRectF Inset(const TRectF& r, float d) { return { r.Left + d, r.Top + d, r.Right - d, r.Bottom - d }; }

// The outline of a rectangle with shaped corners, only the chosen sides.
// Going clockwise from the top-left: top, top-right corner, right, bottom-right,
// bottom, bottom-left, left, top-left. A corner is drawn when both of its sides
// are; a side next to an undrawn corner ends where the corner would start.
TPathData OutlinePath(const TRectF& r, float xr, float yr, uint8_t corners, TCornerType type, uint8_t sides)
{
    xr = std::clamp(xr, 0.0f, std::max(0.0f, r.Width() / 2));
    yr = std::clamp(yr, 0.0f, std::max(0.0f, r.Height() / 2));
    struct TCornerGeometry {
        TPointF At; // the rectangle's corner
        TPointF In; // toward the corner's first side's start, from At
        TPointF Out; // toward its second side, from At
        uint8_t Bit;
        uint8_t Before, After; // the sides it joins
    };
    const TCornerGeometry geometry[4] = {
        { { r.Right, r.Top }, { -1, 0 }, { 0, 1 }, crTopRight, sdTop, sdRight },
        { { r.Right, r.Bottom }, { 0, -1 }, { -1, 0 }, crBottomRight, sdRight, sdBottom },
        { { r.Left, r.Bottom }, { 1, 0 }, { 0, -1 }, crBottomLeft, sdBottom, sdLeft },
        { { r.Left, r.Top }, { 0, 1 }, { 1, 0 }, crTopLeft, sdLeft, sdTop },
    };
    auto radius = [&](const TCornerGeometry& c) { return (corners & c.Bit) ? TPointF { xr, yr } : TPointF {}; };
    // The two ends of a corner: where its first side ends and its second begins.
    auto ends = [&](const TCornerGeometry& c, TPointF& a, TPointF& b) {
        const TPointF rad = radius(c);
        a = Add(c.At, { c.In.X * rad.X, c.In.Y * rad.Y });
        b = Add(c.At, { c.Out.X * rad.X, c.Out.Y * rad.Y });
    };
    TPathData path;
    bool down = false;
    auto segment = [&](TPointF from, auto draw) {
        if (!down) {
            path.MoveTo(from);
            down = true;
        }
        draw();
    };
    for (int i = 0; i < 4; ++i) {
        const TCornerGeometry& prev = geometry[(i + 3) % 4];
        const TCornerGeometry& c = geometry[i];
        TPointF pa, pb, a, b;
        ends(prev, pa, pb);
        ends(c, a, b);
        // The side that ends at this corner.
        if (sides & c.Before)
            segment(pb, [&] { path.LineTo(a); });
        else
            down = false;
        // The corner itself.
        if ((sides & c.Before) && (sides & c.After)) {
            const TPointF u = Sub(a, c.At);
            const TPointF v = Sub(b, c.At);
            segment(a, [&] {
                if (!(corners & c.Bit) || (u.X == 0 && u.Y == 0 && v.X == 0 && v.Y == 0)) {
                    path.LineTo(b);
                    return;
                }
                switch (type) {
                case TCornerType::Round:
                    path.CurveTo(Add(a, Mul(Sub(c.At, a), kArc)), Add(b, Mul(Sub(c.At, b), kArc)), b);
                    break;
                case TCornerType::Bevel:
                    path.LineTo(b);
                    break;
                case TCornerType::InnerRound:
                    path.CurveTo(Add(a, Mul(v, kArc)), Add(b, Mul(u, kArc)), b);
                    break;
                case TCornerType::InnerLine:
                    path.LineTo(Add(c.At, Add(u, v)));
                    path.LineTo(b);
                    break;
                }
            });
        } else {
            down = false;
        }
    }
    if (sides == sdAll)
        path.ClosePath();
    return path;
}

void SetSolidStroke(TCanvas& canvas, TAlphaColor color, float thickness)
{
    TStrokeBrush& stroke = canvas.Stroke();
    stroke.Kind = TBrushKind::Solid;
    stroke.Color = color;
    stroke.Thickness = thickness;
    stroke.SetDash(TStrokeDash::Solid);
    stroke.Cap = TStrokeCap::Flat;
    stroke.Join = TStrokeJoin::Miter;
}

} // namespace

void TDibCanvas::StrokeOutline(
    TCanvas& canvas, const TRectF& r, float xr, float yr, uint8_t corners, TCornerType type, uint8_t sides, float opacity)
{
    const bool plain = xr <= 0 || yr <= 0 || corners == 0;
    if (sides == sdAll && (plain || type == TCornerType::Round)) {
        canvas.DrawRect(r, xr, yr, corners, opacity);
        return;
    }
    canvas.DrawPath(OutlinePath(r, xr, yr, plain ? 0 : corners, type, sides), opacity);
}

void TDibCanvas::FillRect(const TRectF& Rt, TColor AColor, float AOpacity)
{
    TCanvas* canvas = Canvas();
    if (!canvas)
        return;
    canvas->Fill().Kind = TBrushKind::Solid;
    canvas->Fill().Color = ColorToAlphaColor(AColor);
    canvas->FillRect(ToPixels(Rt), 0, 0, 0, AOpacity);
}

void TDibCanvas::FillRect(
    const TRectF& Rt, float XRadius, float YRadius, uint8_t Corners, TAlphaColor AColor, float AOpacity)
{
    TCanvas* canvas = Canvas();
    if (!canvas)
        return;
    canvas->Fill().Kind = TBrushKind::Solid;
    canvas->Fill().Color = AColor;
    canvas->FillRect(ToPixels(Rt), XRadius * FScale, YRadius * FScale, Corners, AOpacity);
}

void TDibCanvas::Line(float X1, float Y1, float X2, float Y2, TColor AColor, float AOpacity, float ALineWidth)
{
    TCanvas* canvas = Canvas();
    if (!canvas)
        return;
    TStrokeBrush& stroke = canvas->Stroke();
    stroke.Kind = TBrushKind::Solid;
    stroke.Color = ColorToAlphaColor(AColor);
    stroke.Thickness = ALineWidth * FScale;
    canvas->DrawLine(ToPixels(X1, Y1), ToPixels(X2, Y2), AOpacity);
}

void TDibCanvas::Line(float X1, float Y1, float X2, float Y2, float AOpacity, const TStrokeBrush& AStroke)
{
    TCanvas* canvas = Canvas();
    if (!canvas)
        return;
    const TStrokeBrush saved = canvas->Stroke();
    canvas->Stroke() = AStroke;
    canvas->DrawLine(ToPixels(X1, Y1), ToPixels(X2, Y2), AOpacity);
    canvas->Stroke() = saved;
}

void TDibCanvas::Rectangle(float X1, float Y1, float X2, float Y2, TColor AColor, float LineWidth, float AOpacity)
{
    Rectangle(TRectF { X1, Y1, X2, Y2 }, AColor, LineWidth, AOpacity);
}

void TDibCanvas::Rectangle(const TRectF& Rt, TColor AColor, float LineWidth, float AOpacity)
{
    TCanvas* canvas = Canvas();
    if (!canvas)
        return;
    const float width = LineWidth * FScale;
    SetSolidStroke(*canvas, ColorToAlphaColor(AColor), width);
    canvas->DrawRect(Inset(ToPixels(Rt), width / 2), 0, 0, 0, AOpacity);
}

void TDibCanvas::Rectangle(const TRectF& ARect, float XRadius, float YRadius, uint8_t ACorners, TAlphaColor AColor,
    int32_t LineWidth, float AOpacity, TCornerType ACornerType)
{
    TCanvas* canvas = Canvas();
    if (!canvas)
        return;
    const float width = float(LineWidth) * FScale;
    SetSolidStroke(*canvas, AColor, width);
    StrokeOutline(*canvas, Inset(ToPixels(ARect), width / 2), XRadius * FScale, YRadius * FScale, ACorners, ACornerType,
        sdAll, AOpacity);
}

void TDibCanvas::Rectangle(const TRectF& ARect, float XRadius, float YRadius, uint8_t ACorners,
    const TStrokeBrush& AStroke, float AOpacity, TCornerType ACornerType)
{
    TCanvas* canvas = Canvas();
    if (!canvas)
        return;
    TStrokeBrush stroke = AStroke;
    stroke.Thickness = AStroke.Thickness * FScale;
    canvas->Stroke() = stroke;
    StrokeOutline(*canvas, Inset(Scaled(ARect), stroke.Thickness / 2), XRadius * FScale, YRadius * FScale, ACorners,
        ACornerType, sdAll, AOpacity);
}

void TDibCanvas::DrawRectSides(const TRectF& ARect, float XRadius, float YRadius, uint8_t ACorners, TAlphaColor AColor,
    uint8_t ASides, int32_t LineWidth, float AOpacity, TCornerType ACornerType)
{
    TCanvas* canvas = Canvas();
    if (!canvas || (ASides & sdAll) == 0)
        return;
    const float width = float(LineWidth) * FScale;
    SetSolidStroke(*canvas, AColor, width);
    StrokeOutline(*canvas, Inset(ToPixels(ARect), width / 2), XRadius * FScale, YRadius * FScale, ACorners, ACornerType,
        ASides & sdAll, AOpacity);
}

void TDibCanvas::InvertRect(const TRect& Rt)
{
    if (FContext)
        FContext->InvertRect(TRect { Rt.Left + FOriginX, Rt.Top + FOriginY, Rt.Right + FOriginX, Rt.Bottom + FOriginY });
}

void TDibCanvas::DrawBitmap(const TBitmap* Bm, float X, float Y)
{
    TCanvas* canvas = Canvas();
    if (!canvas || !Bm || Bm->IsEmpty())
        return;
    const float w = float(Bm->Width());
    const float h = float(Bm->Height());
    canvas->DrawBitmap(*Bm, { 0, 0, w, h }, { X, Y, X + w, Y + h }, 1, false);
}

void TDibCanvas::DrawBitmap(const TBitmap* ABitmap, const TRectF& SourceRect, const TRectF& DesRect, float AOpacity)
{
    TCanvas* canvas = Canvas();
    if (!canvas || !ABitmap || ABitmap->IsEmpty())
        return;
    canvas->DrawBitmap(*ABitmap, SourceRect, Scaled(DesRect), AOpacity, false);
}

void TDibCanvas::DrawBitmap(const TBitmap* ABitmap, const TRectF& DesRect, float AOpacity)
{
    TCanvas* canvas = Canvas();
    if (!canvas || !ABitmap || ABitmap->IsEmpty())
        return;
    const TRectF all { 0, 0, float(ABitmap->Width()), float(ABitmap->Height()) };
    canvas->DrawBitmap(*ABitmap, all, Scaled(DesRect), AOpacity, false);
}

} // namespace mirelo
