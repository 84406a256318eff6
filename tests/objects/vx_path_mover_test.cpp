// The path mover: travel sequences with and without Return, the pace,
// alignment and relative placing, tracking by x and y through the lookup
// lists, OnMoveObject, ItemIndex kept on the path, objects that are freed,
// editing points through XPos and YPos, PathTo, PathFrom and the source lines.

#include "objects/vx_path_mover.h"

#include "engine/vx_path.h"
#include "kind_fixture.h"
#include "objects/vx_button_ex.h"
#include "objects/vx_draw.h"
#include "objects/vx_sprite.h"
#include "script/macro_runner.h"

namespace mirelo {
namespace {

using testing::StripPicture;

// The tests use the KindScene helpers Place, Frames, On, RunsOf, Set and Get, plus the record
// round trip.
class PathMoverTest : public testing::KindScene {
protected:
    // A mover whose points are (10 i, 5 i), i = 0..count-1, with the object
    // Ball (a 10 x 6 picture) as its source.
    TVXObjPathMover* Mover(int32_t count, const QString& source = QStringLiteral("Ball,0,0,0,0"))
    {
        // The mover itself sits at 0,0 and has no picture.
        auto* m = Place<TVXObjPathMover>(nullptr, 0, 0, QStringLiteral("Mover"));
        QString path;
        // Each point is written as x:y:i followed by a comma; with count 3 the text is
        // 0:0:0,10:5:1,20:10:2,.
        for (int32_t i = 0; i < count; ++i)
            path += QStringLiteral("%1:%2:%3,").arg(10 * i).arg(5 * i).arg(i);
        m->SetPropertyFromText(QStringLiteral("Path"), path);
        // With all four numbers at 0, the ball's corner goes onto each point, which Points relies
        // on.
        m->SetPropertyFromText(QStringLiteral("Source"), source);
        return m;
    }
    // Placed at 3,4, with a 10 by 6 picture of one frame.
    TVXObjDraw* Ball() { return Place<TVXObjDraw>(StripPicture(1, 10, 6), 3, 4, QStringLiteral("Ball")); }

    // The point index the ball stands on after each of n frames.
    std::vector<int32_t> Points(TVXObjPathMover& m, TVXObjBase& ball, int32_t n)
    {
        std::vector<int32_t> points;
        for (int32_t i = 0; i < n; ++i) {
            Frames(m);
            // The points are 10 apart in x, so the ball's x divided by 10 gives the point it
            // stands on. This holds only for absolute, unaligned placing.
            points.push_back(int32_t(ball.XPos()) / 10);
        }
        return points;
    }
};

TEST_F(PathMoverTest, TravelSequences)
{
    struct TCase {
        const char* Name;
        bool Return;
        std::vector<int32_t> Expected;
    };
    // Without Return the mover goes back to point 1 after the last point, never to 0. With Return
    // it stays one extra frame on each end and turns: 4, 4 and then 0, 0.
    const TCase cases[] = {
        {"round again from point 1", false, {1, 2, 3, 4, 1, 2, 3}},
        {"back and forth, the ends twice", true, {1, 2, 3, 4, 4, 3, 2, 1, 0, 0, 1}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TVXObjPathMover* m = Mover(5);
        TVXObjDraw* ball = Ball();
        m->FReturn = c.Return;
        // BeforePlay builds one run entry per carried object, and here there is only the ball.
        m->BeforePlay();
        ASSERT_EQ(m->RunEntries().size(), 1u);
        EXPECT_EQ(Points(*m, *ball, int32_t(c.Expected.size())), c.Expected);
        // Renamed so that the next case's mover finds that case's ball by the name Ball.
        ball->FName = QStringLiteral("Gone"); // the next case has its own
    }
}

TEST_F(PathMoverTest, PaceAndSpeedZeroFromTheText)
{
    TVXObjPathMover* m = Mover(5);
    TVXObjDraw* ball = Ball();
    m->SetPropertyFromText(QStringLiteral("Speed"), QStringLiteral("4"));
    m->BeforePlay();
    // At Speed 4 the ball stays on point 0 for three frames, then moves one point every four
    // frames.
    EXPECT_EQ(Points(*m, *ball, 8), (std::vector<int32_t> {0, 0, 0, 1, 1, 1, 1, 2}));
    TVXObjPathMover* fast = Mover(5);
    fast->SetPropertyFromText(QStringLiteral("Speed"), QStringLiteral("0"));
    fast->BeforePlay();
    // A speed of 0 from the text is 1 once BeforePlay has run.
    EXPECT_EQ(fast->FSpeed, 1);
}

TEST_F(PathMoverTest, PlacingAlignedOrRelative)
{
    TVXObjDraw* ball = Ball();
    // The last two numbers align the object: 1 centres it in x, and 2 puts its bottom on the
    // point.
    TVXObjPathMover* centred = Mover(3, QStringLiteral("Ball,0,0,1,2"));
    centred->BeforePlay();
    // One frame reaches point 1 at (10, 5); the ball is 10 wide and 6 high.
    Frames(*centred);
    EXPECT_FLOAT_EQ(ball->XPos(), 10 - 5) << "centre on the point";
    EXPECT_FLOAT_EQ(ball->YPos(), 5 - 6) << "bottom on the point";
    // Put back at 3,4, since the aligned mover moved it.
    ball->Fx = 3;
    ball->Fy = 4;
    // A first number of 1 adds the point to the ball's own position instead.
    TVXObjPathMover* relative = Mover(3, QStringLiteral("Ball,1,0,0,0"));
    relative->BeforePlay();
    Frames(*relative);
    // Point 1 (10, 5) is added to the ball's (3, 4).
    EXPECT_FLOAT_EQ(ball->XPos(), 3 + 10);
    EXPECT_FLOAT_EQ(ball->YPos(), 4 + 5);
    // The scroll position is added when the mover is not locked.
    scene.PositionX = 7;
    // This frame reaches point 2, with the scroll added: 7 + 3 + 20 = 30. The base stays at 3, not
    // at the position the last frame left.
    Frames(*relative);
    EXPECT_FLOAT_EQ(ball->XPos(), 7 + 3 + 20);
    relative->FLocked = true;
    // Mover(3) wraps after point 2 back to point 1, so this frame shows point 1 with no scroll
    // added.
    Frames(*relative);
    EXPECT_FLOAT_EQ(ball->XPos(), 3 + 10) << "point 1 again, without the scroll";
}

TEST_F(PathMoverTest, TrackingByX)
{
    // Points every 10 in x, y = 5 x / 10; the ball keeps its x.
    TVXObjPathMover* m = Mover(6, QStringLiteral("Ball,0,1,0,0"));
    TVXObjDraw* ball = Ball();
    // Rotation is switched on, but the cases check only the position.
    m->FEnableRotate = true;
    m->BeforePlay();
    struct TCase {
        float X;
        float ExpectedY; // unchanged when the lookup gives the first or last point, or none
    };
    // The y comes from the point with the largest x not above the ball's x: 20 and 29 give point 2
    // (y 10), and 31 gives point 3 (y 15). 5 gives point 0 and 50 gives point 5, the two ends, so
    // y stays -1; -3 and 120 also leave it.
    const TCase cases[] = {
        {20, 10}, {29, 10}, {31, 15}, {5, -1}, {50, -1}, {-3, -1}, {120, -1},
    };
    for (const TCase& c : cases) {
        ball->Fx = c.X;
        // Fy is reset in each case so that an unchanged y shows as -1.
        ball->Fy = -1;
        Frames(*m);
        EXPECT_FLOAT_EQ(ball->XPos(), c.X);
        EXPECT_FLOAT_EQ(ball->YPos(), c.ExpectedY) << c.X;
    }
    // 40 lies exactly on point 4, 39 falls back to point 3, and a value below the first point
    // gives -1.
    EXPECT_EQ(m->FindPointAtX(40), 4);
    EXPECT_EQ(m->FindPointAtX(39), 3);
    EXPECT_EQ(m->FindPointAtX(-1), -1);
    // 12 lies between point 2 (y 10) and point 3 (y 15), so the lookup by y gives 2.
    EXPECT_EQ(m->FindPointAtY(12), 2);
}

TEST_F(PathMoverTest, OnMoveObjectGetsTheObjectAndItsNextPoint)
{
    TVXObjPathMover* m = Mover(4);
    TVXObjDraw* ball = Ball();
    // With a user script on the mover, each move runs it, recorded as an rsPathObject run.
    On(*m, ecUser);
    m->BeforePlay();
    // Two frames give two runs. The first frame moves the ball to point 1, so the next point is 2,
    // and then 3.
    Frames(*m, 2);
    const auto runs = RunsOf(rsPathObject);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].EventObject, ball);
    EXPECT_EQ(runs[0].EventValue1, ball->ObjectValue());
    EXPECT_EQ(runs[0].EventValue2, 2);
    EXPECT_EQ(runs[1].EventValue2, 3);
}

TEST_F(PathMoverTest, ItemIndexStaysOnThePath)
{
    TVXObjPathMover* m = Mover(3);
    TVXObjDraw* ball = Ball();
    m->BeforePlay();
    // A very negative index, one past the end and a huge one are each held to the path, so the
    // ball stays between point 0 (x 0) and point 2 (x 20).
    for (double index : {-7.0, 99.0, 1e12}) {
        Set(*m, pcItemIndex, index);
        Frames(*m);
        EXPECT_GE(ball->XPos(), 0);
        EXPECT_LE(ball->XPos(), 20);
    }
    // A path with one point, and an empty one, move nothing wrong.
    m->SetPropertyFromText(QStringLiteral("Path"), QStringLiteral("7:8:0,"));
    // Switched off and on again so the new single-point path is used.
    m->SetActive(false);
    m->SetActive(true);
    Frames(*m, 2);
    // The only point is at x 7, and further frames keep the ball there.
    EXPECT_FLOAT_EQ(ball->XPos(), 7);
    m->Clear();
    // After Clear there is no current point and no points.
    EXPECT_EQ(Get(*m, pcItemIndex), -1);
    EXPECT_EQ(Get(*m, pcCount), 0);
    Frames(*m, 2);
    // An empty path leaves the ball where it was.
    EXPECT_FLOAT_EQ(ball->XPos(), 7);
    EXPECT_EQ(m->PathPoints(), nullptr);
}

TEST_F(PathMoverTest, AFreedObjectDropsOutAndEmptiesTheSources)
{
    TVXObjPathMover* m = Mover(4);
    TVXObjPathMover* second = Mover(4);
    TVXObjDraw* ball = Ball();
    m->BeforePlay();
    second->BeforePlay();
    // Each mover carries the same ball in its own run entry.
    ASSERT_EQ(second->RunEntries().size(), 1u) << "two movers may carry one object";
    scene.DeleteThis(ball);
    // FreeMarkedObjects completes the delete, so no object named Ball remains.
    scene.FreeMarkedObjects();
    ASSERT_EQ(scene.GetObjectName(QStringLiteral("Ball")), nullptr);
    Frames(*m, 3);
    // The frames drop the freed object from the sources, and with it the Source line of the text.
    EXPECT_TRUE(m->Sources().empty());
    EXPECT_FALSE(m->PropertiesToText().contains(QStringLiteral("Source:")));
    m->BeforePlay();
    // With no source left, BeforePlay makes no entry.
    EXPECT_TRUE(m->RunEntries().empty());
}

TEST_F(PathMoverTest, XAndYEditThePointOfItemIndex)
{
    TVXObjPathMover* m = Mover(4);
    // ItemIndex picks the point that XPos and YPos read and write; point 1 is at x 10.
    Set(*m, pcItemIndex, 1);
    EXPECT_EQ(Get(*m, pcXPos), 10);
    Set(*m, pcXPos, 44);
    Set(*m, pcYPos, 55);
    Set(*m, pcAngle, 30);
    // The writes changed point 1 itself, and the mover reads its x from that point.
    EXPECT_FLOAT_EQ(m->FPath.GetItem(1)->X, 44);
    EXPECT_FLOAT_EQ(m->FPath.GetItem(1)->Y, 55);
    EXPECT_FLOAT_EQ(m->FPath.GetItem(1)->Angle, 30);
    EXPECT_FLOAT_EQ(m->XPos(), 44);
    // The last point is not edited; X then reads the mover's own position.
    Set(*m, pcItemIndex, 3);
    Set(*m, pcXPos, 1);
    EXPECT_FLOAT_EQ(m->FPath.GetItem(3)->X, 30);
    EXPECT_EQ(Get(*m, pcXPos), 1);
    // The point keeps its x of 30, and Angle reads 0 at this index.
    EXPECT_EQ(Get(*m, pcAngle), 0);
    // Scrolling leaves the mover where it is.
    m->ChangePosition({5, 5});
    EXPECT_FLOAT_EQ(m->XPos(), 1);
}

TEST_F(PathMoverTest, PathToReplacesThePathByALine)
{
    TVXObjPathMover* m = Mover(4);
    m->Fx = 10;
    m->Fy = 10;
    // Step 5 sets the spacing of the points that PathTo makes.
    m->SetStep(5);
    // From the mover at (10, 10) to (40, 10) in steps of 5: (40 − 10) / 5 = 6 steps, so 7 points
    // including both ends.
    scene.PathTo(m, 40, 10);
    ASSERT_EQ(m->FPath.Count(), 7);
    EXPECT_FLOAT_EQ(m->FPath.GetItem(0)->X, 10);
    EXPECT_FLOAT_EQ(m->FPath.GetItem(6)->X, 40);
    for (const TPathItem& p : m->FPath.Items()) {
        EXPECT_FLOAT_EQ(p.Y, 10);
        // Moving along +x gives every point the angle 90.
        EXPECT_FLOAT_EQ(p.Angle, 90);
    }
    // With FTurbulent set, the path to (10, 60) still ends on the target, and its first angle is
    // 180.
    m->FTurbulent = true;
    m->PathTo(10, 60);
    EXPECT_FLOAT_EQ(m->FPath.Items().back().Y, 60);
    EXPECT_FLOAT_EQ(m->FPath.Items().front().Angle, 180);
}

TEST_F(PathMoverTest, OtherObjectsTakeItsPoints)
{
    TVXObjPathMover* m = Mover(3);
    TVXObjDraw* ball = Ball();
    // With the second argument true, the mover's points are shifted so that the copied path starts
    // on the ball.
    ball->PathFrom(m->PathPoints(), true);
    ASSERT_EQ(ball->PathObject().MaxPoint(), 3);
    // Point 2 (20, 10) plus the ball's (3, 4).
    EXPECT_FLOAT_EQ(ball->PathObject().GetPoint(2).X, 3 + 20) << "shifted to start on the object";
    EXPECT_FLOAT_EQ(ball->PathObject().GetPoint(2).Y, 4 + 10);
}

TEST_F(PathMoverTest, SettersSourcesAndText)
{
    TVXObjPathMover* m = Mover(2);
    // Through Set, the step is held between 1 and 50.
    Set(*m, pcStep, 0);
    EXPECT_EQ(m->FStep, 1);
    Set(*m, pcStep, 80);
    EXPECT_EQ(m->FStep, 50);
    m->SetPropertyFromText(QStringLiteral("Step"), QStringLiteral("80"));
    EXPECT_EQ(m->FStep, 80) << "the text keeps what it says";
    // Frequency 1 becomes 2, and amplify 0 becomes 0.5.
    Set(*m, pcFrequency, 1);
    EXPECT_FLOAT_EQ(m->FFreq, 2);
    Set(*m, pcAmplify, 0);
    EXPECT_FLOAT_EQ(m->FAmplifier, 0.5f);
    m->SetPropertyFromText(QStringLiteral("Source"), QStringLiteral("Four,1,1,1"));
    EXPECT_EQ(m->Sources().size(), 1u) << "four parts add nothing";
    // Six parts: x reads as 0, 258 keeps 2 (258 − 256), and the sixth part is dropped, as the
    // written text Cat,0,2,2,1 shows.
    m->SetPropertyFromText(QStringLiteral("Source"), QStringLiteral("Cat,x,258,2,1,extra"));
    ASSERT_EQ(m->Sources().size(), 2u);
    EXPECT_EQ(m->Sources()[1].PosStyle, 0);
    EXPECT_EQ(m->Sources()[1].PathStyle, 2) << "the low 8 bits";
    m->SetPropertyFromText(QStringLiteral("SourcePath"), QStringLiteral("curve data"));
    const QString text = m->PropertiesToText();
    // Path points are written with two decimals, in the order x:y:value in which they were read.
    EXPECT_TRUE(text.contains(QStringLiteral("\rPath:0.00:0.00:0.00,10.00:5.00:1.00,\rSourcePath:curve data\r")));
    // Sources come last, one Source line each, in the order they were added.
    EXPECT_TRUE(text.endsWith(QStringLiteral("Source:Ball,0,0,0,0\rSource:Cat,0,2,2,1\r")));
    ExpectRecordRoundTrip(*m);
    EXPECT_EQ(m->ID(), -1);
    // NewFrom copies the sources and the path, starts at point 0 and keeps the user script name.
    auto* copy = dynamic_cast<TVXObjPathMover*>(scene.NewFrom(m));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Sources().size(), 2u);
    EXPECT_EQ(copy->FPath.Count(), 2);
    EXPECT_EQ(copy->FCurrent, 0);
    EXPECT_EQ(copy->macroUserName, QStringLiteral("OnMoveObject"));
}

} // namespace
} // namespace mirelo

namespace mirelo {
namespace {

// The scene's script operations reach the new kinds: frame ranges, moves,
// paths and path copies, through the real interpreter.
TEST_F(PathMoverTest, ScriptsPlayFramesMoveAndCopyPaths)
{
    // The default runner and EnableExecuteCode let ExecuteMacroText run the script lines below.
    scene.SetScriptRunner(&DefaultMacroRunner());
    scene.EnableExecuteCode = true;
    auto* sprite = Place<TVXObjSprite>(StripPicture(8, 10, 8), 10, 10, QStringLiteral("Spr"));
    // Eight frames in the strip, so frames 3 to 6 exist.
    sprite->SetMaxFrames(8);
    sprite->UpdateFrameSize();
    auto* button = Place<TVXObjButtonEx>(StripPicture(2, 10, 8), 10, 40, QStringLiteral("Btn"));
    TVXObjPathMover* m = Mover(3);
    m->FName = QStringLiteral("Mover");
    TVXObjDraw* ball = Ball();
    ExecuteMacroText(scene, nullptr,
        QStringLiteral("PlayFrames Spr 3, 6\nMoveTo Spr 60, 10\nPathTo Btn 40, 40\nPathTo Mover 30, 0\n"
                       "PathFrom Ball Mover, 0"));
    // PlayFrames sets the range and jumps to its first frame.
    EXPECT_EQ(sprite->FStartFrame, 3);
    EXPECT_EQ(sprite->FEndFrame, 6);
    EXPECT_EQ(sprite->CurrentFrame(), 3);
    // MoveTo starts the sprite moving on its own, and PathTo starts the button along a path.
    EXPECT_TRUE(sprite->FMotion.FAutoMoving);
    EXPECT_TRUE(button->FPathMoving);
    // PathTo on the mover replaces its path so that it ends at x 30, and PathFrom gives Ball as
    // many points as that path has.
    EXPECT_FLOAT_EQ(m->FPath.Items().back().X, 30);
    EXPECT_EQ(ball->PathObject().MaxPoint(), m->FPath.Count());
}

} // namespace
} // namespace mirelo
