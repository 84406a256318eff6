// The number, date, conversion and choice functions of formulas: their pure
// helpers directly, then every function through the function table.

#include "script/formula_fn_numbers.h"

#include "engine/vx_types.h"
#include "platform/clock.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace mirelo {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(FormulaNumberHelpers, RoundHalvesToEvenWithoutIntegerConversion)
{
    struct Case {
        double in, out;
    };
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
    const int draws = 6000;
    for (int i = 0; i < draws; ++i) {
        const double v = RandomBetween(random, 1, 3);
        ASSERT_TRUE(v == 1 || v == 2 || v == 3) << v;
        ++counts[int(v) - 1];
    }
    // Expected 1500, 3000, 1500.
    EXPECT_NEAR(counts[0], 1500, 200);
    EXPECT_NEAR(counts[1], 3000, 200);
    EXPECT_NEAR(counts[2], 1500, 200);

    QSet<int> seen;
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
    EXPECT_TRUE(text.endsWith(u',')) << text.toStdString();
    QStringList parts = text.split(u',');
    parts.removeLast();
    for (const QString& p : parts) {
        EXPECT_GE(p.size(), width) << text.toStdString();
        bool ok = false;
        numbers.append(p.toLongLong(&ok));
        EXPECT_TRUE(ok) << p.toStdString();
    }
    return numbers;
}

TEST(FormulaNumberHelpers, RandomNumbersAreDifferentPaddedAndAvoidTheExcludedValue)
{
    platform::TRandom random(7);
    for (int round = 0; round < 100; ++round) {
        const QString text = RandomNumbersText(random, 1, 12, 3, -1);
        ASSERT_EQ(text.size(), 9) << text.toStdString(); // "07,12,03,"
        const QList<int64_t> numbers = SplitNumbers(text, 2);
        ASSERT_EQ(numbers.size(), 3);
        EXPECT_EQ(QSet<int64_t>(numbers.begin(), numbers.end()).size(), 3);
        for (int64_t n : numbers) {
            EXPECT_GE(n, 1);
            EXPECT_LE(n, 12);
        }
    }
    // -1 is excluded when no value is given: the four others come out.
    for (int round = 0; round < 50; ++round) {
        const QList<int64_t> numbers = SplitNumbers(RandomNumbersText(random, -2, 2, 4, -1), 1);
        EXPECT_EQ(QSet<int64_t>(numbers.begin(), numbers.end()), (QSet<int64_t> { -2, 0, 1, 2 }));
    }
    // An explicit excluded value; every value of the range otherwise.
    const QList<int64_t> all = SplitNumbers(RandomNumbersText(random, 10, 1, 9, 5), 1);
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
    for (const Case& c : cases)
        EXPECT_EQ(RandomNumbersText(random, c.low, c.high, c.count, c.excluded), QString())
            << c.low << " " << c.high << " " << c.count << " " << c.excluded;
    // Exactly as many as exist still works, and so does a range with infinite ends.
    EXPECT_EQ(RandomNumbersText(random, 5, 5, 1, -1), QStringLiteral("5,"));
    EXPECT_EQ(SplitNumbers(RandomNumbersText(random, -kInf, kInf, 3, -1), 0).size(), 3);
}

TEST(FormulaNumberHelpers, NumberForms)
{
    struct Case {
        double in;
        const char* hex;
        const char* bin;
    };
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

TEST(FormulaNumberHelpers, HexTextKeepsTheOriginalDigitRule)
{
    struct Case {
        const char16_t* text;
        int32_t value;
    };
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
    const TDateTime march2 = platform::EncodeDate(2024, 3, 2);
    EXPECT_EQ(DateText(march2), QStringLiteral("02-03-2024"));
    EXPECT_EQ(DateText(march2 + 0.75), QStringLiteral("02-03-2024"));
    EXPECT_EQ(DateText(0), QStringLiteral("30-12-1899"));
    EXPECT_EQ(DateText(-1.25), QStringLiteral("29-12-1899")); // the whole part toward zero
    EXPECT_EQ(DateText(kNaN), QStringLiteral("00-00-0000"));
    EXPECT_EQ(DateText(1e300), QStringLiteral("00-00-0000"));

    EXPECT_EQ(DateFromText(QStringLiteral("1/2/2024")), platform::EncodeDate(2024, 2, 1));
    EXPECT_EQ(DateText(DateFromText(QStringLiteral("1/2/2024"))), QStringLiteral("01-02-2024"));
    EXPECT_EQ(DateFromText(QStringLiteral("29/2/2024")), platform::EncodeDate(2024, 2, 29));
    EXPECT_EQ(DateFromText(QStringLiteral(" 01/ 02 /2024/extra")), platform::EncodeDate(2024, 2, 1));
    for (const char* bad : { "31/2/2024", "29/2/2023", "1/2", "", "a/2/2024", "1/13/2024", "0/1/2024", "1/1/0",
                             "1/1/10000", "1.5/2/2024", "99999999999/1/2024", "1/-2/2024" })
        EXPECT_EQ(DateFromText(QString::fromLatin1(bad)), 0) << bad;

    struct Case {
        int year, month, day, dow;
    };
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
        const TDateTime d = midnight < 0 ? midnight - 0.25 : midnight + 0.25;
        EXPECT_EQ(DayOf(d), c.day) << c.year;
        EXPECT_EQ(MonthOf(d), c.month) << c.year;
        EXPECT_EQ(YearOf(d), c.year) << c.year;
        EXPECT_EQ(DayOfWeekOf(d), c.dow) << c.year << "-" << c.month << "-" << c.day;
    }
    for (double odd : { kNaN, kInf, -kInf, 1e300, -1e300 }) {
        EXPECT_EQ(DayOf(odd), 0);
        EXPECT_EQ(YearOf(odd), 0);
        EXPECT_EQ(DayOfWeekOf(odd), 0);
    }
}

} // namespace
} // namespace mirelo
