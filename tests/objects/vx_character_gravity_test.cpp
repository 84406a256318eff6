// Gravity and obstacles of the character: the obstacles gathered, the region
// pushed out of them, and on simulated frames falling, standing, walking into
// walls and colliding with other objects.

#include "character_stage.h"
#include "picture_helpers.h"

#include "engine/property_codes.h"
#include "engine/vx_group.h"
#include "objects/vx_background.h"
#include "objects/vx_draw.h"

#include <gtest/gtest.h>

#include <limits>

namespace mirelo {
namespace {

using testing::TCharacterStage;

// Builds a rect from its left, top, width and height, unlike the edge form of TRectF.
TRectF R(float x, float y, float w, float h) { return {x, y, x + w, y + h}; }

TEST(CharacterObstacles, TheRegionIsPushedOutOfTheObstacles)
{
    struct TCase {
        const char* Name;
        int16_t Gravity;
        TRectF Region; // x, y and size
        float Dx, Dy;
        TListRect Obstacles;
        TPointF Result;
        bool OnGround;
    };
    const TRectF ground = R(-50, 10, 200, 20);
    const TRectF wall = R(8, -100, 20, 200);
    // In "falls onto ground 2 below", the bottom is at 8 and the obstacle top at 10, so a fall of
    // 4 ends at y 2. In the corner cases, a step of (5, 5) overlaps the block by 3 on each axis,
    // and the vertical push back wins (y 2). With dy 8 the horizontal push wins instead, which
    // puts the right side at 10, x 2.
    const std::vector<TCase> cases = {
        {"falls onto ground 2 below", 4, R(0, 0, 8, 8), 0, 4, {R(-10, 10, 30, 20)}, {0, 2}, true},
        {"stands on the ground", 4, R(0, 2, 8, 8), 0, 4, {ground}, {0, 2}, true},
        {"falls freely", 4, R(0, -20, 8, 8), 0, 4, {ground}, {0, -16}, false},
        {"walks into a wall it touches, ground first", 4, R(0, 2, 8, 8), 5, 4, {ground, wall}, {0, 2}, true},
        {"walks into a wall it touches, wall first", 4, R(0, 2, 8, 8), 5, 4, {wall, ground}, {0, 2}, true},
        {"walks along the ground", 4, R(0, 2, 8, 8), -5, 4, {ground, wall}, {-5, 2}, true},
        {"an obstacle that only touches", 0, R(0, 0, 8, 8), 0, 0, {R(8, 0, 5, 5), R(0, 8, 8, 1)}, {0, 0}, false},
        {"walks into a wall without gravity", 0, R(0, 2, 8, 8), 5, 0, {wall}, {0, 2}, false},
        {"bumps a ceiling", 0, R(0, 0, 8, 8), 0, -6, {R(-10, -30, 30, 28)}, {0, -2}, true},
        {"meets a corner: steps back vertically", 0, R(0, 0, 8, 8), 5, 5, {R(10, 10, 10, 10)}, {5, 2}, true},
        {"meets a tall corner: steps back horizontally", 0, R(0, 0, 8, 8), 5, 8, {R(10, 10, 10, 20)}, {2, 8}, false},
        {"stands inside an obstacle's edge: pushed sideways", 0, R(0, 0, 8, 8), 0, 0, {R(-10, -10, 13, 30)}, {3, 0},
            false},
    };
    for (const TCase& k : cases) {
        TVXObjCharacter c;
        c.FGravity = k.Gravity;
        // Returns the new top-left of the region after the step and the pushes, and sets FOnGround
        // on the way.
        const TPointF at = c.ResolveObstacles(k.Region.Left, k.Region.Top, k.Region.Width(), k.Region.Height(), k.Dx,
                                              k.Dy, k.Obstacles);
        EXPECT_EQ(at, k.Result) << k.Name << ": " << at.X << ", " << at.Y;
        EXPECT_EQ(c.FOnGround, k.OnGround) << k.Name;
    }
}

// Each set is degenerate in its own way: spanning almost all floats, infinite, NaN, very thin, or
// placed very far away. The only demand is a finite result.
TEST(CharacterObstacles, HugeThinOrInfiniteObstaclesEndTheStep)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<TListRect> sets = {
        {R(-1e30f, 5, 2e30f, 1e30f)},
        {{-inf, 5, inf, inf}},
        {{nan, nan, nan, nan}},
        {R(3, -10, 0.001f, 40)}, // thinner than a push can clear in its steps
        {R(1e9f, 0, 1, 10), R(-3, 4, 6, 6)},
    };
    for (const TListRect& obstacles : sets) {
        TVXObjCharacter c;
        c.FGravity = 4;
        // An 8 x 8 region at (4, 0) steps (-2, 4) into each set.
        const TPointF at = c.ResolveObstacles(4, 0, 8, 8, -2, 4, obstacles);
        EXPECT_TRUE(std::isfinite(at.X) && std::isfinite(at.Y));
    }
}

class CharacterGravity : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(stage.Loaded);
        // Each test needs guide.chr on disk before it adds a character.
        ASSERT_FALSE(stage.WriteCharacter(QStringLiteral("guide.chr")).isEmpty());
    }

    TVXObjCharacter* AddGuide(float x, float y, int16_t gravity)
    {
        TVXObjCharacter* c = stage.Add(QStringLiteral("Guide"), QStringLiteral("guide.chr"), x, y);
        // Collision is switched on and the Collide event is recorded with the text "hit", so Hits
        // can find the runs.
        c->SetGravity(gravity);
        c->SetValue(pcCollision, 1, QString(), nullptr);
        TCharacterStage::SetEvent(c, TVXEventSlot::Collide, QStringLiteral("hit"));
        return c;
    }

    // A solid picture object, colliding unless told.
    TVXObjDraw* AddPicture(float x, float y, int32_t w, int32_t h, bool collide = true)
    {
        // The picture is added to the scene first, and the object refers to it by the returned id.
        const int32_t id = scene.AddDib(testing::ProbePicture(w, h), QString());
        auto obj = std::make_unique<TVXObjDraw>();
        obj->FName = QStringLiteral("Block");
        obj->FID = int16_t(id);
        obj->SetDibObject(scene.GetDib(id));
        obj->SetPosition(x, y);
        obj->FCollide = collide;
        // Refreshes the local rect from the picture size, so it is used as a 4 x 4 obstacle, for
        // example.
        obj->UpdateLocalRect();
        return static_cast<TVXObjDraw*>(scene.AddObject(std::move(obj)));
    }

    TVXObjBackground* AddBackground(float x, float y, int32_t w, int32_t h)
    {
        auto bg = std::make_unique<TVXObjBackground>();
        bg->FName = QStringLiteral("Wall");
        bg->SetPosition(x, y);
        bg->SetSize(w, h);
        bg->FCollide = true;
        bg->UpdateLocalRect();
        return static_cast<TVXObjBackground*>(scene.AddObject(std::move(bg)));
    }

    // The objects of the recorded Collide runs of the guide, one per run.
    std::vector<QString> Hits(const TVXObjBase* guide) const
    {
        std::vector<QString> hits;
        for (const auto& run : stage.runner.Runs)
            if (run.Style == ecCollide && run.Obj == guide)
                hits.push_back(run.EventObject ? run.EventObject->FName : QStringLiteral("?"));
        return hits;
    }

    TCharacterStage stage;
    TVXScene& scene = stage.scene;
};

TEST_F(CharacterGravity, GatheredObstaclesAreVisibleCollidingBackgroundsAndPicturesOfTheLevel)
{
    TVXObjCharacter* c = AddGuide(0, 0, 4);
    c->FLevel = 1;
    TVXObjDraw* picture = AddPicture(10, 10, 4, 4);
    // A left margin of 1 trims the picture's obstacle to x 11..14, which is 3 wide.
    picture->SetMarginLeft(1);
    AddBackground(20, 20, 5, 5)->FLevel = 0;
    // The disabled picture, the picture with collision off, the level-2 picture and the other
    // character are all missing from the expected list.
    AddPicture(30, 30, 4, 4)->FEnabled = false;
    AddPicture(40, 40, 4, 4, false);
    AddPicture(50, 50, 4, 4)->FLevel = 2;
    TVXObjCharacter* other = stage.Add(QStringLiteral("Other"), QStringLiteral("guide.chr"), 60, 60);
    other->FCollide = true;
    auto group = std::make_unique<TVXObjGroup>();
    auto member = std::make_unique<TVXObjBackground>();
    member->SetPosition(70, 70);
    member->SetSize(3, 3);
    member->FCollide = true;
    member->UpdateLocalRect();
    // The background inside a group is still gathered, at its own position.
    member->SetGroup(group.get());
    group->GetObjectList()->push_back(std::move(member));
    scene.AddObject(std::move(group));
    TListRect obstacles;
    c->CollectObstacles(scene.ObjectList(), obstacles);
    EXPECT_EQ(obstacles, (TListRect {R(11, 10, 3, 4), R(20, 20, 5, 5), R(70, 70, 3, 3)}));
}

TEST_F(CharacterGravity, FallsFourAFrameAndStandsOnAPicture)
{
    // The picture's top at 30 stops a guide 8 high at y 22.
    TVXObjCharacter* c = AddGuide(50, 0, 4);
    AddPicture(40, 30, 40, 10);
    stage.Play();
    std::vector<float> ys;
    std::vector<double> grounded;
    for (int32_t i = 0; i < 8; ++i) {
        stage.Frames();
        ys.push_back(c->YPos());
        double n = 0;
        QString t;
        TVXObjBase* o = nullptr;
        c->GetValue(pcOnGround, n, t, o);
        grounded.push_back(n);
    }
    // Falling 4 a frame gives 4..20. The sixth frame would reach 24, with its bottom at 32, and is
    // pushed back to 22, where FOnGround turns on.
    EXPECT_EQ(ys, (std::vector<float> {4, 8, 12, 16, 20, 22, 22, 22}));
    EXPECT_EQ(grounded, (std::vector<double> {0, 0, 0, 0, 0, 1, 1, 1}));
    // The drawn character is moved to the resolved position too.
    EXPECT_EQ(c->DibChar()->Pos(), (TPointF {50, 22}));
    EXPECT_TRUE(Hits(c).empty()) << "pictures block; they are never hit";
}

TEST_F(CharacterGravity, TheCollisionRegionIsTheFirstHotRegion)
{
    // Feet in rows 4..7 of the frame: they stand on the ground.
    TVXObjCharacter* c = AddGuide(50, 0, 4);
    // The hot region given by its edges becomes x 2, y 4, width 4, height 4, so the feet end at
    // row 8 of the frame.
    c->AddHotRegion({2, 4, 6, 8}, QString());
    c->UpdateCollideRegion();
    EXPECT_EQ(c->CollideRegion(), (std::array<int32_t, 4> {2, 4, 4, 4}));
    AddPicture(40, 20, 40, 10);
    stage.Play();
    stage.Frames(6);
    // Feet reaching y + 8 stop on the picture's top at 20, so y ends at 12 after 4 and 8.
    EXPECT_EQ(c->YPos(), 12);
    EXPECT_TRUE(c->FOnGround);
}

TEST_F(CharacterGravity, WalkingStopsAtAWallAndStaysOnTheGround)
{
    TVXObjCharacter* c = AddGuide(0, 22, 4);
    c->SetPropertyFromText(QStringLiteral("Pose"), QStringLiteral("GoRight"));
    // A boundary of 1000 keeps the walk range from stopping the guide before the wall does.
    c->SetBoundary(1000);
    AddPicture(-50, 30, 200, 10);
    AddBackground(20, -100, 10, 200);
    stage.Play();
    std::vector<float> xs;
    for (int32_t i = 0; i < 6; ++i) {
        stage.Frames();
        xs.push_back(c->XPos());
        EXPECT_EQ(c->YPos(), 22);
        EXPECT_TRUE(c->FOnGround);
    }
    // The first frame starts the walk at x 0, then 5 a frame, until the 8-wide guide meets the
    // wall at x 20 and stays at 12.
    EXPECT_EQ(xs, (std::vector<float> {0, 5, 10, 12, 12, 12}));
    EXPECT_TRUE(Hits(c).empty());
}

TEST_F(CharacterGravity, OtherObjectsAreHitPixelByPixelAndNeverBlock)
{
    TVXObjCharacter* c = AddGuide(0, 22, 4);
    c->SetPropertyFromText(QStringLiteral("Pose"), QStringLiteral("GoRight"));
    c->SetBoundary(1000);
    AddPicture(-50, 30, 200, 10);
    // The other character stands in the path at x 16, with collision on.
    TVXObjCharacter* other = stage.Add(QStringLiteral("Other"), QStringLiteral("guide.chr"), 16, 22);
    other->FCollide = true;
    stage.Play();
    std::vector<float> xs;
    std::vector<size_t> counts;
    for (int32_t i = 0; i < 8; ++i) {
        stage.Frames();
        xs.push_back(c->XPos());
        counts.push_back(Hits(c).size());
    }
    EXPECT_EQ(xs, (std::vector<float> {0, 5, 10, 15, 20, 25, 30, 35}));
    // The moved frames overlap the other from the third to the fifth frame;
    // each move's own test takes back the skip a reported hit asks for.
    EXPECT_EQ(counts, (std::vector<size_t> {0, 0, 1, 2, 3, 3, 3, 3}));
    for (const QString& name : Hits(c))
        EXPECT_EQ(name, QStringLiteral("Other"));
}

TEST_F(CharacterGravity, AHitWhileStandingSkipsTheNextFramesTest)
{
    // The two characters overlap from the start: x 10..18 against 14..22.
    TVXObjCharacter* c = AddGuide(10, 22, 4);
    AddPicture(-50, 30, 200, 10);
    TVXObjCharacter* other = stage.Add(QStringLiteral("Other"), QStringLiteral("guide.chr"), 14, 22);
    other->FCollide = true;
    stage.Play();
    std::vector<size_t> counts;
    for (int32_t i = 0; i < 5; ++i) {
        stage.Frames();
        counts.push_back(Hits(c).size());
    }
    // A reported hit skips the test of the next frame, so a hit comes on every second frame: 1, 1,
    // 2, 2, 3.
    EXPECT_EQ(counts, (std::vector<size_t> {1, 1, 2, 2, 3}));
}

TEST_F(CharacterGravity, WithoutGravityAColliderMovesItsFullStepAndRunsOnCollide)
{
    // Without gravity the picture does not block: the guide passes through it at 5 a frame, and y
    // stays 0.
    TVXObjCharacter* c = AddGuide(0, 0, 0);
    c->SetPropertyFromText(QStringLiteral("Pose"), QStringLiteral("GoRight"));
    c->SetBoundary(1000);
    AddPicture(14, 0, 10, 10);
    stage.Play();
    std::vector<float> xs;
    for (int32_t i = 0; i < 5; ++i) {
        stage.Frames();
        xs.push_back(c->XPos());
    }
    EXPECT_EQ(xs, (std::vector<float> {0, 5, 10, 15, 20}));
    EXPECT_EQ(c->YPos(), 0);
    EXPECT_FALSE(Hits(c).empty());
}

TEST_F(CharacterGravity, OnCollideLoadingAnotherCharacterEndsTheStep)
{
    TVXObjCharacter* c = AddGuide(0, 0, 0);
    c->SetPropertyFromText(QStringLiteral("Pose"), QStringLiteral("GoRight"));
    c->SetBoundary(1000);
    AddPicture(14, 0, 10, 10);
    stage.WriteCharacter(QStringLiteral("other.chr"));
    // The first Collide run of the guide swaps its character file in the middle of the frame's
    // step.
    stage.runner.OnRun = [c](TVXScene&, const testing::TRecordingRunner::TRun& run) {
        if (run.Style == ecCollide && run.Obj == c)
            c->SetValue(pcPath, 0, QStringLiteral("other.chr"), nullptr);
    };
    stage.Play();
    stage.Frames(6);
    EXPECT_EQ(c->FPath, QStringLiteral("other.chr"));
    ASSERT_NE(c->DibChar(), nullptr);
    // After the swap, the new drawn character is placed at the guide's X, so the step ended with
    // both in line.
    EXPECT_EQ(c->DibChar()->Pos().X, c->XPos());
}

} // namespace
} // namespace mirelo
