#pragma once

// Pictures with known pixels for the picture-object tests.

#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"

#include <functional>
#include <memory>

namespace mirelo::test {

// A premultiplied pixel from straight alpha and colour.
inline uint32_t Premul(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
}

inline std::unique_ptr<TBitmap> MakeBitmap(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& pixel)
{
    auto bm = std::make_unique<TBitmap>(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            bm->ScanLine(y)[x] = pixel(x, y);
    return bm;
}

// A picture object owning a bitmap of the given pixels.
inline std::unique_ptr<TDibObject> MakeDib(
    int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& pixel, bool useAlphaBuffer = false)
{
    auto dib = std::make_unique<TDibObject>(useAlphaBuffer);
    dib->AssignBitmap(MakeBitmap(w, h, pixel));
    return dib;
}

// Opaque colours that vary over the picture (smooth, so JPEG keeps them close).
inline uint32_t Gradient(int32_t x, int32_t y)
{
    return 0xFF000000u | uint32_t((x * 4) & 0xFF) << 16 | uint32_t((y * 4) & 0xFF) << 8 | 0x40;
}

// A picture with opaque, translucent and transparent pixels.
inline uint32_t Mixed(int32_t x, int32_t y)
{
    if (x < 4)
        return 0;
    if (y < 4)
        return Premul(uint32_t((x * 37 + 10) % 255), 200, 100, 50);
    return Gradient(x, y);
}

inline bool SamePixels(const TBitmap& a, const TBitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t x = 0; x < a.Width(); ++x)
            if (a.ScanLine(y)[x] != b.ScanLine(y)[x])
                return false;
    return true;
}

} // namespace mirelo::test
