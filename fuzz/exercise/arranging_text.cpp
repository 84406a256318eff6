// Arranging exercise texts: TExerciseArrangerModel::SetDataBuffer over any
// UTF-16 text (the input bytes as little-endian code units), then the learner's
// operations and a paint, with the checks that hold for every text.

#include "fuzz_support.h"

#include "exercise/exer_arranger.h"
#include "graphics/dib_canvas.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/clock.h"

#include <QStringList>

#include <cmath>
#include <cstdlib>

namespace {

// Lines and an optional target list, as authors write them.
QString ArrangingText(const QStringList& lines, const QString& targets)
{
    QString text = lines.join(QStringLiteral("\r\n"));
    if (!targets.isNull())
        text += QStringLiteral("\\\r\n") + targets;
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mirelo::fuzz::EnsureApplication(); // text layout and pictures
    const QString text = mirelo::fuzz::Utf16FromBytes(data, size);
    mirelo::platform::TRandom random { uint32_t(size) };
    mirelo::TExerciseArrangerModel model({ 0, 0, 200, 120 });
    model.SetRandom(&random);
    model.SetDataBuffer(text);
    const int32_t n = model.Count();
    if (n > mirelo::TExerciseArrangerModel::kMaxLines)
        std::abort();
    for (int32_t i = 0; i < n; ++i)
        if (model.GetItem(i).isEmpty() || model.GetItemData(i) < 0 || model.GetItemData(i) > n)
            std::abort();
    model.OnCreateDragger = [](mirelo::TObject*, float, float, std::unique_ptr<mirelo::TBitmap>, float) {};
    model.DoTapped(0, 50, 10);
    model.DoTapped(0, 50, 10);
    model.DoTapped(0, 50, 100);
    model.SetItemIndex(n / 2);
    model.Hint();
    mirelo::TBitmap target(200, 120);
    mirelo::TBitmapCanvas canvas(target);
    if (canvas.BeginScene()) {
        model.PaintContent(canvas, { 0, 0 }, 1, 1);
        canvas.EndScene();
    }
    const float score = model.Done();
    if (!std::isfinite(score) || score > 1)
        std::abort();
    model.Answer();
    if (model.Count() != n)
        std::abort();
    model.ReDo();
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    std::vector<QByteArray> seeds;
    const QStringList three { QStringLiteral("I get up at six."), QStringLiteral("I have breakfast."),
        QStringLiteral("I go to school.") };
    seeds.push_back(mirelo::fuzz::BytesFromUtf16(ArrangingText(three, QString())));
    seeds.push_back(mirelo::fuzz::BytesFromUtf16(ArrangingText(three, QStringLiteral("2,3,1"))));
    seeds.push_back(mirelo::fuzz::BytesFromUtf16(ArrangingText(three, QStringLiteral("3, x,,9,-1"))));
    seeds.push_back(mirelo::fuzz::BytesFromUtf16(
        ArrangingText({ QString::fromUtf8("Tôi thức dậy."), QString::fromUtf8("Tôi đi học.") }, QStringLiteral("2,2"))));
    seeds.push_back(mirelo::fuzz::BytesFromUtf16(QStringLiteral("a\n\nb\rc \r\n\\\\\\1")));
    // The system fonts load when the first text is measured: measure one now,
    // while the seeds are made, so that no input pays for it.
    mirelo::TDibCanvas().TextWidth(QStringLiteral("Aa"));
    return seeds;
}
