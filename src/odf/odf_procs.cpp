/*
 * Implements the table database's small helpers: packed-date conversions to and from dates and
 * texts, the 1-based, length-capped text functions of the expressions, two number-to-text
 * formatters, and moves of bytes that open or close a gap inside a stream. The date and text
 * functions hold no state of their own; SlashDateToDateTime parses each of its three parts with
 * ParseWholeNumber. The two stream functions move bytes through one stack buffer of kGapBlock
 * bytes, in a direction where no byte is overwritten before it has been read.
 */
#include "odf/odf_procs.h"

#include "base/general_types.h"
#include "odf/odf_types.h"
#include "platform/clock.h"
#include "platform/locale_services.h"
#include "platform/stream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace mirelo {

namespace {

// Size of the stack buffer both gap functions copy through; each read or write moves at most this
// many bytes.
constexpr int64_t kGapBlock = 1024;

// A whole decimal number: an optional sign and at least one digit, within the
// 32-bit range.
std::optional<int32_t> ParseWholeNumber(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // An empty text or a lone sign has no digit and is rejected.
    if (i == text.size())
        return std::nullopt;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        // One past INT32_MAX is let through so that "-2147483648" parses; stopping here also keeps
        // a long digit run from overflowing the 64-bit value.
        if (value > int64_t(INT32_MAX) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // Rejects the positive 2147483648 that the loop let through, e.g. "2147483648" fails while
    // "-2147483648" becomes INT32_MIN.
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return int32_t(value);
}

} // namespace

// Dates

TDateTime ODFDateToDateTime(int32_t ADate) { return TODFDate::FromPacked(uint32_t(ADate)).ToDate(); }

int32_t DateTimeToODFDate(TDateTime AValue)
{
    TODFDate date;
    date.FromDate(AValue);
    return int32_t(date.ToPacked());
}

QString PackedDateToStr(int32_t ADate)
{
    TODFDate date = TODFDate::FromPacked(uint32_t(ADate));
    return IntToStrZero(date.Month, 2) + u'-' + IntToStrZero(date.Day, 2) + u'-' + IntToStrZero(date.Year, 4);
}

void PackedDateToText(int32_t ADate, char16_t* Dest, size_t DestSize)
{
    if (!Dest || DestSize == 0)
        return;
    QString text = PackedDateToStr(ADate);
    // Keeps one character for the NUL; DestSize 0 was turned away above because DestSize - 1 would
    // wrap.
    size_t n = std::min(size_t(text.size()), DestSize - 1);
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), n, Dest);
    Dest[n] = u'\0';
}

TDateTime SlashDateToDateTime(QStringView AText)
{
    qsizetype nul = AText.indexOf(QChar(u'\0'));
    if (nul >= 0)
        AText = AText.left(nul);
    qsizetype first = AText.indexOf(u'/');
    if (first < 0)
        return 0;
    qsizetype second = AText.indexOf(u'/', first + 1);
    if (second < 0)
        return 0;
    QStringView yearText = AText.mid(second + 1);
    auto month = ParseWholeNumber(AText.left(first));
    auto day = ParseWholeNumber(AText.mid(first + 1, second - first - 1));
    auto year = ParseWholeNumber(yearText);
    if (!month || !day || !year)
        return 0;
    int32_t fullYear = *year;
    // E.g. "5/6/24" with the clock in 2031: 2031 / 100 * 100 = 2000, so the year becomes 2024; a
    // one-digit "7" becomes 2007.
    if (yearText.size() <= 2) { // at most "99": the century cannot overflow
        int y, m, d;
        platform::DecodeDate(platform::Date(), y, m, d);
        fullYear += y / 100 * 100;
    }
    return platform::EncodeDate(fullYear, *month, *day);
}

// Texts

QString ValueToHexStr(int32_t Value)
{
    return QStringLiteral("%1").arg(uint32_t(Value), 8, 16, QChar(u'0')).toUpper();
}

QString ByteToBinStr(int32_t Value)
{
    QString s(8, u'0');
    // Bit 0 lands in the last character, so 5 gives "00000101".
    for (int bit = 0; bit < 8; ++bit) {
        if (Value & (1 << bit))
            s[7 - bit] = u'1';
    }
    return s;
}

QString StrReplicate(const QString& S, int32_t Count)
{
    if (Count <= 0 || S.isEmpty())
        return QString();
    // Integer division keeps only whole copies: a 3-character S gives at most 16777216 / 3 =
    // 5592405 copies, 16777215 characters.
    int64_t copies = std::min<int64_t>(Count, ODFMaxTextLength / S.size());
    return S.repeated(qsizetype(copies));
}

QString StrSpace(int32_t Count)
{
    if (Count <= 0)
        return QString();
    return QString(std::min(Count, ODFMaxTextLength), u' ');
}

QString StrLeft(const QString& S, int32_t N)
{
    if (N <= 0)
        return QString();
    return S.left(N);
}

QString StrRight(const QString& S, int32_t N)
{
    if (N <= 0)
        return QString();
    return S.right(N);
}

QString StrSubstr(const QString& S, int32_t Index, int32_t Count)
{
    int64_t start = std::max<int32_t>(Index, 1);
    if (Count <= 0 || start > S.size())
        return QString();
    // 64-bit so that no Count overflows; e.g. "abcdef", Index 3, Count 10: n = min(10, 4) = 4,
    // giving "cdef".
    int64_t n = std::min<int64_t>(Count, S.size() - start + 1);
    return S.mid(qsizetype(start - 1), qsizetype(n));
}

QString StrOverwrite(const QString& Src, const QString& Dest, int32_t Index)
{
    QString result = Dest;
    // Src[k] (0-based) lands on the 1-based position Index + k.
    int64_t first = std::max<int64_t>(0, 1 - int64_t(Index));
    // E.g. Dest "abcde", Src "XYZ", Index 4: k runs 0..1, giving "abcXY"; Index -1 gives first 2,
    // so only "Z" lands on position 1. When last <= first nothing is written.
    int64_t last = std::min<int64_t>(Src.size(), int64_t(Dest.size()) + 1 - Index); // one past
    for (int64_t k = first; k < last; ++k)
        result[qsizetype(Index + k - 1)] = Src[qsizetype(k)];
    return result;
}

// Number texts

QString ODFFloatToStr(double value) { return ODFFloatToStr(value, platform::DecimalSeparator()); }

QString ODFFloatToStr(double value, QChar decimalSeparator)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0.0)
        return QStringLiteral("0");
    // 15 significant digits, rounded once from the exact binary value.
    char text[64];
    // One digit before the point plus 14 after gives the 15 significant digits; the sign is added
    // separately below.
    std::snprintf(text, sizeof(text), "%.14e", std::fabs(value));
    QString digits;
    for (const char* p = text; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            digits += QChar(*p);
    }
    const char* e = std::strchr(text, 'e');
    // Turns d.ddd × 10^e into 0.ddd × 10^(e+1): 1234.5 prints as 1.2345e+03, so exponent 4, and
    // after the zeros go digits "12345" gives "1234" + separator + "5".
    int32_t exponent = e ? std::atoi(e + 1) + 1 : 1; // value = 0.d1d2... × 10^exponent
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);

    QString result = value < 0 ? QStringLiteral("-") : QString();
    const int32_t n = int32_t(digits.size());
    // exponent above 15 means at least 1e15, below -3 means under 1e-4; e.g. 1e20 gives exponent
    // 21 and the text "1E20".
    if (exponent > 15 || exponent < -3) {
        result += digits.front();
        if (n > 1)
            result += decimalSeparator + digits.mid(1);
        result += u'E' + QString::number(exponent - 1);
    } else if (exponent <= 0) {
        // E.g. 0.001: exponent -2, digits "1", giving "0" + separator + "00" + "1".
        result += u'0' + QString(decimalSeparator) + QString(-exponent, u'0') + digits;
    } else if (exponent < n) {
        result += digits.left(exponent) + decimalSeparator + digits.mid(exponent);
    } else {
        // E.g. 1200: digits "12", exponent 4, so two zeros are appended.
        result += digits + QString(exponent - n, u'0');
    }
    return result;
}

QString ODFFloatToFixed(double value, int32_t decimals)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    decimals = std::clamp(decimals, 0, 255);
    // A call with no buffer only measures the text; the next one writes it with room for the NUL,
    // which is chopped off after.
    const int length = std::snprintf(nullptr, 0, "%.*f", int(decimals), value);
    QByteArray text(length + 1, Qt::Uninitialized);
    std::snprintf(text.data(), size_t(text.size()), "%.*f", int(decimals), value);
    text.chop(1);
    for (char& c : text) {
        if (c != '-' && (c < '0' || c > '9'))
            c = '.'; // the C library may use the locale's separator
    }
    // A negative value that rounds to zero, such as -0.001 with 2 decimals, gives "-0.00": 3 zeros
    // out of 5 characters less the sign and the separator.
    if (text.startsWith('-') && text.count('0') == text.size() - 1 - (decimals > 0 ? 1 : 0))
        text.remove(0, 1); // "-0.00" reads as 0.00
    return QString::fromLatin1(text);
}

// Stream gaps. Positions are computed in 64 bits so that a stream shorter than
// one block gives no wrapped offsets.

bool StreamOpenGap(TStream& AStream, uint32_t APos, uint32_t ASize)
{
    const int64_t pos = APos;
    const int64_t size = ASize;
    const int64_t oldSize = AStream.Size();
    char buffer[kGapBlock];

    // The new room is written (not just declared by a size), so that a full
    // disk refuses it here, before a single byte has moved.
    AStream.SetPosition(oldSize);
    AStream.WriteZeros(size);
    // E.g. oldSize 3000, pos 100, size 50: blocks start at 1976 and 952 move up first, then rest =
    // -72 + 1024 - 100 = 852 bytes from 100. Going from the end down, each block is read before
    // the move of a lower one overwrites it.
    if (pos < oldSize - kGapBlock) {
        // Whole blocks from the end down, then the remainder from APos.
        int64_t start = oldSize - kGapBlock;
        while (start > pos) {
            AStream.SetPosition(start);
            AStream.ReadBuffer(buffer, kGapBlock);
            AStream.SetPosition(start + size);
            AStream.WriteBuffer(buffer, kGapBlock);
            start -= kGapBlock;
        }
        int64_t rest = start + kGapBlock - pos;
        AStream.SetPosition(pos);
        AStream.ReadBuffer(buffer, rest);
        AStream.SetPosition(pos + size);
        AStream.WriteBuffer(buffer, rest);
    } else if (pos < oldSize) {
        int64_t rest = oldSize - pos;
        AStream.SetPosition(pos);
        AStream.ReadBuffer(buffer, rest);
        AStream.SetPosition(pos + size);
        AStream.WriteBuffer(buffer, rest);
    }
    AStream.SetPosition(pos);
    // Clears the old bytes left inside the gap.
    AStream.WriteZeros(size);
    AStream.SetPosition(pos + size);
    return true;
}

bool StreamCloseGap(TStream& AStream, uint32_t APos, uint32_t ASize)
{
    const int64_t oldSize = AStream.Size();
    const int64_t pos = APos;
    if (ASize == 0 || pos >= oldSize)
        return true;
    // E.g. oldSize 3000, pos 100, ASize 5000: removed is 2900, no bytes move, and the stream is
    // cut to 100.
    const int64_t removed = std::min<int64_t>(ASize, oldSize - pos);
    char buffer[kGapBlock];

    int64_t source = pos + removed;
    int64_t dest = pos;
    // Copying from low to high is safe because every destination lies below its source.
    while (source < oldSize) {
        int64_t n = std::min(kGapBlock, oldSize - source);
        AStream.SetPosition(source);
        AStream.ReadBuffer(buffer, n);
        AStream.SetPosition(dest);
        AStream.WriteBuffer(buffer, n);
        source += n;
        dest += n;
    }
    AStream.SetSize(oldSize - removed);
    return true;
}

} // namespace mirelo
