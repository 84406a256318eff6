// Image-map tracker data: TTrackerModel::SetDataBuffer and LoadFromStream
// over any bytes, then what hosts do with a loaded map (hit tests, selection
// by name, drawing with a hot region, edit mode, sentences), with the checks
// that hold for every block: a refused block changes nothing, and a block our
// writer wrote reads back to the same bytes.

#include "fuzz_support.h"

#include "../../tests/exercise/tracker_builders.h"
#include "document/wave_items.h"
#include "exercise/tracker.h"
#include "graphics/dib_canvas.h"
#include "graphics/large_image.h"
#include "platform/stream.h"

#include <cstdlib>

using namespace mirelo;

namespace {

// Round trips re-encode the pictures: only for small ones.
bool SmallPictures(const TTrackerModel& model)
{
    auto pixels = [](const TLargeImage* set) { return set ? int64_t(set->Width()) * set->Height() : 0; };
    return pixels(model.Dib()) + pixels(model.BackgroundImage()) <= 512 * 512;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TTrackerModel model({ 0, 0, 40, 30 });
    model.SetUseExtentText(size % 2 == 1);
    const bool loaded = model.SetDataBuffer(bytes);
    if (!loaded && size > 0 && (model.Dib() || model.ItemCount() != 0))
        std::abort(); // a refused block leaves the (empty) model as it was
    TTrackerModel streamed({ 0, 0, 40, 30 });
    TMemoryStream stream(bytes);
    streamed.LoadFromStream(stream);
    if (!loaded)
        return 0;

    if (SmallPictures(model)) {
        const QByteArray written = model.GetDataBuffer(100);
        TTrackerModel again({ 0, 0, 40, 30 });
        if (!again.SetDataBuffer(written) || again.GetDataBuffer(100) != written || again.ItemCount() != model.ItemCount())
            std::abort();
    }
    for (int32_t i = 0; i < model.ItemCount() && i < 64; ++i) {
        const TRect& r = model.GetItem(i)->Region;
        model.FindItemAt(float(r.Left), float(r.Top));
    }
    model.SetShowHotRegion(true);
    if (model.ItemCount() > 0)
        model.SetSelText(model.GetItem(model.ItemCount() - 1)->Text());
    model.PrepareContext();
    TDibCanvas& canvas = model.DibCanvas();
    model.SetHotType(size % 3 == 0 ? TTrackerRegionType::hrFill : TTrackerRegionType::hrFrame);
    if (canvas.BeginScene()) {
        model.DrawControl(canvas);
        canvas.EndScene();
    }
    model.ChangeOrigin(50);
    if (model.ItemCount() <= 2000) {
        model.SetEditMode(true);
        if (canvas.BeginScene()) {
            model.DrawControl(canvas);
            canvas.EndScene();
        }
        model.SetEditMode(false);
    }
    TSentenceListPtr sentences = model.GetSentences();
    if (!sentences)
        std::abort();
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    fuzz::EnsureApplication();
    std::vector<QByteArray> seeds;
    const std::vector<test::TItemDef> items {
        { { 2, 2, 12, 8 }, QString::fromUtf8("Con mèo") },
        { { 10, 4, 20, 12 }, QStringLiteral("Tom#has#a cat.=has got\\has|2") },
        { { 0, 20, 8, 28 }, QStringLiteral("3:120-4500") },
        { { 0, 0, 0, 0 }, QString() },
    };
    // small pictures: every input that loads is written and read again
    auto model = test::TrackerWithItems(20, 30, items);
    model->SetScrollOrient(TTrackerOrientation::dtoHorizontal);
    model->SetBitmapScale(2);
    seeds.push_back(model->GetDataBuffer(100));

    auto picture = test::TrackerPicture(16, 12);
    const QByteArray dex = test::DexBytes(*picture);
    seeds.push_back(test::V1Block(dex, { { { 1, 2, 10, 8 }, "12:door" }, { { 0, 0, 5, 5 }, "abcdefghijklmnopqrstuvw" } }));
    QByteArray png;
    picture->Image()->Encode(png, "PNG");
    test::TV2Fields fields;
    fields.Background = png;
    fields.Picture = dex;
    fields.Form = 0;
    fields.Axis = 1;
    fields.Items = { { { 1, 1, 8, 6 }, "key" }, { { 6, 1, 14, 6 }, "key" } };
    seeds.push_back(test::V2Block(fields));
    // measure once now, so that no input pays for loading the system fonts
    TDibCanvas().TextWidth(QStringLiteral("Aa"));
    return seeds;
}
