// The speech object: the text clean-up, one utterance from Active to its one
// OnSoundEnd (played, stopped, changed, nothing to say, no voice), its codes
// and settings, clone and saved record; then the real engine and mixer: English
// and Vietnamese sentences are heard, and stopping mid-sentence ends them.

#include "objects/vx_speech.h"

#include "base/data_string_list.h"
#include "engine/property_codes.h"
#include "engine/testing/recording_sound_manager.h"
#include "engine/testing/test_kind.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"
#include "engine/vx_sound_manager.h"
#include "graphics/vx_context.h"
#include "objects/object_kinds.h"
#include "platform/audio_mixer.h"
#include "platform/speech.h"
#include "platform/stream.h"
#include "script/macro_runner.h"
#include "support/fake_speech_engine.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace mirelo {
namespace {

using TCall = testing::TRecordingSoundManager::TCallKind;

// The table fixes what CleanSpeechText hands to the voice. Straight and curly quotes at the ends
// go, and leading quotes and blanks are peeled together (third case), while a blank just inside a
// closing quote stays (second case). Text made only of quotes becomes empty. Mr., Mrs. and Ms.
// lose their dot only in that capitalisation and before a space, so the all-capital form, the
// no-space form and a final "Ms." keep it. Curly apostrophes inside words become straight, a
// leading one is dropped, and Vietnamese letters pass untouched.
TEST(CleanSpeechText, QuotesTitlesAndBlanksAsTheVoiceWantsThem)
{
    // Text is the input and Said the expected result, both UTF-16 literals so each escape is one
    // code unit.
    const struct {
        const char16_t* Text;
        const char16_t* Said;
    } cases[] = {
        {u"\u201CGood morning!\u201D", u"Good morning!"},
        {u"\"Good morning! \u201D", u"Good morning! "},
        {u" \t' \u2018Hello'\r\n", u"Hello"},
        {u"\u201B\u2019\u201D", u""},
        {u"Mr. Smith and Mrs. Brown met Ms. Green.", u"Mr Smith and Mrs Brown met Ms Green."},
        {u"MR. SMITH, Mr.Smith", u"MR. SMITH, Mr.Smith"},
        {u"Mrs. Mr. Ms.", u"Mrs Mr Ms."},
        {u"Don\u2019t stop, it\u2019s fine", u"Don't stop, it's fine"},
        {u"It\u2019s", u"It's"},
        {u"\u2019Tis", u"Tis"},
        {u"Xin ch\u00E0o c\u00E1c em.", u"Xin ch\u00E0o c\u00E1c em."},
        {u"", u""},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.Text);
        // The trace prints the input with any failure, since one test walks every case.
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(CleanSpeechText(text), QString::fromUtf16(c.Said));
    }
}

using test::TFakeSpeechEngine;

// OnSoundEnd of the object named %1 counts in Tag and keeps $SoundID in TagFloat.
QString CountEnds(const QString& name)
{
    // QString::arg fills every %1 with the same name, so for "S" the script reads S.Tag := S.Tag +
    // 1 and S.TagFloat := $SoundID. Tests read Tag as the number of ends reported and TagFloat as
    // the identifier of the last one.
    return QStringLiteral("%1.Tag := %1.Tag + 1\n%1.TagFloat := $SoundID").arg(name);
}

// A speech object of that name in the scene, read from a record whose
// language is the one given, so that its voice is that language's.
TVXObjSpeech* AddSpeech(TVXScene& scene, const QString& name, const QString& language = TVXObjSpeech::DefaultLanguage)
{
    TVXObjSpeech made;
    made.FName = name;
    made.FLanguage = language;
    // Writing FLanguage on an object already made does not change its voice, as the stopping test
    // shows. So the object is written to a record and read back through the scene, and the object
    // read is the one added.
    TMemoryStream stream(testing::RecordOf(made));
    auto* s = static_cast<TVXObjSpeech*>(scene.AddObject(scene.ReadAnObject(stream, SceneFile::Version)));
    // Only the end slot gets a script: EventSlotOfCode maps ecSoundEnd to its slot. AnalyzeMacros
    // is called after the macro is set, the order every helper here uses.
    s->SetEventMacro(EventSlotOfCode(ecSoundEnd), s->CompileMacroText(CountEnds(name)));
    s->AnalyzeMacros();
    return s;
}

// Each test starts with the fake engine installed, a recording sound manager that logs calls
// instead of playing, scripts enabled, and one speech object named S whose end count is in FTag.
class Speech : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterObjectKinds();
        // The engine goes in before S is read, so S is made while the fake is the platform's
        // engine.
        platform::SetSpeechEngineForTesting(engine);
        scene.SetScriptRunner(&DefaultMacroRunner());
        scene.EnableExecuteCode = true;
        auto manager = std::make_unique<testing::TRecordingSoundManager>();
        sounds = manager.get();
        scene.SetSoundManager(std::move(manager));
        speech = AddSpeech(scene, QStringLiteral("S"));
    }
    // The engine is a platform-wide setting, so it is cleared after each test rather than left
    // pointing at this fixture's fake.
    void TearDown() override { platform::SetSpeechEngineForTesting(nullptr); }

    void Run(const QString& script) { ExecuteMacroText(scene, nullptr, script); }

    // Starts speaking the text and waits until its sound plays.
    bool SpeakUntilSounding(const QString& text)
    {
        // Counting the Play calls made so far lets the wait look only for a new one, so the helper
        // also works after earlier utterances.
        const size_t plays = sounds->CallsOf(TCall::Play).size();
        speech->SetInfo(text);
        speech->SetActive(true);
        // Answers false when no new Play call comes within the pump's limit.
        return test::PumpEventsUntil([&] { return sounds->CallsOf(TCall::Play).size() > plays; });
    }

    double Read(uint16_t code)
    {
        // Starts at -1 so that a code answering something other than a number also shows in the
        // value, not only in the failed kind check.
        double number = -1;
        QString text;
        TVXObjBase* object = nullptr;
        EXPECT_EQ(speech->GetValue(code, number, text, object), TValueKind::Number);
        return number;
    }

    // Shared with the platform through SetUp, and made before SetUp runs because members are
    // initialised first.
    std::shared_ptr<TFakeSpeechEngine> engine = std::make_shared<TFakeSpeechEngine>();
    TVXScene scene;
    testing::TRecordingSoundManager* sounds = nullptr;
    TVXObjSpeech* speech = nullptr;
};

TEST_F(Speech, AnUtterancePlaysAsTheObjectsSoundAndEndsInOneOnSoundEnd)
{
    // The identifier 7.4 comes back as 7, both in the Play call and in $SoundID. The quoted,
    // titled text reaches the engine in the form CleanSpeechText leaves it.
    Run(QStringLiteral("S.Identifier := 7.4\nS.Text := \"\u201CHi, Mr. Lee\u2019s class!\u201D\"\nS.Active := 1"));
    EXPECT_TRUE(speech->Active());
    // Ready and Playing both read 1 straight after activation, before any sound exists, so Playing
    // covers the utterance from Active on, synthesis included.
    EXPECT_EQ(Read(pcReady), 1);
    EXPECT_EQ(Read(pcPlaying), 1);
    ASSERT_TRUE(test::PumpEventsUntil([&] { return !sounds->Playing.empty(); }));
    // The fake logs each request as the text, a bar and the voice language. S was made with the
    // default language and is heard as en-US.
    EXPECT_EQ(engine->Said(), QStringList {QStringLiteral("Hi, Mr Lee's class!|en-US")});
    const auto plays = sounds->CallsOf(TCall::Play);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].Obj, speech);
    EXPECT_EQ(plays[0].ID, 7);
    EXPECT_FALSE(plays[0].Loop);
    // The synthesised sound reaches Play as the bytes of a RIFF file, played once, under the
    // object and its identifier.
    EXPECT_TRUE(plays[0].Bytes.startsWith("RIFF"));
    EXPECT_TRUE(speech->FSounding);
    EXPECT_EQ(Read(pcPlaying), 1);
    // Writing Playing changes nothing.
    Run(QStringLiteral("S.Playing := 0\nS.Ready := 0"));
    EXPECT_EQ(Read(pcPlaying), 1);

    TVXDibContext context(8, 8);
    speech->Action(context);
    // A frame alone does not end the utterance while its sound plays; the end waits for the sound
    // manager.
    EXPECT_EQ(speech->FTag, 0);
    // Finish(0) ends the first sound the recording manager holds as playing. That runs OnSoundEnd
    // once, with $SoundID 7, and leaves the object inactive and no longer sounding.
    sounds->Finish(0);
    EXPECT_EQ(speech->FTag, 1);
    EXPECT_EQ(speech->FTagFloat, 7);
    EXPECT_FALSE(speech->Active());
    EXPECT_FALSE(speech->FSounding);
    EXPECT_EQ(Read(pcPlaying), 0);
    // The poll has nothing more to report.
    speech->Action(context);
    // A condition that never holds makes the pump run to its limit of 50, giving any late callback
    // time to arrive before the count is read again.
    test::PumpEventsUntil([] { return false; }, 50);
    EXPECT_EQ(speech->FTag, 1);
}

TEST_F(Speech, EveryWayOfStoppingEndsTheUtteranceOnce)
{
    // Synthesizing marks the cases where the fake engine is held, so the stop comes before any
    // sound exists; the other cases stop a sound already playing.
    struct TCase {
        const char* Name;
        std::function<void()> Stop;
        bool Synthesizing;
    };
    const std::vector<TCase> cases = {
        {"inactive while sounding", [this] { Run(QStringLiteral("S.Active := 0")); }, false},
        {"inactive while synthesising", [this] { Run(QStringLiteral("S.Active := 0")); }, true},
        {"stop command", [this] { scene.StopSoundOf(speech); }, false},
        {"new text", [this] { Run(QStringLiteral("S.Text := \"Other\"")); }, false},
        {"new text while synthesising", [this] { Run(QStringLiteral("S.Text := \"Other\"")); }, true},
        {"new language", [this] { Run(QStringLiteral("S.Language := \"vi-VN\"")); }, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // FTag and the text are reset on each pass because the previous case reported an end and
        // may have written new text.
        speech->FTag = 0;
        speech->SetInfo(QStringLiteral("Hello"));
        // Hold keeps the fake engine from completing the request, leaving the utterance in
        // synthesis.
        engine->Hold = c.Synthesizing;
        const size_t plays = sounds->CallsOf(TCall::Play).size();
        speech->SetActive(true);
        if (!c.Synthesizing)
            ASSERT_TRUE(test::PumpEventsUntil([&] { return !sounds->Playing.empty(); }));
        // Every stop reports the end at once, without pumping events: FTag is 1 straight after the
        // call.
        c.Stop();
        EXPECT_EQ(speech->FTag, 1);
        EXPECT_FALSE(speech->Active());
        EXPECT_EQ(Read(pcPlaying), 0);
        EXPECT_TRUE(sounds->Playing.empty());
        // Nothing further: no late sound, no second end.
        engine->Hold = false;
        TVXDibContext context(8, 8);
        test::PumpEventsUntil([] { return false; }, 50);
        speech->Action(context);
        EXPECT_EQ(speech->FTag, 1);
        if (c.Synthesizing)
            EXPECT_EQ(sounds->CallsOf(TCall::Play).size(), plays);
    }
    // The last case wrote only the language, so the text is the Hello set at the top of that pass
    // and FLanguage keeps the vi-VN it wrote.
    EXPECT_EQ(speech->Info(), QStringLiteral("Hello"));
    EXPECT_EQ(speech->FLanguage, QStringLiteral("vi-VN"));
    // The voice stays the one the object was made with.
    ASSERT_TRUE(SpeakUntilSounding(QStringLiteral("Again")));
    EXPECT_EQ(engine->Said().back(), QStringLiteral("Again|en-US"));
    // FLanguage reads vi-VN while VoiceLanguage stays en-US: a script write to Language ends the
    // utterance and changes the field, but not the voice.
    EXPECT_EQ(speech->VoiceLanguage(), QStringLiteral("en-US"));
}

TEST_F(Speech, UnchangedTextOrLanguageLeavesTheUtteranceAlone)
{
    ASSERT_TRUE(SpeakUntilSounding(QStringLiteral("Hello")));
    // Both writes carry the values already held, Hello and en-US, so neither counts as a change:
    // the utterance goes on and no end is reported.
    Run(QStringLiteral("S.Text := \"Hello\"\nS.Language := \"en-US\""));
    EXPECT_TRUE(speech->Active());
    EXPECT_EQ(speech->FTag, 0);
}

TEST_F(Speech, NothingToSayOrNoVoice)
{
    // A blank text: inactive, no report, nothing synthesised.
    Run(QStringLiteral("S.Text := \" \"\nS.Active := 1"));
    EXPECT_FALSE(speech->Active());
    EXPECT_EQ(speech->FTag, 0);
    EXPECT_TRUE(engine->Said().isEmpty());

    // No voice for the language, or no engine at all: the end at once.
    TVXObjSpeech* silent = AddSpeech(scene, QStringLiteral("T"), QStringLiteral("xx-YY"));
    silent->SetInfo(QStringLiteral("Hello"));
    silent->SetActive(true);
    EXPECT_FALSE(silent->Active());
    // Unlike the blank text above, an object with text but no voice for xx-YY does report its end,
    // inside SetActive itself.
    EXPECT_EQ(silent->FTag, 1);

    // The null engine leaves S with no voice. Its end also comes inside SetActive, and nothing
    // reaches the sound manager.
    platform::SetSpeechEngineForTesting(std::make_shared<platform::TNullSpeechEngine>());
    speech->SetInfo(QStringLiteral("Hello"));
    speech->SetActive(true);
    EXPECT_FALSE(speech->Active());
    EXPECT_EQ(speech->FTag, 1);
    EXPECT_TRUE(sounds->CallsOf(TCall::Play).empty());

    // A sound manager that plays nothing: the end as soon as the text is ready.
    platform::SetSpeechEngineForTesting(engine);
    // With PlayResult false the recording manager answers that the sound did not play.
    sounds->PlayResult = false;
    speech->SetActive(true);
    // S already reported one end in the null-engine case, so this one shows as FTag 2. Events are
    // pumped because synthesis completes through them. No new text is set, so the earlier Hello is
    // spoken.
    ASSERT_TRUE(test::PumpEventsUntil([&] { return speech->FTag == 2; }));
    EXPECT_FALSE(speech->Active());
}

TEST_F(Speech, AnObjectMadeActiveWithoutSpeakingReportsTheEndOnItsNextFrame)
{
    // Writing FActive directly bypasses SetActive, so the object is active with no utterance
    // started. The first frame reports the end and clears Active; the second finds nothing left to
    // report.
    speech->FActive = true;
    TVXDibContext context(8, 8);
    speech->Action(context);
    EXPECT_FALSE(speech->Active());
    EXPECT_EQ(speech->FTag, 1);
    speech->Action(context);
    EXPECT_EQ(speech->FTag, 1);
}

TEST_F(Speech, AnObjectFreedWhileSpeakingIsHeardNoMore)
{
    engine->Hold = true;
    speech->SetInfo(QStringLiteral("Hello"));
    speech->SetActive(true);
    // DeleteThis only marks the object; FreeMarkedObjects frees it while the fake engine still
    // holds the request.
    scene.DeleteThis(speech);
    scene.FreeMarkedObjects();
    engine->Hold = false;
    test::PumpEventsUntil([] { return false; }, 50);
    // Once Hold is released and events pumped, the completed synthesis for the freed object never
    // reaches Play. FTag is not read because the object is gone.
    EXPECT_TRUE(sounds->CallsOf(TCall::Play).empty());
}

TEST_F(Speech, SettingsCloneAndSavedRecord)
{
    // FLanguage is written directly, so S keeps its en-US voice; the clone and the read-back
    // objects below take their voice from this field.
    speech->FLanguage = QStringLiteral("vi-VN");
    speech->FSoundID = 4;
    speech->SetInfo(QStringLiteral("Xin chào"));
    // Properties are lines ending in a carriage return, and the language comes last as Lang.
    EXPECT_TRUE(speech->PropertiesToText().endsWith(QStringLiteral("\rLang:vi-VN\r")));

    TDataStringList list;
    speech->GetPropsToList(list);
    TDataStringList base;
    TVXObjBase().GetPropsToList(base);
    // The speech object adds four entries after everything the base object lists, in this order;
    // GetData gives each entry's property code.
    ASSERT_EQ(list.Count(), base.Count() + 4);
    const int32_t listed[] = {pcIdentifier, pcLanguage, pcText, pcReady};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(list.GetData(base.Count() + i), listed[i]);
    double number = 0;
    QString text;
    TVXObjBase* object = nullptr;
    // Text and language answer as text values, not numbers.
    EXPECT_EQ(speech->GetValue(pcText, number, text, object), TValueKind::Text);
    EXPECT_EQ(text, QStringLiteral("Xin chào"));
    EXPECT_EQ(speech->GetValue(pcLanguage, number, text, object), TValueKind::Text);
    EXPECT_EQ(text, QStringLiteral("vi-VN"));

    // A clone: inactive, the identifier and the language (for its voice too).
    speech->FActive = true;
    std::unique_ptr<TVXObjBase> copy = scene.CreateNewFrom(speech);
    auto* clone = dynamic_cast<TVXObjSpeech*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(clone->Active());
    // The clone keeps the identifier 4 and gets a vi-VN voice, unlike S itself.
    EXPECT_EQ(clone->FSoundID, 4);
    EXPECT_EQ(clone->VoiceLanguage(), QStringLiteral("vi-VN"));
    EXPECT_EQ(clone->Style(), kind::Speech);

    // Read back: inactive whatever the text says, the voice of the language read.
    const QByteArray record = testing::RecordOf(*speech);
    // One record is taken while active and one after, and both must read back to the same inactive
    // record.
    speech->FActive = false;
    const QByteArray inactive = testing::RecordOf(*speech);
    for (const QByteArray& bytes : {record, inactive}) {
        TMemoryStream stream(bytes);
        std::unique_ptr<TVXObjBase> back = scene.ReadAnObject(stream, SceneFile::Version);
        auto* loaded = dynamic_cast<TVXObjSpeech*>(back.get());
        ASSERT_NE(loaded, nullptr);
        EXPECT_FALSE(loaded->Active());
        EXPECT_EQ(loaded->VoiceLanguage(), QStringLiteral("vi-VN"));
        // The identifier reads back as 0 although S had 4, yet the loaded object's record equals
        // S's. So the identifier is not part of the record, while the clone above does carry it.
        EXPECT_EQ(loaded->FSoundID, 0);
        EXPECT_EQ(loaded->Info(), QStringLiteral("Xin chào"));
        EXPECT_EQ(testing::RecordOf(*loaded), inactive);
    }

    // Saving the whole scene to a file and loading it into a fresh scene gives S the same record
    // as writing the object alone.
    test::TempFolder folder;
    const QString path = folder.File(QStringLiteral("speech.gmf"));
    ASSERT_TRUE(scene.SaveToFile(path));
    TVXScene again;
    ASSERT_TRUE(again.LoadFromFile(path));
    auto* saved = dynamic_cast<TVXObjSpeech*>(again.GetObjectName(QStringLiteral("S")));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(testing::RecordOf(*saved), inactive);
}

// The real engine and the real mixer, moved on by hand.
class HeardSpeech : public ::testing::Test {
protected:
    // No engine is set for testing here, unlike in Speech, so speaking uses the engine the
    // platform itself provides, and sounds go through a real mixer.
    void SetUp() override
    {
        RegisterObjectKinds();
        scene.SetScriptRunner(&DefaultMacroRunner());
        scene.EnableExecuteCode = true;
        auto manager = std::make_unique<TVXAudioSoundManager>(mixer, QString());
        sounds = manager.get();
        scene.SetSoundManager(std::move(manager));
    }

    // Makes the object speak and waits until its sound is decoded in the mixer.
    bool Speak(TVXObjSpeech* speech, const QString& text)
    {
        speech->SetInfo(text);
        speech->SetActive(true);
        // The long limit allows for real synthesis; the wait ends when the manager holds exactly
        // one sound.
        if (!test::PumpEventsUntil([&] { return sounds->Count() == 1; }, 30000))
            return false;
        mixer.WaitForDecoding();
        return true;
    }

    // Mixes up to seconds of sound, a frame's worth at a time, each followed
    // by the scene's per-frame checks, stopping early when the end has been
    // reported if untilEnd; answers the seconds mixed and the level heard.
    std::pair<double, double> Play(TVXObjSpeech* speech, double seconds, bool untilEnd = true)
    {
        constexpr int kFrames = 1323; // 30 ms at 44.1 kHz
        // Two values per frame, so each Mix call fills 2 × 1323 = 2646 of them.
        std::vector<int16_t> buffer(size_t(2 * kFrames));
        TVXDibContext context(8, 8);
        double sum = 0;
        int64_t samples = 0;
        int32_t steps = 0;
        // With untilEnd the loop stops at the first end report. Either way it stops once the
        // seconds mixed reach the limit. For example, 0.5 s gives 17 steps, since 16 × 0.03 = 0.48
        // is still below it.
        while (!(untilEnd && speech->FTag > 0) && steps * 0.03 < seconds) {
            mixer.Mix(buffer.data(), kFrames);
            for (int16_t s : buffer)
                sum += double(s) * s;
            samples += int64_t(buffer.size());
            ++steps;
            sounds->Check();
            speech->Action(context);
        }
        // The level is the root mean square, sqrt(sum / samples), or 0 when nothing was mixed; an
        // all-silent mix also gives exactly 0.
        return {steps * 0.03, samples ? std::sqrt(sum / double(samples)) : 0};
    }

    // Declared before the scene, so it is destroyed after the scene and after the sound manager
    // the scene owns, which was built on it.
    platform::TAudioMixer mixer;
    TVXScene scene;
    TVXAudioSoundManager* sounds = nullptr;
};

TEST_F(HeardSpeech, EnglishAndVietnameseSentencesAreHeardForAPlausibleTimeAndEndOnce)
{
    const struct {
        const char* Name;
        const char* Language;
        const char* Text;
        double MinSeconds, MaxSeconds;
    } cases[] = {
        {"En", "en-US", "Hello children. Today we will learn the names of ten animals.", 2.0, 8.0},
        {"Vi", "vi-VN", "Xin chào các em. Hôm nay chúng ta học tên của mười con vật.", 2.0, 8.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        // Each sentence gets its own object, named for its case and made with that case's
        // language, so its voice is that language's.
        TVXObjSpeech* speech = AddSpeech(scene, QString::fromLatin1(c.Name), QString::fromLatin1(c.Language));
        ASSERT_TRUE(Speak(speech, QString::fromUtf8(c.Text)));
        // Up to 20 s is mixed, stopping at the first end. The seconds answered are the heard
        // length, expected between 2 and 8, and a level above 300 on the 16-bit scale means speech
        // rather than silence.
        const auto [seconds, level] = Play(speech, 20);
        EXPECT_EQ(speech->FTag, 1);
        EXPECT_GE(seconds, c.MinSeconds);
        EXPECT_LE(seconds, c.MaxSeconds);
        EXPECT_GT(level, 300.0);
        EXPECT_FALSE(speech->Active());
        // Mixing 0.3 s more without stopping at the end shows there is no second OnSoundEnd.
        Play(speech, 0.3, false);
        EXPECT_EQ(speech->FTag, 1);
    }
}

TEST_F(HeardSpeech, StoppingMidSentenceEndsIt)
{
    TVXObjSpeech* speech = AddSpeech(scene, QStringLiteral("S"));
    ASSERT_TRUE(Speak(speech, QStringLiteral("This sentence is long enough to be stopped before it is over, surely.")));
    // Half a second in, the sentence is still going, so the stop below comes mid-sentence.
    Play(speech, 0.5);
    ASSERT_EQ(speech->FTag, 0);
    // The end is reported inside SetActive, and the sound leaves the manager at once.
    speech->SetActive(false);
    EXPECT_EQ(speech->FTag, 1);
    EXPECT_EQ(sounds->Count(), 0);
    const auto [seconds, level] = Play(speech, 1, false);
    // A second of mix after the stop is all zeros: nothing of the sentence is left in the mixer.
    EXPECT_EQ(level, 0);
    EXPECT_EQ(speech->FTag, 1);
}

} // namespace
} // namespace mirelo
