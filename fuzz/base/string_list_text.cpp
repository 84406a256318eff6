// Texts of data string lists: TDataStringList::SetText over any UTF-16 text (the
// input bytes as little-endian code units), then sorting and searching the
// lines it made, with the checks that hold for every text.

#include "fuzz_support.h"

#include "base/data_string_list.h"

#include <QStringList>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mirelo::fuzz::EnsureApplication(); // the collation of the sort
    const QString text = mirelo::fuzz::Utf16FromBytes(data, size);
    mirelo::TDataStringList list;
    list.SetText(text);
    if (list.Count() > text.size())
        std::abort();
    for (int32_t i = 0; i < list.Count(); ++i) {
        const QString item = list.GetItems(i);
        if (item.contains(u'\r') || item.contains(u'\n'))
            std::abort();
    }
    // The text of the lines reads back into the same lines, except the empty
    // lines that lead (the text keeps no trace of them) and one empty last line
    // (its line break ends the text).
    QStringList expected;
    for (int32_t i = 0; i < list.Count(); ++i) {
        if (!expected.isEmpty() || !list.GetItems(i).isEmpty())
            expected.append(list.GetItems(i));
    }
    if (!expected.isEmpty() && expected.last().isEmpty())
        expected.removeLast();
    mirelo::TDataStringList again;
    again.SetText(list.GetText());
    if (again.Count() != expected.size())
        std::abort();
    for (int32_t i = 0; i < again.Count(); ++i) {
        if (again.GetItems(i) != expected[i])
            std::abort();
    }
    list.Sort();
    int32_t index = 0;
    if (list.Count() > 0)
        list.Find(list.GetItems(list.Count() / 2), index);
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    std::vector<QByteArray> seeds;
    const std::vector<QStringList> lists = {
        {},
        { QStringLiteral("one") },
        { QString(), QString(), QStringLiteral("after two empty lines"), QString() },
        { QString::fromUtf8("Đường"), QString::fromUtf8("đường"), QStringLiteral("Apple"), QStringLiteral("apple"),
            QString::fromUtf8("Ỹ") },
        { QStringLiteral("tab\there"), QStringLiteral("  spaces  "), QString(QChar(0)) },
    };
    for (const QStringList& items : lists) {
        mirelo::TDataStringList list;
        for (const QString& item : items)
            list.Add(item);
        seeds.push_back(mirelo::fuzz::BytesFromUtf16(list.GetText()));
    }
    seeds.push_back(mirelo::fuzz::BytesFromUtf16(QStringLiteral("a\rb\nc\r\n\r\nd\n\re")));
    return seeds;
}
