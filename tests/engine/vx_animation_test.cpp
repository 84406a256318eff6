/*
 * These tests cover TAnimationModel and InterpolateValue. TTrace records each value reported
 * through OnProcess and counts the OnFinish calls. Its Ticks passes ProcessTick the model's own
 * current time and a step of 1, so with start 0, stop 10 and the linear curve every reported value
 * equals the time. A table of tween cases checks the value sequence for combinations of loop,
 * auto-reverse and inverse. Further tests cover stopping, pausing, clamping, copying,
 * start-from-current and non-finite times. The easing tests check each curve's end points, values
 * computed from the equations, and symmetry.
 */
#include "engine/vx_animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace mirelo {
namespace {

// A model whose reported values and finishes are recorded.
struct TTrace {
    TAnimationModel model;
    std::vector<float> values;
    int32_t finishes = 0;

    TTrace()
    {
        // The callbacks capture this, so a TTrace must stay where it was constructed and not be
        // copied or moved.
        model.OnProcess = [this](TAnimationModel*, float value) { values.push_back(value); };
        model.OnFinish = [this](TAnimationModel*) { ++finishes; };
        model.SetStartValue(0);
        model.SetStopValue(10);
    }
    // Ticks like the animator: one frame from the current time.
    void Ticks(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            model.ProcessTick(model.CurrentTime(), 1);
    }
};

// Expands inclusive runs into floats, counting up or down; for example {{0,3},{9,7}} gives
// 0,1,2,3,9,8,7.
std::vector<float> Range(std::initializer_list<std::pair<int, int>> runs)
{
    std::vector<float> out;
    for (auto [from, to] : runs) {
        const int dir = to >= from ? 1 : -1;
        for (int v = from;; v += dir) {
            out.push_back(float(v));
            // Breaking after the push keeps both ends, so a run whose ends are equal gives a
            // single value.
            if (v == to)
                break;
        }
    }
    return out;
}

// One row of the tween table: the three flags, the number of ticks, the expected values in order,
// the finish count, and whether the model is still running.
struct TTweenCase {
    const char* name;
    bool loop, autoReverse, inverse;
    int32_t ticks;
    std::vector<float> values;
    int32_t finishes;
    bool running;
};

// Linear curve, duration 10, start 0, stop 10: the value is the time.
TEST(AnimationModel, TweenTraces)
{
    // The tick count can exceed the number of values: in the plain case 12 ticks give 11 values (0
    // from Start, then 1 to 10), because ticks after the finish report nothing.
    const TTweenCase cases[] = {
        // Start reports 0, then one value per tick; the tick reaching 10 finishes.
        { "plain", false, false, false, 12, Range({ { 0, 10 } }), 1, false },
        { "plain inverse", false, false, true, 10, Range({ { 10, 0 } }), 1, false },
        // Out and back once, finishing on the tick that reaches 0.
        { "auto-reverse", false, true, false, 25, Range({ { 0, 10 }, { 9, 0 } }), 1, false },
        { "auto-reverse inverse", false, true, true, 20, Range({ { 10, 0 }, { 1, 10 } }), 1, false },
        // Jumps back to the start: 10 itself is never reported.
        { "loop", true, false, false, 23, Range({ { 0, 9 }, { 0, 9 }, { 0, 3 } }), 0, true },
        { "loop inverse", true, false, true, 12, Range({ { 10, 1 }, { 10, 8 } }), 0, true },
        { "loop auto-reverse", true, true, false, 30, Range({ { 0, 10 }, { 9, 0 }, { 1, 10 } }), 0, true },
    };
    for (const TTweenCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTrace trace;
        trace.model.SetLoop(c.loop);
        trace.model.SetAutoReverse(c.autoReverse);
        trace.model.SetInverse(c.inverse);
        // The flags are set before Start, which reports the first value.
        trace.model.Start();
        trace.Ticks(c.ticks);
        EXPECT_EQ(trace.values, c.values);
        EXPECT_EQ(trace.finishes, c.finishes);
        EXPECT_EQ(trace.model.Running(), c.running);
        // The direction is checked only for finished runs: auto-reverse flips Inverse during the
        // run, and the original direction must be back at the end.
        if (!c.running)
            EXPECT_EQ(trace.model.Inverse(), c.inverse) << "inverse restored";
    }
}

TEST(AnimationModel, FinishesOnTheTickThatReachesTheEnd)
{
    TTrace trace;
    trace.model.Start();
    // Nine ticks reach time 9, and the model is still running.
    trace.Ticks(9);
    EXPECT_TRUE(trace.model.Running());
    EXPECT_EQ(trace.finishes, 0);
    trace.Ticks(1);
    EXPECT_FALSE(trace.model.Running());
    EXPECT_EQ(trace.finishes, 1);
    // Eleven values: 0 from Start, then 1 to 10.
    ASSERT_EQ(trace.values.size(), 11u);
    EXPECT_EQ(trace.values.back(), 10.0f);
}

TEST(AnimationModel, RestartingAnAutoReverseRunRestoresItsDirection)
{
    TTrace trace;
    trace.model.SetAutoReverse(true);
    trace.model.Start();
    trace.Ticks(12); // out to 10, back to 8: now inverse
    ASSERT_TRUE(trace.model.Inverse());
    trace.values.clear();
    // Restarting on the way back must clear the reversed direction and report 0 again.
    trace.model.Start();
    EXPECT_FALSE(trace.model.Inverse());
    EXPECT_EQ(trace.values, std::vector<float> { 0 });
    // 21 ticks are 10 out and 10 back, which finishes the run, plus one more that reports nothing.
    trace.Ticks(21);
    EXPECT_EQ(trace.finishes, 1);
    EXPECT_EQ(trace.values.back(), 0.0f);
}

TEST(AnimationModel, PauseIgnoresTicksAndShortDurationsDoNotStart)
{
    TTrace trace;
    trace.model.Start();
    // While paused, the five ticks add nothing beyond the 0 from Start. After unpausing, the next
    // tick gives 1, not 6.
    trace.model.SetPause(true);
    trace.Ticks(5);
    EXPECT_EQ(trace.values.size(), 1u);
    trace.model.SetPause(false);
    trace.Ticks(1);
    EXPECT_EQ(trace.values.back(), 1.0f);

    TTrace idle;
    idle.Ticks(3);
    EXPECT_TRUE(idle.values.empty()) << "ticks before Start do nothing";
}

TEST(AnimationModel, StopJumpsToTheEndAndStopAtCurrentStaysPut)
{
    TTrace trace;
    trace.model.Start();
    trace.Ticks(3);
    // Stopping at time 3 reports the stop value 10 and finishes once.
    trace.model.Stop();
    EXPECT_EQ(trace.values.back(), 10.0f);
    EXPECT_FALSE(trace.model.Running());
    EXPECT_EQ(trace.finishes, 1);
    trace.model.Stop();
    EXPECT_EQ(trace.finishes, 1) << "stopping a stopped model does nothing";

    TTrace current;
    current.model.SetAutoReverse(true);
    current.model.Start();
    current.Ticks(13); // on the way back
    const size_t reported = current.values.size();
    // After 13 auto-reverse ticks (out to 10, back to 7), StopAtCurrent reports no value, finishes
    // once, restores the forward direction and leaves the time at 10.
    current.model.StopAtCurrent();
    EXPECT_EQ(current.values.size(), reported) << "no value reported";
    EXPECT_EQ(current.finishes, 1);
    EXPECT_FALSE(current.model.Inverse());
    EXPECT_EQ(current.model.CurrentTime(), 10.0f);
}

TEST(AnimationModel, DurationWriterClamps)
{
    // Any value below 5, including 0 and negatives, becomes 5; 2^40 is held at kMaxDuration.
    const struct {
        int64_t value;
        uint32_t expected;
    } cases[] = {
        { 3, 5 }, { 0, 5 }, { -7, 5 }, { 5, 5 }, { 6, 6 }, { 1000, 1000 },
        { int64_t(1) << 40, TAnimationModel::kMaxDuration },
    };
    for (const auto& c : cases) {
        TAnimationModel model;
        model.SetDuration(c.value);
        EXPECT_EQ(model.Duration(), c.expected) << c.value;
    }
    // A value equal to the current one changes nothing.
    TAnimationModel model;
    model.SetDuration(10);
    EXPECT_EQ(model.Duration(), 10u);
}

TEST(AnimationModel, IndexWritersIgnoreOutOfRange)
{
    TAnimationModel model;
    // Index 10 is the last curve, Bounce. The indices 11 and -1 that follow leave it unchanged.
    model.SetInterpolationIndex(10);
    EXPECT_EQ(model.Interpolation(), TInterpolationType::Bounce);
    model.SetInterpolationIndex(11);
    model.SetInterpolationIndex(-1);
    EXPECT_EQ(model.InterpolationIndex(), 10);
    // Animation types take indices 0 to 2, with 2 being InOut; the indices 3 and -1 are ignored.
    model.SetAnimationTypeIndex(2);
    model.SetAnimationTypeIndex(3);
    model.SetAnimationTypeIndex(-1);
    EXPECT_EQ(model.AnimationType(), TAnimationType::InOut);
}

TEST(AnimationModel, AssignCopiesSettingsOnly)
{
    TAnimationModel source;
    source.SetDuration(40);
    source.SetInverse(true);
    source.SetAutoReverse(true);
    source.SetLoop(true);
    source.SetAnimationTypeIndex(1);
    source.SetInterpolationIndex(4);
    source.SetStartValue(-3);
    source.SetStopValue(8);
    source.SetStartFromCurrent(true);
    // The source is running when it is copied, yet the target must not be running.
    source.Start();
    int32_t calls = 0;
    TAnimationModel target;
    target.OnProcess = [&](TAnimationModel*, float) { ++calls; };
    // Assign must not call the target's OnProcess: calls stays 0 through both assignments.
    target.Assign(&source);
    EXPECT_EQ(target.Duration(), 40u);
    EXPECT_TRUE(target.Inverse() && target.AutoReverse() && target.Loop() && target.StartFromCurrent());
    EXPECT_EQ(target.AnimationTypeIndex(), 1);
    EXPECT_EQ(target.InterpolationIndex(), 4);
    EXPECT_EQ(target.StartValue(), -3.0f);
    EXPECT_EQ(target.StopValue(), 8.0f);
    EXPECT_FALSE(target.Running());
    EXPECT_TRUE(target.OnProcess) << "events are not copied";
    // A null source is accepted, and nothing observable changes.
    target.Assign(nullptr);
    EXPECT_EQ(calls, 0);
}

TEST(AnimationModel, FirstFrameReplacesTheStartOnlyFromCurrent)
{
    TTrace trace;
    // The hook supplies 4 but is used only once StartFromCurrent is on, so the first Start still
    // reports the start value 0.
    trace.model.OnGetFirstFrame = [](TAnimationModel*, float& value) { value = 4; };
    trace.model.Start();
    EXPECT_EQ(trace.values.front(), 0.0f);
    trace.model.SetStartFromCurrent(true);
    trace.model.Start();
    EXPECT_EQ(trace.model.StartValue(), 4.0f);
    EXPECT_EQ(trace.values.back(), 4.0f);
}

TEST(AnimationModel, NormalizedTimeStaysFiniteForTimesOutsideTheRun)
{
    TAnimationModel model;
    model.SetInterpolationIndex(7); // circular: a square root of 1 - t²
    for (float t : { -5.0f, 0.0f, 10.0f, 25.0f, std::numeric_limits<float>::quiet_NaN(),
             std::numeric_limits<float>::infinity() }) {
        // Times before 0, past the run of 10, NaN and infinity must all give a finite normalized
        // time.
        model.SetCurrentTime(t);
        EXPECT_TRUE(std::isfinite(model.NormalizedTime())) << t;
    }
}

TEST(AnimationModel, StoppedFromItsOwnValueItFinishesOnce)
{
    TTrace trace;
    // This replacement callback still records the values, but it stops the model from inside the
    // callback once a value reaches 3.
    trace.model.OnProcess = [&](TAnimationModel* model, float value) {
        trace.values.push_back(value);
        if (value >= 3)
            model->StopAtCurrent();
    };
    trace.model.Start();
    trace.Ticks(5);
    EXPECT_EQ(trace.finishes, 1);
    // Four values: 0 from Start, then 1, 2 and 3. The stop at 3 ends the run, so the last two
    // ticks report nothing and the finish is counted once.
    EXPECT_EQ(trace.values.size(), 4u);
}

TEST(AnimationModel, ATimeThatIsNoNumberFinishesTheRun)
{
    TTrace trace;
    trace.model.Start();
    // A NaN time is passed in directly instead of the current time.
    trace.model.ProcessTick(std::numeric_limits<float>::quiet_NaN(), 1);
    EXPECT_FALSE(trace.model.Running());
    EXPECT_EQ(trace.finishes, 1);
}

// Every curve, in every type, starts at 0 and ends at 1.
TEST(Easing, EveryCurveRunsFromZeroToOne)
{
    // Eleven curves (0 to 10) times three types (0 to 2).
    for (int32_t kind = 0; kind <= 10; ++kind) {
        for (int32_t type = 0; type <= 2; ++type) {
            SCOPED_TRACE(testing::Message() << "curve " << kind << " type " << type);
            const auto k = TInterpolationType(kind);
            const auto a = TAnimationType(type);
            // The arguments after the type are time, start, change and length, so at time 0 the
            // value is the start.
            EXPECT_NEAR(InterpolateValue(k, a, 0, 0, 1, 10), 0.0, 1e-3);
            EXPECT_NEAR(InterpolateValue(k, a, 10, 0, 1, 10), 1.0, 1e-3);
            // Start 3 with change -2 ends at 3 + (-2) = 1.
            EXPECT_NEAR(InterpolateValue(k, a, 10, 3, -2, 10), 1.0, 1e-3) << "start 3, change -2";
            // Half steps from 0 to 10 sample the whole run.
            for (int32_t t = 0; t <= 20; ++t)
                EXPECT_TRUE(std::isfinite(InterpolateValue(k, a, t * 0.5, 0, 1, 10)));
        }
    }
}

// One expected point: a curve, a type, a time on a length of 1, and the value at that time with
// start 0 and change 1.
struct TCurvePoint {
    TInterpolationType kind;
    TAnimationType type;
    double t; // of a length of 1
    double expected;
};

// Values of the classic easing equations at chosen times (length 1, change 1).
TEST(Easing, CurveValues)
{
    using I = TInterpolationType;
    using A = TAnimationType;
    // The Back overshoot used in the expected values; the InOut row scales it by 1.525.
    const double s = 1.70158;
    const double pi = 3.141592653589793;
    const TCurvePoint cases[] = {
        { I::Linear, A::InOut, 0.25, 0.25 },
        { I::Quadratic, A::In, 0.5, 0.25 },
        { I::Quadratic, A::Out, 0.5, 0.75 },
        { I::Quadratic, A::InOut, 0.25, 0.125 },
        { I::Quadratic, A::InOut, 0.75, 0.875 },
        { I::Cubic, A::In, 0.5, 0.125 },
        { I::Cubic, A::Out, 0.5, 0.875 },
        { I::Cubic, A::InOut, 0.25, 0.0625 },
        { I::Quartic, A::In, 0.5, 0.0625 },
        { I::Quartic, A::Out, 0.5, 0.9375 },
        { I::Quartic, A::InOut, 0.75, 0.96875 },
        { I::Quintic, A::In, 0.5, 0.03125 },
        { I::Quintic, A::InOut, 0.25, 0.015625 },
        { I::Sinusoidal, A::In, 0.5, 1 - std::cos(pi / 4) },
        { I::Sinusoidal, A::Out, 0.5, std::sin(pi / 4) },
        { I::Sinusoidal, A::InOut, 0.25, (1 - std::cos(pi / 4)) / 2 },
        { I::Exponential, A::In, 0.5, std::pow(2, -5) },
        { I::Exponential, A::Out, 0.5, 1 - std::pow(2, -5) },
        { I::Exponential, A::InOut, 0.25, std::pow(2, -5) / 2 },
        { I::Exponential, A::InOut, 0.75, 1 - std::pow(2, -5) / 2 },
        { I::Circular, A::In, 0.6, 0.2 },
        { I::Circular, A::Out, 0.4, 0.8 },
        { I::Circular, A::InOut, 0.3, 0.1 },
        { I::Back, A::In, 0.5, 0.25 * ((s + 1) * 0.5 - s) },
        { I::Back, A::Out, 0.5, 1 + 0.25 * ((s + 1) * -0.5 + s) },
        { I::Back, A::InOut, 0.25, 0.5 * (0.25 * ((s * 1.525 + 1) * 0.5 - s * 1.525)) },
        { I::Bounce, A::Out, 0.25, 7.5625 * 0.0625 },
        { I::Bounce, A::Out, 0.5, 7.5625 * std::pow(0.5 - 1.5 / 2.75, 2) + 0.75 },
        { I::Bounce, A::In, 0.5, 1 - (7.5625 * std::pow(0.5 - 1.5 / 2.75, 2) + 0.75) },
        { I::Bounce, A::InOut, 0.25, (1 - (7.5625 * std::pow(0.5 - 1.5 / 2.75, 2) + 0.75)) / 2 },
        // Elastic: amplitude 1, period 0.3 (s = 0.075).
        { I::Elastic, A::In, 0.5, -(std::pow(2, -5) * std::sin((-0.5 - 0.075) * 2 * pi / 0.3)) },
        { I::Elastic, A::Out, 0.5, std::pow(2, -5) * std::sin((0.5 - 0.075) * 2 * pi / 0.3) + 1 },
        { I::Elastic, A::InOut, 0.25, -0.5 * std::pow(2, -5) * std::sin((-0.5 - 0.075) * 2 * pi / 0.3) },
    };
    for (const TCurvePoint& c : cases) {
        SCOPED_TRACE(testing::Message() << "curve " << int(c.kind) << " type " << int(c.type) << " t " << c.t);
        EXPECT_NEAR(InterpolateValue(c.kind, c.type, c.t, 0, 1, 1), c.expected, 1e-9);
        // The same point on a length of 20 frames with start 5 and change 10.
        EXPECT_NEAR(InterpolateValue(c.kind, c.type, c.t * 20, 5, 10, 20), 5 + 10 * c.expected, 1e-7);
    }
}

TEST(Easing, BackOvershootsAndInOutIsSymmetric)
{
    // Back In dips below 0 early (time 2 of 10), and Back Out rises above 1 late (time 8 of 10).
    EXPECT_LT(InterpolateValue(TInterpolationType::Back, TAnimationType::In, 2, 0, 1, 10), 0.0);
    EXPECT_GT(InterpolateValue(TInterpolationType::Back, TAnimationType::Out, 8, 0, 1, 10), 1.0);
    // Elastic is left out: its two halves swing with the same phase offset.
    for (int32_t kind = 0; kind <= 10; ++kind) {
        const auto k = TInterpolationType(kind);
        if (k == TInterpolationType::Elastic)
            continue;
        for (double t : { 1.0, 2.5, 4.0 }) {
            const double a = InterpolateValue(k, TAnimationType::InOut, t, 0, 1, 10);
            const double b = InterpolateValue(k, TAnimationType::InOut, 10 - t, 0, 1, 10);
            // The InOut values at t and at 10 - t add up to 1. For example, Quadratic gives 0.125
            // at 2.5 and 0.875 at 7.5.
            EXPECT_NEAR(a + b, 1.0, 1e-9) << kind << " at " << t;
        }
    }
}

TEST(AnimationModel, NormalizedTimeEasesTheTime)
{
    TAnimationModel model;
    // Curve index 1 with type index 1 gives Quadratic Out, so time 5 of 10 gives 1 - 0.25 = 0.75.
    model.SetInterpolationIndex(1);
    model.SetAnimationTypeIndex(1);
    model.SetCurrentTime(5);
    EXPECT_FLOAT_EQ(model.NormalizedTime(), 0.75f);
    // Curve 0 is linear, so time 2.5 of 10 gives 0.25.
    model.SetInterpolationIndex(0);
    model.SetCurrentTime(2.5f);
    EXPECT_FLOAT_EQ(model.NormalizedTime(), 0.25f);
}

} // namespace
} // namespace mirelo
