/*
 * Tests the table expression language end to end. A fixture creates two tables in work areas 1 and
 * 2 with known records, then expressions are parsed against a table and evaluated on its current
 * record. Eval wraps parsing and one evaluation into a value, a text and a kind code. Check
 * compares that result with a case: the text for kind text, the value within a relative tolerance
 * for the other kinds except none. The clock is fixed so TODAY() gives one known date, and the
 * work-area table is reset around each test so aliases start at A1.
 */
#include "odf/odf_file.h"
#include "odf/odf_formula.h"
#include "odf/odf_types.h"
#include "platform/clock.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace mirelo {

namespace {

constexpr double kPi = 3.141592653589793;

// Collects what GetValue reports: the numeric result, the text result and the kind code.
struct TResult {
    double Value = 0;
    QString Text;
    uint8_t Kind = 0;
};

// ITEMS (work area 1): three records; STOCK (work area 2): one.
class TableExpression : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resetting first makes the two tables created below take areas 1 and 2, which the alias
        // checks and every A1/A2 reference depend on.
        ResetODFAreaTableForTesting();
        // Every test sees December 14, 2026 as today; the 0.75 is three quarters of a day, 18:00.
        platform::SetClockForTesting([] { return platform::EncodeDate(2026, 12, 14) + 0.75; });
        auto st = std::make_unique<TODFStructure>();
        st->Add(odfString, QStringLiteral("NAME"), 20, 0);
        st->Add(odfDouble, QStringLiteral("PRICE"), 0, 2);
        st->Add(odfLongInt, QStringLiteral("QTY"), 0, 0);
        st->Add(odfDate, QStringLiteral("DAY"), 0, 0);
        st->Add(odfMemo, QStringLiteral("NOTE"), 0, 0);
        st->Add(odfWideString, QStringLiteral("WIDE"), 10, 0);
        st->Add(odfChar, QStringLiteral("CH"), 0, 0);
        st->Add(odfLogical, QStringLiteral("OK"), 0, 0);
        st->UpdatePosition();
        Items = TODFFile::CreateNew(Folder.File(QStringLiteral("items.odf")), std::move(st));
        ASSERT_EQ(Items->State(), 0);
        struct TRow {
            const char* Name;
            double Price;
            int32_t Qty;
            TODFDate Day;
        };
        // Ann has quantity 0 and a blank date, Bob's date is a leap day, and the prices add up to
        // 120.5 + 80 + 150 = 350.5, which the SUM cases expect.
        for (const TRow& row : { TRow { "Tom", 120.5, 3, { 1999, 12, 25 } }, TRow { "Ann", 80, 0, {} },
                 TRow { "Bob", 150, 7, { 2000, 2, 29 } } }) {
            ASSERT_TRUE(Items->AppendBlank());
            Items->Setfs(u"NAME", row.Name);
            Items->Setfe(u"PRICE", row.Price);
            Items->Setfl(u"QTY", row.Qty);
            Items->Setfd(u"DAY", row.Day);
            Items->Setfu(u"WIDE", u"Vi\u1EC7t");
            Items->Setfc(u"CH", 'x');
            Items->Setflog(u"OK", true);
            const char memo[] = "memo data";
            // sizeof includes the terminating zero, so 10 bytes are stored as memo kind 1.
            Items->SaveToMemo(u"NOTE", memo, sizeof memo, 1);
        }
        auto stock = std::make_unique<TODFStructure>();
        stock->Add(odfDouble, QStringLiteral("PRICE"), 0, 2);
        stock->Add(odfString, QStringLiteral("NAME"), 10, 0);
        stock->UpdatePosition();
        Stock = TODFFile::CreateNew(Folder.File(QStringLiteral("stock.odf")), std::move(stock));
        ASSERT_EQ(Stock->State(), 0);
        ASSERT_TRUE(Stock->AppendBlank());
        Stock->Setfe(u"PRICE", 2.5);
        Stock->Setfs(u"NAME", "pen");
        // These aliases confirm the work-area numbering that references like A2.PRICE rely on.
        ASSERT_EQ(Items->AliasName(), QStringLiteral("A1"));
        ASSERT_EQ(Stock->AliasName(), QStringLiteral("A2"));
        // Both tables start on their first record, so plain field references read Tom's row and
        // STOCK's only row.
        Items->Go(1);
        Stock->Go(1);
    }
    void TearDown() override
    {
        Stock.reset();
        Items.reset();
        platform::SetClockForTesting({});
        ResetODFAreaTableForTesting();
    }

    // Parses against the given table, or ITEMS when none is given, then evaluates once; the
    // formula is dropped after the call.
    TResult Eval(const QString& text, TODFFile* table = nullptr)
    {
        auto f = ParseODFFormula(table ? table : Items.get(), text);
        TResult r;
        r.Kind = f->GetValue(r.Value, r.Text);
        return r;
    }

    test::TempFolder Folder;
    std::unique_ptr<TODFFile> Items;
    std::unique_ptr<TODFFile> Stock;
};

struct TCase {
    const char16_t* Text;
    // Kind 1 is none, and Check compares nothing else for it.
    double Value; // checked for kinds 2, 4 and 5
    const char16_t* String; // checked for kind 3
    uint8_t Kind;
};

// Numeric kinds allow an error of 1e-12 times the expected value, or 1e-12 absolute when its
// magnitude is below 1.
void Check(const TCase& c, const TResult& r)
{
    const QString text = QString::fromUtf16(c.Text);
    EXPECT_EQ(r.Kind, c.Kind) << qPrintable(text);
    if (c.Kind == odfkText)
        EXPECT_EQ(r.Text, QString::fromUtf16(c.String)) << qPrintable(text);
    else if (c.Kind != odfkNone)
        EXPECT_NEAR(r.Value, c.Value, 1e-12 * std::max(1.0, std::fabs(c.Value))) << qPrintable(text);
}

// Date results are checked as numbers against these day values.
const TDateTime kChristmas1999 = platform::EncodeDate(1999, 12, 25);
const TDateTime kToday = platform::EncodeDate(2026, 12, 14);

} // namespace

// Operators apply to the running value in textual order with no precedence, except that "*" forms
// a product that replaces the value so far. For example, 2+3*4-1 gives 11: after 2+3 = 5, the
// product 3*4 = 12 replaces the 5, then 1 is subtracted. Each case pins the scanner's current
// behaviour, quirks included.
TEST_F(TableExpression, OperatorsGoStrictlyLeftToRightWithTheScannersQuirks)
{
    const TCase cases[] = {
        { u"2+3", 5, nullptr, odfkNumber },
        { u"'ab'+'cd'", 0, u"abcd", odfkText },
        { u"10-2-3", 5, nullptr, odfkNumber },
        { u"2>1&3", 1, nullptr, odfkLogical },    // (2 > 1) & 3
        { u"1+2>2", 1, nullptr, odfkLogical },    // (1 + 2) > 2
        { u"8/0", 8, nullptr, odfkNumber },       // "/" by 0 leaves the value
        { u"7%2", 1, nullptr, odfkNumber },
        { u"0-7%2", -1, nullptr, odfkNumber },    // the remainder takes the left side's sign
        { u"-7:2", 3, nullptr, odfkNumber },      // the leading "-" is dropped
        { u"-5", 5, nullptr, odfkNumber },
        { u"6&3", 2, nullptr, odfkNumber },
        { u"6|3", 7, nullptr, odfkNumber },
        { u"6@3", 5, nullptr, odfkNumber },
        { u"1!0", -1, nullptr, odfkNumber },      // not 0; the value so far is discarded
        { u"2.5&3", 2, nullptr, odfkNumber },     // Round(2.5) = 2
        { u"5>=5", 1, nullptr, odfkLogical },
        { u"5<=4", 0, nullptr, odfkLogical },
        { u"5#4", 1, nullptr, odfkLogical },
        { u"5=5", 1, nullptr, odfkLogical },
        { u"'a'<'b'", 1, nullptr, odfkLogical },
        { u"'B'<'a'", 1, nullptr, odfkLogical },  // ordinal, case-sensitive
        { u"'a'>='a'", 0, nullptr, odfkLogical }, // after a quote only ">" is the operator
        { u"1=(2>1)", 1, nullptr, odfkLogical },  // a logical right side leaves the value
        { u"1+2*3", 6, nullptr, odfkNumber },     // the product replaces the 1
        { u"2*3+1", 7, nullptr, odfkNumber },
        { u"2*3*4", 12, nullptr, odfkNumber },
        { u"2+3*4-1", 11, nullptr, odfkNumber },
        { u"(2*3)*4", 24, nullptr, odfkNumber },  // after ")" "*" is an ordinary operator
        { u"(1+2)*3", 9, nullptr, odfkNumber },
        { u"(1+2*3)+10", 16, nullptr, odfkNumber },
        { u"2^3", 2, nullptr, odfkNumber },       // "^" computes nothing
        { u"'a b'", 0, u"ab", odfkText },        // single quotes do not protect spaces
        { u"\"a b\"", 0, u"a b", odfkText },
        { u"FOO(1)", 0, nullptr, odfkNumber },
        { u"(1", 1, nullptr, odfkNumber },        // a group left open at the end
        { u"'open", 0, u"open", odfkText },
        { u"", 0, nullptr, odfkNumber },
    };
    for (const TCase& c : cases)
        Check(c, Eval(QString::fromUtf16(c.Text)));
}

// A field name may carry a prefix: a work area written as A and a number, or a table name.
// Prefixes that find no table fall back to the parse table, and unknown fields read as 0.
TEST_F(TableExpression, FieldsReadTheCurrentRecordOfTheirTables)
{
    const TCase cases[] = {
        { u"PRICE", 120.5, nullptr, odfkNumber },
        { u"QTY+PRICE", 123.5, nullptr, odfkNumber },
        { u"NAME", 0, u"Tom", odfkText },
        { u"NAME='Tom'", 1, nullptr, odfkLogical },
        { u"name='Ann'", 0, nullptr, odfkLogical },
        { u"(PRICE>100)&(QTY>0)", 1, nullptr, odfkLogical },
        { u"WIDE", 0, u"Vi\u1EC7t", odfkText },
        { u"CH", 0, u"x", odfkText },
        { u"OK", 1, nullptr, odfkNumber },
        { u"DAY", kChristmas1999, nullptr, odfkDate },
        { u"NOTE", 0, nullptr, odfkNumber },        // a memo has no number
        { u"NOSUCH", 0, nullptr, odfkNumber },
        { u"A2.PRICE", 2.5, nullptr, odfkNumber },  // work area 2 by number
        { u"STOCK.PRICE", 2.5, nullptr, odfkNumber }, // by table name
        { u"stock.Name", 0, u"pen", odfkText },
        { u"A1.PRICE", 120.5, nullptr, odfkNumber },
        { u"A3.PRICE", 120.5, nullptr, odfkNumber }, // an empty area: the own table
        { u"A41.PRICE", 120.5, nullptr, odfkNumber }, // above 40, no table named A41
        { u"PRICES.PRICE", 120.5, nullptr, odfkNumber },
        { u"A2.QTY", 0, nullptr, odfkNumber },      // STOCK has no QTY
        { u"PRICE-A2.PRICE", 118, nullptr, odfkNumber },
    };
    for (const TCase& c : cases)
        Check(c, Eval(QString::fromUtf16(c.Text)));

    // The same expression follows the records, parsed once.
    auto f = ParseODFFormula(Items.get(), QStringLiteral("(PRICE>100)&(QTY>0)"));
    QString matches;
    for (uint32_t p = 1; p <= Items->Reccount(); ++p) {
        Items->Go(p);
        double v = 0;
        QString s;
        // Only a logical result counts, so a non-zero value of another kind would not match.
        if (f->GetValue(v, s) == odfkLogical && v != 0)
            matches += Items->GetStringValue(u"NAME");
    }
    EXPECT_EQ(matches, QStringLiteral("TomBob"));
}

// An 8-bit field reads in an expression as the field's own text form does:
// each byte is the character of the same code, also from 0x80 to 0x9F, where
// Windows-1252 would give other characters ("Tom" and 0x80 is not "Tom€").
TEST_F(TableExpression, EightBitFieldsReadAsTheirOwnTextForm)
{
    // The ASSERTs pin the field's own text form first, so the expression checks below compare
    // against that rather than against a literal.
    Items->Setfs(u"NAME", "Tom\x80\x9f\xe0");
    Items->Setfc(u"CH", 0x80);
    const QString name = Items->GetStringValue(u"NAME");
    const QString ch = Items->GetStringValue(u"CH");
    ASSERT_EQ(name, QString::fromUtf16(u"Tom\u0080\u009f\u00e0"));
    ASSERT_EQ(ch, QString::fromUtf16(u"\u0080"));

    const TResult rName = Eval(QStringLiteral("NAME"));
    EXPECT_EQ(rName.Kind, odfkText);
    EXPECT_EQ(rName.Text, name);
    const TResult rCh = Eval(QStringLiteral("CH"));
    EXPECT_EQ(rCh.Kind, odfkText);
    EXPECT_EQ(rCh.Text, ch);
    // and a text function sees the same characters
    EXPECT_EQ(Eval(QStringLiteral("LEN(NAME)")).Value, 6);
}

// Runs at least one case per built-in function, then checks coverage. The text before each case's
// first "(" is mapped to a function code, and every code from ttkFirstFunction to ttkLastFunction
// must appear, so an inner call in a nested case does not count for its function.
TEST_F(TableExpression, EveryFunction)
{
    // A wrong argument type or count gives kind none for many functions, but some fall back
    // instead: LEN(5) gives 0, SPACE('x') and TRIM(5) give empty text, and STRDATE(5) gives date
    // 0. ROUND sends halves to even, so 2.5 becomes 2 and 3.5 becomes 4.
    const TCase cases[] = {
        { u"INT(0-3.7)", -3, nullptr, odfkNumber },
        { u"INT(3.7)", 3, nullptr, odfkNumber },
        { u"ROUND(2.5)", 2, nullptr, odfkNumber },
        { u"ROUND(3.5)", 4, nullptr, odfkNumber },
        { u"SUM(PRICE)", 350.5, nullptr, odfkNumber },
        { u"SUM(QTY)+1", 11, nullptr, odfkNumber },
        { u"SUM(SUM(PRICE))", 0, nullptr, odfkNumber }, // a SUM inside a SUM gives no value
        { u"RECCOUNT()", 3, nullptr, odfkNumber },
        { u"SIN(0)", 0, nullptr, odfkNumber },
        { u"COS(0)", 1, nullptr, odfkNumber },
        { u"TAN(0)", 0, nullptr, odfkNumber },
        { u"COTAN(0)", 0, nullptr, odfkNumber },
        { u"ABS(0-2)", 2, nullptr, odfkNumber },
        { u"PI()", kPi, nullptr, odfkNumber },
        { u"ARCTAN(1)", kPi / 4, nullptr, odfkNumber },
        { u"ARCSIN(1)", kPi / 2, nullptr, odfkNumber },
        { u"ARCCOS(1)", 0, nullptr, odfkNumber },
        { u"SQR(3)", 9, nullptr, odfkNumber },
        { u"SQRT(16)", 4, nullptr, odfkNumber },
        { u"LN(1)", 0, nullptr, odfkNumber },
        { u"RADIAN(180)", kPi, nullptr, odfkNumber },
        { u"LEFT('abcdef',2)", 0, u"ab", odfkText },
        { u"RIGHT('abcdef',2)", 0, u"ef", odfkText },
        { u"LEFT('abc',9)", 0, u"abc", odfkText },
        { u"LEFT('abc')", 0, nullptr, odfkNone },
        { u"LEFT(RIGHT('abcdef',4),2)+'!'", 0, u"cd!", odfkText }, // argument lists nest
        { u"SUBSTR(NAME,AT(NAME,'o'),LEN(LEFT('xy',2)))", 0, u"om", odfkText },
        { u"RIGHT('abc','x')", 0, nullptr, odfkNone },
        { u"IIF(1>2,'a','b')", 0, u"b", odfkText },
        { u"IIF(1,2>1,5)", 5, nullptr, odfkNumber },
        { u"IIF(QTY>2,PRICE,0)", 120.5, nullptr, odfkNumber },
        { u"IIF(1,2)", 0, nullptr, odfkNone },
        { u"LEN('hello')", 5, nullptr, odfkNumber },
        { u"LEN(NAME)", 3, nullptr, odfkNumber },
        { u"LEN(5)", 0, nullptr, odfkNumber },
        { u"SPACE(3)", 0, u"   ", odfkText },
        { u"SPACE('x')", 0, u"", odfkText },
        { u"REPLICATE('ab',3)", 0, u"ababab", odfkText },
        { u"REPLICATE('ab')", 0, nullptr, odfkNone },
        { u"UPPER('abc')", 0, u"ABC", odfkText },
        { u"LOWER('ABC')", 0, u"abc", odfkText },
        { u"UPPER(1)", 0, nullptr, odfkNone },
        { u"VUPPER(WIDE)", 0, u"VI\u1EC6T", odfkText },
        { u"VLOWER('ABC')", 0, u"abc", odfkText },
        { u"HEX(255)", 0, u"000000FF", odfkText },
        { u"HEX(0-1)", 0, u"FFFFFFFF", odfkText },
        { u"HEX('a')", 0, nullptr, odfkNone },
        { u"BIN(5)", 0, u"00000101", odfkText },
        { u"BIN('a')", 0, nullptr, odfkNone },
        { u"AT('banana','an')", 2, nullptr, odfkNumber },
        { u"RAT('banana','an')", 4, nullptr, odfkNumber },
        { u"AT('banana','x')", 0, nullptr, odfkNumber },
        { u"AT('banana')", 0, nullptr, odfkNone },
        { u"SUBSTR('abcdef',2,3)", 0, u"bcd", odfkText },
        { u"SUBSTR('abcdef',2)", 0, nullptr, odfkNone },
        { u"REPLACE('XY','abcd',2)", 0, u"aXYd", odfkText },
        { u"REPLACE('XYZ','abcd',3)", 0, u"abXY", odfkText },
        { u"STR(3.7)", 0, u"3", odfkText },
        { u"STR(3.7,5)", 0, u"3", odfkText },
        { u"STR(2.5,5,0)", 0, u"2.5", odfkText },
        { u"STR(1,2,3,4)", 0, nullptr, odfkNone },
        { u"VAL('12.5')", 12.5, nullptr, odfkNumber },
        { u"VAL('abc')", 0, nullptr, odfkNumber },
        { u"VAL(12)", 0, nullptr, odfkNone },
        { u"LTRIM(\"  ab \")", 0, u"ab ", odfkText },
        { u"RTRIM(\"  ab \")", 0, u"  ab", odfkText },
        { u"TRIM(\"  ab  \")", 0, u"ab", odfkText },
        { u"TRIM(5)", 0, u"", odfkText },
        { u"RECNO()", 1, nullptr, odfkNumber },
        { u"STRVCHANGE('x')", 0, u"x", odfkText },
        { u"STRACHANGE('y')", 0, u"y", odfkText },
        { u"STRVCHANGE(1)", 0, u"", odfkText },
        { u"TODAY()", kToday, nullptr, odfkDate },
        { u"DATESTR(TODAY())", 0, u"12-14-2026", odfkText },
        { u"DATESTR(DAY)", 0, u"12-25-1999", odfkText },
        { u"DATESTR(1)", 0, u"", odfkText },
        { u"STRDATE('12/25/1999')", kChristmas1999, nullptr, odfkDate },
        { u"STRDATE('12/25/1999')=DAY", 1, nullptr, odfkLogical },
        { u"STRDATE(5)", 0, nullptr, odfkDate },
        { u"DAY(STRDATE('12/25/1999'))", 25, nullptr, odfkNumber },
        // A computed date 0 is December 30, 1899, not a blank date.
        { u"DAY(STRDATE('12-25-1999'))", 30, nullptr, odfkNumber },
        { u"MONTH(STRDATE('12-25-1999'))+YEAR(STRDATE('x'))", 12 + 1899, nullptr, odfkNumber },
        { u"DOW(STRDATE('x'))", 7, nullptr, odfkNumber },
        { u"DATESTR(STRDATE('12-25-1999'))", 0, u"12-30-1899", odfkText },
        { u"DAY(DAY)", 25, nullptr, odfkNumber },
        { u"DAY(5)", 0, nullptr, odfkNumber },
        { u"MONTH(DAY)", 12, nullptr, odfkNumber },
        { u"YEAR(DAY)", 1999, nullptr, odfkNumber },
        { u"DOW(DAY)", 7, nullptr, odfkNumber },      // a Saturday
        { u"DOW(TODAY())", 2, nullptr, odfkNumber },  // a Monday
        { u"DOWNAME(1)", 0, u"Sunday", odfkText },
        { u"DOWNAME(6.6)", 0, u"Saturday", odfkText },
        { u"DOWNAME(7.4)", 0, u"", odfkText },        // above 7 before rounding
        { u"DOWNAME(0.5)", 0, u"", odfkText },        // tested before rounding
        { u"DOWVNAME(7)", 0, u"Th\u1EE9 B\u1EA3y", odfkText },
        { u"MONTHNAME(12)", 0, u"December", odfkText },
        { u"MONTHNAME(13)", 0, u"", odfkText },
        { u"VMONTHNAME(1)", 0, u"Th\u00E1ng Gi\u00EAng", odfkText },
        { u"len(NAME)+1", 4, nullptr, odfkNumber },   // names ignore case
    };
    std::set<uint8_t> covered;
    for (const TCase& c : cases) {
        const QString text = QString::fromUtf16(c.Text);
        Check(c, Eval(text));
        // len(NAME)+1 still maps to LEN, since name lookup ignores case.
        covered.insert(ODFFunctionCode(text.left(text.indexOf(u'('))));
    }
    for (uint8_t code = ttkFirstFunction; code <= ttkLastFunction; ++code)
        EXPECT_TRUE(covered.count(code)) << "no case for " << qPrintable(ODFFunctionName(code));
}

// Function codes are fixed numbers and lookup ignores case. Unknown and empty names give 0, and
// each code's name maps back to the same code.
TEST_F(TableExpression, FunctionNamesHaveTheirOwnCodes)
{
    EXPECT_EQ(ODFFunctionCode(u"INT"), 6);
    EXPECT_EQ(ODFFunctionCode(u"vmonthname"), 57);
    EXPECT_EQ(ODFFunctionCode(u"HEX"), 31);
    EXPECT_EQ(ODFFunctionCode(u"MID"), 0);
    EXPECT_EQ(ODFFunctionCode(u""), 0);
    for (uint8_t code = ttkFirstFunction; code <= ttkLastFunction; ++code)
        EXPECT_EQ(ODFFunctionCode(ODFFunctionName(code)), code);
    // '#' is operator 15 and a letter is no operator. Spaces survive only inside double quotes,
    // and single-quoted text loses its spaces too.
    EXPECT_EQ(ODFOperatorCode(u'#'), 15);
    EXPECT_EQ(ODFOperatorCode(u'a'), 0);
    EXPECT_TRUE(ODFIsNumber(u"1.5"));
    EXPECT_FALSE(ODFIsNumber(u"A1"));
    EXPECT_EQ(ODFStripSpaces(u"a b \"c d\" 'e f'"), QStringLiteral("ab\"c d\"'ef'"));
}

// ResolveFieldReference returns the field's index in the table it settles on and replaces the
// table argument with that table. A work-area number is tried before a table name; failing both,
// the given table is kept. -1 means no such field, and the flag is false for a malformed prefix or
// an area number too large to read.
TEST_F(TableExpression, ResolveFieldReferencePicksAreasByNumberThenByName)
{
    struct TRef {
        const char16_t* Name;
        TODFFile* Expected; // null: the table passed in
        int32_t Index;
        bool Readable;
    };
    // A long run of A letters before 2 still resolves to area 2, and a bare 2 works as well.
    const TRef refs[] = {
        { u"A2.NAME", Stock.get(), 1, true },
        { u"2.PRICE", Stock.get(), 0, true },
        { u"STOCK.NAME", Stock.get(), 1, true },
        { u"PRICE", nullptr, 1, true },
        { u"A12.PRICE", nullptr, 1, true },   // an empty area
        { u"A41.PRICE", nullptr, 1, true },   // above 40 and no such table name
        { u"ITEMS.QTY", Items.get(), 2, true },
        { u"A2.QTY", Stock.get(), -1, true },
        { u".PRICE", nullptr, -1, false },
        { u"A99999999999.PRICE", nullptr, -1, false },
        { u"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA2.NAME", Stock.get(), 1, true }, // leading zeros
    };
    for (const TRef& r : refs) {
        TODFFile* table = Items.get();
        // The flag starts as the opposite of the expected value, so each case proves the call
        // writes it.
        bool readable = !r.Readable;
        EXPECT_EQ(ResolveFieldReference(r.Name, table, &readable), r.Index) << qPrintable(QString::fromUtf16(r.Name));
        EXPECT_EQ(table, r.Expected ? r.Expected : Items.get()) << qPrintable(QString::fromUtf16(r.Name));
        EXPECT_EQ(readable, r.Readable);
    }
}

// SUM walks every record of its table and then returns to the record that was current. Starting on
// record 2, the total is 350.5 and RecNo is 2 again afterwards.
TEST_F(TableExpression, SumVisitsEveryRecordAndMovesBack)
{
    Items->Go(2);
    EXPECT_EQ(Eval(QStringLiteral("SUM(PRICE)")).Value, 350.5);
    EXPECT_EQ(Items->RecNo(), 2u);
    // Parsed against STOCK, SUM of a work-area-2 field covers STOCK's single record.
    EXPECT_EQ(Eval(QStringLiteral("SUM(A2.PRICE)"), Stock.get()).Value, 2.5);
}

// A blank date reads as kind date with value 0, so it compares below every real date.
TEST_F(TableExpression, BlankDateReadsAsZeroAndDoesNotRaise)
{
    Items->Go(2); // its DAY is blank
    const TResult blank = Eval(QStringLiteral("DAY"));
    EXPECT_EQ(blank.Kind, odfkDate);
    EXPECT_EQ(blank.Value, 0.0);
    const TResult before = Eval(QStringLiteral("DAY<STRDATE('1/1/1900')"));
    EXPECT_EQ(before.Kind, odfkLogical);
    EXPECT_EQ(before.Value, 1.0) << "a blank date lies below every real date";
    // DATESTR keeps the field's own blank text when it gets the field directly or through IIF.
    // Arithmetic turns the blank into a computed date 0, December 30, 1899, and day, month, year
    // and weekday of the blank all give 0.
    const TCase cases[] = {
        { u"DATESTR(DAY)", 0, u"00-00-0000", odfkText }, // as the field's own text
        { u"DAY(DAY)+MONTH(DAY)+YEAR(DAY)+DOW(DAY)", 0, nullptr, odfkNumber },
        { u"IIF(DAY=0,'blank','set')", 0, u"blank", odfkText },
        { u"DATESTR(IIF(1,DAY,DAY))", 0, u"00-00-0000", odfkText }, // still the field's blank
        { u"DAY(DAY+0)", 30, nullptr, odfkNumber },                  // computed: December 30, 1899
        { u"DATESTR(DAY-0)", 0, u"12-30-1899", odfkText },
    };
    for (const TCase& c : cases)
        Check(c, Eval(QString::fromUtf16(c.Text)));
}

// The formula still refers to STOCK after it is closed, and its field then reads as 0. So the
// result drops from 2.5 + 1 = 3.5 to 1, and the kind stays number.
TEST_F(TableExpression, ReferenceToAClosedTableReadsAsUnknown)
{
    auto f = ParseODFFormula(Items.get(), QStringLiteral("STOCK.PRICE+1"));
    double v = 0;
    QString s;
    EXPECT_EQ(f->GetValue(v, s), odfkNumber);
    EXPECT_EQ(v, 3.5);
    Stock.reset();
    v = 0;
    EXPECT_EQ(f->GetValue(v, s), odfkNumber);
    EXPECT_EQ(v, 1.0) << "the closed table's field reads as 0";
}

TEST_F(TableExpression, MalformedExpressionsGiveKindZero)
{
    // deep is one level past the nesting limit and deepest sits exactly on it; longTerm and
    // longText are each one character past the term limit.
    const QString deep = QString(ODFFormulaMaxDepth + 1, u'(') + u'1' + QString(ODFFormulaMaxDepth + 1, u')');
    const QString deepest = QString(ODFFormulaMaxDepth, u'(') + u'1' + QString(ODFFormulaMaxDepth, u')');
    const QString longTerm = QString(ODFFormulaMaxTerm + 1, u'1');
    const QString longText = u'\'' + QString(ODFFormulaMaxTerm + 1, u'a') + u'\'';
    struct TBad {
        QString Text;
        bool Refused; // by the parser; otherwise the evaluation fails
    };
    // The last five pass the parser and fail during evaluation. IIF(1,2,7%0) fails although its
    // condition picks 2, so the unused branch is evaluated too.
    const TBad bad[] = {
        { QStringLiteral(")"), true },
        { QStringLiteral("1)"), true },
        { QStringLiteral("(1))+2"), true },
        { QStringLiteral("1,2"), true },
        { QStringLiteral(","), true },
        { QStringLiteral("LEN(1,2)"), true },       // a comma outside an argument list
        { QStringLiteral("LEFT((1,2),3)"), true },
        { QStringLiteral(".x"), true },
        { QStringLiteral("1+.PRICE"), true },
        { QStringLiteral("A99999999999.PRICE"), true },
        { deep, true },
        { longTerm, true },
        { longText, true },
        { QStringLiteral("7%0"), false },
        { QStringLiteral("7:0"), false },
        { QStringLiteral("7:0.4"), false },
        { QStringLiteral("IIF(1,2,7%0)"), false },
        { QStringLiteral("REPLICATE('a',16777216)+'b'"), false },
    };
    for (const TBad& b : bad) {
        auto f = ParseODFFormula(Items.get(), b.Text);
        EXPECT_EQ(f->Refused(), b.Refused) << qPrintable(b.Text.left(60));
        double v = 42;
        QString s = QStringLiteral("old");
        // Both refusal and failure give kind none and clear the outputs, overwriting 42 and "old".
        EXPECT_EQ(f->GetValue(v, s), odfkNone) << qPrintable(b.Text.left(60));
        EXPECT_EQ(v, 0.0);
        EXPECT_TRUE(s.isEmpty());
    }
    // An impossible date is a function without value, not a failed expression.
    EXPECT_EQ(Eval(QStringLiteral("STRDATE('13/25/1999')")).Kind, odfkNone);
    EXPECT_EQ(Eval(QStringLiteral("STRDATE('2/30/1999')")).Kind, odfkNone);
    // The limits themselves are allowed.
    EXPECT_EQ(Eval(deepest).Value, 1.0);
    EXPECT_EQ(Eval(QString(ODFFormulaMaxTerm, u'1')).Kind, odfkNumber);
    EXPECT_EQ(Eval(u'\'' + QString(ODFFormulaMaxTerm, u'a') + u'\'').Text.size(), ODFFormulaMaxTerm);
}

namespace {

// Lines captured by CollectLog, each starting with its category.
QStringList gLogLines;

void CollectLog(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    // A null category counts as empty, so the line still starts with a space.
    gLogLines.append(QString::fromUtf8(context.category ? context.category : "") + u' ' + message);
}

} // namespace

// Over three records, the refused formula and the failing formula log one line each, exactly two
// in all, so repeated evaluation does not repeat a message. The refused line names the table file
// and position 3. The failing line names the division by zero and record 1, the first record
// evaluated.
TEST_F(TableExpression, ARefusedExpressionLogsOneLine)
{
    gLogLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(CollectLog);
    auto refused = ParseODFFormula(Items.get(), QStringLiteral("(1))"));
    auto failing = ParseODFFormula(Items.get(), QStringLiteral("QTY%0"));
    for (uint32_t p = 1; p <= Items->Reccount(); ++p) {
        Items->Go(p);
        double v = 0;
        QString s;
        refused->GetValue(v, s);
        failing->GetValue(v, s);
    }
    // The previous handler is restored before the assertions, so a failing ASSERT does not leave
    // the collector installed.
    qInstallMessageHandler(previous);
    ASSERT_EQ(gLogLines.size(), 2) << qPrintable(gLogLines.join(u'\n'));
    EXPECT_TRUE(gLogLines[0].startsWith(QStringLiteral("mirelo.odf ")));
    EXPECT_TRUE(gLogLines[0].contains(QStringLiteral("items.odf"))) << qPrintable(gLogLines[0]);
    EXPECT_TRUE(gLogLines[0].contains(QStringLiteral("position 3"))) << qPrintable(gLogLines[0]);
    EXPECT_TRUE(gLogLines[1].contains(QStringLiteral("division by zero"))) << qPrintable(gLogLines[1]);
    EXPECT_TRUE(gLogLines[1].contains(QStringLiteral("record 1"))) << qPrintable(gLogLines[1]);
}

// With no table given to the parser, only work-area references find a table. A2.PRICE reads 2.5, a
// bare PRICE reads 0, and SUM, RECCOUNT and RECNO all give 0.
TEST_F(TableExpression, WithoutATableOnlyWorkAreasResolve)
{
    const TCase cases[] = {
        { u"A2.PRICE+1", 3.5, nullptr, odfkNumber },
        { u"PRICE+1", 1, nullptr, odfkNumber },
        { u"SUM(1)+RECCOUNT()+RECNO()", 0, nullptr, odfkNumber },
    };
    for (const TCase& c : cases) {
        auto f = ParseODFFormula(nullptr, QString::fromUtf16(c.Text));
        TResult r;
        r.Kind = f->GetValue(r.Value, r.Text);
        Check(c, r);
    }
}

TEST_F(TableExpression, ATokenEvaluatesAlone)
{
    // "PRICE+1" holds two tokens, the first carrying operator code 1. Items returns null past the
    // end, and a single token can be evaluated on its own.
    auto f = ParseODFFormula(Items.get(), QStringLiteral("PRICE+1"));
    ASSERT_EQ(f->Count(), 2);
    EXPECT_EQ(f->Items(0)->ttkOperator, 1);
    EXPECT_EQ(f->Items(2), nullptr);
    double v = 0;
    QString s;
    EXPECT_EQ(f->Items(0)->GetValue(v, s), odfkNumber);
    EXPECT_EQ(v, 120.5);
    // Without tokens: kind 2, nothing changed.
    TODFFormula empty(Items.get());
    v = 7;
    EXPECT_EQ(empty.GetValue(v, s), odfkNumber);
    EXPECT_EQ(v, 7.0);
}

} // namespace mirelo
