// DEX blocks: read blocks back to back from memory and from a stream, then use
// what was read the way scene objects do.

#include "fuzz_support.h"

#include "../../tests/graphics/dex_builders.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/byte_reader.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

using namespace mirelo;

namespace {

// Probes a loaded picture the way scene objects do. Frames run from -1 through one past
// min(FrameCount, 4), so invalid indices at both ends are fed too; for FrameCount 2 that is f =
// -1, 0, 1, 2. Each time PosInFrame maps (1, 1) into the sheet, AlphaAt reads the pixel it lands
// on.
void Use(const TDibObject& dib)
{
    TPoint des;
    for (int32_t f = -1; f < std::min(dib.FrameCount(), 4) + 1; ++f)
        if (dib.PosInFrame({ 1, 1 }, f, 2, false, -1, 1, des))
            dib.AlphaAt(des.X, des.Y);
    // On an empty picture this reads (-1, -1).
    dib.AlphaAt(dib.Width() - 1, dib.Height() - 1);
    // GetFrameInfo returns null when there is no first frame entry, which the check covers.
    if (const TDexFrameItem* e = dib.GetFrameInfo(0))
        (void)e->Name.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    // The reader moves past each block it reads, so up to four blocks are taken back to back from
    // one input; a false return or an exception ends the walk.
    TByteReader r(data, size);
    for (int i = 0; i < 4 && !r.AtEnd(); ++i) {
        // The constructor argument alternates between blocks, so both settings are loaded.
        TDibObject dib(i % 2 == 0);
        try {
            if (!dib.LoadFromBuffer(r))
                break;
        } catch (const Exception&) {
            break;
        }
        Use(dib);
    }
    // The same bytes again through the stream reader, which stops once Position reaches Size.
    TMemoryStream s(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (int i = 0; i < 4 && s.Position() < s.Size(); ++i) {
        TDibObject dib(true);
        try {
            if (!dib.LoadFromStream(s))
                break;
        } catch (const Exception&) {
            break;
        }
        Use(dib);
    }
    // A device-independent bitmap in memory.
    TDibObject dib;
    try {
        // AssignDib takes a 32-bit length, so the size is clamped to UINT32_MAX.
        dib.AssignDib(data, uint32_t(std::min<size_t>(size, UINT32_MAX)));
    } catch (const Exception&) {
    }
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    fuzz::EnsureApplication();
    // An 8 x 6 sheet whose two left columns have top byte 0x40 and the rest 0xFF, so the alpha
    // path has something to read.
    auto bm = std::make_unique<TBitmap>(8, 6);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x)
            bm->ScanLine(y)[x] = x < 2 ? 0x40202020u : 0xFF000000u | uint32_t(x * 30) << 16 | uint32_t(y * 40);
    TDibObject dib(true);
    dib.AssignBitmap(std::move(bm));
    std::vector<QByteArray> seeds;
    QByteArray png, jpeg, framed;
    dib.SaveDexToBuffer(png, 100);
    dib.SaveDexToBuffer(jpeg, 80);
    dib.AddFrameInfo({ 0, 0 }, { 1, 1 }, { 4, 4 }, { 6, 6 }, QStringLiteral("a"));
    dib.AddFrameInfo({ 4, 0 }, {}, { 4, 6 }, { 4, 6 }, {});
    // Saved after two frame entries, so this block carries frame information.
    dib.SaveDexToBuffer(framed, 60);
    seeds.push_back(png);
    seeds.push_back(jpeg);
    seeds.push_back(framed);
    auto colour = [](int32_t x, int32_t y) { return uint32_t(x * 50) << 16 | uint32_t(y * 60); };
    auto alpha = [](int32_t x, int32_t y) { return uint8_t(x * 60 + y); };
    const QByteArray dib24 = test::Dib24(4, 3, colour);
    const QByteArray plane = test::Dib8Plane(4, 3, alpha);
    // The same 24-bit picture and 8-bit plane in the older block layout, under two header values.
    seeds.push_back(test::OldDexBlock(0x00010000, dib24, plane));
    seeds.push_back(test::OldDexBlock(0x00020000, dib24, plane));
    // Three blocks in a row, so the loops above get past the first.
    seeds.push_back(png + framed + test::OldDexBlock(0x00020000, dib24, plane));
    // A bare bitmap for AssignDib.
    seeds.push_back(dib24);
    return seeds;
}
