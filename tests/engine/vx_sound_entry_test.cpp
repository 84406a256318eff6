// Sound entries: the stored record, loading on use and the scene's sound queue
// played through a recording sound manager.

#include "engine/sound_manager.h"
#include "engine/testing/recording_sound_manager.h"
#include "engine/testing/test_kind.h"
#include "engine/vx_scene.h"
#include "engine/vx_sound_entry.h"
#include "platform/byte_reader.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

#include <array>

namespace mirelo {

using testing::TRecordingSoundManager;
using testing::TTestKind;
using TCallKind = TRecordingSoundManager::TCallKind;

namespace {

// One sound record: n, the name bytes and a zero byte (n > 0), position,
// size, load-when-used, the bytes.
QByteArray SoundRecord(const QByteArray& name, uint32_t size, uint8_t loadWhenUsed, const QByteArray& bytes)
{
    // Builds a record in the layout the loader reads: a 16-bit name length, then the name bytes
    // and a zero byte only when the name is non-empty, then position, size and the load-when-used
    // flag, then the sound bytes. For "\x01" "Bell" that puts 2 + 5 + 1 = 8 bytes before the
    // position field.
    QByteArray out;
    TByteWriter w(out);
    w.U16(uint16_t(name.size()));
    if (!name.isEmpty()) {
        w.Bytes(name);
        w.U8(0);
    }
    // A loaded entry takes its Position from the stream offset where the sound bytes start, not
    // from this field.
    w.U32(0x12345678); // stored position, never used
    // Size is written apart from the bytes so that damaged records can announce more bytes than
    // actually follow.
    w.U32(size);
    w.U8(loadWhenUsed);
    w.Bytes(bytes);
    return out;
}

// Gives a consistent record whose size field is the true byte count.
QByteArray SoundRecord(const QByteArray& name, uint8_t loadWhenUsed, const QByteArray& bytes)
{
    return SoundRecord(name, uint32_t(bytes.size()), loadWhenUsed, bytes);
}

// A scene with a recording manager.
struct TSoundScene {
    // Owns the sound entries and, after construction, the recording manager.
    TVXScene scene;
    // Not owning: it points at the manager that the scene now holds, and it is only valid until
    // the scene's manager is replaced.
    TRecordingSoundManager* manager = nullptr;

    TSoundScene()
    {
        auto recording = std::make_unique<TRecordingSoundManager>();
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
        manager = recording.get();
        scene.SetSoundManager(std::move(recording));
    }

    // Adds an entry whose bytes are already in memory and not loaded on use, so it can play
    // without a scene file. Returns the scene-owned entry at the last index.
    TSoundEntry* Add(const QString& name, const QByteArray& bytes)
    {
        auto entry = std::make_unique<TSoundEntry>();
        entry->SoundName = name;
        // Setting this before SetBuffer means the bytes stay in memory after each play.
        entry->LoadWhenUsed = false;
        entry->SetBuffer(bytes);
        scene.AppendSoundEntry(std::move(entry));
        return scene.GetSoundEntry(scene.SoundCount() - 1);
    }
};

} // namespace

// A leading byte in the accepted style range (1, 3 and 4 here) becomes the style and is dropped
// from the name. A leading 5 is outside that range, so the style stays 1 and the byte stays in the
// name. Text with no style byte keeps style 1, and empty text gives the name "Sound_".
TEST(SoundEntry, NameTextGivesStyleAndName)
{
    struct TCase {
        QByteArray text;
        uint8_t style;
        QString name;
    };
    const std::array<TCase, 6> cases {{
        {QByteArray("\x01" "Bell"), 1, QStringLiteral("Bell")},
        {QByteArray("\x04" "Drum"), 4, QStringLiteral("Drum")},
        {QByteArray("\x03"), 3, QString()},
        {QByteArray("\x05" "Odd"), 1, QStringLiteral("\x05" "Odd")},
        {QByteArray("Plain"), 1, QStringLiteral("Plain")},
        {QByteArray(), 1, QStringLiteral("Sound_")},
    }};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TVXScene scene;
        // The trailing "Z" shows that loading stops right after the sound bytes. For "\x01" "Bell"
        // the record is 2+5+1+4+4+1 = 17 bytes before "RIFF", so the stream is 22 bytes: it ends
        // at 21 and Position is 22 - 5 = 17.
        TMemoryStream stream(SoundRecord(c.text, 1, QByteArray("RIFF")) + QByteArray("Z"));
        TSoundEntry entry;
        entry.SetParent(&scene);
        entry.LoadFromStream(stream);
        EXPECT_EQ(entry.SoundStyle, c.style);
        EXPECT_EQ(entry.SoundName, c.name);
        EXPECT_EQ(entry.Size, 4u);
        EXPECT_EQ(stream.Position(), stream.Size() - 1);
        EXPECT_EQ(entry.Position, uint32_t(stream.Size() - 5));
    }
}

// Saving writes the style byte in front of the name and converts the name to Windows-1252. A style
// outside the range is written as 1.
TEST(SoundEntry, NameGoesThroughTheEightBitCodePage)
{
    TVXScene scene;
    // While designing, a loaded entry keeps its bytes in memory, so the reloaded entry has a
    // Buffer to compare.
    scene.Designing = true;
    TSoundEntry entry;
    entry.SetParent(&scene);
    entry.SoundStyle = 9; // out of range: written as 1
    // "é" is in Windows-1252; "ơ" (U+01A1) is not and becomes "?".
    entry.SoundName = QStringLiteral("B\u00e9 \u01a1i");
    entry.SetBuffer(QByteArray("data"));
    TMemoryStream stream;
    entry.SaveToStream(stream);
    const QByteArray bytes = stream.Bytes();
    TByteReader reader(bytes);
    // The name text is the style byte plus "Bé ?i": 1 + 5 = 6 bytes, each character taking one
    // byte after conversion.
    EXPECT_EQ(reader.U16(), 6);
    EXPECT_EQ(reader.U8(), 1);

    stream.SetPosition(0);
    TSoundEntry back;
    back.SetParent(&scene);
    back.LoadFromStream(stream);
    EXPECT_EQ(back.SoundStyle, 1);
    EXPECT_EQ(back.SoundName, QStringLiteral("B\u00e9 ?i"));
    EXPECT_EQ(back.Buffer(), QByteArray("data"));
    // Reading from the start finds the bytes at the same offset that the save recorded.
    EXPECT_EQ(back.Position, entry.Position);
}

// Each damaged record must throw EReadError and leave the entry unloaded. The cut-short cases stop
// inside the name (4 of 2+4+1 bytes) and inside the size field (10 of the 13 header bytes). The
// last case sets load-when-used, so the size is checked even though the bytes would not be read
// now.
TEST(SoundEntry, DamagedRecordsAreRefused)
{
    QByteArray longName(256, 'a');
    struct TCase {
        const char* what;
        QByteArray bytes;
    };
    const std::array<TCase, 5> cases {{
        {"n above 255", SoundRecord(longName, 0, QByteArray())},
        {"name cut short", SoundRecord(QByteArray("\x01" "abc"), 0, QByteArray()).left(4)},
        {"fields cut short", SoundRecord(QByteArray("\x01" "a"), 0, QByteArray()).left(10)},
        {"size one past the end", SoundRecord(QByteArray("\x01" "a"), 5, 0, QByteArray("1234"))},
        {"size near 4 GiB", SoundRecord(QByteArray("\x01" "a"), 0xFFFFFFF0u, 1, QByteArray("1234"))},
    }};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TVXScene scene;
        TMemoryStream stream(c.bytes);
        TSoundEntry entry;
        entry.SetParent(&scene);
        EXPECT_THROW(entry.LoadFromStream(stream), EReadError);
        EXPECT_FALSE(entry.IsLoaded());
    }
}

// A lazy entry only notes where its bytes are. ReloadFrom reads them and Play drops them again, so
// they are read once for each play; the "hdr" prefix puts the record at offset 3.
TEST(SoundEntry, LazyEntryReadsItsBytesForEachPlay)
{
    TSoundScene s;
    TMemoryStream file(QByteArray("hdr") + SoundRecord(QByteArray("\x01" "Bell"), 1, QByteArray("WAVE")));
    file.SetPosition(3);
    TSoundEntry entry;
    entry.SetParent(&s.scene);
    entry.LoadFromStream(file);
    EXPECT_FALSE(entry.IsLoaded());

    for (int round = 0; round < 2; ++round) {
        entry.ReloadFrom(file); // what Reload does with the scene's kept-open file
        ASSERT_TRUE(entry.IsLoaded());
        entry.Play(nullptr, 3, false);
        EXPECT_FALSE(entry.IsLoaded());
    }
    // Only the second play is checked in detail; the count shows that each round played.
    const auto plays = s.manager->CallsOf(TCallKind::Play);
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[1].Bytes, QByteArray("WAVE"));
    EXPECT_EQ(plays[1].ID, 3);
    EXPECT_FALSE(plays[1].Loop);

    // Without an open scene file nothing plays.
    entry.Play(nullptr, 3, false);
    EXPECT_EQ(s.manager->CallsOf(TCallKind::Play).size(), 2u);
    // A file that no longer holds the bytes gives none.
    TMemoryStream shorter(QByteArray("hdr") + QByteArray(12, 'x'));
    entry.ReloadFrom(shorter);
    EXPECT_FALSE(entry.IsLoaded());
}

// In both cases the bytes are read when the record is loaded and kept across plays, while the loop
// flag is passed on to each play.
TEST(SoundEntry, AlwaysLoadAndDesigningKeepTheBytes)
{
    struct TCase {
        bool alwaysLoad;
        bool designing;
    };
    constexpr std::array<TCase, 2> cases {{{true, false}, {false, true}}};
    for (const TCase& c : cases) {
        // The designing flag differs between the two cases, so it identifies which case failed.
        SCOPED_TRACE(c.designing);
        TSoundScene s;
        s.scene.AlwaysLoadSoundIntoMemory = c.alwaysLoad;
        s.scene.Designing = c.designing;
        TMemoryStream file(SoundRecord(QByteArray("\x02" "Drum"), 1, QByteArray("OggS")));
        TSoundEntry entry;
        entry.SetParent(&s.scene);
        entry.LoadFromStream(file);
        ASSERT_TRUE(entry.IsLoaded());
        EXPECT_EQ(entry.Buffer(), QByteArray("OggS"));
        entry.Play(nullptr, 1, true);
        entry.Play(nullptr, 1, false);
        EXPECT_TRUE(entry.IsLoaded());
        EXPECT_EQ(s.manager->CallsOf(TCallKind::Play).size(), 2u);
        EXPECT_TRUE(s.manager->CallsOf(TCallKind::Play)[0].Loop);
    }
}

// Stopping any entry stops every sound through one StopAll. Only the entry loaded on use drops its
// bytes, while the in-memory entry keeps them.
TEST(SoundEntry, StopStopsEverySoundAndDropsLazyBytes)
{
    TSoundScene s;
    TSoundEntry* a = s.Add(QStringLiteral("a"), QByteArray("1"));
    TSoundEntry* b = s.Add(QStringLiteral("b"), QByteArray("2"));
    // Set after Add, so b's bytes are already in memory but are treated as loaded on use.
    b->LoadWhenUsed = true;
    TTestKind obj;
    a->Play(&obj, 1, false);
    b->Stop();
    EXPECT_TRUE(s.manager->Playing.empty());
    EXPECT_EQ(s.manager->CallsOf(TCallKind::StopAll).size(), 1u);
    EXPECT_FALSE(b->IsLoaded());
    EXPECT_TRUE(a->IsLoaded());
}

TEST(SoundEntry, SavingNeedsTheBytes)
{
    TVXScene scene;
    TMemoryStream file(SoundRecord(QByteArray("\x01" "x"), 1, QByteArray("abcd")));
    TSoundEntry lazy;
    lazy.SetParent(&scene);
    lazy.LoadFromStream(file);
    TMemoryStream out;
    // No scene file to read them from: refused rather than a record that
    // announces bytes it does not hold.
    EXPECT_THROW(lazy.SaveToStream(out), EWriteError);
    lazy.ReloadFrom(file);
    TMemoryStream saved;
    saved.WriteBytes("pad");
    lazy.SaveToStream(saved);
    // The position is 3 pad bytes, 2 for the length, 3 for "\x01" "x" and its zero byte, and 9 for
    // the position, size and flag fields: 17, where the bytes start.
    EXPECT_EQ(lazy.Position, 3u + 2u + 3u + 9u);
    EXPECT_EQ(saved.Bytes().right(4), QByteArray("abcd"));
}

// Items are queued by index or by a case-insensitive name, and unknown indexes or names add
// nothing. The pass plays the queue from last to first, so A is played after B for the same object
// and id and replaces it.
TEST(SceneSounds, QueuePlaysLastToFirstSoTheFirstQueuedStays)
{
    TSoundScene s;
    TSoundEntry* a = s.Add(QStringLiteral("A"), QByteArray("aa"));
    s.Add(QStringLiteral("B"), QByteArray("bbb"));
    s.Add(QStringLiteral("C"), QByteArray("c"));
    TTestKind one;
    TTestKind two;
    std::vector<std::pair<TVXObjBase*, int32_t>> ended;
    s.manager->OnStopped = [&](TVXObjBase* obj, int32_t id) { ended.emplace_back(obj, id); };

    s.scene.PlaySoundItem(0, &one, 5);
    s.scene.PlaySoundItem(QStringLiteral("b"), &one, 5); // names ignore case
    s.scene.PlaySoundItem(2, &two, 1);
    s.scene.PlaySoundItem(3, &two, 1); // no such entry
    s.scene.PlaySoundItem(QStringLiteral("missing"), &two, 1);
    s.scene.PlaySoundItem(-1, nullptr, 0);
    // A, B and C are queued; index 3, "missing" and -1 were dropped.
    ASSERT_EQ(s.scene.SoundQueue().Count(), 3);

    s.scene.PlayQueuedSounds();
    EXPECT_EQ(s.scene.SoundQueue().Count(), 0);
    const auto plays = s.manager->CallsOf(TCallKind::Play);
    ASSERT_EQ(plays.size(), 3u);
    // The sizes identify the entries: C (1 byte), then B (3 bytes), then A (2 bytes).
    EXPECT_EQ(plays[0].Size, 1);
    EXPECT_EQ(plays[1].Size, 3);
    EXPECT_EQ(plays[2].Size, 2);
    for (const auto& play : plays)
        EXPECT_FALSE(play.Loop);
    // The first queued replaced the second one of the same object and id.
    ASSERT_EQ(s.manager->Playing.size(), 2u);
    EXPECT_EQ(s.manager->Playing[1].Bytes, a->Buffer());
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].first, &one);
    EXPECT_EQ(ended[0].second, 5);
}

// An item whose object was freed after queuing is not played, while an item with no object still
// plays.
TEST(SceneSounds, QueuedSoundOfAFreedObjectIsSkipped)
{
    TSoundScene s;
    s.Add(QStringLiteral("A"), QByteArray("aa"));
    auto doomed = std::make_unique<TTestKind>();
    s.scene.PlaySoundItem(0, doomed.get(), 2);
    s.scene.PlaySoundItem(0, nullptr, 7); // a sound for no object plays
    doomed.reset();
    s.scene.PlayQueuedSounds();
    const auto plays = s.manager->CallsOf(TCallKind::Play);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].Obj, nullptr);
    EXPECT_EQ(plays[0].ID, 7);
}

// A pass plays only the items that were queued when it started. An item queued from OnPlay stays
// for the next pass.
TEST(SceneSounds, SoundsQueuedWhilePlayingWaitForTheNextPass)
{
    TSoundScene s;
    s.Add(QStringLiteral("A"), QByteArray("aa"));
    TTestKind obj;
    int started = 0;
    s.manager->OnPlay = [&](TVXObjBase*, int32_t) {
        // Only the first play queues another item, so the second pass does not queue again.
        if (++started == 1)
            s.scene.PlaySoundItem(0, &obj, 9);
    };
    s.scene.PlaySoundItem(0, &obj, 1);
    s.scene.PlayQueuedSounds();
    EXPECT_EQ(s.manager->CallsOf(TCallKind::Play).size(), 1u);
    EXPECT_EQ(s.scene.SoundQueue().Count(), 1);
    s.scene.PlayQueuedSounds();
    EXPECT_EQ(s.manager->CallsOf(TCallKind::Play).size(), 2u);
}

// StopSound with an object sends one StopObject for it, and with nullptr sends StopAll.
TEST(SceneSounds, StopSoundAndManagerChange)
{
    TSoundScene s;
    TTestKind obj;
    int forced = 0;
    s.manager->OnForceStop = [&](TVXObjBase*, int32_t) { ++forced; };
    s.scene.StopSound(&obj);
    ASSERT_EQ(s.manager->CallsOf(TCallKind::StopObject).size(), 1u);
    EXPECT_EQ(s.manager->CallsOf(TCallKind::StopObject)[0].Obj, &obj);
    s.scene.StopSound(nullptr);
    EXPECT_EQ(s.manager->CallsOf(TCallKind::StopAll).size(), 1u);

    // A new manager keeps the scene's handlers; the old one stops silently.
    auto next = std::make_unique<TRecordingSoundManager>();
    TRecordingSoundManager* second = next.get();
    TRecordingSoundManager* first = s.manager;
    s.scene.SetSoundManager(std::move(next));
    EXPECT_EQ(&s.scene.SoundManager(), second);
    ASSERT_TRUE(second->OnForceStop);
    second->Stop(&obj, 4);
    EXPECT_EQ(forced, 1);
    (void)first; // freed with the change
    // Clearing the manager leaves the scene with a silent manager instead of none.
    s.scene.SetSoundManager(nullptr);
    EXPECT_NE(dynamic_cast<TSilentSoundManager*>(&s.scene.SoundManager()), nullptr);
}

} // namespace mirelo
