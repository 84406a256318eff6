/*
 * Tests how the audio sound manager keeps a list of playing items keyed by object and id, and how
 * it reports them through OnPlay, OnStopped and OnForceStop. A fake backend logs each call and
 * keeps stream states that the tests end by hand, so replacement, Check, pause, stop, volume and
 * object-invalidation rules can be traced exactly. Each event is turned into text such as "ended 1
 * 7" and compared as a list. Further suites run the manager over the real mixer of a dummy device
 * held still and pumped by hand, share it between two threads, and check which manager the factory
 * returns.
 */
#include "engine/vx_sound_manager.h"

#include "platform/audio_decoder.h"
#include "platform/audio_device.h"
#include "platform/audio_mixer.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mirelo {
namespace {

using platform::TAudioHandle;
using platform::TAudioState;

// A backend that plays nothing: it writes every call into a log and keeps each
// stream's state, which the test moves on itself (End). Bytes starting with
// "bad" are no sound.
class TFakeBackend final : public platform::TAudioBackend {
public:
    // Each backend call in order, compared as whole lists by the tests.
    QStringList Log;
    // State of each live stream. FreeStream erases a stream, so the map size counts the streams
    // not yet freed.
    std::map<TAudioHandle, TAudioState> States;
    // Makes Play fail without changing the stream's state.
    bool PlayFails = false;

    TAudioHandle CreateStream(const QByteArray& bytes, bool loop) override
    {
        if (bytes.startsWith("bad")) {
            Log << QStringLiteral("create fails");
            return 0;
        }
        // Handles start at 1, so 0 can mean a stream that was not created.
        const TAudioHandle h = FNext++;
        States[h] = TAudioState::Stopped;
        // For example "create 1 abc loop" for the bytes "abc" played looping.
        Log << QStringLiteral("create %1 %2%3").arg(h).arg(QString::fromLatin1(bytes), loop ? " loop" : "");
        return h;
    }
    void FreeStream(TAudioHandle h) override
    {
        States.erase(h);
        Log << QStringLiteral("free %1").arg(h);
    }
    bool Play(TAudioHandle h, bool restart) override
    {
        Log << QStringLiteral("play %1%2").arg(h).arg(restart ? " restart" : "");
        if (PlayFails)
            return false;
        States[h] = TAudioState::Playing;
        return true;
    }
    void Stop(TAudioHandle h) override
    {
        Log << QStringLiteral("stop %1").arg(h);
        States[h] = TAudioState::Stopped;
    }
    void Pause(TAudioHandle h) override
    {
        Log << QStringLiteral("pause %1").arg(h);
        // Only a playing stream becomes paused, so a stream that ended meanwhile stays Stopped and
        // a resume passes it by.
        if (States[h] == TAudioState::Playing)
            States[h] = TAudioState::Paused;
    }
    TAudioState State(TAudioHandle h) const override
    {
        auto it = States.find(h);
        // An unknown handle, including 0, reads as Stopped.
        return it == States.end() ? TAudioState::Stopped : it->second;
    }
    // Every call that reaches the backend is logged, which shows which volume changes were passed
    // on.
    void SetVolume(TAudioHandle h, float v) override { Log << QStringLiteral("volume %1 %2").arg(h).arg(v); }
    void SetLoop(TAudioHandle, bool) override {}
    int64_t Length(TAudioHandle) const override { return 0; }
    int64_t Position(TAudioHandle) const override { return 0; }
    bool SetPosition(TAudioHandle, int64_t) override { return false; }

    // Simulates a stream reaching its end, which the manager only notices at its next Check.
    void End(TAudioHandle h) { States[h] = TAudioState::Stopped; }

private:
    TAudioHandle FNext = 1;
};

// Objects are only compared, never used: any distinct addresses do.
TVXObjBase* Obj(int n)
{
    // Eight static cells give eight distinct addresses, so n must be 0 to 7.
    static std::array<char, 8> cells {};
    return reinterpret_cast<TVXObjBase*>(&cells[size_t(n)]);
}

class SoundManagerTest : public testing::Test {
protected:
    // An empty sound folder, since these tests never play files.
    SoundManagerTest()
        : manager(backend, QString())
    {
        manager.OnStopped = [this](TVXObjBase* o, int32_t id) { events << Event("ended", o, id); };
        manager.OnPlay = [this](TVXObjBase* o, int32_t id) { events << Event("played", o, id); };
        manager.OnForceStop = [this](TVXObjBase* o, int32_t id) { events << Event("stopped", o, id); };
    }
    // Maps an address back to its index, or "none". For example, Event("ended", Obj(1), 7) gives
    // "ended 1 7", and an empty what gives " 1 7", which callers trim.
    static QString Event(const char* what, TVXObjBase* o, int32_t id)
    {
        int n = -1;
        for (int i = 0; i < 8; ++i)
            n = Obj(i) == o ? i : n;
        return QStringLiteral("%1 %2 %3").arg(what, n < 0 ? QStringLiteral("none") : QString::number(n)).arg(id);
    }
    // "obj:id" of every item in list order.
    QStringList Items() const
    {
        QStringList out;
        TVXAudioSoundManager::TItemInfo info;
        // ItemInfo returns false past the last item, which ends the loop.
        for (int i = 0; manager.ItemInfo(i, info); ++i)
            out << Event("", info.Obj, info.ID).trimmed();
        return out;
    }
    TAudioHandle StreamAt(int i) const
    {
        TVXAudioSoundManager::TItemInfo info;
        // Handle of the item at i, or 0 when there is none.
        return manager.ItemInfo(i, info) ? info.Stream : 0;
    }
    TFakeBackend backend;
    TVXAudioSoundManager manager;
    QStringList events;
};

// Play creates a stream with the loop flag, starts it with a restart, reports OnPlay and adds one
// item.
TEST_F(SoundManagerTest, PlayCopiesTheBytesStartsAFreshStreamAndReportsIt)
{
    QByteArray bytes("abc");
    EXPECT_TRUE(manager.Play(bytes, Obj(1), 7, true));
    bytes[0] = 'X'; // the caller's buffer is its own
    EXPECT_EQ(backend.Log, QStringList({ "create 1 abc loop", "play 1 restart" }));
    EXPECT_EQ(events, QStringList { "played 1 7" });
    EXPECT_EQ(Items(), QStringList { "1 7" });
}

// The five plays leave 1:1, 1:2, none:2, 2:2 and 1:3. A new sound removes the same object's item
// with the same id, or with id 0 all of that object's items reported last first, and it is
// appended at the end. An item with no object never replaces another.
TEST_F(SoundManagerTest, ANewSoundReplacesTheObjectsSoundsByIdOrAllForIdZero)
{
    struct Case {
        const char* Name;
        int NewObj; // -1: no object
        int32_t NewId;
        QStringList Ended;
        QStringList Left;
    };
    const std::vector<Case> cases {
        { "same object and id, wherever it stands", 1, 2, { "ended 1 2" }, { "1 1", "none 2", "2 2", "1 3", "1 2" } },
        { "id 0 takes all of the object's sounds", 1, 0, { "ended 1 3", "ended 1 2", "ended 1 1" },
            { "none 2", "2 2", "1 0" } },
        { "another id leaves them", 1, 4, {}, { "1 1", "1 2", "none 2", "2 2", "1 3", "1 4" } },
        { "no object replaces nothing", -1, 2, {}, { "1 1", "1 2", "none 2", "2 2", "1 3", "none 2" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeBackend b;
        TVXAudioSoundManager m(b, QString());
        QStringList ended;
        m.OnStopped = [&](TVXObjBase* o, int32_t id) { ended << Event("ended", o, id); };
        m.Play("s", Obj(1), 1, false);
        m.Play("s", Obj(1), 2, false);
        m.Play("s", nullptr, 2, false);
        m.Play("s", Obj(2), 2, false);
        m.Play("s", Obj(1), 3, false);
        m.Play("s", c.NewObj < 0 ? nullptr : Obj(c.NewObj), c.NewId, false);
        EXPECT_EQ(ended, c.Ended);
        QStringList left;
        TVXAudioSoundManager::TItemInfo info;
        for (int i = 0; m.ItemInfo(i, info); ++i)
            left << Event("", info.Obj, info.ID).trimmed();
        EXPECT_EQ(left, c.Left);
    }
}

// The "bad" item has no stream but stays listed. Check does not report it, although its handle 0
// reads as Stopped.
TEST_F(SoundManagerTest, CheckReportsEndedSoundsOnlyAndNeverOnesThatDidNotStart)
{
    manager.Play("a", Obj(1), 1, false);
    manager.Play("bad", Obj(2), 2, false);
    manager.Play("c", nullptr, 3, false);
    EXPECT_EQ(Items().size(), 3) << "an item that did not start stays";
    events.clear();
    manager.Check();
    EXPECT_TRUE(events.isEmpty());

    backend.End(StreamAt(0));
    backend.End(StreamAt(2));
    manager.Check();
    // Ended items are reported last first and removed from the list.
    EXPECT_EQ(events, QStringList({ "ended none 3", "ended 1 1" }));
    EXPECT_EQ(Items(), QStringList { "2 2" });
}

// Pause pauses every stream and Resume plays them without a restart, so a paused sound goes on
// where it stood.
TEST_F(SoundManagerTest, PausedSoundsAreNotEndedAndResumeWhereTheyStood)
{
    manager.Play("a", Obj(1), 1, false);
    manager.Play("b", Obj(2), 1, false);
    backend.Log.clear();
    // The scene runs no Check while it is paused.
    manager.Pause();
    manager.Resume();
    manager.Check();
    EXPECT_TRUE(events.filter("ended").isEmpty());
    EXPECT_EQ(backend.Log, QStringList({ "pause 1", "pause 2", "play 1", "play 2" }));
    // Only paused streams resume: one that ended meanwhile is not restarted.
    manager.Pause();
    // Item 1 (the "b" sound) ends while paused, so only stream 1 is played again.
    backend.End(StreamAt(1));
    backend.Log.clear();
    manager.Resume();
    EXPECT_EQ(backend.Log, QStringList { "play 1" });
}

// Forced stops report through OnForceStop with id 0, while StopAllWithNotify reports each item's
// real id through OnStopped. Items with no object are left out of StopAll's events but are still
// removed.
TEST_F(SoundManagerTest, StopCommandsReportThroughForceStopAndFreeTheStreams)
{
    // Every case starts from the list none:1, 2:1, 1:0 (looping), 1:1, 1:2.
    struct Case {
        const char* Name;
        std::function<void(TVXAudioSoundManager&)> Call;
        QStringList Events;
        QStringList Left;
    };
    const QStringList three1 { "stopped 1 0", "stopped 1 0", "stopped 1 0" };
    const std::vector<Case> cases {
        { "by object and id, also when nothing matched",
            [](auto& m) {
                // Reports the object even when no item matched, as Obj(3) shows.
                m.Stop(Obj(1), 2);
                m.Stop(Obj(3), 9);
            },
            { "stopped 1 0", "stopped 3 0" }, { "none 1", "2 1", "1 0", "1 1" } },
        { "by object and id 0 is no wildcard", [](auto& m) { m.Stop(Obj(1), 0); }, { "stopped 1 0" },
            { "none 1", "2 1", "1 1", "1 2" } },
        { "by object: one event a sound", [](auto& m) { m.Stop(Obj(1)); }, three1, { "none 1", "2 1" } },
        { "all: owned sounds reported, last first", [](auto& m) { m.StopAll(); }, three1 + QStringList { "stopped 2 0" },
            {} },
        { "all without events", [](auto& m) { m.StopAllNonNotify(); }, {}, {} },
        { "all without loop takes looping sounds too", [](auto& m) { m.StopAllWithoutLoop(); },
            three1 + QStringList { "stopped 2 0" }, {} },
        { "all with notify reports every sound as ended", [](auto& m) { m.StopAllWithNotify(); },
            { "ended 1 2", "ended 1 1", "ended 1 0", "ended 2 1", "ended none 1" }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeBackend b;
        TVXAudioSoundManager m(b, QString());
        m.Play("s", nullptr, 1, false);
        m.Play("s", Obj(2), 1, false);
        m.Play("s", Obj(1), 0, true);
        m.Play("s", Obj(1), 1, false);
        m.Play("s", Obj(1), 2, false);
        QStringList got;
        // OnPlay is never set on this manager, so only the command's events are collected.
        m.OnStopped = [&](TVXObjBase* o, int32_t id) { got << Event("ended", o, id); };
        m.OnForceStop = [&](TVXObjBase* o, int32_t id) { got << Event("stopped", o, id); };
        c.Call(m);
        QStringList left;
        TVXAudioSoundManager::TItemInfo info;
        for (int i = 0; m.ItemInfo(i, info); ++i)
            left << Event("", info.Obj, info.ID).trimmed();
        EXPECT_EQ(got, c.Events);
        EXPECT_EQ(left, c.Left);
        // Every removed item's stream was freed, leaving exactly one state per listed item.
        EXPECT_EQ(b.States.size(), size_t(left.size())) << "stopped sounds free their streams";
    }
}

// The volume is clamped to 0 to 200 and sent to the stream as a fraction, but only when it
// changes. 250 and 200 both give 2, so the second call sends nothing. 49.6 reaches the stream as
// 0.5 and -3 as 0. Id 3 has no item, so nothing is sent.
TEST_F(SoundManagerTest, VolumeIsClampedAndOnlyChangesReachTheStream)
{
    manager.Play("a", Obj(1), 1, false);
    manager.Play("b", Obj(1), 2, false);
    backend.Log.clear();
    manager.SetVolume(Obj(1), 2, 250.0f);
    manager.SetVolume(Obj(1), 2, 200.0f);
    manager.SetVolume(Obj(1), 2, 49.6f);
    manager.SetVolume(Obj(1), 2, -3.0f);
    manager.SetVolume(Obj(1), 3, 10.0f);
    EXPECT_EQ(backend.Log, QStringList({ "volume 2 2", "volume 2 0.5", "volume 2 0" }));
    TVXAudioSoundManager::TItemInfo info;
    ASSERT_TRUE(manager.ItemInfo(1, info));
    EXPECT_EQ(info.Volume, 0);
}

// Invalidating an object detaches its items, which play on with no owner. A later sound for the
// same address therefore matches nothing and is appended.
TEST_F(SoundManagerTest, AnInvalidObjectsSoundsPlayOnAndEndWithoutOwner)
{
    manager.Play("a", Obj(1), 4, false);
    manager.Play("b", Obj(2), 4, false);
    manager.ObjectInvalid(Obj(1));
    manager.Play("c", Obj(1), 4, false); // a new object at the same address replaces nothing
    EXPECT_EQ(Items(), QStringList({ "none 4", "2 4", "1 4" }));
    events.clear();
    backend.End(StreamAt(0));
    manager.Check();
    EXPECT_EQ(events, QStringList { "ended none 4" });
}

// The handler calls Play from inside Check. Check reports last first, so 2:1 ends and 2:2 starts
// before 1:1 ends and 1:2 starts.
TEST_F(SoundManagerTest, HandlersMayCallTheManagerAgain)
{
    // An ended sound's handler starts the next one, as an OnSoundEnd script does.
    manager.OnStopped = [this](TVXObjBase* o, int32_t id) {
        events << Event("ended", o, id);
        if (id < 3)
            manager.Play("next", o, id + 1, false);
    };
    manager.Play("a", Obj(1), 1, false);
    manager.Play("b", Obj(2), 1, false);
    backend.End(StreamAt(0));
    backend.End(StreamAt(1));
    manager.Check();
    EXPECT_EQ(Items(), QStringList({ "2 2", "1 2" }));
    // Stream 0 now belongs to 2:2, whose end starts 2:3.
    backend.End(StreamAt(0));
    manager.Check();
    EXPECT_EQ(Items(), QStringList({ "1 2", "2 3" }));
}

// Play returns false when the backend cannot start or the bytes are empty, and raises no event.
// One item for 1:1 remains.
TEST_F(SoundManagerTest, AFailingStartIsNoPlayEvent)
{
    backend.PlayFails = true;
    EXPECT_FALSE(manager.Play("a", Obj(1), 1, false));
    EXPECT_FALSE(manager.Play(QByteArray(), Obj(1), 1, false));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(Items(), QStringList { "1 1" });
}

// Names are looked up inside the sound folder, ignoring case and accepting backslashes; a full
// path inside that folder is accepted too. Names leading outside it, missing files, folders and
// the empty name play nothing and add no item.
TEST(SoundManagerFiles, PlayFileFindsNamesInTheSoundFolderOnly)
{
    platform::TTempFolder temp;
    ASSERT_TRUE(temp.Valid());
    const QString sounds = temp.Path() + "/Sounds";
    const QString secret = temp.Path() + "/private";
    QDir().mkpath(sounds + "/Voices");
    QDir().mkpath(secret);
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(sounds + "/Voices/Hello.wav", "hello");
    write(secret + "/key.wav", "secret");

    struct Case {
        QString Name;
        bool Plays;
    };
    const std::vector<Case> cases {
        { "Voices/Hello.wav", true },
        { "voices\\HELLO.WAV", true },
        { sounds + "/Voices/Hello.wav", true },
        { "../private/key.wav", false },
        { secret + "/key.wav", false },
        { "Voices/missing.wav", false },
        { "Voices", false },
        { "", false },
    };
    for (const Case& c : cases) {
        TFakeBackend b;
        TVXAudioSoundManager m(b, sounds);
        EXPECT_EQ(m.PlayFile(c.Name, Obj(1), 1, false), c.Plays) << qUtf8Printable(c.Name);
        EXPECT_EQ(m.Count(), c.Plays ? 1 : 0) << qUtf8Printable(c.Name);
        // The file's contents are what reach the stream.
        if (c.Plays)
            EXPECT_EQ(b.Log.value(0), "create 1 hello");
    }
}

// The manager over the real mixer of the (dummy) audio device, whose callback
// is held so that the test moves the sound on by pumping the mixer.
class SoundManagerOnDevice : public testing::TestWithParam<platform::TSoundFileKind> {
protected:
    // The device is kept from running, so the mixer moves on only when Pump calls Mix and
    // positions are exact.
    void SetUp() override
    {
        ASSERT_EQ(platform::InitAudio(), 0);
        ASSERT_TRUE(platform::StartAudioOutput());
        platform::SharedAudioDevice()->SetRunning(false);
        mixer = platform::SharedAudio();
        manager = std::make_unique<TVXAudioSoundManager>(*mixer, QString());
        manager->OnStopped = [this](TVXObjBase* o, int32_t id) { events << SoundManagerTest_Event("ended", o, id); };
        manager->OnPlay = [this](TVXObjBase* o, int32_t id) { events << SoundManagerTest_Event("played", o, id); };
        manager->OnForceStop = [this](TVXObjBase* o, int32_t id) { events << SoundManagerTest_Event("stopped", o, id); };
    }
    void TearDown() override
    {
        manager.reset();
        platform::ShutdownAudio();
    }
    // Only Obj(1) is used here, and any other object prints as "?".
    static QString SoundManagerTest_Event(const char* what, TVXObjBase* o, int32_t id)
    {
        return QStringLiteral("%1 %2 %3").arg(what).arg(o == Obj(1) ? "1" : "?").arg(id);
    }
    // A tenth of a second of a square tone.
    static QByteArray Tone(platform::TSoundFileKind kind)
    {
        // 4410 stereo frames at 44100 Hz is 0.1 s; the sign flips every 40 frames.
        std::vector<int16_t> s;
        for (int i = 0; i < 4410; ++i) {
            const int16_t v = int16_t((i / 40) % 2 ? 12000 : -12000);
            s.push_back(v);
            s.push_back(v);
        }
        return platform::EncodeSound(s, 2, 44100, kind);
    }
    TAudioHandle Current() const
    {
        TVXAudioSoundManager::TItemInfo info;
        return manager->ItemInfo(manager->Count() - 1, info) ? info.Stream : 0;
    }
    void Pump(int frames)
    {
        // Two 16-bit samples for each stereo frame.
        std::vector<int16_t> out(size_t(frames) * 2);
        mixer->Mix(out.data(), frames);
    }
    platform::TAudioMixer* mixer = nullptr;
    std::unique_ptr<TVXAudioSoundManager> manager;
    QStringList events;
};

TEST_P(SoundManagerOnDevice, PlaysPausesSeeksLoopsAndStopsWithTheRightEvents)
{
    const QByteArray bytes = Tone(GetParam());
    ASSERT_FALSE(bytes.isEmpty()) << "libsndfile cannot write this kind";

    ASSERT_TRUE(manager->Play(bytes, Obj(1), 5, false));
    EXPECT_EQ(events, QStringList { "played 1 5" });
    mixer->WaitForDecoding();
    const TAudioHandle h = Current();
    // Lengths are in bytes: 4410 frames × 2 channels × 2 bytes for WAV. The decoded MP3 and Ogg
    // lengths differ, so only a lower bound is checked.
    const int64_t length = mixer->Length(h);
    if (GetParam() == platform::TSoundFileKind::Wav)
        EXPECT_EQ(length, 4410 * 4);
    else
        EXPECT_GT(length, 4000 * 4);

    Pump(1000);
    // 1000 frames × 4 bytes.
    EXPECT_EQ(mixer->Position(h), 4000);
    manager->Check();
    EXPECT_EQ(events.size(), 1);

    // (The scene runs no Check while it is paused.)
    manager->Pause();
    Pump(1000);
    EXPECT_EQ(mixer->Position(h), 4000);
    EXPECT_EQ(mixer->State(h), TAudioState::Paused);
    manager->Resume();
    manager->Check();
    EXPECT_EQ(events.size(), 1) << "a resumed sound has not ended";
    Pump(10);
    // Ten more frames after the resume: 4000 + 40.
    EXPECT_EQ(mixer->Position(h), 4040);

    // Seeks to 100 frames before the end; after 50 frames, 200 bytes are left, and the next 200
    // frames pass the end.
    ASSERT_TRUE(mixer->SetPosition(h, length - 400));
    Pump(50);
    EXPECT_EQ(mixer->Position(h), length - 200);
    manager->Check();
    EXPECT_EQ(events.size(), 1);
    Pump(200);
    manager->Check();
    EXPECT_EQ(events, QStringList({ "played 1 5", "ended 1 5" }));
    EXPECT_EQ(manager->Count(), 0);
    // The ended item's stream was freed from the mixer too.
    EXPECT_EQ(mixer->StreamCount(), 0);

    // A looping sound runs past its end until it is stopped.
    events.clear();
    ASSERT_TRUE(manager->Play(bytes, Obj(1), 6, true));
    mixer->WaitForDecoding();
    const TAudioHandle loop = Current();
    // Pumping the whole length plus 100 frames wraps a looping stream to 100 × 4 = 400 bytes.
    Pump(int(mixer->Length(loop) / 4) + 100);
    EXPECT_EQ(mixer->Position(loop), 400);
    manager->Check();
    manager->Stop(Obj(1), 6);
    // A stop reports through OnForceStop with id 0, and a looping sound never gave an ended event.
    EXPECT_EQ(events, QStringList({ "played 1 6", "stopped 1 0" }));
    EXPECT_EQ(mixer->StreamCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SoundManagerOnDevice,
    testing::Values(platform::TSoundFileKind::Wav, platform::TSoundFileKind::Mp3, platform::TSoundFileKind::Ogg),
    [](const auto& info) {
        switch (info.param) {
        case platform::TSoundFileKind::Wav: return std::string("Wav");
        case platform::TSoundFileKind::Mp3: return std::string("Mp3");
        case platform::TSoundFileKind::Ogg: return std::string("Ogg");
        }
        return std::string("Other");
    });

// The device runs here, so sounds can end on their own while both threads use the manager.
TEST(SoundManagerThreads, AScriptThreadAndTheFrameLoopShareTheManager)
{
    // A script body on its own thread starts and stops sounds while the frame
    // loop checks, pauses and resumes, and the running device mixes.
    ASSERT_EQ(platform::InitAudio(), 0);
    {
        TVXAudioSoundManager manager(*platform::SharedAudio(), QString());
        std::atomic<int> ended { 0 };
        manager.OnStopped = [&](TVXObjBase*, int32_t) { ++ended; };
        // 400 samples is 200 stereo frames, a short sound that ends quickly.
        const QByteArray wav = platform::EncodeSound(std::vector<int16_t>(400, 300), 2, 44100, platform::TSoundFileKind::Wav);
        std::thread script([&] {
            for (int i = 0; i < 200; ++i) {
                manager.Play(wav, Obj(i % 3), i % 4, i % 5 == 0);
                if (i % 7 == 0)
                    manager.Stop(Obj(i % 3));
                if (i % 11 == 0)
                    manager.SetVolume(Obj(1), 1, float(i));
            }
        });
        for (int i = 0; i < 200; ++i) {
            manager.Check();
            if (i % 9 == 0) {
                manager.Pause();
                manager.Resume();
            }
            if (i % 13 == 0)
                manager.ObjectInvalid(Obj(2));
        }
        script.join();
        // Removes whatever is still listed after the thread has joined, reporting each item.
        manager.StopAllWithNotify();
        EXPECT_EQ(manager.Count(), 0);
        EXPECT_GT(ended.load(), 0);
    }
    // Waits for the mixer's decoding to settle before counting its streams.
    platform::SharedAudio()->WaitForDecoding();
    EXPECT_EQ(platform::SharedAudio()->StreamCount(), 0);
    platform::ShutdownAudio();
}

// With audio shut down the factory returns a manager that does not play; after InitAudio it
// returns the audio manager.
TEST(SoundManagerFactory, GivesTheAudioManagerOnlyWhileSoundOutputRuns)
{
    platform::ShutdownAudio();
    auto silent = MakeSoundManager(QString());
    EXPECT_EQ(dynamic_cast<TVXAudioSoundManager*>(silent.get()), nullptr);
    EXPECT_FALSE(silent->Play("RIFF", nullptr, 1, false));
    ASSERT_EQ(platform::InitAudio(), 0);
    auto real = MakeSoundManager(QString());
    EXPECT_NE(dynamic_cast<TVXAudioSoundManager*>(real.get()), nullptr);
    real.reset();
    platform::ShutdownAudio();
}

} // namespace
} // namespace mirelo
