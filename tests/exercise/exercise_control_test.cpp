// The exercise control: panning, the overscroll and its bounce, swipes with
// inertia, taps, long presses and double clicks, the scroll bar, redraws.
// Time runs by hand (the 2 ms timer and the gesture recognizer's clock).

#include "exercise/exercise_control.h"
#include "graphics/small_scroll_bar.h"
#include "graphics/dib_canvas.h"
#include "graphics/gesture_recognizer.h"
#include "platform/arith.h"
#include "platform/control_host.h"
#include "platform/ui_timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace mirelo {
namespace {

using platform::TManualTimers;

// Content of a given height; the origin is clamped to 0..height - view height,
// and a clamp that leaves it where it was ends a swipe.
class TTallModel final : public TExerciseModel {
public:
    // Tests the exercise control's touch handling against a model whose content has a fixed
    // height. Panning moves the model's origin. A drag past either end is held as a bounce offset
    // that the 2 ms timer winds back. A fast release starts a swipe whose step shrinks each tick
    // until it fades out or the model stops it. TTallModel clamps its origin and ends a swipe when
    // a clamp changes nothing. TTestControl builds that model and records scroll-bar moves. The
    // fixture places the control at (50, 50) in a 400 x 300 host. Its timers only run when a test
    // advances them, so swipes and bounces need explicit ticks.
    TTallModel(const TRectF& r, int32_t height)
        : TExerciseModel(r)
        , FContent(height)
    {
    }
    void SetOrigin(TPointF Value) override
    {
        // The largest origin is the content height less the view height, never below 0. For
        // example, content 400 in a 200-high view gives 200.
        const float max = float(std::max(0, FContent - Round(Height())));
        Value.X = 0;
        Value.Y = std::clamp(Value.Y, 0.0f, max);
        // An origin that the clamp leaves unchanged means an edge was reached. The swipe is
        // stopped, and the base class is not told of a move.
        if (Value == Origin()) {
            DoStopSwiping();
            return;
        }
        TExerciseModel::SetOrigin(Value);
    }
    int32_t GetExerciseHeight() const override { return FContent; }
    void UpdateScrollbar() override
    {
        // The range can be negative (content 150 in a 200-high view gives -50). The bar is shown
        // only when the content is taller than the view.
        if (OnScrollbarUpdate)
            OnScrollbarUpdate(this, FContent - Round(Height()), Round(Origin().Y), FContent > Height());
    }
    // Counts draws instead of painting, for the update-block test.
    void DrawControl(TDibCanvas&) override { ++Draws; }
    int Draws = 0;

private:
    int32_t FContent;
};

class TTestControl final : public TExerciseControl {
public:
    explicit TTestControl(int32_t content)
        : FContent(content)
    {
        // 300 x 200 with an origin of 0 makes the ranges in the tests content height minus 200.
        SetSize(300, 200);
        InitModel();
        // The bar is set up from the model before any test reads it.
        FModel->UpdateScrollbar();
    }
    // The cast holds because CreateModel always returns a TTallModel.
    TTallModel& Tall() { return static_cast<TTallModel&>(*FModel); }
    int VScrolls = 0;
    int32_t LastVScroll = -1;

protected:
    std::unique_ptr<TExerciseModel> CreateModel() override
    {
        return std::make_unique<TTallModel>(LocalRect(), FContent);
    }
    void VScrollChanged(int32_t APosition) override
    {
        ++VScrolls;
        LastVScroll = APosition;
        // A move of the scroll bar becomes a move of the content.
        SetOrigin({ 0, float(APosition) });
    }

private:
    int32_t FContent;
};

class ExerciseControl : public ::testing::Test {
protected:
    // The gesture recognizer keeps global state, so it is cleared before and after each test.
    void SetUp() override { ResetGestureRecognizer(); }
    void TearDown() override
    {
        // The control goes before the host it is parented in.
        Control.reset();
        Host.reset();
        ResetGestureRecognizer();
    }

    TTestControl& Make(int32_t content)
    {
        // The old control is dropped before its host is replaced.
        Control.reset();
        Host = std::make_unique<TControlHost>(400, 300);
        Control = std::make_unique<TTestControl>(content);
        Control->SetParent(&Host->Root());
        // Matches the 50-pixel offset that At adds.
        Control->SetPosition({ 50, 50 });
        return *Control;
    }
    // Host coordinates of a control point.
    TPointF At(float x, float y) const { return { x + 50, y + 50 }; }
    void Press(float x, float y, TShiftState shift = 0, TMouseButton b = TMouseButton::Left)
    {
        Host->SendMouseDown(b, shift, At(x, y));
    }
    void Move(float x, float y) { Host->SendMouseMove(ssLeft, At(x, y)); }
    void Release(float x, float y, TMouseButton b = TMouseButton::Left) { Host->SendMouseUp(b, 0, At(x, y)); }
    // One tick of the 2 ms timer.
    void Tick() { Time.Advance(TExerciseControl::kSwipeInterval); }

    TManualTimers Time { 5'000'000 };
    std::unique_ptr<TControlHost> Host;
    std::unique_ptr<TTestControl> Control;
};

TEST_F(ExerciseControl, AFastUpwardReleaseSwipesWithAShrinkingStep)
{
    TTestControl& c = Make(10000);
    Press(100, 180);
    Time.Advance(50);
    Move(100, 100);
    Time.Advance(50);
    Move(100, 30); // 150 up in 100 ms: velocity -1500
    Release(100, 30);
    // The release comes after the content followed the 150-pixel drag, so the swipe starts from
    // 150.
    EXPECT_FLOAT_EQ(c.Origin().Y, 150) << "the content followed the finger";
    ASSERT_TRUE(c.Swiping());
    EXPECT_DOUBLE_EQ(c.SwipeDistance(), 15);

    Tick();
    EXPECT_FLOAT_EQ(c.Origin().Y, 165) << "the first tick moves by 15, against the move";
    // Each tick takes 0.2 off the step.
    EXPECT_NEAR(c.SwipeDistance(), 14.8, 1e-9);
    int ticks = 1;
    // The 200-tick limit turns a swipe that never ends into a failure instead of a hang.
    while (c.Swiping() && ticks < 200) {
        Tick();
        ++ticks;
    }
    EXPECT_FALSE(c.Swiping());
    EXPECT_FALSE(c.SwipeTimer().Enabled());
    // A first step of 15, shrinking by 0.2, reaches zero after 75 steps. The stop may be noticed
    // one tick later.
    EXPECT_TRUE(ticks == 75 || ticks == 76) << ticks << " ticks";
    // 15 + 14.8 + ... + 0.2 = 570, less the last small steps that do not move a rounded origin
    EXPECT_NEAR(c.Origin().Y, 150 + 570, 1.5);
}

TEST_F(ExerciseControl, ASwipeStopsWhenTheModelReportsTheEdge)
{
    TTestControl& c = Make(400); // the origin stops at 200
    Press(100, 180);
    Time.Advance(100);
    Move(100, 30);
    Release(100, 30);
    ASSERT_TRUE(c.Swiping());
    // Content 400 gives a range of 200, so the model's clamp has to end this swipe early.
    int ticks = 0;
    while (c.Swiping() && ticks < 100) {
        Tick();
        ++ticks;
    }
    EXPECT_FLOAT_EQ(c.Origin().Y, 200);
    EXPECT_EQ(ticks, 5) << "150 + 15 + 14.8 + 14.6 + 14.4 passes 200 at the fourth tick; the fifth stops";
}

TEST_F(ExerciseControl, DraggingPastTheEndBouncesBackInFiveTicks)
{
    struct Case {
        const char* What;
        int32_t Content;
        float FromY, ToY;
        int32_t Offset;
    };
    const Case cases[] = {
        { "100 down at the top", 1000, 50, 150, 20 },
        { "400 down at the top", 1000, 50, 450, 80 },
        { "600 down stays at 80", 1000, 20, 620, 80 },
    };
    // The offset is a fifth of the drag past the edge, capped at 80: 100 gives 20, 400 gives 80,
    // and 600 would be 120 but stays at 80.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.What);
        TTestControl& c = Make(k.Content);
        Press(100, k.FromY);
        Time.Advance(50);
        Move(100, k.ToY);
        EXPECT_EQ(c.BouncingPos().Y, k.Offset);
        EXPECT_EQ(c.BouncingPos().X, 0);
        // The content does not move past the top. Only the bounce offset shows the overscroll.
        EXPECT_FLOAT_EQ(c.Origin().Y, 0);
        // The long pause before release keeps the release too slow to swipe, so only the bounce
        // runs.
        Time.Advance(500); // slow: no swipe
        Release(100, k.ToY);
        ASSERT_TRUE(c.Bouncing());
        int ticks = 0;
        while (c.Bouncing() && ticks < 50) {
            Tick();
            ++ticks;
        }
        EXPECT_EQ(ticks, 5);
        EXPECT_EQ(c.BouncingPos().Y, 0);
        EXPECT_FALSE(c.SwipeTimer().Enabled());
    }
}

TEST_F(ExerciseControl, DraggingUpPastTheBottomGivesANegativeOffset)
{
    TTestControl& c = Make(300); // range 100
    Press(100, 190);
    Time.Advance(50);
    Move(100, 40); // asks for 150, clamped at 100
    EXPECT_FLOAT_EQ(c.Origin().Y, 100);
    // Asking for 150 against a range of 100 leaves 50 past the end, and a fifth of that, upwards,
    // is -10.
    EXPECT_EQ(c.BouncingPos().Y, -10);
    Time.Advance(500);
    Release(100, 40);
    Tick();
    // The offset winds back linearly: 2 per tick from -10, which brings it to 0 on the fifth tick.
    EXPECT_EQ(c.BouncingPos().Y, -8);
    for (int i = 0; i < 4; ++i)
        Tick();
    EXPECT_EQ(c.BouncingPos().Y, 0);
    EXPECT_FALSE(c.Bouncing());
}

TEST_F(ExerciseControl, WithoutPanningTapsAndSwipesAreStillReported)
{
    for (const bool noRange : { false, true }) {
        SCOPED_TRACE(noRange ? "no scroll range" : "panning off");
        TTestControl& c = Make(noRange ? 100 : 5000);
        // The two cases: panning on but content shorter than the view, or panning off over tall
        // content. Neither should move the content.
        c.SetEnablePanning(noRange);
        int taps = 0, swipes = 0;
        float swipeVelocity = 0;
        c.OnMouseClicked = [&](TObject*, float X, float Y, TShiftState) {
            ++taps;
            EXPECT_FLOAT_EQ(X, 20);
            EXPECT_FLOAT_EQ(Y, 30);
        };
        c.OnSwiping = [&](TObject*, float, float, bool, float, bool SwipeY, float VelocityY) {
            ++swipes;
            EXPECT_TRUE(SwipeY);
            swipeVelocity = VelocityY;
        };
        Press(100, 180);
        Time.Advance(100);
        Move(100, 30);
        Release(100, 30);
        EXPECT_FLOAT_EQ(c.Origin().Y, 0) << "dragging did not move the content";
        EXPECT_EQ(c.BouncingPos().Y, 0);
        EXPECT_EQ(swipes, 1);
        // 150 pixels up in 100 ms is a velocity of -1500, reported even though nothing scrolled.
        EXPECT_FLOAT_EQ(swipeVelocity, -1500);
        c.SetEnablePanning(true);
        // The long gap keeps the tap apart from the swipe gesture.
        Time.Advance(1000);
        Press(20, 30);
        Time.Advance(50);
        Release(20, 30);
        EXPECT_EQ(taps, 1);
    }
}

TEST_F(ExerciseControl, DoubleClicksAndLongPresses)
{
    TTestControl& c = Make(5000);
    int dbl = 0, taps = 0, longs = 0;
    c.OnDblClick = [&](TObject*) { ++dbl; };
    c.OnMouseClicked = [&](TObject*, float, float, TShiftState) { ++taps; };

    // A double-click flag on the right button is ignored.
    Press(10, 10, ssDouble, TMouseButton::Right);
    Release(10, 10, TMouseButton::Right);
    EXPECT_EQ(dbl, 0) << "a right double click does nothing";
    Press(10, 10);
    Release(10, 10);
    // The second press carries ssDouble: it fires the double click and is not counted as a tap.
    Press(10, 10, ssDouble);
    Release(10, 10);
    EXPECT_EQ(dbl, 1);
    EXPECT_EQ(taps, 1) << "the second press of a double click is no tap";

    // a long press without a handler keeps the drag going
    Time.Advance(1000);
    Press(100, 150);
    // A 700 ms hold passes the long-press time. With no handler, the next move still pans 50.
    Time.Advance(700);
    Move(100, 100);
    EXPECT_FLOAT_EQ(c.Origin().Y, 50);
    Release(100, 100);
    // with a handler it ends the drag
    c.SetOrigin({ 0, 0 });
    c.OnLongPressed = [&](TObject*) { ++longs; };
    Time.Advance(1000);
    Press(100, 150);
    Time.Advance(700);
    // With a handler, the long press fires during the hold and ends the drag, so the later move
    // pans nothing.
    EXPECT_EQ(longs, 1);
    Move(100, 100);
    EXPECT_FLOAT_EQ(c.Origin().Y, 0) << "no panning after a long press";
    Release(100, 100);
    EXPECT_EQ(taps, 1);
}

TEST_F(ExerciseControl, ScrollBarFollowsTheModelAndMovesIt)
{
    TTestControl& c = Make(1000);
    // 1000 of content in a 200-high view gives a range of 800, which is also the bar's maximum.
    EXPECT_EQ(c.ScrollRange(), 800);
    const TSmallScrollBar& bar = c.Scrollbar();
    EXPECT_TRUE(bar.Visible());
    EXPECT_EQ(bar.Max(), 800);
    EXPECT_EQ(bar.Orientation(), TOrientation::Vertical);
    // The bar is 10 wide and sits against the control's right edge at 300.
    EXPECT_EQ(bar.Position().X, 300 - 10);
    EXPECT_EQ(bar.Height(), 200);

    c.SetScrollbarSize(4);
    // The size is kept between 8 and 32.
    EXPECT_EQ(c.ScrollbarSize(), 8);
    c.SetScrollbarSize(40);
    EXPECT_EQ(c.ScrollbarSize(), 32);
    EXPECT_EQ(bar.Width(), 32);

    // pressing the track below the thumb pages down, through the control
    const TRectF thumb = bar.ThumbRect();
    // A press on the track below the thumb pages down by the view height, 200, through
    // VScrollChanged.
    Host->SendMouseDown(TMouseButton::Left, 0, bar.LocalToAbsolute({ 10, thumb.Bottom + 20 }));
    Host->SendMouseUp(TMouseButton::Left, 0, bar.LocalToAbsolute({ 10, thumb.Bottom + 20 }));
    EXPECT_EQ(c.VScrolls, 1);
    EXPECT_EQ(c.LastVScroll, 200);
    EXPECT_FLOAT_EQ(c.Origin().Y, 200);

    // a model without a range hides the bar
    Make(150);
    EXPECT_FALSE(Control->Scrollbar().Visible());
    EXPECT_EQ(Control->ScrollRange(), -50);
}

TEST_F(ExerciseControl, RedrawsWaitForTheEndOfAnUpdateBlock)
{
    TTestControl& c = Make(1000);
    const int before = c.Tall().Draws;
    // Outside an update block, a refresh draws at once.
    c.RefreshContent();
    EXPECT_EQ(c.Tall().Draws, before + 1);
    c.BeginUpdate();
    c.RefreshContent();
    c.SetOrigin({ 0, 100 }); // the model asks for a redraw too
    // Inside the block, both the refresh and the origin change wait, and EndUpdate draws once for
    // them.
    EXPECT_EQ(c.Tall().Draws, before + 1);
    c.EndUpdate();
    EXPECT_EQ(c.Tall().Draws, before + 2);
}

TEST_F(ExerciseControl, TheModelFollowsSizeAndVisibility)
{
    TTestControl& c = Make(1000);
    c.SetSize(320, 240);
    EXPECT_FLOAT_EQ(c.Tall().Width(), 320);
    EXPECT_FLOAT_EQ(c.Tall().Height(), 240);
    // The canvas follows the new size. Hiding shrinks it, and showing restores the full width.
    EXPECT_EQ(c.DibCanvas().CanvasWidth(), 640);
    c.SetVisible(false);
    EXPECT_FALSE(c.Tall().Visible());
    EXPECT_EQ(c.DibCanvas().CanvasWidth(), 256) << "a hidden model gives its canvas back";
    c.SetVisible(true);
    EXPECT_TRUE(c.Tall().Visible());
    EXPECT_EQ(c.DibCanvas().CanvasWidth(), 640);
}

} // namespace
} // namespace mirelo
