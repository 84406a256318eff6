/*
 * Tests archives made from ODF tables. CreateArchive writes a file with the table header, the
 * source's 18-byte field descriptors, a 43-byte archive header, an address table and packed
 * records, and TODFFile opens that file read-only. Most tests build a three-record source in a
 * temporary folder, archive it, then compare the archive's bytes and values with the source.
 * BuildArchive writes archives by hand, so the last test can check that corrupt lengths and
 * addresses are cut rather than read past the end of the file. The area table is reset before and
 * after each test.
 */
#include "odf/odf_file.h"
#include "odf/odf_filter.h"
#include "odf/odf_types.h"

#include "odf_test_support.h"
#include "platform/byte_reader.h"
#include "platform/stream.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace mirelo {

using test::PatternBytes;
using test::PutU32At;
using test::ReadFileBytes;
using test::U16At;
using test::U32At;
using test::WriteFileBytes;

namespace {

// An archive made by hand: header, descriptors, archive header, address table, packed records.
QByteArray BuildArchive(const std::vector<TODFField>& fields, uint16_t recordSize,
    const std::vector<QByteArray>& packed, uint32_t version = 2)
{
    // Layout: a 126-byte header, then 18 bytes per descriptor. With four fields the archive header
    // starts at 126 + 72 = 198, the base used by the offsets patched at the end of the file.
    QByteArray file;
    TByteWriter w(file);
    TODFHeader h;
    h.hdfStyle = 1;
    h.hdfRecNum = uint32_t(packed.size());
    h.hdfOffset = uint16_t(126 + 18 * fields.size());
    h.hdfRecSize = recordSize;
    uint8_t head[126];
    h.WriteTo(head);
    w.Bytes(head, sizeof(head));
    for (const TODFField& f : fields) {
        uint8_t d[18];
        f.WriteTo(d);
        w.Bytes(d, sizeof(d));
    }
    TODAHeader oda;
    // The address table follows the 43-byte archive header. For example, 198 + 43 = 241, and with
    // two records the data starts at 241 + 8 = 249.
    oda.hdaAddressTableOfset = uint32_t(file.size() + 43);
    oda.hdaDataOfset = oda.hdaAddressTableOfset + 4 * uint32_t(packed.size());
    oda.hdaVersion = version;
    uint8_t o[43];
    oda.WriteTo(o);
    w.Bytes(o, sizeof(o));
    // Each record's address is where the one before it ended. Records of 20 and 25 bytes starting
    // at data offset 249 get addresses 249 and 269.
    uint32_t at = oda.hdaDataOfset;
    for (const QByteArray& p : packed) {
        w.U32(at);
        at += uint32_t(p.size());
    }
    for (const QByteArray& p : packed)
        w.Bytes(p);
    return file;
}

QByteArray Packed(std::initializer_list<QByteArray> parts)
{
    QByteArray out;
    for (const QByteArray& p : parts)
        out += p;
    return out;
}

// Both helpers copy the value's bytes in the host's byte order.
QByteArray U16(uint16_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); }
QByteArray U32(uint32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); }

} // namespace

class Archive : public ::testing::Test {
protected:
    // Resetting on both sides keeps area-table state from passing between tests.
    void SetUp() override { ResetODFAreaTableForTesting(); }
    void TearDown() override { ResetODFAreaTableForTesting(); }
    QString Path(const char* name) const { return FFolder.File(QString::fromLatin1(name)); }

    // Three records of every type: a full text and a picture memo, an empty
    // memo and a deleted record, no memo at all.
    std::unique_ptr<TODFFile> MakeSource()
    {
        // Twelve fields. Record 1's NAME fills its 12 bytes, record 1 gets a 3000-byte memo of
        // style 9, record 2 gets an empty memo and is deleted, and record 3 has no memo. The
        // method returns positioned on record 1.
        auto t = TODFFile::CreateNew(Path("src.odf"), test::AllTypesStructure());
        EXPECT_EQ(t->State(), 0);
        for (int i = 1; i <= 3; ++i) {
            EXPECT_TRUE(t->AppendBlank());
            t->Setfs(u"NAME", i == 1 ? "exactly12chr" : "short");
            t->Setfc(u"CH", uint8_t('a' + i));
            t->Setfb(u"BY", uint8_t(i));
            t->Setfw(u"WO", uint16_t(1000 * i));
            t->Setfi(u"SI", int16_t(-i));
            t->Setfl(u"LI", 100000 * i);
            t->Setfr(u"RE", 1.5 * i);
            t->Setflog(u"OK", i % 2 == 1);
            t->Setfd(u"DAY", { uint16_t(2000 + i), uint8_t(i), uint8_t(10 + i) });
            t->Setfe(u"DBL", -0.25 * i);
            t->Setfu(u"WIDE", i == 1 ? u"1234567" : u"w");
        }
        t->Go(1);
        const QByteArray picture = PatternBytes(3000, 7);
        EXPECT_EQ(t->SaveToMemo(u"NOTE", picture.constData(), 3000, 9), 0);
        t->Go(2);
        EXPECT_EQ(t->SaveToMemo(u"NOTE", "", 0, 1), 0);
        t->SetDeleted(true);
        t->Go(1);
        return t;
    }

    test::TempFolder FFolder;
};

TEST_F(Archive, OpensReadOnlyWithTheSameFieldsAndMemos)
{
    auto source = MakeSource();
    int progress = 0;
    // The progress callback runs once per record, with positions 1, 2 and 3 and a maximum of 3.
    ASSERT_TRUE(source->CreateArchive(Path("a.oda"), [&](int32_t pos, int32_t max) {
        EXPECT_EQ(pos, ++progress);
        EXPECT_EQ(max, 3);
    }));
    EXPECT_EQ(progress, 3);
    const QByteArray file = ReadFileBytes(Path("a.oda"));
    // The archive header starts after 12 descriptors: 126 + 216 = 342.
    const int offset = 126 + 18 * 12;
    EXPECT_EQ(U32At(file, 0), 0x00030000u);
    EXPECT_EQ(U16At(file, 8), 126);
    EXPECT_EQ(U16At(file, 14), 1) << "style: archive";
    EXPECT_EQ(U32At(file, 16), 3u);
    EXPECT_EQ(U16At(file, 20), offset);
    EXPECT_EQ(U16At(file, 22), source->Header().hdfRecSize);
    EXPECT_EQ(U32At(file, 10), 1u) << "the source's deleted count";
    EXPECT_EQ(file.mid(126, 18 * 12), source->GetMetaData().mid(126, 18 * 12)) << "descriptors unchanged";
    EXPECT_EQ(uint8_t(file[offset]), 0) << "not indexed";
    // The address table starts at 342 + 43 = 385, and the data at 385 + 12, since three records
    // take 4 bytes each. Version 2 follows.
    EXPECT_EQ(U32At(file, offset + 19), uint32_t(offset + 43));
    EXPECT_EQ(U32At(file, offset + 23), uint32_t(offset + 43 + 12));
    EXPECT_EQ(U32At(file, offset + 27), 2u);
    const uint32_t first = U32At(file, offset + 43);
    EXPECT_EQ(first, uint32_t(offset + 43 + 12));
    // A packed text is a 2-byte count followed by that many bytes.
    EXPECT_EQ(U16At(file, first), 12) << "a text filling its field packs all its bytes";
    EXPECT_EQ(file.mid(first + 2, 12), "exactly12chr");

    auto a = TODFFile::Create(Path("a.oda"), fmOpenReadWrite);
    ASSERT_EQ(a->State(), 0);
    EXPECT_TRUE(a->Archived());
    EXPECT_TRUE(a->ReadOnly()) << "whatever the mode asked";
    EXPECT_EQ(a->Reccount(), 3u);
    EXPECT_EQ(a->RecNo(), 1u);
    for (uint32_t r = 1; r <= 3; ++r) {
        source->Go(r);
        a->Go(r);
        // Memo fields are skipped, because their positions differ between the two files.
        for (int f = 0; f < 12; ++f) {
            if (a->Fields(f)->FieldType() == odfMemo)
                continue;
            EXPECT_EQ(a->Fields(f)->GetDataStr(), source->Fields(f)->GetDataStr()) << r << " " << a->FieldNames(f).toStdString();
        }
        EXPECT_FALSE(a->Deleted()) << "archives have no delete flags";
    }
    a->Go(1);
    const TMemoField memo = a->fm(u"NOTE");
    EXPECT_EQ(memo.mfStyle, 9);
    // The memo size is the data plus 12 bytes: 3000 + 12. The corrupt cases below pack 15 for
    // three data bytes.
    EXPECT_EQ(memo.mfSize, 3012u);
    EXPECT_EQ(a->MemoPositionInFile(u"NOTE"), memo.mfPosition);
    EXPECT_EQ(file.mid(memo.mfPosition, 3000), PatternBytes(3000, 7));
    EXPECT_TRUE(a->IsMemoContiguous(u"NOTE"));
    uint32_t size = 0;
    EXPECT_EQ(*a->ReadFromMemo(u"NOTE", &size), PatternBytes(3000, 7));
    EXPECT_EQ(size, 3000u);
    TMemoryStream out;
    EXPECT_EQ(a->ReadMemoToStream(&out, u"NOTE"), 3000u);
    a->Go(2);
    auto empty = a->ReadFromMemo(u"NOTE", &size);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
    a->Go(3);
    EXPECT_EQ(a->fm(u"NOTE"), TMemoField {}) << "length 0: kind 0, size 0, position 0";
    EXPECT_FALSE(a->ReadFromMemo(u"NOTE").has_value());

    const QByteArray before = ReadFileBytes(Path("a.oda"));
    EXPECT_FALSE(a->AppendBlank());
    EXPECT_EQ(a->SaveToMemo(u"NOTE", "x", 1, 1), -1);
    EXPECT_FALSE(a->DeleteMemo(u"NOTE"));
    // The set value shows in memory, but closing the archive leaves the file's bytes unchanged.
    a->Setfl(u"LI", 5);
    EXPECT_EQ(a->fl(u"LI"), 5);
    EXPECT_FALSE(a->CreateArchive(Path("b.oda")));
    a.reset();
    EXPECT_EQ(ReadFileBytes(Path("a.oda")), before);
}

TEST_F(Archive, KeepsOnlyUsedFieldsAndNeverReplacesAnOpenTable)
{
    auto source = MakeSource();
    source->SetFieldEnabled(u"CH", false);
    source->SetFieldEnabled(u"NOTE", false);
    // The open table's own .odf and .odm paths are refused as targets, and the source keeps its
    // three records.
    EXPECT_FALSE(source->CreateArchive(Path("src.odf")));
    EXPECT_FALSE(source->CreateArchive(Path("src.odm")));
    EXPECT_EQ(source->Reccount(), 3u);
    ASSERT_TRUE(source->CreateArchive(Path("part.oda")));
    auto a = TODFFile::Create(Path("part.oda"), fmOpenRead);
    ASSERT_EQ(a->State(), 0);
    // The two disabled fields are dropped, so 12 fields become 10.
    EXPECT_EQ(a->FieldCount(), 10);
    EXPECT_EQ(a->Fields(1)->FieldInfo().fiField.ofPosition, 14u) << "positions still describe the full record";
    a->Go(3);
    EXPECT_EQ(a->fw(u"WO"), 3000);
    // A dropped field reads as 0 and is reported as not existing.
    EXPECT_EQ(a->fc(u"CH"), 0);
    EXPECT_FALSE(a->FieldExists(u"CH"));
}

TEST_F(Archive, AFilteredTableArchivesTheRecordsItPresents)
{
    auto source = MakeSource();
    auto filter = TODFFilter::CreateMemory();
    filter->Write(3);
    filter->Write(1);
    filter->Finish();
    source->SetFilterTo(std::move(filter));
    ASSERT_TRUE(source->CreateArchive(Path("f.oda")));
    auto a = TODFFile::Create(Path("f.oda"), fmOpenRead);
    // The filter presents record 3 and then record 1, and the archive keeps that order: 300000
    // comes first, then 100000 with its 3000-byte memo.
    ASSERT_EQ(a->Reccount(), 2u);
    EXPECT_EQ(a->fl(u"LI"), 300000);
    a->Go(2);
    EXPECT_EQ(a->fl(u"LI"), 100000);
    EXPECT_EQ(a->ReadFromMemo(u"NOTE")->size(), 3000);
}

TEST_F(Archive, CorruptPackedRecordsAreCutNotOverrun)
{
    // The record size is 25: T is 4 bytes at 1, W is 6 bytes at 5, M is 10 bytes at 11 and N is 4
    // bytes at 21.
    const std::vector<TODFField> fields = {
        test::Descriptor("T", odfString, 1, 4),
        test::Descriptor("W", odfWideString, 5, 6),
        test::Descriptor("M", odfMemo, 11, 10),
        test::Descriptor("N", odfLongInt, 21, 4),
    };
    // T packs "ab". W packs a count of 1 and 'x'. M packs length 15 (three data bytes plus 12),
    // style 1 and "abc". N packs 77.
    const QByteArray good = Packed({ U16(2), "ab", U16(1), U16('x'), U32(15), "\x01", "abc", U32(77) });
    struct Case {
        const char* what;
        QByteArray packed;
        uint32_t version;
        QByteArray text;
        QString wide;
        TMemoField memo; // with a zero position when the memo must be absent
        int32_t number;
    };
    const Case kCases[] = {
        { "well formed", good, 2, "ab", "x", { 1, 0, 1, 15 }, 77 },
        { "text longer than its field",
            Packed({ U16(6), "abcdef", U16(1), U16('x'), U32(0), U32(77) }), 2, "abcd", "x", {}, 77 },
        { "UTF-16 text longer than its field",
            Packed({ U16(0), U16(5), U16('a'), U16('b'), U16('c'), U16('d'), U16('e'), U32(0), U32(77) }), 2, "",
            "ab", {}, 77 },
        { "memo length below its header", Packed({ U16(1), "a", U16(0), U32(5), "\x01", U32(77) }), 2, "a", "",
            {}, 0 },
        { "memo past the file", Packed({ U16(1), "a", U16(0), U32(0x7FFFFFF0), "\x01", U32(77) }), 2, "a", "", {},
            0 },
        { "text count past the file", Packed({ U16(60000), "ab" }), 2, "ab\x02", "", {}, 0 }, // cut at 4 bytes
        { "old version: memo length is the data", Packed({ U16(0), U16(0), U32(3), "\x02", "abc", U32(77) }), 1,
            "", "", { 2, 0, 1, 3 }, 77 },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Version 1 archives get a second record with empty texts, no memo and N 77. Either way,
        // Go(2) shows that record 2 is found through its own address.
        const QByteArray next = c.version >= 2 ? good : Packed({ U16(0), U16(0), U32(0), U32(77) });
        WriteFileBytes(Path("c.oda"), BuildArchive(fields, 25, { c.packed, next }, c.version));
        auto a = TODFFile::Create(Path("c.oda"), fmOpenRead);
        ASSERT_EQ(a->State(), 0);
        // An over-long text is cut to its field: "abcdef" reads "abcd", and N still reads 77. A
        // memo length below 12 or past the file leaves the memo absent and N at 0.
        EXPECT_EQ(a->GetStructOfName(u"T")->fsBytes(), c.text);
        EXPECT_EQ(a->fu(u"W"), c.wide);
        const TMemoField memo = a->fm(u"M");
        EXPECT_EQ(memo.HasMemo(), c.memo.mfPosition != 0);
        if (memo.HasMemo()) {
            EXPECT_EQ(memo.mfStyle, c.memo.mfStyle);
            EXPECT_EQ(memo.mfSize, c.memo.mfSize);
            EXPECT_EQ(*a->ReadFromMemo(u"M"), "abc");
        }
        EXPECT_EQ(a->fl(u"N"), c.number);
        a->Go(2);
        EXPECT_EQ(a->fl(u"N"), 77) << "the next record is read from its own address";
    }

    QByteArray broken = BuildArchive(fields, 25, { good });
    // This offset is the address-table field of the archive header, the same field read at offset
    // + 19 above. Pointing it past the file makes opening fail with State -1.
    PutU32At(broken, 126 + 72 + 19, 0x7FFFFF00); // address table past the file
    WriteFileBytes(Path("d.oda"), broken);
    EXPECT_EQ(TODFFile::Create(Path("d.oda"), fmOpenRead)->State(), -1);
    QByteArray stray = BuildArchive(fields, 25, { good });
    // This offset is the first address-table entry. A record address past the file still opens,
    // but that record reads N as 0 and the record count stays 1.
    PutU32At(stray, 126 + 72 + 43, 0x7FFFFF00); // record address past the file
    WriteFileBytes(Path("e.oda"), stray);
    auto e = TODFFile::Create(Path("e.oda"), fmOpenRead);
    ASSERT_EQ(e->State(), 0);
    EXPECT_EQ(e->fl(u"N"), 0);
    EXPECT_EQ(TODFFile::Create(Path("e.oda"), fmOpenRead)->Reccount(), 1u);
}

} // namespace mirelo
