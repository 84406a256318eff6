/*
 * Turns the press, move and release calls the controls make into gesture results, reading the
 * monotonic clock at press and release. MouseDown clears the previous results and, when given a
 * handler, arms a 100 ms timer whose Tag counts ticks until TimerTick fires the handler. A move
 * past the slop, a release or DiscardLongPress disarms it. MouseUp turns elapsed time and offset
 * into the tap, swipe and velocity results. Touch counting for the double touch runs apart from
 * the press state.
 */
#include "graphics/gesture_recognizer.h"

#include "platform/clock.h"
#include "platform/ui_timer.h"

#include <cmath>

namespace mirelo {

TGestureRecognizer::TGestureRecognizer(TComponent* AOwner)
    : TComponent(AOwner)
    , FTimer(std::make_unique<TTimer>())
{
    // The timer starts disabled; only MouseDown with a handler enables it.
    FTimer->SetEnabled(false);
    FTimer->SetInterval(kTimerInterval);
    FTimer->OnTimer = [this](TObject*) { TimerTick(); };
}

TGestureRecognizer::~TGestureRecognizer() = default;

void TGestureRecognizer::MouseDown(float X, float Y, TNotifyEvent ALongPressedEvent)
{
    FPressing = true;
    downTime = platform::MonotonicMilliseconds();
    downPoint = TPointF { X, Y };
    FTapped = -1;
    FFastX = FFastY = false;
    FVelocityX = FVelocityY = 0;
    FOnLongPressed = std::move(ALongPressedEvent);
    // Tag restarts from zero for each press, so ticks of an earlier press never count toward this
    // one.
    FTimer->Tag = 0;
    if (FOnLongPressed)
        FTimer->SetEnabled(true);
}

void TGestureRecognizer::MouseMove(float X, float Y)
{
    if (std::fabs(X - downPoint.X) > kLongPressSlop || std::fabs(Y - downPoint.Y) > kLongPressSlop)
        FTimer->SetEnabled(false);
}

void TGestureRecognizer::MouseUp(float X, float Y)
{
    FTimer->SetEnabled(false);
    // Without a press only the tap is cleared; the swipe flags and velocities keep the last
    // press's values.
    if (!FPressing) {
        FTapped = 0;
        return;
    }
    FPressing = false;
    upTime = platform::MonotonicMilliseconds();
    upPoint = TPointF { X, Y };
    const int64_t d = upTime - downTime;
    const float dx = X - downPoint.X;
    const float dy = Y - downPoint.Y;
    // Example: a release 200 ms later and 5 units away is a tap; one 250 ms later and 100 units to
    // the right sets FFastX, with a velocity of 100 / 0.25 = 400 units per second.
    FTapped = d < kTapTime && std::fabs(dx) < kTapSlop && std::fabs(dy) < kTapSlop ? 1 : 0;
    FFastX = d < kSwipeTime && std::fabs(dx) > kSwipeDistance;
    FFastY = d < kSwipeTime && std::fabs(dy) > kSwipeDistance;
    // A release in the same millisecond gives s = 0, so the velocities are set to 0 instead of
    // dividing by zero.
    const double s = double(d) / 1000.0;
    if (s > 0) {
        FVelocityX = double(dx) / s;
        FVelocityY = double(dy) / s;
    } else {
        FVelocityX = FVelocityY = 0;
    }
}

void TGestureRecognizer::ResetMouseDown(float X, float Y)
{
    downTime = platform::MonotonicMilliseconds();
    downPoint = TPointF { X, Y };
}

void TGestureRecognizer::DiscardLongPress() { FTimer->SetEnabled(false); }

bool TGestureRecognizer::LongPressed() const
{
    return FPressing && platform::MonotonicMilliseconds() - downTime > kLongPressTime;
}

void TGestureRecognizer::TimerTick()
{
    ++FTimer->Tag;
    // At 100 ms a tick, the sixth tick comes about 600 ms after the press.
    if (FTimer->Tag < kLongPressTicks)
        return;
    FTimer->SetEnabled(false);
    if (FOnLongPressed) {
        // A copy: the handler may start a new press, which replaces the event.
        TNotifyEvent handler = FOnLongPressed;
        handler(this);
    }
}

void TGestureRecognizer::TouchDown(float X, float Y)
{
    FDoubleTouch = false;
    // The double-touch window is timed from the first touch of a pair; the count only goes back to
    // 0 in TouchUp.
    if (FTouchCount == 0)
        FTouchTime = platform::MonotonicMilliseconds();
    ++FTouchCount;
}

void TGestureRecognizer::TouchUp(float X, float Y)
{
    // With one touch counted the count is kept, so the next TouchDown makes two; with exactly two,
    // the pair is a double touch when this release comes within 500 ms of the first touch.
    if (FTouchCount == 2) {
        FDoubleTouch = platform::MonotonicMilliseconds() - FTouchTime < kDoubleTouchTime;
        FTouchCount = 0;
    } else if (FTouchCount > 2) {
        // Three or more fingers down at once are no pair: start counting afresh
        // rather than never meeting a count of two again.
        FTouchCount = 0;
    }
}

namespace {

std::unique_ptr<TGestureRecognizer>& Instance()
{
    static std::unique_ptr<TGestureRecognizer> instance;
    return instance;
}

} // namespace

TGestureRecognizer& GestureRecognizer()
{
    auto& instance = Instance();
    if (!instance)
        instance = std::make_unique<TGestureRecognizer>();
    return *instance;
}

void ResetGestureRecognizer() { Instance().reset(); }

} // namespace mirelo
