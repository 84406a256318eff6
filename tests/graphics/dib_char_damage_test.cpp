// The character player on damaged files, and event handlers that change or
// destroy the player in the middle of a tick.

#include "graphics/dib_char.h"

#include "graphics/dib_char_writer.h"
#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/stream.h"

#include "dib_char_builders.h"
#include "support/test_support.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace mirelo {
namespace {

// Checks that the character player refuses damaged or cut files of every version, and that it
// survives handlers which change or delete it in the middle of a tick. Sample files come from the
// test builder. Small helpers find byte positions inside a gesture's record, so that each damage
// lambda can overwrite one field with PutLE. Every refusal is judged by ExpectRefused, which wants
// exactly one log line and a player left empty and idle. The handler cases install callbacks with
// SetOnCharAction or SetOnNotify, then tick and draw until 40 ticks pass or a handler has reset
// the owning pointer.
constexpr uint32_t kVersions[] = { TDibCharacter::kVersion1, TDibCharacter::kVersion2, TDibCharacter::kVersion3 };

// Builds the nine-gesture sample character in the given version, handing quality on to the
// builder; the tests expect GestureCount 9 from it.
QByteArray SampleFile(uint32_t version, uint16_t quality = 100)
{
    return test::TCharFileBuilder().Build(version, test::SampleCharacterGestures(), quality);
}

// Size of the DEX block at offset.
qsizetype DexSizeAt(const QByteArray& file, qsizetype offset)
{
    // The stream starts at the block, so StoredBlockSize reads that block's own stored size; the
    // result is turned into qsizetype for offset arithmetic.
    TMemoryStream s(file);
    s.SetPosition(offset);
    return qsizetype(TDibObject::StoredBlockSize(s));
}

// Offsets inside the record of gesture g.
qsizetype FirstPictureAt(const QByteArray& file, uint32_t version, int32_t g)
{
    // Skips the fixed record head. In version 3 the body starts with the strip's DEX block, so the
    // first picture is right there; earlier versions keep 2 + 12 bytes before the first frame's
    // picture.
    const qsizetype record = test::RecordAddress(file, g) + TDibCharacter::kRecordHeadSize;
    return version >= TDibCharacter::kVersion3 ? record : record + 2 + 12;
}

qsizetype FrameCountAt(const QByteArray& file, uint32_t version, int32_t g)
{
    // Version 3 keeps the frame count after the strip block, found by adding that block's stored
    // size; earlier versions keep it first in the body, as the first two of the 14 bytes that
    // FirstPictureAt skips.
    const qsizetype record = test::RecordAddress(file, g) + TDibCharacter::kRecordHeadSize;
    return version >= TDibCharacter::kVersion3 ? record + DexSizeAt(file, record) : record;
}

// The trailing length of a gesture that is not the last ("end" follows it).
qsizetype TrailingLengthAt(const QByteArray& file, int32_t g) { return test::RecordAddress(file, g + 1) - 3 - 4; }

// Loads the damaged file and checks the refusal: exactly one log line (all lines are printed if
// not), every accessor back to its empty value, and a tick or forced play afterwards must leave
// the player idle with nothing drawn at (4, 4).
void ExpectRefused(TDibCharacter& c, const QString& file)
{
    const QStringList lines = test::LinesOf([&] { EXPECT_FALSE(c.LoadFromFile(file)); });
    EXPECT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_FALSE(c.Active());
    EXPECT_EQ(c.GestureCount(), 0);
    EXPECT_EQ(c.Header().cfhVersion, 0u);
    EXPECT_EQ(c.CurrentGesture(), nullptr);
    // A refused player must still take calls; these must neither fail nor start anything.
    c.DoAction();
    c.ForcePlay(QStringLiteral("Wave"));
    EXPECT_FALSE(c.Playing());
    EXPECT_EQ(c.AlphaAt(4, 4), 0);
}

// One way to spoil a good file. Apply edits the bytes in place and gets the version, because
// offsets inside records depend on it. StripsOnly marks damage to version-3 strip data, which is
// skipped for earlier versions.
struct TDamage {
    const char* Name;
    std::function<void(QByteArray&, uint32_t version)> Apply;
    bool StripsOnly = false;
};

TEST(DibCharDamage, DamagedHeadersCountsAndOffsetsLoadNothing)
{
    using test::PutLE;
    // Header fields are hit at fixed offsets: the identifier at 0 with its zero at 12, the version
    // at 16, the recorded file size at 36 and the gesture count at 52. The index starts at 54 with
    // 21-byte entries, so 54 + 3 * 21 + 16 is the record offset of entry 3, past its 16-byte name.
    const TDamage damages[] = {
        { "identifier in other letters", [](QByteArray& f, uint32_t) { f[0] = 'd'; } },
        { "identifier without its zero", [](QByteArray& f, uint32_t) { f[12] = 'X'; } },
        { "version 0x00040000", [](QByteArray& f, uint32_t) { PutLE<uint32_t>(f, 16, 0x00040000); } },
        { "version 0", [](QByteArray& f, uint32_t) { PutLE<uint32_t>(f, 16, 0); } },
        { "recorded size one byte more",
            [](QByteArray& f, uint32_t) { PutLE<uint32_t>(f, 36, uint32_t(f.size() + 1)); } },
        { "recorded size one byte less",
            [](QByteArray& f, uint32_t) { PutLE<uint32_t>(f, 36, uint32_t(f.size() - 1)); } },
        { "index past the end of the file", [](QByteArray& f, uint32_t) { PutLE<uint16_t>(f, 52, 0xFFFF); } },
        { "one more gesture in the index than it holds",
            [](QByteArray& f, uint32_t) { PutLE<uint16_t>(f, 52, 10); } },
        { "a record at the end of the file",
            [](QByteArray& f, uint32_t) { PutLE<uint32_t>(f, 54 + 3 * 21 + 16, uint32_t(f.size())); } },
        { "a record past the end of the file",
            [](QByteArray& f, uint32_t) { PutLE<uint32_t>(f, 54 + 3 * 21 + 16, 0xFFFFFFF0u); } },
        { "a record inside the index",
            [](QByteArray& f, uint32_t) { PutLE<uint32_t>(f, 54 + 3 * 21 + 16, 54 + 9 * 21 - 1); } },
        { "a record at offset 0", [](QByteArray& f, uint32_t) { PutLE<uint32_t>(f, 54 + 3 * 21 + 16, 0); } },
        { "a record whose style and names pass the end",
            [](QByteArray& f, uint32_t) { PutLE<uint32_t>(f, 54 + 3 * 21 + 16, uint32_t(f.size() - 20)); } },
        { "frame count of the last gesture past the end",
            [](QByteArray& f, uint32_t v) { PutLE<uint16_t>(f, FrameCountAt(f, v, 8), 0xFFFF); } },
        { "one frame more, into the next record",
            [](QByteArray& f, uint32_t v) { PutLE<uint16_t>(f, FrameCountAt(f, v, 2), 3); } },
        { "trailing block of the last gesture past the end",
            [](QByteArray& f, uint32_t) { PutLE<uint32_t>(f, f.size() - 3 - 4, 0xFFFFFFFFu); } },
        { "trailing block into the next record",
            [](QByteArray& f, uint32_t) { PutLE<uint32_t>(f, TrailingLengthAt(f, 2), 4); } },
        { "picture without its signature",
            [](QByteArray& f, uint32_t v) { PutLE<uint32_t>(f, FirstPictureAt(f, v, 3), 0x0000DE0B); } },
        { "picture block of 2 GB",
            [](QByteArray& f, uint32_t v) { PutLE<uint32_t>(f, FirstPictureAt(f, v, 3) + 14, 0x7FFFFFFF); } },
        { "picture whose plane passes the record",
            [](QByteArray& f, uint32_t v) { PutLE<uint32_t>(f, FirstPictureAt(f, v, 3) + 18, 0x10000); } },
        { "strip whose frame list claims 65535 frames",
            [](QByteArray& f, uint32_t v) {
                // The frame list follows the DEX block: a 24-byte head, then the picture bytes
                // counted at +14 and the plane bytes counted at +18. The frame count sits 18 bytes
                // into the list.
                const qsizetype dex = FirstPictureAt(f, v, 3);
                const qsizetype list
                    = dex + 24 + test::GetLE<uint32_t>(f, dex + 14) + test::GetLE<uint32_t>(f, dex + 18);
                PutLE<uint16_t>(f, list + 18, 0xFFFF);
            },
            true },
    };
    test::TempFolder folder;
    const QString name = folder.File(QStringLiteral("bad.chr"));
    // Every damage is tried on every version, each time on an untouched copy of the good file.
    for (uint32_t version : kVersions) {
        const QByteArray good = SampleFile(version);
        for (const TDamage& d : damages) {
            if (d.StripsOnly && version < TDibCharacter::kVersion3)
                continue;
            SCOPED_TRACE(QStringLiteral("version %1: %2").arg(version >> 16).arg(QLatin1String(d.Name)).toStdString());
            QByteArray bad = good;
            d.Apply(bad, version);
            // Stops a damage that writes the value already there, because then the refusal check
            // would pass on an intact file.
            ASSERT_NE(bad, good);
            folder.Write(QStringLiteral("bad.chr"), bad);
            // A player that held a good file gives it up.
            TDibCharacter c;
            folder.Write(QStringLiteral("good.chr"), good);
            // ASSERT ends the case if the intact file fails to load, since a refusal after that
            // would show nothing.
            ASSERT_TRUE(c.LoadFromFile(folder.File(QStringLiteral("good.chr"))));
            ExpectRefused(c, name);
        }
    }
}

TEST(DibCharDamage, EveryCutOfAFileLoadsNothing)
{
    test::TempFolder folder;
    const QString name = folder.File(QStringLiteral("cut.chr"));
    for (uint32_t version : kVersions) {
        const QByteArray good = SampleFile(version);
        // Every proper prefix must be refused with a single line, from the empty file (length 0)
        // up to one byte short.
        for (qsizetype length = 0; length < good.size(); ++length) {
            SCOPED_TRACE(QStringLiteral("version %1, cut at %2").arg(version >> 16).arg(length).toStdString());
            // As cut, and with the recorded size made to match so that the
            // walk over the records meets the cut.
            for (const QByteArray& cut : { good.left(length), test::WithRecordedSize(good.left(length)) }) {
                // A new file each time: truncating one with unwritten data in
                // it makes some file systems wait for the disk.
                QFile::remove(name);
                folder.Write(QStringLiteral("cut.chr"), cut);
                TDibCharacter c;
                ExpectRefused(c, name);
                // One bad cut tends to fail at many lengths after it; returning at the first
                // failure keeps the output to that one case.
                if (HasFailure())
                    return;
            }
        }
    }
}

TEST(DibCharDamage, AFileThatCannotBeOpenedKeepsWhatWasLoaded)
{
    TDibCharacter c;
    test::TempFolder folder;
    folder.Write(QStringLiteral("c.chr"), SampleFile(TDibCharacter::kVersion1));
    ASSERT_TRUE(c.LoadFromFile(folder.File(QStringLiteral("c.chr"))));
    // A file that does not exist logs nothing, unlike a damaged one, and the load returns false.
    EXPECT_TRUE(test::LinesOf([&] { EXPECT_FALSE(c.LoadFromFile(folder.File(QStringLiteral("none.chr")))); })
            .isEmpty());
    // The failed open leaves the player inactive, yet the nine gestures and the rest pose drawing
    // stay.
    EXPECT_FALSE(c.Active());
    EXPECT_EQ(c.GestureCount(), 9);
    EXPECT_EQ(test::DrawnFrame(c), QStringLiteral("RestPose:1"));
}

TEST(DibCharDamage, AGestureWhosePictureDoesNotDecodeCountsAsNotFound)
{
    QByteArray file = SampleFile(TDibCharacter::kVersion1, 50);
    // The JPEG data of the first frame of "Stop" becomes noise.
    const qsizetype dex = FirstPictureAt(file, TDibCharacter::kVersion1, 8);
    // The picture's byte count is stored at +14 of its DEX block, and its data starts after the
    // 24-byte head. Bytes from index 2 on are replaced with the pattern i * 7; the first two are
    // left as they were.
    const uint32_t pictureBytes = test::GetLE<uint32_t>(file, dex + 14);
    for (uint32_t i = 2; i < pictureBytes; ++i)
        file[dex + 24 + qsizetype(i)] = char(i * 7);
    test::TempFolder folder;
    folder.Write(QStringLiteral("c.chr"), file);
    TDibCharacter c;
    ASSERT_TRUE(c.LoadFromFile(folder.File(QStringLiteral("c.chr"))));
    // Bytes in use at rest, so the check can see that a gesture which fails to decode keeps
    // nothing it loaded.
    const int64_t rest = c.PictureBytesInUse();
    const QStringList lines = test::LinesOf([&] { c.ForcePlay(QStringLiteral("Stop")); });
    // Only the last line is checked for the message, so earlier lines are allowed.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().contains(QStringLiteral("\"Stop\" does not load"))) << lines.last().toStdString();
    EXPECT_FALSE(c.Playing());
    EXPECT_FALSE(c.Active());
    EXPECT_EQ(c.PictureBytesInUse(), rest);
    // The failure belongs to the one gesture: the same player still plays a gesture whose pictures
    // decode.
    c.ForcePlay(QStringLiteral("Bow"));
    EXPECT_TRUE(c.Playing());
    EXPECT_TRUE(c.Active());
}

TEST(DibCharDamage, WhatAPlayerKeepsLoadedIsCapped)
{
    test::TempFolder folder;
    // More names to keep loaded than a player keeps: the first ones load, one
    // line says where it stopped.
    TCharFileData many;
    // The gestures have no frames and no strip, so only the number of names matters here.
    many.Version = TDibCharacter::kVersion1;
    QStringList names;
    for (int i = 0; i < TDibCharacter::kMaxPermanentGestures + 40; ++i) {
        many.Gestures.emplace_back();
        many.Gestures.back().Name = QStringLiteral("G%1").arg(i);
        names << many.Gestures.back().Name;
    }
    ASSERT_TRUE(SaveCharacterFile(folder.File(QStringLiteral("many.chr")), many));
    TDibCharacter c;
    ASSERT_TRUE(c.LoadFromFile(folder.File(QStringLiteral("many.chr"))));
    // Forty names over the cap give a single log line, not one for each name dropped.
    EXPECT_EQ(test::LinesOf([&] { c.CreatePermanetGestures(names.join(u',')); }).size(), 1);
    EXPECT_EQ(c.PermanentGestureNames().size(), TDibCharacter::kMaxPermanentGestures);

    // Gestures of 65535 frames each, all sharing one strip: four fit in what a
    // player holds, a fifth does not load until the others go.
    TBitmap bm(8, 8);
    TDibObject strip(true);
    strip.AssignBitmap(std::make_unique<TBitmap>(bm));
    strip.CreateFrames(1, true);
    TCharFileData big;
    for (int i = 0; i < 5; ++i) {
        big.Gestures.emplace_back();
        big.Gestures.back().Name = QStringLiteral("F%1").arg(i);
        // All five gestures point at this one strip and each lists 65535 frames of it.
        big.Gestures.back().Strip = &strip;
        big.Gestures.back().Frames.resize(0xFFFF);
    }
    ASSERT_TRUE(SaveCharacterFile(folder.File(QStringLiteral("big.chr")), big));
    ASSERT_TRUE(c.LoadFromFile(folder.File(QStringLiteral("big.chr"))));
    // Four gestures fit and the fifth is refused, so the cap on frames held is at least 4 x 65535
    // and below 5 x 65535.
    const QStringList lines = test::LinesOf([&] { c.CreatePermanetGestures(QStringLiteral("F0,F1,F2,F3,F4")); });
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("more than the character may hold"))) << lines[0].toStdString();
    EXPECT_EQ(c.PermanentGestureNames(), (QStringList { "F0", "F1", "F2", "F3" }));
    EXPECT_EQ(c.FramesInUse(), 4 * 0xFFFF);
    // F4 cannot play while the four kept gestures hold their frames, because it would pass the
    // same cap.
    c.ForcePlay(QStringLiteral("F4"));
    EXPECT_FALSE(c.Playing());
    // An empty list releases the whole permanent set and its frames.
    c.CreatePermanetGestures(QString());
    EXPECT_EQ(c.FramesInUse(), 0);
    // Alone, F4 fits, and FramesInUse counts only its 65535.
    c.ForcePlay(QStringLiteral("F4"));
    EXPECT_TRUE(c.Playing());
    EXPECT_EQ(c.FramesInUse(), 0xFFFF);
}

// Handlers that change or destroy the player while it ticks.
struct THandlerCase {
    const char* Name;
    // Sets up handlers on the player (held by owner) and starts what triggers them.
    std::function<void(std::unique_ptr<TDibCharacter>& owner, const QString& other)> Setup;
};

TEST(DibCharDamage, HandlersMayChangeOrDestroyThePlayerMidTick)
{
    // Cases that keep the player capture its raw pointer. Cases that destroy it capture owner by
    // reference and reset it from inside the handler, so the player is deleted while one of its
    // own methods is still running.
    const THandlerCase cases[] = {
        { "every frame change replaces the gesture",
            [](std::unique_ptr<TDibCharacter>& owner, const QString&) {
                TDibCharacter* c = owner.get();
                // Shared so that the count persists across handler calls; each frame change takes
                // the next of five requests in turn: forced play, unqueued play, Return and queued
                // play.
                auto n = std::make_shared<int>(0);
                c->SetOnCharAction([c, n](TDibCharacter*, int32_t) {
                    switch ((*n)++ % 5) {
                    case 0: c->ForcePlay(QStringLiteral("Nod")); break;
                    case 1: c->ForcePlay(QStringLiteral("Stop")); break;
                    case 2: c->Play(QStringLiteral("Wave"), false); break;
                    case 3: c->Return(); break;
                    default: c->Play(QStringLiteral("Bow"), true); break;
                    }
                });
                c->ForcePlay(QStringLiteral("Swing"));
            } },
        { "a gesture that cannot return is ended from its own frame handler",
            [](std::unique_ptr<TDibCharacter>& owner, const QString&) {
                TDibCharacter* c = owner.get();
                // Stop cannot return, so Return from its own frame handler ends it while that
                // frame is shown; the Playing check skips calls made at rest.
                c->SetOnCharAction([c](TDibCharacter*, int32_t) {
                    if (c->Playing())
                        c->Return();
                });
                c->ForcePlay(QStringLiteral("Stop"));
            } },
        { "the boundary handler opens another file",
            [](std::unique_ptr<TDibCharacter>& owner, const QString& other) {
                TDibCharacter* c = owner.get();
                c->SetOnNotify([c, other](TDibCharacter*, int32_t code) {
                    if (code == TDibCharacter::kNotifyBoundary)
                        c->LoadFromFile(other);
                });
                // Starting 10 short of the boundary, the first walk step of 20 passes it, so the
                // boundary notification comes early and the handler loads other.chr in the middle
                // of the tick.
                c->SetBoundary(300);
                c->SetPos({ 290, 0 });
                c->ForcePlay(QStringLiteral("GoRight"));
            } },
        { "the tick handler replaces the permanent set that plays",
            [](std::unique_ptr<TDibCharacter>& owner, const QString&) {
                TDibCharacter* c = owner.get();
                c->CreatePermanetGestures(QStringLiteral("Nod"));
                // Each tick toggles the set between Nod and Swing, so Nod, the gesture playing,
                // leaves the set while it ticks.
                c->SetOnNotify([c](TDibCharacter*, int32_t code) {
                    if (code == TDibCharacter::kNotifyTick)
                        c->CreatePermanetGestures(c->PermanentGestureNames().contains(QStringLiteral("Nod"))
                                ? QStringLiteral("Swing")
                                : QStringLiteral("Nod"));
                });
                c->ForcePlay(QStringLiteral("Nod"));
            } },
        { "the frame handler replaces the permanent set that plays",
            [](std::unique_ptr<TDibCharacter>& owner, const QString&) {
                TDibCharacter* c = owner.get();
                c->CreatePermanetGestures(QStringLiteral("Swing"));
                c->SetOnCharAction([c](TDibCharacter*, int32_t) {
                    // Clearing the set drops Swing in the middle of its frame, and ForcePlay then
                    // loads it afresh from inside that gesture's own handler.
                    c->CreatePermanetGestures(QString());
                    c->ForcePlay(QStringLiteral("Swing"));
                });
                c->ForcePlay(QStringLiteral("Swing"));
            } },
        { "a frame handler runs a nested tick",
            [](std::unique_ptr<TDibCharacter>& owner, const QString&) {
                TDibCharacter* c = owner.get();
                auto depth = std::make_shared<int>(0);
                c->SetOnCharAction([c, depth](TDibCharacter*, int32_t) {
                    // The depth check stops recursion after three nested DoAction calls.
                    if (*depth > 2)
                        return;
                    ++*depth;
                    c->DoAction();
                    --*depth;
                });
                // At rest the waiting Wave starts at once and Bow waits behind it, so the nested
                // ticks also cross a change of gesture.
                c->Play(QStringLiteral("Wave"), true);
                c->Play(QStringLiteral("Bow"), true);
            } },
        { "the end handler destroys the player",
            [](std::unique_ptr<TDibCharacter>& owner, const QString&) {
                // Stop ends by itself, so the reset runs inside the ended notification.
                owner->SetOnNotify([&owner](TDibCharacter*, int32_t code) {
                    if (code == TDibCharacter::kNotifyEnded)
                        owner.reset();
                });
                owner->ForcePlay(QStringLiteral("Stop"));
            } },
        { "the tick handler destroys the player",
            [](std::unique_ptr<TDibCharacter>& owner, const QString&) {
                // Any notification resets, so the first one sent deletes the player.
                owner->SetOnNotify([&owner](TDibCharacter*, int32_t) { owner.reset(); });
                owner->ForcePlay(QStringLiteral("Swing"));
            } },
        { "the boundary handler destroys the player",
            [](std::unique_ptr<TDibCharacter>& owner, const QString&) {
                owner->SetOnNotify([&owner](TDibCharacter*, int32_t code) {
                    if (code == TDibCharacter::kNotifyBoundary)
                        owner.reset();
                });
                owner->SetBoundary(300);
                owner->SetPos({ 290, 0 });
                owner->ForcePlay(QStringLiteral("GoRight"));
            } },
        { "a frame handler of a playing gesture destroys the player",
            [](std::unique_ptr<TDibCharacter>& owner, const QString&) {
                owner->SetOnCharAction([&owner](TDibCharacter*, int32_t) { owner.reset(); });
                owner->ForcePlay(QStringLiteral("Nod"));
            } },
        { "a frame handler of the rest pose destroys the player",
            [](std::unique_ptr<TDibCharacter>& owner, const QString&) {
                // Nothing is started: the rest pose's own change of frame, on a tick of the loop,
                // fires the handler.
                owner->SetOnCharAction([&owner](TDibCharacter*, int32_t) { owner.reset(); });
            } },
    };
    test::TempFolder folder;
    const QString name = folder.File(QStringLiteral("c.chr"));
    const QString other = folder.File(QStringLiteral("other.chr"));
    folder.Write(QStringLiteral("c.chr"), SampleFile(TDibCharacter::kVersion3));
    folder.Write(QStringLiteral("other.chr"), SampleFile(TDibCharacter::kVersion1));
    for (const THandlerCase& k : cases) {
        SCOPED_TRACE(k.Name);
        auto owner = std::make_unique<TDibCharacter>();
        ASSERT_TRUE(owner->LoadFromFile(name));
        // The boundary is far away, so only the cases that move it to 300 have a walk stopped.
        owner->SetBoundary(10000);
        k.Setup(owner, other);
        // Whether a case should end with no player is read from its name, so each destroying case
        // must contain "destroys".
        const bool destroys = QLatin1String(k.Name).contains(QLatin1String("destroys"));
        // The loop ends early once owner is null; each tick draws on a fresh 16 x 16 context, but
        // only while the player exists.
        for (int tick = 0; tick < 40 && owner; ++tick) {
            owner->DoAction();
            if (owner) {
                TVXDibContext ctx(16, 16);
                ctx.BeginScene();
                owner->DrawOn(ctx);
                ctx.EndScene();
            }
        }
        // Survivors, including the one that switched to other.chr, must hold the nine sample
        // gestures.
        EXPECT_EQ(owner == nullptr, destroys);
        if (owner)
            EXPECT_EQ(owner->GestureCount(), 9);
    }
}

TEST(DibCharDamage, AHandlerOfTheOpeningTickMayDestroyThePlayer)
{
    test::TempFolder folder;
    // A version 2 file whose only gesture is the rest pose, style 2, with two frames of one tick
    // each.
    folder.Write(QStringLiteral("c.chr"),
        test::TCharFileBuilder().Build(TDibCharacter::kVersion2, { { .Name = QStringLiteral("RestPose"), .Style = 2, .Durations = { 1, 1 } } }));
    auto owner = std::make_unique<TDibCharacter>();
    // The rest pose's first tick, run while the file opens, moves to frame 2.
    owner->SetOnCharAction([&owner](TDibCharacter*, int32_t) { owner.reset(); });
    // The return value is not read, because the player no longer exists when LoadFromFile returns.
    owner->LoadFromFile(folder.File(QStringLiteral("c.chr")));
    EXPECT_EQ(owner, nullptr);
}

} // namespace
} // namespace mirelo
