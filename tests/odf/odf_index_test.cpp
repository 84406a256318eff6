/*
 * Tests for building, reading and changing index files. TODFFile::IndexOn writes the index, and
 * TODFIndex opens, loads or edits it directly. Hand-made files from BuildIndex and the Entries
 * reader let the tests check the byte layout: a 23-byte header, or the old 15-byte one, followed
 * by 32-bit record numbers. Each test gets a fresh temporary folder. The fixture puts back the
 * sort memory limit, so a test that lowers it does not change the tests after it.
 */
#include "odf/odf_file.h"
#include "odf/odf_filter.h"
#include "odf/odf_index.h"
#include "odf/odf_types.h"

#include "odf_index_test_support.h"
#include "odf_test_support.h"
#include "platform/exceptions.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace mirelo {

using test::Bytes;
using test::KeysInOrder;
using test::MakeKeyTable;
using test::PutU32At;
using test::ReadFileBytes;
using test::RecordsInOrder;
using test::Texts;
using test::U32At;
using test::WriteFileBytes;

namespace {

// An index file made by hand: the current header or the old 15-byte one, then the entries.
QByteArray BuildIndex(bool oldForm, const char* field, const std::vector<uint32_t>& entries, uint8_t caseSensitive = 0,
    uint8_t advanced = 0, uint32_t count = UINT32_MAX)
{
    // Current form: 4 version bytes, 11 name bytes, 4 count bytes and 4 flag bytes, 23 in all. The
    // old form keeps only the name and the count, 15 bytes, so its entries start at offset 15.
    QByteArray file;
    if (!oldForm)
        file += Bytes({ 0x00, 0x00, 0x03, 0x00 });
    // The name is zero-padded to 11 bytes, so field must be at most 11 characters long.
    QByteArray name(11, '\0');
    std::memcpy(name.data(), field, std::strlen(field));
    file += name;
    file += QByteArray(4, '\0');
    // UINT32_MAX means "use the real number of entries". Any other value is stored as given, so a
    // test can write a count that disagrees with the entries, such as 1000000 for two entries.
    PutU32At(file, file.size() - 4, count == UINT32_MAX ? uint32_t(entries.size()) : count);
    if (!oldForm)
        file += Bytes({ caseSensitive, advanced, 0, 0 });
    for (uint32_t e : entries) {
        file += QByteArray(4, '\0');
        PutU32At(file, file.size() - 4, e);
    }
    return file;
}

// Reads every whole 4-byte value from offset to the end of the file and ignores any 1 to 3 bytes
// left over. A 39-byte file read from 23 gives 4 entries.
std::vector<uint32_t> Entries(const QByteArray& file, qsizetype offset)
{
    std::vector<uint32_t> e;
    for (qsizetype at = offset; at + 4 <= file.size(); at += 4)
        e.push_back(U32At(file, at));
    return e;
}

} // namespace

class IndexFile : public ::testing::Test {
protected:
    // The area table is reset before and after each test, so tables left open by one test cannot
    // affect the next one.
    void SetUp() override { ResetODFAreaTableForTesting(); }
    void TearDown() override
    {
        // The sort test lowers the limit to zero. Restoring it here also covers a test that
        // stopped early on a failed ASSERT.
        TODFIndex::SetSortMemoryLimit(size_t(64) * 1024 * 1024);
        ResetODFAreaTableForTesting();
    }
    // Every file a test makes lives in its own temporary folder.
    QString Path(const char* name) const { return FFolder.File(QString::fromLatin1(name)); }

    test::TempFolder FFolder;
};

TEST_F(IndexFile, ZeroRecordTableGivesTheBare23ByteHeader)
{
    // No values gives a table with no records. Its index is only the header: count 0 and flag byte
    // 1 for case-sensitive. The table is still indexing.
    auto t = MakeKeyTable(Path("empty.odf"), odfString, {});
    ASSERT_EQ(t->IndexOn(QStringLiteral("K"), Path("empty.idx"), idxo_CaseSensitive), 0);
    EXPECT_EQ(ReadFileBytes(Path("empty.idx")),
        Bytes({ 0x00, 0x00, 0x03, 0x00, // version 3
            'K', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // field name, 11 bytes
            0, 0, 0, 0, // count
            1, 0, 0, 0 })); // case-sensitive, not advanced, reserved
    EXPECT_EQ(t->Reccount(), 0u);
    EXPECT_TRUE(t->Indexing());
}

TEST_F(IndexFile, TheFileHoldsRecordNumbersInKeyOrder)
{
    // Records 1 to 4 hold b, A, a, B. Sorted case-sensitively by code, A comes first (record 2),
    // then B (4), a (3) and b (1).
    auto t = MakeKeyTable(Path("t.odf"), odfString, Texts({ "b", "A", "a", "B" }));
    ASSERT_EQ(t->IndexOn(QStringLiteral("k"), Path("t.idx"), idxo_CaseSensitive), 0);
    const QByteArray file = ReadFileBytes(Path("t.idx"));
    // 23 header bytes plus 4 entries of 4 bytes make 39.
    ASSERT_EQ(file.size(), 23 + 16);
    // The index was asked for with "k", but the header stores the field's real name "K".
    EXPECT_EQ(file.mid(4, 11), QByteArray("K\0\0\0\0\0\0\0\0\0\0", 11)) << "the field's own name";
    // The count sits right after the version (4 bytes) and the name (11 bytes), at offset 15.
    EXPECT_EQ(U32At(file, 15), 4u);
    EXPECT_EQ(Entries(file, 23), (std::vector<uint32_t> { 2, 4, 3, 1 })); // A B a b
    EXPECT_EQ(KeysInOrder(*t), (QStringList { "A", "B", "a", "b" }));

    // The advanced kinds carry their flag; the case flag is stored as asked.
    ASSERT_EQ(t->IndexOn(QStringLiteral("K"), Path("t3.idx"), idxo_CaseSensitive | idxo_Advanced), 0);
    const QByteArray advanced = ReadFileBytes(Path("t3.idx"));
    // Offset 19 is the case flag and offset 20 the advanced flag, both stored as 1.
    EXPECT_EQ(uint8_t(advanced[19]), 1);
    EXPECT_EQ(uint8_t(advanced[20]), 1);
}

// One case per key kind: a one-field table of Type holding Values, indexed with Options.
struct TKindCase {
    const char* Name;
    uint8_t Type;
    TIndexOptions Options;
    std::vector<TODFValue> Values;
    // The keys in index order, in groups whose members may come in any order.
    std::vector<QStringList> Groups;
};

TEST_F(IndexFile, EveryKeyKindOrdersItsKeys)
{
    // The default date is the blank date. It shows as "00-00-0000" and must sort before every real
    // date.
    const TODFDate blank {};
    const std::vector<TKindCase> cases = {
        { "text ignoring case", odfString, 0, Texts({ "b", "A", "a", "B" }), { { "A", "a" }, { "B", "b" } } },
        { "text by code", odfString, idxo_CaseSensitive, Texts({ "b", "A", "a", "B" }),
            { { "A" }, { "B" }, { "a" }, { "b" } } },
        { "advanced text always ignores case", odfString, idxo_Advanced | idxo_CaseSensitive,
            Texts({ "b", "A", "a", "B" }), { { "A", "a" }, { "B", "b" } } },
        { "character", odfChar, 0, Texts({ "b", "A", "a" }), { { "A", "a" }, { "b" } } },
        { "byte", odfByte, 0, { int64_t(3), int64_t(1), int64_t(2) }, { { "1" }, { "2" }, { "3" } } },
        { "word", odfWord, 0, { int64_t(65535), int64_t(0), int64_t(7) }, { { "0" }, { "7" }, { "65535" } } },
        { "small integer", odfSmallInt, 0, { int64_t(5), int64_t(-3), int64_t(0) }, { { "-3" }, { "0" }, { "5" } } },
        { "integer", odfLongInt, 0, { int64_t(100000), int64_t(-7), int64_t(42) },
            { { "-7" }, { "42" }, { "100000" } } },
        { "6-byte real", odfReal, 0, { 2.5, -1.25, 0.0 }, { { "-1.25" }, { "0.00" }, { "2.50" } } },
        { "double", odfDouble, 0, { 1e10, -3.5, 0.25 }, { { "-3.50" }, { "0.25" }, { "10000000000.00" } } },
        { "logical: true first", odfLogical, 0, { false, true, false, true },
            { { "True", "True" }, { "False", "False" } } },
        { "date: a blank date first", odfDate, 0,
            { TODFDate { 2021, 3, 5 }, blank, TODFDate { 1999, 12, 31 }, TODFDate { 2021, 1, 1 } },
            { { "00-00-0000" }, { "12-31-1999" }, { "01-01-2021" }, { "03-05-2021" } } },
        { "UTF-16 always ignores case", odfWideString, idxo_CaseSensitive, Texts({ "b", "A", "a", "B" }),
            { { "A", "a" }, { "B", "b" } } },
        { "Vietnamese by code", odfWideString, idxo_Advanced | idxo_CaseSensitive, Texts({ "b", "á", "B", "a" }),
            { { "B" }, { "a" }, { "á" }, { "b" } } },
        { "Vietnamese ignoring case", odfWideString, idxo_Advanced, Texts({ "b", "á", "B", "a" }),
            { { "a" }, { "á" }, { "B" }, { "b" } } },
    };
    for (const TKindCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case recreates kinds.odf at the same path, so the previous case's table has to be
        // released from the area table first.
        ResetODFAreaTableForTesting();
        auto t = MakeKeyTable(Path("kinds.odf"), c.Type, c.Values);
        ASSERT_EQ(t->IndexOn(QStringLiteral("K"), Path("kinds.idx"), c.Options), 0);
        EXPECT_EQ(t->GetIndexFieldType(), c.Type);
        const QStringList keys = KeysInOrder(*t);
        ASSERT_EQ(keys.size(), qsizetype(c.Values.size()));
        // Keys equal under the kind's order can come in any order. So each group is compared as a
        // sorted set: for "text ignoring case", positions 1 and 2 must be {A, a} and positions 3
        // and 4 {B, b}.
        qsizetype at = 0;
        for (QStringList group : c.Groups) {
            QStringList got = keys.mid(at, group.size());
            got.sort();
            group.sort();
            EXPECT_EQ(got, group) << "at position " << at + 1;
            at += group.size();
        }
    }
}

TEST_F(IndexFile, TheFileSortAgreesWithTheMemorySort)
{
    // Larger key sets, sorted once in memory and once on the key file itself.
    std::vector<TODFValue> texts, numbers, dates, words;
    // A linear congruential generator with a fixed seed, so every run builds the same 300 keys of
    // each kind.
    uint32_t s = 7;
    auto next = [&s] { return s = s * 1664525u + 1013904223u; };
    const char16_t vowels[] = u"aáàảãạăâeêoôơuư";
    for (int i = 0; i < 300; ++i) {
        QString text;
        for (int k = 0; k < 1 + int(next() % 4); ++k)
            text += QChar(char16_t((next() % 2 ? u'a' : u'A') + next() % 5));
        texts.emplace_back(text);
        // The numbers run from -125 ((0 - 1000) / 8) to 125 ((2000 - 1000) / 8) in steps of 1/8.
        numbers.emplace_back(double(int32_t(next() % 2001) - 1000) / 8);
        const TODFDate date { uint16_t(1990 + next() % 40), uint8_t(1 + next() % 12), uint8_t(1 + next() % 28) };
        // About one date in ten is blank, so the blank date's place in the order is tested as
        // well.
        dates.emplace_back(next() % 10 == 0 ? TODFDate {} : date);
        QString word;
        for (int k = 0; k < 1 + int(next() % 3); ++k)
            word += QChar(vowels[next() % 15]);
        words.emplace_back(word);
    }
    // Whether the keys at positions 1..Reccount never go down in the kind's order.
    auto walk = [](TODFFile& t, auto before) {
        for (uint32_t i = 2; i <= t.Reccount(); ++i) {
            t.Go(i - 1);
            const TODFValue a = t.Value(u"K");
            t.Go(i);
            if (before(t.Value(u"K"), a))
                return false;
        }
        return true;
    };
    // The raw bytes of a string key, handed to the index's own compare functions, so the check
    // uses exactly the order the index claims to use.
    auto bytes = [](const TODFValue& v) {
        return reinterpret_cast<const uint8_t*>(std::get<QByteArray>(v).constData());
    };
    // Turns a byte compare function, such as StrICompEx, into an InOrder check for a whole table.
    auto text = [&](auto compare) {
        return [&walk, &bytes, compare](TODFFile& t) {
            return walk(t, [&](const TODFValue& b, const TODFValue& a) { return compare(bytes(b), bytes(a)) < 0; });
        };
    };
    struct TCase {
        const char* Name;
        uint8_t Type;
        TIndexOptions Options;
        const std::vector<TODFValue>* Values;
        std::function<bool(TODFFile&)> InOrder;
    };
    const TCase cases[] = {
        { "text", odfString, 0, &texts, text(&TODFIndex::StrICompEx) },
        { "text by code", odfString, idxo_CaseSensitive, &texts, text(&TODFIndex::StrCompEx) },
        { "number", odfDouble, 0, &numbers,
            [&](TODFFile& t) {
                return walk(t, [](const TODFValue& b, const TODFValue& a) {
                    return std::get<double>(b) < std::get<double>(a);
                });
            } },
        { "date", odfDate, 0, &dates,
            [&](TODFFile& t) {
                return walk(t, [](const TODFValue& b, const TODFValue& a) {
                    return std::get<TODFDate>(b).ToInt() < std::get<TODFDate>(a).ToInt();
                });
            } },
        { "Vietnamese", odfWideString, idxo_Advanced, &words,
            [&](TODFFile& t) {
                return walk(t, [](const TODFValue& b, const TODFValue& a) {
                    return TODFIndex::idxVietStrIComp(reinterpret_cast<const char16_t*>(std::get<QString>(b).utf16()),
                               reinterpret_cast<const char16_t*>(std::get<QString>(a).utf16()))
                        < 0;
                });
            } },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A 64 MiB limit lets the sort run in memory; a limit of 0 pushes it onto the key file.
        // Both must give the same order.
        for (size_t limit : { size_t(64) * 1024 * 1024, size_t(0) }) {
            SCOPED_TRACE(limit == 0 ? "sorted on the key file" : "sorted in memory");
            ResetODFAreaTableForTesting();
            auto t = MakeKeyTable(Path("many.odf"), c.Type, *c.Values);
            TODFIndex::SetSortMemoryLimit(limit);
            ASSERT_EQ(t->IndexOn(QStringLiteral("K"), Path("many.idx"), c.Options), 0);
            EXPECT_TRUE(c.InOrder(*t));
            // Sorting the entries must give 1 to 300 exactly, so no record is lost or repeated.
            std::vector<uint32_t> records = Entries(ReadFileBytes(Path("many.idx")), 23);
            ASSERT_EQ(records.size(), 300u);
            std::sort(records.begin(), records.end());
            for (uint32_t i = 0; i < 300; ++i)
                ASSERT_EQ(records[i], i + 1) << "every record once";
        }
    }
}

TEST_F(IndexFile, BuildEventsRewriteKeysAndBlankKeysCanBeLeftOut)
{
    // Record 2 holds an empty key, the blank one.
    auto t = MakeKeyTable(Path("t.odf"), odfString, Texts({ "bb", "", "ca", "ab" }));
    int calls = 0;
    // The event gets each record's key before sorting and may rewrite rec.Contents in place. calls
    // == 4 shows it also runs for the blank key, which is dropped afterwards.
    t->OnStringIndex = [&](TObject* sender, const QString& field, TIdxRec& rec) {
        EXPECT_EQ(sender, t.get());
        EXPECT_EQ(field, "K");
        ++calls;
        // Reversed, the keys read "bb", "", "ac" and "ba". Sorted, that gives ac (record 3, "ca"),
        // ba (record 4, "ab") and bb (record 1).
        std::reverse(rec.Contents, rec.Contents + std::strlen(rec.Contents)); // order by the reversed text
    };
    // With blanks removed the index holds 3 entries, so Reccount becomes 3.
    t->SetidxRemoveBlank(true);
    ASSERT_EQ(t->IndexOn(QStringLiteral("K"), Path("t.idx")), 0);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(KeysInOrder(*t), (QStringList { "ca", "ab", "bb" })) << "ac, ba, bb; the blank key left out";

    t->SetidxRemoveBlank(false);
    t->OnStringIndex = nullptr;
    auto n = MakeKeyTable(Path("n.odf"), odfLongInt, { int64_t(1), int64_t(3), int64_t(2) });
    // Negating each key reverses the order: 1, 3, 2 become -1, -3, -2, which sort as -3, -2, -1.
    // That shows records 3, 2, 1.
    n->OnNumberIndex = [](TObject*, const QString&, TIdxRecNum& rec) {
        DoubleToReal48(-Real48ToDouble(rec.Value), rec.Value);
    };
    ASSERT_EQ(n->IndexOn(QStringLiteral("K"), Path("n.idx")), 0);
    EXPECT_EQ(KeysInOrder(*n), (QStringList { "3", "2", "1" }));

    auto w = MakeKeyTable(Path("w.odf"), odfWideString, Texts({ "x", "", "y" }));
    // Changing only the sort key of "x" to "z" puts it after "y". The displayed value stays "x",
    // and the blank record is dropped.
    w->OnWideStringIndex = [](TObject*, const QString&, TIdxWideRec& rec) {
        if (rec.Contents[0] == u'x')
            rec.Contents[0] = u'z';
    };
    w->SetidxRemoveBlank(true);
    ASSERT_EQ(w->IndexOn(QStringLiteral("K"), Path("w.idx")), 0);
    EXPECT_EQ(KeysInOrder(*w), (QStringList { "y", "x" }));
}

TEST_F(IndexFile, IndexOnRefusals)
{
    auto t = MakeKeyTable(Path("t.odf"), odfString, Texts({ "b", "a" }));
    ASSERT_EQ(t->IndexOn(QStringLiteral("K"), Path("t.idx")), 0);
    // A filter of one position, 2. It is used to check which refusals keep the filter and which
    // drop it.
    auto filter = TODFFilter::CreateMemory();
    filter->Write(2);
    filter->Finish();
    t->SetFilterTo(std::move(filter));

    // An unknown field: the old index is dropped, the filter stays.
    EXPECT_EQ(t->IndexOn(QStringLiteral("NOPE"), Path("u.idx")), -1);
    EXPECT_FALSE(t->Indexing());
    EXPECT_EQ(t->GetIndexFieldType(), -1);
    EXPECT_NE(t->Filter(), nullptr);
    EXPECT_FALSE(QFile::exists(Path("u.idx")));

    // A memo field has no key.
    auto m = TODFFile::CreateNew(Path("m.odf"), test::AllTypesStructure());
    EXPECT_EQ(m->IndexOn(QStringLiteral("NOTE"), Path("m.idx")), -1);

    // Never over an open table; a file that cannot be made: no index and no filter.
    EXPECT_EQ(t->IndexOn(QStringLiteral("K"), Path("m.odf")), -1);
    EXPECT_EQ(t->Filter(), nullptr);
    EXPECT_EQ(m->Header().hdfRecNum, 0u);
    // The folder does not exist, so the file cannot be made. The table drops its index but keeps
    // its 2 records and stays at position 1.
    EXPECT_EQ(t->IndexOn(QStringLiteral("K"), Path("missing/t.idx")), -1);
    EXPECT_FALSE(t->Indexing());
    EXPECT_EQ(t->Reccount(), 2u);
    EXPECT_EQ(t->RecNo(), 1u);

    // A table that is not open.
    auto closed = TODFFile::Create(Path("none.odf"), fmOpenReadWrite);
    EXPECT_EQ(closed->IndexOn(QStringLiteral("K"), Path("c.idx")), -1);
}

TEST_F(IndexFile, TheKeyFileIsPrivateAndAlwaysRemoved)
{
    // TMPDIR is pointed into the test folder so the sort's temporary entries can be watched there.
    // TRestore puts back the old value, or unsets it if there was none, however the test ends.
    const QString temp = FFolder.File(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temp));
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.toLocal8Bit());
    struct TRestore {
        QByteArray Value;
        ~TRestore()
        {
            if (Value.isNull())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", Value);
        }
    } restore { oldTemp };
    auto entries = [&temp] { return QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System); };

    // A planted link of the old fixed name is never followed.
    WriteFileBytes(Path("victim"), "keep");
    // A symbolic link named "odf" in the temporary folder points at victim. The index build must
    // neither write through it nor remove it.
    ASSERT_TRUE(QFile::link(Path("victim"), temp + QStringLiteral("/odf")));

    auto t = MakeKeyTable(Path("t.odf"), odfString, Texts({ "b", "a" }));
    QStringList seen;
    // The event runs while the key file exists. Every directory seen in the temporary folder at
    // that moment must have no group or other permissions.
    t->OnStringIndex = [&](TObject*, const QString&, TIdxRec&) {
        for (const QString& name : entries()) {
            const QFileInfo info(temp + u'/' + name);
            if (info.isDir()) {
                seen << name;
                const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                    | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
                EXPECT_EQ(info.permissions() & others, QFile::Permissions()) << "only the user may enter it";
            }
        }
    };
    ASSERT_EQ(t->IndexOn(QStringLiteral("K"), Path("t.idx")), 0);
    EXPECT_FALSE(seen.isEmpty());
    // After a successful build only the planted link is left, and the victim still reads "keep".
    EXPECT_EQ(entries(), QStringList { "odf" }) << "success: only the planted link is left";
    EXPECT_EQ(ReadFileBytes(Path("victim")), "keep");

    // Failure: the index file cannot be made.
    EXPECT_EQ(t->IndexOn(QStringLiteral("K"), Path("missing/t.idx")), -1);
    EXPECT_EQ(entries(), QStringList { "odf" });

    // A build event that raises: its exception passes, the key file goes.
    t->OnStringIndex = [](TObject*, const QString&, TIdxRec&) { throw EConvertError(QStringLiteral("no key")); };
    EXPECT_THROW(t->IndexOn(QStringLiteral("K"), Path("t.idx")), EConvertError);
    EXPECT_EQ(entries(), QStringList { "odf" });
    EXPECT_EQ(ReadFileBytes(Path("victim")), "keep");
}

TEST_F(IndexFile, OldFormIndexOpensAsVersion2CaseSensitive)
{
    // In the old form the entries 3, 1, 2 start directly after the 15-byte header.
    WriteFileBytes(Path("old.idx"), BuildIndex(true, "NAME", { 3, 1, 2 }));
    auto index = TODFIndex::Open(Path("old.idx"));
    // A file without version and flag bytes reads as version 2, case-sensitive and not advanced.
    EXPECT_EQ(index->Info().idxVersion, 0x00020000u);
    EXPECT_TRUE(index->CaseSensitive());
    EXPECT_FALSE(index->Advanced());
    EXPECT_EQ(index->FieldName(), "NAME");
    EXPECT_EQ(index->Count(), 3u);
    EXPECT_EQ(index->Offset(), 15);
    EXPECT_EQ(index->RecordAt(1), 3u) << "the 4 bytes at offset 15";
    EXPECT_EQ(index->RecordAt(3), 2u);
    // Positions count from 1. Position 0, or any position past Count, reads as 0.
    EXPECT_EQ(index->RecordAt(0), 0u);
    EXPECT_EQ(index->RecordAt(4), 0u);
}

TEST_F(IndexFile, InsertAndRemoveChangeOnlyWritableIndexes)
{
    auto t = MakeKeyTable(Path("t.odf"), odfString, Texts({ "c", "a", "b" }));
    ASSERT_EQ(t->IndexOn(QStringLiteral("K"), Path("t.idx")), 0);
    // The index that IndexOn built. t owns it, so the pointer is not used after t.reset().
    TODFIndex* built = t->Indexer();
    ASSERT_NE(built, nullptr);
    // Keys c, a, b give entries 2, 3, 1. Inserting 7 at position 1 gives 7, 2, 3, 1 and a count of
    // 4.
    built->InsertAt(1, 7);
    EXPECT_EQ(built->Count(), 4u);
    t->Flush();
    // Removing position 2 drops record 2 and leaves 7, 3, 1.
    built->RemoveAt(2); // keeps the writes cached in the file stream; read them through a reader
    auto reader = TODFIndex::Open(Path("t.idx"));
    EXPECT_EQ(reader->Count(), 3u);
    EXPECT_EQ(reader->RecordAt(1), 7u);
    EXPECT_EQ(reader->RecordAt(2), 3u);
    EXPECT_EQ(reader->RecordAt(3), 1u);
    built->InsertAt(0, 9); // no position 0
    built->InsertAt(5, 9); // nor beyond the end + 1
    EXPECT_EQ(built->Count(), 3u);
    t.reset();
    // Once t is destroyed, the file holds the edited entries and the count 3.
    EXPECT_EQ(Entries(ReadFileBytes(Path("t.idx")), 23), (std::vector<uint32_t> { 7, 3, 1 }));
    EXPECT_EQ(U32At(ReadFileBytes(Path("t.idx")), 15), 3u);

    // Read in place: nothing changes.
    const QByteArray before = ReadFileBytes(Path("t.idx"));
    {
        // Open reads the file in place, with MemoryIndex true. InsertAt and RemoveAt then change
        // nothing, not even Count.
        auto inPlace = TODFIndex::Open(Path("t.idx"));
        EXPECT_TRUE(inPlace->MemoryIndex());
        inPlace->InsertAt(1, 5);
        inPlace->RemoveAt(1);
        EXPECT_EQ(inPlace->Count(), 3u);
    }
    // Loaded: changes stay in memory.
    {
        // Load reads the whole file, with MemoryIndex false. Edits change only the loaded copy;
        // the file bytes stay as they were.
        auto loaded = TODFIndex::Load(Path("t.idx"));
        EXPECT_FALSE(loaded->MemoryIndex());
        loaded->InsertAt(4, 5);
        EXPECT_EQ(loaded->Count(), 4u);
        EXPECT_EQ(loaded->RecordAt(4), 5u);
    }
    EXPECT_EQ(ReadFileBytes(Path("t.idx")), before);
}

TEST_F(IndexFile, ALoadedOldFormIndexKeepsItsShortHeader)
{
    // Loaded from the old form: 3, 1, 2. Inserting 9 at 1 gives 9, 3, 1, 2, and removing position
    // 3 gives 9, 3, 2. The 15-byte header is kept, so no entry is overwritten.
    WriteFileBytes(Path("old.idx"), BuildIndex(true, "K", { 3, 1, 2 }));
    auto index = TODFIndex::Load(Path("old.idx"));
    index->InsertAt(1, 9);
    index->RemoveAt(3);
    EXPECT_EQ(index->Count(), 3u);
    EXPECT_EQ(index->RecordAt(1), 9u);
    EXPECT_EQ(index->RecordAt(2), 3u) << "the first entries are not overwritten by a longer header";
    EXPECT_EQ(index->RecordAt(3), 2u);
    EXPECT_EQ(index->FieldName(), "K");
}

TEST_F(IndexFile, SkipStaysWithinTheEntries)
{
    // Skip moves the cursor by n, stops at the last entry, and returns the record there. From 5,
    // 6, 7: Skip(0) gives 5, Skip(1) gives 6, Skip(10) stops at 7 with the 0-based cursor at 2.
    WriteFileBytes(Path("s.idx"), BuildIndex(false, "K", { 5, 6, 7 }));
    auto index = TODFIndex::Open(Path("s.idx"));
    EXPECT_EQ(index->Skip(0), 5u);
    EXPECT_EQ(index->Skip(1), 6u);
    EXPECT_EQ(index->Skip(10), 7u);
    EXPECT_EQ(index->Cursor(), 2u);
    WriteFileBytes(Path("e.idx"), BuildIndex(false, "K", {}));
    EXPECT_EQ(TODFIndex::Open(Path("e.idx"))->Skip(3), 0u) << "an empty index has no last entry";
}

TEST_F(IndexFile, DamagedAndMissingFiles)
{
    // Missing, or shorter than a header: no entries.
    for (const QByteArray& bytes : { QByteArray(), Bytes({ 0, 0, 3, 0, 'K' }), QByteArray(14, 'x') }) {
        WriteFileBytes(Path("d.idx"), bytes);
        auto index = TODFIndex::Open(Path("d.idx"));
        EXPECT_EQ(index->Count(), 0u);
        EXPECT_EQ(index->FieldName(), "");
        EXPECT_EQ(index->RecordAt(1), 0u);
    }
    auto missing = TODFIndex::Open(Path("none.idx"));
    EXPECT_EQ(missing->Count(), 0u);
    // Opening a missing file gives an empty index, but loading one throws EStreamError.
    EXPECT_THROW(TODFIndex::Load(Path("none.idx")), EStreamError);

    // A count beyond the entries counts only those present.
    WriteFileBytes(Path("d.idx"), BuildIndex(false, "K", { 2, 1 }, 0, 0, 1000000));
    EXPECT_EQ(TODFIndex::Open(Path("d.idx"))->Count(), 2u);
    EXPECT_EQ(TODFIndex::Load(Path("d.idx"))->Count(), 2u);

    // An entry beyond the table's records reads no record.
    auto t = MakeKeyTable(Path("t.odf"), odfString, Texts({ "x", "y" }));
    // Entry 99 names no record of this two-record table. Position 2 shows an empty key, and
    // Position() reads 0 there.
    WriteFileBytes(Path("far.idx"), BuildIndex(false, "K", { 2, 99, 1 }));
    ASSERT_TRUE(t->SetIndex(Path("far.idx"), false));
    EXPECT_EQ(KeysInOrder(*t), (QStringList { "y", "", "x" }));
    t->Go(2);
    EXPECT_EQ(t->Position(), 0u);
}

TEST_F(IndexFile, AnIndexInsideAnotherFile)
{
    // "prefix-bytes" is 12 bytes long, so the index header starts at 12 and its entries at 12 + 23
    // = 35.
    QByteArray file = QByteArray("prefix-bytes");
    file += BuildIndex(false, "K", { 2, 1 });
    WriteFileBytes(Path("in.bin"), file);
    auto index = TODFIndex::OpenSub(Path("in.bin"), 12);
    EXPECT_EQ(index->Offset(), 12 + 23);
    EXPECT_EQ(index->Count(), 2u);
    EXPECT_EQ(index->RecordAt(1), 2u);

    auto t = MakeKeyTable(Path("t.odf"), odfString, Texts({ "x", "y" }));
    ASSERT_TRUE(t->SetInFileIndex(Path("in.bin"), 12));
    EXPECT_EQ(KeysInOrder(*t), (QStringList { "y", "x" }));
    EXPECT_EQ(t->IndexFieldname(), "K");
}

TEST_F(IndexFile, ChoosingAndDroppingTheIndex)
{
    // Keys c, a, b give the index a (record 2), b (3), c (1).
    auto t = MakeKeyTable(Path("t.odf"), odfString, Texts({ "c", "a", "b" }));
    ASSERT_EQ(t->IndexOn(QStringLiteral("K"), Path("t.idx")), 0);
    t.reset();
    // Reopening the table does not bring back the index; it has to be set again with SetIndex.
    t = TODFFile::Create(Path("t.odf"), fmOpenReadWrite);
    EXPECT_FALSE(t->Indexing());
    EXPECT_EQ(t->IndexFieldname(), "");
    EXPECT_EQ(t->GetIndexFieldType(), -1);

    // The same file gives the same order whether it is read in place (false) or loaded into memory
    // (true).
    for (bool inMemory : { false, true }) {
        ASSERT_TRUE(t->SetIndex(Path("t.idx"), inMemory));
        EXPECT_TRUE(t->Indexing());
        EXPECT_EQ(t->IndexFieldname(), "K");
        EXPECT_EQ(t->GetIndexFieldType(), odfString);
        EXPECT_EQ(t->IndexFieldType(), odfString);
        EXPECT_EQ(t->RecNo(), 1u);
        EXPECT_EQ(t->fl(u"Q"), 2) << "position 1 is the record of key a";
        EXPECT_EQ(KeysInOrder(*t), (QStringList { "a", "b", "c" }));
    }
    // Position 2 in index order is key b, which is record 3.
    t->Go(2); // record 3
    t->RemoveIndex();
    EXPECT_FALSE(t->Indexing());
    EXPECT_EQ(t->IndexFieldType(), -1);
    EXPECT_EQ(t->RecNo(), 3u) << "the current record stays, at its own position";
    EXPECT_EQ(KeysInOrder(*t), (QStringList { "c", "a", "b" }));

    // A file that cannot be read: in memory no index; in place an empty one.
    EXPECT_FALSE(t->SetIndex(Path("none.idx"), true));
    EXPECT_FALSE(t->Indexing());
    EXPECT_EQ(t->Reccount(), 3u);
    EXPECT_TRUE(t->SetIndex(Path("none.idx"), false));
    EXPECT_TRUE(t->Indexing());
    EXPECT_EQ(t->Reccount(), 0u);
}

TEST_F(IndexFile, RemoveKeepsABuiltIndexInOrder)
{
    // Keys d, b, a, c give the index a (3), b (2), c (4), d (1). Position 2 is b, record 2.
    // Removing it leaves 3, 4, 1 in the file.
    auto t = MakeKeyTable(Path("t.odf"), odfString, Texts({ "d", "b", "a", "c" }));
    ASSERT_EQ(t->IndexOn(QStringLiteral("K"), Path("t.idx")), 0);
    t->Go(2); // b, record 2
    t->Remove();
    EXPECT_EQ(t->Reccount(), 3u);
    EXPECT_EQ(KeysInOrder(*t), (QStringList { "a", "c", "d" }));
    t.reset();
    EXPECT_EQ(Entries(ReadFileBytes(Path("t.idx")), 23), (std::vector<uint32_t> { 3, 4, 1 }));

    // With a filter of index positions, the removed entry is the filter's.
    auto u = MakeKeyTable(Path("u.odf"), odfString, Texts({ "d", "b", "a", "c" }));
    ASSERT_EQ(u->IndexOn(QStringLiteral("K"), Path("u.idx")), 0);
    auto filter = TODFFilter::CreateMemory();
    // The filter lists index positions, not record numbers: 4 is d and 2 is b. Position 2 within
    // the filter is therefore b.
    filter->Write(4); // d
    filter->Write(2); // b
    filter->Finish();
    u->SetFilterTo(std::move(filter));
    u->Go(2);
    EXPECT_EQ(u->GetStringValue(u"K"), "b");
    // The entry removed is the one the filter's position 2 names. Once the filter is dropped, the
    // index holds a, c, d, which are records 3, 4, 1.
    u->Remove();
    u->SetFilterTo(std::unique_ptr<TODFFilter>());
    EXPECT_EQ(KeysInOrder(*u), (QStringList { "a", "c", "d" }));
    EXPECT_EQ(RecordsInOrder(*u), (std::vector<int32_t> { 3, 4, 1 }));
}

} // namespace mirelo
