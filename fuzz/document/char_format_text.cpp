// The text form of character formats (the input as UTF-16 text), read and
// written again with the format's descriptions.

#include "fuzz_support.h"

#include "../../tests/document/doc_builders.h"

using namespace mirelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto item = TFontItem::InitFromText(fuzz::Utf16FromBytes(data, size));
    (void)item->ToText();
    (void)item->Description();
    (void)item->EnglishDescription();
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    std::vector<QByteArray> seeds;
    TCharFormat f = test::CharFormat(QStringLiteral("Arial-Narrow"), 12, 3, 0xA05000);
    f.ftUnderline = 13;
    f.ftStrikethrough = 2;
    f.ftShadow = 2;
    f.ftScript = -1;
    seeds.push_back(fuzz::BytesFromUtf16(TFontItem(f).ToText()));
    seeds.push_back(fuzz::BytesFromUtf16(TFontItem(test::CharFormat(QStringLiteral("Times New Roman"), 14)).ToText()));
    seeds.push_back(fuzz::BytesFromUtf16(QStringLiteral("Font( Fontname : Ä ; Height:x;Color:#0a;;:;NoColon)")));
    return seeds;
}
