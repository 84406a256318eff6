// The formula functions for numbers, dates and times, number forms, colours,
// random numbers and choice.

#include "script/formula_fn_numbers.h"

#include "base/general_types.h"
#include "engine/vx_types.h"
#include "odf/odf_procs.h"
#include "platform/arith.h"
#include "platform/clock.h"
#include "script/formula_functions.h"
#include "script/script_log.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirelo {

namespace {

constexpr double kPi = 3.141592653589793;

static_assert(kMaxRandomNumbersCount * 21 <= kMaxFormulaText);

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
    return ValueToHexStr(int32_t(uint32_t(uint64_t(Round64(value)))));
}

QString BinText(double value)
{
    return ByteToBinStr(int32_t(uint64_t(Round64(value)) & 0xFFu));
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

// The handlers. One-argument functions take the value of the whole argument
// list (the first argument; later ones run for their effects); functions of
// several arguments check the count, then read the arguments in order and stop
// at the first that does not fit, keeping their default.

namespace {

using TCall = TFormulaCall;
using TValue = TFormulaValue;

bool IsNumberOrDate(uint8_t kind) { return kind == vk::kNumber || kind == vk::kDate; }

// The number output of the first argument, whatever its kind.
double FirstNumber(TCall& call)
{
    TValue arg;
    call.EvaluateAll(arg);
    return arg.FNumber;
}

uint8_t ReturnNumber(TValue& out, double value)
{
    out.FNumber = value;
    return vk::kNumber;
}

uint8_t ReturnText(TValue& out, QString text)
{
    out.FText = std::move(text);
    return vk::kText;
}

// Arithmetic and trigonometry.

uint8_t FnInt(TCall& call, TValue& out) { return ReturnNumber(out, std::trunc(FirstNumber(call))); }
uint8_t FnRound(TCall& call, TValue& out) { return ReturnNumber(out, RoundHalfEvenValue(FirstNumber(call))); }
uint8_t FnSin(TCall& call, TValue& out) { return ReturnNumber(out, std::sin(FirstNumber(call))); }
uint8_t FnCos(TCall& call, TValue& out) { return ReturnNumber(out, std::cos(FirstNumber(call))); }

uint8_t FnTan(TCall& call, TValue& out)
{
    const double x = FirstNumber(call);
    const double c = std::cos(x);
    return ReturnNumber(out, c == 0.0 ? 0.0 : std::sin(x) / c);
}

uint8_t FnCotan(TCall& call, TValue& out)
{
    const double x = FirstNumber(call);
    const double s = std::sin(x);
    return ReturnNumber(out, s == 0.0 ? 0.0 : std::cos(x) / s);
}

uint8_t FnAbs(TCall& call, TValue& out) { return ReturnNumber(out, std::fabs(FirstNumber(call))); }

uint8_t FnPi(TCall&, TValue& out) { return ReturnNumber(out, kPi); }

uint8_t FnArcTan(TCall& call, TValue& out) { return ReturnNumber(out, std::atan(FirstNumber(call))); }

uint8_t FnArcSin(TCall& call, TValue& out)
{
    const double x = FirstNumber(call);
    return ReturnNumber(out, std::atan(Divide(x, std::sqrt(1.0 - x * x))));
}

uint8_t FnArcCos(TCall& call, TValue& out)
{
    const double x = FirstNumber(call);
    if (x == 0.0)
        return ReturnNumber(out, kPi / 2);
    return ReturnNumber(out, std::atan(Divide(std::sqrt(1.0 - x * x), x)));
}

uint8_t FnSqr(TCall& call, TValue& out)
{
    const double x = FirstNumber(call);
    return ReturnNumber(out, x * x);
}

uint8_t FnSqrt(TCall& call, TValue& out)
{
    const double x = FirstNumber(call);
    return ReturnNumber(out, x < 0 ? std::numeric_limits<double>::quiet_NaN() : std::sqrt(x));
}

uint8_t FnLn(TCall& call, TValue& out)
{
    const double x = FirstNumber(call);
    if (x == 0.0)
        return ReturnNumber(out, -std::numeric_limits<double>::infinity());
    return ReturnNumber(out, x < 0 ? std::numeric_limits<double>::quiet_NaN() : std::log(x));
}

uint8_t FnRadian(TCall& call, TValue& out) { return ReturnNumber(out, FirstNumber(call) * kPi / 180); }

// Choice, logic and random numbers.

uint8_t FnIif(TCall& call, TValue& out)
{
    if (!ArgsExactly(call, 3))
        return vk::kNone;
    // All three run, in order, whichever branch is taken.
    TValue condition, a, b;
    call.Evaluate(0, condition);
    const uint8_t kindA = call.Evaluate(1, a);
    const uint8_t kindB = call.Evaluate(2, b);
    // NaN is not 0, so it chooses a.
    if (condition.FNumber != 0.0) {
        out = std::move(a);
        return kindA;
    }
    out = std::move(b);
    return kindB;
}

uint8_t FnNot(TCall& call, TValue& out)
{
    TValue arg;
    const uint8_t kind = call.EvaluateAll(arg);
    if (kind != vk::kNumber && kind != vk::kBoolean)
        return vk::kNone;
    out.FNumber = arg.FNumber == 0.0 ? 1 : 0;
    return vk::kBoolean;
}

// Reads argument `index` as a number (kind 2); false when it is anything else.
bool ReadNumber(TCall& call, int index, double& value)
{
    TValue arg;
    if (call.Evaluate(index, arg) != vk::kNumber)
        return false;
    value = arg.FNumber;
    return true;
}

uint8_t FnRnd(TCall& call, TValue& out)
{
    double low, high;
    if (!ArgsExactly(call, 2) || !ReadNumber(call, 0, low) || !ReadNumber(call, 1, high))
        return vk::kNumber;
    return ReturnNumber(out, RandomBetween(call.Random(), low, high));
}

uint8_t FnRndNumbers(TCall& call, TValue& out)
{
    double low, high, count;
    if (!ArgsAtLeast(call, 3) || !ReadNumber(call, 0, low) || !ReadNumber(call, 1, high) || !ReadNumber(call, 2, count))
        return vk::kText;
    double excluded = -1;
    if (call.Count() >= 4 && !ReadNumber(call, 3, excluded))
        excluded = -1;
    return ReturnText(out, RandomNumbersText(call.Random(), low, high, count, excluded));
}

// Number forms and colours.

uint8_t FnHex(TCall& call, TValue& out)
{
    TValue arg;
    if (call.EvaluateAll(arg) != vk::kNumber)
        return vk::kText;
    return ReturnText(out, HexText(arg.FNumber));
}

uint8_t FnBin(TCall& call, TValue& out)
{
    TValue arg;
    if (call.EvaluateAll(arg) != vk::kNumber)
        return vk::kText;
    return ReturnText(out, BinText(arg.FNumber));
}

uint8_t FnHexToDec(TCall& call, TValue& out)
{
    TValue arg;
    if (call.EvaluateAll(arg) != vk::kText)
        return vk::kNumber;
    return ReturnNumber(out, HexTextToInt(arg.FText));
}

// The number outputs of exactly three arguments; false for another count.
bool ReadThreeNumbers(TCall& call, double (&values)[3])
{
    if (!ArgsExactly(call, 3))
        return false;
    for (int i = 0; i < 3; ++i) {
        TValue arg;
        call.Evaluate(i, arg);
        values[i] = arg.FNumber;
    }
    return true;
}

uint8_t FnRgb(TCall& call, TValue& out)
{
    double v[3];
    if (!ReadThreeNumbers(call, v))
        return vk::kNumber;
    return ReturnNumber(out, RGBToColor(uint32_t(Round64(v[0])), uint32_t(Round64(v[1])), uint32_t(Round64(v[2]))));
}

uint8_t FnHls(TCall& call, TValue& out)
{
    double v[3];
    if (!ReadThreeNumbers(call, v))
        return vk::kNumber;
    // The conversion works on 0..255; far larger values would overflow its
    // integer steps, so they are brought within a range it computes exactly.
    constexpr int32_t kLimit = 1 << 16;
    const auto channel = [](double x) { return EnsureRange(Round(x), -kLimit, kLimit); };
    return ReturnNumber(out, HLSToColor(channel(v[0]), channel(v[1]), channel(v[2])));
}

// Dates and times.

uint8_t FnToday(TCall& call, TValue& out)
{
    out.FNumber = std::trunc(call.Now());
    return vk::kDate;
}

uint8_t FnNow(TCall& call, TValue& out)
{
    out.FNumber = call.Now();
    return vk::kDate;
}

uint8_t FnDateStr(TCall& call, TValue& out)
{
    TValue arg;
    if (!IsNumberOrDate(call.EvaluateAll(arg)))
        return vk::kText;
    return ReturnText(out, DateText(arg.FNumber));
}

uint8_t FnStrDate(TCall& call, TValue& out)
{
    TValue arg;
    if (call.EvaluateAll(arg) == vk::kText)
        out.FNumber = DateFromText(arg.FText);
    return vk::kDate;
}

template<int32_t (*Part)(TDateTime)>
uint8_t FnDatePart(TCall& call, TValue& out)
{
    TValue arg;
    if (!IsNumberOrDate(call.EvaluateAll(arg)))
        return vk::kNumber;
    return ReturnNumber(out, Part(arg.FNumber));
}

} // namespace

void RegisterNumberFunctions(TFormulaFunctionTable& table)
{
    // Arithmetic and trigonometry.
    table.Add("INT", &FnInt);
    table.Add("ROUND", &FnRound);
    table.Add("SIN", &FnSin);
    table.Add("COS", &FnCos);
    table.Add("TAN", &FnTan);
    table.Add("COTAN", &FnCotan);
    table.Add("ABS", &FnAbs);
    table.Add("PI", &FnPi);
    table.Add("ARCTAN", &FnArcTan);
    table.Add("ARCSIN", &FnArcSin);
    table.Add("ARCCOS", &FnArcCos);
    table.Add("SQR", &FnSqr);
    table.Add("SQRT", &FnSqrt);
    table.Add("LN", &FnLn);
    table.Add("RADIAN", &FnRadian);
    // Choice, logic and random numbers.
    table.Add("IIF", &FnIif);
    table.Add("NOT", &FnNot);
    table.Add("RND", &FnRnd);
    table.Add("RNDNUMBERS", &FnRndNumbers);
    // Number forms and colours.
    table.Add("HEX", &FnHex);
    table.Add("BIN", &FnBin);
    table.Add("HEXTODEC", &FnHexToDec);
    table.Add("RGB", &FnRgb);
    table.Add("HLS", &FnHls);
    // Dates and times.
    table.Add("TODAY", &FnToday);
    table.Add("NOW", &FnNow);
    table.Add("DATESTR", &FnDateStr);
    table.Add("STRDATE", &FnStrDate);
    table.Add("DAY", &FnDatePart<&DayOf>);
    table.Add("MONTH", &FnDatePart<&MonthOf>);
    table.Add("YEAR", &FnDatePart<&YearOf>);
    table.Add("DOW", &FnDatePart<&DayOfWeekOf>);
}

} // namespace mirelo
