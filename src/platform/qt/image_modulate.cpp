/*
 * Tints pictures by multiplying each premultiplied pixel, channel by channel, with a premultiplied
 * colour, and keeps recent results in a process-wide cache. ModulatedImage first checks the entry
 * of the previous hit, then scans all entries, and otherwise builds a new picture with
 * ModulateImage. Before storing it, least recently used entries (by a logical clock bumped on
 * every call) are dropped until both the entry limit and the byte limit allow it. Bytes is the sum
 * of the cached pictures' sizes and is updated on every insert and erase.
 */
#include "platform/qt/image_modulate.h"

#include <QColor>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace mirelo::platform {

namespace {

// v * m / 255, rounded, for v and m in 0..255.
inline uint32_t MulDiv255(uint32_t v, uint32_t m)
{
    // Rounded division by 255 without a divide: v=m=255 gives t=65153, t>>8=254, and
    // (65153+254)>>8=255; v=m=128 gives 64 (exactly 64.25).
    const uint32_t t = v * m + 128;
    return (t + (t >> 8)) >> 8;
}

struct TCacheEntry {
    qint64 Key = 0;
    TAlphaColor Color = 0;
    QImage Image;
    uint64_t LastUse = 0;
};

struct TCache {
    std::vector<TCacheEntry> Entries;
    uint64_t Clock = 0;
    size_t Bytes = 0;
    size_t Last = SIZE_MAX; // the entry of the previous hit
};

TCache& Cache()
{
    static TCache cache;
    return cache;
}

size_t ImageBytes(const QImage& image) { return size_t(image.sizeInBytes()); }

} // namespace

QImage ModulateImage(const QImage& source, TAlphaColor color)
{
    QImage src = source.format() == QImage::Format_ARGB32_Premultiplied
        ? source
        : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A null source, or one that fails to convert, gives a null picture.
    if (src.isNull())
        return {};
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return {};
    // The colour premultiplied too, so that the result stays a valid premultiplied pixel.
    const QRgb m = qPremultiply(color);
    const uint32_t ma = qAlpha(m), mr = qRed(m), mg = qGreen(m), mb = qBlue(m);
    const int w = src.width();
    for (int y = 0; y < src.height(); ++y) {
        const uint32_t* s = reinterpret_cast<const uint32_t*>(src.constScanLine(y));
        uint32_t* d = reinterpret_cast<uint32_t*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const uint32_t p = s[x];
            // Fully transparent pixels stay 0 whatever the colour, and the arithmetic is skipped
            // for them.
            if (p == 0) {
                d[x] = 0;
                continue;
            }
            // Each channel is scaled by the matching colour channel and packed back in the same
            // ARGB order.
            d[x] = MulDiv255(p >> 24, ma) << 24 | MulDiv255((p >> 16) & 0xFF, mr) << 16
                | MulDiv255((p >> 8) & 0xFF, mg) << 8 | MulDiv255(p & 0xFF, mb);
        }
    }
    return out;
}

const QImage& ModulatedImage(const QImage& source, TAlphaColor color)
{
    TCache& cache = Cache();
    const qint64 key = source.cacheKey();
    ++cache.Clock;
    // Fast path: repeated draws with the same picture and colour skip the scan.
    if (cache.Last < cache.Entries.size()) {
        TCacheEntry& e = cache.Entries[cache.Last];
        if (e.Key == key && e.Color == color) {
            e.LastUse = cache.Clock;
            return e.Image;
        }
    }
    for (size_t i = 0; i < cache.Entries.size(); ++i) {
        TCacheEntry& e = cache.Entries[i];
        if (e.Key == key && e.Color == color) {
            e.LastUse = cache.Clock;
            cache.Last = i;
            return e.Image;
        }
    }
    TCacheEntry fresh;
    fresh.Key = key;
    fresh.Color = color;
    fresh.Image = ModulateImage(source, color);
    fresh.LastUse = cache.Clock;
    const size_t bytes = ImageBytes(fresh.Image);
    // Make room: drop the least recently used entries.
    while (!cache.Entries.empty()
        && (cache.Entries.size() >= kModulateCacheEntries || cache.Bytes + bytes > kModulateCacheBytes)) {
        auto oldest = std::min_element(cache.Entries.begin(), cache.Entries.end(),
            [](const TCacheEntry& a, const TCacheEntry& b) { return a.LastUse < b.LastUse; });
        cache.Bytes -= ImageBytes(oldest->Image);
        cache.Entries.erase(oldest);
    }
    cache.Bytes += bytes;
    cache.Entries.push_back(std::move(fresh));
    cache.Last = cache.Entries.size() - 1;
    // Any later call may push to or erase from the vector, which moves entries, so the reference
    // must not be kept past the next call.
    return cache.Entries.back().Image;
}

void ClearModulatedImageCache()
{
    TCache& cache = Cache();
    cache.Entries.clear();
    cache.Bytes = 0;
    // Resetting Last keeps the fast path from indexing an entry that no longer exists.
    cache.Last = SIZE_MAX;
}

} // namespace mirelo::platform
