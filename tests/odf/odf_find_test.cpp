// Searching a table with expressions (Find, FindNext) and replacing a
// field's value in the records an expression selects (Replace).

#include "odf/odf_file.h"
#include "odf/odf_types.h"

#include "odf_test_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace mirelo {

// Fixture giving each test a temporary folder and a clean work-area table, so tables opened in
// order get A1, A2 and so on.
class TableFind : public ::testing::Test {
protected:
    void SetUp() override { ResetODFAreaTableForTesting(); }
    void TearDown() override { ResetODFAreaTableForTesting(); }
    QString Path(const char* name) const { return FFolder.File(QString::fromLatin1(name)); }

    // count records of every type: LI = i, DBL = i / 2, OK on even i, NAME "rec<i>".
    std::unique_ptr<TODFFile> MakeTable(const char* name, int32_t count)
    {
        // Each record also holds DBL = i / 2 and OK set only on even i, which the expected matches
        // below depend on.
        auto t = TODFFile::CreateNew(Path(name), test::AllTypesStructure());
        EXPECT_EQ(t->State(), 0);
        for (int32_t i = 1; i <= count; ++i) {
            EXPECT_TRUE(t->AppendBlank());
            t->Setfs(u"NAME", QByteArray("rec" + QByteArray::number(i)).constData());
            t->Setfl(u"LI", i);
            t->Setfe(u"DBL", i / 2.0);
            t->Setflog(u"OK", i % 2 == 0);
        }
        // Moving to record 1 writes the last record back; Flush then writes anything still pending
        // and reports success.
        t->Go(1);
        EXPECT_TRUE(t->Flush());
        return t;
    }

    // Find, then FindNext until it answers 0.
    static std::vector<uint32_t> FindAll(TODFFile& t, const QString& expr)
    {
        std::vector<uint32_t> found;
        // Find and FindNext both return 0 when nothing more matches, so 0 ends the loop and is
        // never a position.
        for (uint32_t p = t.Find(expr); p != 0; p = t.FindNext())
            found.push_back(p);
        return found;
    }

    test::TempFolder FFolder;
};

TEST_F(TableFind, FindsEveryMatchInPositionOrder)
{
    auto t = MakeTable("t.odf", 10);
    // LI above 5 with OK set, which holds only for even LI: records 6, 8 and 10.
    EXPECT_EQ(FindAll(*t, QStringLiteral("(LI>5)&OK")), (std::vector<uint32_t> { 6, 8, 10 }));
    EXPECT_EQ(FindAll(*t, QStringLiteral("LI=1")), (std::vector<uint32_t> { 1 }));
    // Any number above 0 counts as a match: LI - 7 is positive only for LI 8..10, while LI 7 gives
    // 0.
    EXPECT_EQ(FindAll(*t, QStringLiteral("LI-7")), (std::vector<uint32_t> { 8, 9, 10 })); // a number > 0 matches
    EXPECT_EQ(t->Find(QStringLiteral("LI=4")), 4u);
    // Find leaves the table standing on the record it found.
    EXPECT_EQ(t->fl(u"LI"), 4); // the found record is current
}

TEST_F(TableFind, NoMatchAnswersZeroAndLeavesTheLastRecordCurrent)
{
    auto t = MakeTable("t.odf", 5);
    EXPECT_EQ(t->Find(QStringLiteral("LI>99")), 0u);
    // A failed search has visited every record and stays on the last one.
    EXPECT_EQ(t->RecNo(), 5u);
    EXPECT_EQ(t->fl(u"LI"), 5);
    EXPECT_EQ(t->FindNext(), 0u);
}

TEST_F(TableFind, ValuesThatAreNotNumbersAnswerZeroAtOnce)
{
    auto t = MakeTable("t.odf", 5);
    t->Go(3);
    // Texts, dates, a refused expression, and none at all (no value > 0).
    for (const char* expr : { "NAME", "'rec1'", "DAY", "LI)", "" }) {
        SCOPED_TRACE(expr);
        EXPECT_EQ(t->Find(QString::fromLatin1(expr)), 0u);
        EXPECT_EQ(t->FindNext(), 0u);
    }
}

TEST_F(TableFind, FindNextAfterTheLastPositionAnswersZero)
{
    auto t = MakeTable("t.odf", 4);
    EXPECT_EQ(t->Find(QStringLiteral("LI=4")), 4u);
    EXPECT_EQ(t->FindNext(), 0u);
    EXPECT_EQ(t->FindNext(), 0u);
}

// Each refused case answers 0 instead of searching.
TEST_F(TableFind, RefusedWithoutSearchOrOpenTable)
{
    auto t = MakeTable("t.odf", 3);
    EXPECT_EQ(t->FindNext(), 0u); // no search expression yet
    auto empty = TODFFile::CreateNew(Path("e.odf"), test::AllTypesStructure());
    EXPECT_EQ(empty->Find(QStringLiteral("LI>0")), 0u);
    auto missing = TODFFile::Create(Path("missing.odf"), fmOpenRead);
    ASSERT_NE(missing->State(), 0);
    EXPECT_EQ(missing->Find(QStringLiteral("LI>0")), 0u);
    EXPECT_EQ(missing->FindNext(), 0u);
    EXPECT_EQ(missing->Replace(QStringLiteral("LI"), QStringLiteral("1"), {}), 0u);
}

TEST_F(TableFind, CrossTableExpressionReadsTheOtherTablesCurrentRecord)
{
    // The two tables get work areas 1 and 2; the second is named "o" after its file, so A2.LI and
    // O.LI both read it.
    auto t = MakeTable("t.odf", 6);   // work area 1
    auto other = MakeTable("o.odf", 6); // work area 2
    other->Go(4);
    // Other stands on record 4, so only LI 5 and 6 in this table are greater.
    EXPECT_EQ(FindAll(*t, QStringLiteral("LI>A2.LI")), (std::vector<uint32_t> { 5, 6 }));
    EXPECT_EQ(FindAll(*t, QStringLiteral("LI=O.LI")), (std::vector<uint32_t> { 4 }));
    // The search ends with the table it reads: FindNext then has nothing to go on.
    EXPECT_EQ(t->Find(QStringLiteral("LI>=A2.LI")), 4u);
    other.reset();
    EXPECT_EQ(t->FindNext(), 0u);
}

TEST_F(TableFind, ReplaceAssignsByKindAndField)
{
    struct TCase {
        const char* field;
        const char* rep;
        double expected; // read back through GetDataValue
    };
    // Each case refills a three-record table, replaces one field in every record and reads it
    // back; whole-number fields take halves to the even neighbour (2.5 gives 2, 3.5 gives 4), and
    // BY keeps 258 only as 2.
    for (const TCase& c : std::vector<TCase> {
             { "LI", "2.5", 2 }, { "LI", "3.5", 4 }, { "SI", "2.5", 2 }, { "BY", "258", 2 }, // cut to the width
             { "DBL", "2.5", 2.5 }, { "RE", "2.5", 2.5 }, { "OK", "2", 1 }, { "OK", "LI>99", 0 } }) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.rep);
        // Each case reopens the same file and must get the same work area, so the area table is
        // cleared first.
        ResetODFAreaTableForTesting();
        auto t = MakeTable("r.odf", 3);
        // An empty criterion selects every record, so all 3 are counted.
        EXPECT_EQ(t->Replace(QString::fromLatin1(c.field), QString::fromLatin1(c.rep), {}), 3u);
        t.reset();
        auto again = TODFFile::Create(Path("r.odf"), fmOpenRead);
        for (uint32_t p = 1; p <= 3; ++p) {
            again->Go(p);
            EXPECT_EQ(again->GetStructOfName(QString::fromLatin1(c.field))->GetDataValue(),
                c.expected);
        }
    }
}

TEST_F(TableFind, ReplaceTextsAndDates)
{
    auto t = MakeTable("t.odf", 2);
    // A blank date copied stays blank; computed from, it is a date.
    EXPECT_EQ(t->Replace(QStringLiteral("DAY"), QStringLiteral("DAY"), QStringLiteral("LI=1")), 1u);
    t->Go(1);
    EXPECT_TRUE(t->fd(u"DAY").IsBlank());
    EXPECT_EQ(t->Replace(QStringLiteral("DAY"), QStringLiteral("DAY+1"), QStringLiteral("LI=1")), 1u);
    t->Go(1);
    // Adding 1 to a blank date gives the date the test expects, 1899-12-31.
    EXPECT_EQ(t->fd(u"DAY").ToPacked(), (TODFDate { 1899, 12, 31 }.ToPacked()));
    EXPECT_EQ(t->Replace(QStringLiteral("NAME"), QStringLiteral("NAME+'x'"), {}), 2u);
    EXPECT_EQ(t->Replace(QStringLiteral("WIDE"), QStringLiteral("'w'"), {}), 2u);
    EXPECT_EQ(t->Replace(QStringLiteral("DAY"), QStringLiteral("STRDATE('12/25/1999')"), {}), 2u);
    // Only the first character of the text fits the one-byte field.
    EXPECT_EQ(t->Replace(QStringLiteral("CH"), QStringLiteral("'Qr'"), {}), 2u); // the first character
    // Kinds a field cannot take are refused before anything changes.
    EXPECT_EQ(t->Replace(QStringLiteral("LI"), QStringLiteral("'x'"), {}), 0u);
    EXPECT_EQ(t->Replace(QStringLiteral("NAME"), QStringLiteral("5"), {}), 0u);
    EXPECT_EQ(t->Replace(QStringLiteral("DAY"), QStringLiteral("5"), {}), 0u);
    EXPECT_EQ(t->Replace(QStringLiteral("CH"), QStringLiteral("65"), {}), 0u);
    EXPECT_EQ(t->Replace(QStringLiteral("LI"), QStringLiteral("DAY"), {}), 0u);
    EXPECT_EQ(t->Replace(QStringLiteral("NOPE"), QStringLiteral("5"), {}), 0u);
    t.reset();
    auto again = TODFFile::Create(Path("t.odf"), fmOpenRead);
    again->Go(2);
    EXPECT_EQ(again->GetStringValue(u"NAME"), QStringLiteral("rec2x"));
    EXPECT_EQ(again->GetStringValue(u"WIDE"), QStringLiteral("w"));
    EXPECT_EQ(again->fd(u"DAY").ToPacked(), (TODFDate { 1999, 12, 25 }.ToPacked()));
    EXPECT_EQ(again->fc(u"CH"), uint8_t('Q'));
    EXPECT_EQ(again->fl(u"LI"), 2);
}

TEST_F(TableFind, ReplaceOnlyWhereTheCriterionIsANonZeroNumber)
{
    auto t = MakeTable("t.odf", 6);
    // OK holds on records 2, 4 and 6, so their DBL becomes LI * 10 and the others keep i / 2.
    EXPECT_EQ(t->Replace(QStringLiteral("DBL"), QStringLiteral("LI*10"), QStringLiteral("OK")), 3u);
    // LI - 3 is 0 only at record 3, so five records are changed.
    EXPECT_EQ(t->Replace(QStringLiteral("SI"), QStringLiteral("7"), QStringLiteral("LI-3")), 5u); // -1 qualifies, 0 not
    EXPECT_EQ(t->Replace(QStringLiteral("WO"), QStringLiteral("7"), QStringLiteral("NAME")), 0u); // a text never does
    std::vector<double> dbl;
    std::vector<int32_t> si;
    for (uint32_t p = 1; p <= 6; ++p) {
        t->Go(p);
        dbl.push_back(t->fe(u"DBL"));
        si.push_back(t->fi(u"SI"));
    }
    EXPECT_EQ(dbl, (std::vector<double> { 0.5, 20, 1.5, 40, 2.5, 60 }));
    EXPECT_EQ(si, (std::vector<int32_t> { 7, 7, 0, 7, 7, 7 }));
}

TEST_F(TableFind, ReplaceRefusedUnlessOpenedForWritingWithoutShareFlag)
{
    // The first handle is closed right away so each mode below opens the file on its own.
    MakeTable("t.odf", 3).reset();
    // Only plain fmOpenReadWrite allows Replace; read-only and either share flag make it return 0
    // without changing any record.
    for (uint16_t mode : { uint16_t(fmOpenRead), uint16_t(fmOpenReadWrite | fmShareDenyNone),
             uint16_t(fmOpenReadWrite | fmShareDenyWrite) }) {
        SCOPED_TRACE(mode);
        ResetODFAreaTableForTesting();
        auto t = TODFFile::Create(Path("t.odf"), mode);
        ASSERT_EQ(t->State(), 0);
        EXPECT_EQ(t->Replace(QStringLiteral("LI"), QStringLiteral("9"), {}), 0u);
        t->Go(2);
        EXPECT_EQ(t->fl(u"LI"), 2);
    }
}

TEST_F(TableFind, ReplaceWritesBeforeReturningAndReportsProgressPerRecord)
{
    auto t = MakeTable("t.odf", 5);
    std::vector<uint32_t> progress;
    t->OnProgress = [&](TODFFile* sender, uint32_t position) {
        EXPECT_EQ(sender, t.get());
        progress.push_back(position);
    };
    // Only records 4 and 5 match, but progress is reported for each of the five positions visited.
    EXPECT_EQ(t->Replace(QStringLiteral("LI"), QStringLiteral("LI+100"), QStringLiteral("LI>3")), 2u);
    EXPECT_EQ(progress, (std::vector<uint32_t> { 1, 2, 3, 4, 5 }));
    // Another handle sees every change while this one still stands on the last record.
    auto reader = TODFFile::Create(Path("t.odf"), fmOpenRead);
    std::vector<int32_t> li;
    for (uint32_t p = 1; p <= 5; ++p) {
        reader->Go(p);
        li.push_back(reader->fl(u"LI"));
    }
    EXPECT_EQ(li, (std::vector<int32_t> { 1, 2, 3, 104, 105 }));
}

} // namespace mirelo
