// A window playing the sample scene, offscreen on a stepped clock (frames by
// hand).

#include "app/app_window.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_player.h"
#include "engine/vx_scene.h"
#include "engine/testing/recording_sound_manager.h"
#include "engine/vx_viewer.h"
#include "objects/object_kinds.h"
#include "platform/bitmap.h"
#include "platform/control_host.h"
#include "platform/files.h"
#include "platform/ui_timer.h"
#include "sample_scene/sample_scene.h"


#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace mirelo {
namespace {

// The sky as the background draws it ($00BBGGRR made opaque framework colour).
constexpr uint32_t Sky = 0xFF90C8F0u;

class SamplePlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterObjectKinds();
        ASSERT_TRUE(Folder.Valid());
        Scene = WriteSampleScene(Folder.Path());
        ASSERT_FALSE(Scene.isEmpty());
    }

    platform::TTempFolder Folder;
    QString Scene;
};

// The window pixel at the middle of the 2 x 2 block of a scene pixel (the
// window is twice the scene in both directions).
uint32_t At(TControlHost& host, float sceneX, float sceneY)
{
    host.PaintNow();
    return host.Backing().Pixel(int32_t(2 * sceneX + 1), int32_t(2 * sceneY + 1));
}

TEST_F(SamplePlayTest, HundredFramesMoveTheSampleAndAClickIsAnswered)
{
    // The frame timer runs on a stepped clock: each Advance of one period is one frame.
    platform::TManualTimers timers(1000);
    TAppWindow window(2 * sample::SceneWidth, 2 * sample::SceneHeight);
    ASSERT_TRUE(window.Play(Scene));
    TVXPlayer& player = window.Player();
    TControlHost& host = window.Host();
    TVXScene& scene = player.MainScene();
    EXPECT_EQ(player.ScaleX(), 2);
    EXPECT_EQ(player.ScaleY(), 2);
    const int64_t start = player.FrameCount();

    TVXObjBase* cloud = scene.GetObjectName(sample::CloudName);
    TVXObjBase* ball = scene.GetObjectName(sample::BallName);
    TVXObjBase* half = scene.GetObjectName(sample::HalfSunName);
    TVXObjBase* kite = scene.GetObjectName(sample::KiteName);
    ASSERT_TRUE(cloud && ball && half && kite);

    // Still pictures stay where they are; the cloud's middle is always white.
    float minCloud = 1e9f, maxCloud = -1e9f, minBall = 1e9f, maxBall = -1e9f;
    for (int frame = 1; frame <= 100; ++frame) {
        timers.Advance(TVXPlayer::FrameMilliseconds);
        minCloud = std::min(minCloud, cloud->XPos());
        maxCloud = std::max(maxCloud, cloud->XPos());
        minBall = std::min(minBall, ball->YPos());
        maxBall = std::max(maxBall, ball->YPos());
        if (frame % 25 == 0) {
            EXPECT_EQ(At(host, std::floor(cloud->XPos()) + 24, sample::CloudY + 10), sample::CloudColor) << frame;
            EXPECT_EQ(At(host, sample::BallX + 8, std::floor(ball->YPos()) + 8), sample::BallColor) << frame;
            EXPECT_EQ(At(host, 276, 32), sample::SunColor) << frame;
            EXPECT_EQ(At(host, 5, 232), sample::GrassColor) << frame;
            EXPECT_EQ(At(host, 5, 5), Sky) << frame;
        }
    }
    EXPECT_EQ(player.FrameCount() - start, 100);
    // The kite follows the path the start script gave it: right and up.
    EXPECT_GT(kite->XPos(), sample::KiteFromX + 50);
    EXPECT_LT(kite->YPos(), sample::KiteFromY);
    EXPECT_EQ(At(host, std::floor(kite->XPos()) + 6, std::floor(kite->YPos()) + 6), sample::KiteColor);
    // The cloud went all the way across and the ball up and down.
    EXPECT_NEAR(minCloud, sample::CloudLeft, 1);
    EXPECT_NEAR(maxCloud, sample::CloudRight, 1);
    EXPECT_NEAR(minBall, sample::BallTop, 1);
    EXPECT_NEAR(maxBall, sample::BallBottom, 1);

    // Where the cloud is not now, the sky shows.
    const float away = cloud->XPos() > 130 ? sample::CloudLeft + 2 : sample::CloudRight + 46;
    EXPECT_EQ(At(host, away, sample::CloudY + 10), Sky);

    // A click on the button runs its script: the half sun moves down and the
    // tone plays (the scene's sound queue starts it at the end of a frame).
    auto sounds = std::make_unique<testing::TRecordingSoundManager>();
    testing::TRecordingSoundManager* heard = sounds.get();
    scene.SetSoundManager(std::move(sounds));
    EXPECT_EQ(At(host, 17, 32), sample::SunColor);
    const TPointF button { 2 * (sample::ButtonX + 12), 2 * (sample::ButtonY + 12) };
    host.SendMouseDown(TMouseButton::Left, ssLeft, button);
    host.SendMouseUp(TMouseButton::Left, 0, button);
    EXPECT_EQ(half->YPos(), sample::HalfSunClickedY);
    timers.Advance(TVXPlayer::FrameMilliseconds);
    EXPECT_EQ(At(host, 17, 32), Sky);
    EXPECT_EQ(At(host, 17, sample::HalfSunClickedY + 16), sample::SunColor);
    const auto played = std::count_if(heard->Calls.begin(), heard->Calls.end(), [](const auto& call) {
        return call.Kind == testing::TRecordingSoundManager::TCallKind::Play && call.ID == 1 && call.Size > 0;
    });
    EXPECT_EQ(played, 1) << "the click plays the tone once";
}

TEST_F(SamplePlayTest, TheSampleCarriesAToneAsAWavSoundEntry)
{
    TVXScene scene;
    ASSERT_TRUE(scene.LoadFromFile(Scene));
    ASSERT_NE(scene.SoundEntryOfName(sample::ToneName), nullptr);
    const QByteArray wav = sample::ToneWav(200, 440);
    EXPECT_EQ(wav.size(), 44 + 2 * 4410);
    EXPECT_TRUE(wav.startsWith("RIFF"));
    EXPECT_EQ(wav.mid(8, 8), QByteArray("WAVEfmt "));
}

} // namespace
} // namespace mirelo
