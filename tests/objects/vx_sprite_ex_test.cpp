// The multi-pose sprite (kind 26): its record with items and poses, script
// codes with their clamps, the item timeline with its OnFrameChange values,
// poses, count fitting, the frame-table override of MaxFrames, alpha hit
// tests, and its motion: drift and bounce, MoveTo paths and their end, the
// random wandering on a pinned random source, items shifted with the sprite.

#include "objects/vx_sprite_ex.h"

#include "engine/property_codes.h"
#include "engine/testing/test_kind.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_path.h"
#include "engine/vx_scene.h"
#include "graphics/dex_frame_list.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "objects/object_kinds.h"
#include "picture_helpers.h"
#include "platform/clock.h"
#include "platform/stream.h"
#include "script/macro_runner.h"

#include <gtest/gtest.h>

#include <vector>

namespace mirelo {
namespace {

class SpriteExTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registering the kinds lets ReadAnObject make a sprite from a record; EnableExecuteCode
        // lets the event scripts below run.
        RegisterObjectKinds();
        Scene.SetScriptRunner(&DefaultMacroRunner());
        Scene.EnableExecuteCode = true;
    }

    // A sprite with items 1..n at x = 10 * i, each staying one frame, whose
    // OnFrameChange script notes "$OldFrame>$NewFrame" into its TagString.
    TVXObjSpriteEx* AddSprite(int n)
    {
        auto sprite = std::make_unique<TVXObjSpriteEx>();
        sprite->FName = QStringLiteral("Walker");
        for (int i = 1; i <= n; ++i)
            sprite->AddItemFromText(QStringLiteral("%1,1,%2,5").arg(i).arg(10 * i));
        // MaxItems and the play range cover exactly the n items.
        sprite->FMaxItems = int16_t(n);
        sprite->FPlayFrom = 1;
        sprite->FPlayTo = n;
        auto* added = static_cast<TVXObjSpriteEx*>(Scene.AddObject(std::move(sprite)));
        // FDib points at the fixture's picture, which the fixture keeps; TearDown clears FDib on
        // every object in the scene.
        added->FDib = Picture.get();
        added->SetEventMacro(int32_t(TVXEventSlot::User),
            added->CompileMacroText(QStringLiteral("Walker.TagString := Walker.TagString + STR($OldFrame) + \">\" + STR($NewFrame) + \" \"")));
        // The End slot counts in Tag, so 1 means one OnEnd.
        added->SetEventMacro(int32_t(TVXEventSlot::End), added->CompileMacroText(QStringLiteral("Walker.Tag := Walker.Tag + 1")));
        added->AnalyzeMacros();
        return added;
    }

    // Plays frames and notes the current item after each.
    std::vector<int32_t> Play(TVXObjSpriteEx* s, int frames)
    {
        std::vector<int32_t> shown;
        TVXDibContext context(8, 8);
        for (int i = 0; i < frames; ++i) {
            s->Action(context);
            shown.push_back(s->CurrentFrame());
        }
        return shown;
    }

    void TearDown() override
    {
        for (const auto& obj : Scene.Objects())
            obj->FDib = nullptr;
    }

    std::unique_ptr<TDibObject> Picture = testing::ProbePicture(20, 20);
    TVXScene Scene;
};

TEST_F(SpriteExTest, TheRecordRoundTripsItemsAndPoses)
{
    TVXObjSpriteEx sprite;
    sprite.FName = QStringLiteral("S");
    // Frame 2 with interval 3 and X 10.5; all seven fields come back as written.
    sprite.AddItemFromText(QStringLiteral("2,3,10.5,20,45,1.5,0.5"));
    sprite.AddItemFromText(QStringLiteral("1,1,0,0"));
    sprite.AddItemFromText(QStringLiteral("0,1,0,0")); // frame 0: dropped
    sprite.AddItemFromText(QStringLiteral("1,1,0"));   // three fields: dropped
    // The sixth field of a pose is the one read back as FlipX.
    sprite.AddPoseFromText(QStringLiteral("Walk,1,2,0,0,1,0"));
    sprite.FMaxItems = 2;
    sprite.FRegion = {1, 2, 300, 400};
    // Two of the four item lines are dropped, leaving two items.
    ASSERT_EQ(sprite.Items().size(), 2u);
    const QString text = sprite.PropertiesToText();
    // Numbers are written with two decimals, and item and pose lines end in a comma before the
    // carriage return.
    EXPECT_TRUE(text.contains(QStringLiteral("Item:2,3,10.50,20.00,45.00,1.50,0.50,\r")));
    EXPECT_TRUE(text.contains(QStringLiteral("Pose:Walk,1,2,0,0,1,0,\r")));
    EXPECT_TRUE(text.contains(QStringLiteral("Region:1.00,2.00,300.00,400.00\r")));

    const QByteArray record = testing::RecordOf(sprite);
    TMemoryStream stream(record);
    std::unique_ptr<TVXObjBase> read = Scene.ReadAnObject(stream, SceneFile::Version);
    auto* back = dynamic_cast<TVXObjSpriteEx*>(read.get());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Items().size(), 2u);
    EXPECT_EQ(back->Items()[0].Frame, 2);
    EXPECT_FLOAT_EQ(back->Items()[0].X, 10.5f);
    ASSERT_EQ(back->Poses().size(), 1u);
    EXPECT_TRUE(back->Poses()[0].FlipX);
    // Writing the read object gives back the same bytes, items and poses included.
    EXPECT_EQ(testing::RecordOf(*back), record);

    // Items beyond MaxItems are not written.
    sprite.FMaxItems = 1;
    // With MaxItems 1 only the first item, frame 2, is written.
    EXPECT_FALSE(sprite.PropertiesToText().contains(QStringLiteral("Item:1,1,")));
}

TEST_F(SpriteExTest, ScriptCodesClampAndReadDefaults)
{
    TVXObjSpriteEx sprite;
    // MaxItems 5 is the bound that PlayFrom 9 and PlayTo 7 are clamped to.
    sprite.FMaxItems = 5;
    // Read is what GetValue answers after Value is written. Scale stays within 0.01..5 and step
    // within 1..50. A frequency of 1 becomes 2 and a negative amplify becomes 2. Loop count is at
    // least 0, and MaxFrames at least 1, with 7 kept.
    const struct {
        int32_t Code;
        double Value;
        double Read;
    } cases[] = {
        {pcScaleX, 0, 0.01}, {pcScaleY, 9, 5}, {pcStep, 0, 1}, {pcStep, 80, 50}, {pcFrequency, 1, 2},
        {pcAmplify, -3, 2}, {pcPlayFrom, 0, 1}, {pcPlayFrom, 9, 5}, {pcPlayTo, 7, 5}, {pcLoopCount, -2, 0},
        {pcMaxFrames, 0, 1}, {pcMaxFrames, 7, 7},
    };
    for (const auto& c : cases) {
        sprite.SetValue(uint16_t(c.Code), c.Value, QString(), nullptr);
        double number = 0;
        QString text;
        TVXObjBase* object = nullptr;
        EXPECT_EQ(sprite.GetValue(uint16_t(c.Code), number, text, object), TValueKind::Number) << c.Code;
        EXPECT_FLOAT_EQ(float(number), float(c.Read)) << "code " << c.Code << " value " << c.Value;
    }
    // Proportional scale writes set both factors.
    sprite.FProportional = true;
    sprite.SetValue(pcScaleX, 0, QString(), nullptr);
    sprite.SetValue(pcScaleX, 2, QString(), nullptr);
    EXPECT_FLOAT_EQ(sprite.FScaleY, 2);
    // Text that does not convert: Step 1, Freq and Amplify 2, MaxCount at least 1.
    sprite.SetPropertyFromText(QStringLiteral("Step"), QStringLiteral("x"));
    sprite.SetPropertyFromText(QStringLiteral("Freq"), QStringLiteral("x"));
    sprite.SetPropertyFromText(QStringLiteral("MaxCount"), QStringLiteral("x"));
    sprite.SetPropertyFromText(QStringLiteral("CenterX"), QStringLiteral("x"));
    EXPECT_EQ(sprite.FStep, 1);
    EXPECT_FLOAT_EQ(sprite.FFrequency, 2);
    EXPECT_EQ(sprite.FMaxCount, 1);
    // CenterX text that does not convert gives 0.5.
    EXPECT_FLOAT_EQ(sprite.FCenter.X, 0.5f);
}

TEST_F(SpriteExTest, TimelinesPlayTheirItemsAndReportFrameChanges)
{
    // Each expected list starts with the start item and ends resting. Two loops of 1..4 rest on 4.
    // One return trip shows 4 twice at the turn and rests on 1. The reversed range 4..1 counts
    // down.
    const struct {
        int32_t From, To, Loops;
        bool Return;
        std::vector<int32_t> Shown; // after each frame, the start item first
    } cases[] = {
        {1, 4, 2, false, {1, 2, 3, 4, 1, 2, 3, 4, 4, 4}},
        {1, 4, 1, true, {1, 2, 3, 4, 4, 3, 2, 1, 1, 1}},
        {4, 1, 1, false, {4, 3, 2, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        // Emptying the scene leaves a single object named Walker, the name its scripts write to.
        Scene.Empty();
        TVXObjSpriteEx* s = AddSprite(4);
        s->FPlayFrom = c.From;
        s->FPlayTo = c.To;
        s->FLoopCount = int16_t(c.Loops);
        s->FReturn = c.Return;
        // PlayStart puts the sprite on its start item before any frame, giving the first entry of
        // the list.
        s->PlayStart();
        std::vector<int32_t> shown {s->CurrentFrame()};
        for (int32_t item : Play(s, int(c.Shown.size()) - 1))
            shown.push_back(item);
        EXPECT_EQ(shown, c.Shown) << c.From << ".." << c.To;
        EXPECT_FALSE(s->FActive);
        EXPECT_EQ(s->FTag, 1) << "OnEnd once";
        // The first OnFrameChange is from 0 to the start item, e.g. "0>4 " for the reversed range.
        EXPECT_TRUE(s->FTagString.startsWith(QStringLiteral("0>%1 ").arg(c.From))) << s->FTagString.toStdString();
    }
    // The located sprite stands on its item's place.
    TVXObjSpriteEx* s = AddSprite(3);
    s->PlayStart();
    Play(s, 1);
    // After one frame item 2 is shown, and the sprite stands at its x, 20.
    EXPECT_FLOAT_EQ(s->XPos(), 20);
}

TEST_F(SpriteExTest, PosesCountFittingAndFrames)
{
    TVXObjSpriteEx* s = AddSprite(5);
    s->AddPoseFromText(QStringLiteral("Wave,2,3,0,0,1,0"));
    // An unknown pose name leaves FPose empty. Matching ignores case, and FPose takes the pose's
    // own spelling.
    s->SetPose(QStringLiteral("nothing"));
    EXPECT_TRUE(s->FPose.isEmpty());
    s->SetPose(QStringLiteral("WAVE"));
    EXPECT_EQ(s->FPose, QStringLiteral("Wave"));
    // The pose sets the play range to 2..3 and, from its sixth field, FFlipX to -1.
    EXPECT_EQ(s->FPlayFrom, 2);
    EXPECT_EQ(s->FFlipX, -1);
    // Writing PlayFrom by code drops the pose.
    s->SetValue(pcPlayFrom, 1, QString(), nullptr);
    EXPECT_TRUE(s->FPose.isEmpty());

    // Count 3 trims the list to three items. Count 5 then adds two items of interval 1 at the
    // sprite's current x, 77.
    s->SetValue(pcCount, 3, QString(), nullptr);
    EXPECT_EQ(s->Items().size(), 3u);
    s->Fx = 77;
    s->SetValue(pcCount, 5, QString(), nullptr);
    ASSERT_EQ(s->Items().size(), 5u);
    EXPECT_EQ(s->Items()[4].Interval, 1);
    EXPECT_FLOAT_EQ(s->Items()[4].X, 77);

    // Frame clamps to the list; an empty list changes nothing.
    s->SetValue(pcFrame, 99, QString(), nullptr);
    // 99 clamps to the last of the five items.
    EXPECT_EQ(s->CurrentFrame(), 5);
    TVXObjSpriteEx empty;
    empty.SetValue(pcFrame, 3, QString(), nullptr);
    EXPECT_EQ(empty.CurrentFrame(), 0);
}

TEST_F(SpriteExTest, AFrameTableOverridesMaxFramesAndHitsFollowAlpha)
{
    // 4 frames of 4 x 4 in a strip; the right half of each cell transparent.
    auto dib = testing::ProbePicture(16, 4, [](int32_t x, int32_t) { return x % 4 < 2; });
    TVXObjSpriteEx strip;
    // Four cells across 16 pixels make the sprite 4 wide, showing cell 1 at (100, 50).
    strip.FMaxCount = 4;
    strip.FID = 0;
    strip.SetDibObject(dib.get());
    strip.Fx = 100;
    strip.Fy = 50;
    EXPECT_EQ(strip.Width(), 4);
    // 100.4 falls in column 0 of the cell, which is opaque; 103 is column 3, which is transparent;
    // 99 is left of the sprite.
    EXPECT_TRUE(strip.PtInObject(100.4f, 51));
    EXPECT_FALSE(strip.PtInObject(103, 51));
    EXPECT_FALSE(strip.PtInObject(99, 51));

    dib->CreateFrames(12, true);
    TVXObjSpriteEx table;
    table.FID = 0;
    table.SetDibObject(dib.get());
    table.SetValue(pcMaxFrames, 7, QString(), nullptr);
    // Once the picture carries a table of 12 frames, MaxFrames takes that count and the written 7
    // is not used.
    EXPECT_EQ(table.FMaxCount, 12);
    strip.FDib = nullptr;
    table.FDib = nullptr;
}

TEST_F(SpriteExTest, DriftBouncesAndMoveToWalksItsPath)
{
    TVXObjSpriteEx* s = AddSprite(1);
    s->FLocated = false;
    s->FDX = 2;
    s->FWidth = 20;
    s->FFlip = true;
    // From 290 in steps of 2, five frames are enough for the right side (x plus width 20) to reach
    // the edge. DX then turns to -2 and, with FFlip, FFlipX to -1.
    s->Fx = 290;
    // The Collide script stores $CollidedEdge in Tag, so a nonzero Tag shows OnCollide ran with an
    // edge.
    s->SetEventMacro(int32_t(TVXEventSlot::Collide), s->CompileMacroText(QStringLiteral("Walker.Tag := $CollidedEdge")));
    s->AnalyzeMacros();
    TVXDibContext context(8, 8);
    auto step = [&] { s->Action(context); };
    auto dib = testing::ProbePicture(20, 20);
    s->FDib = dib.get();
    for (int i = 0; i < 5; ++i)
        step();
    EXPECT_FLOAT_EQ(s->FDX, -2);
    EXPECT_EQ(s->FFlipX, -1);
    EXPECT_NE(s->FTag, 0);

    // MoveTo along a straight line; OnMove with the ended flag at its end.
    s->FDX = 0;
    s->Fx = 10;
    s->Fy = 10;
    s->SetEventMacro(int32_t(TVXEventSlot::Move), s->CompileMacroText(QStringLiteral("If $EndPath = 1\nWalker.TagFloat := 1\nEndIf")));
    s->AnalyzeMacros();
    // MoveTo starts an automatic move from (10, 10) to (100, 10), while DX stays 0.
    s->MoveTo(100, 10);
    EXPECT_TRUE(s->AutoMoving());
    EXPECT_FALSE(s->Moving()); // without AutoMove, Moving tells of DX and DY
    step();
    EXPECT_GT(s->XPos(), 10);
    // At most 40 more frames. The move ends within one pixel of 100, and OnMove then runs with
    // $EndPath 1.
    for (int i = 0; i < 40 && s->AutoMoving(); ++i)
        step();
    EXPECT_FALSE(s->AutoMoving());
    EXPECT_NEAR(s->XPos(), 100, 1);
    EXPECT_EQ(s->FTagFloat, 1);
    s->FDib = nullptr;
}

TEST_F(SpriteExTest, WanderingFollowsThePinnedRandomSourceAndItemsFollowTheSprite)
{
    // Pinning the seed makes MoveToRandom's target repeatable. The last path point is checked
    // against the first two draws from the same seed, scaled by 320 and 200.
    platform::GlobalRandom().SetSeed(1234);
    TVXObjSpriteEx* s = AddSprite(2);
    s->FLocated = false;
    s->SetAutoMove(true);
    s->MoveToRandom();
    const TPointF target = s->PathObject().GetPoint(s->PathObject().MaxPoint() - 1);
    platform::GlobalRandom().SetSeed(1234);
    const float rx = float(platform::GlobalRandom().RandomFloat() * 320);
    const float ry = float(platform::GlobalRandom().RandomFloat() * 200);
    EXPECT_NEAR(target.X, rx, 1.5);
    EXPECT_NEAR(target.Y, ry, 1.5);
    // SetMoving(false) stops the move; SetMoving(true) with AutoMove on starts automatic moving
    // again.
    s->SetMoving(false);
    EXPECT_FALSE(s->Moving());
    s->SetMoving(true);
    EXPECT_TRUE(s->AutoMoving());

    s->SetAutoMove(false);
    const float before = s->Items()[1].X;
    // With AutoMove off, writing XPos moves the items by the same 7.
    s->SetValue(pcXPos, s->XPos() + 7, QString(), nullptr);
    EXPECT_FLOAT_EQ(s->Items()[1].X, before + 7);
    // A scroll shifts the region and the items of a sprite that is not locked.
    s->ChangePosition({-5, 0});
    EXPECT_FLOAT_EQ(s->FRegion.Left, -5);
    // The scroll of -5 after the +7 leaves item 2 at before + 2.
    EXPECT_FLOAT_EQ(s->Items()[1].X, before + 2);
}

} // namespace
} // namespace mirelo
