// Strip sets: read from memory and from a stream, then drawn.

#include "fuzz_support.h"

#include "graphics/large_image.h"
#include "platform/bitmap.h"
#include "platform/byte_reader.h"
#include "platform/canvas.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

using namespace mirelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    TLargeImage set(16);
    TByteReader r(data, size);
    // Only a set whose buffer read returns a positive result is drawn, with its full width and
    // height mapped onto a 64 x 64 recording canvas.
    if (set.LoadFromBuffer(r) > 0) {
        TRecordingCanvas canvas(64, 64);
        set.Draw(canvas, TRectF { 0, 0, float(set.Width()), float(set.Height()) }, TRectF { 0, 0, 64, 64 }, 1);
    }
    TMemoryStream s(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    // The stream read reuses the set that the buffer read filled.
    set.LoadFromStream(s);
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    fuzz::EnsureApplication();
    TBitmap bm(20, 6);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 20; ++x)
            bm.ScanLine(y)[x] = y == 0 ? 0x80402010u : 0xFF000000u | uint32_t(x * 12) << 8 | uint32_t(y * 40);
    std::vector<QByteArray> seeds;
    // The first seed is an empty set saved as is.
    TLargeImage empty(8);
    QByteArray bytes;
    empty.SaveToBuffer(bytes, 100);
    seeds.push_back(bytes);
    TLargeImage set(8);
    set.SplitFromBitmap(bm);
    // The split set is saved at two qualities, giving two seeds.
    for (uint16_t quality : { 100, 70 }) {
        bytes.clear();
        set.SaveToBuffer(bytes, quality);
        seeds.push_back(bytes);
    }
    return seeds;
}
