// Choice-list texts of answer fields: TExerciseList::SetItemText over any UTF-16
// text (the input bytes as little-endian code units), then revealing and
// checking, with the checks that hold for every text.

#include "fuzz_support.h"

#include "exercise/exercise_fields.h"

#include <QStringList>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = mirelo::fuzz::Utf16FromBytes(data, size);
    mirelo::TExerciseList list({ 0, 0, 100, 20 });
    list.SetItemText(text);
    if (list.Items().size() > mirelo::TExerciseList::kMaxItems)
        std::abort();
    // (an item that was only the accent is empty: it is still the answer)
    for (const QString& item : list.Items())
        if (item.contains(u'\\'))
            std::abort();
    // the answer is "0" or one of the items
    if (list.Answer() != QStringLiteral("0") && !list.Items().contains(list.Answer()))
        std::abort();
    list.DoAnswer();
    if (!list.Check())
        std::abort();
    list.Reset();
    list.SetText(list.Items().isEmpty() ? QString() : list.Items().first());
    list.Check();
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    std::vector<QByteArray> seeds;
    const std::vector<QStringList> lists {
        { QStringLiteral("red"), QStringLiteral("`blue"), QStringLiteral("green") },
        { QString::fromUtf8("`xanh"), QString::fromUtf8("đỏ"), QString::fromUtf8("vàng") },
        { QStringLiteral("no answer"), QStringLiteral("at all") },
        { QStringLiteral("`"), QStringLiteral("`two"), QString() },
    };
    for (const QStringList& items : lists)
        seeds.push_back(mirelo::fuzz::BytesFromUtf16(items.join(u'\\')));
    return seeds;
}
