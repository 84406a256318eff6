// Picture-matching data: TExerPicMatchModel::SetDataBuffer over any bytes; a
// refused block must leave the exercise as it was, and a taken one is dragged
// about, scored, written again and read back.

#include "fuzz_support.h"

#include "exercise/exer_pic_matcher.h"
#include "platform/byte_reader.h"
#include "worksheet_seeds.h"

#include <cstdlib>

using namespace mirelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    // One button labelled "before" is added first, so a refused block can be checked for leaving
    // it alone.
    TExerPicMatchModel m({ 0, 0, 120, 100 });
    m.AddButton(nullptr, 1, 2, QStringLiteral("before"));
    if (!m.SetDataBuffer(data, size)) {
        // After a refusal the model must still hold exactly that one button with its text; an
        // empty input is exempt from the check.
        if (size > 0 && (m.ButtonCount() != 1 || m.GetButton(0)->Text() != QStringLiteral("before")))
            std::abort();
        return 0;
    }
    // At most eight buttons, each pressed one unit inside its top-left corner in view coordinates
    // (top minus the origin's Y), then dragged 37 right and 23 down.
    for (int32_t i = 0; i < m.ButtonCount() && i < 8; ++i) {
        const TRect r = m.GetButton(i)->Region();
        const float x = float(r.Left) + 1;
        const float y = float(r.Top) + 1 - m.Origin().Y;
        m.MouseDown(0, x, y);
        m.MouseMove(0, x + 37, y + 23);
        m.MouseUp(0, x + 37, y + 23);
    }
    fuzz::Exercise(m);
    // A non-empty buffer written again must be accepted by a fresh model and give the same button
    // count.
    const QByteArray again = m.GetDataBuffer(100);
    if (!again.isEmpty()) {
        TExerPicMatchModel copy({ 0, 0, 120, 100 });
        if (!copy.SetDataBuffer(again) || copy.ButtonCount() != m.ButtonCount())
            std::abort();
    }
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    fuzz::EnsureApplication();
    std::vector<QByteArray> seeds;
    TExerPicMatchModel m({ 0, 0, 120, 100 });
    m.SetPicture(fuzz::SeedPicture(120, 160, TExerPicMatchModel::kStripLimit));
    m.AddItem({ 60, 10, 100, 30 }, QStringLiteral("sun"), TExerComplexItemType::diSpace, 0);
    m.AddItem({ 60, 40, 100, 60 }, QStringLiteral("mặt trăng"), TExerComplexItemType::diSpace, 0);
    m.AddItem({ 60, 70, 100, 90 }, QString(), TExerComplexItemType::diSpace, 0);
    // The first seed has a picture and three items but no buttons.
    seeds.push_back(m.GetDataBuffer(100));
    m.AddButton(nullptr, 4, 10, QStringLiteral("sun"));
    m.AddButton(fuzz::SeedButtonPicture(), 4, 40, QStringLiteral("mặt trăng"));
    fuzz::AddSeedItems(m);
    // The second seed adds two buttons, one of them with a picture, and the shared seed items.
    const QByteArray full = m.GetDataBuffer(100);
    seeds.push_back(full);
    // Version 2: the short button records.
    QByteArray old;
    TByteWriter w(old);
    TByteReader r(full);
    // The header fields are read back from the full buffer: 10 bytes skipped, then one U32 and
    // four U16 values.
    r.Skip(10);
    TExerDataHeader head;
    head.Size10 = r.U32();
    head.ItemCount = r.U16();
    head.ButtonCount = r.U16();
    head.Strips = r.U16();
    head.Scale = r.U16();
    // The header is rewritten under the "KRVPM" tag with the values just read.
    WriteExerDataHeader(w, "KRVPM", head);
    // The Size10 block starts at offset 22: 10 skipped, plus 4 for the U32, plus 4 × 2 for the U16
    // values.
    w.Bytes(full.mid(22, qsizetype(head.Size10)));
    for (int32_t i = 0; i < m.ItemCount(); ++i)
        m.GetItem(i)->WriteToBuffer(w);
    // The buttons are saved with the flag set to true, which gives the short records.
    for (int32_t i = 0; i < m.ButtonCount(); ++i)
        m.GetButton(i)->SaveToBuffer(w, true);
    seeds.push_back(old);
    return seeds;
}
