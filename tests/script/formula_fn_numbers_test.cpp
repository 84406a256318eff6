// The number, date, conversion and choice functions of formulas: their pure
// helpers directly, then every function through the function table.

#include "script/formula_fn_numbers.h"

#include "base/general_types.h"
#include "engine/vx_types.h"
#include "platform/clock.h"
#include "script/formula_eval.h"
#include "script/formula_functions.h"
#include "script/formula_scanner.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace mirelo {
namespace {

// Tests the formula engine's number, date, conversion and choice functions at three levels. First
// the pure helpers such as RandomBetween, RandomNumbersText, HexText and DateText are called
// directly. Then every handler is driven through a TFormulaFunctionTable filled by
// RegisterNumberFunctions, using fixed arguments. Last, whole formula texts are parsed by
// ParseFormula and run by EvaluateFormula. Randomness is made repeatable either by a seeded
// TRandom passed in the formula context or by pinning and later restoring the global source, and
// each TearDown clears the clock pinned with SetClockForTesting so no test leaks a fixed time into
// another.
constexpr double kInf = std::numeric_limits<double>::infinity();
// Checks on kNaN use std::isnan or expect a non-NaN result, since NaN never compares equal to
// itself.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// 4503599627370497 is 2^52 + 1, an odd whole number at the point where a double keeps no
// fractional bits, so it must come back unchanged. 1e300 is beyond every integer type, so the
// rounding can't pass through an integer conversion.
TEST(FormulaNumberHelpers, RoundHalvesToEvenWithoutIntegerConversion)
{
    struct Case {
        double in, out;
    };
    // -0.5 expects 0, and EXPECT_EQ treats -0.0 as equal to 0, so the sign of a zero result goes
    // unchecked.
    const Case cases[] = {
        { 0.5, 0 }, { 1.5, 2 }, { 2.5, 2 }, { 3.5, 4 }, { -2.5, -2 }, { -0.5, 0 }, { -1.5, -2 }, { 2.4999, 2 },
        { -2.7, -3 }, { 1e300, 1e300 }, { -1e300, -1e300 }, { 4503599627370497.0, 4503599627370497.0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundHalfEvenValue(c.in), c.out) << c.in;
    EXPECT_EQ(RoundHalfEvenValue(kInf), kInf);
    EXPECT_EQ(RoundHalfEvenValue(-kInf), -kInf);
    EXPECT_TRUE(std::isnan(RoundHalfEvenValue(kNaN)));
}

TEST(FormulaNumberHelpers, RandomBetweenGivesBothEndsHalfAsOften)
{
    platform::TRandom random(12345);
    int counts[3] = {};
    // The fixed seed makes the counts repeatable. Out of 6000 draws between 1 and 3, the middle
    // value is expected 3000 times and each end 1500 times, each within 200.
    const int draws = 6000;
    for (int i = 0; i < draws; ++i) {
        const double v = RandomBetween(random, 1, 3);
        // ASSERT stops at the first value that isn't 1, 2 or 3, so the index int(v) - 1 below
        // always stays inside counts.
        ASSERT_TRUE(v == 1 || v == 2 || v == 3) << v;
        ++counts[int(v) - 1];
    }
    // Expected 1500, 3000, 1500.
    EXPECT_NEAR(counts[0], 1500, 200);
    EXPECT_NEAR(counts[1], 3000, 200);
    EXPECT_NEAR(counts[2], 1500, 200);

    QSet<int> seen;
    // Reversed ends (3, 1) must still reach all of 1 to 3 within 200 draws.
    for (int i = 0; i < 200; ++i)
        seen.insert(int(RandomBetween(random, 3, 1)));
    EXPECT_EQ(seen, (QSet<int> { 1, 2, 3 }));
    // The ends are rounded first, halves to even.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(RandomBetween(random, 2.5, 2.5), 2);
    // Non-finite and huge ends stay finite numbers.
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(std::isfinite(RandomBetween(random, -kInf, kNaN)));
}

// Splits "07,12,03," into its numbers, checking the trailing comma and the width.
QList<int64_t> SplitNumbers(const QString& text, int width)
{
    QList<int64_t> numbers;
    if (text.isEmpty())
        return numbers;
    // The text must end in a comma, so the split leaves an empty last piece that removeLast drops.
    // An empty input has already returned an empty list before this check.
    EXPECT_TRUE(text.endsWith(u',')) << text.toStdString();
    QStringList parts = text.split(u',');
    parts.removeLast();
    for (const QString& p : parts) {
        // Each piece must be at least width characters long, which checks the zero padding; a
        // width of 0 turns this check off.
        EXPECT_GE(p.size(), width) << text.toStdString();
        bool ok = false;
        // toLongLong reports failure through ok, so a non-numeric piece appends 0 and fails the
        // test rather than being skipped.
        numbers.append(p.toLongLong(&ok));
        EXPECT_TRUE(ok) << p.toStdString();
    }
    return numbers;
}

TEST(FormulaNumberHelpers, RandomNumbersAreDifferentPaddedAndAvoidTheExcludedValue)
{
    platform::TRandom random(7);
    for (int round = 0; round < 100; ++round) {
        // Three different numbers from 1 to 12 are padded to the width of "12": three pieces of
        // two digits plus a comma each make nine characters.
        const QString text = RandomNumbersText(random, 1, 12, 3, -1);
        ASSERT_EQ(text.size(), 9) << text.toStdString(); // "07,12,03,"
        const QList<int64_t> numbers = SplitNumbers(text, 2);
        ASSERT_EQ(numbers.size(), 3);
        // Turning the list into a set and checking its size proves the three draws differ.
        EXPECT_EQ(QSet<int64_t>(numbers.begin(), numbers.end()).size(), 3);
        for (int64_t n : numbers) {
            EXPECT_GE(n, 1);
            EXPECT_LE(n, 12);
        }
    }
    // -1 is excluded when no value is given: the four others come out.
    for (int round = 0; round < 50; ++round) {
        // The range -2 to 2 holds five values and the default exclusion of -1 leaves four, so
        // asking for four must return exactly those.
        const QList<int64_t> numbers = SplitNumbers(RandomNumbersText(random, -2, 2, 4, -1), 1);
        EXPECT_EQ(QSet<int64_t>(numbers.begin(), numbers.end()), (QSet<int64_t> { -2, 0, 1, 2 }));
    }
    // An explicit excluded value; every value of the range otherwise.
    const QList<int64_t> all = SplitNumbers(RandomNumbersText(random, 10, 1, 9, 5), 1);
    // Reversed ends 10 and 1 are accepted; nine draws with 5 excluded use up the nine remaining
    // values.
    EXPECT_EQ(QSet<int64_t>(all.begin(), all.end()), (QSet<int64_t> { 1, 2, 3, 4, 6, 7, 8, 9, 10 }));
    // Padding follows the decimal text of the high end, sign included.
    const QString negatives = RandomNumbersText(random, -3, -1, 2, 0);
    EXPECT_EQ(negatives.size(), 6) << negatives.toStdString();
}

TEST(FormulaNumberHelpers, RandomNumbersThatCannotBeDrawnGiveTheEmptyText)
{
    struct Case {
        double low, high, count, excluded;
    };
    const Case cases[] = {
        { 1, 10, 0, -1 },            // nothing asked
        { 1, 10, -3, -1 },           // negative count
        { 1, 3, 4, -1 },             // more than the range holds
        { 1, 3, 3, 2 },              // the excluded value leaves two
        { -2, 2, 5, -1 },            // -1 is excluded by default
        { 5, 5, 2, -1 },             // one value, two asked
        { 0, 1e12, 1e9, -1 },        // beyond the count cap
        { 0, 1e12, kInf, -1 },       // infinite count
        { 0, 10, kNaN, -1 },         // NaN count rounds to 0
        { 1, 1, 1, 1 },              // the only value is excluded
    };
    platform::TRandom random(99);
    // Each refused draw must give the empty QString, never a partial list.
    for (const Case& c : cases)
        EXPECT_EQ(RandomNumbersText(random, c.low, c.high, c.count, c.excluded), QString())
            << c.low << " " << c.high << " " << c.count << " " << c.excluded;
    // Exactly as many as exist still works, and so does a range with infinite ends.
    EXPECT_EQ(RandomNumbersText(random, 5, 5, 1, -1), QStringLiteral("5,"));
    // Infinite ends still give three numbers; width 0 leaves the padding unchecked.
    EXPECT_EQ(SplitNumbers(RandomNumbersText(random, -kInf, kInf, 3, -1), 0).size(), 3);
}

TEST(FormulaNumberHelpers, RandomNumbersUpToTheCountCap)
{
    platform::TRandom random(5);
    // Every value of a range as large as the cap: the draws still end.
    const QString all = RandomNumbersText(random, 1, double(kMaxRandomNumbersCount), double(kMaxRandomNumbersCount), -1);
    // Asking for the whole range 1 to kMaxRandomNumbersCount must return every value once, which
    // the set size below confirms; width 5 checks the padding.
    const QList<int64_t> numbers = SplitNumbers(all, 5);
    EXPECT_EQ(QSet<int64_t>(numbers.begin(), numbers.end()).size(), kMaxRandomNumbersCount);
    // One more than the cap is refused even though 1e9 values could supply it, so the cap decides
    // here, not the size of the range.
    EXPECT_EQ(RandomNumbersText(random, 0, 1e9, double(kMaxRandomNumbersCount + 1), -1), QString());
    // The widest numbers stay within the text cap.
    const QString wide = RandomNumbersText(random, -9.2e18, -9.1e18, double(kMaxRandomNumbersCount), 0);
    // Every number between -9.2e18 and -9.1e18 is twenty characters including its sign, so a full
    // cap of them, each with its comma, must still fit in kMaxFormulaText.
    EXPECT_LE(wide.size(), kMaxFormulaText);
    EXPECT_EQ(SplitNumbers(wide, 20).size(), kMaxRandomNumbersCount);
}

TEST(FormulaNumberHelpers, NumberForms)
{
    struct Case {
        double in;
        const char* hex;
        const char* bin;
    };
    // HexText writes eight hex digits of the low 32 bits of the rounded value: 4294967296 (2^32)
    // wraps to 0, -1 gives FFFFFFFF and 2^31 gives 80000000. BinText writes eight binary digits of
    // the lowest byte, so 257 gives 00000001. Halves round to even first (2.5 to 2, 3.5 to 4), and
    // NaN and infinities give zeros.
    const Case cases[] = {
        { 255, "000000FF", "11111111" }, { -1, "FFFFFFFF", "11111111" }, { 4294967296.0, "00000000", "00000000" },
        { 5, "00000005", "00000101" },   { 257, "00000101", "00000001" }, { 2.5, "00000002", "00000010" },
        { 0, "00000000", "00000000" },   { kNaN, "00000000", "00000000" }, { -kInf, "00000000", "00000000" },
        { 3.5, "00000004", "00000100" }, { 2147483648.0, "80000000", "00000000" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HexText(c.in), QString::fromLatin1(c.hex)) << c.in;
        EXPECT_EQ(BinText(c.in), QString::fromLatin1(c.bin)) << c.in;
    }
}

TEST(FormulaNumberHelpers, HexTextReadsEachCharacterByItsLowestByte)
{
    struct Case {
        const char16_t* text;
        int32_t value;
    };
    // The letters, the blank and U+0141 here each count their lowest byte minus 55, while the
    // digits of "10" count as usual. So 'F' (70) counts 15, 'f' (102) counts 47 and 'G' (71)
    // counts 16. Digits build up in base 16 within 32 bits: "ff" gives 47 * 16 + 47 = 799, and the
    // ninth digit of "100000000" shifts out, leaving 0.
    const Case cases[] = {
        { u"FF", 255 }, { u"ff", 47 * 16 + 47 }, { u"", 0 }, { u"10", 16 }, { u"G", 16 },
        { u"FFFFFFFF", -1 }, { u"7FFFFFFF", INT32_MAX }, { u"100000000", 0 }, { u"80000000", INT32_MIN },
        { u" ", int32_t(uint32_t(32) - 55u) }, // a blank counts 32 - 55
        { u"\u0141", int32_t(0x41 - 55) },      // only the lowest byte of a character counts
    };
    for (const Case& c : cases)
        EXPECT_EQ(HexTextToInt(QString::fromUtf16(c.text)), c.value) << QString::fromUtf16(c.text).toStdString();
}

TEST(FormulaNumberHelpers, DatesAsTextAndParts)
{
    // DateText writes day-month-year with two, two and four digits, and drops the fraction of a
    // day. Day 0 is 30-12-1899, and NaN or a value past any date gives 00-00-0000.
    const TDateTime march2 = platform::EncodeDate(2024, 3, 2);
    EXPECT_EQ(DateText(march2), QStringLiteral("02-03-2024"));
    EXPECT_EQ(DateText(march2 + 0.75), QStringLiteral("02-03-2024"));
    EXPECT_EQ(DateText(0), QStringLiteral("30-12-1899"));
    EXPECT_EQ(DateText(-1.25), QStringLiteral("29-12-1899")); // the whole part toward zero
    EXPECT_EQ(DateText(kNaN), QStringLiteral("00-00-0000"));
    EXPECT_EQ(DateText(1e300), QStringLiteral("00-00-0000"));

    // DateFromText reads day/month/year, so "1/2/2024" is 1 February; the next lines show it
    // round-trips through DateText and accepts the leap day of 2024.
    EXPECT_EQ(DateFromText(QStringLiteral("1/2/2024")), platform::EncodeDate(2024, 2, 1));
    EXPECT_EQ(DateText(DateFromText(QStringLiteral("1/2/2024"))), QStringLiteral("01-02-2024"));
    EXPECT_EQ(DateFromText(QStringLiteral("29/2/2024")), platform::EncodeDate(2024, 2, 29));
    // Blanks around the fields are skipped, and anything after the year's slash is ignored.
    EXPECT_EQ(DateFromText(QStringLiteral(" 01/ 02 /2024/extra")), platform::EncodeDate(2024, 2, 1));
    // Each of these gives 0: an impossible day such as 31 February or 29 February 2023, fewer than
    // three fields, an empty or non-numeric field, month 13, day 0, a year outside 1 to 9999, a
    // fractional day, an eleven-digit day, and a negative month.
    for (const char* bad : { "31/2/2024", "29/2/2023", "1/2", "", "a/2/2024", "1/13/2024", "0/1/2024", "1/1/0",
                             "1/1/10000", "1.5/2/2024", "99999999999/1/2024", "1/-2/2024" })
        EXPECT_EQ(DateFromText(QString::fromLatin1(bad)), 0) << bad;

    struct Case {
        int year, month, day, dow;
    };
    // DayOfWeekOf numbers Sunday as 1 through Saturday as 7, so day 0, a Saturday, gives 7. The
    // rows reach from year 1 to year 9999 and include dates before day 0.
    const Case cases[] = {
        { 2024, 3, 3, 1 },   // a Sunday
        { 2024, 3, 2, 7 },   // a Saturday
        { 1899, 12, 30, 7 }, // day 0
        { 1899, 12, 31, 1 },
        { 1800, 1, 1, 4 },   // a Wednesday, before day 0
        { 1, 1, 1, 2 },      // a Monday
        { 9999, 12, 31, 6 }, // a Friday
    };
    for (const Case& c : cases) {
        // A quarter past midnight: the time counts away from zero before day 0.
        const TDateTime midnight = platform::EncodeDate(c.year, c.month, c.day);
        // Adding 0.25 to a negative midnight would move its whole part toward zero and into the
        // next day: for day -1, -0.75 reads as day 0. Subtracting keeps the time within the same
        // day.
        const TDateTime d = midnight < 0 ? midnight - 0.25 : midnight + 0.25;
        EXPECT_EQ(DayOf(d), c.day) << c.year;
        EXPECT_EQ(MonthOf(d), c.month) << c.year;
        EXPECT_EQ(YearOf(d), c.year) << c.year;
        EXPECT_EQ(DayOfWeekOf(d), c.dow) << c.year << "-" << c.month << "-" << c.day;
    }
    // NaN, the infinities and plus or minus 1e300 give 0 for day, year and weekday.
    for (double odd : { kNaN, kInf, -kInf, 1e300, -1e300 }) {
        EXPECT_EQ(DayOf(odd), 0);
        EXPECT_EQ(YearOf(odd), 0);
        EXPECT_EQ(DayOfWeekOf(odd), 0);
    }
}


// Through the function table.

using TArg = TFixedFormulaCall::TArg;
using TArgs = std::vector<TArg>;

// N, T, B, D and None wrap a value as a fixed argument of the matching kind for TFixedFormulaCall.
TArg N(double v) { return TFixedFormulaCall::Number(v); }
TArg T(const char16_t* s) { return TFixedFormulaCall::Text(QString::fromUtf16(s)); }
TArg B(bool b) { return TFixedFormulaCall::Boolean(b); }
TArg D(double d) { return TFixedFormulaCall::Date(d); }
TArg None() { return TFixedFormulaCall::None(); }

// Each test gets a fresh table filled by RegisterNumberFunctions and a TRandom seeded 2024.
// TearDown clears any clock a test installed.
class FormulaNumberFunctions : public ::testing::Test {
protected:
    void SetUp() override { RegisterNumberFunctions(FTable); }
    void TearDown() override { platform::SetClockForTesting({}); }

    // FKind is what the handler returned, FValue what it wrote, and FReads the per-argument counts
    // from Reads() of how often each argument was evaluated.
    struct TResult {
        uint8_t FKind = 0;
        TFormulaValue FValue;
        std::vector<int> FReads;
    };

    // Resolves the name to its code with GetFunctionCode, finds the handler and runs it once. A
    // missing handler fails the test and returns a default result of kind 0. The context sets only
    // FRandom, so RND and RNDNUMBERS draw from the fixture's seeded source.
    TResult Call(const char* name, TArgs args)
    {
        const uint16_t code = GetFunctionCode(QString::fromLatin1(name));
        TFormulaHandler handler = FTable.Find(code);
        EXPECT_NE(handler, nullptr) << name;
        TResult result;
        if (!handler)
            return result;
        TFormulaContext context;
        context.FRandom = &FRandom;
        TFixedFormulaCall call(code, std::move(args), context);
        result.FKind = handler(call, result.FValue);
        // Reads are taken after the handler returns, so they include every argument it evaluated.
        result.FReads = call.Reads();
        return result;
    }

    TFormulaFunctionTable FTable;
    platform::TRandom FRandom { 2024 };
};

TEST_F(FormulaNumberFunctions, RegistersEveryFunctionUnderItsCode)
{
    struct Case {
        const char* name;
        uint16_t code;
    };
    const Case cases[] = {
        { "INT", 6 },      { "ROUND", 7 },    { "SIN", 8 },       { "COS", 9 },         { "TAN", 10 },
        { "COTAN", 11 },   { "ABS", 12 },     { "PI", 13 },       { "ARCTAN", 14 },     { "ARCSIN", 15 },
        { "ARCCOS", 16 },  { "SQR", 17 },     { "SQRT", 18 },     { "LN", 19 },         { "RADIAN", 20 },
        { "IIF", 23 },     { "HEX", 29 },     { "BIN", 30 },      { "TODAY", 42 },      { "DATESTR", 43 },
        { "STRDATE", 44 }, { "DAY", 45 },     { "MONTH", 46 },    { "YEAR", 47 },       { "DOW", 48 },
        { "RGB", 49 },     { "HLS", 50 },     { "NOT", 51 },      { "RND", 82 },        { "NOW", 146 },
        { "HEXTODEC", 152 }, { "RNDNUMBERS", 153 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetFunctionCode(QString::fromLatin1(c.name)), c.code) << c.name;
        EXPECT_NE(FTable.Find(c.code), nullptr) << c.name;
    }
    // The count must equal the 32 rows above, so RegisterNumberFunctions adds no function beyond
    // these.
    EXPECT_EQ(FTable.RegisteredCount(), int(std::size(cases)));
}

TEST_F(FormulaNumberFunctions, NumbersAndKinds)
{
    const double pi = 3.141592653589793;
    const double exact = 0;
    // Each row gives the name, the arguments, the expected kind, the expected number and a
    // tolerance; a tolerance of exact (0) switches to EXPECT_EQ.
    struct Case {
        const char* name;
        TArgs args;
        uint8_t kind;
        double number;
        double tolerance;
    };
    // HEXTODEC("ff") is 47 * 16 + 47 = 799. RGB puts red in the lowest byte: (1, 2, 3) gives
    // 0x030201, and (256, -1, 2.5) rounds to 256, -1, 2, whose lowest bytes 00, FF, 02 give
    // 0x02FF00. For ARCCOS(-0.5), the arc cosine 2.0944 minus pi gives -1.0472, and ARCCOS(-1) is
    // pi minus pi, 0.
    const Case cases[] = {
        // Whole parts and rounding: toward zero, halves to even.
        { "INT", { N(-2.7) }, 2, -2, exact },
        { "INT", { N(2.7) }, 2, 2, exact },
        { "INT", { N(1e300) }, 2, 1e300, exact },
        { "ROUND", { N(0.5) }, 2, 0, exact },
        { "ROUND", { N(1.5) }, 2, 2, exact },
        { "ROUND", { N(2.5) }, 2, 2, exact },
        { "ROUND", { N(3.5) }, 2, 4, exact },
        { "ROUND", { N(-2.5) }, 2, -2, exact },
        { "ROUND", { N(kInf) }, 2, kInf, exact },
        // The number output of any kind: a text gives 0, a boolean 1, a date its day count.
        { "ABS", { T(u"-5") }, 2, 0, exact },
        { "ABS", { B(true) }, 2, 1, exact },
        { "ABS", { D(-3.25) }, 2, 3.25, exact },
        { "ABS", { N(-2), N(-7) }, 2, 2, exact }, // the first argument counts
        { "ABS", {}, 2, 0, exact },
        // Trigonometry; TAN and COTAN give 0 where their divisor is exactly 0.
        { "SIN", { N(pi / 2) }, 2, 1, 1e-12 },
        { "COS", { N(0) }, 2, 1, exact },
        { "TAN", { N(pi / 4) }, 2, 1, 1e-12 },
        { "TAN", { N(0) }, 2, 0, exact },
        { "COTAN", { N(0) }, 2, 0, exact },
        { "COTAN", { N(pi / 4) }, 2, 1, 1e-12 },
        { "ARCTAN", { N(1) }, 2, pi / 4, 1e-12 },
        { "ARCTAN", { N(-kInf) }, 2, -pi / 2, 1e-12 },
        { "ARCSIN", { N(0.5) }, 2, 0.5235987755982989, 1e-12 },
        { "ARCSIN", { N(1) }, 2, pi / 2, 1e-12 },
        { "ARCSIN", { N(-1) }, 2, -pi / 2, 1e-12 },
        { "ARCCOS", { N(0.5) }, 2, 1.0471975511965979, 1e-12 },
        { "ARCCOS", { N(-0.5) }, 2, -1.0471975511965979, 1e-12 }, // arc cosine minus pi
        { "ARCCOS", { N(0) }, 2, pi / 2, exact },
        { "ARCCOS", { N(1) }, 2, 0, exact },
        { "ARCCOS", { N(-1) }, 2, 0, exact },
        { "SQR", { N(-3) }, 2, 9, exact },
        { "SQRT", { N(9) }, 2, 3, exact },
        { "LN", { N(1) }, 2, 0, exact },
        { "LN", { N(0) }, 2, -kInf, exact },
        { "RADIAN", { N(180) }, 2, pi, exact },
        { "RADIAN", { N(90) }, 2, pi / 2, exact },
        { "PI", {}, 2, pi, exact },
        // NOT: kind 5 for a number or boolean, nothing for any other kind.
        { "NOT", { N(0) }, 5, 1, exact },
        { "NOT", { N(2) }, 5, 0, exact },
        { "NOT", { N(-0.0) }, 5, 1, exact },
        { "NOT", { N(kNaN) }, 5, 0, exact },
        { "NOT", { B(false) }, 5, 1, exact },
        { "NOT", { B(true) }, 5, 0, exact },
        { "NOT", { T(u"") }, 0, 0, exact },
        { "NOT", { D(0) }, 0, 0, exact },
        { "NOT", { None() }, 0, 0, exact },
        // Random numbers: misfit arguments give 0.
        { "RND", { N(5), N(5) }, 2, 5, exact },
        { "RND", { N(2.5), N(2.5) }, 2, 2, exact },
        { "RND", { N(5) }, 2, 0, exact },
        { "RND", { N(1), N(2), N(3) }, 2, 0, exact },
        { "RND", { T(u"1"), N(3) }, 2, 0, exact },
        { "RND", { N(1), B(true) }, 2, 0, exact },
        // Hexadecimal text: lower-case letters count 42 to 47; non-texts give 0.
        { "HEXTODEC", { T(u"FF") }, 2, 255, exact },
        { "HEXTODEC", { T(u"ff") }, 2, 799, exact },
        { "HEXTODEC", { T(u"FFFFFFFF") }, 2, -1, exact },
        { "HEXTODEC", { T(u"") }, 2, 0, exact },
        { "HEXTODEC", { N(255) }, 2, 0, exact },
        // Colours: lowest byte of each rounded channel.
        { "RGB", { N(255), N(0), N(0) }, 2, 255, exact },
        { "RGB", { N(1), N(2), N(3) }, 2, 0x030201, exact },
        { "RGB", { N(256), N(-1), N(2.5) }, 2, 0x02FF00, exact },
        { "RGB", { N(kNaN), N(kInf), N(-kInf) }, 2, 0x00FF00, exact },
        { "RGB", { B(true), T(u"9"), D(2) }, 2, 0x020001, exact },
        { "RGB", { N(1), N(2) }, 2, 0, exact },
        { "HLS", { N(170), N(100), N(0) }, 2, 0x646464, exact }, // a grey
        { "HLS", { N(170), N(100) }, 2, 0, exact },
        // Date parts of numbers and dates; other kinds give 0.
        { "DAY", { D(platform::EncodeDate(2024, 3, 2) + 0.5) }, 2, 2, exact },
        { "MONTH", { N(platform::EncodeDate(2024, 3, 2)) }, 2, 3, exact },
        { "YEAR", { D(platform::EncodeDate(2024, 3, 2)) }, 2, 2024, exact },
        { "DOW", { D(platform::EncodeDate(2024, 3, 3)) }, 2, 1, exact }, // a Sunday
        { "DOW", { D(platform::EncodeDate(2024, 3, 9)) }, 2, 7, exact }, // a Saturday
        { "DAY", { T(u"2/3/2024") }, 2, 0, exact },
        { "YEAR", { B(true) }, 2, 0, exact },
        { "DOW", { None() }, 2, 0, exact },
        // STRDATE always gives a date; 0 when the text names none.
        { "STRDATE", { T(u"1/2/2024") }, 4, platform::EncodeDate(2024, 2, 1), exact },
        { "STRDATE", { T(u"31/2/2024") }, 4, 0, exact },
        { "STRDATE", { T(u"1/2") }, 4, 0, exact },
        { "STRDATE", { N(45000) }, 4, 0, exact },
    };
    for (const Case& c : cases) {
        const TResult r = Call(c.name, c.args);
        // The trace prints the first argument's FNumber, which identifies number and date
        // arguments but not texts.
        SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(c.args.size()) + " arguments, first "
                     + (c.args.empty() ? std::string("-") : std::to_string(c.args[0].FValue.FNumber)));
        EXPECT_EQ(r.FKind, c.kind);
        // Infinite expectations such as ROUND(inf) and LN(0) must use exact, since EXPECT_NEAR
        // would subtract two infinities and get NaN.
        if (c.tolerance == exact) {
            EXPECT_EQ(r.FValue.FNumber, c.number);
        } else {
            EXPECT_NEAR(r.FValue.FNumber, c.number, c.tolerance);
        }
        // No number-valued function may leave text behind in its result.
        EXPECT_TRUE(r.FValue.FText.isEmpty());
    }
}

TEST_F(FormulaNumberFunctions, FloatingPointFaultsGiveInfinitiesOrNaN)
{
    const double pi = 3.141592653589793;
    // Out-of-domain SQRT, LN, ARCSIN and ARCCOS, ROUND of NaN and SIN of infinity must each give
    // NaN.
    EXPECT_TRUE(std::isnan(Call("SQRT", { N(-1) }).FValue.FNumber));
    EXPECT_TRUE(std::isnan(Call("LN", { N(-1) }).FValue.FNumber));
    EXPECT_TRUE(std::isnan(Call("ARCSIN", { N(2) }).FValue.FNumber));
    EXPECT_TRUE(std::isnan(Call("ARCCOS", { N(-2) }).FValue.FNumber));
    EXPECT_TRUE(std::isnan(Call("ROUND", { N(kNaN) }).FValue.FNumber));
    EXPECT_TRUE(std::isnan(Call("SIN", { N(kInf) }).FValue.FNumber));
    // Near the poles the divisors are tiny but not 0: very large values.
    EXPECT_GT(std::fabs(Call("TAN", { N(pi / 2) }).FValue.FNumber), 1e15);
    EXPECT_GT(std::fabs(Call("COTAN", { N(pi) }).FValue.FNumber), 1e15);
    // For a tiny x the cotangent is about 1/x, so COTAN(1e-300) is near 1e300, well above 1e299.
    EXPECT_GT(std::fabs(Call("COTAN", { N(1e-300) }).FValue.FNumber), 1e299);
}

TEST_F(FormulaNumberFunctions, TextResults)
{
    struct Case {
        const char* name;
        TArgs args;
        const char16_t* text;
    };
    const TDateTime march2 = platform::EncodeDate(2024, 3, 2);
    const Case cases[] = {
        { "HEX", { N(255) }, u"000000FF" },
        { "HEX", { N(-1) }, u"FFFFFFFF" },
        { "HEX", { N(4294967296.0) }, u"00000000" },
        { "HEX", { T(u"255") }, u"" },
        { "HEX", { B(true) }, u"" },
        { "HEX", { D(5) }, u"" },
        { "BIN", { N(5) }, u"00000101" },
        { "BIN", { N(257) }, u"00000001" },
        { "BIN", { N(-1) }, u"11111111" },
        { "BIN", { T(u"5") }, u"" },
        { "DATESTR", { D(march2) }, u"02-03-2024" },
        { "DATESTR", { N(march2 + 0.9) }, u"02-03-2024" },
        { "DATESTR", { T(u"02-03-2024") }, u"" },
        { "DATESTR", { B(true) }, u"" },
        { "RNDNUMBERS", { N(1), N(3), N(4) }, u"" },      // more than exist
        { "RNDNUMBERS", { N(1), N(10), N(0) }, u"" },
        { "RNDNUMBERS", { N(1), N(10), N(-2) }, u"" },
        { "RNDNUMBERS", { N(1), N(10) }, u"" },           // too few arguments
        { "RNDNUMBERS", { N(1), N(10), T(u"3") }, u"" },  // a count that is no number
        { "RNDNUMBERS", { N(7), N(7), N(1) }, u"7," },
        { "RNDNUMBERS", { N(7), N(7), N(1), N(7) }, u"" }, // the only value excluded
        { "RNDNUMBERS", { N(-1), N(-1), N(1) }, u"" },     // -1 excluded by default
        { "RNDNUMBERS", { N(-1), N(-1), N(1), T(u"x") }, u"" },
        { "RNDNUMBERS", { N(-1), N(-1), N(1), N(0) }, u"-1," },
    };
    for (const Case& c : cases) {
        const TResult r = Call(c.name, c.args);
        SCOPED_TRACE(c.name);
        // Every row, refused draws and misfit arguments included, must still give the text kind,
        // holding the empty text when nothing is produced.
        EXPECT_EQ(r.FKind, vk::kText);
        EXPECT_EQ(r.FValue.FText, QString::fromUtf16(c.text));
    }
    // A full draw with a pinned source: every value once, padded to the width of "12".
    const TResult all = Call("RNDNUMBERS", { N(1), N(12), N(12) });
    const QList<int64_t> numbers = SplitNumbers(all.FValue.FText, 2);
    EXPECT_EQ(QSet<int64_t>(numbers.begin(), numbers.end()).size(), 12);
    // Twelve values of width two, each followed by a comma, make 36 characters.
    EXPECT_EQ(all.FValue.FText.size(), 36);
}

TEST_F(FormulaNumberFunctions, IifEvaluatesAllThreeAndKeepsTheChosenKind)
{
    // IIF reads all three arguments once each before choosing and returns the chosen one's own
    // kind and value. A NaN condition counts as true and picks the second argument, and a text
    // condition counts as 0. Any argument count other than three gives kind none without reading
    // anything.
    TResult r = Call("IIF", { N(1), B(true), N(5) });
    EXPECT_EQ(r.FKind, vk::kBoolean);
    EXPECT_EQ(r.FValue.FNumber, 1);
    EXPECT_EQ(r.FReads, (std::vector<int> { 1, 1, 1 }));

    r = Call("IIF", { N(0), T(u"a"), T(u"b") });
    EXPECT_EQ(r.FKind, vk::kText);
    EXPECT_EQ(r.FValue.FText, QStringLiteral("b"));
    EXPECT_EQ(r.FReads, (std::vector<int> { 1, 1, 1 }));

    r = Call("IIF", { N(kNaN), D(3.5), N(2) });
    EXPECT_EQ(r.FKind, vk::kDate);
    EXPECT_EQ(r.FValue.FNumber, 3.5);

    r = Call("IIF", { T(u"1"), N(1), N(2) }); // a text condition is 0
    EXPECT_EQ(r.FValue.FNumber, 2);

    r = Call("IIF", { N(1), None(), N(2) });
    EXPECT_EQ(r.FKind, vk::kNone);

    r = Call("IIF", { N(1), N(2) });
    EXPECT_EQ(r.FKind, vk::kNone);
    EXPECT_EQ(r.FReads, (std::vector<int> { 0, 0 }));
    r = Call("IIF", { N(1), N(2), N(3), N(4) });
    EXPECT_EQ(r.FKind, vk::kNone);
}

TEST_F(FormulaNumberFunctions, ArgumentsThatAreNotRead)
{
    // PI, TODAY and NOW never evaluate their arguments; a misfit count stops
    // a function before it reads any.
    for (const char* name : { "PI", "TODAY", "NOW" })
        EXPECT_EQ(Call(name, { N(1), N(2) }).FReads, (std::vector<int> { 0, 0 })) << name;
    // RGB needs three arguments; with two it returns before reading either.
    EXPECT_EQ(Call("RGB", { N(1), N(2) }).FReads, (std::vector<int> { 0, 0 }));
    EXPECT_EQ(Call("RND", { N(1) }).FReads, (std::vector<int> { 0 }));
    // The first misfit kind stops the reading.
    EXPECT_EQ(Call("RND", { T(u"a"), N(2) }).FReads, (std::vector<int> { 1, 0 }));
    EXPECT_EQ(Call("RNDNUMBERS", { N(1), T(u"a"), N(2), N(3) }).FReads, (std::vector<int> { 1, 1, 0, 0 }));
}

TEST_F(FormulaNumberFunctions, TodayAndNowFollowTheInstalledClock)
{
    // 0.625 of a day is 15:00, so TODAY must drop the time while NOW keeps it. 3 March 2024 is a
    // Sunday, hence DOW 1.
    const TDateTime moment = platform::EncodeDate(2024, 3, 3) + 0.625;
    platform::SetClockForTesting([moment] { return moment; });
    TResult today = Call("TODAY", {});
    EXPECT_EQ(today.FKind, vk::kDate);
    EXPECT_EQ(today.FValue.FNumber, platform::EncodeDate(2024, 3, 3));
    TResult now = Call("NOW", {});
    EXPECT_EQ(now.FKind, vk::kDate);
    EXPECT_EQ(now.FValue.FNumber, moment);
    EXPECT_EQ(Call("DATESTR", { D(now.FValue.FNumber) }).FValue.FText, QStringLiteral("03-03-2024"));
    EXPECT_EQ(Call("DOW", { D(today.FValue.FNumber) }).FValue.FNumber, 1);
}

TEST_F(FormulaNumberFunctions, RndFollowsTheInjectedSource)
{
    // The same seed repeats the same draws; RND(3, 1) covers 1 to 3.
    std::vector<double> first, second;
    // FRandom is the same source Call puts in the context, so reseeding it must replay the same
    // twenty draws.
    FRandom.SetSeed(77);
    for (int i = 0; i < 20; ++i)
        first.push_back(Call("RND", { N(1), N(100) }).FValue.FNumber);
    FRandom.SetSeed(77);
    for (int i = 0; i < 20; ++i)
        second.push_back(Call("RND", { N(1), N(100) }).FValue.FNumber);
    EXPECT_EQ(first, second);
    QSet<int> seen;
    for (int i = 0; i < 300; ++i)
        seen.insert(int(Call("RND", { N(3), N(1) }).FValue.FNumber));
    EXPECT_EQ(seen, (QSet<int> { 1, 2, 3 }));
}

TEST_F(FormulaNumberFunctions, HlsRoundsEachChannelHalvesToEven)
{
    struct Case {
        double h, l, s;
        int32_t rh, rl, rs;
    };
    const Case cases[] = {
        { 0, 128, 255, 0, 128, 255 },
        { 0.5, 127.5, 254.5, 0, 128, 254 },
        { 85, 64, 200, 85, 64, 200 },
        { 170.4, 200.6, 99.5, 170, 201, 100 },
        { 300, -20, 512, 300, -20, 512 }, // beyond the scale: the conversion's own result
    };
    // Each channel is rounded half to even before the conversion: 0.5 gives 0, 127.5 gives 128,
    // 254.5 gives 254 and 99.5 gives 100. The expected colour is HLSToColor applied to the rounded
    // integers.
    for (const Case& c : cases)
        EXPECT_EQ(Call("HLS", { N(c.h), N(c.l), N(c.s) }).FValue.FNumber, double(HLSToColor(c.rh, c.rl, c.rs)))
            << c.h << " " << c.l << " " << c.s;
}

TEST_F(FormulaNumberFunctions, HugeAndNonFiniteArgumentsStayDefined)
{
    // Checked by the sanitizer build: no integer conversion of NaN, infinities
    // or values beyond 64 bits, and no overflow in the colour conversion.
    const double odd[] = { kNaN, kInf, -kInf, 1e300, -1e300, 9.3e18, -9.3e18, 2147483648.0 };
    for (double x : odd) {
        for (const char* name : { "INT", "ROUND", "HEX", "BIN", "DATESTR", "DAY", "DOW", "NOT" })
            Call(name, { N(x) });
        Call("RND", { N(x), N(-x) });
        Call("RND", { N(0), N(x) });
        // A count of 1e12 is beyond the cap for every pair of ends, so the text must be empty.
        EXPECT_EQ(Call("RNDNUMBERS", { N(x), N(-x), N(1e12) }).FValue.FText, QString());
        Call("RNDNUMBERS", { N(x), N(-x), N(2), N(x) });
        Call("RGB", { N(x), N(x), N(x) });
        const TResult hls = Call("HLS", { N(x), N(-x), N(x) });
        // Whatever the channels, HLS must give a colour within 24 bits.
        EXPECT_GE(hls.FValue.FNumber, 0);
        EXPECT_LE(hls.FValue.FNumber, 0xFFFFFF);
    }
}


// Whole formulas: the functions as scripts call them.

class FormulaNumberTexts : public ::testing::Test {
protected:
    // Whole formulas draw from the global source rather than a context TRandom, so its seed is
    // saved and set to 31337. TearDown restores the saved seed and clears the clock, so later
    // tests see neither change.
    void SetUp() override
    {
        RegisterNumberFunctions(FTable);
        FSavedSeed = platform::GlobalRandom().Seed();
        platform::GlobalRandom().SetSeed(31337);
        const TDateTime moment = platform::EncodeDate(2024, 3, 3) + 0.625;
        platform::SetClockForTesting([moment] { return moment; });
    }
    void TearDown() override
    {
        platform::SetClockForTesting({});
        platform::GlobalRandom().SetSeed(FSavedSeed);
    }

    // Parses the text and runs it against the fixture's table. A parse failure fails the test and
    // returns kind none, leaving out untouched.
    uint8_t Evaluate(const QString& text, TFormulaValue& out)
    {
        const std::unique_ptr<TFormula> formula = ParseFormula(text);
        EXPECT_NE(formula, nullptr) << text.toStdString();
        if (!formula)
            return vk::kNone;
        return EvaluateFormula(nullptr, nullptr, nullptr, *formula, out, &FTable);
    }

    TFormulaFunctionTable FTable;
    uint32_t FSavedSeed = 0;
};

TEST_F(FormulaNumberTexts, KindsAndValues)
{
    const double exact = 0;
    struct Case {
        const char16_t* formula;
        uint8_t kind;
        double number;
        const char16_t* text; // null: the number is the value
        double tolerance;
    };
    // ROUND(-2.5) and ROUND(0-2.5) both give -2, so a leading minus and subtraction from 0 agree.
    // PI(1/0) gives pi because PI never evaluates its argument, so the division is never computed.
    const Case cases[] = {
        { u"ROUND(0.5)", 2, 0, nullptr, exact },
        { u"ROUND(1.5)", 2, 2, nullptr, exact },
        { u"ROUND(2.5)", 2, 2, nullptr, exact },
        { u"ROUND(3.5)", 2, 4, nullptr, exact },
        { u"ROUND(0-2.5)", 2, -2, nullptr, exact },
        { u"INT(0-2.7)", 2, -2, nullptr, exact },
        { u"ROUND(-2.5)", 2, -2, nullptr, exact },
        { u"INT(-2.7)", 2, -2, nullptr, exact },
        { u"BIN(-1)", 3, 0, u"11111111", exact },
        { u"ARCCOS(-0.5)", 2, -1.0471975511965979, nullptr, 1e-9 },
        { u"TAN(0)", 2, 0, nullptr, exact },
        { u"COTAN(0)", 2, 0, nullptr, exact },
        { u"ARCCOS(0.5)", 2, 1.0471975511965979, nullptr, 1e-9 },
        { u"ARCCOS(0-0.5)", 2, -1.0471975511965979, nullptr, 1e-9 },
        { u"SQR(3)+1", 2, 10, nullptr, exact },
        { u"ABS(0-4)*2", 2, 8, nullptr, exact },
        { u"RADIAN(180)", 2, 3.141592653589793, nullptr, exact },
        { u"PI(1/0)", 2, 3.141592653589793, nullptr, exact },
        { u"IIF(1,1=1,5)", 5, 1, nullptr, exact },
        { u"IIF(0,1=1,5)", 2, 5, nullptr, exact },
        { u"IIF(0,\"a\",\"b\")", 3, 0, u"b", exact },
        { u"IIF(1,2)", 0, 0, nullptr, exact },
        { u"NOT(0)", 5, 1, nullptr, exact },
        { u"NOT(1=1)", 5, 0, nullptr, exact },
        { u"NOT(\"x\")", 0, 0, nullptr, exact },
        { u"RND(4,4)", 2, 4, nullptr, exact },
        { u"RND(4)", 2, 0, nullptr, exact },
        { u"HEX(255)", 3, 0, u"000000FF", exact },
        { u"HEX(4294967296)", 3, 0, u"00000000", exact },
        { u"HEX(0-1)", 3, 0, u"FFFFFFFF", exact },
        { u"BIN(5)", 3, 0, u"00000101", exact },
        { u"BIN(257)", 3, 0, u"00000001", exact },
        { u"BIN(0-1)", 3, 0, u"11111111", exact },
        { u"HEX(\"1\")", 3, 0, u"", exact },
        { u"HEXTODEC(\"FF\")", 2, 255, nullptr, exact },
        { u"HEXTODEC(\"ff\")", 2, 799, nullptr, exact },
        { u"RGB(255,0,0)", 2, 255, nullptr, exact },
        { u"RGB(1,2,3)", 2, 0x030201, nullptr, exact },
        { u"STRDATE(\"31/2/2024\")", 4, 0, nullptr, exact },
        { u"STRDATE(\"1/2/2024\")", 4, platform::EncodeDate(2024, 2, 1), nullptr, exact },
        { u"DATESTR(STRDATE(\"1/2/2024\"))", 3, 0, u"01-02-2024", exact },
        { u"DOW(STRDATE(\"3/3/2024\"))", 2, 1, nullptr, exact },
        { u"DAY(STRDATE(\"29/2/2024\"))", 2, 29, nullptr, exact },
        { u"MONTH(STRDATE(\"29/2/2024\"))", 2, 2, nullptr, exact },
        { u"YEAR(STRDATE(\"29/2/2024\"))", 2, 2024, nullptr, exact },
        { u"TODAY()", 4, platform::EncodeDate(2024, 3, 3), nullptr, exact },
        { u"NOW()", 4, platform::EncodeDate(2024, 3, 3) + 0.625, nullptr, exact },
        { u"DATESTR(TODAY())", 3, 0, u"03-03-2024", exact },
        { u"RNDNUMBERS(1,3,4)", 3, 0, u"", exact },
        { u"RNDNUMBERS(0-2,2,5)", 3, 0, u"", exact },
        { u"RNDNUMBERS(1,1,1)", 3, 0, u"1,", exact },
        { u"RNDNUMBERS(1,1,1,1)", 3, 0, u"", exact },
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.formula);
        SCOPED_TRACE(text.toStdString());
        TFormulaValue out;
        EXPECT_EQ(Evaluate(text, out), c.kind);
        // A non-null text selects the text check and ignores the number; otherwise exact selects
        // EXPECT_EQ.
        if (c.text) {
            EXPECT_EQ(out.FText, QString::fromUtf16(c.text));
        } else if (c.tolerance == exact) {
            EXPECT_EQ(out.FNumber, c.number);
        } else {
            EXPECT_NEAR(out.FNumber, c.number, c.tolerance);
        }
    }
}

TEST_F(FormulaNumberTexts, IifRunsTheBranchNotTaken)
{
    // The RND in the branch not taken still draws: the next draw is the
    // second of the seed's sequence.
    platform::TRandom reference(31337);
    // The first reference draw stands for the one the untaken RND made. This relies on RND taking
    // exactly one RandomFloat: had that branch been skipped, the next global draw would match the
    // first value, not the second.
    reference.RandomFloat();
    const double second = reference.RandomFloat();
    TFormulaValue out;
    EXPECT_EQ(Evaluate(QStringLiteral("IIF(1,2,RND(1,100))"), out), vk::kNumber);
    EXPECT_EQ(out.FNumber, 2);
    EXPECT_EQ(platform::GlobalRandom().RandomFloat(), second);
}

TEST_F(FormulaNumberTexts, RndNumbersWithPinnedSource)
{
    // The global source keeps advancing across the twenty rounds, so each round checks fresh
    // draws.
    for (int round = 0; round < 20; ++round) {
        TFormulaValue out;
        ASSERT_EQ(Evaluate(QStringLiteral("RNDNUMBERS(1,10,3)"), out), vk::kText);
        const QList<int64_t> numbers = SplitNumbers(out.FText, 2);
        ASSERT_EQ(numbers.size(), 3) << out.FText.toStdString();
        EXPECT_EQ(QSet<int64_t>(numbers.begin(), numbers.end()).size(), 3);
        EXPECT_FALSE(numbers.contains(-1));
        // 0-2 writes -2 as a subtraction; with -1 excluded by default, all four remaining values
        // of -2 to 2 must come out.
        ASSERT_EQ(Evaluate(QStringLiteral("RNDNUMBERS(0-2,2,4)"), out), vk::kText);
        const QList<int64_t> four = SplitNumbers(out.FText, 1);
        EXPECT_EQ(QSet<int64_t>(four.begin(), four.end()), (QSet<int64_t> { -2, 0, 1, 2 }));
    }
    // A count far beyond every cap ends at once with the empty text.
    TFormulaValue out;
    // Even when refused, the result keeps the text kind, holding the empty text.
    EXPECT_EQ(Evaluate(QStringLiteral("RNDNUMBERS(1,1000000000,1000000000)"), out), vk::kText);
    EXPECT_EQ(out.FText, QString());
}

} // namespace
} // namespace mirelo
