// The moving button: motion that pauses while the button is held, collisions
// that always get a reaction, two path points a frame, turning without the
// Transform event, and the region's edges with Collision off.

#include "objects/vx_button_ex.h"

#include "engine/vx_path.h"
#include "kind_fixture.h"

namespace mirelo {
namespace {

using testing::StripPicture;

class ButtonExTest : public testing::KindScene {
protected:
    // Puts a moving button on a 2-frame strip of 10 x 8 cells, and keeps its motion inside a 150 x
    // 150 region whose edges turn it back.
    TVXObjButtonEx* Moving(float x, float y)
    {
        auto* b = Place<TVXObjButtonEx>(StripPicture(2, 10, 8), x, y);
        // Uses the normal and hot looks on frame 1 and the pressed look on frame 2, the same start
        // and end pairs as the plain button's SetStates.
        b->SetStates(1, 1, 1, 1, 2, 2);
        b->FMotion.FRegion = {0, 0, 150, 150};
        return b;
    }
};

TEST_F(ButtonExTest, HeldDownItStopsAndGoesOnAfterTheRelease)
{
    TVXObjButtonEx* b = Moving(20, 20);
    b->FMotion.FDx = 2;
    b->BeforePlay();
    Frames(*b);
    // One frame moves the button by FDx: 20 + 2 = 22.
    EXPECT_FLOAT_EQ(b->XPos(), 22);
    // The point (25, 24) lies inside the moved cell, which spans x 22..32 and y 20..28, so the
    // press lands on the button.
    scene.MouseDown(25, 24);
    ASSERT_TRUE(b->FMousePressed);
    Frames(*b, 3);
    // Three frames pass while the button is held, and X stays at 22.
    EXPECT_FLOAT_EQ(b->XPos(), 22);
    scene.MouseUp(25, 24, nullptr);
    Frames(*b);
    // The first frame after the release moves it again: 22 + 2 = 24.
    EXPECT_FLOAT_EQ(b->XPos(), 24);
}

TEST_F(ButtonExTest, ACollisionAlwaysGetsAReaction)
{
    struct TCase {
        const char* Name;
        bool AutoMove, Flip;
        int16_t FlipX;
    };
    const TCase cases[] = {
        {"bounce", false, true, -1},
        {"new target, mirrored on the hit axis", true, true, -1},
        {"new target, no mirror without Flip", true, false, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts on a fresh button, so the flip and motion state of one case cannot
        // carry into the next.
        TVXObjButtonEx* b = Moving(138, 20); // the right side reaches 150 after one step
        b->FMotion.FDx = 2;
        b->FMotion.FFlip = c.Flip;
        b->BeforePlay();
        if (c.AutoMove) {
            b->FMotion.FAutoMove = true;
            b->FMotion.FAutoMoving = true; // a move under way meets the edge
            // Calls the reaction straight to the right edge, without a frame, while a move is
            // under way.
            b->CollideAction(nullptr, ceRight);
            EXPECT_TRUE(b->FMotion.FAutoMoving);
            // The last path point is the new target, and it must lie back from the edge that was
            // hit.
            const TPointF last = b->PathObject().GetPoint(b->PathObject().MaxPoint() - 1);
            EXPECT_LE(last.X, 138) << "the target lies left of the button";
        } else {
            Frames(*b);
            // The bounce reverses the step, and the button ends the frame where it started.
            EXPECT_FLOAT_EQ(b->FMotion.FDx, -2);
            EXPECT_FLOAT_EQ(b->XPos(), 138);
        }
        // The bounce always mirrors the button; the new target mirrors it only with FFlip on, and
        // leaves FFlipX at 1 otherwise.
        EXPECT_EQ(b->FFlipX, c.FlipX);
    }
}

TEST_F(ButtonExTest, WithCollisionOffTheRegionStillTurnsIt)
{
    TVXObjButtonEx* b = Moving(20, 130); // bottom at 138
    b->FMotion.FDy = 6;
    // With FCollide off no collision reaction runs, but reaching a region edge still turns the
    // motion.
    b->FCollide = false;
    b->BeforePlay();
    Frames(*b, 2); // 136 + 8 reaches 150
    EXPECT_FLOAT_EQ(b->FMotion.FDy, -6);
}

TEST_F(ButtonExTest, APathTakesTwoPointsAFrame)
{
    TVXObjButtonEx* b = Moving(10, 10);
    b->FMotion.FStep = 3;
    On(*b, ecMove);
    b->BeforePlay();
    b->PathTo(40, 10);
    // The path from x 10 to x 40 at step 3 is 10 steps, which gives 11 points.
    ASSERT_EQ(b->PathObject().MaxPoint(), 11);
    runner.Runs.clear();
    int frames = 0;
    // The cap of 20 frames stops the loop if the path never ends.
    while (b->FPathMoving && frames < 20) {
        Frames(*b);
        ++frames;
    }
    // Taking two of the 11 points a frame needs 6 frames, the last of them taking a single point.
    EXPECT_EQ(frames, 6) << "a sprite takes 11";
    EXPECT_FLOAT_EQ(b->XPos(), 40);
    ASSERT_FALSE(RunsOf(ecMove).empty());
    EXPECT_EQ(RunsOf(ecMove).back().EventValue3, 1);
}

TEST_F(ButtonExTest, MoveToTurnsFirstWithoutTheTransformEvent)
{
    TVXObjButtonEx* b = Moving(10, 10);
    // With auto-rotate on, the move first turns the button toward a target due right, and only
    // then goes along the path at one unit a point.
    b->FMotion.FAutoRotate = true;
    b->FMotion.FStep = 1;
    On(*b, ecTransform);
    b->BeforePlay();
    runner.Runs.clear();
    b->MoveTo(20, 10);
    Frames(*b, 5);
    // Five frames only turn the button, to 90 degrees, and it does not move yet.
    EXPECT_NEAR(b->FAngle, 90, 1e-3);
    EXPECT_FLOAT_EQ(b->XPos(), 10);
    Frames(*b, 2);
    EXPECT_FLOAT_EQ(b->XPos(), 12) << "one point a frame";
    EXPECT_TRUE(RunsOf(ecTransform).empty());
}

TEST_F(ButtonExTest, TheUpDownLineIsWrittenTwice)
{
    TVXObjButtonEx* b = Moving(0, 0);
    b->FUpDownButton = true;
    // The text holds the UpDown line in two places, so the count must be exactly 2.
    const QString text = b->PropertiesToText();
    EXPECT_EQ(text.count(QStringLiteral("\rUpDown:1\r")), 2);
    b->SetAutoMove(true);
    // A step of 70 is held to 50, and a frequency of 0 reads back as FFreq 2.
    Set(*b, pcStep, 70);
    Set(*b, pcFrequency, 0);
    EXPECT_EQ(b->FMotion.FStep, 50);
    EXPECT_FLOAT_EQ(b->FMotion.FFreq, 2);
    EXPECT_EQ(Get(*b, pcAutoMove), 1);
    // The held values must come back unchanged after a record write and read.
    ExpectRecordRoundTrip(*b);
}

} // namespace
} // namespace mirelo
