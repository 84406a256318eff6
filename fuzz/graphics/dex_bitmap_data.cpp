// The form property "Data" of a picture holder: one DEX block read into a
// TDEXBitmap (as a form reads it into a TDEXImage), then used the way buttons
// and exercise controls use it: sizes, frame draws, fitted and mirrored draws
// on a recording canvas, and the block written back and read again.

#include "fuzz_support.h"

#include "graphics/dex_ctrls.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

#include <algorithm>

using namespace mirelo;

namespace {

void Use(TDEXImage& image)
{
    TDEXBitmap& holder = image.DEXBitmap();
    (void)holder.Empty();
    (void)holder.Width();
    (void)holder.Height();
    (void)holder.FrameWidth();
    (void)holder.AlphaValue(1, 1);
    const int32_t frames = holder.FrameCount();
    TRecordingCanvas canvas(64, 64);
    for (int32_t i = -1; i <= std::min(frames, 4); ++i) {
        holder.DrawFrame(canvas, 1, 2, i, 0.5f, 1.5f);
        holder.DrawFrameAbsolute(canvas, TPointF { 3, 4 }, i, 1, 2);
        image.DrawInRect(canvas, TRectF { 0, 0, 32, 24 }, 100, i);
        image.DrawInRect(canvas, TRectF { 4, 4, 20, 30 }, 50, i, 0, 0);
        image.Draw(canvas, 2, 3, i, 1, 0.5f);
    }
    holder.Draw(canvas, 0, 0);
    holder.StretchDraw(canvas, TRect { 0, 0, 10, 10 });
    (void)image.Width();
    (void)image.Height();
    (void)image.FrameWidth();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    TDEXImage image;
    image.SetCount(3); // a form sets Count before the picture arrives
    TMemoryStream in(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    try {
        image.DEXBitmap().ReadData(in);
    } catch (const Exception&) {
    }
    Use(image);
    image.SetScale(2);
    Use(image);
    if (!image.DEXBitmap().HasData())
        return 0;
    TMemoryStream out;
    try {
        image.DEXBitmap().WriteData(out);
    } catch (const Exception&) {
        return 0;
    }
    out.Seek(0, TSeekOrigin::Beginning);
    TDEXBitmap back;
    try {
        back.ReadData(out);
    } catch (const Exception&) {
    }
    (void)back.Width();
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    fuzz::EnsureApplication();
    auto bm = std::make_unique<TBitmap>(12, 6);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 12; ++x)
            bm->ScanLine(y)[x] = x < 2 ? 0x40202020u : 0xFF000000u | uint32_t(x * 20) << 16 | uint32_t(y * 40);
    TDibObject dib;
    dib.AssignBitmap(std::move(bm));
    std::vector<QByteArray> seeds;
    QByteArray png, jpeg, framed, outside;
    dib.SaveDexToBuffer(png, 100);
    dib.SaveDexToBuffer(jpeg, 80);
    dib.SetFrameDimension(6, 6);
    dib.AddFrameInfo({ 0, 0 }, { 1, 1 }, { 4, 4 }, { 6, 6 }, QStringLiteral("a"));
    dib.AddFrameInfo({ 6, 0 }, {}, { 6, 6 }, { 6, 6 }, {});
    dib.AddFrameInfo({ 8, 2 }, { 0, 1 }, { 4, 4 }, { 0, 6 }, QStringLiteral("no width"));
    dib.SaveDexToBuffer(framed, 100);
    // Entries that reach past the sheet, and a cell of zero height.
    dib.SetFrameDimension(6, 0);
    dib.AddFrameInfo({ 10, 4 }, { -3, 2 }, { 9, 9 }, { 6, 6 }, {});
    dib.AddFrameInfo({ 100, 100 }, {}, { 2, 2 }, { 2, 2 }, {});
    dib.SaveDexToBuffer(outside, 100);
    seeds.push_back(png);
    seeds.push_back(jpeg);
    seeds.push_back(framed);
    seeds.push_back(outside);
    seeds.push_back(png + framed); // a second block after the first
    return seeds;
}
