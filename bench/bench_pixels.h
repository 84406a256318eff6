#pragma once

// Pixels of the drawing benchmarks: a checksum of every pixel of a surface
// (our bitmap or the reference's QImage, both premultiplied ARGB32), for
// RecordResult, and a count of the pixels where the two sides differ.

#include "bench_support.h"

#include "platform/bitmap.h"

#include <QImage>

#include <cstdint>

namespace mirelo::bench {

inline uint64_t ImageChecksum(const QImage& image)
{
    TChecksum sum;
    for (int y = 0; y < image.height(); ++y)
        sum.Add(image.constScanLine(y), size_t(image.width()) * 4);
    return sum.Value;
}

inline uint64_t BitmapChecksum(const TBitmap& bitmap)
{
    TChecksum sum;
    for (int y = 0; y < bitmap.Height(); ++y)
        sum.Add(bitmap.ScanLine(y), size_t(bitmap.Width()) * 4);
    return sum.Value;
}

// The pixels the reference inked (alpha not 0) and those where the two
// sides differ, over the reference's size.
struct TPixelDifference {
    int Drawn = 0;
    int Differ = 0;
};

inline TPixelDifference ComparePixels(const TBitmap& ours, const QImage& reference)
{
    TPixelDifference d;
    for (int y = 0; y < reference.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
        for (int x = 0; x < reference.width(); ++x) {
            d.Differ += ours.ScanLine(y)[x] != line[x];
            d.Drawn += qAlpha(line[x]) != 0;
        }
    }
    return d;
}

} // namespace mirelo::bench
