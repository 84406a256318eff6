/*
 * Tests the byte streams and the bounded byte reader and writer. StreamKinds runs each
 * parameterised test twice, once on a memory stream and once on a file stream created in a
 * temporary folder. Both kinds must agree on little-endian integers, seeking, short reads,
 * resizing, gap filling and copying. The other tests cover failed opens and creates and writes to
 * a read-only file. They also cover TByteReader's lasting error flag, its sub-windows and checked
 * seeks, and TByteWriter's patching in place.
 */
#include "platform/byte_reader.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace mirelo {

using test::PatternBytes;

// The same behaviour is expected of memory and file streams.
class StreamKinds : public ::testing::TestWithParam<bool> {
protected:
    // The parameter picks the kind: true gives a freshly created s.bin in the fixture's temporary
    // folder, false gives a memory stream.
    std::unique_ptr<TStream> Make()
    {
        if (GetParam())
            return std::make_unique<TFileStream>(FFolder.File(QStringLiteral("s.bin")), fmCreate);
        return std::make_unique<TMemoryStream>();
    }
    test::TempFolder FFolder;
};

TEST_P(StreamKinds, WritesReadsAndSeeksLittleEndian)
{
    auto s = Make();
    // Seven bytes in all: 0x11223344 lands as 44 33 22 11 and 0xBEEF as EF BE, which the raw
    // checks read back.
    s->WriteU32(0x11223344);
    s->WriteU16(0xBEEF);
    s->WriteU8(7);
    EXPECT_EQ(s->Size(), 7);
    EXPECT_EQ(s->Position(), 7);
    s->SetPosition(0);
    uint8_t raw[7];
    s->ReadBuffer(raw, 7);
    EXPECT_EQ(raw[0], 0x44);
    EXPECT_EQ(raw[3], 0x11);
    EXPECT_EQ(raw[4], 0xEF);
    s->SetPosition(4);
    EXPECT_EQ(s->ReadU16(), 0xBEEF);
    // Seek answers the new position. One back from the end of seven bytes is 6, the byte written
    // last.
    EXPECT_EQ(s->Seek(-1, TSeekOrigin::End), 6);
    EXPECT_EQ(s->ReadU8(), 7);
}

TEST_P(StreamKinds, ShortReadRaisesAndReadAnswersWhatWasThere)
{
    auto s = Make();
    s->WriteBytes(PatternBytes(10));
    s->SetPosition(8);
    char buf[4];
    // Only two of the four bytes exist after position 8. Read answers the count it got, while
    // ReadBuffer and ReadBytes need every byte and throw EReadError.
    EXPECT_EQ(s->Read(buf, 4), 2);
    s->SetPosition(8);
    EXPECT_THROW(s->ReadBuffer(buf, 4), EReadError);
    s->SetPosition(8);
    EXPECT_THROW(s->ReadBytes(3), EReadError);
    EXPECT_EQ(s->Read(buf, 4), 2) << "a refused ReadBytes reads nothing";
}

TEST_P(StreamKinds, SetSizeTruncatesAndExtendsWithZeros)
{
    auto s = Make();
    s->WriteBytes(PatternBytes(100));
    // Truncating below the position pulls the position back to the new end. Growing to 60 then
    // adds twenty zero bytes.
    s->SetSize(40);
    EXPECT_EQ(s->Size(), 40);
    EXPECT_EQ(s->Position(), 40) << "the position follows a truncation";
    s->SetSize(60);
    s->SetPosition(40);
    QByteArray tail = s->ReadBytes(20);
    EXPECT_EQ(tail, QByteArray(20, '\0'));
    s->SetPosition(0);
    EXPECT_EQ(s->ReadBytes(40), PatternBytes(100).left(40));
}

TEST_P(StreamKinds, WritePastTheEndFillsTheGapWithZeros)
{
    auto s = Make();
    s->WriteU8(1);
    // Writing at 5 on a one-byte stream fills positions 1 to 4 with zeros.
    s->SetPosition(5);
    s->WriteU8(2);
    s->SetPosition(0);
    EXPECT_EQ(s->ReadBytes(6), test::Bytes({ 1, 0, 0, 0, 0, 2 }));
}

TEST_P(StreamKinds, CopyFromZeroCopiesTheWholeSource)
{
    auto s = Make();
    TMemoryStream source(PatternBytes(70000));
    // Even with the source at 123, a count of 0 copies all 70000 bytes from its start.
    source.SetPosition(123);
    EXPECT_EQ(s->CopyFrom(source, 0), 70000);
    s->SetPosition(0);
    EXPECT_EQ(s->ReadBytes(70000), PatternBytes(70000));
}

// The name generator labels the two runs File and Memory in the test output.
INSTANTIATE_TEST_SUITE_P(Stream, StreamKinds, ::testing::Values(false, true),
    [](const auto& info) { return info.param ? "File" : "Memory"; });

TEST(FileStream, OpeningAMissingFileRaisesWithItsName)
{
    test::TempFolder folder;
    QString name = folder.File(QStringLiteral("missing.odf"));
    try {
        TFileStream f(name, fmOpenRead);
        FAIL() << "opened a missing file";
    } catch (const EFOpenError& e) {
        // The message must begin with the quoted file name. Whatever follows it is not checked.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot open file \"%1\".").arg(name)));
    }
    // A missing parent folder fails creation with EFCreateError, and a folder opened as a file
    // fails with EFOpenError.
    EXPECT_THROW(TFileStream(folder.File(QStringLiteral("no/such/dir.bin")), fmCreate), EFCreateError);
    EXPECT_THROW(TFileStream(folder.Path(), fmOpenRead), EFOpenError) << "a folder is not a file";
}

TEST(FileStream, ReadOnlyStreamRefusesWrites)
{
    test::TempFolder folder;
    folder.Write(QStringLiteral("a.bin"), PatternBytes(8));
    TFileStream f(folder.File(QStringLiteral("a.bin")), fmOpenRead | fmShareDenyNone);
    // Write on a read-only stream answers 0 bytes, while WriteU8 needs its byte written and throws
    // EWriteError.
    EXPECT_EQ(f.Write("x", 1), 0);
    EXPECT_THROW(f.WriteU8(1), EWriteError);
}

TEST(ByteReader, ReadsFieldsAndSetsAStickyErrorPastTheEnd)
{
    // The reader is little-endian: 0A DE 00 00 is 0x0000DE0A and 34 12 is 0x1234. One byte then
    // remains, too few for a U16.
    const QByteArray data = test::Bytes({ 0x0A, 0xDE, 0x00, 0x00, 0x34, 0x12, 0xFF });
    TByteReader r(data);
    EXPECT_EQ(r.U32(), 0x0000DE0Au);
    EXPECT_EQ(r.U16(), 0x1234);
    EXPECT_FALSE(r.Err());
    EXPECT_EQ(r.U16(), 0) << "a short read answers zero";
    EXPECT_TRUE(r.Err());
    // The failed read moved the reader to the end and answered 0. Later reads keep answering 0.
    EXPECT_EQ(r.Position(), r.Size());
    EXPECT_EQ(r.U8(), 0) << "the error stays";
}

TEST(ByteReader, SubWindowCannotReachItsNeighbour)
{
    const QByteArray data = PatternBytes(16);
    TByteReader r(data);
    r.Skip(4);
    // Sub(4) makes a new reader over bytes 4 to 7 and moves the parent past them. Reading past the
    // sub's four bytes sets only the sub's error, and ValueAt reads the same bytes from the parent
    // by offset.
    TByteReader sub = r.Sub(4);
    EXPECT_EQ(r.Position(), 8u);
    EXPECT_EQ(sub.Size(), 4u);
    EXPECT_EQ(sub.U32(), r.ValueAt<uint32_t>(4));
    EXPECT_EQ(sub.U8(), 0);
    EXPECT_TRUE(sub.Err());
    EXPECT_FALSE(r.Err());

    TByteReader whole(data);
    // Asking for more than remains sets the error on both readers and gives an empty window.
    TByteReader tooLong = whole.Sub(17);
    EXPECT_TRUE(tooLong.Err());
    EXPECT_TRUE(whole.Err());
    EXPECT_EQ(tooLong.Size(), 0u);
}

TEST(ByteReader, SeekAndSkipAreChecked)
{
    const QByteArray data = PatternBytes(8);
    TByteReader r(data);
    EXPECT_TRUE(r.Seek(8)) << "the exact end is a valid place";
    EXPECT_TRUE(r.AtEnd());
    EXPECT_FALSE(r.Err());
    EXPECT_FALSE(r.Seek(9));
    EXPECT_TRUE(r.Err());
    TByteReader r2(data);
    EXPECT_FALSE(r2.Skip(SIZE_MAX)) << "no wrap-around on a huge count";
    EXPECT_TRUE(r2.Err());
}

TEST(ByteWriter, WritesLittleEndianAndPatchesInPlace)
{
    QByteArray out;
    TByteWriter w(out);
    w.U32(0);
    w.U16(0x0102);
    // ValueAt overwrites the four bytes at offset 0, and the U16 already written stays after them.
    w.ValueAt<uint32_t>(0, 0xAABBCCDD);
    EXPECT_EQ(out, test::Bytes({ 0xDD, 0xCC, 0xBB, 0xAA, 0x02, 0x01 }));
}

} // namespace mirelo
