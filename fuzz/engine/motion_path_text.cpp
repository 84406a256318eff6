// Point texts of path movers: TPathItemList::SetItemsFromText over any UTF-16
// text (the input bytes as little-endian code units), then the list's own text
// read back, which must give as many points.

#include "fuzz_support.h"

#include "engine/vx_path.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = mirelo::fuzz::Utf16FromBytes(data, size);
    mirelo::TPathItemList list;
    list.SetItemsFromText(text);
    if (list.Count() > text.size())
        std::abort();
    mirelo::TPathItemList again;
    again.SetItemsFromText(list.ToText());
    if (again.Count() != list.Count())
        std::abort();
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    std::vector<QByteArray> seeds;
    mirelo::TPathItemList list;
    seeds.push_back(mirelo::fuzz::BytesFromUtf16(list.ToText()));
    list.Add(mirelo::TPathItem::Create(10, 20, 0));
    list.Add(mirelo::TPathItem::Create(30, 40, 90));
    seeds.push_back(mirelo::fuzz::BytesFromUtf16(list.ToText()));
    list.Add(mirelo::TPathItem::Create(-1.5f, 3e12f, 359.99f));
    seeds.push_back(mirelo::fuzz::BytesFromUtf16(list.ToText()));
    mirelo::TVXPathObject path;
    path.CreateSineLine(0, 0, 40, 30, 6, 3, 2);
    mirelo::TPathItemList sine;
    path.CopyToPathMover(&sine);
    seeds.push_back(mirelo::fuzz::BytesFromUtf16(sine.ToText()));
    // Pieces without a colon, with one colon, blanks and line breaks.
    seeds.push_back(mirelo::fuzz::BytesFromUtf16(QStringLiteral("1,5:2:0, 7 : 8 ,\r\n1.5:2.5\tx:y:z")));
    return seeds;
}
