// The program's window going from the sample scene to a page and back: a
// click on a page button loads the page at the end of the frame, and the
// page's back button loads the sample again.

#include "app/app_window.h"
#include "engine/vx_player.h"
#include "graphics/dib_char.h"
#include "engine/vx_scene.h"
#include "objects/object_kinds.h"
#include "objects/vx_character.h"
#include "platform/bitmap.h"
#include "platform/control_host.h"
#include "platform/files.h"
#include "platform/ui_timer.h"
#include "sample_scene/character_page.h"
#include "sample_scene/sample_pages.h"
#include "sample_scene/sample_scene.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace mirelo {
namespace {

// A click at a scene point of a window twice the scene's size.
void Click(TControlHost& host, float sceneX, float sceneY)
{
    const TPointF at {2 * sceneX, 2 * sceneY};
    host.SendMouseDown(TMouseButton::Left, ssLeft, at);
    host.SendMouseUp(TMouseButton::Left, 0, at);
}

// The sample written into a folder and a window twice its size, on a stepped clock.
class SamplePagesPlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterObjectKinds();
        ASSERT_TRUE(folder.Valid());
        first = WriteSampleScene(folder.Path());
        ASSERT_FALSE(first.isEmpty());
        window.Player().SetDataPath(folder.Path());
    }
    void Frames(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            timers.Advance(TVXPlayer::FrameMilliseconds);
    }

    platform::TTempFolder folder;
    QString first;
    platform::TManualTimers timers {1000};
    TAppWindow window {2 * sample::SceneWidth, 2 * sample::SceneHeight};
};

TEST_F(SamplePagesPlay, APageButtonOpensThePageAndItsBackButtonReturns)
{
    ASSERT_TRUE(window.Play(first));
    TVXPlayer& player = window.Player();
    const auto frame = [&] { Frames(1); };
    frame();

    float x = sample::PageButtonX;
    for (const sample::TSamplePage& page : sample::SamplePages()) {
        SCOPED_TRACE(page.FileName.toStdString());
        Click(window.Host(), x + 10, sample::PageButtonY + 10);
        frame();
        EXPECT_EQ(QFileInfo(player.MainScene().SceneFilename).fileName(), page.FileName);
        ASSERT_NE(player.MainScene().GetObjectName(sample::BackButtonName), nullptr);
        frame();
        Click(window.Host(), sample::BackButtonX + 10, sample::BackButtonY + 10);
        frame();
        EXPECT_EQ(QFileInfo(player.MainScene().SceneFilename).fileName(), sample::SampleFileName);
        x += sample::PageButtonStep;
    }
}

TEST_F(SamplePagesPlay, TheCharacterPageShowsTheGuideOnThePlatform)
{
    ASSERT_TRUE(window.Play(folder.FilePath(sample::CharacterPageFile)));
    TVXScene& scene = window.Player().MainScene();
    auto* guide = dynamic_cast<TVXObjCharacter*>(scene.GetObjectName(sample::GuideName));
    ASSERT_NE(guide, nullptr);
    Frames(60);
    EXPECT_EQ(guide->YPos() + sample::GuideHeight - 1, sample::PlatformY);
    window.Host().PaintNow();
    const int32_t px = int32_t(2 * (guide->XPos() + 11) + 1);
    const int32_t py = int32_t(2 * (guide->YPos() + 16) + 1);
    EXPECT_EQ(window.Host().Backing().Pixel(px, py), sample::GuideShirtColor);
    // A click on the guide makes it wave.
    guide->SetPose(QStringLiteral("Nod"));
    Click(window.Host(), guide->XPos() + 11, guide->YPos() + 16);
    EXPECT_EQ(guide->DibChar()->CurrentCommand(), QStringLiteral("Wave"));
}

} // namespace
} // namespace mirelo
