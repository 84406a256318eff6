// The string list's texts: ParseExpression (its Expression property) and
// SetDataText (its DataText property) over any UTF-16 text (the input bytes as
// little-endian code units). Every token is a non-empty text with a datum of
// 0 to 6 and the last one is selected; the items DataText gives read back into
// the same items; and the first character, used as the separator, cuts the
// text without ever making an item that holds it.

#include "fuzz_support.h"

#include "objects/vx_string_list.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = mirelo::fuzz::Utf16FromBytes(data, size);
    mirelo::TVXStringList list;
    list.ParseExpression(text);
    for (int32_t i = 0; i < list.Count(); ++i) {
        const int32_t datum = list.GetItemData(i);
        if (list.GetItemText(i).isEmpty() || datum < 0 || datum > 6)
            std::abort();
    }
    if (list.FSelIndex != list.Count() - 1)
        std::abort();

    list.FSepChar.clear();
    list.SetDataText(text);
    const QStringList items = list.Items();
    list.SetDataText(list.DataText());
    if (list.Items() != items)
        std::abort();
    if (!text.isEmpty()) {
        list.FSepChar = text.left(1);
        list.SetDataText(text);
        for (const QString& item : list.Items()) {
            if (item.contains(list.FSepChar))
                std::abort();
        }
    }
    list.DeleteItem(0);
    list.InsertItem(text, 1, list.Count());
    list.Clear();
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    using mirelo::fuzz::BytesFromUtf16;
    std::vector<QByteArray> seeds;
    for (const char* text : {"2x+3/4=y", "12 34", "(a b)", "2[ab]", "/2", "x^2~-1*3:4", "[a+b (c)]d", "[open",
                             "|a|b|c", "one\r\ntwo\nthree\rfour\r\n", "1,5.2=3.0/4.5"})
        seeds.push_back(BytesFromUtf16(QString::fromLatin1(text)));
    seeds.push_back(BytesFromUtf16(QString::fromUtf8("\u0663\u0664x=[căn bậc hai]")));
    return seeds;
}
