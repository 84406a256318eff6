// Escaped Vietnamese texts: UnescapeUnicodeChars over any UTF-16 text (the input
// bytes as little-endian code units), with the checks that hold for every text.

#include "fuzz_support.h"

#include "base/viet_codes.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = mirelo::fuzz::Utf16FromBytes(data, size);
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
        seeds.push_back(mirelo::fuzz::BytesFromUtf16(mirelo::EscapeUnicodeChars(t)));
    seeds.push_back(mirelo::fuzz::BytesFromUtf16(QStringLiteral("&#65535#&#0#&#99999999999#&#&#12")));
    return seeds;
}
