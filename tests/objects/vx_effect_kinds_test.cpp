// The picture effects on simulated frames: floating (pace, bounces, the
// region's clamp, the push-out), rotating and scale-rotate (rocking, spin
// reversal, the scale saw, wrapping drift, old percentages), scaling (pulse,
// rebirth, the end), brightness (its record), travelling scale and merge
// (opacity pulse, edges); and pixel probes of each drawn where it should be.

#include "objects/vx_bright.h"
#include "objects/vx_float.h"
#include "objects/vx_merge.h"
#include "objects/vx_rotate.h"
#include "objects/vx_run_scale.h"
#include "objects/vx_scale.h"
#include "objects/vx_scale_rotate.h"

#include "kind_fixture.h"
#include "objects/vx_draw.h"
#include "platform/arith.h"
#include "platform/exceptions.h"

#include <cmath>

namespace mirelo {
namespace {

using testing::QuadBlue;
using testing::QuadGreen;
using testing::QuadRed;
using testing::QuadWhite;
using testing::QuadrantPicture;
using testing::StripPicture;

// Fixture over the kind scene with two helpers: Track samples an object after each single-frame
// step, and ExpectNear compares those samples with a list within 0.001, naming the index that
// differs.
class EffectTest : public testing::KindScene {
protected:
    // Calls Frames once per iteration and records value(obj) afterwards, so element i holds the
    // state after i + 1 frames; zero or fewer frames give an empty list. Each value is converted
    // to float whatever the member's type.
    template<typename T, typename Fn>
    std::vector<float> Track(T& obj, int32_t frames, Fn value)
    {
        std::vector<float> values;
        for (int32_t i = 0; i < frames; ++i) {
            Frames(obj);
            values.push_back(float(value(obj)));
        }
        return values;
    }
    static void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected)
    {
        // ASSERT rather than EXPECT, so a length mismatch ends the check before the loop can index
        // past the shorter list.
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-3) << "at " << i;
    }
};

// ---- Floating picture ----

TEST_F(EffectTest, FloatStepsEverySpeedFrames)
{
    auto* f = Place<TVXObjFloat>(StripPicture(1, 10, 10), 50, 50);
    f->FRegion = {0, 0, 1000, 1000};
    f->FDx = 1;
    // With speed 3 the step of 1 is taken on the first frame and then on every third one, so seven
    // frames read 51 three times, 52 three times, then 53.
    f->SetSpeed(3);
    f->BeforePlay();
    ExpectNear(Track(*f, 7, [](auto& o) { return o.XPos(); }), {51, 51, 51, 52, 52, 52, 53});
}

TEST_F(EffectTest, FloatBouncesAtTheRegion)
{
    // One row per bounce mode: the expected x after each frame, then the horizontal step and
    // mirror state left after the last frame.
    struct TCase {
        const char* Name;
        bool Bouncing, Flip;
        std::vector<float> Xs;
        float Dx;
        int16_t FlipX;
    };
    // Both rows start at 195 with a step of 10 in a region whose right side is 200. Bouncing turns
    // the step at once, and the picture heads left through 190, 180 and 170, mirrored. Without
    // bouncing it swings between 190 and 200 and ends with the step at +10 and no mirror.
    const TCase cases[] = {
        {"bounce and mirror", true, true, {190, 180, 170}, -10, -1},
        {"bouncing off: between 190 and 200", false, true, {190, 200, 190, 200}, 10, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh picture per case, so no step, mirror or flag carries over from the previous
        // case.
        auto* f = Place<TVXObjFloat>(StripPicture(1, 10, 10), 195, 50);
        f->FRegion = {0, 0, 200, 100};
        f->FDx = 10;
        f->FEnableBouncing = c.Bouncing;
        f->FFlip = c.Flip;
        f->BeforePlay();
        ExpectNear(Track(*f, int32_t(c.Xs.size()), [](auto& o) { return o.XPos(); }), c.Xs);
        EXPECT_FLOAT_EQ(f->FDx, c.Dx);
        EXPECT_EQ(f->FFlipX, c.FlipX);
    }
}

TEST_F(EffectTest, FloatWithAnEmptyRegionTurnsOnEveryStep)
{
    auto* f = Place<TVXObjFloat>(StripPicture(1, 10, 10), 100, 100);
    f->FDx = 5;
    f->FDy = 5;
    f->FFlip = true;
    On(*f, ecCollide);
    f->BeforePlay();
    // Drops runs recorded while placing and preparing the picture, so the counts below come from
    // the four tracked frames only.
    runner.Runs.clear();
    // No region is set, so every step counts as leaving it: each frame turns the step, x
    // alternates between 105 and 100, and each frame gives one ecCollide run.
    ExpectNear(Track(*f, 4, [](auto& o) { return o.XPos(); }), {105, 100, 105, 100});
    EXPECT_EQ(RunsOf(ecCollide).size(), 4u);
    // EventValue2 carries side flags; 2 + 8 are the right and bottom bits that the stream message
    // names.
    EXPECT_EQ(RunsOf(ecCollide)[0].EventValue2, 2 + 8) << "right and bottom";
    // Four mirrorings take FFlipX from 1 through -1 and back to 1.
    EXPECT_EQ(f->FFlipX, 1) << "mirrored four times";
}

TEST_F(EffectTest, FloatIsPushedOutBesideAnObstacleInTenFrames)
{
    auto* f = Place<TVXObjFloat>(StripPicture(1, 10, 10), 0, 20);
    f->FRegion = {0, 0, 1000, 1000};
    f->FDx = 3;
    f->FCollide = true;
    f->FNegCollide = false;
    // The wall is a plain drawn picture at x 20; with collisions on for both, the floating picture
    // moving 3 a frame from x 0 reaches it within the 20-frame cap below.
    auto* wall = Place<TVXObjDraw>(StripPicture(1, 10, 10), 20, 20);
    wall->FCollide = true;
    On(*f, ecCollide);
    f->BeforePlay();
    runner.Runs.clear();
    int frames = 0;
    // The cap of 20 frames turns a picture that never starts its push-out into a failed ASSERT
    // instead of an endless loop.
    while (!f->FBouncing && frames < 20) {
        Frames(*f);
        ++frames;
    }
    ASSERT_TRUE(f->FBouncing);
    EXPECT_FALSE(f->FCollide) << "no collisions while pushed";
    EXPECT_FLOAT_EQ(f->FDx, -3);
    // Collision runs counted when the push-out starts; the count must not grow during the ten
    // push-out frames, as collisions are off meanwhile.
    const size_t collisions = RunsOf(ecCollide).size();
    // Ten frames finish the push-out: bouncing ends, collisions come back on, and the right side,
    // x plus width 10, lies exactly at the wall's left side, 20.
    Frames(*f, 10);
    EXPECT_FALSE(f->FBouncing);
    EXPECT_TRUE(f->FCollide);
    EXPECT_NEAR(f->XPos() + float(f->Width()), 20, 1e-4) << "its right side at the obstacle's left";
    EXPECT_EQ(RunsOf(ecCollide).size(), collisions);
}

TEST_F(EffectTest, FloatScalesAndSourceFrame)
{
    auto* f = Place<TVXObjFloat>(StripPicture(1, 10, 10), 50, 50);
    // The scale property is clamped: 7 is stored as 5, and -1 as 0.
    Set(*f, pcScaleX, 7);
    EXPECT_FLOAT_EQ(f->FScaleX, 5);
    Set(*f, pcScaleX, -1);
    EXPECT_FLOAT_EQ(f->FScaleX, 0);
    // With scale 0, a step of 1 leaves x at 50, and a render leaves the picture's pixels empty.
    f->FDx = 1;
    Frames(*f);
    EXPECT_FLOAT_EQ(f->XPos(), 50) << "a scale of 0 neither moves";
    Render(*f);
    EXPECT_EQ(Pixel(55, 55), 0u) << "nor draws";
    // Text that is not a number stores -1 as the source frame, and a speed of 0 is stored as 1.
    f->SetPropertyFromText(QStringLiteral("SourceFrame"), QStringLiteral("abc"));
    EXPECT_EQ(f->FSourceFrame, -1);
    Set(*f, pcSpeed, 0);
    EXPECT_EQ(f->FSpeed, 1);
}

// ---- Rotating and scale-rotate pictures ----

TEST_F(EffectTest, RockingAngles)
{
    // One rocking setup, applied to both a rotating and a scale-rotate picture, which must give
    // the same angles frame by frame.
    struct TCase {
        const char* Name;
        float Start, Step, Min, Max;
        std::vector<float> Angles;
        bool RockingAfter;
    };
    // Second row traced: from 30 by 7 the angle passes 37, 44 and 51, one step beyond the maximum
    // 50. It then turns and falls to 9, one step below the minimum 10, before climbing to 16.
    // Equal limits switch rocking off, so the angle just keeps adding 5.
    const TCase cases[] = {
        {"between -5 and 5", 0, 5, -5, 5, {5, 0, -5, 0, 5}, true},
        {"both limits above 0", 30, 7, 10, 50, {37, 44, 51, 44, 37, 30, 23, 16, 9, 16}, true},
        {"equal limits switch rocking off", 0, 5, 5, 5, {5, 10, 15}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* r = Place<TVXObjRotate>(QuadrantPicture(10, 10), 50, 50);
        auto* s = Place<TVXObjScaleRotate>(QuadrantPicture(10, 10), 50, 50);
        r->FAngle = s->FAngle = c.Start;
        r->FDelta = s->FDAngle = c.Step;
        r->FMinAngle = s->FMinAngle = c.Min;
        r->FMaxAngle = s->FMaxAngle = c.Max;
        r->FRocking = s->FRocking = true;
        // The scale-rotate picture's drift and scale steps are zeroed so that only its angle
        // changes.
        s->FDx = s->FDy = 0;
        s->FDScaleX = s->FDScaleY = 0;
        ExpectNear(Track(*r, int32_t(c.Angles.size()), [](auto& o) { return o.FAngle; }), c.Angles);
        ExpectNear(Track(*s, int32_t(c.Angles.size()), [](auto& o) { return o.FAngle; }), c.Angles);
        // Only the rotating picture's rocking flag is checked after its track.
        EXPECT_EQ(r->FRocking, c.RockingAfter);
    }
}

TEST_F(EffectTest, ARotatingPictureOverlappingAnotherKeepsReversingItsSpin)
{
    auto* r = Place<TVXObjRotate>(QuadrantPicture(10, 10), 50, 50);
    // The other picture at x 55 lies inside the 10-wide rotating one placed at x 50, so they
    // overlap on every frame.
    auto* other = Place<TVXObjDraw>(StripPicture(1, 10, 10), 55, 50);
    other->FCollide = true;
    r->FCollide = true;
    r->FDelta = 5;
    On(*r, ecCollide);
    // A collision marks the picture, so the test after it is skipped once
    // (the collision rule of every object): it reverses on every other frame
    // and rocks about where it stands.
    ExpectNear(Track(*r, 5, [](auto& o) { return o.FDelta; }), {-5, -5, 5, 5, -5});
    // Continues from the state the first track left. Over the nine frames the spin reverses on
    // every other frame, five times in all, with one ecCollide run each.
    ExpectNear(Track(*r, 4, [](auto& o) { return o.FAngle; }), {-5, -5, 0, 0});
    EXPECT_EQ(RunsOf(ecCollide).size(), 5u);
}

TEST_F(EffectTest, ARotatingPictureBouncesItsDriftAtTheRegion)
{
    auto* r = Place<TVXObjRotate>(QuadrantPicture(10, 10), 318, 50);
    r->FDelta = 0;
    r->FDx = 4;
    Frames(*r); // 322 is beyond 320
    // The step of 4 is turned and the move undone, so x is back at 318 rather than 322.
    EXPECT_FLOAT_EQ(r->FDx, -4);
    EXPECT_FLOAT_EQ(r->XPos(), 318);
}

TEST_F(EffectTest, ScaleRotateSawsAndEnds)
{
    auto* s = Place<TVXObjScaleRotate>(QuadrantPicture(10, 10), 50, 50);
    // Angle and drift are held still so only the scales change; the x scale keeps its default
    // step, which the frame notes show as +0.1.
    s->FDAngle = 0;
    s->FDx = s->FDy = 0;
    s->FScaleX = 1.85f;
    s->FScaleY = 0.25f;
    s->FDScaleY = -0.1f;
    On(*s, ecEnd);
    Frames(*s); // 1.95, 0.15
    EXPECT_TRUE(RunsOf(ecEnd).empty());
    Frames(*s); // 2.05 -> 0.01; 0.05 stays above 0.01
    EXPECT_FLOAT_EQ(s->FScaleX, 0.01f);
    EXPECT_EQ(RunsOf(ecEnd).size(), 1u);
    Frames(*s); // 0.11; -0.05 -> 2
    EXPECT_FLOAT_EQ(s->FScaleY, 2);
    // Each wrap, of either scale, runs ecEnd once, so two wraps give two runs.
    EXPECT_EQ(RunsOf(ecEnd).size(), 2u);
    // With FReturn on, 1.95 + 0.1 passing 2 turns the step instead of wrapping, and no ecEnd runs.
    s->FReturn = true;
    s->FScaleX = 1.95f;
    s->FDScaleX = 0.1f;
    Frames(*s);
    EXPECT_FLOAT_EQ(s->FDScaleX, -0.1f) << "with Return the step turns";
    EXPECT_EQ(RunsOf(ecEnd).size(), 2u);
}

TEST_F(EffectTest, ScaleRotateWrapsItsDrift)
{
    auto* s = Place<TVXObjScaleRotate>(QuadrantPicture(10, 10), 640, 100);
    s->FDAngle = 0;
    s->FDScaleX = s->FDScaleY = 0;
    // From x 640 a step of 1 passes the right side, and the picture reappears at x 0.
    s->FDx = 1;
    s->FDy = 0;
    Frames(*s);
    EXPECT_FLOAT_EQ(s->XPos(), 0);
    s->FReturn = true;
    // Put back at 640 so the next step crosses the side again, this time with FReturn, which turns
    // the step to -1.
    s->Fx = 640;
    Frames(*s);
    EXPECT_FLOAT_EQ(s->FDx, -1);
}

TEST_F(EffectTest, ScaleRotateReadsOldPercentagesAndCopiesStartPlain)
{
    auto* s = Place<TVXObjScaleRotate>(QuadrantPicture(10, 10), 0, 0);
    // Values given as percentages: 50 and 150 come back from the record as 0.5 and 1.5, divided by
    // 100.
    s->SetPropertyFromText(QStringLiteral("OScaleX"), QStringLiteral("50"));
    s->SetPropertyFromText(QStringLiteral("MScaleY"), QStringLiteral("150"));
    // Written to bytes and read back through the scene as a new object of the recorded kind.
    TMemoryStream stream(testing::RecordOf(*s));
    std::unique_ptr<TVXObjBase> read = scene.ReadAnObject(stream, SceneFile::Version);
    auto* back = dynamic_cast<TVXObjScaleRotate*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->FOScaleX, 0.5f);
    EXPECT_FLOAT_EQ(back->FMScaleY, 1.5f);
    s->FAngle = 45;
    s->FScaleX = 2;
    // The copy starts plain: the angle 45 and x scale 2 set on the source are not carried over,
    // and it has angle 0 and scale 1.
    auto* copy = dynamic_cast<TVXObjScaleRotate*>(scene.NewFrom(s));
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->FAngle, 0);
    EXPECT_FLOAT_EQ(copy->FScaleX, 1);
    // pcScale sets both scales and is clamped at 5; the origin x scale has a floor of 0.01, and
    // the maximum x scale has a floor of 0.05.
    Set(*s, pcScale, 9);
    EXPECT_FLOAT_EQ(s->FScaleX, 5);
    EXPECT_FLOAT_EQ(s->FScaleY, 5);
    Set(*s, pcOriginScaleX, 0);
    EXPECT_FLOAT_EQ(s->FOScaleX, 0.01f);
    Set(*s, pcMaxScaleX, 0);
    EXPECT_FLOAT_EQ(s->FMScaleX, 0.05f);
}

// ---- Scaling picture ----

TEST_F(EffectTest, ScalePulses)
{
    auto* s = Place<TVXObjScale>(QuadrantPicture(10, 10), 50, 50);
    // The defaults: one step beyond 1, then back inside.
    ExpectNear(Track(*s, 2, [](auto& o) { return o.FScale; }), {1.05f, 1.0f});
    // Steps that single precision holds exactly: it pulses between one step
    // beyond either end.
    s->FScale = 1;
    // From 1 the scale falls by 0.25 to 0, one step below FMin 0.25, then the step turns and the
    // scale climbs back to 1 by the eighth frame.
    s->FMin = 0.25f;
    s->FDs = -0.25f;
    ExpectNear(Track(*s, 8, [](auto& o) { return o.FScale; }), {0.75f, 0.5f, 0.25f, 0, 0.25f, 0.5f, 0.75f, 1});
}

TEST_F(EffectTest, ScaleRebirth)
{
    auto* s = Place<TVXObjScale>(QuadrantPicture(10, 10), 50, 50);
    s->FMin = 0.2f;
    s->FMax = 1.5f;
    s->FDs = -0.1f;
    // 1.55 lies above FMax 1.5; with Return off and Rebirth on, the scale restarts at FMin, the
    // step turns positive, and the position is drawn at random inside the region.
    s->FScale = 1.55f;
    s->FReturn = false;
    s->FRebirth = true;
    s->FRandom = true;
    s->FRegion = {100, 50, 300, 150};
    // Five rounds give the random placement several draws; after each one the scale is pushed back
    // above the maximum.
    for (int i = 0; i < 5; ++i) {
        Frames(*s); // out of range: reborn
        EXPECT_FLOAT_EQ(s->FScale, 0.2f);
        EXPECT_FLOAT_EQ(s->FDs, 0.1f);
        EXPECT_GE(s->XPos(), 100);
        EXPECT_LE(s->XPos(), 300);
        EXPECT_GE(s->YPos(), 50);
        EXPECT_LE(s->YPos(), 150);
        s->FScale = 1.55f;
    }
}

TEST_F(EffectTest, ScaleWithoutReturnOrRebirthEndsOnce)
{
    auto* s = Place<TVXObjScale>(QuadrantPicture(10, 10), 50, 50);
    s->FReturn = false;
    // With the default step of 0.05 the scale reaches 1 and then 1.05, past 1. With Return off the
    // picture goes inactive there, so the later frames neither step it nor run ecEnd again.
    s->FScale = 0.95f;
    On(*s, ecEnd);
    Frames(*s, 4);
    EXPECT_FALSE(s->Active());
    EXPECT_EQ(RunsOf(ecEnd).size(), 1u);
    EXPECT_NEAR(s->FScale, 1.05f, 1e-5) << "drawn on at its last scale";
}

TEST_F(EffectTest, ScaleSetterLimits)
{
    // Plain objects outside any scene, since the setters' limits need no frames.
    TVXObjScale s;
    // With the default positive step the finishing end is 1, so 3 is held there; with no step, 3
    // is kept as given.
    s.SetScale(3);
    EXPECT_FLOAT_EQ(s.FScale, 1) << "held at the finishing end";
    s.FDs = 0;
    s.SetScale(3);
    EXPECT_FLOAT_EQ(s.FScale, 3);
    TVXObjScale t;
    // A scale of 0 is raised to 0.01, and a maximum of 0.005 does not pull the scale below that
    // floor.
    t.SetScale(0);
    EXPECT_FLOAT_EQ(t.FScale, 0.01f);
    t.SetMaxScale(0.005f);
    EXPECT_FLOAT_EQ(t.FScale, 0.01f);
}

// ---- Brightness picture ----

TEST_F(EffectTest, BrightnessRecordEndsWithTheColourSet)
{
    auto* b = Place<TVXObjBright>(QuadrantPicture(10, 10), 5, 5);
    // The record ends with the 32-byte colour set, which has every bit set by default.
    QByteArray record = testing::RecordOf(*b);
    EXPECT_EQ(record.right(32), QByteArray(32, '\xFF'));
    b->Colors.fill(0);
    // Setting only colour 0 on a cleared set gives 0x01 in the first byte and zeros after it.
    b->SetColor(0, true);
    record = testing::RecordOf(*b);
    EXPECT_EQ(record.right(32), QByteArray(1, '\x01') + QByteArray(31, '\0'));
    b->SetColor(9, true);
    b->Current = 7;
    b->Min = 3;
    b->Return = false;
    // Colour 9, Current, Min and Return are changed before the round trip, so each of them must
    // pass through the record.
    ExpectRecordRoundTrip(*b);
    // Current never changes by itself.
    b->BeforePlay();
    Frames(*b, 5);
    EXPECT_EQ(b->Current, 7);
    Render(*b);
    EXPECT_EQ(Pixel(5, 5), QuadRed) << "drawn as the base draws";
    // A record cut inside the colour set is refused.
    record = testing::RecordOf(*b);
    // Dropping the last byte cuts the colour set short, so the read throws EReadError instead of
    // returning an object.
    record.chop(1);
    TMemoryStream stream(record);
    EXPECT_THROW(scene.ReadAnObject(stream, SceneFile::Version), EReadError);
}

// ---- Travelling scale ----

TEST_F(EffectTest, RunScaleComesCloserAndStartsAgain)
{
    auto* r = Place<TVXObjRunScale>(QuadrantPicture(10, 10), 160, 120);
    // Each frame moves the picture 1 down and 2 left, and the scale percentage follows the row as
    // 10 + round((y - 120) * 90 / 120). At y 180 that is 10 + 45 = 55, and it reaches 100 at y 240
    // after 120 frames.
    for (int i = 0; i < 120; ++i) {
        Frames(*r);
        const float y = r->YPos();
        ASSERT_FLOAT_EQ(y, float(121 + i));
        ASSERT_FLOAT_EQ(r->XPos(), float(160 - 2 * (i + 1)));
        ASSERT_EQ(r->FScale, 10 + Round(double(y - 120) * 90 / 120)) << y;
    }
    EXPECT_EQ(r->FScale, 100);
    Frames(*r); // to 241
    // One row past 240, the picture starts again at (160, 120) with scale 10.
    EXPECT_FLOAT_EQ(r->XPos(), 160);
    EXPECT_FLOAT_EQ(r->YPos(), 120);
    EXPECT_EQ(r->FScale, 10);
    // Reverse runs the scale the other way, so the first step after the restart gives 99.
    r->Reverse = true;
    Frames(*r);
    EXPECT_EQ(r->FScale, 100 - 1) << "shrinks from MaxScale";
}

TEST_F(EffectTest, RunScaleAlongXWithARandomCross)
{
    auto* r = Place<TVXObjRunScale>(QuadrantPicture(10, 10), 636, 30);
    // Orient 0 travels along x from FromX 0 to ToX 640. The step 636 + 4 lands exactly on 640 and
    // stays, while the next step passes it and restarts at x 0 and y FromY 20.
    r->Orient = 0;
    r->FFromX = 0;
    r->ToX = 640;
    r->FFromY = 20;
    r->ToY = 120;
    r->FDx = 4;
    r->FDy = 0;
    Frames(*r);
    EXPECT_FLOAT_EQ(r->XPos(), 640);
    Frames(*r);
    EXPECT_FLOAT_EQ(r->XPos(), 0);
    EXPECT_FLOAT_EQ(r->YPos(), 20);
    r->IsRandom = true;
    // Back at 640 so the next step restarts again, now with IsRandom, which puts y at a random
    // place in the range the message names.
    r->Fx = 640;
    Frames(*r);
    EXPECT_GE(r->YPos(), 0);
    EXPECT_LE(r->YPos(), 100) << "a random place within |ToY - FromY|";
}

// ---- Merge picture ----

TEST_F(EffectTest, MergeOpacityPulses)
{
    auto* m = Place<TVXObjMerge>(QuadrantPicture(10, 10), 50, 50);
    std::vector<float> seen = Track(*m, 3, [](auto& o) { return o.FTrans; });
    // Default opacity pulse: from 100 it goes one step of 5 beyond, to 105, and then the step
    // turns to -5.
    ExpectNear(seen, {105, 100, 95});
    EXPECT_EQ(m->Dt, -5);
    // From 5 it falls to -5, one step below 0, and turns back up.
    m->FTrans = 5;
    seen = Track(*m, 4, [](auto& o) { return o.FTrans; });
    ExpectNear(seen, {0, -5, 0, 5});
    m->FTrans = 105;
    Render(*m);
    // At 105 the top-left pixel shows the exact red of the quadrant.
    EXPECT_EQ(Pixel(52, 52), QuadRed);
    m->FTrans = -5;
    Render(*m);
    EXPECT_EQ(Pixel(52, 52), 0u) << "below 0 nothing is drawn";

    auto* plain = Place<TVXObjMerge>(QuadrantPicture(10, 10), 50, 50);
    // With Return off, the step past 100 restarts at 0 instead of turning, and the climb goes on
    // through 0, 5 and 10.
    plain->Return = false;
    plain->FTrans = 95;
    seen = Track(*plain, 4, [](auto& o) { return o.FTrans; });
    ExpectNear(seen, {100, 0, 5, 10});
}

TEST_F(EffectTest, MergeAtTheRegionsEdges)
{
    auto* m = Place<TVXObjMerge>(QuadrantPicture(10, 10), 98, 40);
    // Dt 0 holds the opacity so only the position changes.
    m->Dt = 0;
    m->Region = {0, 0, 100, 100};
    m->Dx = 4;
    m->IsFlip = true;
    Frames(*m); // beyond the right: the direction turns, the position stays
    // 98 + 4 = 102 is kept although it is past the right side 100; only the step turns to -4, and
    // IsFlip mirrors the picture.
    EXPECT_FLOAT_EQ(m->XPos(), 102);
    EXPECT_DOUBLE_EQ(m->Dx, -4);
    EXPECT_EQ(m->FFlipX, -1);

    auto* back = Place<TVXObjMerge>(QuadrantPicture(10, 10), 98, 40);
    back->Dt = 0;
    back->Region = {0, 10, 100, 60};
    back->Dx = 4;
    // With MoveReturn off, crossing the side sends the picture back to FromX 5, and IsRandom picks
    // its y within the region's 10..60.
    back->MoveReturn = false;
    back->FromX = 5;
    back->IsRandom = true;
    Frames(*back);
    EXPECT_FLOAT_EQ(back->XPos(), 5);
    EXPECT_GE(back->YPos(), 10);
    EXPECT_LE(back->YPos(), 60);
}

// ---- Where each kind draws ----

TEST_F(EffectTest, PixelProbes)
{
    // A 20 x 20 picture in four quadrants at (40, 40); centre (50, 50).
    struct TProbe {
        // A point and the colour expected there, with 0 meaning an empty pixel.
        int32_t X, Y;
        uint32_t Color;
    };
    struct TCase {
        const char* Name;
        // Make runs inside the loop, so each object is placed only when its case comes up.
        std::function<TVXObjBase*()> Make;
        std::vector<TProbe> Probes;
    };
    // Unturned, the quadrants are red top left, green top right, blue bottom left and white bottom
    // right, as the doubled case shows across 30..70.
    const std::vector<TCase> cases = {
        {"rotating, a quarter turn about the centre",
            [&] {
                auto* r = Place<TVXObjRotate>(QuadrantPicture(20, 20), 40, 40);
                // A quarter turn by +90 carries the bottom-left blue to the top left and the
                // top-left red to the top right, which is clockwise on a screen whose y grows
                // downward.
                r->FAngle = 90;
                return r;
            },
            {{44, 44, QuadBlue}, {55, 44, QuadRed}, {55, 55, QuadGreen}, {44, 55, QuadWhite}}},
        {"rotating about the top-left corner",
            [&] {
                auto* r = Place<TVXObjRotate>(QuadrantPicture(20, 20), 40, 40);
                // With the centre at the picture's own (0, 0), a half turn swings it into 20..40
                // on both axes: red sits next to the corner at (35, 35), and (45, 45) is empty.
                r->FCenterPos = {0, 0};
                r->FAngle = 180;
                return r;
            },
            {{35, 35, QuadRed}, {24, 24, QuadWhite}, {45, 45, 0u}}},
        {"rotating, mirrored", [&] {
             auto* r = Place<TVXObjRotate>(QuadrantPicture(20, 20), 40, 40);
             // Mirroring left to right swaps red with green and blue with white.
             r->SetFlipX(-1);
             return r;
         },
            {{44, 44, QuadGreen}, {55, 44, QuadRed}, {44, 55, QuadWhite}}},
        {"scale-rotate, doubled about the centre",
            [&] {
                auto* s = Place<TVXObjScaleRotate>(QuadrantPicture(20, 20), 40, 40);
                // Doubled about (50, 50), the picture covers 30..70, so (27, 50) is outside it.
                s->FScaleX = s->FScaleY = 2;
                return s;
            },
            {{32, 32, QuadRed}, {68, 32, QuadGreen}, {32, 68, QuadBlue}, {68, 68, QuadWhite}, {27, 50, 0u}}},
        {"scaling, halved about the centre",
            [&] {
                auto* s = Place<TVXObjScale>(QuadrantPicture(20, 20), 40, 40);
                // Halved about the centre, it covers 45..55, so 42 and 58 are empty.
                s->FScale = 0.5f;
                return s;
            },
            {{46, 46, QuadRed}, {54, 54, QuadWhite}, {42, 42, 0u}, {58, 58, 0u}}},
        {"floating, mirrored top to bottom",
            [&] {
                auto* f = Place<TVXObjFloat>(QuadrantPicture(20, 20), 40, 40);
                // Top-to-bottom mirroring puts blue at the top left and green at the bottom right.
                f->SetFlipY(-1);
                return f;
            },
            {{44, 44, QuadBlue}, {55, 55, QuadGreen}}},
        {"brightness, as the base draws it",
            [&] { return Place<TVXObjBright>(QuadrantPicture(20, 20), 40, 40); },
            {{41, 41, QuadRed}, {58, 58, QuadWhite}, {61, 50, 0u}}},
        {"travelling scale, at its percentage", [&] {
             auto* r = Place<TVXObjRunScale>(QuadrantPicture(20, 20), 40, 40);
             // Minimum and maximum scale are both 50, so the percentage is 50 on any row, and the
             // picture covers 45..55 as in the halved case.
             r->FFromY = 0;
             r->ToY = 200;
             r->MinScale = 50;
             r->MaxScale = 50;
             return r;
         },
            {{46, 46, QuadRed}, {54, 54, QuadWhite}, {42, 42, 0u}}},
        {"merge, mirrored left to right", [&] {
             auto* m = Place<TVXObjMerge>(QuadrantPicture(20, 20), 40, 40);
             m->SetFlipX(-1);
             return m;
         },
            {{44, 44, QuadGreen}, {55, 55, QuadBlue}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TVXObjBase* obj = c.Make();
        Render(*obj);
        for (const TProbe& p : c.Probes)
            EXPECT_EQ(Pixel(p.X, p.Y), p.Color) << "at " << p.X << "," << p.Y;
        // The hit test agrees with the drawing.
        for (const TProbe& p : c.Probes) {
            if (obj->Style() == kind::Bright || obj->Style() == kind::RunScale || obj->Style() == kind::Merge)
                continue; // these kinds keep the base's hit test
            // Probes the pixel centre, +0.5 on both axes, and expects a hit exactly where a colour
            // was drawn.
            EXPECT_EQ(obj->PtInObject(float(p.X) + 0.5f, float(p.Y) + 0.5f), p.Color != 0) << p.X << "," << p.Y;
        }
        // All cases share one scene and the same rectangle at (40, 40), so each object is disabled
        // after its probes, before the next one is made.
        obj->FEnabled = false;
    }
}

} // namespace
} // namespace mirelo
