// Whole-table maintenance: compacting, appending from another table, copying
// into a new table, and relations that end with either of their tables.

#include "odf/odf_file.h"
#include "odf/odf_filter.h"
#include "odf/odf_memo.h"
#include "odf/odf_types.h"

#include "odf_test_support.h"
#include "platform/cached_file_stream.h"
#include "platform/files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mirelo {

using test::PatternBytes;
using test::ReadFileBytes;

namespace {

QByteArray MemoOf(int32_t id) { return PatternBytes(50 + 13 * id, uint32_t(id)); }

uint32_t MemoCount(const QString& memoFile)
{
    TCachedFileStream s(memoFile, fmOpenRead | fmShareDenyNone);
    return ReadMemoFileHeader(s).mhMemoCount;
}

} // namespace

class TableMaintenance : public ::testing::Test {
protected:
    void SetUp() override { ResetODFAreaTableForTesting(); }
    void TearDown() override { ResetODFAreaTableForTesting(); }
    QString Path(const char* name) const { return FFolder.File(QString::fromLatin1(name)); }

    // count records of every type; record i has LI i, NAME "rec<i>" and a
    // memo of kind i (MemoOf(i)); the records in deleted carry the delete
    // flag (their memos stay in the memo file).
    std::unique_ptr<TODFFile> MakeTable(const char* name, int32_t count, std::vector<int32_t> deleted = {})
    {
        auto t = TODFFile::CreateNew(Path(name), test::AllTypesStructure());
        EXPECT_EQ(t->State(), 0);
        for (int32_t i = 1; i <= count; ++i) {
            EXPECT_TRUE(t->AppendBlank());
            t->Setfs(u"NAME", QByteArray("rec" + QByteArray::number(i)).constData());
            t->Setfc(u"CH", uint8_t('a' + i % 26));
            t->Setfl(u"LI", i);
            t->Setfe(u"DBL", i + 0.5);
            t->Setfd(u"DAY", { uint16_t(2000 + i), 3, 4 });
            t->Setflog(u"OK", i % 2 == 0);
            t->Setfu(u"WIDE", QStringLiteral("w") + QString::number(i));
            const QByteArray memo = MemoOf(i);
            EXPECT_EQ(t->SaveToMemo(u"NOTE", memo.constData(), uint32_t(memo.size()), uint16_t(i)), 0);
            if (std::find(deleted.begin(), deleted.end(), i) != deleted.end())
                t->SetDeleted(true);
        }
        t->Go(1);
        EXPECT_TRUE(t->Flush());
        return t;
    }

    // The LI values of positions 1..Reccount, checking the memo of each.
    std::vector<int32_t> Values(TODFFile& t)
    {
        std::vector<int32_t> values;
        for (uint32_t p = 1; p <= t.Reccount(); ++p) {
            t.Go(p);
            const int32_t id = t.fl(u"LI");
            values.push_back(id);
            const auto memo = t.ReadFromMemo(u"NOTE");
            EXPECT_TRUE(memo && *memo == MemoOf(id)) << "memo of record " << id;
            EXPECT_EQ(t.fm(u"NOTE").mfStyle, uint8_t(id));
        }
        return values;
    }

    test::TempFolder FFolder;
};

// Ten records, three deleted: seven remain in order with their memos, the
// table goes on from record 1 with the new file, the removed memos are freed
// and nothing is left beside the table.
TEST_F(TableMaintenance, CompactDropsDeletedRecordsAndKeepsTheRest)
{
    auto t = MakeTable("t.odf", 10, { 2, 5, 9 });
    ASSERT_EQ(t->Header().hdfDeleteds, 3u);
    ASSERT_EQ(MemoCount(t->MemoFileName()), 10u);
    const QFileDevice::Permissions permissions = QFile::permissions(t->FileName());
    t->Go(4);
    t->Setfi(u"SI", 44); // unwritten change: written back before compacting

    std::vector<std::pair<int32_t, int32_t>> progress;
    ASSERT_EQ(t->Compact([&](int32_t i, int32_t n) { progress.emplace_back(i, n); }), 0);
    EXPECT_EQ(progress.size(), 10u);
    EXPECT_EQ(progress.back(), std::make_pair(10, 10));
    EXPECT_EQ(t->Header().hdfRecNum, 7u);
    EXPECT_EQ(t->Header().hdfDeleteds, 0u);
    EXPECT_EQ(t->RecNo(), 1u);
    EXPECT_EQ(t->fl(u"LI"), 1);
    EXPECT_EQ(Values(*t), (std::vector<int32_t> { 1, 3, 4, 6, 7, 8, 10 }));
    t->Go(3);
    EXPECT_EQ(t->fi(u"SI"), 44);
    EXPECT_EQ(MemoCount(t->MemoFileName()), 7u);
    EXPECT_EQ(QFile::permissions(t->FileName()), permissions);
    EXPECT_EQ(platform::ListFolder(FFolder.Path()), (QStringList { "t.odf", "t.odm" }));

    // Records and memos go on into the new file.
    ASSERT_TRUE(t->AppendBlank());
    t->Setfl(u"LI", 11);
    const QByteArray memo = MemoOf(11);
    ASSERT_EQ(t->SaveToMemo(u"NOTE", memo.constData(), uint32_t(memo.size()), 11), 0);
    t.reset();
    auto again = TODFFile::Create(Path("t.odf"), fmOpenReadWrite);
    ASSERT_EQ(again->State(), 0);
    EXPECT_EQ(again->HeaderVersion(), 3);
    EXPECT_EQ(Values(*again), (std::vector<int32_t> { 1, 3, 4, 6, 7, 8, 10, 11 }));
}

// Refusals leave the file byte for byte as it was.
TEST_F(TableMaintenance, CompactRefusals)
{
    {
        auto t = MakeTable("clean.odf", 4);
        const QByteArray before = ReadFileBytes(t->FileName());
        EXPECT_EQ(t->Compact(), -5);
        EXPECT_EQ(ReadFileBytes(t->FileName()), before);
        EXPECT_EQ(t->Reccount(), 4u);
    }
    MakeTable("t.odf", 4, { 2 }).reset();
    const QByteArray before = ReadFileBytes(Path("t.odf"));
    {
        auto readOnly = TODFFile::Create(Path("t.odf"), fmOpenRead);
        ASSERT_EQ(readOnly->State(), 0);
        EXPECT_EQ(readOnly->Compact(), -3);
    }
    {
        auto missing = TODFFile::Create(Path("none.odf"), fmOpenReadWrite);
        EXPECT_EQ(missing->Compact(), -1);
    }
    {
        // A second handle would go on writing into the replaced file.
        auto first = TODFFile::Create(Path("t.odf"), fmOpenReadWrite);
        auto second = TODFFile::Create(Path("t.odf"), fmOpenReadWrite);
        EXPECT_EQ(first->Compact(), -1);
        second.reset();
        EXPECT_EQ(ReadFileBytes(Path("t.odf")), before);
        EXPECT_EQ(first->Compact(), 0);
        EXPECT_EQ(first->Reccount(), 3u);
    }
    {
        auto t = MakeTable("a.odf", 3, { 1 });
        ASSERT_TRUE(t->CreateArchive(Path("a.oda")));
        auto archive = TODFFile::Create(Path("a.oda"), fmOpenReadWrite);
        ASSERT_EQ(archive->State(), 0);
        EXPECT_EQ(archive->Compact(), -3);
    }
}

// Records that are large enough to be read and written in several pieces:
// the records on both sides of every piece's border arrive whole and in order.
TEST_F(TableMaintenance, CompactOfLargeRecordsKeepsTheirOrder)
{
    auto s = std::make_unique<TODFStructure>();
    for (int32_t i = 0; i < 200; ++i)
        ASSERT_TRUE(s->Add(odfString, QStringLiteral("F%1").arg(i), 255, 0));
    s->UpdatePosition();
    auto t = TODFFile::CreateNew(Path("wide.odf"), std::move(s));
    ASSERT_EQ(t->State(), 0);
    std::vector<QString> kept;
    for (int32_t id = 1; id <= 45; ++id) {
        ASSERT_TRUE(t->AppendBlank());
        const QByteArray first = "first" + QByteArray::number(id);
        const QByteArray last = "last" + QByteArray::number(id);
        t->Setfs(u"F0", first.constData());
        t->Setfs(u"F199", last.constData());
        if (id % 7 == 0 || id == 20 || id == 21)
            t->SetDeleted(true);
        else
            kept.push_back(QString::fromLatin1(first + last));
    }
    ASSERT_EQ(t->Compact(), 0);
    ASSERT_EQ(t->Reccount(), uint32_t(kept.size()));
    for (uint32_t p = 1; p <= t->Reccount(); ++p) {
        t->Go(p);
        EXPECT_FALSE(t->Deleted());
        EXPECT_EQ(t->GetStringValue(u"F0") + t->GetStringValue(u"F199"), kept[p - 1]) << "position " << p;
    }
}

// A removed record whose memo reference a kept record shares (a damaged
// table) does not take the kept record's memo with it.
TEST_F(TableMaintenance, CompactKeepsAMemoThatAKeptRecordShares)
{
    auto t = MakeTable("t.odf", 3);
    t->Go(1);
    const TMemoField shared = t->fm(u"NOTE");
    t->Go(3);
    t->Setfm(u"NOTE", shared);
    t->SetDeleted(true);
    ASSERT_EQ(t->Compact(), 0);
    EXPECT_EQ(Values(*t), (std::vector<int32_t> { 1, 2 }));
    // Nothing was freed: the shared chain is in use, and record 3's own
    // chain had lost its reference before.
    EXPECT_EQ(MemoCount(t->MemoFileName()), 3u);
}

// Index and filter name record numbers that compacting changes: the table
// is in record order afterwards, with every record of the new file, and
// every field is used again.
TEST_F(TableMaintenance, CompactLeavesTheTableWithoutIndexAndFilter)
{
    auto t = MakeTable("t.odf", 5, { 2 });
    t->SetFieldEnabled(u"CH", false);
    ASSERT_EQ(t->IndexOn(QStringLiteral("WIDE"), Path("t.idx")), 0);
    ASSERT_NE(t->IndexOrder(), nullptr);
    ASSERT_EQ(t->Compact(), 0);
    EXPECT_EQ(t->IndexOrder(), nullptr);
    EXPECT_TRUE(t->FieldEnabled(u"CH"));
    EXPECT_EQ(Values(*t), (std::vector<int32_t> { 1, 3, 4, 5 }));

    t->Go(4);
    t->SetDeleted(true);
    auto filter = TODFFilter::CreateMemory();
    filter->Write(4);
    filter->Write(1);
    filter->Finish();
    t->SetFilterTo(std::move(filter));
    ASSERT_EQ(t->Reccount(), 2u);
    ASSERT_EQ(t->Compact(), 0);
    EXPECT_EQ(t->Filter(), nullptr);
    EXPECT_EQ(Values(*t), (std::vector<int32_t> { 1, 3, 4 }));
}

// The flags decide, not a deleted count in the header (the oldest tables
// never store it); a version-2 table is a version-3 table afterwards.
TEST_F(TableMaintenance, CompactReadsTheDeleteFlagsOfAnOldTable)
{
    const std::vector<TODFField> fields = { test::Descriptor("NAME", odfString, 1, 6),
        test::Descriptor("N", odfWord, 7, 2) };
    auto record = [](const char* name, uint16_t n, bool deleted = false) {
        QByteArray r(9, '\0');
        r[0] = deleted ? 1 : 0;
        std::memcpy(r.data() + 1, name, std::strlen(name));
        r[7] = char(n & 0xFF);
        r[8] = char(n >> 8);
        return r;
    };
    FFolder.Write(QStringLiteral("old.odf"),
        test::BuildV2Table(false, fields, 9, { record("ab", 1), record("cd", 2, true), record("ef", 3) }, 0));
    auto t = TODFFile::Create(Path("old.odf"), fmOpenReadWrite);
    ASSERT_EQ(t->State(), 0);
    ASSERT_EQ(t->HeaderVersion(), 2);
    ASSERT_EQ(t->Header().hdfDeleteds, 0u);
    ASSERT_EQ(t->Compact(), 0);
    EXPECT_EQ(t->HeaderVersion(), 3);
    t.reset();
    auto again = TODFFile::Create(Path("old.odf"), fmOpenRead);
    ASSERT_EQ(again->State(), 0);
    EXPECT_EQ(again->HeaderVersion(), 3);
    ASSERT_EQ(again->Reccount(), 2u);
    again->Go(2);
    EXPECT_EQ(again->fw(u"N"), 3);
    EXPECT_EQ(again->GetStringValue(u"NAME"), QStringLiteral("ef"));
}

// A full disk while the new file is written (a file-size limit in a forked
// child): Compact reports it, the table file is untouched, no temporary file
// stays, and the open table goes on as it was.
TEST_F(TableMaintenance, CompactThatCannotWriteLeavesTheTableAsItWas)
{
    MakeTable("t.odf", 300, { 3, 50, 299 }).reset();
    const QByteArray table = ReadFileBytes(Path("t.odf"));
    const QByteArray memo = ReadFileBytes(Path("t.odm"));
    ASSERT_GT(table.size(), 16 * 1024);

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit { 8 * 1024, 8 * 1024 };
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(2);
        auto t = TODFFile::Create(Path("t.odf"), fmOpenReadWrite);
        if (t->State() != 0)
            ::_exit(3);
        t->Go(7);
        if (t->Compact() != -4)
            ::_exit(4);
        // Still the old table, on the record it stood on.
        if (t->Reccount() != 300 || t->Header().hdfDeleteds != 3 || t->RecNo() != 7 || t->fl(u"LI") != 7)
            ::_exit(5);
        t->Go(50);
        if (!t->Deleted() || t->fl(u"LI") != 50 || !t->ReadFromMemo(u"NOTE"))
            ::_exit(6);
        t->Setfi(u"SI", 5); // within the limit: the table still takes writes
        if (!t->Flush())
            ::_exit(7);
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(WIFEXITED(status)) << status;
    ASSERT_EQ(WEXITSTATUS(status), 0);

    // The child's one change afterwards, undone: then the file is as it was.
    auto t = TODFFile::Create(Path("t.odf"), fmOpenReadWrite);
    ASSERT_EQ(t->State(), 0);
    t->Go(50);
    EXPECT_EQ(t->fi(u"SI"), 5);
    t->Setfi(u"SI", 0);
    t.reset();
    EXPECT_EQ(ReadFileBytes(Path("t.odf")), table);
    EXPECT_EQ(ReadFileBytes(Path("t.odm")), memo);
    EXPECT_EQ(platform::ListFolder(FFolder.Path()), (QStringList { "t.odf", "t.odm" }));
}

// The records of another table that are not deleted, with their memos.
TEST_F(TableMaintenance, AppendFromTakesTheLiveRecordsWithTheirMemos)
{
    auto source = MakeTable("src.odf", 5, { 2, 4 });
    auto target = MakeTable("dst.odf", 2);
    std::vector<std::pair<int32_t, int32_t>> progress;
    ASSERT_TRUE(target->AppendFrom(source.get(), [&](int32_t i, int32_t n) { progress.emplace_back(i, n); }));
    EXPECT_EQ(progress.size(), 5u);
    EXPECT_EQ(progress.back(), std::make_pair(5, 5));
    target.reset();
    auto again = TODFFile::Create(Path("dst.odf"), fmOpenRead);
    ASSERT_EQ(again->State(), 0);
    EXPECT_EQ(Values(*again), (std::vector<int32_t> { 1, 2, 1, 3, 5 }));
    again->Go(4);
    EXPECT_EQ(again->GetStringValue(u"NAME"), QStringLiteral("rec3"));
    EXPECT_EQ(again->fu(u"WIDE"), QStringLiteral("w3"));
    EXPECT_EQ(again->fe(u"DBL"), 3.5);
    EXPECT_EQ(again->fd(u"DAY").Year, 2003);
    EXPECT_FALSE(again->flog(u"OK"));
    EXPECT_FALSE(again->Deleted());

    // Refused: from itself, from nothing, into a read-only table.
    auto src = TODFFile::Create(Path("src.odf"), fmOpenRead);
    EXPECT_FALSE(source->AppendFrom(source.get()));
    EXPECT_FALSE(source->AppendFrom(nullptr));
    EXPECT_FALSE(again->AppendFrom(src.get()));
    EXPECT_EQ(again->Reccount(), 5u);
}

// Fields meet by name; what each source type gives each target type.
TEST_F(TableMaintenance, AppendFromFillsFieldsOfOtherTypesByName)
{
    auto source = TODFFile::CreateNew(Path("src.odf"), test::AllTypesStructure());
    ASSERT_TRUE(source->AppendBlank());
    source->Setfs(u"NAME", "Hello");
    source->Setfc(u"CH", 'Z');
    source->Setfl(u"LI", 70000);
    source->Setfe(u"DBL", 2.5);
    source->Setfr(u"RE", 3.5);
    source->Setfu(u"WIDE", u"\u00e9t\u1ea1");
    source->Setflog(u"OK", true);
    source->Setfd(u"DAY", { 2020, 2, 29 });
    ASSERT_TRUE(source->Flush());

    auto s = std::make_unique<TODFStructure>();
    ASSERT_TRUE(s->Add(odfWideString, QStringLiteral("NAME"), 4, 0)); // 3 characters and the terminator
    ASSERT_TRUE(s->Add(odfLongInt, QStringLiteral("CH"), 0, 0));
    ASSERT_TRUE(s->Add(odfWord, QStringLiteral("LI"), 0, 0));        // cut to 16 bits
    ASSERT_TRUE(s->Add(odfSmallInt, QStringLiteral("DBL"), 0, 0));   // 2.5 rounds to 2
    ASSERT_TRUE(s->Add(odfLongInt, QStringLiteral("RE"), 0, 0));     // 3.5 rounds to 4
    ASSERT_TRUE(s->Add(odfString, QStringLiteral("WIDE"), 2, 0));    // Windows-1252, cut to 2
    ASSERT_TRUE(s->Add(odfChar, QStringLiteral("OK"), 0, 0));        // a flag gives no character
    ASSERT_TRUE(s->Add(odfString, QStringLiteral("DAY"), 8, 0));     // a date gives no text
    ASSERT_TRUE(s->Add(odfByte, QStringLiteral("EXTRA"), 0, 0));     // no source: blank
    ASSERT_TRUE(s->Add(odfMemo, QStringLiteral("NOTE"), 0, 0));      // no memo in the source
    s->UpdatePosition();
    auto target = TODFFile::CreateNew(Path("dst.odf"), std::move(s));
    ASSERT_EQ(target->State(), 0);
    ASSERT_TRUE(target->AppendFrom(source.get()));
    ASSERT_EQ(target->Reccount(), 1u);
    target->Go(1);
    EXPECT_EQ(target->fu(u"NAME"), QStringLiteral("Hel"));
    EXPECT_EQ(target->fl(u"CH"), 'Z');
    EXPECT_EQ(target->fw(u"LI"), uint16_t(70000 & 0xFFFF));
    EXPECT_EQ(target->fi(u"DBL"), 2);
    EXPECT_EQ(target->fl(u"RE"), 4);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(target->fs(u"WIDE")), 2), QByteArray("\xe9t"));
    EXPECT_EQ(target->fc(u"OK"), 0);
    EXPECT_EQ(target->fs(u"DAY")[0], 0);
    EXPECT_EQ(target->fb(u"EXTRA"), 0);
    EXPECT_FALSE(target->fm(u"NOTE").HasMemo());
}

// The conversions one field at a time, from each source type.
TEST(TableFieldFill, EachSourceTypeIntoEachTargetType)
{
    std::vector<uint8_t> from(64), to(64);
    struct TCase {
        uint8_t sourceType;
        uint8_t targetType;
        std::function<void(TStructItem&)> set;
        std::function<void(const TStructItem&)> check;
    };
    const std::vector<TCase> cases = {
        { odfString, odfString, [](TStructItem& f) { f.Setfs("abc"); },
            [](const TStructItem& f) { EXPECT_EQ(f.fsBytes(), QByteArray("abc")); } },
        { odfString, odfWideString, [](TStructItem& f) { f.Setfs("\xe9x"); },
            [](const TStructItem& f) { EXPECT_EQ(f.fu(), QString::fromUtf16(u"\u00e9x")); } },
        { odfString, odfChar, [](TStructItem& f) { f.Setfs("qr"); },
            [](const TStructItem& f) { EXPECT_EQ(f.fc(), 'q'); } },
        { odfString, odfDouble, [](TStructItem& f) { f.Setfs("A"); },
            [](const TStructItem& f) { EXPECT_EQ(f.fe(), 65.0); } },
        { odfString, odfDate, [](TStructItem& f) { f.Setfs("A"); },
            [](const TStructItem& f) { EXPECT_EQ(f.fd().Year, 0); } },
        { odfChar, odfChar, [](TStructItem& f) { f.Setfc('k'); },
            [](const TStructItem& f) { EXPECT_EQ(f.fc(), 'k'); } },
        { odfChar, odfByte, [](TStructItem& f) { f.Setfc('k'); },
            [](const TStructItem& f) { EXPECT_EQ(f.fb(), 'k'); } },
        { odfChar, odfString, [](TStructItem& f) { f.Setfc('k'); },
            [](const TStructItem& f) { EXPECT_TRUE(f.fsBytes().isEmpty()); } },
        { odfDouble, odfByte, [](TStructItem& f) { f.Setfe(300.5); },
            [](const TStructItem& f) { EXPECT_EQ(f.fb(), uint8_t(300 & 0xFF)); } },
        { odfDouble, odfLongInt, [](TStructItem& f) { f.Setfe(-3.5); },
            [](const TStructItem& f) { EXPECT_EQ(f.fl(), -4); } },
        { odfSmallInt, odfReal, [](TStructItem& f) { f.Setfi(-7); },
            [](const TStructItem& f) { EXPECT_EQ(f.fr(), -7.0); } },
        { odfLongInt, odfLogical, [](TStructItem& f) { f.Setfl(5); },
            [](const TStructItem& f) { EXPECT_FALSE(f.flog()); } },
        { odfLogical, odfLogical, [](TStructItem& f) { f.Setflog(true); },
            [](const TStructItem& f) { EXPECT_TRUE(f.flog()); } },
        { odfLogical, odfByte, [](TStructItem& f) { f.Setflog(true); },
            [](const TStructItem& f) { EXPECT_EQ(f.fb(), 0); } },
        { odfDate, odfDate, [](TStructItem& f) { f.Setfd({ 1999, 12, 31 }); },
            [](const TStructItem& f) { EXPECT_EQ(f.fd().Day, 31); } },
        { odfWideString, odfWideString, [](TStructItem& f) { f.Setfu(u"\u1ea1b"); },
            [](const TStructItem& f) { EXPECT_EQ(f.fu(), QString::fromUtf16(u"\u1ea1b")); } },
        { odfWideString, odfString, [](TStructItem& f) { f.Setfu(u"\u00e9\u1ea1z"); },
            [](const TStructItem& f) { EXPECT_EQ(f.fsBytes().left(1), QByteArray("\xe9")); } },
        { odfWideString, odfChar, [](TStructItem& f) { f.Setfu(u"\u0141"); },
            [](const TStructItem& f) { EXPECT_EQ(f.fc(), 0x41); } },
        { odfWideString, odfWord, [](TStructItem& f) { f.Setfu(u"\u1ea1"); },
            [](const TStructItem& f) { EXPECT_EQ(f.fw(), 0x1ea1); } },
        { odfMemo, odfMemo, [](TStructItem& f) { f.Setfm({ 1, 0, 58, 20 }); },
            [](const TStructItem& f) { EXPECT_FALSE(f.fm().HasMemo()); } },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "source type " << int(c.sourceType) << ", target type "
                                        << int(c.targetType));
        TODFStructure s, t;
        ASSERT_TRUE(s.Add(c.sourceType, QStringLiteral("F"), 6, 0));
        ASSERT_TRUE(t.Add(c.targetType, QStringLiteral("F"), 6, 0));
        s.UpdatePosition();
        t.UpdatePosition();
        std::fill(from.begin(), from.end(), 0);
        std::fill(to.begin(), to.end(), 0);
        s.SetBuffer(from.data(), from.size());
        t.SetBuffer(to.data(), to.size());
        c.set(*s.Fields(0));
        FillFieldFrom(*t.Fields(0), *s.Fields(0));
        c.check(*t.Fields(0));
    }
}

// Deleted records arrive live; only the used fields are copied; a copy
// onto an open table is refused.
TEST_F(TableMaintenance, CopyToWritesEveryRecordIntoANewTable)
{
    auto t = MakeTable("t.odf", 4, { 3 });
    t->Go(2);
    t->Setfi(u"SI", 9); // in the buffer only: written back by the copy's first move
    t->SetFieldEnabled(u"CH", false);
    std::vector<std::pair<int32_t, int32_t>> progress;
    ASSERT_TRUE(t->CopyTo(Path("copy.odf"), [&](int32_t i, int32_t n) { progress.emplace_back(i, n); }));
    EXPECT_EQ(progress.size(), 4u);
    auto copy = TODFFile::Create(Path("copy.odf"), fmOpenRead);
    ASSERT_EQ(copy->State(), 0);
    EXPECT_FALSE(copy->FieldExists(u"CH"));
    EXPECT_EQ(copy->FieldCount(), t->FieldCount() - 1);
    EXPECT_EQ(Values(*copy), (std::vector<int32_t> { 1, 2, 3, 4 }));
    copy->Go(3);
    EXPECT_FALSE(copy->Deleted());
    EXPECT_EQ(copy->Header().hdfDeleteds, 0u);
    copy->Go(2);
    EXPECT_EQ(copy->fi(u"SI"), 9);

    const QByteArray before = ReadFileBytes(Path("t.odf"));
    EXPECT_FALSE(t->CopyTo(Path("t.odf")));
    EXPECT_FALSE(t->CopyTo(Path("copy.odf"))); // open as a table
    EXPECT_EQ(ReadFileBytes(Path("t.odf")), before);
    auto missing = TODFFile::Create(Path("none.odf"), fmOpenReadWrite);
    EXPECT_FALSE(missing->CopyTo(Path("other.odf")));
    EXPECT_FALSE(QFile::exists(Path("other.odf")));
}

// A relation ends with either table: the survivor moves without touching the other.
TEST_F(TableMaintenance, RelationEndsWithEitherTable)
{
    for (const bool dropRelated : { true, false }) {
        SCOPED_TRACE(dropRelated ? "related table destroyed" : "relating table destroyed");
        auto parent = MakeTable("p.odf", 5);
        auto child = MakeTable("c.odf", 5);
        ASSERT_TRUE(parent->SetRelation(child.get(), QStringLiteral("LI")));
        parent->Go(3);
        EXPECT_EQ(child->fl(u"LI"), 3);
        if (dropRelated) {
            child.reset();
            EXPECT_EQ(parent->Relation().pArea, nullptr);
            parent->Go(4);
            EXPECT_EQ(parent->fl(u"LI"), 4);
        } else {
            parent.reset();
            child->Go(2);
            EXPECT_EQ(child->fl(u"LI"), 2);
            child->Go(5);
            EXPECT_EQ(child->fl(u"LI"), 5);
            EXPECT_EQ(child->Relation().pArea, nullptr);
        }
    }
    // Fields of one name and different types relate nothing.
    auto a = MakeTable("a.odf", 2);
    auto s = std::make_unique<TODFStructure>();
    ASSERT_TRUE(s->Add(odfWord, QStringLiteral("LI"), 0, 0));
    s->UpdatePosition();
    auto b = TODFFile::CreateNew(Path("b.odf"), std::move(s));
    EXPECT_FALSE(a->SetRelation(b.get(), QStringLiteral("LI")));
    EXPECT_EQ(a->Relation().pArea, nullptr);
    EXPECT_EQ(b->Relation().pField, nullptr);
}

// Compacting the related table keeps the relation working on the new file.
TEST_F(TableMaintenance, RelationSurvivesCompactingTheRelatedTable)
{
    auto parent = MakeTable("p.odf", 5);
    auto child = MakeTable("c.odf", 6, { 1 });
    ASSERT_TRUE(parent->SetRelation(child.get(), QStringLiteral("LI")));
    ASSERT_EQ(child->Compact(), 0);
    parent->Go(4);
    EXPECT_EQ(child->fl(u"LI"), 4);
    EXPECT_EQ(child->RecNo(), 3u);
}

} // namespace mirelo
