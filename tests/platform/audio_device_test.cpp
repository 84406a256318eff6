#include "platform/audio_decoder.h"
#include "platform/audio_device.h"
#include "platform/audio_mixer.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace mirelo {
namespace {

// The tests run with SDL's dummy driver, which has a device and calls back at
// the pace of real sound.
class AudioDeviceTest : public testing::Test {
protected:
    void TearDown() override { platform::ShutdownAudio(); }
};

TEST_F(AudioDeviceTest, TheDeviceOpensWithTheFirstSoundAndShutDownAllowsAnother)
{
    EXPECT_EQ(platform::SharedAudio(), nullptr);
    ASSERT_EQ(platform::InitAudio(), 0);
    platform::TAudioMixer* mixer = platform::SharedAudio();
    ASSERT_NE(mixer, nullptr);
    EXPECT_EQ(platform::SharedAudioDevice(), nullptr) << "nothing opens before a sound plays";
    const QByteArray wav = platform::EncodeSound(std::vector<int16_t>(200, 500), 2, 44100, platform::TSoundFileKind::Wav);
    const auto h = mixer->CreateStream(wav, false);
    EXPECT_EQ(platform::SharedAudioDevice(), nullptr) << "a stream alone opens nothing";
    ASSERT_TRUE(mixer->Play(h, true));
    ASSERT_NE(platform::SharedAudioDevice(), nullptr);
    EXPECT_GT(platform::SharedAudioDevice()->BufferFrames(), 0);
    platform::TAudioDevice* device = platform::SharedAudioDevice();
    EXPECT_TRUE(mixer->Play(h, true));
    EXPECT_EQ(platform::InitAudio(), 0);
    EXPECT_EQ(platform::SharedAudio(), mixer) << "a second start-up changes nothing";
    EXPECT_EQ(platform::SharedAudioDevice(), device);
    platform::ShutdownAudio();
    EXPECT_EQ(platform::SharedAudio(), nullptr);
    EXPECT_EQ(platform::SharedAudioDevice(), nullptr);
    EXPECT_EQ(platform::InitAudio(), 0);
    EXPECT_TRUE(platform::StartAudioOutput());
}

TEST_F(AudioDeviceTest, TheDeviceCallbackPlaysAStreamToItsEnd)
{
    ASSERT_EQ(platform::InitAudio(), 0);
    platform::TAudioMixer& mixer = *platform::SharedAudio();
    // 600 frames: a few callbacks of the dummy device, about 14 ms.
    const QByteArray wav = platform::EncodeSound(std::vector<int16_t>(1200, 500), 2, 44100, platform::TSoundFileKind::Wav);
    const auto h = mixer.CreateStream(wav, false);
    mixer.WaitForDecoding();
    ASSERT_TRUE(mixer.Play(h, true));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (mixer.State(h) == platform::TAudioState::Playing && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(mixer.State(h), platform::TAudioState::Stopped);
    EXPECT_EQ(mixer.Position(h), 2400);
}

TEST_F(AudioDeviceTest, AStoppedDeviceLeavesTheMixerToTheCaller)
{
    ASSERT_EQ(platform::InitAudio(), 0);
    ASSERT_TRUE(platform::StartAudioOutput());
    platform::SharedAudioDevice()->SetRunning(false);
    platform::TAudioMixer& mixer = *platform::SharedAudio();
    const QByteArray wav = platform::EncodeSound(std::vector<int16_t>(200, 500), 2, 44100, platform::TSoundFileKind::Wav);
    const auto h = mixer.CreateStream(wav, false);
    mixer.WaitForDecoding();
    mixer.Play(h, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(mixer.Position(h), 0);
    std::vector<int16_t> out(40);
    mixer.Mix(out.data(), 20);
    EXPECT_EQ(mixer.Position(h), 80);
}

TEST_F(AudioDeviceTest, WithoutADeviceEverySoundStaysSilentUntilTheNextStartUp)
{
    ASSERT_EQ(platform::InitAudio(), 0);
    platform::TAudioMixer& mixer = *platform::SharedAudio();
    const QByteArray wav = platform::EncodeSound(std::vector<int16_t>(200, 500), 2, 44100, platform::TSoundFileKind::Wav);
    const auto h = mixer.CreateStream(wav, false);
    const QByteArray driver = qgetenv("SDL_AUDIODRIVER");
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    const bool played = mixer.Play(h, true);
    qputenv("SDL_AUDIODRIVER", driver);
    EXPECT_FALSE(played);
    EXPECT_EQ(mixer.State(h), platform::TAudioState::Stopped);
    EXPECT_EQ(platform::SharedAudioDevice(), nullptr);
    EXPECT_FALSE(mixer.Play(h, true)) << "the device is not tried again for every sound";
    platform::ShutdownAudio();
    ASSERT_EQ(platform::InitAudio(), 0);
    EXPECT_TRUE(platform::StartAudioOutput()) << "a later start-up tries again";
}

TEST(AudioSoundFolder, IsKeptForTheApplication)
{
    platform::SetSoundFolder("/content/sounds");
    EXPECT_EQ(platform::SoundFolder(), "/content/sounds");
    platform::SetSoundFolder(QString());
}

} // namespace
} // namespace mirelo
