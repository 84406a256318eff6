// TDibCanvas: rectangles, lines and bitmaps in canvas units.

#include "graphics/dib_canvas.h"

#include "base/general_types.h"
#include "graphics/vx_context.h"
#include "platform/bitmap.h"
#include "platform/path_data.h"
#include "platform/shapes.h"

#include <algorithm>

namespace mirelo {

namespace {

// Shrinks the rectangle by d on every side. Callers pass half the stroke width, so a stroke
// centred on the outline stays inside the rectangle: at width 2, a rectangle 0,0,10,10 becomes
// 1,1,9,9, and its stroke covers 0 to 2 and 8 to 10.
TRectF Inset(const TRectF& r, float d) { return { r.Left + d, r.Top + d, r.Right - d, r.Bottom - d }; }

// Sets every stroke field, including dash, cap and join, so nothing left on the canvas stroke by
// an earlier call carries over.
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

// Radii of zero or less, or no corners chosen, make the outline plain. With all sides and either
// plain or round corners, the canvas draws the rectangle itself. Any other case goes through a
// path from ShapeRectPath, which gets zero corners when plain.
void TDibCanvas::StrokeOutline(
    TCanvas& canvas, const TRectF& r, float xr, float yr, uint8_t corners, TCornerType type, uint8_t sides, float opacity)
{
    const bool plain = xr <= 0 || yr <= 0 || corners == 0;
    if (sides == sdAll && (plain || type == TCornerType::Round)) {
        canvas.DrawRect(r, xr, yr, corners, opacity);
        return;
    }
    canvas.DrawPath(platform::ShapeRectPath(r, xr, yr, plain ? 0 : corners, type, sides), opacity);
}

// The rectangle goes through ToPixels; there are no radii and no corners.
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
    // Only the radii are multiplied by FScale; the rectangle goes through ToPixels.
    canvas->FillRect(ToPixels(Rt), XRadius * FScale, YRadius * FScale, Corners, AOpacity);
}

// Sets only kind, colour and thickness. Dash, cap and join stay as the canvas stroke last had
// them.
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
    // The canvas stroke is restored afterwards, so AStroke stays only for this line. Its thickness
    // is used as given, not multiplied by FScale.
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
    // The scaled width is both the stroke thickness and, halved, the inset.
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
    // LineWidth is a whole number here, scaled to pixels like the float form.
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
    // The copy's thickness is multiplied by FScale, unlike in Line. The rectangle goes through
    // Scaled rather than ToPixels, and the stroke stays on the canvas afterwards.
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
    // Only the bits of sdAll count; with none of them set nothing is drawn. Fewer than all sides
    // always go through the path in StrokeOutline.
    if (!canvas || (ASides & sdAll) == 0)
        return;
    const float width = float(LineWidth) * FScale;
    SetSolidStroke(*canvas, AColor, width);
    StrokeOutline(*canvas, Inset(ToPixels(ARect), width / 2), XRadius * FScale, YRadius * FScale, ACorners, ACornerType,
        ASides & sdAll, AOpacity);
}

void TDibCanvas::InvertRect(const TRect& Rt)
{
    // Works in whole units: the rectangle is shifted by the origin but not scaled.
    if (FContext)
        FContext->InvertRect(TRect { Rt.Left + FOriginX, Rt.Top + FOriginY, Rt.Right + FOriginX, Rt.Bottom + FOriginY });
}

void TDibCanvas::DrawBitmap(const TBitmap* Bm, float X, float Y)
{
    TCanvas* canvas = Canvas();
    if (!canvas || !Bm || Bm->IsEmpty())
        return;
    // The whole bitmap is drawn at its own pixel size and full opacity. X and Y are passed on with
    // no scale or origin applied.
    const float w = float(Bm->Width());
    const float h = float(Bm->Height());
    canvas->DrawBitmap(*Bm, { 0, 0, w, h }, { X, Y, X + w, Y + h }, 1, false);
}

void TDibCanvas::DrawBitmap(const TBitmap* ABitmap, const TRectF& SourceRect, const TRectF& DesRect, float AOpacity)
{
    TCanvas* canvas = Canvas();
    if (!canvas || !ABitmap || ABitmap->IsEmpty())
        return;
    // The source rectangle is in the bitmap's pixels as given; only the destination is scaled.
    canvas->DrawBitmap(*ABitmap, SourceRect, Scaled(DesRect), AOpacity, false);
}

void TDibCanvas::DrawBitmap(const TBitmap* ABitmap, const TRectF& DesRect, float AOpacity)
{
    TCanvas* canvas = Canvas();
    if (!canvas || !ABitmap || ABitmap->IsEmpty())
        return;
    // The source is the whole bitmap, stretched to the scaled destination.
    const TRectF all { 0, 0, float(ABitmap->Width()), float(ABitmap->Height()) };
    canvas->DrawBitmap(*ABitmap, all, Scaled(DesRect), AOpacity, false);
}

} // namespace mirelo
