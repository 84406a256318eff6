// Picture entries: the stored record, lazy reads, external pictures and the
// placeholder; the scene's picture list and its picture ids.

#include "engine/testing/test_kind.h"
#include "engine/vx_dib_entry.h"
#include "engine/vx_scene.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/byte_reader.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/stream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <array>

namespace mirelo {

using testing::TTestKind;

namespace {

std::unique_ptr<TDibObject> MakeDib(int32_t w, int32_t h, TAlphaColor color)
{
    auto dib = std::make_unique<TDibObject>();
    dib->SetSize(w, h);
    dib->Image()->Clear(color);
    return dib;
}

QByteArray DexOf(int32_t w, int32_t h, TAlphaColor color)
{
    TMemoryStream stream;
    MakeDib(w, h, color)->SaveDibExToStream(stream, 100);
    return stream.Bytes();
}

// One entry record: header (position, size, flags), then data.
QByteArray EntryRecord(uint8_t flags, const QByteArray& data, uint32_t size)
{
    // The header is 9 bytes (4 for the stored position, 4 for the size, 1 for the flags), so the
    // data of a record written at offset p starts at p + 9, as the tests expect.
    QByteArray out;
    TByteWriter w(out);
    w.U32(0xDEADBEEF); // stored position, never used
    // The size is taken as given rather than from data, so a test can forge a record whose size
    // disagrees with the bytes that follow.
    w.U32(size);
    w.U8(flags);
    w.Bytes(data);
    return out;
}

// The usual case: the header size matches the data exactly.
QByteArray EntryRecord(uint8_t flags, const QByteArray& data)
{
    return EntryRecord(flags, data, uint32_t(data.size()));
}

// The pixel's top byte is its alpha, so a pixel counts as transparent only when that byte is zero.
bool Transparent(const TDibObject& dib, int32_t x, int32_t y)
{
    return (dib.Image()->Pixel(x, y) >> 24) == 0;
}

} // namespace

// The table shows how the flags and the scene settings combine. Bit 0x01 sets LoadWhenUsed, and
// such an entry is skipped on load. Designing reads it at once but keeps the flag.
// AlwaysLoadDibIntoMemory reads it at once and clears the flag. Without 0x01 the picture is always
// read.
TEST(DibEntry, FlagsDecideWhenThePictureIsRead)
{
    struct TCase {
        uint8_t flags;
        bool designing;
        bool alwaysLoad;
        bool readAtOnce;
        bool loadWhenUsed;
    };
    constexpr std::array<TCase, 5> cases {{
        {0x00, false, false, true, false},
        {0x01, false, false, false, true},
        {0x01, false, true, true, false},
        {0x01, true, false, true, true},
        {0x00, true, false, true, false},
    }};
    // A 7 x 5 picture, so the reloaded size proves the right bytes were read.
    const QByteArray dex = DexOf(7, 5, 0xFF00FF00u);
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "flags " << int(c.flags) << " designing " << c.designing);
        TVXScene scene;
        scene.Designing = c.designing;
        scene.AlwaysLoadDibIntoMemory = c.alwaysLoad;
        // Three bytes before the record and a marker after it.
        TMemoryStream stream(QByteArray("abc") + EntryRecord(c.flags, dex) + QByteArray("Z"));
        // Starting at 3 makes Position an absolute offset. A reader that counted from the record's
        // own start would give 9 instead of 12.
        stream.SetPosition(3);
        TDibEntry entry;
        entry.SetParent(&scene);
        entry.LoadFromStream(stream);
        // 3 prefix bytes plus the 9-byte header gives 12, the offset of the picture data.
        EXPECT_EQ(entry.Position, 3u + 9u);
        EXPECT_EQ(entry.Size, uint32_t(dex.size()));
        EXPECT_EQ(entry.LoadWhenUsed, c.loadWhenUsed);
        // The stream stops just before "Z" whether the data was decoded or skipped, so the next
        // record would start in the right place.
        EXPECT_EQ(stream.Position(), stream.Size() - 1);
        EXPECT_EQ(entry.Dib() != nullptr, c.readAtOnce);
        // A lazy entry is read from the file at its position when used.
        stream.SetPosition(0);
        // The stream is first rewound to 0 to show that ReloadFrom seeks to Position by itself
        // rather than reading from where the stream stands.
        entry.ReloadFrom(stream);
        ASSERT_NE(entry.Dib(), nullptr);
        EXPECT_EQ(entry.Dib()->Width(), 7);
        EXPECT_EQ(entry.Dib()->Height(), 5);
    }
}

// The header is written before the picture's size is known. The size and position fields must then
// be filled in, leaving the stream at its end.
TEST(DibEntry, WritingPatchesTheHeaderAndReadsBack)
{
    TVXScene scene;
    TDibEntry entry;
    entry.SetParent(&scene);
    // LoadWhenUsed true must come out as flag 0x01 in the written header.
    entry.LoadWhenUsed = true;
    entry.SetDib(MakeDib(4, 3, 0xFF112233u));
    TMemoryStream stream;
    stream.WriteBytes("xy");
    entry.SaveToStream(stream);
    // Two bytes of "xy" plus the 9-byte header gives 11.
    EXPECT_EQ(entry.Position, 11u);
    EXPECT_EQ(stream.Position(), stream.Size());
    const QByteArray bytes = stream.Bytes();
    TByteReader reader(bytes);
    reader.Skip(2);
    // The stored position field holds the absolute offset of the data, the same value as
    // entry.Position.
    EXPECT_EQ(reader.U32(), 11u);
    EXPECT_EQ(reader.U32(), entry.Size);
    EXPECT_EQ(reader.U8(), 0x01);
    // Nothing follows the data: the record is exactly header plus Size bytes.
    EXPECT_EQ(stream.Size(), 11 + int64_t(entry.Size));

    // With Designing set, the lazy record (flag 0x01) is read at once, so the round trip can
    // compare pixels directly.
    scene.Designing = true;
    stream.SetPosition(2);
    TDibEntry back;
    back.SetParent(&scene);
    back.LoadFromStream(stream);
    ASSERT_NE(back.Dib(), nullptr);
    EXPECT_TRUE(back.Dib()->Image()->SamePixels(*entry.Dib()->Image()));
}

TEST(DibEntry, SavingReadsALazyPictureFirst)
{
    TVXScene scene;
    TMemoryStream old(EntryRecord(0x01, DexOf(6, 6, 0xFFFF0000u)));
    TDibEntry entry;
    entry.SetParent(&scene);
    entry.LoadFromStream(old);
    // A lazy entry in a scene that is not designing has no picture after LoadFromStream.
    ASSERT_EQ(entry.Dib(), nullptr);
    // This brings the 6 x 6 picture into memory, so the save has something to write and Size ends
    // up non-zero.
    entry.ReloadFrom(old); // what EnsureLoaded does through the scene's file
    TMemoryStream target;
    entry.SaveToStream(target);
    EXPECT_GT(entry.Size, 0u);

    // A lazy picture that cannot be read refuses the save rather than write
    // an empty entry (no scene file is open here).
    TDibEntry lazy;
    lazy.SetParent(&scene);
    old.SetPosition(0);
    lazy.LoadFromStream(old);
    TMemoryStream other;
    // The second entry was never reloaded, so its picture is still missing.
    EXPECT_THROW(lazy.SaveToStream(other), EWriteError);
}

// An external entry stores only its name in the scene file and writes the picture beside it as
// "<name>.kqi" in ScenePath.
TEST(DibEntry, ExternalNameOfTenCharactersStoresElevenUnits)
{
    platform::TTempFolder folder;
    TVXScene scene;
    scene.ScenePath = folder.Path() + u'/';
    TDibEntry entry;
    entry.SetParent(&scene);
    entry.StoredInFile = true;
    entry.Filename = QStringLiteral("abcdefghij");
    entry.SetDib(MakeDib(3, 3, 0xFF0000FFu));
    TMemoryStream stream;
    entry.SaveToStream(stream);
    const QByteArray bytes = stream.Bytes();
    TByteReader reader(bytes);
    reader.Skip(4);
    // The size is 24: 2 bytes of count plus 11 two-byte units. The count covers the ten characters
    // and one more unit.
    EXPECT_EQ(reader.U32(), 24u);
    // 0x03 combines 0x01 (LoadWhenUsed, left at its default) with 0x02, the bit this file uses for
    // entries that hold a name.
    EXPECT_EQ(reader.U8(), 0x03);
    EXPECT_EQ(reader.U16(), 11);
    // Header plus name only; the picture's pixels are not in the stream.
    EXPECT_EQ(stream.Size(), 9 + 24);

    // The external file is written once and never overwritten.
    const QString file = folder.FilePath(QStringLiteral("abcdefghij.kqi"));
    ASSERT_TRUE(QFileInfo::exists(file));
    // The file's content is replaced by "keep", so any second write would show up as changed
    // bytes.
    ASSERT_TRUE(platform::SaveFileAtomic(file, QByteArray("keep")));
    TMemoryStream again;
    entry.SaveToStream(again);
    EXPECT_EQ(platform::ReadFileBounded(file, 100).value_or(QByteArray()), QByteArray("keep"));

    // Reading the record back finds the name and, designing, the picture.
    scene.Designing = true;
    // The file now holds an 8 x 2 picture. A width of 8 on read-back proves the picture came from
    // the external file, since the record holds only the name.
    ASSERT_TRUE(platform::SaveFileAtomic(file, DexOf(8, 2, 0xFF00FF00u)));
    stream.SetPosition(0);
    TDibEntry back;
    back.SetParent(&scene);
    back.LoadFromStream(stream);
    EXPECT_EQ(back.Filename, QStringLiteral("abcdefghij"));
    ASSERT_NE(back.Dib(), nullptr);
    EXPECT_EQ(back.Dib()->Width(), 8);
}

// Each case is a record that must make LoadFromStream throw EReadError. In every case the entry
// must be left without a picture.
TEST(DibEntry, DamagedRecordsAreRefused)
{
    const QByteArray dex = DexOf(2, 2, 0xFF000000u);
    // A name count of 257 with all its 514 bytes present, so the refusal comes from the count
    // limit and not from running out of data.
    QByteArray tooLong;
    TByteWriter(tooLong).U16(257);
    tooLong.append(2 * 257, '\0');
    // A count of 5 needs 2 + 10 bytes, but the record's size says 10. The name would end past the
    // entry.
    QByteArray pastSize;
    TByteWriter(pastSize).U16(5);
    pastSize.append(10, '\0');
    struct TCase {
        const char* what;
        QByteArray bytes;
    };
    const std::array<TCase, 6> cases {{
        {"header cut short", QByteArray("\x01\x02\x03\x04\x05", 5)},
        {"size one past the end", EntryRecord(0x00, dex, uint32_t(dex.size() + 1))},
        {"size near 4 GiB", EntryRecord(0x01, dex, 0xFFFFFFF0u)},
        {"name of 257 units", EntryRecord(0x02, tooLong)},
        {"name longer than the entry", EntryRecord(0x02, pastSize, 10)},
        {"external entry too small for N", EntryRecord(0x02, QByteArray("\x01", 1))},
    }};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TVXScene scene;
        TMemoryStream stream(c.bytes);
        TDibEntry entry;
        entry.SetParent(&scene);
        EXPECT_THROW(entry.LoadFromStream(stream), EReadError);
        EXPECT_EQ(entry.Dib(), nullptr);
    }
}

// The picture decoder is limited to the entry's Size bytes. Afterwards the stream always stands at
// the end of the data, however much the decoder used.
TEST(DibEntry, PictureReadsStayInsideTheEntry)
{
    const QByteArray dex = DexOf(5, 5, 0xFF336699u);
    struct TCase {
        const char* what;
        QByteArray data;
        bool picture;
    };
    const std::array<TCase, 4> cases {{
        {"exact", dex, true},
        {"padding after the picture", dex + QByteArray(17, 'p'), true},
        {"size shorter than the picture", dex.left(dex.size() - 8), false},
        {"data that is no picture", QByteArray(40, '\x7f'), false},
    }};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TVXScene scene;
        // A second record follows: it must read whatever the first held.
        TMemoryStream stream(EntryRecord(0x00, c.data) + EntryRecord(0x00, dex));
        TDibEntry first;
        TDibEntry second;
        first.SetParent(&scene);
        second.SetParent(&scene);
        first.LoadFromStream(stream);
        // 9 header bytes plus the data size, even when decoding stopped early or failed.
        EXPECT_EQ(stream.Position(), 9 + c.data.size());
        EXPECT_EQ(first.Dib() != nullptr, c.picture);
        second.LoadFromStream(stream);
        ASSERT_NE(second.Dib(), nullptr);
        EXPECT_EQ(second.Dib()->Width(), 5);
        EXPECT_EQ(stream.Position(), stream.Size());
    }
}

// A lazy read after the file shrank by one byte finds Position + Size past the end. It yields no
// picture instead of a partial one or an exception.
TEST(DibEntry, LazyReadPastTheFileEndReadsNothing)
{
    TVXScene scene;
    const QByteArray record = EntryRecord(0x01, DexOf(3, 3, 0xFF000000u));
    TMemoryStream stream(record);
    TDibEntry entry;
    entry.SetParent(&scene);
    entry.LoadFromStream(stream);
    TMemoryStream shorter(record.left(record.size() - 1)); // the file changed
    entry.ReloadFrom(shorter);
    EXPECT_EQ(entry.Dib(), nullptr);
}

TEST(DibEntry, PlaceholderIsFiftySquareWithOutlines)
{
    // The placeholder stands in for pictures that cannot be read; other tests spot it by its width
    // of 50.
    auto dib = MakePlaceholderDib();
    ASSERT_EQ(dib->Width(), 50);
    ASSERT_EQ(dib->Height(), 50);
    // Inside the top notch of the cross: nothing drawn.
    EXPECT_TRUE(Transparent(*dib, 25, 4));
    // The rectangle outline runs along the edges.
    EXPECT_FALSE(Transparent(*dib, 0, 25));
    EXPECT_FALSE(Transparent(*dib, 25, 0));
    // The cross's outline passes near (17, 7).
    bool nearLine = false;
    for (int32_t y = 6; y <= 9; ++y) {
        for (int32_t x = 15; x <= 19; ++x)
            nearLine = nearLine || !Transparent(*dib, x, y);
    }
    EXPECT_TRUE(nearLine);
    // AlphaAt agrees with the alpha byte that Transparent reads.
    EXPECT_EQ(dib->AlphaAt(25, 4), 0);
}

// Names with path separators, drive prefixes or dot components are not resolved against the scene
// folder. Reading gives the placeholder and saving writes no file anywhere.
TEST(DibEntry, ExternalNamesOutsideTheSceneFolderAreRefused)
{
    platform::TTempFolder folder;
    ASSERT_TRUE(QDir(folder.Path()).mkdir(QStringLiteral("scene")));
    const QString sceneFolder = folder.FilePath(QStringLiteral("scene")) + u'/';
    // A real picture where "../x" would lead.
    ASSERT_TRUE(platform::SaveFileAtomic(folder.FilePath(QStringLiteral("x.kqi")), DexOf(9, 9, 0xFF00FF00u)));
    const std::array<QString, 6> names {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral("C:\\x"),
        QStringLiteral(".."), QStringLiteral("."), QStringLiteral("sub\\..\\..\\x")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        TVXScene scene;
        scene.ScenePath = sceneFolder;
        TDibEntry entry;
        entry.SetParent(&scene);
        entry.StoredInFile = true;
        entry.Filename = name;
        entry.LoadExternalDib();
        ASSERT_NE(entry.Dib(), nullptr);
        EXPECT_EQ(entry.Dib()->Width(), 50); // the placeholder
        entry.SetDib(MakeDib(2, 2, 0xFF000000u));
        TMemoryStream stream;
        entry.SaveToStream(stream);
        // Only the planted file exists in the parent folder, so the save created nothing there.
        EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files), QStringList {QStringLiteral("x.kqi")});
        EXPECT_TRUE(QDir(sceneFolder).entryList(QDir::Files).isEmpty());
    }
}

// Recheck returns false while "pic.kqi" is absent. Once the file exists it returns true and the
// entry holds the file's 4 x 6 picture.
TEST(DibEntry, MissingExternalFileGivesThePlaceholderWhichIsNeverWrittenOut)
{
    platform::TTempFolder folder;
    TVXScene scene;
    scene.ScenePath = folder.Path() + u'/';
    scene.SceneFilename = folder.FilePath(QStringLiteral("a.gmf"));
    TDibEntry entry;
    entry.SetParent(&scene);
    entry.StoredInFile = true;
    entry.Filename = QStringLiteral("pic");
    EXPECT_FALSE(entry.Recheck());
    entry.LoadExternalDib();
    ASSERT_NE(entry.Dib(), nullptr);
    EXPECT_EQ(entry.Dib()->Width(), 50);
    TMemoryStream stream;
    // The placeholder is not written out as "pic.kqi", which would hide the missing file for good.
    entry.SaveToStream(stream);
    EXPECT_FALSE(QFileInfo::exists(folder.FilePath(QStringLiteral("pic.kqi"))));

    ASSERT_TRUE(platform::SaveFileAtomic(folder.FilePath(QStringLiteral("pic.kqi")), DexOf(4, 6, 0xFF0000FFu)));
    EXPECT_TRUE(entry.Recheck());
    EXPECT_EQ(entry.Dib()->Height(), 6);
}

// While designing, neither Remove nor Clean drops a picture. Outside design, Remove drops only
// LoadWhenUsed pictures, while Clean drops any picture that was not set through Replace.
TEST(DibEntry, RemoveAndCleanFollowTheFlags)
{
    TVXScene scene;
    // Left at the default LoadWhenUsed, which this test shows to be true because Remove later
    // drops the picture.
    TDibEntry lazy;
    lazy.SetParent(&scene);
    lazy.SetDib(MakeDib(1, 1, 0xFF000000u));
    TDibEntry kept;
    kept.SetParent(&scene);
    kept.LoadWhenUsed = false;
    kept.SetDib(MakeDib(1, 1, 0xFF000000u));
    TDibEntry replaced;
    replaced.SetParent(&scene);
    replaced.Replace(MakeDib(1, 1, 0xFF000000u));

    scene.Designing = true;
    lazy.Remove();
    kept.Clean();
    EXPECT_NE(lazy.Dib(), nullptr);
    EXPECT_NE(kept.Dib(), nullptr);

    scene.Designing = false;
    kept.Remove();
    EXPECT_NE(kept.Dib(), nullptr);
    lazy.Remove();
    EXPECT_EQ(lazy.Dib(), nullptr);
    kept.Clean();
    replaced.Clean();
    EXPECT_EQ(kept.Dib(), nullptr);
    EXPECT_NE(replaced.Dib(), nullptr);
    EXPECT_TRUE(replaced.HasReplaced());
}

// ---- The scene's picture list ----

namespace {

// A scene with three entries whose pictures are 1 x 1, 2 x 2 and 3 x 3 at indexes 0, 1 and 2.
// Their widths tell the entries apart.
struct TPictureScene {
    TVXScene scene;

    TPictureScene()
    {
        for (int32_t i = 0; i < 3; ++i) {
            auto entry = std::make_unique<TDibEntry>();
            entry->SetDib(MakeDib(i + 1, i + 1, 0xFF000000u));
            scene.AppendDibEntry(std::move(entry));
        }
    }

    // The object's ID is the index of its picture entry. InsertDib and RemoveDib must renumber
    // these IDs when entries shift.
    TVXObjBase* Add(int16_t id)
    {
        auto obj = std::make_unique<TTestKind>();
        obj->SetID(id);
        TVXObjBase* added = scene.AddObject(std::move(obj));
        added->SetDibObject(scene.GetDib(id));
        return added;
    }
};

} // namespace

// Object b also shows picture 1. TryRemoveDib for object a keeps the picture while b is visible.
// Once b is hidden the picture is dropped, and every object showing it, not only a, is detached.
TEST(ScenePictures, TryRemoveDibKeepsAPictureAnotherVisibleObjectShows)
{
    TPictureScene s;
    TVXObjBase* a = s.Add(1);
    TVXObjBase* b = s.Add(1);
    TDibObject* picture = s.scene.GetDib(1);
    ASSERT_TRUE(b->UseDib(picture));

    s.scene.TryRemoveDib(1, a);
    EXPECT_EQ(s.scene.GetDibEntry(1)->Dib(), picture);
    EXPECT_TRUE(a->UseDib(picture));

    b->SetVisible(false);
    s.scene.TryRemoveDib(1, a);
    EXPECT_EQ(s.scene.GetDibEntry(1)->Dib(), nullptr);
    EXPECT_TRUE(a->UseDib(nullptr));
    EXPECT_TRUE(b->UseDib(nullptr));
}

// An entry with LoadWhenUsed false keeps its picture, and so does any entry while designing. Index
// 7 lies past the three entries and is ignored.
TEST(ScenePictures, TryRemoveDibKeepsWhatIsNotLoadWhenUsedOrWhileDesigning)
{
    TPictureScene s;
    TVXObjBase* a = s.Add(0);
    s.scene.GetDibEntry(0)->LoadWhenUsed = false;
    s.scene.TryRemoveDib(0, a);
    EXPECT_NE(s.scene.GetDibEntry(0)->Dib(), nullptr);
    s.scene.GetDibEntry(0)->LoadWhenUsed = true;
    s.scene.Designing = true;
    s.scene.TryRemoveDib(0, a);
    EXPECT_NE(s.scene.GetDibEntry(0)->Dib(), nullptr);
    s.scene.TryRemoveDib(7, a); // outside the list: nothing
}

// The index is clamped to 0..count. With three entries, 99 places at 3 and -4 at 0. InsertDib
// returns where the picture landed.
TEST(ScenePictures, InsertDibPlacesAtTheClampedIndexAndMovesIds)
{
    struct TCase {
        int32_t atIndex;
        int32_t placed;
    };
    constexpr std::array<TCase, 5> cases {{{1, 1}, {2, 2}, {3, 3}, {99, 3}, {-4, 0}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.atIndex);
        TPictureScene s;
        TVXObjBase* objs[3] = {s.Add(0), s.Add(1), s.Add(2)};
        TDibObject* pictures[3] = {s.scene.GetDib(0), s.scene.GetDib(1), s.scene.GetDib(2)};
        const int32_t at = s.scene.InsertDib(MakeDib(20, 20, 0xFFFFFFFFu), c.atIndex);
        EXPECT_EQ(at, c.placed);
        ASSERT_EQ(s.scene.DibCount(), 4);
        EXPECT_EQ(s.scene.GetDib(at)->Width(), 20);
        // Inserted pictures are not lazy, so they are never dropped as reloadable.
        EXPECT_FALSE(s.scene.GetDibEntry(at)->LoadWhenUsed);
        // Every object's id still names the entry of its picture.
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(s.scene.GetDib(objs[i]->ID()), pictures[i]);
    }
}

// Objects on the removed entry get ID -1 and no picture. Later IDs drop by one, so 2 becomes 1. An
// index past the end (5) changes nothing.
TEST(ScenePictures, RemoveDibDropsThePictureAndMovesLaterIds)
{
    TPictureScene s;
    TVXObjBase* first = s.Add(0);
    TVXObjBase* gone = s.Add(1);
    TVXObjBase* last = s.Add(2);
    TDibObject* lastPicture = s.scene.GetDib(2);
    s.scene.RemoveDib(1);
    ASSERT_EQ(s.scene.DibCount(), 2);
    EXPECT_EQ(first->ID(), 0);
    EXPECT_EQ(gone->ID(), -1);
    EXPECT_TRUE(gone->UseDib(nullptr));
    EXPECT_EQ(last->ID(), 1);
    EXPECT_EQ(s.scene.GetDib(1), lastPicture);
    s.scene.RemoveDib(5); // outside: nothing
    EXPECT_EQ(s.scene.DibCount(), 2);
}

TEST(ScenePictures, ReplaceAddAndAssign)
{
    TPictureScene s;
    TVXObjBase* a = s.Add(2);
    // ReplaceDibEntry moves every object on entry 2 to the new 11 x 12 picture and marks the entry
    // as replaced.
    s.scene.ReplaceDibEntry(2, MakeDib(11, 12, 0xFF00FF00u));
    TDibObject* now = s.scene.GetDib(2);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->Width(), 11);
    EXPECT_TRUE(a->UseDib(now)); // no object is left on the freed picture
    EXPECT_TRUE(s.scene.GetDibEntry(2)->HasReplaced());

    // AddDib appends, so with three entries the new one is index 3. It keeps the name and is not
    // lazy.
    const int32_t added = s.scene.AddDib(MakeDib(2, 2, 0xFF000000u), QStringLiteral("named"));
    EXPECT_EQ(added, 3);
    EXPECT_EQ(s.scene.GetDibEntry(3)->Filename, QStringLiteral("named"));
    EXPECT_FALSE(s.scene.GetDibEntry(3)->LoadWhenUsed);

    a->SetID(3);
    s.scene.NeedDrawNow = false;
    // Assigning a picture also sets NeedDrawNow, so the scene redraws with it.
    s.scene.AssignDibToObject(a, 3);
    EXPECT_TRUE(a->UseDib(s.scene.GetDib(3)));
    EXPECT_TRUE(s.scene.NeedDrawNow);
    EXPECT_EQ(s.scene.GetDib(-1), nullptr);
    // The scene now has four entries (0..3), so index 4 lies outside and Reload gives nullptr.
    EXPECT_EQ(s.scene.Reload(4), nullptr);
}

// CleanDibs empties every entry except replaced ones and detaches objects from the dropped
// pictures.
TEST(ScenePictures, CleanDropsEveryPictureButReplacedOnes)
{
    TPictureScene s;
    TVXObjBase* a = s.Add(0);
    s.scene.ReplaceDibEntry(1, MakeDib(3, 3, 0xFF000000u));
    s.scene.CleanDibs();
    EXPECT_TRUE(a->UseDib(nullptr));
    EXPECT_EQ(s.scene.GetDibEntry(0)->Dib(), nullptr);
    EXPECT_NE(s.scene.GetDibEntry(1)->Dib(), nullptr);
}

} // namespace mirelo
