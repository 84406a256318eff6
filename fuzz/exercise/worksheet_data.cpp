// Picture worksheet data: TExerComplexModel::SetDataBuffer over any bytes; a
// refused block must leave the worksheet as it was, and a taken one must be
// written again and read back.

#include "fuzz_support.h"

#include "exercise/exer_complex.h"
#include "graphics/vx_dib_obj.h"
#include "platform/byte_reader.h"
#include "worksheet_seeds.h"

#include <cstdlib>

using namespace mirelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    TExerComplexModel m({ 0, 0, 120, 100 });
    m.AddItem({ 0, 0, 5, 5 }, QStringLiteral("before"), TExerComplexItemType::diSpace, 0);
    if (!m.SetDataBuffer(data, size)) {
        if (size > 0 && (m.ItemCount() != 1 || m.GetItem(0)->frText != QStringLiteral("before")))
            std::abort();
        return 0;
    }
    fuzz::Exercise(m);
    const QByteArray again = m.GetDataBuffer(100);
    if (!again.isEmpty()) {
        TExerComplexModel copy({ 0, 0, 120, 100 });
        if (!copy.SetDataBuffer(again) || copy.ItemCount() != m.ItemCount())
            std::abort();
    }
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    fuzz::EnsureApplication();
    std::vector<QByteArray> seeds;
    TExerComplexModel m({ 0, 0, 120, 100 });
    m.Font().SetFamily(QStringLiteral("Liberation Sans"));
    m.SetPicture(fuzz::SeedPicture(100, 300, TExerComplexModel::kStripLimit));
    seeds.push_back(m.GetDataBuffer(100)); // no items
    fuzz::AddSeedItems(m);
    QByteArray full = m.GetDataBuffer(100);
    seeds.push_back(full);
    full.replace(0, 5, "WQXDF");
    seeds.push_back(full);
    // Strips of 40 pixels, at JPEG quality.
    TExerComplexModel strips({ 0, 0, 120, 100 });
    strips.SetPicture(fuzz::SeedPicture(30, 130, 40));
    strips.AddItem({ 1, 1, 20, 20 }, QStringLiteral("a"), TExerComplexItemType::diEdit, 0);
    seeds.push_back(strips.GetDataBuffer(70));
    // The old form: the picture one DEX block.
    QByteArray dexForm;
    TByteWriter w(dexForm);
    w.Bytes("KRVDF\0", 6);
    w.U32(0);
    w.U32(0);
    w.U16(1);
    w.U8(0);
    w.U16(12);
    w.U16(0);
    w.U8(0);
    w.U8(2);
    fuzz::SeedButtonPicture()->SaveDexToBuffer(dexForm, 100);
    w.U8(uint8_t(TExerComplexItemType::diSpace));
    for (int32_t v : { 50, 80, 10, 20, 0 })
        w.I32(v);
    w.U16(0);
    seeds.push_back(dexForm);
    return seeds;
}
