// The sprite: frame sequences on simulated frames (wrapping, turning,
// passes, pace, reversed ranges), OnFrameChange at a wrap, stand frames,
// drift and bounce, moves with turning, automatic moves and paths, setters
// and their limits, drawing and hit tests of strip cells and frame tables, and
// a frame count of 0 from a scene file.

#include "objects/vx_sprite.h"

#include "engine/vx_path.h"
#include "kind_fixture.h"

#include <cmath>

namespace mirelo {
namespace {

using testing::FrameColor;
using testing::FramePicture;
using testing::StripPicture;

class SpriteTest : public testing::KindScene {
protected:
    // A sprite of a 10-frame strip (cells 10 x 8) playing from..to.
    TVXObjSprite* Strip(int32_t from, int32_t to, bool ret, int32_t loops, int32_t speed = 1)
    {
        // Ten cells of 10 × 8 in one strip. SetMaxFrames then UpdateFrameSize makes the sprite one
        // cell, 10 wide.
        auto* s = Place<TVXObjSprite>(StripPicture(10, 10, 8), 20, 20);
        s->SetMaxFrames(10);
        s->UpdateFrameSize();
        // Range, return, loop count and speed are written to the fields directly, bypassing the
        // setters and their clamps.
        s->FStartFrame = int16_t(from);
        s->FEndFrame = int16_t(to);
        s->FReturn = ret;
        s->FLoopCount = int16_t(loops);
        s->FSpeed = int16_t(speed);
        return s;
    }

    std::vector<int32_t> Shown(TVXObjSprite& s, int32_t frames)
    {
        std::vector<int32_t> shown;
        for (int32_t i = 0; i < frames; ++i) {
            Frames(s);
            // FCount is the frame shown, read after each pass.
            shown.push_back(s.FCount);
        }
        return shown;
    }
};

TEST_F(SpriteTest, FrameSequences)
{
    struct TCase {
        const char* Name;
        int32_t From, To;
        bool Return;
        int32_t Loops, Speed;
        std::vector<int32_t> Expected; // the frame after each action pass
        bool ActiveAfter;
    };
    // Expected lists start after the first pass. Turning shows the end frame twice (5, 5 and 2,
    // 2), and a range of one never moves. Only the cases with a loop count of 1 stop and report
    // OnEnd.
    const TCase cases[] = {
        {"wrap once, rests on the last frame", 2, 5, false, 1, 1, {3, 4, 5, 5, 5}, false},
        {"pace 3: the first frame two passes, the others three", 2, 5, false, 0, 3, {2, 2, 3, 3, 3, 4}, true},
        {"back and forth once, rests on the first frame", 2, 5, true, 1, 1, {3, 4, 5, 5, 4, 3, 2, 2, 2}, false},
        {"endless wrap", 2, 4, false, 0, 1, {3, 4, 2, 3, 4, 2, 3}, true},
        {"endless back and forth", 2, 4, true, 0, 1, {3, 4, 4, 3, 2, 2, 3, 4}, true},
        {"a range of one frame", 3, 3, false, 0, 1, {3, 3, 3}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TVXObjSprite* s = Strip(c.From, c.To, c.Return, c.Loops, c.Speed);
        On(*s, ecEnd);
        // Runs are cleared after On, so only this case's OnEnd runs are counted.
        runner.Runs.clear();
        s->BeforePlay();
        EXPECT_EQ(s->FCount, c.From);
        EXPECT_EQ(Shown(*s, int32_t(c.Expected.size())), c.Expected);
        EXPECT_EQ(s->Active(), c.ActiveAfter);
        EXPECT_EQ(RunsOf(ecEnd).size(), c.ActiveAfter ? 0u : 1u);
    }
}

TEST_F(SpriteTest, AutoDieHidesTheSpriteAtTheEnd)
{
    TVXObjSprite* s = Strip(2, 5, false, 1);
    s->FAutoDie = true;
    s->BeforePlay();
    // One pass of 2..5 shows 3, 4, 5 and then a pass resting on 5, after which the sprite is both
    // inactive and hidden.
    Frames(*s, 4);
    EXPECT_FALSE(s->Active());
    EXPECT_FALSE(s->Visible());
}

TEST_F(SpriteTest, FrameChangeRunsTwiceAtAWrap)
{
    TVXObjSprite* s = Strip(2, 4, false, 0);
    On(*s, ecUser);
    s->BeforePlay();
    runner.Runs.clear();
    Frames(*s, 3);
    std::vector<std::pair<int32_t, int32_t>> changes;
    for (const auto& run : RunsOf(rsFrameChange))
        changes.emplace_back(int32_t(run.EventValue1), int32_t(run.EventValue2));
    // The step shows one past the range before the range restarts.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{2, 3}, {3, 4}, {4, 5}, {5, 2}};
    // Three passes give four changes: the wrap pass reports 4 to 5 and then 5 to 2, and the sprite
    // ends on 2.
    EXPECT_EQ(changes, expected);
    EXPECT_EQ(s->FCount, 2);
}

TEST_F(SpriteTest, AReversedRangeSwapsWhenActivated)
{
    TVXObjSprite* s = Strip(5, 2, false, 0);
    // Deactivating and activating again swaps 5..2 into 2..5 and starts at 5. The range then plays
    // downward and wraps from 2 back to 5.
    s->SetActive(false);
    s->SetActive(true);
    EXPECT_EQ(s->FStartFrame, 2);
    EXPECT_EQ(s->FEndFrame, 5);
    EXPECT_EQ(s->FCount, 5);
    EXPECT_EQ(Shown(*s, 5), (std::vector<int32_t> {4, 3, 2, 5, 4}));
}

TEST_F(SpriteTest, ResetRestartsTheRangeAndNextFrameLooksAhead)
{
    TVXObjSprite* s = Strip(1, 10, false, 0, 2);
    s->BeforePlay();
    Frames(*s, 5);
    s->SetPlayFrom(0); // below 1
    s->SetPlayTo(12); // above MaxFrames
    // Out-of-range writes clamp to 1 and to MaxFrames 10 rather than being ignored.
    EXPECT_EQ(s->FStartFrame, 1);
    EXPECT_EQ(s->FEndFrame, 10);
    s->SetPlayFrom(4);
    s->SetPlayTo(6);
    // Reset restarts at PlayFrom 4. NextFrame answers the frame the next pass will show, or -1
    // when that pass does not step or the sprite is inactive.
    s->Reset();
    EXPECT_EQ(s->FCount, 4);
    EXPECT_EQ(s->NextFrame(), 5) << "the next action steps";
    Frames(*s);
    EXPECT_EQ(s->FCount, 5);
    EXPECT_EQ(s->NextFrame(), -1) << "the step is two passes away";
    Frames(*s);
    EXPECT_EQ(s->NextFrame(), 6);
    // With speed 2 the step to 6 comes on the first of these two passes. The second pass does not
    // step, and the next pass wraps past 6 to 4.
    Frames(*s, 2);
    EXPECT_EQ(s->FCount, 6);
    EXPECT_EQ(s->NextFrame(), 4) << "past PlayTo comes PlayFrom";
    s->SetActive(false);
    EXPECT_EQ(s->NextFrame(), -1);
}

TEST_F(SpriteTest, SpeedZeroFromTheTextStepsEveryFrame)
{
    TVXObjSprite* s = Strip(1, 5, false, 0);
    // From the text, Speed 0 is kept as 0 and the sprite steps every pass; a script write of 0
    // gives 1 instead, as the setters test shows.
    s->SetPropertyFromText(QStringLiteral("Speed"), QStringLiteral("0"));
    EXPECT_EQ(s->FSpeed, 0);
    s->BeforePlay();
    EXPECT_EQ(Shown(*s, 4), (std::vector<int32_t> {2, 3, 4, 5}));
}

TEST_F(SpriteTest, StandFramesKeepFramesInRange)
{
    TVXObjSprite s;
    s.FMaxCount = 10;
    // With MaxCount 10, frames 3 and 7 are kept. The non-number x, 0 and 99 are dropped, blanks
    // go, and each kept frame is stored followed by a comma.
    s.SetStandFrames(QStringLiteral("3, 7,x,0,99"));
    EXPECT_EQ(s.FStandFrameStr, QStringLiteral("3,7,"));
    EXPECT_TRUE(s.IsStandFrame(3));
    EXPECT_TRUE(s.IsStandFrame(7));
    EXPECT_FALSE(s.IsStandFrame(1));
    s.FMaxCount = 20;
    // Frame 11 is accepted once MaxCount is 20.
    s.SetStandFrames(QStringLiteral("11"));
    EXPECT_TRUE(s.IsStandFrame(11));
    EXPECT_FALSE(s.IsStandFrame(1));
    // An empty text clears the list.
    s.SetStandFrames(QString());
    EXPECT_TRUE(s.FStandFrameStr.isEmpty());
}

TEST_F(SpriteTest, AStandFrameStopsTheMotion)
{
    TVXObjSprite* s = Strip(1, 3, false, 0);
    s->SetStandFrames(QStringLiteral("2"));
    s->FMotion.FDx = 1;
    s->FMotion.FRegion = {0, 0, 1000, 1000};
    s->BeforePlay();
    std::vector<float> xs;
    // Over the cycle 1, 2, 3 the sprite moves, stands, moves, so x gains 2 in every three passes
    // from 20.
    for (int i = 0; i < 6; ++i) {
        Frames(*s);
        xs.push_back(s->XPos());
    }
    // Frame 1 moves and then steps to 2; on 2 the sprite stands.
    EXPECT_EQ(xs, (std::vector<float> {21, 21, 22, 23, 23, 24}));
}

TEST_F(SpriteTest, MoveByFrameMovesOnAnimationStepsOnly)
{
    TVXObjSprite* s = Strip(1, 10, false, 0, 3);
    s->FMoveByFrame = true;
    s->FMotion.FDx = 2;
    s->FMotion.FRegion = {0, 0, 1000, 1000};
    s->BeforePlay();
    std::vector<float> xs;
    for (int i = 0; i < 6; ++i) {
        Frames(*s);
        xs.push_back(s->XPos());
    }
    // With pace 3 the steps fall on the third and sixth passes, as in the pace case of
    // FrameSequences, and only those passes move by DX 2.
    EXPECT_EQ(xs, (std::vector<float> {20, 20, 22, 22, 22, 24}));
}

TEST_F(SpriteTest, DriftBouncesOffTheRegion)
{
    struct TCase {
        const char* Name;
        bool Flip, Bouncing;
        float ExpectedX, ExpectedDx;
        int16_t ExpectedFlipX;
    };
    // All three cases report one OnCollide with the right edge. Bouncing keeps x at 308 and turns
    // DX, and Flip also mirrors. With bouncing off, the sprite goes on to 310 with DX unchanged.
    const TCase cases[] = {
        {"bounce", false, true, 308, -2, 1},
        {"bounce and mirror", true, true, 308, -2, -1},
        {"bouncing off: keeps going", true, false, 310, 2, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TVXObjSprite* s = Strip(1, 1, false, 0);
        s->Fx = 308; // width 10: the right side reaches 320
        s->FMotion.FDx = 2;
        s->FMotion.FFlip = c.Flip;
        s->FEnableBouncing = c.Bouncing;
        On(*s, ecCollide);
        runner.Runs.clear();
        s->BeforePlay();
        Frames(*s);
        EXPECT_FLOAT_EQ(s->XPos(), c.ExpectedX);
        EXPECT_FLOAT_EQ(s->FMotion.FDx, c.ExpectedDx);
        EXPECT_EQ(s->FFlipX, c.ExpectedFlipX);
        ASSERT_EQ(RunsOf(ecCollide).size(), 1u);
        EXPECT_EQ(RunsOf(ecCollide)[0].EventValue2, 2) << "the right edge, as scripts number it";
    }
}

TEST_F(SpriteTest, DriftBouncesOffAnotherObject)
{
    TVXObjSprite* s = Strip(1, 1, false, 0);
    // The wall is one 10 × 40 cell at x 33, while the sprite's right side starts at 30.
    TVXObjSprite* wall = Place<TVXObjSprite>(StripPicture(1, 10, 40), 33, 0);
    s->FMotion.FDx = 2;
    s->FCollide = true;
    s->FNegCollide = false;
    wall->FCollide = true; // only objects that collide are tested
    On(*s, ecCollide);
    s->BeforePlay();
    wall->BeforePlay();
    runner.Runs.clear();
    float rightmost = 0;
    for (int i = 0; i < 4; ++i) {
        Frames(*s);
        // Notes the furthest right side reached over four passes of DX 2.
        rightmost = std::max(rightmost, s->XPos() + float(s->Width()));
    }
    EXPECT_LT(s->FMotion.FDx, 0);
    EXPECT_LE(rightmost, 33) << "it turns before it overlaps the wall";
    ASSERT_FALSE(RunsOf(ecCollide).empty());
    EXPECT_EQ(RunsOf(ecCollide)[0].EventObject, wall);
}

TEST_F(SpriteTest, MoveToTurnsForFiveFramesThenTravels)
{
    TVXObjSprite* s = Strip(1, 1, false, 0);
    s->FMotion.FAutoRotate = true;
    s->FMotion.FStep = 3;
    On(*s, ecTransform);
    s->BeforePlay();
    runner.Runs.clear();
    s->MoveTo(50, 20);
    std::vector<float> angles;
    // Each of the five turning frames adds 18 degrees (90 / 5), reaching the path's angle of 90
    // for a move to the right.
    for (int i = 0; i < 5; ++i) {
        Frames(*s);
        angles.push_back(s->FAngle);
        EXPECT_FLOAT_EQ(s->XPos(), 20) << "no move while turning";
    }
    const std::vector<float> expected = {18, 36, 54, 72, 90};
    for (size_t i = 0; i < angles.size(); ++i)
        EXPECT_NEAR(angles[i], expected[i], 1e-3);
    EXPECT_TRUE(RunsOf(ecTransform).empty()) << "turning bypasses the setter";
    // With Step 3, the first travelling frame moves x from 20 to 23.
    Frames(*s);
    EXPECT_FLOAT_EQ(s->XPos(), 23) << "then one path point a frame";
    EXPECT_FLOAT_EQ(s->PathObject().GetAngle(0), 90);
}

TEST_F(SpriteTest, AnAutomaticMoveEndsWithTheMoveEvent)
{
    TVXObjSprite* s = Strip(1, 1, false, 0);
    s->FMotion.FStep = 5;
    On(*s, ecMove);
    s->BeforePlay();
    s->MoveTo(40, 20);
    runner.Runs.clear();
    // Four steps of 5 take x from 20 to 40. The ten passes also show that the ended Move is
    // reported once, not on every pass after.
    Frames(*s, 10);
    EXPECT_FLOAT_EQ(s->XPos(), 40);
    EXPECT_FALSE(s->FMotion.FAutoMoving);
    int ended = 0;
    for (const auto& run : RunsOf(ecMove))
        ended += run.EventValue3 == 1;
    EXPECT_EQ(ended, 1);
}

TEST_F(SpriteTest, AutoMoveWandersInsideTheRegion)
{
    TVXObjSprite* s = Strip(1, 1, false, 0);
    // Positions may go one pixel beyond the region on every side.
    s->FMotion.FRegion = {10, 10, 110, 60};
    s->FMotion.SetStep(50);
    s->FMotion.FAutoMove = true;
    On(*s, ecMove);
    s->BeforePlay();
    ASSERT_TRUE(s->FMotion.FAutoMoving);
    ASSERT_TRUE(s->Moving());
    for (int i = 0; i < 60; ++i) {
        Frames(*s);
        // Each leg is replaced by the next within the same pass, so FAutoMoving never reads false.
        ASSERT_TRUE(s->FMotion.FAutoMoving) << "the next leg starts in the same step";
        EXPECT_GE(s->XPos(), 9);
        EXPECT_LE(s->XPos(), 111);
        EXPECT_GE(s->YPos(), 9);
        EXPECT_LE(s->YPos(), 61);
    }
    for (const auto& run : RunsOf(ecMove))
        EXPECT_EQ(run.EventValue3, 0) << "no path-ended Move while wandering";
    // Stopping the wander holds the sprite still. SetMoving(true) starts it again, and
    // SetAutoMove(false) ends it.
    s->SetMoving(false);
    EXPECT_FALSE(s->FMotion.FAutoMoving);
    const float x = s->XPos();
    Frames(*s, 3);
    EXPECT_FLOAT_EQ(s->XPos(), x);
    s->SetMoving(true);
    EXPECT_TRUE(s->FMotion.FAutoMoving);
    s->SetAutoMove(false);
    EXPECT_FALSE(s->FMotion.FAutoMoving);
}

TEST_F(SpriteTest, AMoveThatCannotBeBuiltEndsWhereTheSpriteStands)
{
    // A region from the scene file so wide that a path across it is refused.
    TVXObjSprite* s = Strip(1, 1, false, 0);
    s->FMotion.FRegion = {0, 0, 1e9f, 1e9f};
    s->FMotion.SetStep(1);
    s->FMotion.FAutoMove = true;
    s->BeforePlay();
    // Three passes leave the sprite at (20, 20), and automatic moving is dropped instead of
    // retried.
    Frames(*s, 3);
    EXPECT_FLOAT_EQ(s->XPos(), 20);
    EXPECT_FLOAT_EQ(s->YPos(), 20);
    EXPECT_FALSE(s->FMotion.FAutoMoving) << "no new path is asked for every frame";
    // A MoveTo this far is refused too: no path points and no movement.
    s->MoveTo(1e8f, 20);
    Frames(*s);
    EXPECT_FLOAT_EQ(s->XPos(), 20);
    EXPECT_EQ(s->PathObject().MaxPoint(), 0);
}

TEST_F(SpriteTest, PathToFollowsThePathAndTurnsWithAutoRotate)
{
    TVXObjSprite* s = Strip(1, 1, false, 0);
    s->FMotion.FAutoRotate = true;
    s->FMotion.FStep = 3;
    On(*s, ecMove);
    s->BeforePlay();
    // PathTo from (20, 20) to (20, 50) heads down, which with AutoRotate turns the sprite to 180.
    s->PathTo(20, 50);
    EXPECT_TRUE(s->FPathMoving);
    runner.Runs.clear();
    Frames(*s, 20);
    EXPECT_FLOAT_EQ(s->XPos(), 20);
    EXPECT_FLOAT_EQ(s->YPos(), 50);
    EXPECT_FALSE(s->FPathMoving);
    EXPECT_FLOAT_EQ(s->FAngle, 180) << "the path's angle through code 125";
    ASSERT_FALSE(RunsOf(ecMove).empty());
    // The last Move run carries the ended flag.
    EXPECT_EQ(RunsOf(ecMove).back().EventValue3, 1);
}

TEST_F(SpriteTest, MovedFollowsXAlwaysAndYOnlyWithoutParentMove)
{
    TVXObjSprite* s = Strip(1, 1, false, 0);
    s->FMotion.FRegion = {0, 0, 1000, 1000};
    On(*s, ecMove);
    s->BeforePlay();
    s->FMotion.FDy = 1;
    runner.Runs.clear();
    // With FParentSetPos on, a pass that changes only y runs no OnMove; once DX also moves x,
    // OnMove runs.
    s->FParentSetPos = true;
    Frames(*s);
    EXPECT_TRUE(RunsOf(ecMove).empty());
    EXPECT_FALSE(s->FParentSetPos) << "cleared by the animation step";
    s->FMotion.FDx = 1;
    s->FParentSetPos = true;
    Frames(*s);
    EXPECT_EQ(RunsOf(ecMove).size(), 1u);
}

TEST_F(SpriteTest, SettersAndTheirLimits)
{
    TVXObjSprite* s = Strip(1, 10, false, 0);
    struct TCase {
        int32_t Code;
        double Value;
        double Expected;
    };
    // Frame stays within 1..10 and Speed at least 1. Scale stays within 0.01..5 and Step within
    // 1..50. Frequency 1 becomes 2 and Amplify 0.1 becomes 0.5. The play range stays within
    // 1..MaxFrames, and MoveByFrame 2 reads back as the flag 1. The rest read back as written.
    const TCase cases[] = {
        {pcFrame, 0, 1}, {pcFrame, 11, 10}, {pcFrame, 4, 4},
        {pcSpeed, 0, 1}, {pcSpeed, 3, 3},
        {pcScaleX, 9, 5}, {pcScaleY, 0.001, 0.01},
        {pcStep, 0, 1}, {pcStep, 80, 50},
        {pcFrequency, 1, 2}, {pcAmplify, 0.1, 0.5},
        {pcPlayFrom, -3, 1}, {pcPlayTo, 99, 10},
        {pcDX, 1.5, 1.5}, {pcRegionRight, 77, 77}, {pcAngle, 30, 30},
        {pcAutoRotate, 1, 1}, {pcMoveByFrame, 2, 1}, {pcAlphaSensitive, 0, 0},
    };
    for (const TCase& c : cases) {
        Set(*s, c.Code, c.Value);
        EXPECT_NEAR(Get(*s, c.Code), c.Expected, 1e-6) << PropertyName(c.Code).toStdString();
    }
    s->FProportional = true;
    Set(*s, pcScaleX, 2);
    EXPECT_FLOAT_EQ(s->FScaleY, 2);
    Set(*s, pcMaxFrames, 0);
    EXPECT_EQ(s->FMaxCount, 1);
    Set(*s, pcStandFrames, 0);
    // By now the frame count is 1, so the text "1,1,12" keeps the duplicate 1 and drops 12.
    s->SetValue(pcStandFrames, 0, QStringLiteral("1,1,12"), nullptr);
    double n = 0;
    QString text;
    TVXObjBase* o = nullptr;
    EXPECT_EQ(s->GetValue(pcStandFrames, n, text, o), TValueKind::Text);
    EXPECT_EQ(text, QStringLiteral("1,1,"));
}

TEST_F(SpriteTest, DrawsTheStripCellAndMirrors)
{
    // Two cells of 10 x 8 in four quadrants: cell 1 red over blue, cell 2 green over white.
    auto* s = Place<TVXObjSprite>(testing::QuadrantPicture(20, 8), 30, 40);
    s->SetMaxFrames(2);
    s->UpdateFrameSize();
    ASSERT_EQ(s->Width(), 10);
    // Frame 2 is the right-hand cell, drawn at (30, 40): green on top, white below, nothing from x
    // 40 on.
    s->SetCurrentFrame(2);
    Render(*s);
    EXPECT_EQ(Pixel(30, 40), testing::QuadGreen);
    EXPECT_EQ(Pixel(39, 47), testing::QuadWhite);
    EXPECT_EQ(Pixel(40, 40), 0u) << "one cell wide";
    // Mirroring top to bottom swaps the halves within the same cell.
    s->SetFlipY(-1);
    Render(*s);
    EXPECT_EQ(Pixel(30, 40), testing::QuadWhite) << "mirrored top to bottom";
    EXPECT_EQ(Pixel(39, 47), testing::QuadGreen);
    // A frame beyond the strip draws nothing.
    s->FCount = 5;
    Render(*s);
    EXPECT_EQ(Pixel(32, 42), 0u);
}

TEST_F(SpriteTest, AFrameTableIsDrawnScaledAndTurnedAboutTheCentre)
{
    auto* s = Place<TVXObjSprite>(FramePicture(4, 10, 8), 50, 50);
    // The frame table gives the count, 4, and the frame size, 10 wide.
    ASSERT_EQ(s->FMaxCount, 4);
    ASSERT_EQ(s->Width(), 10);
    s->SetCurrentFrame(3);
    s->SetScaleX(2);
    s->SetScaleY(2);
    Render(*s);
    // Scaled about the centre (55, 54): 45..65 by 46..62.
    EXPECT_EQ(Pixel(46, 47), FrameColor(2));
    EXPECT_EQ(Pixel(63, 60), FrameColor(2));
    EXPECT_EQ(Pixel(43, 50), 0u);
    EXPECT_EQ(Pixel(55, 63), 0u);
    // Hit tests and LocalRect follow the scaled area too.
    EXPECT_TRUE(s->PtInObject(46, 47));
    EXPECT_FALSE(s->PtInObject(43, 50));
    EXPECT_FLOAT_EQ(s->LocalRect().Left, 45);
    EXPECT_FLOAT_EQ(s->LocalRect().Bottom, 62);

    s->SetScaleX(1);
    s->SetScaleY(1);
    s->SetAngle(90);
    Render(*s);
    // Turned a quarter about (55, 54): 51..59 by 49..59.
    EXPECT_EQ(Pixel(55, 50), FrameColor(2));
    EXPECT_EQ(Pixel(55, 57), FrameColor(2));
    EXPECT_EQ(Pixel(50, 54), 0u) << "the unturned left edge is empty";
    // The hit test follows the turned area: (55.5, 50.5) is inside it, and (50.5, 54.5) lies only
    // inside the unturned one.
    EXPECT_TRUE(s->PtInObject(55.5f, 50.5f));
    EXPECT_FALSE(s->PtInObject(50.5f, 54.5f));
}

TEST_F(SpriteTest, HitTestsLookAtTheShownCellsAlpha)
{
    // Two cells of 10 x 8, each transparent in its first two columns.
    auto* s = Place<TVXObjSprite>(testing::ProbePicture(20, 8, [](int32_t x, int32_t) { return x % 10 >= 2; }), 10, 10);
    s->SetMaxFrames(2);
    s->UpdateFrameSize();
    s->SetCurrentFrame(2);
    struct TCase {
        float X, Y;
        bool AlphaSensitive, Hit;
    };
    // Cell 2 shows picture columns 10..19, so x 11 is its transparent column 1, a miss only when
    // alpha counts. x 20 and y 18 are the right and bottom edges, which are outside; 9.4 is left
    // of the sprite.
    const TCase cases[] = {
        {15, 13, true, true}, {11, 13, true, false}, {11, 13, false, true},
        {20, 13, false, false}, {15, 18, false, false}, {9.4f, 13, false, false},
    };
    for (const TCase& c : cases) {
        s->FAlphaSensitive = c.AlphaSensitive;
        EXPECT_EQ(s->PtInObject(c.X, c.Y), c.Hit) << c.X << "," << c.Y << " alpha " << c.AlphaSensitive;
        // IsSolidAt takes the point relative to the sprite's place, so each case is shifted by
        // (10, 10), and it agrees with PtInObject in every case.
        EXPECT_EQ(s->IsSolidAt(c.X - 10, c.Y - 10), c.Hit);
    }
}

TEST_F(SpriteTest, AFrameCountOfZeroFromTheSceneFileCountsAsOne)
{
    auto* s = Place<TVXObjSprite>(StripPicture(4, 10, 8), 10, 10);
    // MaxCount 0 is taken from the text as it stands; StartFrame 9 is beyond what one cell can
    // show.
    s->SetPropertyFromText(QStringLiteral("MaxCount"), QStringLiteral("0"));
    s->SetPropertyFromText(QStringLiteral("StartFrame"), QStringLiteral("9"));
    const QByteArray record = testing::RecordOf(*s);
    TMemoryStream stream(record);
    std::unique_ptr<TVXObjBase> read = scene.ReadAnObject(stream, SceneFile::Version);
    auto* back = dynamic_cast<TVXObjSprite*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->FMaxCount, 0) << "stored as read";
    EXPECT_EQ(back->Width(), 40) << "the whole strip is one cell";
    // The count of 0 behaves as 1, with the whole 40-wide strip as one cell, while the stored
    // value stays 0 and the record round-trips.
    EXPECT_EQ(back->FCount, 1);
    EXPECT_EQ(testing::RecordOf(*back), record);
    // It plays, draws and hit-tests without dividing by 0.
    back->BeforePlay();
    Frames(*back, 3);
    Render(*back);
    back->PtInObject(12, 12);
}

TEST_F(SpriteTest, ACopyStartsItsRangeAndKeepsTheSettings)
{
    TVXObjSprite* s = Strip(3, 7, true, 2);
    s->SetStandFrames(QStringLiteral("4"));
    s->FMotion.FDx = 1.5f;
    s->FScaleX = 2;
    s->BeforePlay();
    // Three passes move the original on from 3. The copy starts again at its range's first frame,
    // with loops counted from 0.
    Frames(*s, 3);
    auto* copy = dynamic_cast<TVXObjSprite*>(scene.NewFrom(s));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->FCount, 3);
    EXPECT_EQ(copy->FStartFrame, 3);
    EXPECT_EQ(copy->FEndFrame, 7);
    EXPECT_TRUE(copy->FReturn);
    EXPECT_EQ(copy->FLoopCount, 2);
    EXPECT_EQ(copy->FLoop, 0);
    EXPECT_FLOAT_EQ(copy->FMotion.FDx, 1.5f);
    EXPECT_FLOAT_EQ(copy->FScaleX, 2);
    EXPECT_TRUE(copy->IsStandFrame(4));
    EXPECT_EQ(copy->Width(), 10);
    // The copy keeps the user slot's name, OnFrameChange.
    EXPECT_EQ(copy->macroUserName, QStringLiteral("OnFrameChange"));
}

TEST_F(SpriteTest, SourceFrameSetsTheSizeAndTheFrame)
{
    auto picture = std::make_unique<TDibObject>(true);
    picture->SetSize(30, 10);
    // Frame 1 is 10 × 10 at the left, and frame 2 is 20 × 6 beside it.
    picture->AddFrameInfo({0, 0}, {0, 0}, {10, 10}, {10, 10}, QString());
    picture->AddFrameInfo({10, 0}, {0, 0}, {20, 6}, {20, 6}, QString());
    picture->SetFrameDimension(10, 10);
    auto* s = Place<TVXObjSprite>(std::move(picture), 0, 0);
    s->SetSourceFrame(2);
    EXPECT_EQ(s->Width(), 20);
    EXPECT_EQ(s->Height(), 6);
    EXPECT_EQ(s->FCount, 2);
    s->SetSourceFrame(3); // beyond the table
    s->SetSourceFrame(-1);
    // Numbers outside the table, 3 and -1, leave the source frame at 2.
    EXPECT_EQ(s->FSourceFrame, 2);
    // Source frame 0 goes back to 10 × 10, which is both the SetFrameDimension size and the first
    // entry's size.
    s->SetSourceFrame(0);
    EXPECT_EQ(s->Width(), 10);
    EXPECT_EQ(s->Height(), 10);
}

} // namespace
} // namespace mirelo
