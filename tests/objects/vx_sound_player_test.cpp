// The sound player: its property text and record, the script properties with
// their clamps and read defaults, the range text, cues (one per check),
// OnStopped once per stop and Playing while paused, on the recording sound
// manager with an output of our own whose clock the test moves; and one run
// on the real mixer behind the dummy audio device, where cue scripts must run
// at the byte positions the mixer has reached.

#include "objects/vx_sound_player.h"

#include "base/data_string_list.h"
#include "engine/property_codes.h"
#include "engine/testing/test_kind.h"
#include "engine/vx_sound_entry.h"
#include "engine/vx_sound_manager.h"
#include "object_scene.h"
#include "platform/audio_device.h"
#include "platform/audio_mixer.h"
#include "platform/stream.h"
#include "sample_scene/sample_scene.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace mirelo {
namespace {

using testing::GetProp;
using testing::SetProp;

using platform::TAudioHandle;
using platform::TAudioState;

// An audio output whose streams are made from the text "len:<ms>" (any other
// bytes are refused) and move only when the test advances the clock.
class TFakeAudio final : public platform::TAudioBackend {
public:
    struct TStream {
        int64_t Length = 0;
        int64_t Pos = 0;
        TAudioState State = TAudioState::Stopped;
    };

    TAudioHandle CreateStream(const QByteArray& bytes, bool) override
    {
        if (!bytes.startsWith("len:"))
            return 0;
        TStream s;
        s.Length = platform::AudioSecondsToBytes(bytes.mid(4).toDouble() / 1000.0);
        Streams[++FNext] = s;
        return FNext;
    }
    void FreeStream(TAudioHandle h) override { Streams.erase(h); }
    bool Play(TAudioHandle h, bool restart) override
    {
        TStream* s = Find(h);
        if (!s)
            return false;
        if (restart)
            s->Pos = 0;
        s->State = TAudioState::Playing;
        return true;
    }
    void Stop(TAudioHandle h) override
    {
        if (TStream* s = Find(h))
            s->State = TAudioState::Stopped;
    }
    void Pause(TAudioHandle h) override
    {
        if (TStream* s = Find(h); s && s->State == TAudioState::Playing)
            s->State = TAudioState::Paused;
    }
    TAudioState State(TAudioHandle h) const override
    {
        const auto it = Streams.find(h);
        return it == Streams.end() ? TAudioState::Stopped : it->second.State;
    }
    void SetVolume(TAudioHandle, float) override {}
    void SetLoop(TAudioHandle, bool) override {}
    int64_t Length(TAudioHandle h) const override
    {
        const auto it = Streams.find(h);
        return it == Streams.end() ? -1 : it->second.Length;
    }
    int64_t Position(TAudioHandle h) const override
    {
        const auto it = Streams.find(h);
        return it == Streams.end() ? -1 : it->second.Pos;
    }
    bool SetPosition(TAudioHandle h, int64_t bytes) override
    {
        TStream* s = Find(h);
        if (!s || bytes > s->Length || RefuseSeek)
            return false;
        s->Pos = bytes;
        return true;
    }

    // Playing streams move on by ms; a stream that reaches its end stops there.
    void Advance(int32_t ms)
    {
        for (auto& [h, s] : Streams) {
            if (s.State != TAudioState::Playing)
                continue;
            s.Pos = std::min(s.Length, s.Pos + platform::AudioSecondsToBytes(ms / 1000.0));
            if (s.Pos >= s.Length)
                s.State = TAudioState::Stopped;
        }
    }
    TStream* Find(TAudioHandle h)
    {
        const auto it = Streams.find(h);
        return it == Streams.end() ? nullptr : &it->second;
    }

    std::map<TAudioHandle, TStream> Streams;
    bool RefuseSeek = false;

private:
    TAudioHandle FNext = 0;
};



// A scene holding the sound entry "tone" of 10 s, with the fake output.
class SoundPlayer : public ::testing::Test {
protected:
    TFakeAudio audio;
    testing::TObjectScene world {[](TVXScene& scene) {
        scene.AddSound(QByteArray("len:10000"))->SoundName = QStringLiteral("tone");
    }};
    TVXObjSoundPlayer* player = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(world.Loaded);
        world.sounds->Backend = &audio;
    }

    // A player of "tone" with these custom events and cues, prepared for play.
    TVXObjSoundPlayer* MakePlayer(const QStringList& cues = {}, bool events = true)
    {
        auto obj = std::make_unique<TVXObjSoundPlayer>();
        obj->FSoundName = QStringLiteral("tone");
        for (const QString& cue : cues)
            obj->SetPropertyFromText(QStringLiteral("Record"), cue);
        TVXObjSoundPlayer* raw = world.Add(std::move(obj), QStringLiteral("P"));
        if (events) {
            raw->SetCustomMacro(TVXObjSoundPlayer::kOnPlay, raw->CompileMacroText(QStringLiteral("Log \"play\"")));
            raw->SetCustomMacro(TVXObjSoundPlayer::kOnStopped, raw->CompileMacroText(QStringLiteral("Log \"stopped\"")));
            raw->AnalyzeMacros();
        }
        // Cues are compiled when the scene starts playing.
        raw->BeforePlay();
        return raw;
    }

    TFakeAudio::TStream& Stream() { return audio.Streams.begin()->second; }

    // One playback check: the clock moves by ms, then ten frames run.
    void Check(int32_t ms)
    {
        audio.Advance(ms);
        world.Frame(TVXObjSoundPlayer::kCheckEvery);
    }
};

TEST_F(SoundPlayer, PropertyTextWritesCuesAndTheRecordRoundTrips)
{
    TVXObjSoundPlayer p;
    p.SetPropertyFromText(QStringLiteral("Filename"), QStringLiteral("sub\\voice.wav"));
    p.SetPropertyFromText(QStringLiteral("SoundName"), QStringLiteral("tone"));
    p.SetPropertyFromText(QStringLiteral("Record"), QStringLiteral("-20\tLog \"a\"\x1bLog \"b\""));
    p.SetPropertyFromText(QStringLiteral("Record"), QStringLiteral("300"));
    p.SetPropertyFromText(QStringLiteral("Record"), QStringLiteral("x\tLog \"c\"\tdropped"));
    p.SetPropertyFromText(QStringLiteral("record"), QStringLiteral("9")); // keys compare with case
    // The file name is kept whole when it comes from the property text.
    EXPECT_EQ(p.FFilename, QStringLiteral("sub\\voice.wav"));
    ASSERT_EQ(p.PosItems().size(), 3u);
    EXPECT_EQ(p.PosItems()[0]->OnPosition, QStringLiteral("Log \"a\"\r\nLog \"b\""));
    EXPECT_EQ(p.PosItems()[2]->Position, 0); // not a number
    EXPECT_EQ(p.PosItems()[2]->OnPosition, QStringLiteral("Log \"c\""));

    const QString text = p.PropertiesToText();
    EXPECT_EQ(text.mid(text.indexOf(QStringLiteral("\rFilename:")) + 1),
              QStringLiteral("Filename:sub\\voice.wav\rSoundName:tone\rRecord:-20\tLog \"a\"\x1bLog \"b\"\r"
                             "Record:300\t\rRecord:0\tLog \"c\"\r"));

    // Reading sorts the cues by position; the sorted player round-trips.
    const QByteArray record = testing::RecordOf(p);
    TMemoryStream stream(record);
    std::unique_ptr<TVXObjBase> read = world.scene.ReadAnObject(stream, SceneFile::Version);
    auto* back = dynamic_cast<TVXObjSoundPlayer*>(read.get());
    ASSERT_NE(back, nullptr);
    std::vector<int64_t> order;
    for (const auto& cue : back->PosItems())
        order.push_back(cue->Position);
    EXPECT_EQ(order, (std::vector<int64_t> {-20, 0, 300}));
    const QByteArray sorted = testing::RecordOf(*back);
    TMemoryStream again(sorted);
    std::unique_ptr<TVXObjBase> second = world.scene.ReadAnObject(again, SceneFile::Version);
    ASSERT_TRUE(second);
    EXPECT_EQ(testing::RecordOf(*second), sorted);
}

TEST_F(SoundPlayer, CuesFarApartSortByTheirWholePositions)
{
    TVXObjSoundPlayer p;
    // Low 32 bits alone would put 2^32 + 1 before 5.
    for (const char* cue : {"4294967297", "5", "-4294967296", "5"})
        p.SetPropertyFromText(QStringLiteral("Record"), QString::fromLatin1(cue));
    TMemoryStream stream(testing::RecordOf(p));
    auto read = world.scene.ReadAnObject(stream, SceneFile::Version);
    auto* back = dynamic_cast<TVXObjSoundPlayer*>(read.get());
    ASSERT_NE(back, nullptr);
    std::vector<int64_t> order;
    for (const auto& cue : back->PosItems())
        order.push_back(cue->Position);
    EXPECT_EQ(order, (std::vector<int64_t> {-4294967296LL, 5, 5, 4294967297LL}));
}

TEST_F(SoundPlayer, ScriptPropertiesClampAndReadTheirDefaults)
{
    TVXObjSoundPlayer* p = MakePlayer({}, false);
    // Closed: range settings are ignored; everything reads 0.
    SetProp(p, pcPlayFrom, 2500);
    SetProp(p, pcPlayTo, 4000);
    for (uint16_t code : {pcPlayFrom, pcPlayTo, pcPosition, pcLength, pcPlaying, pcReady, pcPausing})
        EXPECT_EQ(GetProp(p, code), 0) << code;
    // Pausing while nothing plays does nothing.
    SetProp(p, pcPausing, 1);
    EXPECT_EQ(GetProp(p, pcPausing), 0);

    p->OpenSound();
    ASSERT_TRUE(p->Ready());
    EXPECT_EQ(GetProp(p, pcReady), 1);
    EXPECT_EQ(GetProp(p, pcLength), 10000);
    const struct {
        uint16_t Code;
        double Value;
        double Read;
    } cases[] = {
        {pcPlayFrom, 2500, 2500},
        {pcPlayFrom, 2500.5, 2500}, // halves to even
        {pcPlayFrom, 20000, 10000}, // kept within the length
        {pcPlayFrom, -1, 10000},    // compared unsigned: a negative is beyond the length
        {pcPlayTo, 4000.6, 4001},
        {pcPlayTo, -300, 10000},
        {pcPosition, 1234.4, 1234},
    };
    for (const auto& c : cases) {
        SetProp(p, c.Code, c.Value);
        EXPECT_EQ(GetProp(p, c.Code), c.Read) << c.Code << " := " << c.Value;
    }
    // Filename: a script keeps the file-name part only.
    p->SetValue(pcFilename, 0, QStringLiteral("dir\\sub/x.wav"), nullptr);
    EXPECT_EQ(p->FFilename, QStringLiteral("x.wav"));
    double number = 0;
    QString text;
    TVXObjBase* object = nullptr;
    EXPECT_EQ(p->GetValue(pcFilename, number, text, object), TValueKind::Text);
    EXPECT_EQ(text, QStringLiteral("x.wav"));
    // Text is written only.
    EXPECT_EQ(p->GetValue(pcText, number, text, object), TValueKind::Number);

    TDataStringList listed;
    p->GetPropsToList(listed);
    TDataStringList base;
    TVXObjBase().GetPropsToList(base);
    std::vector<int32_t> codes;
    for (int32_t i = base.Count(); i < listed.Count(); ++i)
        codes.push_back(listed.GetData(i));
    EXPECT_EQ(codes, (std::vector<int32_t> {pcPosition, pcLength, pcPlayFrom, pcPlayTo, pcPlaying, pcReady, pcPausing,
                                            pcText, pcSoundName}));
}

TEST_F(SoundPlayer, ARefusedPositionIsLogged)
{
    TVXObjSoundPlayer* p = MakePlayer({}, false);
    p->OpenSound();
    audio.RefuseSeek = true;
    SetProp(p, pcPosition, 500);
    ASSERT_EQ(world.TakeSaid(), QStringList {QStringLiteral("Cannot set position for P sound player.")});
}

TEST_F(SoundPlayer, OneCuePerCheckThenOnPosChangedWithThePosition)
{
    // Sorted, as a scene file gives them.
    TVXObjSoundPlayer* sorted = MakePlayer({QStringLiteral("-20\tLog \"early\""), QStringLiteral("100\tLog \"cue 100\""),
                                            QStringLiteral("200\tLog \"cue 200\"")});
    sorted->SetCustomMacro(TVXObjSoundPlayer::kOnPosChanged,
                           sorted->CompileMacroText(QStringLiteral("Log \"at \" + STR($Position)")));
    sorted->AnalyzeMacros();

    SetProp(sorted, pcActive, 1);
    EXPECT_EQ(world.TakeSaid(), QStringList {QStringLiteral("play")});
    EXPECT_EQ(sorted->CurrentCue(), 0);
    // Nine frames are no check.
    world.Frame(9);
    EXPECT_TRUE(world.TakeSaid().isEmpty());
    audio.Advance(300);
    world.Frame();
    // All three cues are behind: one fires per check.
    EXPECT_EQ(world.TakeSaid(), (QStringList {"early", "at 300"}));
    Check(0);
    EXPECT_EQ(world.TakeSaid(), (QStringList {"cue 100", "at 300"}));
    Check(300);
    EXPECT_EQ(world.TakeSaid(), (QStringList {"cue 200", "at 600"}));
    EXPECT_EQ(sorted->CurrentCue(), -1);
    Check(300);
    EXPECT_EQ(world.TakeSaid(), (QStringList {"at 900"}));
}

TEST_F(SoundPlayer, RangeTextPlaysTheRangeOnceAndStopsAtItsEnd)
{
    TVXObjSoundPlayer* p = MakePlayer();
    // Before the sound is open the text does nothing.
    SetProp(p, pcText, 0, QStringLiteral("a:1000-2000"));
    EXPECT_FALSE(p->Active());
    SetProp(p, pcActive, 1);
    EXPECT_EQ(world.TakeSaid(), QStringList {"play"});
    for (const char* ignored : {"no colon 1500-4200", "label:1500", "   "}) {
        SetProp(p, pcText, 0, QString::fromLatin1(ignored));
        EXPECT_EQ(p->StartPos(), 0u) << ignored;
        EXPECT_TRUE(world.TakeSaid().isEmpty()) << ignored;
    }
    SetProp(p, pcText, 0, QStringLiteral("  Sentence 2:1500-4200 "));
    EXPECT_EQ(world.TakeSaid(), (QStringList {"stopped", "play"}));
    EXPECT_EQ(p->StartPos(), 1500u);
    EXPECT_EQ(p->EndPos(), 4200u);
    EXPECT_EQ(Stream().Pos, platform::AudioSecondsToBytes(1.5));
    // The same range again while it plays does not restart it (case ignored).
    SetProp(p, pcText, 0, QStringLiteral("other label:1500-4200"));
    EXPECT_TRUE(world.TakeSaid().isEmpty());
    Check(2000); // at 3500
    EXPECT_TRUE(p->Active());
    Check(800); // at 4300, past the range end
    EXPECT_EQ(world.TakeSaid(), QStringList {"stopped"});
    EXPECT_FALSE(p->Active());
    EXPECT_FALSE(p->MediaPlaying());
    EXPECT_EQ(Stream().State, TAudioState::Stopped);
    world.Frame(30);
    EXPECT_TRUE(world.TakeSaid().isEmpty());
}

TEST_F(SoundPlayer, OnStoppedFiresOncePerStop)
{
    TVXObjSoundPlayer* p = MakePlayer();
    // The end of the sound.
    SetProp(p, pcActive, 1);
    Check(9000);
    EXPECT_TRUE(p->Active());
    Check(2000);
    EXPECT_EQ(world.TakeSaid(), (QStringList {"play", "stopped"}));
    EXPECT_FALSE(p->Active());
    world.Frame(30);
    EXPECT_TRUE(world.TakeSaid().isEmpty());

    // A stop command, then the stream found at its end: one report.
    SetProp(p, pcPosition, 0);
    SetProp(p, pcActive, 1);
    world.scene.StopSoundOf(p);
    EXPECT_EQ(world.TakeSaid(), (QStringList {"play", "stopped"}));
    EXPECT_TRUE(p->Active()); // a stop leaves the flag
    Stream().Pos = Stream().Length;
    world.Frame(20);
    EXPECT_TRUE(world.TakeSaid().isEmpty());
    EXPECT_FALSE(p->Active());

    // Close while playing reports once and closes; closing again reports nothing.
    SetProp(p, pcActive, 1);
    world.scene.executeClear(p);
    world.scene.executeClear(p);
    EXPECT_EQ(world.TakeSaid(), (QStringList {"play", "stopped"}));
    EXPECT_FALSE(p->Ready());
    EXPECT_FALSE(p->Active());
    EXPECT_TRUE(audio.Streams.empty());

    // Destroying a playing player reports nothing and frees its stream.
    SetProp(p, pcActive, 1);
    world.TakeSaid();
    world.scene.DeleteThis(p);
    world.Frame();
    EXPECT_TRUE(world.TakeSaid().isEmpty());
    EXPECT_TRUE(audio.Streams.empty());
}

TEST_F(SoundPlayer, PlayingReadsOneWhilePausedAndThePauseHoldsThePosition)
{
    TVXObjSoundPlayer* p = MakePlayer({}, false);
    SetProp(p, pcActive, 1);
    audio.Advance(1000);
    SetProp(p, pcPausing, 1);
    EXPECT_EQ(GetProp(p, pcPausing), 1);
    EXPECT_EQ(GetProp(p, pcPlaying), 1);
    audio.Advance(1000);
    EXPECT_EQ(GetProp(p, pcPosition), 1000);
    // The application going to the background and back.
    world.scene.Resume();
    EXPECT_EQ(GetProp(p, pcPausing), 0);
    world.scene.Pause();
    EXPECT_EQ(GetProp(p, pcPausing), 1);
    SetProp(p, pcPausing, 0);
    audio.Advance(500);
    EXPECT_EQ(GetProp(p, pcPosition), 1500);
    // Resume while not paused does nothing.
    SetProp(p, pcPausing, 0);
    EXPECT_EQ(Stream().State, TAudioState::Playing);
}

TEST_F(SoundPlayer, AStoredActiveFlagOpensNothingUntilSwitchedOn)
{
    TVXObjSoundPlayer* p = MakePlayer();
    p->SetPropertyFromText(QStringLiteral("Active"), QStringLiteral("1"));
    EXPECT_TRUE(p->Active());
    world.Frame(30);
    EXPECT_FALSE(p->Ready());
    EXPECT_TRUE(audio.Streams.empty());
    // Switching on, although the flag reads true already, opens and plays.
    SetProp(p, pcActive, 1);
    EXPECT_TRUE(p->MediaPlaying());
    EXPECT_EQ(world.TakeSaid(), QStringList {"play"});
    // An unknown sound name leaves it closed and off.
    TVXObjSoundPlayer* q = MakePlayer({}, false);
    q->FSoundName = QStringLiteral("nothing");
    SetProp(q, pcActive, 1);
    EXPECT_FALSE(q->Active());
    EXPECT_FALSE(q->Ready());
}

TEST_F(SoundPlayer, WithoutAnOutputThePlayerNeverBecomesReady)
{
    world.sounds->Backend = nullptr;
    TVXObjSoundPlayer* p = MakePlayer();
    SetProp(p, pcActive, 1);
    EXPECT_FALSE(p->Active());
    EXPECT_TRUE(world.TakeSaid().isEmpty());
}

TEST_F(SoundPlayer, ACloneStartsClosedWithCopiedCues)
{
    TVXObjSoundPlayer* p = MakePlayer({QStringLiteral("50\tLog \"c\"")});
    SetProp(p, pcActive, 1);
    auto* copy = dynamic_cast<TVXObjSoundPlayer*>(world.scene.NewFrom(p));
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->Ready());
    EXPECT_FALSE(copy->MediaPlaying());
    EXPECT_EQ(copy->FSoundName, QStringLiteral("tone"));
    ASSERT_EQ(copy->PosItems().size(), 1u);
    EXPECT_NE(copy->PosItems()[0]->macroPosition, nullptr);
    EXPECT_NE(copy->GetCustomMacroIndex(TVXObjSoundPlayer::kOnStopped), nullptr);
}

// The real mixer behind the dummy device: the callback is held, so the test
// moves the mixer by whole frames and knows the byte position exactly.
TEST(SoundPlayerMixer, CueScriptsRunAtTheMixersBytePositions)
{
    if (platform::InitAudio() != 0 || !platform::SharedAudio() || !platform::SharedAudioDevice())
        GTEST_SKIP() << "no audio device, not even the dummy one";
    platform::SharedAudioDevice()->SetRunning(false);
    platform::TAudioMixer& mixer = *platform::SharedAudio();

    testing::TObjectScene world([](TVXScene& scene) {
        scene.AddSound(sample::ToneWav(1000, 440))->SoundName = QStringLiteral("tone");
    });
    ASSERT_TRUE(world.Loaded);
    world.scene.SetSoundManager(MakeSoundManager(QString()));
    world.scene.BindSoundNotifications();
    auto obj = std::make_unique<TVXObjSoundPlayer>();
    obj->FSoundName = QStringLiteral("tone");
    obj->SetPropertyFromText(QStringLiteral("Record"), QStringLiteral("250\tLog \"quarter\""));
    obj->SetPropertyFromText(QStringLiteral("Record"), QStringLiteral("500\tLog \"half\""));
    TVXObjSoundPlayer* p = world.Add(std::move(obj), QStringLiteral("P"));
    p->SetCustomMacro(TVXObjSoundPlayer::kOnStopped, p->CompileMacroText(QStringLiteral("Log \"stopped\"")));
    p->AnalyzeMacros();
    p->BeforePlay();

    p->SetValue(pcActive, 1, {}, nullptr);
    ASSERT_TRUE(p->MediaPlaying());
    mixer.WaitForDecoding();
    // One second (the resampling may leave a frame out).
    EXPECT_NEAR(p->Length(), 1000, 1);
    std::vector<int16_t> buffer;
    const auto mix = [&](int frames) {
        buffer.assign(size_t(frames) * 2, 0);
        mixer.Mix(buffer.data(), frames);
    };
    const auto check = [&] { world.Frame(TVXObjSoundPlayer::kCheckEvery); };

    mix(44100 / 4 - 1); // one frame short of 250 ms
    check();
    EXPECT_TRUE(world.TakeSaid().isEmpty());
    EXPECT_EQ(p->Position(), 249);
    mix(1);
    check();
    EXPECT_EQ(world.TakeSaid(), QStringList {"quarter"});
    mix(44100 / 4 - 2);
    check();
    EXPECT_TRUE(world.TakeSaid().isEmpty());
    mix(2);
    check();
    EXPECT_EQ(world.TakeSaid(), QStringList {"half"});
    mix(44100);
    check();
    EXPECT_EQ(world.TakeSaid(), QStringList {"stopped"});
    EXPECT_FALSE(p->Active());
    world.scene.DeleteThis(p);
    world.Frame();
    platform::SharedAudioDevice()->SetRunning(true);
}

} // namespace
} // namespace mirelo
