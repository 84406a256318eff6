// Gap-filling texts: TExerFillingModel::SetDataText over any UTF-16 text (the
// input bytes as little-endian code units) in every style, laid out into its
// picture pages, drawn, filled in, scored and revealed.

#include "fuzz_support.h"

#include "exercise/exer_filling.h"
#include "graphics/dib_canvas.h"
#include "graphics/large_image.h"

#include <cmath>
#include <cstdlib>

using namespace mirelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    const QString text = fuzz::Utf16FromBytes(data, size);
    const auto style = TExerciseFillingType(size % 7);
    TExerFillingModel m({ 0, 0, 180, 120 });
    m.SetStyle(style);
    m.SetDataText(text);
    if (m.ItemCount() > 2 * TExerFillingModel::kMaxBlanks)
        std::abort();
    // Filling in lays the text out (one layout for the whole run).
    m.SetEditContents(QStringLiteral("a\r\nb\r\nc"));
    m.PrepareContext();
    TDibCanvas& canvas = m.DibCanvas();
    if (canvas.BeginScene()) {
        canvas.Clear();
        m.DrawControl(canvas);
        canvas.EndScene();
    }
    for (int32_t i = 0; i < m.ItemCount() && i < 6; ++i) {
        const TRect& r = m.GetItem(i)->frRegion;
        m.MouseDown(0, float(r.Left) + 1, float(r.Top) + 1 - m.Origin().Y);
        m.MouseUp(0, float(r.Left) + 1, float(r.Top) + 1 - m.Origin().Y);
    }
    m.Hint();
    const float score = m.Done();
    if (!std::isfinite(score) || score < 0 || score > 1)
        std::abort();
    m.Answer();
    m.GetEditContents();
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    fuzz::EnsureApplication();
    std::vector<QByteArray> seeds;
    for (const char* text : {
             "I #am# a pupil. She #is\\'s# my friend.",
             "~1.~ `Title` [Bold] (note) {under} _italic_ |bar\r\n~2.~\tTab #blank#.",
             "The sun #x# is hot.\r\nFish # # fly.\r\n#X# #y#",
             "#unclosed",
             "Tôi #đi# học. Em #ăn\\uống# cơm.",
         })
        seeds.push_back(fuzz::BytesFromUtf16(QString::fromUtf8(text)));
    QString lines;
    // More lines than one page holds.
    for (int i = 0; i < 90; ++i)
        lines += QStringLiteral("%1 #a# b\r").arg(i);
    seeds.push_back(fuzz::BytesFromUtf16(lines));
    // The system fonts load when the first text is measured: measure one now.
    TDibCanvas().TextWidth(QStringLiteral("Aa"));
    return seeds;
}
