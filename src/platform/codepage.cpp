/*
 * Converts between Windows-1252 bytes and UTF-16 through one table for the bytes 0x80-0x9F; every
 * other byte equals its code point. Both directions keep the length, one UTF-16 unit per byte.
 */
#include "platform/codepage.h"

namespace mirelo::platform {

namespace {

// Bytes 0x80-0x9F; the other bytes are their own code points.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, //
};

} // namespace

char16_t Cp1252ToUnicode(uint8_t byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte;
}

uint8_t UnicodeToCp1252(char16_t ch)
{
    // Characters 0x80-0x9F are not passed through here; they are found only through the table, so
    // only those the table holds map back.
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return uint8_t(ch);
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == ch)
            return uint8_t(0x80 + i);
    }
    return '?';
}

QString Cp1252ToString(const QByteArray& bytes)
{
    QString s(bytes.size(), Qt::Uninitialized);
    QChar* d = s.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = QChar(Cp1252ToUnicode(uint8_t(bytes[i])));
    return s;
}

QByteArray StringToCp1252(const QString& text)
{
    QByteArray b(text.size(), Qt::Uninitialized);
    // One byte per UTF-16 unit, so a character outside the basic plane takes two units and becomes
    // two bytes.
    for (qsizetype i = 0; i < text.size(); ++i)
        b[i] = char(UnicodeToCp1252(text[i].unicode()));
    return b;
}

} // namespace mirelo::platform
