/*
 * Converts values to and from their property texts. Floats are written with at most nine
 * significant digits and exactly two decimals: ToDecimal rounds half away from zero on the exact
 * printed binary digits. Large values fall back to an exponent form. Reading tries a plain-decimal
 * fast path before a locale-aware parse. Integers accept decimal or $/0x hex, rectangles and
 * colours use comma and hex formats, and string lists are joined with ESC characters.
 */
#include "engine/vx_types.h"

#include "platform/locale_services.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace mirelo {

namespace {

// A number as decimal digits: value = 0.d1d2d3... x 10^exponent.
struct TDecimalDigits {
    bool negative = false;
    std::string digits; // no leading zeros; empty for zero
    int exponent = 0;
};

// The digits of a finite value rounded half away from zero to at most
// precision significant digits and at most decimals digits after the point.
TDecimalDigits ToDecimal(double value, int precision, int decimals)
{
    TDecimalDigits d;
    if (value == 0)
        return d;
    d.negative = value < 0;
    // glibc prints the exact binary value to this many digits, enough to see ties.
    char buffer[128];
    // The mantissa digits without the point go into all, and the exponent is shifted by one so
    // that the value reads 0.d1d2... x 10^exponent.
    std::snprintf(buffer, sizeof buffer, "%.60e", std::fabs(value));
    std::string text(buffer);
    size_t e = text.find('e');
    std::string all = text.substr(0, 1) + text.substr(2, e - 2);
    int exponent = std::stoi(text.substr(e + 1)) + 1;
    // keep is the number of leading digits that survive. For 0.125 with 2 decimals, exponent is 0,
    // keep is 2, kept is "12" and all[2] is '5', so it rounds up to "13", giving 0.13.
    int keep = std::min(precision, exponent + decimals);
    // A value entirely below the last kept decimal becomes zero; zero is never negative.
    if (keep < 0) {
        d.negative = false;
        return d;
    }
    bool up = size_t(keep) < all.size() && all[size_t(keep)] >= '5';
    std::string kept = all.substr(0, size_t(keep));
    if (up) {
        int i = int(kept.size()) - 1;
        // A carry turns trailing 9s into 0s; if every digit was 9, a leading 1 is inserted and the
        // exponent grows, so "99" becomes "100". With keep 0, as for 0.006 at 2 decimals (exponent
        // -2, all[0] at least '5'), the empty kept becomes "1" with exponent -1, that is 0.01.
        while (i >= 0 && kept[size_t(i)] == '9') {
            kept[size_t(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++kept[size_t(i)];
        } else {
            kept.insert(kept.begin(), '1');
            ++exponent;
        }
    }
    while (!kept.empty() && kept.back() == '0')
        kept.pop_back();
    if (kept.empty()) {
        d.negative = false;
        return d;
    }
    d.digits = kept;
    d.exponent = exponent;
    return d;
}

QString ExponentForm(const TDecimalDigits& d)
{
    QString s;
    if (d.negative)
        s += u'-';
    s += QChar(d.digits[0]);
    if (d.digits.size() > 1) {
        s += u'.';
        s += QString::fromLatin1(d.digits.data() + 1, qsizetype(d.digits.size() - 1));
    }
    s += u'E';
    // The exponent is one less because the digits are now read as d1.d2... instead of 0.d1d2...
    s += QString::number(d.exponent - 1);
    return s;
}

QString NonFinite(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString ChangeDecimals(QString text, QChar separator, int32_t decimals)
{
    if (decimals <= 0)
        return text;
    qsizetype pos = text.indexOf(separator);
    // Texts without the separator, or with it first, are left unchanged.
    if (pos <= 0)
        return text;
    qsizetype have = text.size() - pos - 1;
    // Cuts rather than rounds: with 2, "3.14159" becomes "3.14" and "3.1" becomes "3.10".
    if (have > decimals)
        text.truncate(pos + 1 + decimals);
    else if (have < decimals)
        text += QString(decimals - have, u'0');
    return text;
}

} // namespace

QString BoolToPropStr(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

bool PropStrToBool(const QString& value)
{
    // Only a text starting with '0' is false.
    return !value.startsWith(u'0');
}

QString FloatToPropStr(double value)
{
    constexpr int precision = 9;
    constexpr int decimals = 2;
    if (!std::isfinite(value))
        return NonFinite(value);
    TDecimalDigits d = ToDecimal(value, precision, decimals);
    // Values needing more than nine integer digits use the exponent form with only the precision
    // limit; 1234567890123 gives "1.23456789E12".
    if (d.exponent > precision)
        return ExponentForm(ToDecimal(value, precision, 1000));
    QString s;
    if (d.negative)
        s += u'-';
    if (d.exponent <= 0) {
        s += u'0';
    } else {
        // Integer digits beyond the significant ones are filled with zeros, and an exponent of 0
        // or less gives "0". For digits "13" with exponent 0, this yields "0.13".
        for (int i = 0; i < d.exponent; ++i)
            s += i < int(d.digits.size()) ? QChar(d.digits[size_t(i)]) : QChar(u'0');
    }
    s += u'.';
    for (int i = 0; i < decimals; ++i) {
        int index = d.exponent + i;
        s += index >= 0 && index < int(d.digits.size()) ? QChar(d.digits[size_t(index)]) : QChar(u'0');
    }
    return s;
}

namespace {

// A plain decimal text ("-12", "3.25": digits with at most one '.' followed by
// digits) read directly; it reads the same in every locale, and property texts
// hold thousands of them. False for anything else.
bool PlainDecimalToDouble(const QString& value, double& result)
{
    qsizetype begin = 0;
    qsizetype end = value.size();
    while (begin < end && value[begin] == u' ')
        ++begin;
    while (end > begin && value[end - 1] == u' ')
        --end;
    const qsizetype n = end - begin;
    // Forty characters fit in the 48-byte buffer.
    if (n <= 0 || n > 40)
        return false;
    char buffer[48];
    qsizetype digits = 0;
    qsizetype dot = -1;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = value[begin + i].unicode();
        // A '-' is accepted only as the first character, and a '.' only once and only after a
        // digit, so ".5", "-.5" and "1.2E5" take the locale path.
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && dot < 0 && digits > 0)
            dot = i;
        else if (!(c == u'-' && i == 0))
            return false;
        buffer[i] = char(c);
    }
    // A text with no digits, such as "-", or with a trailing dot is rejected.
    if (digits == 0 || dot == n - 1)
        return false;
    const auto [ptr, ec] = std::from_chars(buffer, buffer + n, result);
    return ec == std::errc() && ptr == buffer + n && std::isfinite(result);
}

} // namespace

double PropStrToFloatDef(const QString& value, double def)
{
    double plain = 0;
    if (PlainDecimalToDouble(value, plain))
        return plain;
    // Both ',' and '.' are turned into the locale's separator first, so "2,5" and "2.5" read
    // alike; group separators are refused.
    QString text = LocalizeNumberText(value.trimmed());
    QLocale locale = platform::CurrentLocale();
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double result = locale.toDouble(text, &ok);
    if (!ok || !std::isfinite(result))
        return def;
    return result;
}

float PropStrToSingleDef(const QString& value, float def)
{
    const double result = PropStrToFloatDef(value, def);
    // Values outside the float range give def rather than infinity.
    if (std::fabs(result) > double(std::numeric_limits<float>::max()))
        return def;
    return float(result);
}

float ClampToSingle(double value)
{
    if (std::isnan(value))
        return 0;
    // Infinities become the largest finite float with the same sign.
    return float(std::clamp(value, -double(std::numeric_limits<float>::max()),
        double(std::numeric_limits<float>::max())));
}

double PropStrToFloat(const QString& value)
{
    return PropStrToFloatDef(value, 0);
}

int32_t PropStrToInt(const QString& value, int32_t def)
{
    qsizetype i = 0;
    const qsizetype n = value.size();
    while (i < n && value[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (value[i] == u'-' || value[i] == u'+')) {
        negative = value[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && value[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && value[i] == u'0' && (value[i + 1] == u'x' || value[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= n)
        return def;
    int64_t result = 0;
    for (; i < n; ++i) {
        int digit = -1;
        char16_t c = value[i].unicode();
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            return def;
        result = result * base + digit;
        // Any text above 0xFFFFFFFF gives def. This check runs after every digit, so result never
        // overflows int64.
        if (result > int64_t(0xFFFFFFFF))
            return def;
    }
    if (base == 16) {
        // Hexadecimal texts give the 32-bit pattern.
        int32_t v = int32_t(uint32_t(result));
        return negative ? int32_t(0u - uint32_t(v)) : v;
    }
    if (negative)
        result = -result;
    // Decimal texts must fit int32: "2147483648" gives def, while "-2147483648" is accepted.
    if (result < INT32_MIN || result > INT32_MAX)
        return def;
    return int32_t(result);
}

QString LocalizeNumberText(const QString& text, int32_t decimals)
{
    QChar sep = platform::DecimalSeparator();
    QString s = text;
    for (QChar& c : s) {
        if (c == u',' || c == u'.')
            c = sep;
    }
    return ChangeDecimals(s, sep, decimals);
}

QString NeutralizeNumberText(const QString& text, int32_t decimals)
{
    QChar sep = platform::DecimalSeparator();
    QString s = text;
    for (QChar& c : s) {
        if (c == sep)
            c = u'.';
    }
    return ChangeDecimals(s, u'.', decimals);
}

QString RectToPropStr(const TRect& rect)
{
    return QStringLiteral("%1,%2,%3,%4").arg(rect.Left).arg(rect.Top).arg(rect.Right).arg(rect.Bottom);
}

TRect PropStrToRect(const QString& value)
{
    QStringList parts = value.split(u',');
    // Missing or unreadable parts become 0.
    auto part = [&](int i) { return i < parts.size() ? PropStrToInt(parts[i], 0) : 0; };
    return {part(0), part(1), part(2), part(3)};
}

QString RectFToPropStr(const TRectF& rect)
{
    return FloatToPropStr(rect.Left) + u',' + FloatToPropStr(rect.Top) + u',' + FloatToPropStr(rect.Right) + u','
        + FloatToPropStr(rect.Bottom);
}

TRectF PropStrToRectF(const QString& value)
{
    QStringList parts = value.split(u',');
    auto part = [&](int i) { return i < parts.size() ? PropStrToSingleDef(parts[i], 0) : 0.0f; };
    return {part(0), part(1), part(2), part(3)};
}

QString StringsToEscText(const QStringList& items)
{
    QString s;
    for (const QString& item : items) {
        s += item;
        // Every item is followed by ESC, the last one included.
        s += QChar(27);
    }
    return s;
}

void EscTextToStrings(const QString& text, QStringList& items)
{
    QString s = text;
    // ESC, CRLF and LF all act as separators. Empty items are dropped, and the items are appended
    // to the list without clearing it first.
    s.replace(QChar(27), QChar(13));
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    s.replace(QChar(10), QChar(13));
    for (const QString& item : s.split(QChar(13))) {
        if (!item.isEmpty())
            items.append(item);
    }
}

QString ByteToHex2(int32_t value)
{
    // Only the low byte is used, written as two upper-case hex digits: 10 gives "0A".
    return QStringLiteral("%1").arg(uint32_t(value) & 0xFF, 2, 16, QChar(u'0')).toUpper();
}

int32_t HexTextToInt(const QString& text)
{
    uint32_t value = 0;
    for (QChar c : text) {
        uint32_t d;
        char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            d = u - u'0';
        else
            d = uint32_t(uint8_t(u)) - 55u;
        value = value * 16u + d;
    }
    return int32_t(value);
}

QString ColorToPropStr(TColor color)
{
    // Writes "$00" followed by the bytes from bits 16-23, 8-15 and 0-7; the top byte of color is
    // not written.
    return QStringLiteral("$00") + ByteToHex2(int32_t(color >> 16)) + ByteToHex2(int32_t(color >> 8))
        + ByteToHex2(int32_t(color));
}

TColor PropStrToColor(const QString& value)
{
    // Texts shorter than nine characters give 0; otherwise characters 3-4, 5-6 and 7-8 are read
    // back in the order that ColorToPropStr writes them.
    if (value.size() < 9)
        return 0;
    uint32_t high = uint32_t(HexTextToInt(value.mid(3, 2))) & 0xFF;
    uint32_t middle = uint32_t(HexTextToInt(value.mid(5, 2))) & 0xFF;
    uint32_t low = uint32_t(HexTextToInt(value.mid(7, 2))) & 0xFF;
    return (high << 16) | (middle << 8) | low;
}

} // namespace mirelo
