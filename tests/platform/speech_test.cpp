/*
 * Tests the speech engine from text to sound. It checks real sentences becoming PCM, the refusal
 * of empty text and unknown voices, playback of the result through an audio mixer, and the
 * background job that reports on its starting thread and can be cancelled. SpeechEngine gives the
 * shared engine, which SetSpeechEngineForTesting replaces and nullptr restores. Synthesize fills a
 * TSpeechPcm, whose Rate, Samples and Seconds the checks read, and ToWav turns it into bytes that
 * the mixer's CreateStream accepts.
 */
#include "platform/speech.h"

#include "platform/audio_mixer.h"
#include "support/test_support.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace mirelo::platform {
namespace {

// Root mean square of the samples, used as a loudness measure. An empty vector gives 0 instead of
// dividing by zero, and silence also gives 0.
double Rms(const std::vector<int16_t>& samples)
{
    double sum = 0;
    for (int16_t s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

TEST(Speech, EnglishAndVietnameseSentencesBecomeAudibleSpeechOfPlausibleLength)
{
    struct TCase {
        const char* Language;
        const char* Text;
        double MinSeconds;
        double MaxSeconds;
    };
    // The language tags differ in case, separator and detail ("vi", "EN_us"), and each is expected
    // to find a voice.
    const TCase cases[] = {
        { "en-US", "Hello children. Today we will learn the names of ten animals.", 2.0, 8.0 },
        { "vi-VN", "Xin chào các em. Hôm nay chúng ta học tên của mười con vật.", 2.0, 8.0 },
        { "vi", "Một, hai, ba.", 0.5, 4.0 },
        { "EN_us", "Yes.", 0.1, 2.0 },
    };
    const std::shared_ptr<TSpeechEngine> engine = SpeechEngine();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Language);
        const QString language = QString::fromLatin1(c.Language);
        EXPECT_TRUE(engine->Available(language));
        TSpeechPcm pcm;
        ASSERT_TRUE(engine->Synthesize(QString::fromUtf8(c.Text), language, pcm));
        // A rate of at least 8000 and a loudness above 500 rule out empty or near-silent output.
        // The bounds on seconds catch output that is cut short or runs on.
        EXPECT_GE(pcm.Rate, 8000);
        EXPECT_GE(pcm.Seconds(), c.MinSeconds);
        EXPECT_LE(pcm.Seconds(), c.MaxSeconds);
        EXPECT_GT(Rms(pcm.Samples), 500.0);
    }
}

TEST(Speech, MarkupIsReadAsPlainText)
{
    // Were SSML on, the break would add ten seconds of silence.
    TSpeechPcm pcm;
    ASSERT_TRUE(SpeechEngine()->Synthesize(QStringLiteral("One <break time=\"10s\"/> two"), QStringLiteral("en"), pcm));
    EXPECT_LT(pcm.Seconds(), 5.0);
}

TEST(Speech, NothingToSayOrNoVoiceGivesNothingAndIsLoggedOncePerLanguage)
{
    const std::shared_ptr<TSpeechEngine> engine = SpeechEngine();
    TSpeechPcm pcm;
    // The samples are filled beforehand, so the check below shows that a refused synthesis clears
    // the output and leaves no old data.
    pcm.Samples.assign(10, 1);
    EXPECT_FALSE(engine->Synthesize(QStringLiteral(" \t\r\n"), QStringLiteral("en"), pcm));
    EXPECT_TRUE(pcm.Samples.empty());
    const QStringList lines = test::LinesOf([&] {
        EXPECT_FALSE(engine->Available(QStringLiteral("xx-YY")));
        EXPECT_FALSE(engine->Synthesize(QStringLiteral("hello"), QStringLiteral("xx-YY"), pcm));
        // These four refusals must give exactly two lines mentioning no voice, because a language
        // that has already been logged is not logged again.
        EXPECT_FALSE(engine->Synthesize(QStringLiteral("hello"), QStringLiteral("xx-yy"), pcm));
        EXPECT_FALSE(engine->Synthesize(QStringLiteral("hello"), QStringLiteral("en;rm -rf"), pcm));
    });
    EXPECT_EQ(lines.filter(QStringLiteral("no voice")).size(), 2) << lines.join(u'\n').toStdString();

    // The null engine has no voices at all. Resetting with nullptr brings back the real engine, as
    // the last check shows.
    SetSpeechEngineForTesting(std::make_shared<TNullSpeechEngine>());
    EXPECT_FALSE(SpeechEngine()->Available(QStringLiteral("en")));
    EXPECT_FALSE(SpeechEngine()->Synthesize(QStringLiteral("hello"), QStringLiteral("en"), pcm));
    SetSpeechEngineForTesting(nullptr);
    EXPECT_TRUE(SpeechEngine()->Available(QStringLiteral("en")));
}

TEST(Speech, SpeechPlaysThroughTheMixerAndStopsMidSentence)
{
    TSpeechPcm pcm;
    ASSERT_TRUE(SpeechEngine()->Synthesize(
        QStringLiteral("This sentence is long enough to be stopped in the middle."), QStringLiteral("en-US"), pcm));
    const QByteArray wav = pcm.ToWav();
    ASSERT_FALSE(wav.isEmpty());
    TAudioMixer mixer;
    const TAudioHandle stream = mixer.CreateStream(wav, false);
    ASSERT_NE(stream, 0u);
    // The stream is decoded in the background, so Length is only final after this wait.
    mixer.WaitForDecoding();
    // The same length once resampled to the mixer's rate.
    const double seconds = AudioBytesToSeconds(mixer.Length(stream));
    EXPECT_NEAR(seconds, pcm.Seconds(), 0.01);
    ASSERT_TRUE(mixer.Play(stream, true));
    // Half a second of interleaved audio: kAudioRate / 2 frames, each with kAudioChannels samples.
    std::vector<int16_t> out(size_t(kAudioRate / 2) * kAudioChannels);
    mixer.Mix(out.data(), kAudioRate / 2);
    EXPECT_GT(Rms(out), 100.0);
    mixer.Stop(stream);
    EXPECT_EQ(mixer.State(stream), TAudioState::Stopped);
    const int64_t stoppedAt = mixer.Position(stream);
    // Mixing half a second moved the position by that much before the stop. A stopped stream keeps
    // its position and mixes only silence.
    EXPECT_NEAR(AudioBytesToSeconds(stoppedAt), 0.5, 0.01);
    mixer.Mix(out.data(), kAudioRate / 2);
    EXPECT_EQ(Rms(out), 0.0);
    EXPECT_EQ(mixer.Position(stream), stoppedAt);
}

TEST(Speech, ABackgroundSynthesisEndsOnTheOwnThreadAndCanBeCancelled)
{
    TSpeechJob job;
    const std::thread::id own = std::this_thread::get_id();
    bool done = false;
    // OnDone must run on the thread that started the job, not on the synthesis thread.
    // PumpEventsUntil runs the event loop that delivers it.
    job.OnDone = [&] {
        EXPECT_EQ(std::this_thread::get_id(), own);
        done = true;
    };
    ASSERT_TRUE(job.Start(QStringLiteral("Good morning."), QStringLiteral("en-US")));
    // A job that is already running refuses a second Start.
    EXPECT_FALSE(job.Start(QStringLiteral("Again."), QStringLiteral("en-US")));
    ASSERT_TRUE(test::PumpEventsUntil([&] { return done; }));
    EXPECT_TRUE(job.Ok());
    EXPECT_GT(job.TakePcm().Seconds(), 0.3);

    // A long text (minutes of speech) stopped at once.
    QString text;
    // Text up to kMaxSpeechChars is minutes of speech, so ending within a second shows that Cancel
    // stopped it early.
    while (text.size() < kMaxSpeechChars)
        text += QStringLiteral("The cat sat on the mat and looked at the bird in the tree. ");
    done = false;
    ASSERT_TRUE(job.Start(text, QStringLiteral("en-US")));
    QElapsedTimer clock;
    clock.start();
    job.Cancel();
    ASSERT_TRUE(test::PumpEventsUntil([&] { return done; }));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_FALSE(job.Ok());
    EXPECT_TRUE(job.TakePcm().Samples.empty());
}

TEST(Speech, AvailabilityKnownBeforeIsAnsweredWhileATextIsBeingSynthesised)
{
    const std::shared_ptr<TSpeechEngine> engine = SpeechEngine();
    ASSERT_TRUE(engine->Available(QStringLiteral("vi-VN")));
    // Minutes of speech keep the engine busy for a while.
    QString text;
    while (text.size() < kMaxSpeechChars)
        text += QStringLiteral("The cat sat on the mat and looked at the bird in the tree. ");
    std::atomic<bool> cancel { false };
    std::atomic<bool> done { false };
    // The worker keeps the engine busy with a long synthesis that the atomic flag can cancel. The
    // 50 ms sleep lets the worker start before the availability query.
    std::thread worker([&] {
        TSpeechPcm pcm;
        engine->Synthesize(text, QStringLiteral("en-US"), pcm, &cancel);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(engine->Available(QStringLiteral("vi-VN")));
    // Answered without waiting for the synthesis to give the engine up.
    EXPECT_FALSE(done.load());
    // Cancelling lets the worker finish, so join returns without waiting out the whole text.
    cancel = true;
    worker.join();
}

} // namespace
} // namespace mirelo::platform
