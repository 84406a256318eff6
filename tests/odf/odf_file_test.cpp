/*
 * Tests TODFFile tables by building them on disk, reopening them, and checking both the values the
 * API returns and the exact bytes in the file. Each test either creates a table with CreateNew or
 * writes raw bytes, then opens the file with Create or OpenInFile. Edits live in the current
 * record's buffer and reach the file when the record changes or the handle is destroyed, so tests
 * close handles (scope end or reset) before reading bytes. The byte offsets assume a 126-byte
 * version-3 header, then one 18-byte descriptor per field, then fixed-size records whose first
 * byte is the delete flag. Open tables take numbered work-area aliases from a shared table, which
 * the fixture resets around every test.
 */
#include "odf/odf_file.h"
#include "odf/odf_filter.h"
#include "odf/odf_types.h"

#include "odf_test_support.h"
#include "platform/stream.h"
#include "support/test_support.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

namespace mirelo {

using test::PutU16At;
using test::PutU32At;
using test::ReadFileBytes;
using test::U16At;
using test::U32At;
using test::WriteFileBytes;

// Fixture that gives each test a temporary folder and a clean work-area table, so the first table
// opened in any test is "A1" no matter what earlier tests left open.
class TableFile : public ::testing::Test {
protected:
    void SetUp() override { ResetODFAreaTableForTesting(); }
    void TearDown() override { ResetODFAreaTableForTesting(); }

    // Places a bare file name inside this test's temporary folder.
    QString Path(const char* name) const { return FFolder.File(QString::fromLatin1(name)); }

    // NAME (text 10) and QTY (32-bit), records "r1".."rN" with QTY 1..N.
    QString MakeSimple(const char* name, int records)
    {
        // Record size here is 1 delete flag + 10 NAME + 4 QTY = 15 bytes, and the header plus two
        // descriptors end at 126 + 2 * 18 = 162; later tests use both numbers.
        auto s = std::make_unique<TODFStructure>();
        s->Add(odfString, QStringLiteral("NAME"), 10, 0);
        s->Add(odfLongInt, QStringLiteral("QTY"), 0, 0);
        // Positions must be assigned before CreateNew, which refuses a structure without them.
        s->UpdatePosition();
        auto t = TODFFile::CreateNew(Path(name), std::move(s));
        EXPECT_EQ(t->State(), 0);
        for (int i = 1; i <= records; ++i) {
            EXPECT_TRUE(t->AppendBlank());
            // Setfs takes 8-bit text, so the name is converted to Latin-1 first.
            t->Setfs(u"NAME", QStringLiteral("r%1").arg(i).toLatin1().constData());
            t->Setfl(u"QTY", i);
        }
        // The table handle is destroyed as the function returns, so the last record is written and
        // the alias slot is freed before the caller opens the path.
        return Path(name);
    }

    // Visits positions 1..Reccount through Go, so under a filter or index order the names come out
    // in that order; on a writable table each move also writes back a changed record.
    static QString Names(TODFFile& t)
    {
        QStringList names;
        for (uint32_t i = 1; i <= t.Reccount(); ++i) {
            t.Go(i);
            names << t.GetStringValue(u"NAME");
        }
        return names.join(u',');
    }

    test::TempFolder FFolder;
};

TEST_F(TableFile, EveryFieldTypeIsWrittenReopenedAndLaidOutExactly)
{
    const QString path = Path("all.odf");
    {
        auto t = TODFFile::CreateNew(path, test::AllTypesStructure());
        ASSERT_EQ(t->State(), 0);
        // The table claims the first free work area, which the fixture left empty.
        EXPECT_EQ(t->AliasName(), "A1");
        ASSERT_TRUE(t->AppendBlank());
        t->Setfs(u"name", "Nguyen");
        t->Setfc(u"CH", 'x');
        t->Setfb(u"BY", 200);
        t->Setfw(u"WO", 65000);
        t->Setfi(u"SI", -1234);
        t->Setfl(u"LI", -100000);
        t->Setfr(u"RE", 12.375);
        t->Setflog(u"OK", true);
        t->Setfd(u"DAY", { 2021, 3, 5 });
        t->Setfe(u"DBL", -2.25);
        t->Setfu(u"WIDE", u"Vi\u1EC7t");
        const QByteArray memo("memo text");
        // SaveToMemo returns 0 on success; the final argument is stored as the memo kind byte
        // checked below.
        ASSERT_EQ(t->SaveToMemo(u"NOTE", memo.constData(), uint32_t(memo.size()), 1), 0);
        // Appending the second record writes record 1 to the file first.
        ASSERT_TRUE(t->AppendBlank());
        t->Setfl(u"LI", 7);
    }
    const QByteArray file = ReadFileBytes(path);
    // Header: version, content version, size, deleted, style, records, offset, record size, memo flag.
    EXPECT_EQ(file.left(10), test::Bytes({ 0, 0, 3, 0, 0, 0, 1, 0, 126, 0 }));
    EXPECT_EQ(U32At(file, 10), 0u);
    EXPECT_EQ(U16At(file, 14), 0);
    EXPECT_EQ(U32At(file, 16), 2u);
    // Twelve descriptors follow the header, so records start at 126 + 216 = 342.
    const int offset = 126 + 18 * 12;
    EXPECT_EQ(U16At(file, 20), offset);
    // Delete flag plus each field's length gives 68; the running sums 1, 13, 14, 15, 17 ... 52 are
    // the positions listed in kDescs.
    const int recordSize = 1 + 12 + 1 + 1 + 2 + 2 + 4 + 6 + 1 + 4 + 10 + 8 + 16;
    EXPECT_EQ(U16At(file, 22), recordSize);
    // Byte 24 is set because the structure has a memo field.
    EXPECT_EQ(uint8_t(file[24]), 1);
    // Two records follow the descriptors: 342 + 2 * 68 = 478 bytes, with nothing after them.
    EXPECT_EQ(file.size(), offset + 2 * recordSize);
    // Descriptors right after the header: name, type, position, length, decimals.
    struct Desc {
        const char* name;
        uint8_t type;
        uint32_t position;
        uint8_t length;
        uint8_t decimals;
    };
    // Field positions start at 1 because byte 0 of each record is the delete flag.
    static const Desc kDescs[] = {
        { "NAME", 0, 1, 12, 0 }, { "CH", 1, 13, 1, 0 }, { "BY", 2, 14, 1, 0 }, { "WO", 3, 15, 2, 0 },
        { "SI", 4, 17, 2, 0 }, { "LI", 5, 19, 4, 0 }, { "RE", 6, 23, 6, 3 }, { "OK", 7, 29, 1, 0 },
        { "DAY", 8, 30, 4, 0 }, { "NOTE", 9, 34, 10, 0 }, { "DBL", 10, 44, 8, 2 }, { "WIDE", 11, 52, 16, 0 },
    };
    for (int i = 0; i < 12; ++i) {
        const int d = 126 + 18 * i;
        // The name is read up to its NUL byte; the type byte sits at offset 11 of the descriptor.
        EXPECT_EQ(QByteArray(file.constData() + d), kDescs[i].name);
        EXPECT_EQ(uint8_t(file[d + 11]), kDescs[i].type);
        EXPECT_EQ(U32At(file, d + 12), kDescs[i].position);
        EXPECT_EQ(uint8_t(file[d + 16]), kDescs[i].length);
        EXPECT_EQ(uint8_t(file[d + 17]), kDescs[i].decimals);
    }
    // Record 1: delete flag, then the fields at their positions.
    const QByteArray r1 = file.mid(offset, recordSize);
    EXPECT_EQ(uint8_t(r1[0]), 0);
    // Text fields are NUL-padded to their length.
    EXPECT_EQ(r1.mid(1, 7), QByteArray("Nguyen\0", 7));
    EXPECT_EQ(U32At(r1, 19), uint32_t(-100000));
    // The year 2021 is 0x07E5, stored low byte first, followed by month and day bytes.
    EXPECT_EQ(r1.mid(30, 4), test::Bytes({ 0xE5, 0x07, 3, 5 }));
    EXPECT_EQ(uint8_t(r1[34]), 1) << "memo kind";
    // The 10-byte memo field holds the kind byte at 34, a first-block number at 36 and at 40 a
    // length equal to the 9 text bytes plus 12.
    EXPECT_EQ(U32At(r1, 36), 58u) << "first memo block";
    EXPECT_EQ(U32At(r1, 40), 9u + 12u);
    EXPECT_EQ(U32At(file, offset + recordSize + 19), 7u) << "record 2 right after record 1";

    // A reopened table stands on record 1.
    auto t = TODFFile::Create(path, fmOpenRead);
    ASSERT_EQ(t->State(), 0);
    EXPECT_EQ(t->AliasName(), "A1") << "the first table's slot was freed";
    EXPECT_EQ(t->Reccount(), 2u);
    EXPECT_EQ(t->RecNo(), 1u);
    EXPECT_EQ(t->GetStringValue(u"NAME"), "Nguyen");
    EXPECT_EQ(t->fc(u"CH"), 'x');
    EXPECT_EQ(t->fb(u"BY"), 200);
    EXPECT_EQ(t->fw(u"WO"), 65000);
    EXPECT_EQ(t->fi(u"SI"), -1234);
    EXPECT_EQ(t->fl(u"LI"), -100000);
    EXPECT_EQ(t->fr(u"RE"), 12.375);
    EXPECT_TRUE(t->flog(u"OK"));
    EXPECT_EQ(t->fd(u"DAY"), (TODFDate { 2021, 3, 5 }));
    EXPECT_EQ(t->fe(u"DBL"), -2.25);
    EXPECT_EQ(t->fu(u"WIDE"), QString::fromUtf16(u"Vi\u1EC7t"));
    // Size starts at 99 so the test proves ReadFromMemo overwrites it.
    uint32_t size = 99;
    auto memo = t->ReadFromMemo(u"NOTE", &size);
    ASSERT_TRUE(memo.has_value());
    EXPECT_EQ(*memo, "memo text");
    EXPECT_EQ(size, 9u);
    t->Go(2);
    EXPECT_EQ(t->fl(u"LI"), 7);
    EXPECT_EQ(t->GetStringValue(u"NAME"), "");
    // A blank memo field yields no value and resets the size to 0.
    EXPECT_FALSE(t->ReadFromMemo(u"NOTE", &size).has_value());
    EXPECT_EQ(size, 0u);
}

TEST_F(TableFile, NavigationBoundsAndBlankRecords)
{
    const QString path = MakeSimple("nav.odf", 0);
    auto t = TODFFile::Create(path, fmOpenReadWrite);
    ASSERT_EQ(t->State(), 0);
    EXPECT_EQ(t->Position(), 0u);
    EXPECT_EQ(t->RecNo(), 0u);
    uint32_t size = 0;
    // An empty table still has a row buffer of one full record, all zeros.
    const uint8_t* row = t->GetRowBuffer(size);
    EXPECT_EQ(size, 15u);
    EXPECT_TRUE(std::all_of(row, row + size, [](uint8_t b) { return b == 0; }));
    // With no records the move is ignored and the position stays 0.
    t->Go(1);
    EXPECT_EQ(t->Position(), 0u);
    ASSERT_TRUE(t->AppendBlank());
    EXPECT_EQ(t->Position(), 1u);
    EXPECT_EQ(t->RecNo(), 1u);
    t->Setfl(u"QTY", 5);
    ASSERT_TRUE(t->AppendBlank());
    t->Setfl(u"QTY", 6);
    // Position 0 and Reccount + 1 are both out of range, so neither call moves the table.
    t->Go(0);
    t->Go(3);
    EXPECT_EQ(t->RecNo(), 2u) << "0 and Reccount + 1 are ignored";
    EXPECT_EQ(t->fl(u"QTY"), 6);
    t->Go(1);
    EXPECT_EQ(t->fl(u"QTY"), 5);
    t->Go(2);
    EXPECT_EQ(t->fl(u"QTY"), 6) << "the move wrote record 2 back";

    // The buffer is changed but the next move skips the write-back.
    t->Setfl(u"QTY", 60);
    t->GoWithoutUpdate(1);
    t->Go(2);
    EXPECT_EQ(t->fl(u"QTY"), 6) << "GoWithoutUpdate drops the change";
}

TEST_F(TableFile, UnchangedRecordsAreNotWrittenBack)
{
    const QString path = MakeSimple("same.odf", 2);
    // First pass rewrites QTY with its own value, second pass stores a real change; only the real
    // change may reach the file.
    for (const bool change : { false, true }) {
        auto t = TODFFile::Create(path, fmOpenReadWrite);
        t->Go(1);
        t->Setfl(u"QTY", change ? 11 : t->fl(u"QTY"));
        // Another program changes record 1's name on disk meanwhile.
        QByteArray file = ReadFileBytes(path);
        // Offset 162 + 1 is the first byte of record 1's NAME, just past its delete flag.
        const int name = int(t->Header().hdfOffset) + 1;
        file[name] = 'X';
        WriteFileBytes(path, file);
        t->Go(2);
        // Closing the handle is the last chance for the table to write record 1.
        t.reset();
        const QByteArray after = ReadFileBytes(path);
        // A changed record is written back whole from the buffer read before the outside edit, so
        // the 'X' is overwritten with 'r'.
        EXPECT_EQ(after[name], change ? 'r' : 'X') << (change ? "a changed record is written" : "an unchanged one is not");
        if (!change) {
            // Puts the 'r' back so the second pass starts from the same file bytes.
            QByteArray restore = after;
            restore[name] = 'r';
            WriteFileBytes(path, restore);
        }
    }
}

TEST_F(TableFile, DeleteFlagsAreCountedOnce)
{
    const QString path = MakeSimple("del.odf", 3);
    {
        auto t = TODFFile::Create(path, fmOpenReadWrite);
        t->Go(2);
        EXPECT_FALSE(t->Deleted());
        // Flagging an already flagged record must not raise the header's deleted count again.
        t->SetDeleted(true);
        t->SetDeleted(true);
        EXPECT_TRUE(t->Deleted());
        EXPECT_EQ(t->Header().hdfDeleteds, 1u);
        t->Go(3);
        // Clearing a flag that was never set must not lower the count.
        t->SetDeleted(false);
        EXPECT_EQ(t->Header().hdfDeleteds, 1u);
    }
    const QByteArray file = ReadFileBytes(path);
    EXPECT_EQ(U32At(file, 10), 1u);
    // Records start at 162, so record 2 and its flag byte begin at 162 + 15 = 177.
    EXPECT_EQ(uint8_t(file[126 + 36 + 15]), 1) << "record 2's flag";
    auto t = TODFFile::Create(path, fmOpenReadWrite);
    t->Go(2);
    EXPECT_TRUE(t->Deleted());
    t->SetDeleted(false);
    EXPECT_EQ(t->Header().hdfDeleteds, 0u);
}

TEST_F(TableFile, InsertBlankMovesLaterRecordsUp)
{
    const QString path = MakeSimple("ins.odf", 5);
    auto t = TODFFile::Create(path, fmOpenReadWrite);
    t->Go(3);
    ASSERT_TRUE(t->InsertBlank());
    EXPECT_EQ(t->Reccount(), 6u);
    // The blank record takes position 3 and the old records 3..5 move to 4..6.
    EXPECT_EQ(t->Position(), 3u);
    EXPECT_EQ(t->fl(u"QTY"), 0);
    t->Setfs(u"NAME", "new");
    EXPECT_EQ(Names(*t), "r1,r2,new,r3,r4,r5");
    t.reset();
    // The new count is written into the header at byte 16.
    EXPECT_EQ(U32At(ReadFileBytes(path), 16), 6u);
}

TEST_F(TableFile, InsertBlankWithoutCurrentRecordGoesFirst)
{
    const QString path = MakeSimple("ins0.odf", 0);
    const QByteArray before = ReadFileBytes(path);
    {
        auto t = TODFFile::Create(path, fmOpenReadWrite);
        // A freshly opened empty table has no current record.
        ASSERT_EQ(t->Position(), 0u);
        ASSERT_TRUE(t->InsertBlank());
        EXPECT_EQ(t->Position(), 1u);
        EXPECT_EQ(t->RecNo(), 1u);
        t->Setfs(u"NAME", "first");
    }
    const QByteArray after = ReadFileBytes(path);
    // The file grows by exactly one 15-byte record.
    ASSERT_EQ(after.size(), before.size() + 15);
    // The file had no records, so everything from byte 20 to its end (the rest of the header and
    // both descriptors) must be unchanged; bytes below 20 hold the record count.
    EXPECT_EQ(after.mid(20, 126 + 36 - 20), before.mid(20)) << "descriptors untouched";
    EXPECT_EQ(U32At(after, 16), 1u);
    // 162 + 1 skips record 1's delete flag.
    EXPECT_EQ(after.mid(126 + 36 + 1, 5), "first");
}

TEST_F(TableFile, AppendWritesWhereReadersLook)
{
    const QString path = MakeSimple("app.odf", 2);
    QByteArray file = ReadFileBytes(path);
    // Seven junk bytes past two complete records do not count as a record.
    WriteFileBytes(path, file + QByteArray(7, '\x55')); // a cut-off write left bytes after the last record
    {
        auto t = TODFFile::Create(path, fmOpenReadWrite);
        // The new record is written at 162 + 2 * 15, not at the end of the file, so its 15 bytes
        // cover the 7 junk bytes.
        ASSERT_TRUE(t->AppendBlank());
        t->Setfl(u"QTY", 3);
    }
    auto t = TODFFile::Create(path, fmOpenRead);
    EXPECT_EQ(t->Reccount(), 3u);
    t->Go(3);
    EXPECT_EQ(t->fl(u"QTY"), 3);
    EXPECT_EQ(t->GetStringValue(u"NAME"), "") << "the blank record replaced the stray bytes";
}

TEST_F(TableFile, ReadOnlyTablesChangeOnlyTheBuffer)
{
    const QString path = MakeSimple("ro.odf", 2);
    const QByteArray before = ReadFileBytes(path);
    {
        auto t = TODFFile::Create(path, fmOpenRead);
        // Opening with fmOpenRead makes the table read-only.
        ASSERT_TRUE(t->ReadOnly());
        // The buffer takes the value but nothing may reach the file.
        t->Setfl(u"QTY", 99);
        EXPECT_EQ(t->fl(u"QTY"), 99);
        EXPECT_FALSE(t->AppendBlank());
        EXPECT_FALSE(t->InsertBlank());
        t->SetDeleted(true);
        EXPECT_FALSE(t->Deleted());
        t->Go(2);
        // Moving, flushing and removing are all called to show that none of them writes to a
        // read-only file.
        t->Flush();
        t->Remove();
    }
    EXPECT_EQ(ReadFileBytes(path), before);
}

TEST_F(TableFile, VersionTwoTablesWriteBackOnlyTheirOwnHeader)
{
    // Two fields give a 9-byte record: delete flag, 6 bytes of NAME at 1, a 16-bit N at 7.
    const std::vector<TODFField> fields = { test::Descriptor("NAME", odfString, 1, 6),
        test::Descriptor("N", odfWord, 7, 2) };
    // Builds one raw 9-byte record: delete flag, NUL-padded name, then N at byte 7.
    auto record = [](const char* name, uint16_t n, bool deleted = false) {
        QByteArray r(9, '\0');
        r[0] = deleted ? 1 : 0;
        std::memcpy(r.data() + 1, name, std::strlen(name));
        PutU16At(r, 7, n);
        return r;
    };
    // Runs the same checks on both version-2 header variants that BuildV2Table writes.
    for (const bool qz : { false, true }) {
        SCOPED_TRACE(qz ? "QZ Database File" : "Vostrela DBF");
        const QString path = Path(qz ? "qz.odf" : "v2.odf");
        const QByteArray built
            = test::BuildV2Table(qz, fields, 9, { record("ab", 1), record("cd", 2, true), record("ef", 3) }, 1);
        WriteFileBytes(path, built);
        {
            auto t = TODFFile::Create(path, fmOpenReadWrite);
            ASSERT_EQ(t->State(), 0);
            EXPECT_EQ(t->HeaderVersion(), 2);
            // Version-2 headers are 28 bytes long, so the descriptors start at 28.
            EXPECT_EQ(t->Header().hdStructSize, 28);
            EXPECT_EQ(t->Reccount(), 3u);
            EXPECT_EQ(t->Header().hdfDeleteds, 1u) << "QZ tables count their delete flags";
            t->Go(3);
            EXPECT_EQ(t->GetStringValue(u"name"), "ef");
            EXPECT_EQ(t->fw(u"N"), 3);
        }
        // Opening and closing without edits leaves the file byte-for-byte the same.
        EXPECT_EQ(ReadFileBytes(path), built) << "closed unchanged: the same bytes";
        {
            auto t = TODFFile::Create(path, fmOpenReadWrite);
            ASSERT_TRUE(t->AppendBlank());
            t->Setfw(u"N", 4);
            t->Go(1);
            t->SetDeleted(true);
        }
        const QByteArray after = ReadFileBytes(path);
        // One appended 9-byte record is the only growth.
        ASSERT_EQ(after.size(), built.size() + 9);
        // The two 18-byte descriptors fill bytes 28..63, so record 1 starts at 64.
        EXPECT_EQ(after.mid(28, 36), built.mid(28, 36)) << "descriptors stay";
        EXPECT_EQ(uint8_t(after[28 + 36]), 1) << "record 1 flagged";
        EXPECT_EQ(after.mid(28 + 36 + 1, built.size() - 28 - 36 - 1), built.mid(28 + 36 + 1)) << "the rest stays";
        // The record count in a version-2 header is at byte 19 and now reads 4.
        EXPECT_EQ(U32At(after, 19), 4u);
        if (qz)
            EXPECT_EQ(after.left(17), QByteArray("QZ Database File\0", 17)) << "the signature stays";
        else
            EXPECT_EQ(U32At(after, 13), 2u);
        // The appended record starts at the old end of the file, and its N is at offset 7 inside
        // it.
        EXPECT_EQ(U16At(after, built.size() + 7), 4);
    }
}

TEST_F(TableFile, TableInsideALargerFileOpensReadOnly)
{
    const QString path = MakeSimple("inner.odf", 3);
    const QByteArray table = ReadFileBytes(path);
    const QString outer = Path("outer.bin");
    // The table is embedded at byte 1000 with other bytes before and after it.
    WriteFileBytes(outer, QByteArray(1000, '\x7E') + table + QByteArray(20, '\x01'));
    // A table read from inside another file is opened read-only.
    auto t = TODFFile::OpenInFile(outer, 1000);
    ASSERT_EQ(t->State(), 0);
    EXPECT_TRUE(t->ReadOnly());
    EXPECT_EQ(Names(*t), "r1,r2,r3");
    EXPECT_FALSE(t->AppendBlank());
    // Offsets that do not land on the table's header are refused.
    EXPECT_EQ(TODFFile::OpenInFile(outer, 999)->State(), -1);
    EXPECT_EQ(TODFFile::OpenInFile(outer, 5000)->State(), -1);
}

TEST_F(TableFile, CorruptHeadersAndDescriptorsAreRefused)
{
    const QString good = MakeSimple("good.odf", 2);
    const QByteArray base = ReadFileBytes(good);
    struct Case {
        const char* what;
        std::function<void(QByteArray&)> patch;
    };
    // Each case damages one part of a valid two-record file; the descriptor for NAME starts at 126
    // and the one for QTY at 144.
    const Case kCases[] = {
        { "version 3 with a 28-byte size", [](QByteArray& f) { PutU16At(f, 8, 28); } },
        { "unknown signature", [](QByteArray& f) { f[2] = 4; } },
        { "descriptors before the header's end", [](QByteArray& f) { PutU16At(f, 20, 100); } },
        { "descriptors past the file", [](QByteArray& f) { PutU16At(f, 20, 60000); } },
        { "record size 0", [](QByteArray& f) { PutU16At(f, 22, 0); } },
        { "field at the delete flag", [](QByteArray& f) { PutU32At(f, 126 + 12, 0); } },
        { "field past the record", [](QByteArray& f) { PutU32At(f, 126 + 18 + 12, 12); } },
        { "field far past the record", [](QByteArray& f) { PutU32At(f, 126 + 18 + 12, 0xFFFFFFF0); } },
        { "zero-length field", [](QByteArray& f) { f[126 + 16] = 0; } },
        { "type 12", [](QByteArray& f) { f[126 + 11] = 12; } },
        { "UTF-16 field of one byte", [](QByteArray& f) { f[126 + 11] = odfWideString, f[126 + 16] = 1; } },
        { "empty file", [](QByteArray& f) { f.clear(); } },
        { "header cut short", [](QByteArray& f) { f.truncate(100); } },
    };
    // Every damaged file must be refused with State -1, read as empty, take no alias and be left
    // unchanged on disk.
    for (const Case& c : kCases) {
        QByteArray bytes = base;
        c.patch(bytes);
        const QString path = Path("bad.odf");
        WriteFileBytes(path, bytes);
        auto t = TODFFile::Create(path, fmOpenReadWrite);
        EXPECT_EQ(t->State(), -1) << c.what;
        EXPECT_EQ(t->Reccount(), 0u);
        EXPECT_EQ(t->fl(u"QTY"), 0);
        EXPECT_EQ(t->AliasName(), "") << "a refused table takes no work area";
        t.reset();
        EXPECT_EQ(ReadFileBytes(path), bytes) << c.what << ": a refused file is not written";
    }
    EXPECT_EQ(TODFFile::Create(Path("missing.odf"), fmOpenRead)->State(), -1);
}

TEST_F(TableFile, CutOffRecordsAreAbsent)
{
    // Four records give 162 + 60 = 222 bytes.
    const QString path = MakeSimple("cut.odf", 4);
    QByteArray file = ReadFileBytes(path);
    // 202 bytes remain, and (202 - 162) / 15 = 2 whole records; the partial third one is not
    // counted.
    file.chop(20); // record 4 and part of record 3
    WriteFileBytes(path, file);
    auto t = TODFFile::Create(path, fmOpenRead);
    ASSERT_EQ(t->State(), 0);
    EXPECT_EQ(t->Reccount(), 2u);
    EXPECT_EQ(Names(*t), "r1,r2");
}

TEST_F(TableFile, MissingMemoFileLeavesTheTableUnusable)
{
    const QString path = Path("memo.odf");
    // The returned handle is a temporary, destroyed at the end of the statement, so the table is
    // closed before its memo file is removed.
    TODFFile::CreateNew(path, test::AllTypesStructure());
    // The memo file has the table's base name with the .odm extension.
    ASSERT_TRUE(QFile::remove(Path("memo.odm")));
    auto t = TODFFile::Create(path, fmOpenReadWrite);
    // A missing memo file gives State -2, which unlike -1 keeps the work area but refuses records
    // and memo writes.
    EXPECT_EQ(t->State(), -2);
    EXPECT_FALSE(t->AppendBlank());
    EXPECT_EQ(t->Reccount(), 0u);
    EXPECT_EQ(t->SaveToMemo(u"NOTE", "x", 1, 1), -1);
    EXPECT_EQ(t->AliasName(), "A1");
}

TEST_F(TableFile, CreateNewRefusesWhatCannotBeStored)
{
    const QString open = MakeSimple("open.odf", 2);
    auto held = TODFFile::Create(open, fmOpenReadWrite);
    const QByteArray before = ReadFileBytes(open);
    auto s = std::make_unique<TODFStructure>();
    s->Add(odfByte, QStringLiteral("B"), 0, 0);
    s->UpdatePosition();
    // The file is held open by another handle, so it must not be replaced.
    EXPECT_EQ(TODFFile::CreateNew(open, std::move(s))->State(), -1) << "an open table is never replaced";
    EXPECT_EQ(held->CopyStructureTo(open), false);
    EXPECT_EQ(ReadFileBytes(open), before);

    auto wide = std::make_unique<TODFStructure>();
    // 300 fields of 255 bytes give a record over 76,500 bytes, which cannot be stored in the
    // 16-bit record size.
    for (int i = 0; i < 300; ++i)
        wide->Add(odfString, QStringLiteral("F%1").arg(i), 255, 0);
    wide->UpdatePosition();
    EXPECT_EQ(TODFFile::CreateNew(Path("wide.odf"), std::move(wide))->State(), -1) << "a record over 65535 bytes";

    auto unplaced = std::make_unique<TODFStructure>();
    unplaced->Add(odfByte, QStringLiteral("B"), 0, 0);
    // UpdatePosition is skipped on purpose, so the fields have no positions.
    EXPECT_EQ(TODFFile::CreateNew(Path("unplaced.odf"), std::move(unplaced))->State(), -1)
        << "positions were never assigned";
}

TEST_F(TableFile, TextValuesByFieldType)
{
    auto t = TODFFile::CreateNew(Path("text.odf"), test::AllTypesStructure());
    ASSERT_TRUE(t->AppendBlank());
    // Bytes 147, 148 and 151 are outside ASCII; the expected string shows the quote and dash
    // characters they are read back as.
    const char typographic[] = { 'a', char(147), 'b', char(148), char(151), 0 };
    t->Setfs(u"NAME", typographic);
    t->Setfw(u"WO", 65535);
    t->Setfr(u"RE", 0.375);
    t->Setfe(u"DBL", 1e20);
    t->Setfd(u"DAY", { 2021, 3, 5 });
    EXPECT_EQ(t->GetStringValue(u"NAME"), QString::fromUtf16(u"a\u201Cb\u201D\u2014"));
    EXPECT_EQ(t->GetStringValue(u"WO"), "65535");
    EXPECT_EQ(t->GetStringValue(u"RE"), "0.375");
    EXPECT_EQ(t->GetStringValue(u"DBL"), "1E20");
    EXPECT_EQ(t->GetStringValue(u"OK"), "False");
    EXPECT_EQ(t->GetStringValue(u"DAY"), "");
    EXPECT_EQ(t->GetStringValue(u"NOTE"), "Memo Data");
    EXPECT_EQ(t->GetStringValue(u"nothing"), "");
    t->SetStringValue(u"NAME", QStringLiteral("123456789012345"));
    // NAME is 12 bytes, so 15 characters are cut to 12.
    EXPECT_EQ(t->GetStringValue(u"NAME"), "123456789012");
    t->SetStringValue(u"WIDE", QStringLiteral("0123456789"));
    // The 16-byte UTF-16 field keeps only 7 of the 10 characters.
    EXPECT_EQ(t->GetStringValue(u"WIDE"), "0123456");
    t->SetStringValue(u"LI", QStringLiteral("5"));
    // Setting text on a numeric field leaves it unchanged.
    EXPECT_EQ(t->fl(u"LI"), 0);
    EXPECT_EQ(std::get<QByteArray>(t->Value(u"NAME")), "123456789012");
    t->SetValue(u"LI", 41.5);
    // SetValue stores 41.5 in a whole-number field as 42.
    EXPECT_EQ(t->fl(u"LI"), 42);
    EXPECT_EQ(t->FieldNames(0), "NAME");
    // Field indexes start at 0, so 12 is one past the last field.
    EXPECT_EQ(t->FieldNames(12), "");
    // Field names are matched without regard to case.
    EXPECT_TRUE(t->FieldExists(u"dbl"));
    EXPECT_TRUE(t->FieldEnabled(u"DBL"));
}

TEST_F(TableFile, NamesAliasesAndSizes)
{
    // The extension does not have to be .odf for the table to open.
    const QString path = Path("Instructions.oda");
    QFile::copy(MakeSimple("x.odf", 1), path);
    auto a = TODFFile::Create(path, fmOpenRead);
    auto b = TODFFile::Create(Path("x.odf"), fmOpenRead);
    EXPECT_EQ(a->ODFName(), "Instructions");
    // Aliases are handed out in opening order.
    EXPECT_EQ(a->AliasName(), "A1");
    EXPECT_EQ(b->AliasName(), "A2");
    EXPECT_EQ(ODFAreaTable().Area(2), b.get());
    a.reset();
    // Closing "A1" frees the slot, and the next opened table reuses it.
    EXPECT_EQ(TODFFile::Create(Path("x.odf"), fmOpenRead)->AliasName(), "A1");
    // Header, two descriptors and one record: 126 + 36 + 15 = 177 bytes.
    EXPECT_EQ(b->FileSize(), 126 + 36 + 15);
    EXPECT_EQ(b->GetMetaData().size(), 126 + 36 + 15);
    EXPECT_EQ(b->GetWholeFile(), ReadFileBytes(Path("x.odf")));
    QFile::copy(Path("x.odf"), Path("a.b.odf"));
    // The table name ends at the first dot of the file name.
    EXPECT_EQ(TODFFile::Create(Path("a.b.odf"), fmOpenRead)->ODFName(), "a");
}

TEST_F(TableFile, FiltersMapPositionsAndBoundMoves)
{
    const QString path = MakeSimple("filtered.odf", 5);
    const QString filterPath = Path("sel.flt");
    {
        auto f = TODFFilter::Create(filterPath);
        f->Write(5);
        f->Write(2);
        f->Write(9); // past the records
        f->Write(4);
    }
    auto t = TODFFile::Create(path, fmOpenReadWrite);
    // Record 3 is current before the filter is applied.
    t->Go(3);
    t->SetFilterTo(filterPath);
    ASSERT_NE(t->Filter(), nullptr);
    // Reccount counts all four entries, including the one for record 9, which does not exist.
    EXPECT_EQ(t->Reccount(), 4u);
    EXPECT_EQ(t->FullReccount(), 5u);
    // Applying a filter moves to its first entry: filter position 1, which is record 5.
    EXPECT_EQ(t->RecNo(), 1u);
    EXPECT_EQ(t->Position(), 5u);
    // Filter position 2 holds record number 2.
    EXPECT_EQ(t->RecnoWithouFilter(2), 2);
    t->Go(2);
    EXPECT_EQ(t->GetStringValue(u"NAME"), "r2");
    t->Go(3);
    // Entry 3 names record 9, past the last record, so the table stands on no record.
    EXPECT_EQ(t->Position(), 0u) << "an entry past the records reads no record";
    EXPECT_EQ(t->GetStringValue(u"NAME"), "");
    // With no record under the buffer this change is lost; the last check shows record 1 did not
    // receive it.
    t->Setfl(u"QTY", 77); // nowhere to go
    t->Go(4);
    EXPECT_EQ(t->GetStringValue(u"NAME"), "r4");
    t->Go(5);
    // Filter position 5 is past the four entries, so the move is ignored.
    EXPECT_EQ(t->RecNo(), 4u) << "positions past the filter are ignored";
    t->SetUseFilter(false);
    EXPECT_EQ(t->Reccount(), 5u);
    t->SetUseFilter(true);

    // A filter file that cannot be opened leaves the table unfiltered.
    t->SetFilterTo(Path("no-such.flt"));
    EXPECT_EQ(t->Filter(), nullptr);
    EXPECT_EQ(t->Reccount(), 5u);
    auto memory = TODFFilter::CreateMemory();
    memory->Write(3);
    // A memory filter counts its entries only after Finish.
    memory->Finish();
    t->SetFilterTo(std::move(memory));
    EXPECT_EQ(Names(*t), "r3");
    // An empty pointer removes the filter.
    t->SetFilterTo(std::unique_ptr<TODFFilter>());
    EXPECT_EQ(Names(*t), "r1,r2,r3,r4,r5");
    t->Go(1);
    EXPECT_NE(t->fl(u"QTY"), 77);
}

TEST_F(TableFile, AnActiveIndexOrderMapsPositions)
{
    // The order the index files will provide: the records backwards.
    struct Reverse final : IODFIndexOrder {
        // Test order: position p maps to record N + 1 - p, and positions outside 1..N map to 0.
        explicit Reverse(uint32_t n)
            : N(n)
        {
        }
        uint32_t Count() override { return N; }
        uint32_t RecordAt(uint32_t p) override { return p >= 1 && p <= N ? N + 1 - p : 0; }
        // Removing an entry shortens the order by one.
        void RemoveAt(uint32_t) override { --N; }
        uint32_t N;
    };
    const QString path = MakeSimple("ordered.odf", 4);
    auto t = TODFFile::Create(path, fmOpenReadWrite);
    t->SetIndexOrder(std::make_unique<Reverse>(4));
    EXPECT_EQ(Names(*t), "r4,r3,r2,r1");
    t->Go(1);
    // Position 1 in this order is record 4; removing it flags that record deleted and drops it
    // from the order, so 3 positions remain.
    t->Remove();
    EXPECT_EQ(t->Reccount(), 3u);
    EXPECT_EQ(t->Header().hdfDeleteds, 1u);
    t->SetIndexOrder(nullptr);
    t->Go(4);
    // Without the order, record 4 is still in the file, carrying the delete flag.
    EXPECT_TRUE(t->Deleted());
}

TEST_F(TableFile, CopyStructureKeepsUsedFieldsOnly)
{
    auto t = TODFFile::CreateNew(Path("src.odf"), test::AllTypesStructure());
    ASSERT_TRUE(t->AppendBlank());
    // Disabled fields are left out of the copied structure.
    t->SetFieldEnabled(u"NOTE", false);
    t->SetFieldEnabled(u"CH", false);
    ASSERT_TRUE(t->CopyStructureTo(Path("copy.odf")));
    EXPECT_FALSE(QFile::exists(Path("copy.odm"))) << "no memo field remains";
    auto c = TODFFile::Create(Path("copy.odf"), fmOpenRead);
    ASSERT_EQ(c->State(), 0);
    // Twelve fields minus NOTE and CH leave 10.
    EXPECT_EQ(c->FieldCount(), 10);
    EXPECT_EQ(c->Reccount(), 0u);
    EXPECT_EQ(c->FieldNames(1), "BY");
    // BY moves down to 13, the position CH had before it was dropped.
    EXPECT_EQ(c->Fields(1)->FieldInfo().fiField.ofPosition, 13u);
    // The record shrinks by NOTE's 10 bytes plus CH's 1 byte.
    EXPECT_EQ(c->Header().hdfRecSize, t->Header().hdfRecSize - 11);
}

} // namespace mirelo
