// The formula functions for numbers, dates and times, number forms, colours,
// random numbers and choice.

#include "script/formula_fn_numbers.h"

#include "base/general_types.h"
#include "engine/vx_types.h"
#include "platform/arith.h"
#include "platform/clock.h"
#include "script/script_log.h"

#include <QSet>
#include <QStringList>

#include <cmath>
#include <numbers>

namespace mirelo {

namespace {

constexpr double kPi = 3.141592653589793;

// a / b with the results of masked floating-point faults: an infinity for a
// non-zero number over 0, NaN for 0 / 0 or NaN operands.
double Divide(double a, double b)
{
    if (b == 0.0) {
        if (a == 0.0 || std::isnan(a))
            return std::numeric_limits<double>::quiet_NaN();
        const bool negative = std::signbit(a) != std::signbit(b);
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    return a / b;
}

// Reads an optionally signed decimal whole number with optional blanks around
// it; false for anything else or a value beyond 32 bits.
bool ReadWholeNumber(const QString& text, int32_t& result)
{
    const QString s = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    if (i == s.size())
        return false;
    int64_t value = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
        if (value > int64_t(INT32_MAX) + 1)
            return false;
    }
    if (negative)
        value = -value;
    if (value < INT32_MIN || value > INT32_MAX)
        return false;
    result = int32_t(value);
    return true;
}

void DecodeDateParts(TDateTime value, int& year, int& month, int& day)
{
    year = month = day = 0;
    if (!std::isfinite(value))
        return;
    // The date is the whole part toward zero: -1.25 is 29 December 1899, 6:00.
    platform::DecodeDate(std::trunc(value), year, month, day);
}

} // namespace

double RoundHalfEvenValue(double value)
{
    if (!std::isfinite(value))
        return value;
    double r = std::floor(value);
    const double diff = value - r;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0.0))
        r += 1.0;
    return r;
}

double RandomBetween(platform::TRandom& random, double low, double high)
{
    const int64_t a = Round64(low);
    const int64_t b = Round64(high);
    const double u = random.RandomFloat();
    // The span as a double so that ends far apart do not overflow.
    return double(a) + RoundHalfEvenValue((double(b) - double(a)) * u);
}

QString RandomNumbersText(platform::TRandom& random, double low, double high, double count, double excluded)
{
    const int64_t wanted = Round64(count);
    if (wanted <= 0)
        return QString();
    const int64_t a = Round64(low);
    const int64_t b = Round64(high);
    const int64_t lo = std::min(a, b);
    const int64_t hi = std::max(a, b);
    const int64_t skip = Round64(excluded);
    // How many different values the draws can give; beyond this the draws could
    // never end.
    const double span = double(hi) - double(lo) + 1.0;
    const double available = span - ((skip >= lo && skip <= hi) ? 1.0 : 0.0);
    if (wanted > kMaxRandomNumbersCount || double(wanted) > available) {
        LogScriptRefusal(QStringLiteral("RNDNUMBERS count beyond the values from %1 to %2").arg(lo).arg(hi), QString(), 0,
                         wanted);
        return QString();
    }
    const int32_t width = int32_t(QString::number(Round64(high)).size());
    QSet<int64_t> drawn;
    drawn.reserve(qsizetype(wanted));
    QString result;
    // A draw repeats with a chance below one when the count fits, so the loop
    // ends; the budget only guards against a generator that never reaches a value.
    int64_t budget = 64 * wanted + 1000000;
    while (int64_t(drawn.size()) < wanted) {
        if (--budget < 0) {
            LogScriptRefusal(QStringLiteral("RNDNUMBERS draws without end"), QString(), 0, wanted);
            return QString();
        }
        const int64_t n = Round64(RandomBetween(random, double(a), double(b)));
        if (n == skip || drawn.contains(n))
            continue;
        drawn.insert(n);
        result += IntToStrZero(n, width);
        result += u',';
    }
    return result;
}

QString HexText(double value)
{
    const uint32_t bits = uint32_t(uint64_t(Round64(value)));
    return QStringLiteral("%1").arg(bits, 8, 16, QLatin1Char('0')).toUpper();
}

QString BinText(double value)
{
    const uint32_t lowByte = uint32_t(uint64_t(Round64(value)) & 0xFFu);
    return QStringLiteral("%1").arg(lowByte, 8, 2, QLatin1Char('0'));
}

QString DateText(TDateTime value)
{
    int year, month, day;
    DecodeDateParts(value, year, month, day);
    return IntToStrZero(day, 2) + u'-' + IntToStrZero(month, 2) + u'-' + IntToStrZero(year, 4);
}

TDateTime DateFromText(const QString& text)
{
    const QStringList parts = text.split(u'/');
    if (parts.size() < 3)
        return 0;
    int32_t numbers[3];
    for (int i = 0; i < 3; ++i) {
        if (!ReadWholeNumber(parts[i], numbers[i]))
            numbers[i] = 0;
    }
    TDateTime result = 0;
    if (!platform::TryEncodeDate(numbers[2], numbers[1], numbers[0], result))
        return 0;
    return result;
}

int32_t DayOf(TDateTime value)
{
    int year, month, day;
    DecodeDateParts(value, year, month, day);
    return day;
}

int32_t MonthOf(TDateTime value)
{
    int year, month, day;
    DecodeDateParts(value, year, month, day);
    return month;
}

int32_t YearOf(TDateTime value)
{
    int year, month, day;
    DecodeDateParts(value, year, month, day);
    return year;
}

int32_t DayOfWeekOf(TDateTime value)
{
    int year, month, day;
    DecodeDateParts(value, year, month, day);
    if (year == 0)
        return 0;
    // 30 December 1899 (day 0) was a Saturday.
    const int64_t days = int64_t(std::trunc(value));
    const int64_t r = ((days % 7) + 7) % 7;
    return int32_t((r + 6) % 7 + 1);
}

} // namespace mirelo
