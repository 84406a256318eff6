/*
 * Exercises searches on indexed tables built in a temporary folder with key field K. The searches
 * covered are exact and prefix text seeks, case-sensitive, advanced and wide-text orders, number
 * and date seeks, and seeks that return without moving. Further tests cover outside comparison
 * handlers, keeping keys between exact text searches, placing an appended record with
 * UpdateStrIndex, and archives. Relation tests use field V and check that moving one table moves a
 * related one. The fixture resets the global area table before and after each test. Loops that
 * rebuild a table under the same name reset it again before each build.
 */
#include "odf/odf_file.h"
#include "odf/odf_index.h"
#include "odf/odf_types.h"

#include "odf_index_test_support.h"
#include "platform/clock.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace mirelo {

using test::KeysInOrder;
using test::MakeKeyTable;
using test::RecordsInOrder;
using test::Texts;

class Seeking : public ::testing::Test {
protected:
    void SetUp() override { ResetODFAreaTableForTesting(); }
    void TearDown() override { ResetODFAreaTableForTesting(); }
    QString Path(const char* name) const { return FFolder.File(QString::fromLatin1(name)); }

    // An indexed table of the values (stored in the given record order).
    std::unique_ptr<TODFFile> Indexed(const char* name, uint8_t type, const std::vector<TODFValue>& values,
        TIndexOptions options = 0)
    {
        // The index file is the table's path plus ".idx", which later SetIndex calls name
        // directly. IndexOn returns 0 on success.
        auto t = MakeKeyTable(Path(name), type, values);
        EXPECT_EQ(t->IndexOn(QStringLiteral("K"), Path(name) + QStringLiteral(".idx"), options), 0);
        return t;
    }

    test::TempFolder FFolder;
};

TEST_F(Seeking, ExactTextSeekFindsTheFirstOfEqualKeys)
{
    // Records cat, bee, ant, bee: in index order ant, bee, bee, cat.
    auto t = Indexed("t.odf", odfString, Texts({ "cat", "bee", "ant", "bee" }));
    ASSERT_EQ(KeysInOrder(*t), (QStringList { "ant", "bee", "bee", "cat" }));
    EXPECT_EQ(t->Seek("bee"), 2u);
    EXPECT_EQ(t->RecNo(), 2u);
    EXPECT_EQ(t->Seek("cow"), 0u);
    EXPECT_EQ(t->RecNo(), 4u) << "not found: the last position";
    EXPECT_EQ(t->Seek("BEE"), 2u) << "the index ignores case";
    EXPECT_EQ(t->ISeek("Ant"), 1u);
    EXPECT_EQ(t->Seek(QStringLiteral("cat")), 4u);
    EXPECT_EQ(t->GetStringValue(u"K"), "cat");

    auto u = Indexed("u.odf", odfString, Texts({ "abc", "ABC" }));
    // "abc" and "ABC" are equal ignoring case, so both seeks land on the first of the two.
    EXPECT_EQ(u->Seek("abc"), 1u) << "the first of the two";
    EXPECT_EQ(u->Seek("ABC"), 1u);
}

TEST_F(Seeking, ACaseSensitiveSeekFindsOnlyItsOwnCase)
{
    auto t = Indexed("t.odf", odfString, Texts({ "abc", "ABC", "b" }), idxo_CaseSensitive);
    // Case-sensitive order is by code, so upper case sorts first. Seek then finds only an
    // exact-case match, while ISeek still finds "Abc" at position 1.
    ASSERT_EQ(KeysInOrder(*t), (QStringList { "ABC", "abc", "b" }));
    EXPECT_EQ(t->Seek("abc"), 2u) << "the run of equal keys is walked back by the index's own comparison";
    EXPECT_EQ(t->Seek("ABC"), 1u);
    EXPECT_EQ(t->Seek("Abc"), 0u);
    EXPECT_EQ(t->ISeek("Abc"), 1u) << "ISeek always ignores case";
}

TEST_F(Seeking, SeeksUseTheOrderTheIndexWasBuiltWith)
{
    // Advanced 8-bit and plain UTF-16 indexes ignore case whatever the option
    // said; a seek by code would miss keys in such an order.
    const auto values = Texts({ "e", "c", "D", "a", "B" });
    auto t = Indexed("t.odf", odfString, values, idxo_CaseSensitive | idxo_Advanced);
    // Despite idxo_CaseSensitive, this order is case-blind: a, B, c, D, e. So "d" finds position
    // 4, as "D" does.
    ASSERT_EQ(KeysInOrder(*t), (QStringList { "a", "B", "c", "D", "e" }));
    EXPECT_EQ(t->Seek("D"), 4u);
    EXPECT_EQ(t->Seek("d"), 4u);
    EXPECT_EQ(t->SeekNear("b"), 2);

    // The plain wide index also ignores case although the option asked for case-sensitive, so u"b"
    // finds B at position 2.
    auto w = Indexed("w.odf", odfWideString, values, idxo_CaseSensitive);
    EXPECT_EQ(w->Seek(u"D"), 4u);
    EXPECT_EQ(w->Seek(u"b"), 2u);
    EXPECT_EQ(w->Seek(QStringLiteral("E")), 5u);
}

TEST_F(Seeking, PrefixSeeksAndWhereTheyLeaveTheTable)
{
    auto t = Indexed("t.odf", odfString, Texts({ "cat", "bee", "ant", "bee" }));
    // SeekNear returns a signed position: the first key starting with the prefix. On a miss it
    // returns the last position probed, not 0, as "bz" gives 4.
    EXPECT_EQ(t->SeekNear("be"), 2);
    EXPECT_EQ(t->RecNo(), 1u) << "the walk back stops on the position before the run";
    EXPECT_EQ(t->SeekNear("bz"), 4);
    EXPECT_EQ(t->RecNo(), 4u) << "not found: the last position probed";
    EXPECT_EQ(t->SeekNear("AN"), 1);
    EXPECT_EQ(t->RecNo(), 1u);
    EXPECT_EQ(t->SeekNear(QStringLiteral("c")), 4);

    auto p = Indexed("p.odf", odfString, Texts({ "bee", "a-b", "cat" }));
    // ISeekNear skips punctuation in the key, so "a-b" matches "ab" at position 1. SeekNear
    // compares the hyphen, misses, and returns the last position probed.
    EXPECT_EQ(p->ISeekNear("ab"), 1) << "the key's punctuation is skipped";
    EXPECT_EQ(p->ISeekNear("be"), 2);
    EXPECT_EQ(p->SeekNear("ab"), 1) << "SeekNear keeps it: no match, the last position probed";

    auto empty = Indexed("e.odf", odfString, {});
    // An index with no entries gives 0.
    EXPECT_EQ(empty->SeekNear("a"), 0);
}

TEST_F(Seeking, VietnameseAndWideTextSeeks)
{
    auto t = Indexed("v.odf", odfWideString, Texts({ "cá", "bá", "ba", "bà", "an" }), idxo_Advanced);
    // Advanced wide order puts the plain letter before its accented forms, with á before à. Case
    // is still ignored, so "BÁ" finds 3.
    ASSERT_EQ(KeysInOrder(*t), (QStringList { "an", "ba", "bá", "bà", "cá" }));
    EXPECT_EQ(t->Seek(u"bá"), 3u);
    EXPECT_EQ(t->Seek(u"BÁ"), 3u) << "ignoring case, a to z";
    EXPECT_EQ(t->Seek(u"bả"), 0u);
    EXPECT_EQ(t->SeekNear(u"b"), 2);
    EXPECT_EQ(t->SeekNear(u"c"), 5);
    EXPECT_EQ(t->Seek(QStringLiteral("cá")), 5u);

    auto cs = Indexed("vc.odf", odfWideString, Texts({ "Ba", "ba", "an" }), idxo_Advanced | idxo_CaseSensitive);
    // Unlike the advanced 8-bit index, the advanced wide index keeps the case-sensitive option:
    // "Ba" sorts before "an", and "ba" is found only at 3.
    ASSERT_EQ(KeysInOrder(*cs), (QStringList { "Ba", "an", "ba" }));
    EXPECT_EQ(cs->Seek(u"ba"), 3u);
    EXPECT_EQ(cs->Seek(u"Ba"), 1u);

    auto w = Indexed("w.odf", odfWideString, Texts({ "Xylo", "alpha", "Beta" }));
    EXPECT_EQ(w->Seek(u"BETA"), 2u);
    EXPECT_EQ(w->SeekNear(u"xy"), 3);
}

TEST_F(Seeking, NumberAndDateSeeks)
{
    auto i = Indexed("i.odf", odfLongInt, { int64_t(3), int64_t(1), int64_t(2) });
    // A number sought in an integer index is rounded first: 2.4 finds the key 2 at position 2, and
    // 2.6 finds the key 3.
    EXPECT_EQ(i->Seek(2.4), 2u);
    EXPECT_EQ(i->fl(u"K"), 2);
    EXPECT_EQ(i->Seek(2.6), 3u);
    EXPECT_EQ(i->Seek(7.0), 0u);
    EXPECT_EQ(i->RecNo(), 3u);

    for (double value : { 2.0, 2.8 }) {
        // The same file name is rebuilt on each pass, so the area table is reset first.
        ResetODFAreaTableForTesting();
        auto d = Indexed("d.odf", odfDouble, { 9.0, value, -4.0 });
        // Double keys match when the rounded difference is 0. Both 2.0 and 2.8 lie within 0.5 of
        // 2.4 and match it at position 2, between -4 and 9.
        EXPECT_EQ(d->Seek(2.4), 2u) << value << " counts as 2.4 (Round(-0.4) = Round(0.4) = 0)";
    }

    // A blank date sorts first and never matches.
    auto dates = Indexed("dt.odf", odfDate,
        { TODFDate { 2021, 3, 5 }, TODFDate {}, TODFDate { 1999, 12, 31 }, TODFDate { 2021, 1, 1 } });
    // The blank date is written as 00-00-0000 and sorts first, but no seek below every real date
    // matches it: 1500-06-01 still gives 0.
    ASSERT_EQ(KeysInOrder(*dates), (QStringList { "00-00-0000", "12-31-1999", "01-01-2021", "03-05-2021" }));
    EXPECT_EQ(dates->SeekDate(TODFDate { 2021, 1, 1 }.ToDate()), 3u);
    // The 0.4 time-of-day fraction is ignored, so the date alone decides.
    EXPECT_EQ(dates->SeekDate(TODFDate { 1999, 12, 31 }.ToDate() + 0.4), 2u);
    EXPECT_EQ(dates->SeekDate(TODFDate { 2000, 6, 1 }.ToDate()), 0u);
    EXPECT_EQ(dates->RecNo(), 4u);
    EXPECT_EQ(dates->SeekDate(TODFDate { 1500, 6, 1 }.ToDate()), 0u);
}

TEST_F(Seeking, SeeksThatReturnAtOnce)
{
    auto text = Indexed("t.odf", odfString, Texts({ "a", "b", "c" }));
    auto plain = MakeKeyTable(Path("p.odf"), odfString, Texts({ "a", "b", "c" }));
    auto number = Indexed("n.odf", odfLongInt, { int64_t(1), int64_t(2) });
    auto chars = Indexed("c.odf", odfChar, Texts({ "b", "a" }));
    // Each case names a table, a call, and the value that call must return without moving the
    // table.
    struct TCase {
        const char* Name;
        TODFFile* Table;
        std::function<int64_t(TODFFile&)> Call;
        int64_t Expected;
    };
    // Empty text and unindexed tables give 0 from Seek and -1 from SeekNear and ISeekNear. Wide
    // SeekNear on an unindexed table, and SeekNear by type on a number index, give 0 instead. A
    // key of the wrong kind for the index also returns 0.
    const TCase cases[] = {
        { "empty text", text.get(), [](TODFFile& t) { return int64_t(t.Seek("")); }, 0 },
        { "empty text, ISeek", text.get(), [](TODFFile& t) { return int64_t(t.ISeek("")); }, 0 },
        { "empty text, SeekNear", text.get(), [](TODFFile& t) { return t.SeekNear(""); }, -1 },
        { "empty text, ISeekNear", text.get(), [](TODFFile& t) { return t.ISeekNear(""); }, -1 },
        { "empty text, wide SeekNear", text.get(), [](TODFFile& t) { return t.SeekNear(u""); }, -1 },
        { "not indexed", plain.get(), [](TODFFile& t) { return int64_t(t.Seek("a")); }, 0 },
        { "not indexed, SeekNear", plain.get(), [](TODFFile& t) { return t.SeekNear("a"); }, -1 },
        { "not indexed, ISeekNear", plain.get(), [](TODFFile& t) { return t.ISeekNear("a"); }, -1 },
        { "not indexed, wide SeekNear", plain.get(), [](TODFFile& t) { return t.SeekNear(u"a"); }, 0 },
        { "not indexed, number", plain.get(), [](TODFFile& t) { return int64_t(t.Seek(1.0)); }, 0 },
        { "text key on a number index", number.get(), [](TODFFile& t) { return int64_t(t.Seek("1")); }, 0 },
        { "wide SeekNear on a number index", number.get(), [](TODFFile& t) { return t.SeekNear(u"1"); }, -1 },
        { "number on a text index", text.get(), [](TODFFile& t) { return int64_t(t.Seek(1.0)); }, 0 },
        { "date on a text index", text.get(), [](TODFFile& t) { return int64_t(t.SeekDate(40000)); }, 0 },
        { "text by type on a character index", chars.get(),
            [](TODFFile& t) { return int64_t(t.Seek(QStringLiteral("a"))); }, 0 },
        { "SeekNear by type on a number index", number.get(),
            [](TODFFile& t) { return t.SeekNear(QStringLiteral("1")); }, 0 },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts on position 2, so an unchanged RecNo proves the call returned before
        // moving.
        c.Table->Go(2);
        EXPECT_EQ(c.Call(*c.Table), c.Expected);
        EXPECT_EQ(c.Table->RecNo(), 2u) << "the table does not move";
    }
    // The 8-bit Seek does search a character index, although the QString overload returned 0 on
    // the same index.
    EXPECT_EQ(chars->Seek("a"), 1u) << "the 8-bit seek takes character fields";
}

TEST_F(Seeking, OutsideComparisonsReplaceTheBuiltInOnes)
{
    auto t = Indexed("t.odf", odfString, Texts({ "cat", "bee", "ant" }));
    QStringList seen;
    t->OnStrComp = [&](TObject* sender, const QString& key, const QString& sought, int32_t& result) {
        EXPECT_EQ(sender, t.get());
        // The handler receives result already set to 0, and its value then decides the comparison.
        EXPECT_EQ(result, 0);
        seen << key + u'/' + sought;
        // Lower-casing only the sought text makes "BEE" equal the stored "bee", which shows the
        // handler's answer replaces the index's own.
        result = key.compare(sought.toLower());
    };
    EXPECT_EQ(t->Seek("BEE"), 2u);
    EXPECT_TRUE(seen.contains(QStringLiteral("bee/BEE")));

    t->OnStrNearComp = [&](TObject*, const QString& key, const QString& sought, int32_t len, int32_t& result) {
        // len is the length of the sought prefix, here 1.
        EXPECT_EQ(len, 1);
        result = key.left(len).compare(sought); // case-sensitive
    };
    EXPECT_EQ(t->SeekNear("c"), 3);
    // Every key's first letter is lower case and compares above "C", so nothing matches. The seek
    // ends on position 1, the last one probed.
    EXPECT_EQ(t->SeekNear("C"), 1) << "by this comparison C lies below every key: the last position probed";
}

// Exact text seeks keep the keys at the top of their search tree between
// searches: every answer and the position it leaves are those of a search
// that reads every probe (an OnStrComp handler with the same comparison
// forces one), positions and the record found alike (after a few seeks the
// kept keys are every key, read in one pass, and the record found comes from
// that pass), across duplicate keys, absent keys, and keys changed through
// this handle, through another handle of the file, and by an index entry put
// in place, and across another index.
TEST_F(Seeking, KeptKeysAnswerAsEveryProbeRead)
{
    std::vector<TODFValue> values;
    // With n = (i * 7919) % 2500 over 3000 values, 500 keys occur twice. Each key is zero-padded
    // to five digits, as in "key 01919".
    for (int i = 0; i < 3000; ++i)
        values.emplace_back(QStringLiteral("key %1").arg((i * 7919) % 2500, 5, 10, QLatin1Char('0'))); // some twice
    auto t = Indexed("k.odf", odfString, values);
    std::vector<QByteArray> sought;
    // Sought keys are upper case, every seventh number up to 2599; those from 2500 on are absent.
    // "a" and "zz" lie below and above every key.
    for (int i = 0; i < 2600; i += 7)
        sought.push_back(QStringLiteral("KEY %1").arg(i, 5, 10, QLatin1Char('0')).toLatin1()); // 2500.. are absent
    sought.push_back("a");
    sought.push_back("zz");

    // The handler must compare as the index does. The case-blind index is matched by upper-casing
    // ASCII bytes, and the case-sensitive one by raw bytes.
    bool ordinal = false; // the index's comparison
    auto form = [&](const QString& a) { return ordinal ? a.toLatin1() : a.toLatin1().toUpper(); }; // ASCII keys
    auto currentKey = [&] {
        const TStructItem* k = t->GetStructOfName(u"K");
        // Reads K's raw bytes from the record buffer, so the check covers the record that was
        // loaded and not just the position.
        return QByteArray(reinterpret_cast<const char*>(k->fs()), k->FieldSize());
    };
    auto compareBoth = [&](const char* stage) {
        SCOPED_TRACE(stage);
        for (const QByteArray& key : sought) {
            // With no handler the built-in path runs, which uses the kept keys. Installing the
            // handler then forces the search that reads every probe, and all three results must
            // agree.
            t->OnStrComp = nullptr;
            const uint32_t kept = t->Seek(key.constData());
            const uint32_t keptAt = t->RecNo();
            const QByteArray keptRecord = currentKey();
            t->OnStrComp = [&](TObject*, const QString& probed, const QString& text, int32_t& result) {
                const QByteArray a = form(probed), b = form(text);
                result = a < b ? -1 : (a == b ? 0 : 1);
            };
            const uint32_t read = t->Seek(key.constData());
            ASSERT_EQ(kept, read) << key.constData();
            ASSERT_EQ(keptAt, t->RecNo()) << key.constData();
            ASSERT_EQ(keptRecord, currentKey()) << key.constData();
        }
        t->OnStrComp = nullptr;
    };
    compareBoth("as built");
    // The second pass starts from the keys kept by the first.
    compareBoth("again, from the kept keys");

    // A key changed in the record buffer, not yet written: the seek writes it first.
    t->Go(t->Reccount() / 2);
    // The new key is only in the record buffer. The following seeks must still agree, since per
    // the test's comment the seek writes the record first.
    t->Setfs(u"K", "key 00700");
    compareBoth("changed through this handle");

    // Through another handle of the same file.
    {
        // This handle is destroyed at the closing brace, before the next searches run on t.
        auto other = TODFFile::Create(Path("k.odf"), fmOpenReadWrite);
        other->Go(1500);
        other->Setfs(u"K", "key 00014");
        other->Go(1);
    }
    compareBoth("changed through another handle");

    // An appended record put in place by the index.
    ASSERT_TRUE(t->AppendBlank());
    t->Setfs(u"K", "key 00350");
    // UpdateStrIndex puts the appended key's entry in its sorted place, which adds a second "key
    // 00350".
    t->UpdateStrIndex(QStringLiteral("key 00350"));
    compareBoth("an entry put in place");

    // Another index of the same field, case-sensitive this time, and the
    // first one again, read in place.
    ASSERT_EQ(t->IndexOn(QStringLiteral("K"), Path("k2.idx"), idxo_CaseSensitive), 0);
    ordinal = true;
    compareBoth("another index");
    // Returning to the first index by file name, read in place, must not reuse answers from the
    // case-sensitive one.
    ASSERT_TRUE(t->SetIndex(Path("k.odf.idx"), false));
    ordinal = false;
    compareBoth("the first index again, read in place");
}

// Once a pass has read every key, the first levels of every search compare
// the numbers of the probe tree: its answers are those of a search that reads
// every probe, over keys differing in case only, accented letters, equal
// keys, keys that share their first bytes and differ after the numbers' end,
// in both orders; and a key changed by another handle of the file between
// two seeks is found as it is now.
TEST_F(Seeking, TheProbeTreeAnswersAsEveryProbeRead)
{
    QStringList texts;
    for (int i = 0; i < 4000; ++i) {
        // With n = (i * 7919) % 3000, i = 1 gives n = 1919 and the key "Learner 0001919". i = 0
        // gives n = 0, which is lower-cased and extended because 0 is a multiple of both 5 and 7.
        const int n = (i * 7919) % 3000; // some twice
        QString key = QStringLiteral("Learner %1").arg(n, 7, 10, QLatin1Char('0'));
        if (n % 5 == 0)
            key = key.toLower();
        if (n % 7 == 0)
            key += QStringLiteral(" B\u00e0 %1").arg(n % 3); // goes on past the numbers' bytes
        texts << key;
    }
    // Accented Latin-1 letters differing only in case, a key that is a prefix of most others, and
    // "Moon", renamed later.
    texts << QStringLiteral("\u00c0n") << QStringLiteral("\u00e0n") << QStringLiteral("\u00e0N")
          << QStringLiteral("\u00d4ng") << QStringLiteral("\u00f4ng") << QStringLiteral("Learner")
          << QStringLiteral("Moon");
    std::vector<TODFValue> values(texts.begin(), texts.end());
    std::vector<QByteArray> sought { "a", "learner", "LEARNER", "zz", "Learner 0000000 B\xe0 0" };
    for (const QString& text : texts) {
        // The sought texts include every key, its upper- and lower-case forms, one character
        // longer, and one shorter.
        const QByteArray key = text.toLatin1();
        sought.insert(sought.end(), { key, key.toUpper(), key.toLower(), key + "x", key.left(key.size() - 1) });
    }
    for (const bool ordinal : { false, true }) {
        SCOPED_TRACE(ordinal ? "case-sensitive" : "ignoring case");
        ResetODFAreaTableForTesting();
        auto t = Indexed(ordinal ? "s.odf" : "i.odf", odfString, values, ordinal ? idxo_CaseSensitive : 0);
        // Only ASCII a to z are folded, so accented bytes above 127 compare by code even in the
        // case-blind pass. The handler therefore follows the index's own folding.
        const auto form = [ordinal](const QString& a) {
            QByteArray bytes = a.toLatin1();
            if (!ordinal)
                for (char& c : bytes)
                    c = c >= 'a' && c <= 'z' ? char(c - ('a' - 'A')) : c; // only these fold
            return bytes;
        };
        const auto compareBoth = [&](const char* stage) {
            SCOPED_TRACE(stage);
            for (const QByteArray& key : sought) {
                t->OnStrComp = nullptr;
                const uint32_t kept = t->Seek(key.constData());
                const uint32_t keptRecord = t->RecNo();
                t->OnStrComp = [&](TObject*, const QString& probed, const QString& text, int32_t& result) {
                    const QByteArray a = form(probed), b = form(text);
                    result = a < b ? -1 : (a == b ? 0 : 1);
                };
                ASSERT_EQ(kept, t->Seek(key.constData())) << key.constData();
                ASSERT_EQ(keptRecord, t->RecNo()) << key.constData();
            }
            t->OnStrComp = nullptr;
        };
        compareBoth("probing, then from the pass");
        compareBoth("from the pass");

        // Another handle renames a key; the order stays as it was.
        ASSERT_NE(t->Seek("Moon"), 0u);
        // Q is read here and used as a record number, to move the other handle to the same record.
        const int32_t record = t->fl(u"Q");
        {
            auto other = TODFFile::Create(Path(ordinal ? "s.odf" : "i.odf"), fmOpenReadWrite);
            // GoWithoutUpdate moves the other handle to that record without first writing anything
            // through it.
            other->GoWithoutUpdate(uint32_t(record));
            ASSERT_EQ(other->GetStringValue(u"K"), "Moon");
            other->Setfs(u"K", "Moona");
            other->Go(1);
        }
        // After the rename, "Moon" must miss and "Moona" must be found on the same record, so the
        // change from the other handle is seen rather than a kept copy.
        EXPECT_EQ(t->Seek("Moon"), 0u);
        EXPECT_NE(t->Seek("Moona"), 0u);
        EXPECT_EQ(t->fl(u"Q"), record);
        compareBoth("after the other handle's change");
        compareBoth("from the pass again");
    }
}

TEST_F(Seeking, UpdateStrIndexPutsTheAppendedRecordInPlace)
{
    struct TCase {
        const char* Key;
        int64_t Position;
    };
    // The index holds b and d. The new key goes to 3 for e, 1 for a and 2 for c, and the listed
    // keys show it in that place.
    for (const TCase& c : { TCase { "e", 3 }, TCase { "a", 1 }, TCase { "c", 2 } }) {
        SCOPED_TRACE(c.Key);
        ResetODFAreaTableForTesting();
        auto t = Indexed("u.odf", odfString, Texts({ "d", "b" }));
        ASSERT_TRUE(t->AppendBlank());
        t->Setfs(u"K", c.Key);
        t->Setfl(u"Q", 3);
        EXPECT_EQ(t->UpdateStrIndex(QString::fromLatin1(c.Key)), c.Position);
        QStringList expected { "b", "d" };
        expected.insert(c.Position - 1, QString::fromLatin1(c.Key));
        EXPECT_EQ(KeysInOrder(*t), expected);
    }

    // The record number is the appended record's, even when the index lists
    // fewer records than the file holds; the place follows the index's own
    // (case-blind) order.
    auto t = Indexed("r.odf", odfString, Texts({ "C", "x", "a" }));
    t->Go(3); // x
    // Position 3 in the case-blind order a, C, x is x. After the removal the index lists two
    // records.
    t->Remove();
    ASSERT_EQ(t->Reccount(), 2u);
    ASSERT_TRUE(t->AppendBlank());
    t->Setfs(u"K", "b");
    t->Setfl(u"Q", 4);
    // In the case-blind order a, b, C the new "b" takes position 2. The record numbers 3, 4, 1
    // show that a and C keep their numbers and the appended record is 4.
    EXPECT_EQ(t->UpdateStrIndex(QStringLiteral("b")), 2);
    EXPECT_EQ(KeysInOrder(*t), (QStringList { "a", "b", "C" }));
    EXPECT_EQ(RecordsInOrder(*t), (std::vector<int32_t> { 3, 4, 1 }));

    // An empty index takes the first entry.
    auto e = Indexed("e.odf", odfString, {});
    ASSERT_TRUE(e->AppendBlank());
    e->Setfs(u"K", "z");
    // With no entries, the first key always goes to position 1.
    EXPECT_EQ(e->UpdateStrIndex(QStringLiteral("z")), 1);
    EXPECT_EQ(KeysInOrder(*e), QStringList { "z" });

    // Without an index: -1. An index read in place answers the place but takes nothing.
    auto plain = MakeKeyTable(Path("p.odf"), odfString, Texts({ "a" }));
    // With no index set, the answer is -1.
    EXPECT_EQ(plain->UpdateStrIndex(QStringLiteral("a")), -1);
    ASSERT_TRUE(plain->SetIndex(Path("e.odf.idx"), false));
    const uint32_t count = plain->Reccount();
    // An index read in place reports where the key would go, after an equal key, but adds no entry
    // and leaves Reccount unchanged.
    EXPECT_EQ(plain->UpdateStrIndex(QStringLiteral("a")), 2) << "after the equal key";
    EXPECT_EQ(plain->Reccount(), count);
}

TEST_F(Seeking, AnIndexedArchiveIsSearchedInItsStoredOrder)
{
    auto t = Indexed("t.odf", odfString, Texts({ "cat", "bee", "ant" }), idxo_CaseSensitive | idxo_Advanced);
    // The archive keeps the index's flags and stored order, so a reopened archive searches without
    // rebuilding.
    ASSERT_TRUE(t->CreateArchive(Path("t.oda")));
    t.reset();
    auto a = TODFFile::Create(Path("t.oda"), fmOpenRead);
    ASSERT_EQ(a->State(), 0);
    EXPECT_EQ(a->ArchiveHeader().hdaIndexed, 1);
    EXPECT_EQ(a->ArchiveHeader().hdaIndexCaseSensitive, 1);
    EXPECT_EQ(a->ArchiveHeader().hdaIndexAdvanced, 1);
    EXPECT_TRUE(a->Indexing());
    EXPECT_EQ(a->IndexFieldname(), "K");
    EXPECT_EQ(a->GetIndexFieldType(), odfString);
    EXPECT_EQ(KeysInOrder(*a), (QStringList { "ant", "bee", "cat" }));
    // As with the live table, the advanced 8-bit order ignores case despite the case-sensitive
    // flag.
    EXPECT_EQ(a->Seek("BEE"), 2u) << "an advanced 8-bit order ignores case";
    EXPECT_EQ(a->SeekNear("c"), 3);
}

class Relations : public Seeking {
protected:
    // A table of field V (type) with the values; the related one is indexed on V.
    std::unique_ptr<TODFFile> Table(const char* name, uint8_t type, const std::vector<TODFValue>& values)
    {
        // V is 10 characters wide for text and uses its type's own size otherwise. Q numbers the
        // records from 1 in append order.
        auto s = std::make_unique<TODFStructure>();
        s->Add(type, QStringLiteral("V"), type == odfString ? 10 : 0, 0);
        s->Add(odfLongInt, QStringLiteral("Q"), 0, 0);
        s->UpdatePosition();
        auto t = TODFFile::CreateNew(Path(name), std::move(s));
        int32_t n = 0;
        for (const TODFValue& v : values) {
            t->AppendBlank();
            t->SetValue(u"V", v);
            t->Setfl(u"Q", ++n);
        }
        t->Flush();
        return t;
    }
};

TEST_F(Relations, ARelatedTableFollowsTheMoves)
{
    auto parent = Table("p.odf", odfDouble, { 2400.0, 9000.0, 1000.0 });
    auto child = Table("c.odf", odfDouble, { 3000.0, 1000.0, 2000.0 });
    ASSERT_EQ(child->IndexOn(QStringLiteral("V"), Path("c.idx")), 0);
    // The lower-case "v" still names the child's field V.
    ASSERT_TRUE(parent->SetRelation(child.get(), QStringLiteral("v")));
    EXPECT_EQ(parent->Relation().pArea, child.get());
    EXPECT_EQ(child->Relation().pField, child->GetStructOfName(u"V"));

    parent->Go(1);
    // Parent record 1 holds 2400, and the nearest child key within 500 is 2000.
    EXPECT_EQ(child->fe(u"V"), 2000.0) << "values at most 500 apart count as equal";
    parent->Go(3);
    EXPECT_EQ(child->fe(u"V"), 1000.0);
    parent->Go(2);
    // 9000 is above every child key, so the child stays on the last position probed, 3 of 1000,
    // 2000, 3000.
    EXPECT_EQ(child->RecNo(), 3u) << "no match: the last position";
    parent->GoWithoutUpdate(1);
    EXPECT_EQ(child->RecNo(), 3u) << "GoWithoutUpdate moves no related table";

    // A search of the parent lets the child follow the record it ends on.
    ASSERT_EQ(parent->IndexOn(QStringLiteral("V"), Path("p.idx")), 0);
    ASSERT_TRUE(parent->SetRelation(child.get(), QStringLiteral("V")));
    // The parent's index order is 1000, 2400, 9000. Seeking 2400 lands on position 2, and the
    // child follows the record the search ends on.
    EXPECT_EQ(parent->Seek(2400.0), 2u);
    EXPECT_EQ(child->fe(u"V"), 2000.0);

    // Passing nullptr ends the relation and returns true.
    EXPECT_TRUE(parent->SetRelation(nullptr, QString()));
    parent->Go(1);
    EXPECT_EQ(child->fe(u"V"), 2000.0);
}

TEST_F(Relations, SetRelationNeedsOneFieldOfOneType)
{
    auto parent = Table("p.odf", odfLongInt, { int64_t(1) });
    auto child = Table("c.odf", odfDouble, { 1.0 });
    // A LongInt field cannot relate to a Double field, and a missing field fails too. After both
    // failures neither table holds a relation.
    EXPECT_FALSE(parent->SetRelation(child.get(), QStringLiteral("V")));
    EXPECT_FALSE(parent->SetRelation(child.get(), QStringLiteral("NONE")));
    EXPECT_EQ(parent->Relation().pArea, nullptr);
    EXPECT_EQ(child->Relation().pField, nullptr);
}

TEST_F(Relations, IntegerTextAndDateKeys)
{
    auto parent = Table("p.odf", odfLongInt, { int64_t(7), int64_t(3) });
    auto child = Table("c.odf", odfLongInt, { int64_t(3), int64_t(9), int64_t(7) });
    ASSERT_EQ(child->IndexOn(QStringLiteral("V"), Path("c.idx")), 0);
    ASSERT_TRUE(parent->SetRelation(child.get(), QStringLiteral("V")));
    parent->Go(2);
    // Parent record 2 holds 3, so the child moves to the record whose V is 3.
    EXPECT_EQ(child->fl(u"V"), 3);
    parent->Go(1);
    EXPECT_EQ(child->fl(u"V"), 7);

    // Text keys follow the related index's order (here ignoring case).
    auto words = Table("pw.odf", odfString, Texts({ "Bee", "ant" }));
    auto related = Table("cw.odf", odfString, Texts({ "cat", "BEE", "Ant" }));
    ASSERT_EQ(related->IndexOn(QStringLiteral("V"), Path("cw.idx")), 0);
    ASSERT_TRUE(words->SetRelation(related.get(), QStringLiteral("V")));
    words->Go(1);
    // "Bee" meets "BEE" (Q 2) and "ant" meets "Ant" (Q 3) because the related index ignores case.
    EXPECT_EQ(related->fl(u"Q"), 2);
    words->Go(2);
    EXPECT_EQ(related->fl(u"Q"), 3);

    // A blank date lies below every date and meets a blank date.
    auto days = Table("pd.odf", odfDate, { TODFDate {}, TODFDate { 2020, 5, 1 } });
    auto log = Table("cd.odf", odfDate, { TODFDate { 2020, 5, 1 }, TODFDate {}, TODFDate { 2019, 1, 1 } });
    ASSERT_EQ(log->IndexOn(QStringLiteral("V"), Path("cd.idx")), 0);
    ASSERT_TRUE(days->SetRelation(log.get(), QStringLiteral("V")));
    days->Go(2);
    // Record 2's 2020-05-01 finds Q 1, and the blank date of record 1 finds the blank entry, Q 2.
    EXPECT_EQ(log->fl(u"Q"), 1);
    days->Go(1);
    EXPECT_EQ(log->fl(u"Q"), 2);
}

TEST_F(Relations, CyclesEndAndADestroyedTableEndsTheRelation)
{
    auto a = Table("a.odf", odfLongInt, { int64_t(1), int64_t(2) });
    auto b = Table("b.odf", odfLongInt, { int64_t(2), int64_t(1) });
    ASSERT_EQ(a->IndexOn(QStringLiteral("V"), Path("a.idx")), 0);
    ASSERT_EQ(b->IndexOn(QStringLiteral("V"), Path("b.idx")), 0);
    ASSERT_TRUE(a->SetRelation(b.get(), QStringLiteral("V")));
    ASSERT_TRUE(b->SetRelation(a.get(), QStringLiteral("V")));
    // With a and b related to each other, a's move sets b to 2, and b's move sets a back to 2. The
    // checks show the following ends with both on 2.
    a->Go(2);
    EXPECT_EQ(b->fl(u"V"), 2);
    EXPECT_EQ(a->fl(u"V"), 2);

    // Destroying b clears a's relation, so a's next move has nothing to follow.
    b.reset();
    EXPECT_EQ(a->Relation().pArea, nullptr);
    a->Go(1); // nothing left to follow
    EXPECT_EQ(a->fl(u"V"), 1);
}

} // namespace mirelo
