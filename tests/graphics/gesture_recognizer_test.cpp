/*
 * Tests for the process-wide gesture recognizer. It is fed mouse and touch events while time
 * advances only when a test calls Advance on manual timers. A release is classed as a tap, a swipe
 * along either axis, or neither, and a velocity is worked out from the press's distance and
 * duration. A long press uses a ticking timer that calls a handler once, and a large move, a
 * discard or a release cancels it. Two quick touches make a double touch, and press timing uses
 * the monotonic clock.
 */
#include "graphics/gesture_recognizer.h"

#include "platform/clock.h"
#include "platform/ui_timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace mirelo {
namespace {

using platform::TManualTimers;

// Every test drives time by hand and starts from a fresh process-wide recognizer.
class Gesture : public ::testing::Test {
protected:
    // The recognizer is process-wide, so each test resets it before and after; otherwise a press
    // or timer left by one test would carry into the next.
    void SetUp() override { ResetGestureRecognizer(); }
    void TearDown() override { ResetGestureRecognizer(); }

    TGestureRecognizer& G() { return GestureRecognizer(); }

    TManualTimers Time { 1'000'000 };
    int Fired = 0;
    // The handler counts fires and checks that the sender is the global recognizer itself.
    TNotifyEvent Handler()
    {
        return [this](TObject* sender) {
            EXPECT_EQ(sender, &GestureRecognizer());
            ++Fired;
        };
    }
};

// One press: down at (0, 0), moves at given times, release after Hold ms at Up.
struct PressCase {
    const char* What;
    int64_t Hold;
    TPointF Up;
    bool Tap, SwipeX, SwipeY;
    double VelocityX, VelocityY;
};

TEST_F(Gesture, ReleaseGivesTapSwipeAndVelocityByTimeAndDistance)
{
    // A tap needs a release before 1000 ms with less than 8 px along each axis (7.5 by 7.5 is
    // still a tap). A swipe needs more than 88 px along an axis in under 300 ms. Velocity is
    // distance per second, so 100 px in 250 ms gives 400, and a zero-length press gives 0.
    const PressCase cases[] = {
        { "tap in place after 200 ms", 200, { 0, 0 }, true, false, false, 0, 0 },
        { "100 right in 250 ms", 250, { 100, 0 }, false, true, false, 400, 0 },
        { "120 up in 200 ms", 200, { 0, -120 }, false, false, true, 0, -600 },
        { "diagonal swipe", 100, { -90, 90 }, false, true, true, -900, 900 },
        { "release after 999 ms", 999, { 7.5f, -7.5f }, true, false, false, 7.5 / 0.999, -7.5 / 0.999 },
        { "release after 1000 ms", 1000, { 0, 0 }, false, false, false, 0, 0 },
        { "8 px along x", 100, { 8, 0 }, false, false, false, 80, 0 },
        { "8 px along y", 100, { 0, -8 }, false, false, false, 0, -80 },
        { "89 px in 299 ms", 299, { 89, 0 }, false, true, false, 89 / 0.299, 0 },
        { "88 px is no swipe", 100, { 88, 0 }, false, false, false, 880, 0 },
        { "300 ms is no swipe", 300, { 200, 0 }, false, false, false, 200 / 0.3, 0 },
        { "same millisecond: no velocity", 0, { 5, 5 }, true, false, false, 0, 0 },
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.What);
        G().MouseDown(0, 0);
        Time.Advance(c.Hold);
        G().MouseUp(c.Up.X, c.Up.Y);
        EXPECT_EQ(G().JustTapped(), c.Tap);
        EXPECT_EQ(G().SwipedX(), c.SwipeX);
        EXPECT_EQ(G().SwipedY(), c.SwipeY);
        EXPECT_NEAR(G().VelocityX(), c.VelocityX, 1e-6);
        EXPECT_NEAR(G().VelocityY(), c.VelocityY, 1e-6);
        EXPECT_EQ(G().Distance(), (TSizeF { c.Up.X, c.Up.Y }));
        EXPECT_FALSE(G().Pressing());
    }
}

TEST_F(Gesture, LongPressFiresOnceAtTheSixthTickAndTheReleaseMayStillBeATap)
{
    G().MouseDown(3, 4, Handler());
    Time.Advance(300);
    // The timer's Tag counts ticks: three after 300 ms, one tick per 100 ms.
    EXPECT_EQ(G().Timer().Tag, 3);
    Time.Advance(299); // 599 ms
    EXPECT_EQ(Fired, 0);
    Time.Advance(1); // 600 ms: the sixth tick
    EXPECT_EQ(Fired, 1);
    // On the sixth tick the handler runs once and the timer is switched off, so no later tick
    // fires again.
    EXPECT_FALSE(G().Timer().Enabled());
    EXPECT_FALSE(G().LongPressed()); // exactly 600 ms is not more than 600
    Time.Advance(1);
    EXPECT_TRUE(G().LongPressed());
    Time.Advance(299); // 900 ms
    EXPECT_EQ(Fired, 1);
    G().MouseUp(3, 4);
    // Held 900 ms without moving, the release is still a tap, and it clears the long-press state.
    EXPECT_TRUE(G().JustTapped());
    EXPECT_FALSE(G().LongPressed());
}

TEST_F(Gesture, LongPressIsCancelledByALargeMoveADiscardOrARelease)
{
    struct Case {
        const char* What;
        std::function<void(TGestureRecognizer&)> At300;
        int Fires;
    };
    // A move of up to 10 px along each axis keeps the long press, and 11 px along either axis
    // cancels it. A move away and back still cancels, so a cancel is never undone.
    const Case cases[] = {
        { "stays", [](TGestureRecognizer&) {}, 1 },
        { "moves 10 px", [](TGestureRecognizer& g) { g.MouseMove(10, -10); }, 1 },
        { "moves 11 px right", [](TGestureRecognizer& g) { g.MouseMove(11, 0); }, 0 },
        { "moves 11 px up", [](TGestureRecognizer& g) { g.MouseMove(0, -11); }, 0 },
        { "long press discarded", [](TGestureRecognizer& g) { g.DiscardLongPress(); }, 0 },
        { "released", [](TGestureRecognizer& g) { g.MouseUp(0, 0); }, 0 },
        { "moves away and back", [](TGestureRecognizer& g) {
             g.MouseMove(20, 0);
             g.MouseMove(0, 0);
         }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Fired = 0;
        G().MouseDown(0, 0, Handler());
        Time.Advance(300);
        c.At300(G());
        Time.Advance(1000);
        EXPECT_EQ(Fired, c.Fires);
        G().MouseUp(0, 0);
    }
}

TEST_F(Gesture, APressWithoutHandlerRunsNoTimerAndAReleaseWithoutPressIsNoTap)
{
    G().MouseDown(0, 0);
    // Without a handler, a press starts no long-press timer.
    EXPECT_FALSE(G().Timer().Enabled());
    Time.Advance(150);
    G().MouseUp(200, 0); // a swipe
    ASSERT_TRUE(G().SwipedX());
    const double v = G().VelocityX();
    // A release without a press clears only the tap; the last swipe and its velocity stay.
    G().MouseUp(0, 0); // no press: only the tap is cleared
    EXPECT_FALSE(G().JustTapped());
    EXPECT_TRUE(G().SwipedX());
    EXPECT_EQ(G().VelocityX(), v);
}

TEST_F(Gesture, ResetMouseDownRestartsTheClockAndThePoint)
{
    G().MouseDown(0, 0);
    Time.Advance(900);
    // The press restarts here, so the release 200 ms later counts as a tap even though 1100 ms
    // have passed since the first MouseDown.
    G().ResetMouseDown(50, 50);
    EXPECT_EQ(G().DownedPos(), (TPointF { 50, 50 }));
    Time.Advance(200);
    G().MouseUp(50, 50);
    EXPECT_TRUE(G().JustTapped());
}

// Presses are timed on the monotonic clock: a wall clock that jumps (midnight,
// a daylight-saving change, the user setting the time) does not change them.
TEST_F(Gesture, AWallClockJumpDuringAPressChangesNothing)
{
    // The wall clock is faked and then set back during the press. The press still lasts 200 ms on
    // the monotonic clock, so it is a tap with no long-press fire.
    double wall = 45000.0 + 86399.9 / 86400.0; // one tenth of a second before midnight
    platform::SetClockForTesting([&] { return wall; });
    G().MouseDown(0, 0, Handler());
    Time.Advance(100);
    wall = 45001.0 - 1.0 / 24; // the clock moved back an hour past midnight
    Time.Advance(100);
    G().MouseUp(0, 0);
    // The clock hook is cleared so that later tests use the real wall clock again.
    platform::SetClockForTesting({});
    EXPECT_TRUE(G().JustTapped());
    EXPECT_EQ(G().VelocityX(), 0);
    EXPECT_EQ(Fired, 0);
}

TEST_F(Gesture, TwoTouchesWithinHalfASecondAreADoubleTouch)
{
    struct Case {
        const char* What;
        std::vector<int> Steps; // >0: touch down after that many ms; <0: touch up after -n ms; 0: up at once
        bool Double;
    };
    // The time counted runs from the first touch-down to the second touch-up. 1 + 100 + 200 + 100
    // gives 400 ms, a double touch; the next case totals 500 ms and is not.
    const Case cases[] = {
        { "two taps in 400 ms", { 1, 100, 200, 100 }, true },
        { "two taps in 500 ms", { 1, 100, 200, 200 }, false },
        { "two taps 70 ms apart", { 1, 10, 50, 10 }, true },
        { "one tap", { 1, 100 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ResetGestureRecognizer();
        // Alternate down and up, each after the given delay.
        bool down = true;
        for (int ms : c.Steps) {
            Time.Advance(ms);
            if (down)
                G().TouchDown(0, 0);
            else
                G().TouchUp(0, 0);
            down = !down;
        }
        EXPECT_EQ(G().DoubleTouch(), c.Double);
    }
}

TEST_F(Gesture, ADoubleTouchIsNoTapAndThreeFingersDoNotStopTheCounting)
{
    G().TouchDown(0, 0);
    G().MouseDown(0, 0);
    G().TouchUp(0, 0);
    G().MouseUp(0, 0);
    EXPECT_TRUE(G().JustTapped());
    Time.Advance(100);
    G().TouchDown(0, 0);
    G().MouseDown(0, 0);
    Time.Advance(50);
    G().TouchUp(0, 0);
    G().MouseUp(0, 0);
    // The second press finishes a double touch, so its release is not also reported as a tap.
    EXPECT_TRUE(G().DoubleTouch());
    EXPECT_FALSE(G().JustTapped());

    // Three fingers down, then up: after them two quick touches still count.
    Time.Advance(1000);
    // Three fingers down and up must not leave the touch count stuck; two quick touches afterwards
    // still make a double touch.
    for (int i = 0; i < 3; ++i)
        G().TouchDown(0, 0);
    for (int i = 0; i < 3; ++i)
        G().TouchUp(0, 0);
    Time.Advance(1000);
    G().TouchDown(0, 0);
    G().TouchUp(0, 0);
    Time.Advance(100);
    G().TouchDown(0, 0);
    G().TouchUp(0, 0);
    EXPECT_TRUE(G().DoubleTouch());
}

TEST_F(Gesture, AHandlerMayStartTheNextPress)
{
    int inner = 0;
    // The handler starts a new press from inside its own call. The new press gets its own timer,
    // so its handler fires 600 ms later while the first handler does not run again.
    G().MouseDown(0, 0, [&](TObject*) {
        ++Fired;
        G().MouseDown(5, 5, [&](TObject*) { ++inner; });
    });
    Time.Advance(600);
    EXPECT_EQ(Fired, 1);
    EXPECT_EQ(inner, 0);
    Time.Advance(600);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(Fired, 1);
}

} // namespace
} // namespace mirelo
