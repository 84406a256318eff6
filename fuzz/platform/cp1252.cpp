// Windows-1252 texts: the decoder over any bytes, with the round trip every byte
// makes through the code page, and the encoder over any UTF-16 text (the same
// bytes as little-endian code units).

#include "fuzz_support.h"

#include "platform/codepage.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = mirelo::platform::Cp1252ToString(bytes);
    if (text.size() != bytes.size() || mirelo::platform::StringToCp1252(text) != bytes)
        std::abort();

    const QString units = mirelo::fuzz::Utf16FromBytes(data, size);
    const QByteArray encoded = mirelo::platform::StringToCp1252(units);
    if (encoded.size() != units.size())
        std::abort();
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    std::vector<QByteArray> seeds;
    const QString texts[] = {
        QString(),
        QStringLiteral("plain ASCII text"),
        QString::fromUtf8("€ ‚ ƒ „ … † ‡ ˆ ‰ Š ‹ Œ Ž ‘ ’ “ ” • – — ˜ ™ š › œ ž Ÿ"),
        QString::fromUtf8("café naïve Ñandú ÿ ¡¿ «»"),
        QString::fromUtf8("no place: Đường ỹ 中"),
    };
    for (const QString& t : texts)
        seeds.push_back(mirelo::platform::StringToCp1252(t));
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    seeds.push_back(all);
    return seeds;
}
