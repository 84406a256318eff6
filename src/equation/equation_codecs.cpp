/*
 * Encodes and decodes the strings and numbers of the equation forms. The text form writes each
 * field as a three-digit length followed by that many characters, inserted at a running index that
 * reading and writing both advance. The stream form stores a byte count, UTF-16 units and a
 * closing zero unit. The buffer form stores a unit count and the units with no terminator. Every
 * reader bounds its count by the data left before copying.
 */
#include "equation/equation_codecs.h"

#include "equation/equation_log.h"
#include "platform/byte_reader.h"
#include "platform/stream.h"

#include <algorithm>
#include <vector>

namespace mirelo {

namespace {

// Up to count characters from index (fewer at the end of the text).
QStringView Slice(const QString& St, int64_t index, int64_t count)
{
    // A negative or past-the-end index, or a count of 0 or less, gives an empty view; a count
    // running past the end is shortened.
    if (index < 0 || index >= St.size() || count <= 0)
        return {};
    return QStringView(St).mid(qsizetype(index), qsizetype(std::min<int64_t>(count, St.size() - index)));
}

// Decimal digits only, with an optional leading minus when allowed; nothing
// else (no blanks, signs or hexadecimal forms).
bool ParseDecimal(QStringView text, bool allowMinus, int32_t& value)
{
    if (text.isEmpty())
        return false;
    bool negative = false;
    qsizetype i = 0;
    if (allowMinus && text[0] == u'-') {
        negative = true;
        i = 1;
        if (text.size() == 1)
            return false;
    }
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
        // Stopping just above INT32_MAX lets "-2147483648" through, while the range check below
        // still refuses "2147483648".
        if (v > int64_t(INT32_MAX) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v < INT32_MIN || v > INT32_MAX)
        return false;
    value = int32_t(v);
    return true;
}

int32_t SafeAdvance(int32_t index, int64_t by)
{
    // A negative index counts as 0, and the sum is capped at INT32_MAX so a large stored length
    // cannot wrap.
    const int64_t next = std::max<int64_t>(index, 0) + by;
    return int32_t(std::min<int64_t>(next, INT32_MAX));
}

QString ThreeDigits(int64_t n)
{
    // Pads to at least three digits, so 7 gives "007"; longer numbers are written in full, not
    // cut.
    return QString::number(n).rightJustified(3, u'0');
}

void InsertAt(QString& St, int32_t& index, const QString& field)
{
    // An index outside the text is pulled to its nearest end before inserting, and the index then
    // points past the new field.
    const int32_t at = std::clamp(index, 0, int32_t(St.size()));
    St.insert(at, field);
    index = at + int32_t(field.size());
}

QString UnitsUpToZero(const char16_t* units, size_t count)
{
    size_t n = 0;
    // Text ends at the first zero unit or at count, whichever comes first.
    while (n < count && units[n] != 0)
        ++n;
    return QString(reinterpret_cast<const QChar*>(units), qsizetype(n));
}

} // namespace

int32_t ReadEqNumber(const QString& St, int32_t& index)
{
    int32_t n = 0;
    // A bad length counts as 0, so only the three length characters are skipped. For example,
    // "003-42" gives n = 3, value -42, and the index moves by 6.
    if (!ParseDecimal(Slice(St, index, 3), false, n))
        n = 0;
    int32_t value = 0;
    // An unreadable value gives 0, but the index still moves past all n stated characters.
    if (!ParseDecimal(Slice(St, int64_t(std::max(index, 0)) + 3, n), true, value))
        value = 0;
    index = SafeAdvance(index, int64_t(n) + 3);
    return value;
}

void WriteEqNumber(QString& St, int32_t& index, int32_t Value)
{
    const QString text = QString::number(Value);
    InsertAt(St, index, ThreeDigits(text.size()) + text);
}

bool WriteEqString(QString& St, int32_t& index, const QString& S)
{
    // A string that is too long is logged and written cut to the limit, and false is returned.
    if (S.size() > kEqMaxTextString) {
        LogEquationRefusal(QStringLiteral("text form: string of %1 characters cut to %2").arg(S.size()).arg(kEqMaxTextString),
            {}, index, S.size());
        InsertAt(St, index, ThreeDigits(kEqMaxTextString) + S.left(kEqMaxTextString));
        return false;
    }
    InsertAt(St, index, ThreeDigits(S.size()) + S);
    return true;
}

bool ReadEqString(const QString& St, int32_t& index, QString& S)
{
    int32_t n = 0;
    // Only a bad length fails; text cut short by the end of St is still accepted, and the index
    // still moves by n + 3.
    if (!ParseDecimal(Slice(St, index, 3), false, n))
        return false;
    S = Slice(St, int64_t(std::max(index, 0)) + 3, n).toString();
    index = SafeAdvance(index, int64_t(n) + 3);
    return true;
}

void WriteEqStreamString(TStream& Stream, const QString& S)
{
    if (S.isEmpty()) {
        Stream.WriteI32(0);
        return;
    }
    // The count is in bytes and includes the closing zero unit, so "ab" is written as 6, then 4
    // bytes of text, then 0.
    Stream.WriteI32(int32_t(2 * S.size() + 2));
    Stream.WriteBuffer(S.utf16(), 2 * int64_t(S.size()));
    Stream.WriteU16(0);
}

bool ReadEqStreamString(TStream& Stream, QString& S)
{
    S.clear();
    int32_t n = 0;
    if (Stream.Read(&n, 4) != 4)
        return false;
    if (n < 1)
        return true;
    const int64_t left = Stream.Size() - Stream.Position();
    if (int64_t(n) > left)
        return false;
    // Rounding the byte count up and adding a zeroed unit lets an odd count or a missing
    // terminator still end the text.
    std::vector<char16_t> units((size_t(n) + 1) / 2 + 1, 0); // zero-filled, one spare unit
    if (Stream.Read(units.data(), n) != n)
        return false;
    S = UnitsUpToZero(units.data(), units.size());
    return true;
}

void WriteEqBufferString(TByteWriter& Buf, const QString& S)
{
    Buf.I32(int32_t(S.size()));
    Buf.Bytes(S.utf16(), 2 * size_t(S.size()));
}

bool ReadEqBufferString(TByteReader& Buf, QString& S)
{
    S.clear();
    const int32_t n = Buf.I32();
    if (Buf.Err())
        return false;
    if (n <= 0)
        return true;
    if (uint64_t(n) * 2 > Buf.Remaining()) {
        // Skipping past the end sets the reader's error without consuming any data.
        Buf.Skip(Buf.Remaining() + 1); // sets the error, reads nothing
        return false;
    }
    std::vector<char16_t> units(size_t(n) + 1, 0);
    Buf.Read(units.data(), 2 * size_t(n));
    S = UnitsUpToZero(units.data(), units.size());
    return true;
}

QString EqDisplayText(const QString& S)
{
    QString out = S;
    for (QChar& c : out) {
        // Apostrophes become U+2019 and hyphens become U+2013, the en dash, for display.
        if (c == u'\'')
            c = QChar(0x2019);
        else if (c == u'-')
            c = QChar(0x2013);
    }
    return out;
}

} // namespace mirelo
