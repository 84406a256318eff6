/*
 * Keeps a scroll position 0..Max and a thumb sized and placed from Max, Value and ViewportSize.
 * The setters clamp, store and repaint but raise nothing; only MoveTo, reached from the mouse
 * handlers, raises OnChange. A left press on the thumb starts a drag that remembers where along
 * the thumb it was taken, and each later move maps the pointer back to a value. A press beside the
 * thumb pages by ViewportSize instead.
 */
#include "graphics/small_scroll_bar.h"

#include "platform/arith.h"
#include "platform/canvas.h"

#include <algorithm>

namespace mirelo {

TSmallScrollBar::TSmallScrollBar(TComponent* owner)
    : TControl(owner)
{
    SetAutoCapture(true);
}

void TSmallScrollBar::SetOrientation(TOrientation value)
{
    if (value == FOrientation)
        return;
    FOrientation = value;
    Repaint();
}

void TSmallScrollBar::SetMax(int32_t value)
{
    value = std::max(value, 0);
    if (value == FMax)
        return;
    FMax = value;
    // Shrinking Max pulls Value down with it, so Value stays within 0..Max.
    FValue = std::min(FValue, FMax);
    Repaint();
}

void TSmallScrollBar::SetValue(int32_t value)
{
    value = EnsureRange(value, 0, FMax);
    if (value == FValue)
        return;
    FValue = value;
    Repaint();
}

void TSmallScrollBar::SetViewportSize(int32_t value)
{
    value = std::max(value, 1);
    if (value == FViewportSize)
        return;
    FViewportSize = value;
    Repaint();
}

void TSmallScrollBar::SetColor(TAlphaColor value)
{
    if (value == FColor)
        return;
    FColor = value;
    Repaint();
}

float TSmallScrollBar::ThumbLength() const
{
    const float track = TrackLength();
    // Done in double so the sum cannot overflow int32. Example: track 200, ViewportSize 50 and Max
    // 150 give a share of 0.25 and a thumb of 50. kMinThumb raises tiny thumbs, and the outer min
    // keeps the thumb no longer than a track that is shorter than kMinThumb.
    const double share = double(FViewportSize) / (double(FViewportSize) + double(FMax));
    return std::min(track, std::max(kMinThumb, float(track * share)));
}

TRectF TSmallScrollBar::ThumbRect() const
{
    const float len = ThumbLength();
    const float room = TrackLength() - len;
    // The thumb travels over the room the track leaves: track 200, thumb 50 and Value 75 of Max
    // 150 start it at 75. A Max of 0 keeps it at the start rather than dividing by zero.
    const float start = FMax > 0 ? room * float(FValue) / float(FMax) : 0;
    if (FOrientation == TOrientation::Vertical)
        return { 0, start, Width(), start + len };
    return { start, 0, start + len, Height() };
}

void TSmallScrollBar::MoveTo(int32_t value)
{
    value = EnsureRange(value, 0, FMax);
    if (value == FValue)
        return;
    FValue = value;
    Repaint();
    if (OnChange)
        OnChange(this);
}

void TSmallScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    TControl::MouseDown(Button, Shift, X, Y);
    if (Button != TMouseButton::Left || FMax <= 0)
        return;
    const TRectF thumb = ThumbRect();
    const float p = Along(X, Y);
    const float start = FOrientation == TOrientation::Vertical ? thumb.Top : thumb.Left;
    const float end = FOrientation == TOrientation::Vertical ? thumb.Bottom : thumb.Right;
    // Half-open: a press exactly on the thumb's far edge counts as beside it and pages.
    if (p >= start && p < end) {
        FDragging = true;
        FGrab = p - start;
    } else {
        MoveTo(FValue + (p < start ? -FViewportSize : FViewportSize));
    }
}

void TSmallScrollBar::MouseMove(TShiftState Shift, float X, float Y)
{
    TControl::MouseMove(Shift, X, Y);
    if (!FDragging)
        return;
    const float room = TrackLength() - ThumbLength();
    if (room <= 0)
        return;
    // The inverse of ThumbRect: room 150, Max 150 and a pointer at 100 with a grab of 25 give 75.
    // A thumb that fills the whole track leaves no room, and the drag then does nothing.
    MoveTo(Round(double(Along(X, Y) - FGrab) / room * FMax));
}

void TSmallScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    TControl::MouseUp(Button, Shift, X, Y);
    // A release of any button ends a drag.
    FDragging = false;
}

void TSmallScrollBar::Paint(TCanvas& canvas)
{
    if (FMax <= 0)
        return;
    TRectF r = ThumbRect();
    // a thin bar inside the control's thickness
    if (FOrientation == TOrientation::Vertical) {
        r.Left += 2;
        r.Right -= 2;
    } else {
        r.Top += 2;
        r.Bottom -= 2;
    }
    if (r.IsEmpty())
        return;
    // Half the shorter side makes the ends fully round.
    const float radius = std::min(r.Width(), r.Height()) / 2;
    const TBrush saved = canvas.Fill();
    canvas.Fill() = { TBrushKind::Solid, FColor };
    // Drawn at 60% of the control's opacity, so the thumb stays translucent.
    canvas.FillRect(r, radius, radius, crAll, 0.6f * AbsoluteOpacity());
    canvas.Fill() = saved;
}

} // namespace mirelo
