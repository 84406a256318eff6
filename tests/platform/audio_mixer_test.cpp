/*
 * Tests the sound decoder and the mixer. WAV files built in memory are decoded to interleaved
 * 16-bit stereo at 44100 Hz. Mixer streams are created from file bytes and decoded in the
 * background; the tests wait with WaitForDecoding and then pull output with Mix themselves, with
 * no device. Lengths and positions are byte counts of that stereo output, 4 bytes per frame.
 */
#include "platform/audio.h"
#include "platform/audio_decoder.h"
#include "platform/audio_mixer.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace mirelo {
namespace {

using platform::TAudioMixer;
using platform::TAudioState;

// A canonical 16-bit PCM WAV file: "RIFF" size "WAVE", a 16-byte "fmt " chunk
// and a "data" chunk with the samples.
QByteArray BuildWav(const std::vector<int16_t>& samples, int channels, int rate)
{
    QByteArray b;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](uint16_t v) {
        b.append(char(v & 0xFF));
        b.append(char(v >> 8));
    };
    // Two bytes per 16-bit sample.
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    b.append("RIFF");
    // The RIFF size counts everything after its first 8 bytes: 36 header bytes plus the data. For
    // 300 stereo frames, that is 36 + 1200 = 1236.
    u32(36 + dataBytes);
    b.append("WAVE");
    b.append("fmt ");
    u32(16);
    u16(1);                            // PCM
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    u32(uint32_t(rate * channels * 2)); // bytes a second
    u16(uint16_t(channels * 2));       // block align
    u16(16);                           // bits a sample
    b.append("data");
    u32(dataBytes);
    for (int16_t s : samples)
        u16(uint16_t(s));
    return b;
}

// frames stereo frames whose left sample is the frame number and right its negative.
std::vector<int16_t> Ramp(int frames)
{
    // With frame i holding (i, -i), a sample's value tells which frame it came from.
    std::vector<int16_t> s;
    for (int i = 0; i < frames; ++i) {
        s.push_back(int16_t(i));
        s.push_back(int16_t(-i));
    }
    return s;
}

std::vector<int16_t> Pump(TAudioMixer& mixer, int frames)
{
    // The 12345 filler shows up if Mix leaves a sample unwritten. Silence must come back as zeros.
    std::vector<int16_t> out(size_t(frames) * 2, 12345);
    mixer.Mix(out.data(), frames);
    return out;
}

TEST(AudioDecoder, WavAtTheDeviceRateDecodesSampleForSample)
{
    const std::vector<int16_t> ramp = Ramp(300);
    std::vector<int16_t> pcm;
    ASSERT_TRUE(platform::DecodeSound(BuildWav(ramp, 2, 44100), pcm));
    EXPECT_EQ(pcm, ramp);
}

TEST(AudioDecoder, MonoAndOtherRatesBecomeStereoAt44100)
{
    struct Case {
        int Channels;
        int Rate;
        int Frames;
        int64_t OutFrames;
    };
    // Mono is duplicated onto both channels. 22050 Hz gives (100 - 1) × 2 + 1 = 199 frames, 88200
    // Hz gives (101 - 1) / 2 + 1 = 51, and 11025 Hz gives (3 - 1) × 4 + 1 = 9. A constant 1000
    // must survive interpolation.
    const std::array<Case, 4> cases { {
        { 1, 44100, 100, 100 },
        { 1, 22050, 100, 199 }, // (100 - 1) * 2 + 1
        { 2, 88200, 101, 51 },
        { 2, 11025, 3, 9 },
    } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Channels << " channels at " << c.Rate);
        std::vector<int16_t> samples(size_t(c.Frames * c.Channels), 1000);
        std::vector<int16_t> pcm;
        ASSERT_TRUE(platform::DecodeSound(BuildWav(samples, c.Channels, c.Rate), pcm));
        // pcm counts samples, two per frame.
        ASSERT_EQ(int64_t(pcm.size()), c.OutFrames * 2);
        for (int16_t s : pcm)
            EXPECT_EQ(s, 1000);
    }
}

TEST(AudioDecoder, LinearResamplingInterpolates)
{
    // Mono 22050 Hz: 0, 1000 gives 0, 500, 1000 on both channels.
    std::vector<int16_t> pcm;
    ASSERT_TRUE(platform::DecodeSound(BuildWav({ 0, 1000 }, 1, 22050), pcm));
    EXPECT_EQ(pcm, (std::vector<int16_t> { 0, 0, 500, 500, 1000, 1000 }));
}

TEST(AudioDecoder, MalformedAndHostileInputsAreRefused)
{
    // Byte 24 is the sample-rate field: 12 bytes of RIFF header, 8 of chunk header, then 2 each
    // for format and channels.
    QByteArray wrongRate = BuildWav(Ramp(10), 2, 44100);
    wrongRate[24] = 5; // 5 Hz
    wrongRate[25] = wrongRate[26] = wrongRate[27] = 0;
    // The inputs are empty, a bare "RIFF", 200 bytes of 'x', and a 5 Hz file. DecodeSound and
    // TSoundDecoder::Open must each refuse all four.
    const std::array<QByteArray, 4> inputs { QByteArray(), QByteArray("RIFF"), QByteArray(200, 'x'), wrongRate };
    for (const QByteArray& in : inputs) {
        std::vector<int16_t> pcm;
        EXPECT_FALSE(platform::DecodeSound(in, pcm)) << in.size();
        EXPECT_EQ(platform::TSoundDecoder::Open(in), nullptr);
    }
}

TEST(AudioDecoder, LengthIsCapped)
{
    std::vector<int16_t> pcm;
    // The cap counts frames: 64 frames come out as 128 samples.
    platform::DecodeSound(BuildWav(Ramp(1000), 2, 44100), pcm, 64);
    EXPECT_EQ(pcm.size(), 128u);
}

TEST(AudioDecoder, OggAndMp3OfOurEncoderDecodeToAboutTheirLength)
{
    // A 0.25 s tone at half amplitude.
    std::vector<int16_t> tone;
    // 11025 stereo frames last 0.25 s at 44100 Hz. The level flips between ±16000 every 50 frames.
    for (int i = 0; i < 11025; ++i) {
        const int16_t s = int16_t((i / 50) % 2 ? 16000 : -16000);
        tone.push_back(s);
        tone.push_back(s);
    }
    for (auto kind : { platform::TSoundFileKind::Ogg, platform::TSoundFileKind::Mp3 }) {
        const QByteArray file = platform::EncodeSound(tone, 2, 44100, kind);
        ASSERT_FALSE(file.isEmpty()) << "libsndfile cannot write kind " << int(kind);
        std::vector<int16_t> pcm;
        ASSERT_TRUE(platform::DecodeSound(file, pcm)) << int(kind);
        // Encoders pad by up to a few frames of their own.
        EXPECT_GE(pcm.size() / 2, 11025u - 1152u) << int(kind);
        EXPECT_LE(pcm.size() / 2, 11025u + 3000u) << int(kind);
        int loud = 0;
        for (int16_t s : pcm)
            loud += std::abs(s) > 8000;
        // loud counts samples while pcm.size() / 2 counts frames, so more than half of all samples
        // must exceed 8000 in magnitude.
        EXPECT_GT(loud, int(pcm.size() / 2)) << int(kind);
    }
}

class AudioMixerTest : public testing::Test {
protected:
    platform::TAudioHandle Stream(const std::vector<int16_t>& stereo, bool loop = false)
    {
        // The decode finishes before the handle is returned, so Mix has data at once.
        const platform::TAudioHandle h = mixer.CreateStream(BuildWav(stereo, 2, 44100), loop);
        mixer.WaitForDecoding();
        return h;
    }
    TAudioMixer mixer;
};

TEST_F(AudioMixerTest, PlayingStreamFillsTheBufferAndMovesOn)
{
    const auto h = Stream(Ramp(100));
    ASSERT_NE(h, 0u);
    // 100 frames × 4 bytes = 400.
    EXPECT_EQ(mixer.Length(h), 400);
    EXPECT_EQ(mixer.State(h), TAudioState::Stopped);
    EXPECT_EQ(Pump(mixer, 10), std::vector<int16_t>(20, 0)) << "not started: silence";

    ASSERT_TRUE(mixer.Play(h, true));
    EXPECT_EQ(mixer.State(h), TAudioState::Playing);
    const auto first = Pump(mixer, 40);
    EXPECT_EQ(first, std::vector<int16_t>(Ramp(40)));
    EXPECT_EQ(mixer.Position(h), 160);

    // The end comes within a buffer: the rest is silence and the stream stops.
    const auto rest = Pump(mixer, 80);
    // rest starts at frame 40. Index 119 is the right sample of frame 99, and index 120 is the
    // first sample of silence.
    EXPECT_EQ(rest[0], 40);
    EXPECT_EQ(rest[119], -99);
    EXPECT_EQ(rest[120], 0);
    EXPECT_EQ(mixer.State(h), TAudioState::Stopped);
    EXPECT_EQ(mixer.Position(h), 400);

    // Playing again without restart starts over from an ended stream.
    ASSERT_TRUE(mixer.Play(h, false));
    EXPECT_EQ(Pump(mixer, 1)[0], 0);
}

TEST_F(AudioMixerTest, PauseHoldsThePositionAndResumeGoesOn)
{
    const auto h = Stream(Ramp(100));
    mixer.Play(h, true);
    Pump(mixer, 30);
    mixer.Pause(h);
    EXPECT_EQ(mixer.State(h), TAudioState::Paused);
    EXPECT_EQ(Pump(mixer, 30), std::vector<int16_t>(60, 0));
    // While paused, the position stays at 30 frames, that is 120 bytes.
    EXPECT_EQ(mixer.Position(h), 120);
    mixer.Play(h, false);
    EXPECT_EQ(Pump(mixer, 1)[0], 30);
    // Restart goes back to the start.
    mixer.Play(h, true);
    EXPECT_EQ(Pump(mixer, 1)[0], 0);
}

TEST_F(AudioMixerTest, SeekingTakesBytesOfWholeFrames)
{
    const auto h = Stream(Ramp(100));
    struct Case {
        int64_t Bytes;
        bool Ok;
        int64_t Position;
    };
    // Byte positions are rounded down to whole frames, so 203 gives 200 and 401 gives 400, the
    // end. 404 lies past the end and -4 is negative; both fail and leave the position as it was.
    const std::array<Case, 6> cases { {
        { 200, true, 200 }, { 203, true, 200 }, { 400, true, 400 }, { 401, true, 400 }, { 404, false, 400 },
        { -4, false, 400 },
    } };
    for (const Case& c : cases) {
        EXPECT_EQ(mixer.SetPosition(h, c.Bytes), c.Ok) << c.Bytes;
        EXPECT_EQ(mixer.Position(h), c.Position) << c.Bytes;
    }
    mixer.SetPosition(h, 40);
    mixer.Play(h, false);
    // 40 bytes is frame 10.
    EXPECT_EQ(Pump(mixer, 1)[0], 10);
}

TEST_F(AudioMixerTest, LoopingWrapsWithinOneBufferAndCanBeSwitchedWhilePlaying)
{
    const auto h = Stream(Ramp(10), true);
    mixer.Play(h, true);
    const auto out = Pump(mixer, 25);
    // The 10-frame loop plays frame 9 and then wraps to 0 at output frame 10. Output frame 24 is
    // stream frame 4, which leaves the position at 5 × 4 = 20 bytes.
    EXPECT_EQ(out[2 * 9], 9);
    EXPECT_EQ(out[2 * 10], 0);
    EXPECT_EQ(out[2 * 24], 4);
    EXPECT_EQ(mixer.Position(h), 20);
    EXPECT_EQ(mixer.State(h), TAudioState::Playing);
    // When looping is switched off while playing, the next 10 frames reach the end and the stream
    // stops.
    mixer.SetLoop(h, false);
    Pump(mixer, 10);
    EXPECT_EQ(mixer.State(h), TAudioState::Stopped);
}

TEST_F(AudioMixerTest, VolumeScalesUpToTwiceAndClips)
{
    struct Case {
        float Volume;
        int16_t In;
        int16_t Out;
    };
    // Volumes above 2 act as 2, so 3.0 gives 2000. 30000 × 2 clips to 32767 on the left and -32768
    // on the right, and volume 0 is silence.
    const std::array<Case, 6> cases { {
        { 1.0f, 1000, 1000 }, { 0.5f, 1000, 500 }, { 2.0f, 1000, 2000 }, { 3.0f, 1000, 2000 },
        { 2.0f, 30000, 32767 }, { 0.0f, 1000, 0 },
    } };
    for (const Case& c : cases) {
        const auto h = Stream({ c.In, int16_t(-c.In) });
        mixer.SetVolume(h, c.Volume);
        mixer.Play(h, true);
        const auto out = Pump(mixer, 1);
        EXPECT_EQ(out[0], c.Out) << c.Volume << " " << c.In;
        EXPECT_EQ(out[1], int16_t(c.Out == 32767 ? -32768 : -c.Out)) << c.Volume << " " << c.In;
        // Each case frees its stream, so only one stream is summed at a time.
        mixer.FreeStream(h);
    }
}

TEST_F(AudioMixerTest, StreamsAreSummedAndFreedStreamsAnswerNothing)
{
    const auto a = Stream({ 100, 100, 100, 100 });
    const auto b = Stream({ 20, -20, 20, -20 });
    mixer.Play(a, true);
    mixer.Play(b, true);
    // a's (100, 100) plus b's (20, -20) gives (120, 80).
    EXPECT_EQ(Pump(mixer, 2), (std::vector<int16_t> { 120, 80, 120, 80 }));
    EXPECT_EQ(mixer.StreamCount(), 2);
    mixer.FreeStream(a);
    // Freeing twice leaves one stream, not zero or an error.
    mixer.FreeStream(a);
    EXPECT_EQ(mixer.StreamCount(), 1);
    EXPECT_EQ(mixer.State(a), TAudioState::Stopped);
    EXPECT_EQ(mixer.Length(a), -1);
    EXPECT_EQ(mixer.Position(a), -1);
    EXPECT_FALSE(mixer.Play(a, true));
    EXPECT_FALSE(mixer.SetPosition(a, 0));
    // Undecodable bytes get handle 0, which no real stream ever receives.
    EXPECT_EQ(mixer.CreateStream(QByteArray("not a sound at all, really"), false), 0u);
}

TEST_F(AudioMixerTest, StreamsFreedWhileDecodingAndAMixerDroppedMidDecodeAreSafe)
{
    // Five seconds of stereo at 44100 Hz, so each decode takes a while.
    const QByteArray longWav = BuildWav(std::vector<int16_t>(size_t(44100) * 2 * 5, 7), 2, 44100);
    {
        // The local mixer is destroyed with four decodes still queued or running. Its destruction
        // must return, and the main mixer must be unaffected.
        TAudioMixer local;
        for (int i = 0; i < 4; ++i)
            local.CreateStream(longWav, false);
        // Goes with decodes queued and running.
    }
    const auto h = mixer.CreateStream(longWav, false);
    // Started before its decode is done: it counts as playing at once.
    ASSERT_TRUE(mixer.Play(h, true));
    EXPECT_EQ(mixer.State(h), TAudioState::Playing);
    // The stream is freed while its decode may still be running, and after the wait no stream
    // remains.
    mixer.FreeStream(h);
    mixer.WaitForDecoding();
    EXPECT_EQ(mixer.StreamCount(), 0);
}

TEST(AudioFormat, BytesAndSecondsConvert)
{
    // One second is 44100 × 2 × 2 = 176400 bytes.
    EXPECT_DOUBLE_EQ(platform::AudioBytesToSeconds(176400), 1.0);
    EXPECT_EQ(platform::AudioSecondsToBytes(0.5), 88200);
    // 1.5 frames would be 6 bytes; the result is rounded down to one whole frame, 4 bytes.
    EXPECT_EQ(platform::AudioSecondsToBytes(1.0 / 44100 * 1.5), 4);
    // Negative seconds and NaN give 0, and a huge value still gives a positive count.
    EXPECT_EQ(platform::AudioSecondsToBytes(-1), 0);
    EXPECT_EQ(platform::AudioSecondsToBytes(std::nan("")), 0);
    EXPECT_GT(platform::AudioSecondsToBytes(1e300), 0);
}

} // namespace
} // namespace mirelo
