// Escaped Vietnamese texts: UnescapeUnicodeChars over any UTF-16 text (the input
// bytes as little-endian code units), with the checks that hold for every text.

#include "fuzz_support.h"

#include "base/viet_codes.h"

#include <cstdlib>

namespace {

QString Utf16(const uint8_t* data, size_t size)
{
    QString s(qsizetype(size / 2), Qt::Uninitialized);
    for (size_t i = 0; i + 1 < size; i += 2)
        s[qsizetype(i / 2)] = QChar(char16_t(data[i] | data[i + 1] << 8));
    return s;
}

QByteArray Bytes(const QString& s)
{
    QByteArray b;
    for (QChar c : s) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = Utf16(data, size);
    const QString plain = mirelo::UnescapeUnicodeChars(text);
    // Every escape is at least two units long and gives at most one.
    if (plain.size() > text.size())
        std::abort();
    // Escaping gives back a text that unescapes to the same units, apart from
    // what the escape leaves alone ("&#" written by the text itself).
    const QString escaped = mirelo::EscapeUnicodeChars(plain);
    if (!plain.contains(QStringLiteral("&#")) && mirelo::UnescapeUnicodeChars(escaped) != plain)
        std::abort();
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    std::vector<QByteArray> seeds;
    const QString texts[] = {
        QString(),
        QStringLiteral("Xin chào"),
        QString::fromUtf8("Tiếng Việt: Đường, người, Ỹ ỹ, Ơ ơ"),
        QStringLiteral("&#65535#&#0#&#99999999999#&#&#12"),
        QString::fromUtf8("a & b # c &#x; €‰"),
    };
    for (const QString& t : texts)
        seeds.push_back(Bytes(mirelo::EscapeUnicodeChars(t)));
    seeds.push_back(Bytes(QStringLiteral("&#65535#&#0#&#99999999999#&#&#12")));
    return seeds;
}
