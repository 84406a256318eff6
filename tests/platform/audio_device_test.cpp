/*
 * Tests the shared audio start-up. InitAudio creates the shared mixer, the first Play or a
 * StartAudioOutput opens the device, and ShutdownAudio clears both so that a later start-up begins
 * again. A device that failed to open is not retried until the next start-up. One test runs the
 * PLATFORM_AUDIO_START program in a fresh process per case to check how missing sound libraries
 * are answered.
 */
#include "platform/audio_decoder.h"
#include "platform/audio_device.h"
#include "platform/audio_mixer.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace mirelo {
namespace {

// The tests run with SDL's dummy driver, which has a device and calls back at
// the pace of real sound.
class AudioDeviceTest : public testing::Test {
protected:
    // Shutting down after each test keeps the global mixer and device from carrying over into the
    // next test.
    void TearDown() override { platform::ShutdownAudio(); }
};

TEST_F(AudioDeviceTest, TheDeviceOpensWithTheFirstSoundAndShutDownAllowsAnother)
{
    EXPECT_EQ(platform::SharedAudio(), nullptr);
    ASSERT_EQ(platform::InitAudio(), 0);
    platform::TAudioMixer* mixer = platform::SharedAudio();
    ASSERT_NE(mixer, nullptr);
    EXPECT_EQ(platform::SharedAudioDevice(), nullptr) << "nothing opens before a sound plays";
    // 200 samples on 2 channels make 100 frames of constant level 500.
    const QByteArray wav = platform::EncodeSound(std::vector<int16_t>(200, 500), 2, 44100, platform::TSoundFileKind::Wav);
    const auto h = mixer->CreateStream(wav, false);
    EXPECT_EQ(platform::SharedAudioDevice(), nullptr) << "a stream alone opens nothing";
    ASSERT_TRUE(mixer->Play(h, true));
    ASSERT_NE(platform::SharedAudioDevice(), nullptr);
    EXPECT_GT(platform::SharedAudioDevice()->BufferFrames(), 0);
    platform::TAudioDevice* device = platform::SharedAudioDevice();
    // Playing again keeps the device already open.
    EXPECT_TRUE(mixer->Play(h, true));
    EXPECT_EQ(platform::InitAudio(), 0);
    EXPECT_EQ(platform::SharedAudio(), mixer) << "a second start-up changes nothing";
    EXPECT_EQ(platform::SharedAudioDevice(), device);
    platform::ShutdownAudio();
    EXPECT_EQ(platform::SharedAudio(), nullptr);
    EXPECT_EQ(platform::SharedAudioDevice(), nullptr);
    // After a shutdown, a new start-up can open output again without any sound being played.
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
    // Waits for the decode so that Play starts from decoded data.
    mixer.WaitForDecoding();
    ASSERT_TRUE(mixer.Play(h, true));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls every 2 ms until the 5-second deadline, so a stalled callback fails the test instead
    // of hanging it.
    while (mixer.State(h) == platform::TAudioState::Playing && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(mixer.State(h), platform::TAudioState::Stopped);
    // Positions are bytes: 600 frames × 2 channels × 2 bytes = 2400.
    EXPECT_EQ(mixer.Position(h), 2400);
}

TEST_F(AudioDeviceTest, AStoppedDeviceLeavesTheMixerToTheCaller)
{
    ASSERT_EQ(platform::InitAudio(), 0);
    ASSERT_TRUE(platform::StartAudioOutput());
    // With the device stopped, no callback advances the stream, as the 5 ms sleep shows. The test
    // then pulls 20 frames with Mix by hand, advancing the stream 80 bytes.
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
    // The driver name is restored right after Play, so only the device opening sees the bad name.
    const QByteArray driver = qgetenv("SDL_AUDIODRIVER");
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    const bool played = mixer.Play(h, true);
    qputenv("SDL_AUDIODRIVER", driver);
    EXPECT_FALSE(played);
    EXPECT_EQ(mixer.State(h), platform::TAudioState::Stopped);
    EXPECT_EQ(platform::SharedAudioDevice(), nullptr);
    // The second Play fails even with the driver restored, because the failure is remembered.
    EXPECT_FALSE(mixer.Play(h, true)) << "the device is not tried again for every sound";
    platform::ShutdownAudio();
    ASSERT_EQ(platform::InitAudio(), 0);
    EXPECT_TRUE(platform::StartAudioOutput()) << "a later start-up tries again";
}

// The start-up from a fresh process each time (platform_audio_start): a
// missing sound library answers -3 and makes nothing; a later start-up loads
// again under the names set by then; once started, the start-up answers 0 at
// once (even under names that could not load); without a device it answers
// 0 and every sound stays silent.
TEST(AudioStartUp, AMissingLibraryAnswersMinusThreeAndALaterStartUpLoadsAgain)
{
    struct TCase {
        const char* Name;
        QStringList Steps;
        const char* Driver;
        const char* Lines;
    };
    // noOutput names a missing library before the comma and noDecoding names one after it, usual
    // leaves both sides blank, and neither fills both sides.
    const QString noOutput = QStringLiteral("libmirelo-no-such-sdl.so.0,");
    const QString noDecoding = QStringLiteral(",libmirelo-no-such-sndfile.so.1");
    const QString usual = QStringLiteral(",");
    const QString neither = QStringLiteral("libmirelo-no-such-sdl.so.0,libmirelo-no-such-sndfile.so.1");
    // In the first case, the neither step after a successful start-up still answers 0 with mixer1.
    // In the third, play answers 0 0 without a device, and a later start-up keeps mixer1.
    const TCase cases[] = {
        { "the output library missing", { noOutput, noOutput, usual, neither, QStringLiteral("play") }, "dummy",
            "init -3 none\ninit -3 none\ninit 0 mixer1\ninit 0 mixer1\nplay 1 1\n" },
        { "the decoding library missing", { noDecoding, usual, QStringLiteral("play") }, "dummy",
            "init -3 none\ninit 0 mixer1\nplay 1 1\n" },
        { "no output device", { usual, QStringLiteral("play"), usual }, "mirelo-no-such-driver",
            "init 0 mixer1\nplay 0 0\ninit 0 mixer1\n" },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QString::fromLatin1(c.Driver));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(PLATFORM_AUDIO_START), c.Steps);
        // A one-minute limit keeps a hung child from stalling the test run.
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        const std::string errors = program.readAllStandardError().toStdString();
        // The child's standard error is attached to any failure message.
        EXPECT_EQ(program.exitCode(), 0) << errors;
        EXPECT_EQ(program.readAllStandardOutput().toStdString(), c.Lines) << errors;
    }
}

TEST(AudioSoundFolder, IsKeptForTheApplication)
{
    platform::SetSoundFolder("/content/sounds");
    EXPECT_EQ(platform::SoundFolder(), "/content/sounds");
    // Resets the folder so other tests do not see it.
    platform::SetSoundFolder(QString());
}

} // namespace
} // namespace mirelo
