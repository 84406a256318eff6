/*
 * Builds resource packages in memory with test::BuildResourcePackage from TPackageEntry lists,
 * writes them into a temporary folder through the fixture, and opens them by path with
 * TKRVResourceFile. The tests cover the validity rules, the current and old layouts, picture
 * entries decoded into picture objects with cap insets, named data entries, and the single stream
 * the package hands out. They also cover ids out of range, and entries whose recorded position or
 * size reaches past the file or cuts their own block short. BitmapFromBuffer is checked on its own
 * at the end.
 */
#include "graphics/resource_file.h"

#include "dex_builders.h"
#include "dib_test_support.h"
#include "graphics/vx_dib_obj.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

using test::TPackageEntry;

// Returns a w x h picture in the Mixed test pattern, saved as a DEX block. This is the byte form
// an image entry of the package carries.
QByteArray DexOf(int32_t w, int32_t h)
{
    auto dib = test::MakeDib(w, h, test::Mixed);
    QByteArray bytes;
    dib->SaveDexToBuffer(bytes, 100);
    return bytes;
}

class ResourceFile : public ::testing::Test {
protected:
    // Stores the bytes under the given name in the temporary folder and returns the file's full
    // path, which is what TKRVResourceFile opens. Writing a name again replaces the earlier file.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        Dir.Write(name, bytes);
        return Dir.File(name);
    }

    // Resource ids are the 1-based places in this list. Id 1 is the 6 x 5 picture, 2 the named
    // payload, 3 the 3 x 3 picture and 4 the named entry without data. The two pictures carry 0
    // and 1 in the first field, the named entries 2 and 5.
    std::vector<TPackageEntry> Entries()
    {
        TPackageEntry image { 0, DexOf(6, 5), { 1, 2, 3, 4 }, {} };
        TPackageEntry data { 2, QByteArray("payload bytes"), {}, "keyboard" };
        TPackageEntry second { 1, DexOf(3, 3), { -1, 0, 0, 7 }, {} };
        // Holds a name and no data, so its recorded size is just the fixed name part of 41 bytes;
        // NamedData checks that case.
        TPackageEntry nameOnly { 5, QByteArray(), {}, "empty" };
        return { image, data, second, nameOnly };
    }

    // Owns every file the tests write; each test gets a fresh folder from the fixture.
    test::TempFolder Dir;
};

TEST_F(ResourceFile, CurrentVersionImagesCarryCapInsets)
{
    TKRVResourceFile pkg(Write("GUI.rsf", test::BuildResourcePackage(Entries())));
    ASSERT_TRUE(pkg.IsValid());
    EXPECT_FALSE(pkg.OldVersion());
    EXPECT_EQ(pkg.Count(), 4);
    // Ids count from 1, so this is the 6 x 5 picture; its insets come from the bytes the current
    // layout stores after the image.
    auto first = pkg.GetDibObject(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Width(), 6);
    EXPECT_EQ(first->CapInsets(), (TRect { 1, 2, 3, 4 }));
    EXPECT_FALSE(first->AlphaBufferNeeded());
    auto second = pkg.GetDibObject(3);
    EXPECT_EQ(second->CapInsets(), (TRect { -1, 0, 0, 7 }));
    // GetBitmap gives the decoded bitmap of the same entry, which must match the picture object's
    // image pixel for pixel.
    auto bm = pkg.GetBitmap(3);
    ASSERT_NE(bm, nullptr);
    EXPECT_EQ(bm->Width(), 3);
    EXPECT_TRUE(test::SamePixels(*bm, *second->Image()));
}

TEST_F(ResourceFile, OldVersionReadsNothingAfterTheImage)
{
    // The true argument builds the old layout, in which nothing follows the image block, so both
    // pictures still decode but their cap insets stay empty.
    TKRVResourceFile pkg(Write("old.rsf", test::BuildResourcePackage(Entries(), true)));
    ASSERT_TRUE(pkg.IsValid());
    EXPECT_TRUE(pkg.OldVersion());
    auto first = pkg.GetDibObject(1);
    EXPECT_EQ(first->Width(), 6);
    EXPECT_EQ(first->CapInsets(), TRect {});
    EXPECT_EQ(pkg.GetDibObject(3)->Width(), 3);
}

TEST_F(ResourceFile, NamedData)
{
    TKRVResourceFile pkg(Write("GUI.rsf", test::BuildResourcePackage(Entries())));
    QString name = "unchanged";
    uint32_t size = 99;
    // The data is what follows the 41-byte name part, and the size out-parameter receives its
    // length: 13 for "payload bytes".
    EXPECT_EQ(pkg.GetResourceData(2, name, &size), QByteArray("payload bytes"));
    EXPECT_EQ(name, QStringLiteral("keyboard"));
    EXPECT_EQ(size, 13u);
    EXPECT_EQ(pkg.GetDibObject(2), nullptr); // not an image
    EXPECT_EQ(pkg.GetBitmap(2), nullptr);

    // Size exactly 41: no data, the name untouched.
    name = "unchanged";
    EXPECT_TRUE(pkg.GetResourceData(4, name, &size).isEmpty());
    EXPECT_EQ(name, QStringLiteral("unchanged"));
    // The size is set to 0 rather than left at its earlier value of 13 when the entry holds
    // nothing beyond the name.
    EXPECT_EQ(size, 0u);

    // The style is not checked: an image entry's first 41 bytes are its "name".
    QByteArray data = pkg.GetResourceData(1, name, &size);
    EXPECT_EQ(name, QString::fromLatin1(QByteArray("\x0A\xDE")));
    // Whatever the entry is, the returned data is its recorded size less the 41 bytes taken as the
    // name.
    EXPECT_EQ(data.size(), int(pkg.Resources(1).Size) - 41);

    // Both streams are the package's own, standing where the later call put them.
    TStream* a = pkg.GetResourceDataStream(2);
    ASSERT_NE(a, nullptr);
    // The stream stands just past the name part, at the entry's recorded position plus 41.
    EXPECT_EQ(a->Position(), int64_t(pkg.Resources(2).Position) + 41);
    EXPECT_EQ(a->ReadBytes(7), QByteArray("payload"));
    TStream* b = pkg.GetResourceDataStream(1);
    // Both calls return one and the same stream object, so the second call moved the stream the
    // first caller still holds.
    EXPECT_EQ(a, b);
    EXPECT_EQ(b->Position(), int64_t(pkg.Resources(1).Position) + 41);
}

TEST_F(ResourceFile, IdsOutOfRange)
{
    TKRVResourceFile pkg(Write("GUI.rsf", test::BuildResourcePackage(Entries())));
    QString name;
    // 0 and -1 fall below the first id. 5 lies one past the count of 4. The larger ids fall past
    // the count, and 1001 and 70000 also fall past the table.
    for (int32_t id : { 0, -1, 5, 1000, 1001, 70000 }) {
        SCOPED_TRACE(id);
        EXPECT_EQ(pkg.GetDibObject(id), nullptr);
        EXPECT_TRUE(pkg.GetResourceData(id, name).isEmpty());
        EXPECT_EQ(pkg.GetResourceDataStream(id), nullptr);
    }
    // Entries beyond the table read as zero; entries beyond the count are still
    // in the table.
    EXPECT_EQ(pkg.Resources(0), TResourceInfo {});
    EXPECT_EQ(pkg.Resources(1001), TResourceInfo {});
    EXPECT_EQ(pkg.Resources(-7), TResourceInfo {});
    EXPECT_EQ(pkg.Resources(5), TResourceInfo {});
    // 9012 matches a 12-byte header followed by 1000 table slots of 9 bytes each; the offsets used
    // in EntriesReachingOutsideTheFile assume the same layout.
    EXPECT_EQ(pkg.Resources(1).Position, 9012u);
}

TEST_F(ResourceFile, PackagesThatAreNotValid)
{
    const QByteArray good = test::BuildResourcePackage(Entries());
    QByteArray longer = good;
    // One trailing byte makes the real file size differ from the size recorded in the header,
    // which alone makes the package invalid.
    longer.append('x');
    QByteArray wrongId = good;
    // Zeroing the first byte changes the signature the reader checks for.
    wrongId[0] = 0x00;
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        { "wrong signature", wrongId },
        { "file size field differs", longer },
        { "header only", test::BuildResourcePackage({}) },
        { "three bytes", QByteArray("\xB6\xAD\0", 3) },
        { "empty", QByteArray() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TKRVResourceFile pkg(Write("bad.rsf", c.Bytes));
        EXPECT_FALSE(pkg.IsValid());
        // An invalid package reports no entries, and every accessor gives its empty answer instead
        // of reading.
        EXPECT_EQ(pkg.Count(), 0);
        EXPECT_EQ(pkg.Resources(1), TResourceInfo {});
        QString name;
        EXPECT_EQ(pkg.GetDibObject(1), nullptr);
        EXPECT_TRUE(pkg.GetResourceData(1, name).isEmpty());
        EXPECT_EQ(pkg.GetResourceDataStream(1), nullptr);
    }
    // A path with no file behind it fails both the constructor and the static check.
    TKRVResourceFile missing(Dir.File("none.rsf"));
    EXPECT_FALSE(missing.IsValid());
    EXPECT_FALSE(TKRVResourceFile::IsValidResourceFile(Dir.File("none.rsf")));
}

TEST_F(ResourceFile, StructSizeIsCheckedOnlyByIsValidResourceFile)
{
    // The third argument records 9000 as the struct size field. The constructor does not look at
    // it, but IsValidResourceFile rejects it, while both well-formed layouts pass that check.
    const QString odd = Write("odd.rsf", test::BuildResourcePackage(Entries(), false, 9000));
    TKRVResourceFile pkg(odd);
    EXPECT_TRUE(pkg.IsValid());
    EXPECT_FALSE(TKRVResourceFile::IsValidResourceFile(odd));
    EXPECT_TRUE(TKRVResourceFile::IsValidResourceFile(Write("ok.rsf", test::BuildResourcePackage(Entries()))));
    EXPECT_TRUE(TKRVResourceFile::IsValidResourceFile(Write("old.rsf", test::BuildResourcePackage(Entries(), true))));
}

TEST_F(ResourceFile, EntriesReachingOutsideTheFile)
{
    QByteArray bytes = test::BuildResourcePackage(Entries());
    // Entry 2 claims 4 GB; entry 1 starts past the end of the file.
    QByteArray huge("\xFF\xFF\xFF\xFF", 4);
    // Table slot i starts at 12 + 9 * i, with its position in the first 4 bytes and its size in
    // the next 4. Slot 1 (entry 2) gets the largest size, and slot 0 (entry 1) gets a position
    // beyond the file.
    bytes.replace(12 + 9 * 1 + 4, 4, huge);
    bytes.replace(12 + 9 * 0, 4, QByteArray("\xFF\xFF\xFF\x00", 4));
    TKRVResourceFile pkg(Write("GUI.rsf", bytes));
    ASSERT_TRUE(pkg.IsValid());
    QString name = "kept";
    uint32_t size = 5;
    // A data entry that reaches past the file gives empty data, leaves the name untouched and sets
    // the size to 0.
    EXPECT_TRUE(pkg.GetResourceData(2, name, &size).isEmpty());
    EXPECT_EQ(name, QStringLiteral("kept"));
    EXPECT_EQ(size, 0u);
    // A picture entry that starts past the file still yields a picture object, only an empty one,
    // and no stream is handed out for it.
    auto dib = pkg.GetDibObject(1);
    ASSERT_NE(dib, nullptr);
    EXPECT_TRUE(dib->IsEmpty());
    EXPECT_EQ(pkg.GetResourceDataStream(1), nullptr);
}

TEST_F(ResourceFile, ImageEntryWithoutAValidBlockGivesAnEmptyPicture)
{
    // Thirty filler bytes are no DEX block: the entry still gives a picture object, but it is
    // empty and GetBitmap has nothing to return.
    std::vector<TPackageEntry> entries { TPackageEntry { 0, QByteArray(30, 'z'), {}, {} } };
    TKRVResourceFile pkg(Write("GUI.rsf", test::BuildResourcePackage(entries)));
    auto dib = pkg.GetDibObject(1);
    ASSERT_NE(dib, nullptr);
    EXPECT_TRUE(dib->IsEmpty());
    EXPECT_EQ(pkg.GetBitmap(1), nullptr);
}

TEST_F(ResourceFile, AnEntryIsReadOnlyWithinItsRecordedSize)
{
    // Entry 1's block (a PNG picture with a frame list) and its neighbour.
    auto framed = test::MakeDib(6, 5, test::Mixed);
    framed->CreateFrames(2, true);
    QByteArray block;
    framed->SaveDexToBuffer(block, 100);
    std::vector<TPackageEntry> entries { { 0, block, { 1, 2, 3, 4 }, {} }, { 0, DexOf(3, 3), { 5, 6, 7, 8 }, {} } };
    const QByteArray good = test::BuildResourcePackage(entries);
    // The builder records each picture entry as its block plus 17 bytes, where the cap insets are
    // stored after the image. Shrinking this recorded size narrows the window the reader may use.
    const int32_t whole = int32_t(block.size()) + 17;
    const struct {
        const char* Name;
        int32_t Size; // recorded for entry 1
        bool Picture;
        TRect Insets;
    } cases[] = {
        { "as written", whole, true, { 1, 2, 3, 4 } },
        { "no room for the cap insets", whole - 1, true, {} },
        { "frame list cut by the window", int32_t(block.size()) - 1, false, {} },
        { "picture cut by the window", 40, false, {} },
        { "header cut by the window", 10, false, {} },
        { "size 0", 0, false, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QByteArray bytes = good;
        // Overwrites the size field of entry 1's table slot with the case's value in host byte
        // order; its position is left as it was.
        bytes.replace(12 + 4, 4, QByteArray(reinterpret_cast<const char*>(&c.Size), 4));
        TKRVResourceFile pkg(Write("GUI.rsf", bytes));
        ASSERT_TRUE(pkg.IsValid());
        auto dib = pkg.GetDibObject(1);
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(dib->IsEmpty(), !c.Picture);
        EXPECT_EQ(dib->CapInsets(), c.Insets);
        // The neighbour reads as before.
        auto next = pkg.GetDibObject(2);
        EXPECT_EQ(next->Width(), 3);
        EXPECT_EQ(next->CapInsets(), (TRect { 5, 6, 7, 8 }));
    }
}

TEST(BitmapFromBuffer, DecodesOrRaises)
{
    auto bm = test::MakeBitmap(4, 3, test::Gradient);
    QByteArray png;
    ASSERT_TRUE(bm->Encode(png, "PNG"));
    // PNG bytes decode back into the same pixels. Bytes that no decoder accepts raise
    // EInvalidGraphic rather than returning null.
    auto back = BitmapFromBuffer(reinterpret_cast<const uint8_t*>(png.constData()), size_t(png.size()));
    EXPECT_TRUE(test::SamePixels(*back, *bm));
    EXPECT_THROW(BitmapFromBuffer(reinterpret_cast<const uint8_t*>("nope"), 4), EInvalidGraphic);
}

} // namespace
} // namespace mirelo
