/*
 * Tests TODFFilter, a list of record numbers kept in a file or in memory. A filter made with
 * Create is written on close as a 2-byte identifier, a 32-bit count and one 32-bit number per
 * entry. Open reads such a file back and only accepts it when its size matches its count. Written
 * entries only count after Finish.
 */
#include "odf/odf_filter.h"

#include "odf_test_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace mirelo {

using test::Bytes;
using test::ReadFileBytes;
using test::WriteFileBytes;

TEST(FilterFile, WrittenFileIsByteExactAndReadsBack)
{
    test::TempFolder folder;
    const QString path = folder.File(QStringLiteral("f.flt"));
    {
        auto f = TODFFilter::Create(path);
        ASSERT_EQ(f->State(), 0);
        // Mode 1 means the filter was created for writing, and mode 0 that it was opened for
        // reading.
        EXPECT_EQ(f->Mode(), 1);
        f->Write(5);
        f->Write(2);
        f->Write(9);
        EXPECT_EQ(f->Header().ftiQuantity, 0u) << "no records until Finish";
        EXPECT_EQ(f->RecordAt(1), 0u);
    }
    // Identifier, then count 3, then the entries 5, 2 and 9 in the order they were written;
    // closing wrote the count even though Finish was never called.
    EXPECT_EQ(ReadFileBytes(path), Bytes({ 191, 220, 3, 0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0, 9, 0, 0, 0 }));

    auto f = TODFFilter::Open(path);
    ASSERT_EQ(f->State(), 0);
    EXPECT_EQ(f->Mode(), 0);
    EXPECT_EQ(f->Header().ftiQuantity, 3u);
    EXPECT_EQ(f->RecordAt(1), 5u);
    EXPECT_EQ(f->RecordAt(2), 2u);
    EXPECT_EQ(f->RecordAt(3), 9u);
    // Positions start at 1; 0 and anything past the count read as 0.
    EXPECT_EQ(f->RecordAt(0), 0u);
    EXPECT_EQ(f->RecordAt(4), 0u);
    f->Write(7);
    f->Finish();
    f.reset();
    EXPECT_EQ(ReadFileBytes(path).size(), 18) << "a filter opened for reading never changes its file";
}

TEST(FilterFile, InvalidFilesAreUnusable)
{
    test::TempFolder folder;
    const QString path = folder.File(QStringLiteral("bad.flt"));
    // A valid filter with two entries: 2 + 4 + 2 * 4 = 14 bytes.
    const QByteArray good = Bytes({ 191, 220, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0 });
    const QByteArray kBad[] = {
        good.left(13),                          // cut short
        good + Bytes({ 0 }),                    // one byte too many
        Bytes({ 192, 220 }) + good.mid(2),      // wrong identifier
        Bytes({ 191, 220, 255, 255, 255, 255 }), // a count far past the file
        good.left(5),
        QByteArray(),
    };
    for (const QByteArray& bytes : kBad) {
        WriteFileBytes(path, bytes);
        auto f = TODFFilter::Open(path);
        EXPECT_EQ(f->State(), -1) << bytes.toHex().toStdString();
        EXPECT_EQ(f->RecordAt(1), 0u);
    }
    EXPECT_EQ(TODFFilter::Open(folder.File(QStringLiteral("none.flt")))->State(), -1);
    // The folder does not exist, so the filter cannot be created and ignores what is written to
    // it.
    auto unmade = TODFFilter::Create(folder.File(QStringLiteral("no/such/folder.flt")));
    EXPECT_EQ(unmade->State(), -1);
    unmade->Write(1);
    EXPECT_EQ(unmade->Count(), 0u);
}

TEST(FilterFile, MemoryFiltersWorkLikeFiles)
{
    auto f = TODFFilter::CreateMemory();
    ASSERT_EQ(f->State(), 0);
    f->Write(4);
    f->Write(1);
    EXPECT_EQ(f->Count(), 2u);
    f->Finish();
    EXPECT_EQ(f->Header().ftiQuantity, 2u);
    EXPECT_EQ(f->RecordAt(2), 1u);
    f->Write(8);
    // The new entry is stored but not yet counted.
    EXPECT_EQ(f->RecordAt(3), 0u) << "counted only at the next Finish";
    f->Finish();
    EXPECT_EQ(f->RecordAt(3), 8u);
}

} // namespace mirelo
