/*
 * Tests the memo storage behind a table's memo fields: a separate memo file with a 58-byte header,
 * whose blocks each start with 12 bytes of capacity, used size and next offset and chain together
 * to hold one memo. The fixture builds a three-record table with a string field and a memo field,
 * saves pattern data through the table, then checks the reference stored in the record against the
 * raw bytes of the memo file. The tests cover first allocation, reuse and splitting of freed
 * blocks, chains that spill to the file's end, refused calls, the order of writes against the
 * table file, corrupted chains, and the stream-level chain functions called directly.
 */
#include "odf/odf_file.h"
#include "odf/odf_memo.h"
#include "odf/odf_types.h"

#include "odf_test_support.h"
#include "platform/stream.h"
#include "support/test_support.h"

#include <QFile>

#include <gtest/gtest.h>

#include <array>

namespace mirelo {

using test::PatternBytes;
using test::PutU32At;
using test::ReadFileBytes;
using test::U32At;
using test::WriteFileBytes;

namespace {

// Mirrors a block's 12-byte header as read from the memo file. Capacity and used both count the
// header itself, so 100 data bytes give {112, 112, 0}. A next of 0 ends the chain.
struct Block {
    uint32_t capacity, used, next;
    friend bool operator==(const Block&, const Block&) = default;
};

// Lets gtest print a Block as {capacity, used, next} when an equality check fails.
std::ostream& operator<<(std::ostream& os, const Block& b)
{
    return os << "{" << b.capacity << ", " << b.used << ", " << b.next << "}";
}

} // namespace

class MemoFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Called here and in TearDown, so each test starts and ends with the area table reset.
        ResetODFAreaTableForTesting();
        auto s = std::make_unique<TODFStructure>();
        s->Add(odfString, QStringLiteral("NAME"), 8, 0);
        s->Add(odfMemo, QStringLiteral("M"), 0, 0);
        s->UpdatePosition();
        FTable = TODFFile::CreateNew(FFolder.File(QStringLiteral("t.odf")), std::move(s));
        ASSERT_EQ(FTable->State(), 0);
        // Three blank records give each test a record with a memo plus spare records that hold
        // none; record 2 stays empty in several tests.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(FTable->AppendBlank());
        FTable->Go(1);
    }
    void TearDown() override
    {
        FTable.reset();
        ResetODFAreaTableForTesting();
    }

    QString MemoPath() const { return FFolder.File(QStringLiteral("t.odm")); }
    QByteArray Memo() const { return ReadFileBytes(MemoPath()); }
    // Reads the memo file afresh on each call, so it shows what is on disk and not any state held
    // in memory.
    Block BlockAt(uint32_t offset) const
    {
        const QByteArray m = Memo();
        return { U32At(m, offset), U32At(m, offset + 4), U32At(m, offset + 8) };
    }
    // used bytes, file size, memo count
    std::array<uint32_t, 3> Header() const
    {
        const QByteArray m = Memo();
        // The header's three counters sit at offsets 46, 50 and 54.
        return { U32At(m, 46), U32At(m, 50), U32At(m, 54) };
    }
    // The pattern is seeded with its own length, so memos of different sizes never share content.
    // Returns the reference left in the current record after the save.
    TMemoField Save(uint32_t record, int size, uint16_t kind = 1)
    {
        FTable->Go(record);
        const QByteArray data = PatternBytes(size, uint32_t(size));
        EXPECT_EQ(FTable->SaveToMemo(u"M", data.constData(), uint32_t(size), kind), 0);
        return FTable->fm(u"M");
    }
    void ExpectData(uint32_t record, int size)
    {
        FTable->Go(record);
        auto data = FTable->ReadFromMemo(u"M");
        ASSERT_TRUE(data.has_value());
        EXPECT_EQ(*data, PatternBytes(size, uint32_t(size)));
    }

    test::TempFolder FFolder;
    std::unique_ptr<TODFFile> FTable;
};

TEST_F(MemoFile, NewFileAndFirstMemoLayout)
{
    EXPECT_EQ(Memo().size(), 58);
    EXPECT_EQ(Header(), (std::array<uint32_t, 3> { 0, 58, 0 }));
    EXPECT_TRUE(FTable->MemoExists()) << "memo fields exist, no record holds a memo";

    const TMemoField m = Save(1, 100, 9);
    // The reference holds kind 9, position 58 and a size of 112, which counts the 12-byte header.
    // The data itself starts at 58 + 12 = 70.
    EXPECT_EQ(m, (TMemoField { 9, 0, 58, 112 }));
    EXPECT_EQ(BlockAt(58), (Block { 112, 112, 0 }));
    EXPECT_EQ(Header(), (std::array<uint32_t, 3> { 112, 170, 1 }));
    ExpectData(1, 100);
    EXPECT_TRUE(FTable->IsMemoContiguous(u"M"));
    EXPECT_EQ(FTable->MemoPositionInFile(u"M"), 70);
}

TEST_F(MemoFile, FreedBlocksAreReusedAndSplit)
{
    Save(1, 100);
    ASSERT_TRUE(FTable->DeleteMemo(u"M"));
    EXPECT_EQ(FTable->fm(u"M"), TMemoField {});
    // Deleting keeps the capacity and file size and only zeroes used, so the block becomes free
    // for reuse.
    EXPECT_EQ(BlockAt(58), (Block { 112, 0, 0 }));
    EXPECT_EQ(Header(), (std::array<uint32_t, 3> { 0, 170, 0 }));

    // A smaller memo takes the freed block whole, capacity unchanged.
    EXPECT_EQ(Save(1, 40), (TMemoField { 1, 0, 58, 52 }));
    EXPECT_EQ(BlockAt(58), (Block { 112, 52, 0 }));
    // The next one splits off the block's spare tail.
    EXPECT_EQ(Save(2, 20), (TMemoField { 1, 0, 110, 32 }));
    // The 112-byte block is cut down to the 52 it uses, and the other 60 bytes become a new block
    // at 58 + 52 = 110. Used bytes are 52 + 32 = 84.
    EXPECT_EQ(BlockAt(58), (Block { 52, 52, 0 }));
    EXPECT_EQ(BlockAt(110), (Block { 60, 32, 0 }));
    EXPECT_EQ(Header(), (std::array<uint32_t, 3> { 84, 170, 2 }));
    ExpectData(1, 40);
    ExpectData(2, 20);
}

TEST_F(MemoFile, ALargerMemoFillsTheFreedBlockAndGoesOnAtTheEnd)
{
    Save(1, 30);
    ASSERT_TRUE(FTable->DeleteMemo(u"M"));
    const TMemoField m = Save(1, 100);
    EXPECT_EQ(m.mfPosition, 58u);
    // The freed 42-byte block carries 30 data bytes. The other 70 go into a new block at the
    // file's end, 100, giving 70 + 12 = 82. Size is the sum of both capacities.
    EXPECT_EQ(m.mfSize, 42u + 82u);
    EXPECT_EQ(BlockAt(58), (Block { 42, 42, 100 }));
    EXPECT_EQ(BlockAt(100), (Block { 82, 82, 0 }));
    EXPECT_FALSE(FTable->IsMemoContiguous(u"M"));
    ExpectData(1, 100);
    TMemoryStream out;
    EXPECT_EQ(FTable->ReadMemoToStream(&out, u"M"), 100u);
    EXPECT_EQ(out.Bytes(), PatternBytes(100, 100));
}

// Trace: the freed block at 58 has capacity 12 and no room for data, so 5 bytes go to the end at
// 70 (capacity 17, end 87). A 28-byte memo in the freed 52 at 87 leaves exactly 12 spare. A 1-byte
// memo needs 13, so it skips both and goes to the end at 139.
TEST_F(MemoFile, TwelveBytesOfRoomAreNeverChosen)
{
    Save(1, 0);
    ASSERT_TRUE(FTable->DeleteMemo(u"M")); // a free block of capacity 12
    EXPECT_EQ(Save(1, 5).mfPosition, 70u);
    Save(2, 40); // at 87, capacity 52
    FTable->Go(2);
    ASSERT_TRUE(FTable->DeleteMemo(u"M"));
    EXPECT_EQ(Save(2, 28).mfPosition, 87u); // used 40 of 52: 12 bytes of room left
    EXPECT_EQ(Save(3, 1).mfPosition, 139u);
}

TEST_F(MemoFile, AnEmptyMemoIsOneHeaderBlock)
{
    EXPECT_EQ(Save(1, 0), (TMemoField { 1, 0, 58, 12 }));
    // Preset to a nonzero value so the test proves the read writes 0 back.
    uint32_t size = 77;
    auto data = FTable->ReadFromMemo(u"M", &size);
    ASSERT_TRUE(data.has_value());
    EXPECT_TRUE(data->isEmpty());
    EXPECT_EQ(size, 0u);
    TMemoryStream out;
    EXPECT_EQ(FTable->ReadMemoToStream(&out, u"M"), 0u);
    EXPECT_EQ(out.Size(), 0);
}

TEST_F(MemoFile, RefusalsLeaveTheMemoFileAlone)
{
    Save(1, 10);
    const QByteArray before = Memo();
    // NAME is a string field and NOPE does not exist; both saves are refused with -1.
    EXPECT_EQ(FTable->SaveToMemo(u"NAME", "abc", 3, 1), -1);
    EXPECT_EQ(FTable->SaveToMemo(u"NOPE", "abc", 3, 1), -1);
    EXPECT_FALSE(FTable->DeleteMemo(u"NAME"));
    EXPECT_EQ(FTable->ReadMemoToFile(FFolder.File(QStringLiteral("out.bin")), u"NAME"), 0u);
    EXPECT_FALSE(QFile::exists(FFolder.File(QStringLiteral("out.bin"))));
    // Writing memo data onto the table's own file is refused with 0 bytes.
    EXPECT_EQ(FTable->ReadMemoToFile(FFolder.File(QStringLiteral("t.odf")), u"M"), 0u) << "never over an open table";
    EXPECT_EQ(Memo(), before);

    FTable->Go(2);
    // A record with no memo still yields an empty output file, unlike the refused field above,
    // which yields none.
    EXPECT_EQ(FTable->ReadMemoToFile(FFolder.File(QStringLiteral("empty.bin")), u"M"), 0u);
    EXPECT_TRUE(QFile::exists(FFolder.File(QStringLiteral("empty.bin"))));
    EXPECT_EQ(FTable->MemoPositionInFile(u"M"), -1);
    FTable->Go(1);
    EXPECT_EQ(FTable->ReadMemoToFile(FFolder.File(QStringLiteral("one.bin")), u"M"), 10u);
    EXPECT_EQ(ReadFileBytes(FFolder.File(QStringLiteral("one.bin"))), PatternBytes(10, 10));
}

TEST_F(MemoFile, TheRecordNeverPointsAtFreedBlocks)
{
    const QString tablePath = FFolder.File(QStringLiteral("t.odf"));
    // The memo reference in the record holds the position at +2 and the size at +6.
    const int memoRef = 126 + 36 + 1 + 8; // record 1, field M
    Save(1, 100);
    const TMemoField second = Save(1, 50);
    // The new chain was written before the old one was freed.
    EXPECT_EQ(second, (TMemoField { 1, 0, 170, 62 }));
    EXPECT_EQ(BlockAt(58), (Block { 112, 0, 0 }));
    EXPECT_EQ(BlockAt(170), (Block { 62, 62, 0 }));
    EXPECT_EQ(Header(), (std::array<uint32_t, 3> { 62, 232, 1 }));
    // And the table file already holds the new reference, before any move.
    const QByteArray table = ReadFileBytes(tablePath);
    EXPECT_EQ(U32At(table, memoRef + 2), 170u);
    EXPECT_EQ(U32At(table, memoRef + 6), 62u);

    // Moves away without writing the record back, so the reopened table shows only what the save
    // itself put on disk.
    FTable->GoWithoutUpdate(2);
    FTable.reset();
    auto t = TODFFile::Create(tablePath, fmOpenReadWrite);
    auto data = t->ReadFromMemo(u"M");
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(*data, PatternBytes(50, 50));

    ASSERT_TRUE(t->DeleteMemo(u"M"));
    t->GoWithoutUpdate(2);
    // The cleared reference must have reached the table file by the time DeleteMemo returns.
    EXPECT_EQ(U32At(ReadFileBytes(tablePath), memoRef + 2), 0u) << "the cleared reference is on file";
    EXPECT_EQ(BlockAt(170).used, 0u);
}

TEST_F(MemoFile, KindZeroMemosAreFreedLikeOthers)
{
    // Only the low byte of the kind is stored, so 0x100 becomes kind 0. Its display text is "Memo
    // Data", yet saving over it still frees its blocks.
    Save(1, 20, 0x100); // the low byte of the kind: 0
    EXPECT_EQ(FTable->fm(u"M").mfStyle, 0);
    EXPECT_EQ(FTable->GetStringValue(u"M"), "Memo Data");
    Save(1, 20, 3);
    EXPECT_EQ(Header()[2], 1u) << "the kind-0 chain was freed";
    EXPECT_EQ(BlockAt(58).used, 0u);
}

TEST_F(MemoFile, CorruptChainsEndWithoutLoopingOrOverrunning)
{
    Save(1, 5000);                       // 58, capacity 5012
    Save(2, 30);                         // 5070, capacity 42
    FTable->Go(2);
    ASSERT_TRUE(FTable->DeleteMemo(u"M")); // free 5070
    // Reuses the freed 42-byte block at 5070 and spills 70 bytes into a new 82-byte block at the
    // end, giving the two-block chain the patches corrupt.
    const TMemoField chain = Save(2, 100); // 5070 (42) -> 5112 (82)
    ASSERT_EQ(chain.mfPosition, 5070u);
    const QByteArray base = Memo();
    FTable.reset();
    const QString tablePath = FFolder.File(QStringLiteral("t.odf"));
    const QByteArray baseTable = ReadFileBytes(tablePath);

    struct Case {
        const char* what;
        std::function<void(QByteArray&)> patch;
        TMemoField ref;
        bool readable;
    };
    // Each case patches a copy of the memo file and sets a reference. readable says whether
    // ReadFromMemo may return data. In the cycle cases the reference claims 4000 bytes, more than
    // the chain holds, so the read must stop because of the loop and not because of the size.
    const Case kCases[] = {
        { "cycle back to the first block", [](QByteArray& m) { PutU32At(m, 5112 + 8, 5070); },
            { 1, 0, 5070, 4000 }, true },
        { "block points at itself", [](QByteArray& m) { PutU32At(m, 5070 + 8, 5070); }, { 1, 0, 5070, 4000 }, true },
        { "capacity 0", [](QByteArray& m) { PutU32At(m, 5070, 0); }, chain, false },
        { "used beyond capacity", [](QByteArray& m) { PutU32At(m, 5070 + 4, 90); }, chain, false },
        { "capacity past the file", [](QByteArray& m) { PutU32At(m, 5112, 1000); }, chain, true },
        { "next past the file", [](QByteArray& m) { PutU32At(m, 5070 + 8, 900000); }, chain, true },
        { "next inside the header", [](QByteArray& m) { PutU32At(m, 5070 + 8, 4); }, chain, true },
        { "position past the file", [](QByteArray&) {}, { 1, 0, 900000, 20 }, false },
        { "size beyond the file", [](QByteArray&) {}, { 1, 0, 58, 0x7FFFFFFF }, false },
        { "free block read as full", [](QByteArray& m) { PutU32At(m, 58 + 4, 0); }, { 1, 0, 58, 5012 }, true },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        QByteArray memo = base;
        c.patch(memo);
        WriteFileBytes(MemoPath(), memo);
        WriteFileBytes(tablePath, baseTable);
        auto t = TODFFile::Create(tablePath, fmOpenReadWrite);
        ASSERT_EQ(t->State(), 0);
        // Record 3 holds no memo, so the patched reference can be set there without touching
        // records 1 and 2.
        t->Go(3);
        t->Setfm(u"M", c.ref);
        // Starts at 1 to show that a failed read resets size to 0.
        uint32_t size = 1;
        auto data = t->ReadFromMemo(u"M", &size);
        EXPECT_EQ(data.has_value(), c.readable);
        if (data) {
            // Whatever happens, the result never goes beyond the size in the reference.
            EXPECT_LE(uint32_t(data->size()), c.ref.mfSize);
        }
        EXPECT_EQ(size, data ? uint32_t(data->size()) : 0u);
        TMemoryStream out;
        EXPECT_LE(t->ReadMemoToStream(&out, u"M"), c.ref.mfSize);
        // Its result is not checked; the call only has to return on a corrupt chain.
        t->IsMemoContiguous(u"M");
        // Writing into such a file ends too, and the new memo reads back.
        const QByteArray fresh = PatternBytes(64, 3);
        t->Go(1);
        ASSERT_EQ(t->SaveToMemo(u"M", fresh.constData(), 64, 1), 0);
        EXPECT_EQ(*t->ReadFromMemo(u"M"), fresh);
        t->Go(3);
        t->Setfm(u"M", c.ref);
        // Deleting a corrupt reference must still succeed, so a damaged memo can be removed.
        EXPECT_TRUE(t->DeleteMemo(u"M"));
    }

    // A memo file of 40 bytes, shorter than its 58-byte header, makes both reads and saves fail.
    WriteFileBytes(MemoPath(), base.left(40)); // shorter than its header
    auto t = TODFFile::Create(tablePath, fmOpenReadWrite);
    EXPECT_FALSE(t->ReadFromMemo(u"M").has_value());
    EXPECT_EQ(t->SaveToMemo(u"M", "x", 1, 1), -1);
}

TEST_F(MemoFile, BlockChainOperationsOnAStream)
{
    TMemoryStream s;
    TMemoFileHeader h;
    WriteMemoFileHeader(s, h);
    const QByteArray data = PatternBytes(30, 9);
    uint32_t size = 30;
    // Trace: the block goes right after the 58-byte header, and size goes in as 30 data bytes and
    // comes back as the chain size 30 + 12 = 42.
    const uint32_t first = WriteMemo(s, data.constData(), size);
    EXPECT_EQ(first, 58u);
    EXPECT_EQ(size, 42u);
    EXPECT_EQ(MemoDataPosition(s, first), 70u);
    EXPECT_TRUE(MemoIsContiguous(s, first, size));
    QByteArray back(30, '\0');
    EXPECT_EQ(ReadMemo(s, back.data(), 30, first, size), 30);
    EXPECT_EQ(back, data);
    // Position 0 lies inside the header, so the read is refused with -1.
    EXPECT_EQ(ReadMemo(s, back.data(), 30, 0, size), -1);
    EXPECT_EQ(ReadMemo(s, back.data(), 10, first, size), 10) << "never past the buffer";
    uint32_t again = 10;
    // Ten bytes fit in the existing 42-byte block, so the rewrite stays at 58 and the memo count
    // stays at 1.
    EXPECT_EQ(RewriteMemo(s, first, data.constData(), again), 58u);
    EXPECT_EQ(ReadMemoFileHeader(s).mhMemoCount, 1u);
    FreeMemoChain(s, first);
    // The block is already free, so this second call changes neither counter.
    FreeMemoChain(s, first); // already free: nothing more to free
    EXPECT_EQ(ReadMemoFileHeader(s).mhMemoCount, 0u);
    EXPECT_EQ(ReadMemoFileHeader(s).mhUsedBytes, 0u);
}

} // namespace mirelo
