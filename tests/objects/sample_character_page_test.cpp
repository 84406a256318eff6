// The sample's character page, saved with its character file and played on
// frames stepped by hand: the guide falls onto the plank while it walks,
// stops and waves, and waves when pressed.

#include "sample_scene/character_page.h"
#include "sample_scene/sample_pages.h"

#include "engine/vx_scene.h"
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

// SetUp writes the page and its files into a temporary folder, loads the page, finds the guide and
// starts play; Frames steps the page without drawing it; Drawn renders the current state and reads
// one pixel; Bottom gives the line the guide stands on.
class CharacterPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterObjectKinds();
        ASSERT_TRUE(folder.Valid());
        const QString path = folder.FilePath(sample::CharacterPageFile);
        {
            // The building scene is destroyed at the end of this block, so only the loaded scene
            // takes part in the tests.
            TVXScene page;
            page.SetScriptRunner(&DefaultMacroRunner());
            sample::BuildCharacterPage(page);
            ASSERT_TRUE(page.SaveToFile(path));
        }
        // The character files are written beside the page before the load; the DibChar assertion
        // below then checks that the guide came back with a character.
        for (const auto& [name, bytes] : sample::CharacterPageFiles())
            ASSERT_TRUE(platform::SaveFileAtomic(folder.FilePath(name), bytes));
        scene.SetScriptRunner(&DefaultMacroRunner());
        ASSERT_TRUE(scene.LoadFromFile(path));
        guide = dynamic_cast<TVXObjCharacter*>(scene.GetObjectName(sample::GuideName));
        ASSERT_NE(guide, nullptr);
        ASSERT_NE(guide->DibChar(), nullptr);
        // Play starts before BeforePlay, and the first test shows that this runs the start script,
        // which leaves the guide on GoRight.
        scene.SetPlaying(true);
        scene.BeforePlay();
    }
    // Only action steps run here, into the fixture's context, so no frame is drawn.
    void Frames(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            scene.DoAction(&context);
    }
    // Each call draws into a fresh page-sized context, so the pixel comes from the current state
    // alone; EXPECT is used because the helper returns a value.
    uint32_t Drawn(int32_t x, int32_t y)
    {
        TVXDibContext shot(sample::PageWidth, sample::PageHeight);
        EXPECT_TRUE(shot.BeginScene());
        scene.DoDraw(&shot);
        shot.EndScene();
        return shot.Bitmap()->Pixel(x, y);
    }
    // The body height is added to the top of the guide; the tests compare this sum exactly with
    // PlatformY, so landing must put the guide's feet exactly on the plank.
    float Bottom() const { return guide->YPos() + sample::GuideBodyHeight; }

    platform::TTempFolder folder;
    TVXScene scene;
    TVXObjCharacter* guide = nullptr;
    TVXDibContext context {sample::PageWidth, sample::PageHeight};
};

TEST_F(CharacterPage, TheGuideFallsOntoThePlankWhileItWalksThenWaves)
{
    const TDibCharacter& player = *guide->DibChar();
    EXPECT_EQ(player.GestureCount(), 5);
    EXPECT_EQ(guide->Width(), sample::GuideWidth);
    EXPECT_EQ(player.CurrentCommand(), QStringLiteral("GoRight")) << "the start script";
    float lastX = guide->XPos();
    int32_t landed = -1;
    // The loop stops on the first frame the guide is on the ground, or after 120 frames; x must
    // never go down while the guide falls.
    for (int32_t frame = 1; frame <= 120 && landed < 0; ++frame) {
        Frames(1);
        EXPECT_GE(guide->XPos(), lastX);
        lastX = guide->XPos();
        if (guide->FOnGround)
            landed = frame;
    }
    ASSERT_GT(landed, 0);
    EXPECT_EQ(Bottom(), sample::PlatformY) << "standing on the plank";
    EXPECT_GT(guide->XPos(), sample::PlatformX) << "it walked while it fell";
    // On to the end of its walk, where it waves (later it may wander).
    int32_t waved = -1;
    // Up to 200 more frames are stepped until the guide's command becomes Wave.
    for (int32_t frame = 1; frame <= 200 && waved < 0; ++frame) {
        Frames(1);
        if (guide->DibChar()->CurrentCommand() == QStringLiteral("Wave"))
            waved = frame;
    }
    ASSERT_GT(waved, 0);
    // These two checks put the guide within one step of the walk's end: its x is above
    // GuideWalkEnd minus GuideStep and at most GuideWalkEnd.
    EXPECT_LE(guide->XPos(), sample::GuideWalkEnd);
    EXPECT_GT(guide->XPos(), sample::GuideWalkEnd - sample::GuideStep);
    EXPECT_EQ(Bottom(), sample::PlatformY);
    // The shirt in the middle of the guide, the sky above it.
    const int32_t cx = int32_t(guide->XPos()) + sample::GuideWidth / 2;
    // The shirt is probed 16 cells below the guide's top at its horizontal centre, and the sky 4
    // pixels above its top.
    EXPECT_EQ(Drawn(cx, int32_t(guide->YPos()) + 16 * sample::GuideCell), sample::GuideShirtColor);
    EXPECT_EQ(Drawn(cx, int32_t(guide->YPos()) - 4), sample::CharacterSkyColor);
}

TEST_F(CharacterPage, APressOnTheGuideWaves)
{
    Frames(60);
    // The pose is set to Nod first, so a change to Wave can come only from the press.
    guide->SetPose(QStringLiteral("Nod"));
    ASSERT_EQ(guide->DibChar()->CurrentCommand(), QStringLiteral("Nod"));
    const float y = guide->YPos() + 16 * sample::GuideCell;
    EXPECT_TRUE(scene.MouseDown(guide->XPos() + sample::GuideWidth / 2, y));
    EXPECT_EQ(guide->DibChar()->CurrentCommand(), QStringLiteral("Wave"));
    // A press beside it does nothing.
    guide->SetPose(QStringLiteral("Nod"));
    // This press is 10 pixels left of the guide's left edge, outside its width.
    scene.MouseDown(guide->XPos() - 10, y);
    EXPECT_EQ(guide->DibChar()->CurrentCommand(), QStringLiteral("Nod"));
}

TEST_F(CharacterPage, ThePageListsItsFile)
{
    const auto& pages = sample::SamplePages();
    const auto page = std::find_if(pages.begin(), pages.end(),
        [](const sample::TSamplePage& p) { return p.FileName == sample::CharacterPageFile; });
    ASSERT_NE(page, pages.end());
    ASSERT_NE(page->Files, nullptr);
    // The page needs exactly one file, the guide's file, and its bytes must begin with the
    // character format's header text.
    const auto files = page->Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].first, sample::GuideFile);
    EXPECT_TRUE(files[0].second.startsWith("DibCharacter"));
}

} // namespace
} // namespace mirelo
