// The sample's pages and its character page: every page is written beside
// the first scene and reached from it, and on the character page the guide
// falls onto the platform while it walks, stops and waves, and waves when
// pressed.

#include "sample_scene/character_page.h"
#include "sample_scene/sample_pages.h"
#include "sample_scene/sample_scene.h"

#include "engine/property_codes.h"
#include "engine/vx_obj_events.h"
#include "graphics/dib_char.h"
#include "graphics/vx_context.h"
#include "objects/object_kinds.h"
#include "objects/vx_character.h"
#include "platform/bitmap.h"
#include "platform/files.h"
#include "script/macro_runner.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

class SamplePages : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterObjectKinds();
        ASSERT_TRUE(folder.Valid());
        first = sample::WriteSampleScenes(folder.Path(), &DefaultMacroRunner());
        ASSERT_FALSE(first.isEmpty());
    }

    platform::TTempFolder folder;
    QString first;
};

// The click script of an object, or empty.
QString ClickScript(TVXObjBase* obj)
{
    TMacroList* list = obj ? obj->EventMacro(EventSlotOfCode(ecClick)) : nullptr;
    return list ? list->Decode() : QString();
}

TEST_F(SamplePages, EveryPageIsReachedFromTheFirstSceneAndLeadsBack)
{
    TVXScene scene;
    ASSERT_TRUE(scene.LoadFromFile(first));
    float x = sample::PageButtonX;
    for (const sample::TSamplePage& page : sample::SamplePages()) {
        SCOPED_TRACE(page.FileName.toStdString());
        TVXObjBase* button = scene.GetObjectName(page.ButtonName);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->XPos(), x);
        EXPECT_EQ(button->YPos(), sample::PageButtonY);
        EXPECT_EQ(ClickScript(button), sample::LoadSceneScript(page.FileName));
        x += sample::PageButtonStep;

        TVXScene pageScene;
        ASSERT_TRUE(pageScene.LoadFromFile(folder.FilePath(page.FileName)));
        EXPECT_EQ(pageScene.ViewWidth(), sample::SceneWidth);
        EXPECT_EQ(ClickScript(pageScene.GetObjectName(sample::BackButtonName)),
            sample::LoadSceneScript(sample::SampleFileName));
    }
}

class CharacterPage : public SamplePages {
protected:
    void SetUp() override
    {
        SamplePages::SetUp();
        scene.SetScriptRunner(&DefaultMacroRunner());
        ASSERT_TRUE(scene.LoadFromFile(folder.FilePath(sample::CharacterPageFile)));
        guide = dynamic_cast<TVXObjCharacter*>(scene.GetObjectName(sample::GuideName));
        ASSERT_NE(guide, nullptr);
        ASSERT_NE(guide->DibChar(), nullptr);
        scene.SetPlaying(true);
        scene.BeforePlay();
    }
    void Frames(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            scene.DoAction(&context);
    }
    uint32_t Drawn(int32_t x, int32_t y)
    {
        TVXDibContext shot(sample::SceneWidth, sample::SceneHeight);
        EXPECT_TRUE(shot.BeginScene());
        scene.DoDraw(&shot);
        shot.EndScene();
        return shot.Bitmap()->Pixel(x, y);
    }

    TVXScene scene;
    TVXObjCharacter* guide = nullptr;
    TVXDibContext context {sample::SceneWidth, sample::SceneHeight};
};

TEST_F(CharacterPage, TheGuideFallsOntoThePlatformWhileItWalksThenWaves)
{
    const TDibCharacter& player = *guide->DibChar();
    EXPECT_EQ(player.GestureCount(), 5);
    EXPECT_EQ(guide->Width(), sample::GuideWidth);
    EXPECT_EQ(player.CurrentCommand(), QStringLiteral("GoRight")) << "the start script";
    float lastX = guide->XPos();
    int32_t landed = -1;
    for (int32_t frame = 1; frame <= 120 && landed < 0; ++frame) {
        Frames(1);
        EXPECT_GE(guide->XPos(), lastX);
        lastX = guide->XPos();
        if (guide->FOnGround)
            landed = frame;
    }
    ASSERT_GT(landed, 0);
    EXPECT_EQ(guide->YPos() + sample::GuideHeight - 1, sample::PlatformY) << "standing on the plank";
    EXPECT_GT(guide->XPos(), sample::GuideStartX) << "it walked while it fell";
    // On to the end of its walk, where it waves (later it may wander).
    int32_t waved = -1;
    for (int32_t frame = 1; frame <= 120 && waved < 0; ++frame) {
        Frames(1);
        if (guide->DibChar()->CurrentCommand() == QStringLiteral("Wave"))
            waved = frame;
    }
    ASSERT_GT(waved, 0);
    EXPECT_LE(guide->XPos(), sample::GuideWalkEnd);
    EXPECT_GT(guide->XPos(), sample::GuideWalkEnd - 3);
    EXPECT_EQ(guide->YPos() + sample::GuideHeight - 1, sample::PlatformY);
    // Shirt in the middle of the guide, sky above it.
    const int32_t cx = int32_t(guide->XPos()) + 11;
    const int32_t cy = int32_t(guide->YPos()) + 16;
    EXPECT_EQ(Drawn(cx, cy), sample::GuideShirtColor);
    EXPECT_EQ(Drawn(cx, int32_t(guide->YPos()) - 4), 0xFF000000u | 0xC8B4E6u) << "the lilac sky";
}

TEST_F(CharacterPage, APressOnTheGuideWaves)
{
    Frames(60);
    guide->SetPose(QStringLiteral("Nod"));
    ASSERT_EQ(guide->DibChar()->CurrentCommand(), QStringLiteral("Nod"));
    const float x = guide->XPos() + 11;
    const float y = guide->YPos() + 16;
    EXPECT_TRUE(scene.MouseDown(x, y));
    EXPECT_EQ(guide->DibChar()->CurrentCommand(), QStringLiteral("Wave"));
    // A press beside it does nothing.
    guide->SetPose(QStringLiteral("Nod"));
    scene.MouseDown(guide->XPos() - 10, y);
    EXPECT_EQ(guide->DibChar()->CurrentCommand(), QStringLiteral("Nod"));
}

} // namespace
} // namespace mirelo
