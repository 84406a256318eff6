/*
 * Builds rectangle outlines with shaped corners and chosen sides, and paints TRectangle with them.
 * The drawing functions hand plain and round shapes to the canvas's own rectangle calls and build
 * a path with ShapeRectPath only for the other corner types or partial outlines. TRectangle keeps
 * its fill, stroke and shape settings, normalises them in its setters and repaints on a change. At
 * paint time it derives the shape and fill rectangles from the stroke thickness, then fills and
 * strokes.
 */
#include "platform/shapes.h"

#include "platform/path_data.h"

#include <algorithm>
#include <cmath>

namespace mirelo {

namespace {

// Non-finite and non-positive values give 0, so NaN and infinity never reach the clamps.
float NonNegative(float v) { return std::isfinite(v) && v > 0 ? v : 0; }

// The cubic control distance of a quarter ellipse, as a fraction of its radius.
constexpr float kArc = 0.5522848f;

TPointF Add(TPointF a, TPointF b) { return { a.X + b.X, a.Y + b.Y }; }
TPointF Sub(TPointF a, TPointF b) { return { a.X - b.X, a.Y - b.Y }; }
TPointF Mul(TPointF a, float k) { return { a.X * k, a.Y * k }; }

// True when the corners come out square: a radius that is not positive (NaN too, since NaN > 0 is
// false) or no corner bit set.
bool Plain(float xr, float yr, uint8_t corners) { return !(xr > 0) || !(yr > 0) || (corners & crAll) == 0; }

} // namespace

namespace platform {

// Clockwise from the top-left: top side, top-right corner, right side,
// bottom-right corner, bottom, bottom-left, left, top-left. A side next to a
// shaped corner ends where the corner starts.
TPathData ShapeRectPath(const TRectF& r, float xr, float yr, uint8_t corners, TCornerType type, uint8_t sides)
{
    // The max keeps std::clamp's upper bound at or above its lower one for a rectangle of negative
    // size; e.g. width 10 with xr 8 gives xr 5.
    xr = std::clamp(NonNegative(xr), 0.0f, std::max(0.0f, r.Width() / 2));
    yr = std::clamp(NonNegative(yr), 0.0f, std::max(0.0f, r.Height() / 2));
    // A corner needs both radii; with either at zero every corner is square.
    if (xr == 0 || yr == 0)
        corners = 0;
    struct TCornerGeometry {
        TPointF At; // the rectangle's corner
        TPointF In; // from At back along the side that ends here
        TPointF Out; // from At along the side that starts here
        uint8_t Bit;
        uint8_t Before, After; // the two sides
    };
    // Clockwise from the top-right: each entry's Before side ends at its corner and its After side
    // starts there, so entry i-1 is the corner where entry i's Before side begins.
    const TCornerGeometry geometry[4] = {
        { { r.Right, r.Top }, { -1, 0 }, { 0, 1 }, crTopRight, sdTop, sdRight },
        { { r.Right, r.Bottom }, { 0, -1 }, { -1, 0 }, crBottomRight, sdRight, sdBottom },
        { { r.Left, r.Bottom }, { 1, 0 }, { 0, -1 }, crBottomLeft, sdBottom, sdLeft },
        { { r.Left, r.Top }, { 0, 1 }, { 1, 0 }, crTopLeft, sdLeft, sdTop },
    };
    // a lies on the Before side and b on the After side, a radius away from a chosen corner or at
    // the corner itself otherwise; e.g. the top-right of {0,0,100,50} with radii 10,5 gives a
    // (90,0) and b (100,5).
    auto ends = [&](const TCornerGeometry& c, TPointF& a, TPointF& b) {
        const TPointF rad = (corners & c.Bit) ? TPointF { xr, yr } : TPointF {};
        a = Add(c.At, { c.In.X * rad.X, c.In.Y * rad.Y });
        b = Add(c.At, { c.Out.X * rad.X, c.Out.Y * rad.Y });
    };
    TPathData path;
    // Whether the pen is on the path: start moves only when it is up, so connected pieces stay one
    // subpath and a gap starts a new one.
    bool down = false;
    auto start = [&](TPointF from) {
        if (!down) {
            path.MoveTo(from);
            down = true;
        }
    };
    for (int i = 0; i < 4; ++i) {
        // (i + 3) % 4 is the previous corner, e.g. top-left for i 0, whose b is where the top side
        // starts.
        const TCornerGeometry& prev = geometry[(i + 3) % 4];
        const TCornerGeometry& c = geometry[i];
        TPointF pa, pb, a, b;
        ends(prev, pa, pb);
        ends(c, a, b);
        // The Before side runs from the previous corner's b to this corner's a; a skipped side
        // lifts the pen.
        if (sides & c.Before) {
            start(pb);
            path.LineTo(a);
        } else {
            down = false;
        }
        // A corner is drawn only when both of its sides are; otherwise the pen lifts so that the
        // next side starts afresh.
        if (!((sides & c.Before) && (sides & c.After))) {
            down = false;
            continue;
        }
        start(a);
        if (!(corners & c.Bit)) {
            path.LineTo(b);
            continue;
        }
        // u and v point from the corner to the two ends, e.g. (-10,0) and (0,5) in the example
        // above.
        const TPointF u = Sub(a, c.At);
        const TPointF v = Sub(b, c.At);
        switch (type) {
        case TCornerType::Round:
            // Round: each control point lies kArc of the way from its end toward the corner,
            // giving a convex quarter ellipse.
            path.CurveTo(Add(a, Mul(Sub(c.At, a), kArc)), Add(b, Mul(Sub(c.At, b), kArc)), b);
            break;
        case TCornerType::Bevel:
            path.LineTo(b);
            break;
        case TCornerType::InnerRound:
            // InnerRound: each end's control moves along the other end's offset, into the
            // rectangle, so the curve bends inward; e.g. controls (90,2.76) and (94.48,5).
            path.CurveTo(Add(a, Mul(v, kArc)), Add(b, Mul(u, kArc)), b);
            break;
        case TCornerType::InnerLine:
            // At + u + v is the point inside the corner, e.g. (90,5), giving a square notch.
            path.LineTo(Add(c.At, Add(u, v)));
            path.LineTo(b);
            break;
        }
    }
    // With all four sides drawn, the top-left corner ends where the top side began, and closing
    // joins the two ends.
    if ((sides & sdAll) == sdAll)
        path.ClosePath();
    return path;
}

void FillShapeRect(TCanvas& canvas, const TRectF& r, float xr, float yr, uint8_t corners, TCornerType type, float opacity)
{
    if (r.IsEmpty())
        return;
    // The canvas's FillRect draws square and round corners itself; corners go as 0 when plain, so
    // radii alone never round it.
    if (Plain(xr, yr, corners) || type == TCornerType::Round)
        canvas.FillRect(r, NonNegative(xr), NonNegative(yr), Plain(xr, yr, corners) ? 0 : corners, opacity);
    else
        canvas.FillPath(ShapeRectPath(r, xr, yr, corners, type, sdAll), opacity);
}

void StrokeShapeRect(TCanvas& canvas, const TRectF& r, float xr, float yr, uint8_t corners, TCornerType type,
    uint8_t sides, float opacity)
{
    // Bits outside sdAll are dropped; with no side left nothing is drawn.
    sides &= sdAll;
    if (sides == 0)
        return;
    const bool plain = Plain(xr, yr, corners);
    // Only a full outline with square or round corners fits DrawRect; partial outlines always go
    // through the path, with corners 0 when plain.
    if (sides == sdAll && (plain || type == TCornerType::Round))
        canvas.DrawRect(r, NonNegative(xr), NonNegative(yr), plain ? 0 : corners, opacity);
    else
        canvas.DrawPath(ShapeRectPath(r, xr, yr, plain ? 0 : corners, type, sides), opacity);
}

} // namespace platform

TRectangle::TRectangle(TComponent* owner)
    : TControl(owner)
{
    SetSize(50, 50);
}

TRectangle::~TRectangle() = default;

void TRectangle::SetFill(const TShapeFill& fill)
{
    // Unlike the single-field setters, this repaints even when nothing changed.
    FFill = fill;
    FillChanged();
}

void TRectangle::SetFillKind(TFillKind kind)
{
    if (FFill.Kind == kind)
        return;
    FFill.Kind = kind;
    FillChanged();
}

void TRectangle::SetFillColor(TAlphaColor color)
{
    if (FFill.Color == color)
        return;
    FFill.Color = color;
    FillChanged();
}

void TRectangle::SetFillBitmap(const TBitmap& bitmap)
{
    // Sets the kind to Bitmap too; bitmaps are not compared, so each call repaints.
    FFill.Kind = TFillKind::Bitmap;
    FFill.Bitmap = bitmap;
    FillChanged();
}

void TRectangle::SetStroke(const TStrokeBrush& stroke)
{
    FStroke = stroke;
    // Negative and non-finite thickness becomes 0, which PaintStroke then skips.
    if (!std::isfinite(FStroke.Thickness) || FStroke.Thickness < 0)
        FStroke.Thickness = 0;
    StrokeChanged();
}

void TRectangle::SetXRadius(float value)
{
    // Normalised before comparing, so setting -3 while the radius is 0 changes nothing and does
    // not repaint.
    value = NonNegative(value);
    if (value == FXRadius)
        return;
    FXRadius = value;
    ShapeChanged();
}

void TRectangle::SetYRadius(float value)
{
    value = NonNegative(value);
    if (value == FYRadius)
        return;
    FYRadius = value;
    ShapeChanged();
}

void TRectangle::SetCorners(uint8_t corners)
{
    // Bits outside crAll are dropped before comparing.
    corners &= crAll;
    if (corners == FCorners)
        return;
    FCorners = corners;
    ShapeChanged();
}

void TRectangle::SetCornerType(TCornerType type)
{
    if (type == FCornerType)
        return;
    FCornerType = type;
    ShapeChanged();
}

void TRectangle::SetSides(uint8_t sides)
{
    sides &= sdAll;
    if (sides == FSides)
        return;
    FSides = sides;
    ShapeChanged();
}

void TRectangle::FillChanged() { Repaint(); }
void TRectangle::StrokeChanged() { Repaint(); }
void TRectangle::ShapeChanged() { Repaint(); }

TRectF TRectangle::ShapeRect() const
{
    TRectF r = LocalRect();
    // Inset only when a stroke kind is set: thickness 4 in a 50 by 50 control gives {2,2,48,48}.
    if (FStroke.Kind != TBrushKind::None) {
        const float half = FStroke.Thickness / 2;
        r = { r.Left + half, r.Top + half, r.Right - half, r.Bottom - half };
    }
    return r;
}

TRectF TRectangle::FillRect() const
{
    TRectF r = ShapeRect();
    // No stroke or every side outlined: the fill matches the shape rectangle.
    if (FStroke.Kind == TBrushKind::None || FSides == sdAll)
        return r;
    const float half = FStroke.Thickness / 2;
    // Each side without an outline is pushed back out by half the thickness, e.g. thickness 4 and
    // no top side gives a fill top of 0 instead of 2.
    if (!(FSides & sdTop))
        r.Top -= half;
    if (!(FSides & sdLeft))
        r.Left -= half;
    if (!(FSides & sdBottom))
        r.Bottom += half;
    if (!(FSides & sdRight))
        r.Right += half;
    return r;
}

// A bitmap fill is stretched over the fill rectangle (square corners); the
// panels that tile their bitmap paint it themselves.
void TRectangle::Paint(TCanvas& canvas)
{
    const float opacity = AbsoluteOpacity();
    const TRectF fillRect = FillRect();
    switch (FFill.Kind) {
    case TFillKind::None:
        break;
    case TFillKind::Solid:
        // FillShapeRect fills with whatever brush the canvas holds, so it is set here first.
        canvas.Fill().Kind = TBrushKind::Solid;
        canvas.Fill().Color = FFill.Color;
        platform::FillShapeRect(canvas, fillRect, FXRadius, FYRadius, FCorners, FCornerType, opacity);
        break;
    case TFillKind::Bitmap:
        if (!FFill.Bitmap.IsEmpty() && !fillRect.IsEmpty())
            canvas.DrawBitmap(FFill.Bitmap, { 0, 0, float(FFill.Bitmap.Width()), float(FFill.Bitmap.Height()) },
                fillRect, opacity, false);
        break;
    }
    // Painted after the fill so the outline lies on top of it.
    PaintStroke(canvas, opacity);
}

void TRectangle::PaintStroke(TCanvas& canvas, float opacity)
{
    if (FStroke.Kind == TBrushKind::None || !(FStroke.Thickness > 0))
        return;
    // The canvas's stroke brush is replaced because StrokeShapeRect strokes with it; the outline
    // follows the shape rectangle, not the fill rectangle.
    canvas.Stroke() = FStroke;
    platform::StrokeShapeRect(canvas, ShapeRect(), FXRadius, FYRadius, FCorners, FCornerType, FSides, opacity);
}

} // namespace mirelo
