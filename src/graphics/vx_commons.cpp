/*
 * Draws filled, bordered and rounded rectangles for scene objects. DrawFramedRect snaps the
 * rectangle and then does one of three things: it hands a rounded one to DrawRoundFramedRect,
 * which fits it to the stroke through FitStrokeRect; it fills square bands itself; or it draws
 * rings through DrawFrameRings. Each drawing sets the canvas's fill and stroke inside a
 * TBrushScope, so the canvas brushes come back as they were. What these routines change is the
 * thickness of the caller's AStroke.
 */
#include "graphics/vx_commons.h"

#include "platform/arith.h"

#include <algorithm>

namespace mirelo {

namespace {

// Sets the canvas's fill and stroke for one drawing and puts the caller's back.
class TBrushScope {
public:
    // Copies the fill and stroke at construction and writes them back in the destructor. Copying
    // is deleted, so each saved pair is restored exactly once.
    explicit TBrushScope(TCanvas& ACanvas)
        : FCanvas(ACanvas)
        , FFill(ACanvas.Fill())
        , FStroke(ACanvas.Stroke())
    {
    }
    ~TBrushScope()
    {
        FCanvas.Fill() = FFill;
        FCanvas.Stroke() = FStroke;
    }
    TBrushScope(const TBrushScope&) = delete;
    TBrushScope& operator=(const TBrushScope&) = delete;

private:
    TCanvas& FCanvas;
    TBrush FFill;
    TStrokeBrush FStroke;
};

TRectF Snapped(const TRectF& r)
{
    return { float(Round(r.Left)), float(Round(r.Top)), float(Round(r.Right)), float(Round(r.Bottom)) };
}

// A negative d shrinks the rectangle on every side.
void Inflate(TRectF& r, float d)
{
    r.Left -= d;
    r.Top -= d;
    r.Right += d;
    r.Bottom += d;
}

} // namespace

void FitStrokeRect(TRectF& ARect, TStrokeBrush& AStroke, bool& AFill)
{
    const float t = AStroke.Thickness;
    // Written as !(t > 0) so that a NaN thickness also returns early.
    if (!(t > 0))
        return;
    // Example: width 10, height 20 and thickness 4 trim 2 from each side to a width of 6, then 2
    // from top and bottom. With width 3 and thickness 4, the fill is dropped, the thickness
    // becomes 3 and the axis becomes a 0.01-wide line at its middle.
    if (t > ARect.Width()) {
        AFill = false;
        AStroke.Thickness = std::min(ARect.Width(), ARect.Height());
        ARect.Left = (ARect.Left + ARect.Right) * 0.5f;
        ARect.Right = ARect.Left + 0.01f;
    } else {
        ARect.Left += t / 2;
        ARect.Right -= t / 2;
    }
    // Read again because the horizontal collapse may already have lowered the thickness, and the
    // vertical test uses that lowered value.
    const float h = AStroke.Thickness;
    if (h > ARect.Height()) {
        AFill = false;
        AStroke.Thickness = std::min(ARect.Width(), ARect.Height());
        ARect.Top = (ARect.Top + ARect.Bottom) * 0.5f;
        ARect.Bottom = ARect.Top + 0.01f;
    } else {
        ARect.Top += h / 2;
        ARect.Bottom -= h / 2;
    }
}

void DrawFrameRings(TCanvas& ACanvas, const TRectF& ARect, TStrokeBrush& AStroke, int32_t AN, float AOpacity)
{
    TRectF r = ARect;
    if (GlobalUseGPUCanvas) {
        AStroke.Thickness = 1;
        // Each one-pixel ring sits half a pixel in, so its stroke covers one whole row of pixels.
        // With AN 3 the rings sit at insets 0.5, 1.5 and 2.5.
        Inflate(r, -0.5f);
        TBrushScope scope(ACanvas);
        ACanvas.Stroke() = AStroke;
        for (int32_t i = 0; i < AN; ++i) {
            if (r.Right < r.Left || r.Bottom < r.Top)
                break; // the rings have met in the middle
            ACanvas.DrawRect(r, 0, 0, crAll, AOpacity);
            Inflate(r, -1);
        }
        return;
    }
    // One stroke AN thick, centred AN ÷ 2 inside: AN 4 insets by 2, and the stroke spans 0 to 4 in
    // from the edge.
    Inflate(r, -float(AN) / 2);
    AStroke.Thickness = float(AN);
    TBrushScope scope(ACanvas);
    ACanvas.Stroke() = AStroke;
    ACanvas.DrawRect(r, 0, 0, crAll, AOpacity);
}

void DrawRoundFramedRect(TCanvas& ACanvas, const TRectF& ARect, const TBrush& ABrush, TStrokeBrush& AStroke,
                         bool AFill, int32_t ABorderSize, float ARoundSize, uint8_t ACorners, float AOpacity)
{
    // FitStrokeRect may turn this off when the rectangle is thinner than the stroke, and the fill
    // is then skipped.
    bool fill = AFill;
    const bool stroke = ABorderSize > 0;
    // Saved so the thickness FitStrokeRect may lower can be put back after drawing.
    const float thickness = AStroke.Thickness;
    TRectF r = ARect;
    FitStrokeRect(r, AStroke, fill);
    {
        TBrushScope scope(ACanvas);
        if (fill) {
            ACanvas.Fill() = ABrush;
            ACanvas.FillRect(r, ARoundSize, ARoundSize, ACorners, AOpacity);
        }
        if (stroke) {
            ACanvas.Stroke() = AStroke;
            ACanvas.DrawRect(r, ARoundSize, ARoundSize, ACorners, AOpacity);
        }
    }
    if (AStroke.Thickness != thickness)
        AStroke.Thickness = thickness;
}

void DrawFramedRect(TCanvas& ACanvas, const TRectF& ARect, const TBrush& ABrush, TStrokeBrush& AStroke, bool AFill,
                    int32_t ABorderSize, float ARoundSize, uint8_t ACorners, float AOpacity)
{
    TRectF r = Snapped(ARect);
    if (ARoundSize > 0) {
        AStroke.Thickness = float(ABorderSize);
        DrawRoundFramedRect(ACanvas, r, ABrush, AStroke, AFill, ABorderSize, ARoundSize, ACorners, AOpacity);
        return;
    }
    if (AFill) {
        TBrushScope scope(ACanvas);
        if (ABorderSize > 0) {
            // The border band comes from the whole rectangle filled with ABrush's settings but the
            // stroke's colour. The inner fill then covers all of it except a band ABorderSize
            // wide.
            ACanvas.Fill() = ABrush;
            ACanvas.Fill().Color = AStroke.Color;
            ACanvas.FillRect(r, 0, 0, crAll, AOpacity);
            Inflate(r, -float(ABorderSize));
        }
        ACanvas.Fill() = ABrush;
        // A border of half the shorter side or more leaves nothing inside to fill.
        if (!r.IsEmpty())
            ACanvas.FillRect(r, 0, 0, crAll, AOpacity);
        return;
    }
    if (ABorderSize > 0)
        DrawFrameRings(ACanvas, r, AStroke, ABorderSize, AOpacity);
}

} // namespace mirelo
