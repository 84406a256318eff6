#pragma once

// TGestureRecognizer: turns one pointer's press, moves and release into the
// gestures the controls need: a tap, a long press, a fast horizontal or
// vertical swipe with its velocity, and a double touch. It receives no events
// itself: the controls feed it from their own mouse and touch handlers, then
// read its results. One process-wide instance, GestureRecognizer(), is shared
// by all of them, so there is one press at a time across all controls.
//
// Durations are measured on the monotonic clock (platform/clock.h), so a press
// across midnight or a clock change measures what it lasted. The long press is
// a TTimer of 100 ms whose Tag counts ticks; it fires at the sixth tick.
//
// User-interface thread only.

#include "platform/component.h"
#include "platform/control.h"
#include "platform/types.h"

#include <cstdint>
#include <memory>

namespace mirelo {

class TTimer;

class TGestureRecognizer : public TComponent {
public:
    // Moves of more than this many units along either axis cancel a pending long press.
    static constexpr float kLongPressSlop = 10;
    // A tap lasts less than this many milliseconds and moves less than kTapSlop units.
    static constexpr int64_t kTapTime = 1000;
    static constexpr float kTapSlop = 8;
    // A swipe lasts less than this many milliseconds and moves more than kSwipeDistance.
    static constexpr int64_t kSwipeTime = 300;
    static constexpr float kSwipeDistance = 88;
    // LongPressed answers true once a press has lasted longer than this.
    static constexpr int64_t kLongPressTime = 600;
    static constexpr uint32_t kTimerInterval = 100;
    // The timer tick that fires the long-press handler.
    static constexpr intptr_t kLongPressTicks = 6;
    // Two touches that begin within this many milliseconds are a double touch.
    static constexpr int64_t kDoubleTouchTime = 500;

    explicit TGestureRecognizer(TComponent* AOwner = nullptr);
    ~TGestureRecognizer() override;

    // Starts a press at (X, Y). With ALongPressedEvent, that handler is called
    // once (Sender: the recognizer) about 600 ms later unless the press ends,
    // moves away or the long press is discarded first.
    void MouseDown(float X, float Y, TNotifyEvent ALongPressedEvent = {});
    // A move of more than 10 units from the press point cancels a pending long press.
    void MouseMove(float X, float Y);
    // Ends the press and computes tap, swipe and velocity. A release without a
    // press only clears the tap.
    void MouseUp(float X, float Y);
    // Restarts the press's clock and point, nothing else.
    void ResetMouseDown(float X, float Y);
    // The pending long press will not fire.
    void DiscardLongPress();
    // True while pressing when more than 600 ms have passed since the press.
    bool LongPressed() const;

    // The last release was a tap (and no double touch came with it).
    bool JustTapped() const { return FTapped == 1 && !FDoubleTouch; }
    bool SwipedX() const { return FFastX; }
    bool SwipedY() const { return FFastY; }
    // Units per second of the last press-to-release movement; 0 when the
    // release came in the same millisecond.
    double VelocityX() const { return FVelocityX; }
    double VelocityY() const { return FVelocityY; }
    // Release point minus press point.
    TSizeF Distance() const { return TSizeF { upPoint.X - downPoint.X, upPoint.Y - downPoint.Y }; }
    bool DoubleTouch() const { return FDoubleTouch; }
    TPointF DownedPos() const { return downPoint; }
    bool Pressing() const { return FPressing; }
    const TNotifyEvent& OnLongPressed() const { return FOnLongPressed; }
    void SetOnLongPressed(TNotifyEvent value) { FOnLongPressed = std::move(value); }

    // Touches counted for the double touch; the coordinates are not used.
    void TouchDown(float X, float Y);
    void TouchMove(float X, float Y) {}
    void TouchUp(float X, float Y);

    // The long-press timer (for tests and diagnostics).
    const TTimer& Timer() const { return *FTimer; }

private:
    void TimerTick();

    bool FPressing = false;
    std::unique_ptr<TTimer> FTimer;
    int64_t downTime = 0; // monotonic milliseconds
    int64_t upTime = 0;
    TPointF downPoint;
    TPointF upPoint;
    int32_t FTapped = -1;
    bool FFastX = false;
    bool FFastY = false;
    double FVelocityX = 0;
    double FVelocityY = 0;
    int64_t FTouchTime = 0;
    int32_t FTouchCount = 0;
    bool FDoubleTouch = false;
    TNotifyEvent FOnLongPressed;
};

// The process-wide recognizer, made on first use.
TGestureRecognizer& GestureRecognizer();
// Frees the process-wide recognizer; the next GestureRecognizer() makes a new
// one (tests start from a fresh state this way).
void ResetGestureRecognizer();

} // namespace mirelo
