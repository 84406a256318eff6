#pragma once

// TBitmap: a picture in memory, premultiplied 32-bit ARGB (bytes blue, green,
// red, alpha in memory). The Qt picture behind it is reached only by the
// platform's backends (platform/qt/qt_access.h).

#include "platform/types.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace mirelo {

// Channels of a TAlphaColor (straight or premultiplied).
constexpr uint32_t AlphaOf(TAlphaColor c) { return c >> 24; }
constexpr uint32_t RedOf(TAlphaColor c) { return (c >> 16) & 0xFF; }
constexpr uint32_t GreenOf(TAlphaColor c) { return (c >> 8) & 0xFF; }
constexpr uint32_t BlueOf(TAlphaColor c) { return c & 0xFF; }
// Channels 0..255 each.
constexpr TAlphaColor MakeAlphaColor(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha)
{
    return ((alpha & 0xFF) << 24) | ((red & 0xFF) << 16) | ((green & 0xFF) << 8) | (blue & 0xFF);
}
// A straight colour premultiplied by its alpha, each channel rounded to nearest
// (the pixels a bitmap stores).
constexpr TAlphaColor PremultiplyColor(TAlphaColor c)
{
    const uint32_t a = AlphaOf(c);
    auto scale = [a](uint32_t channel) {
        const uint32_t t = channel * a;
        return (t + (t >> 8) + 0x80) >> 8;
    };
    return MakeAlphaColor(scale(RedOf(c)), scale(GreenOf(c)), scale(BlueOf(c)), a);
}

// Bitmaps are values: copies are cheap until one of them is written to.
class TBitmap {
public:
    TBitmap();
    TBitmap(int32_t width, int32_t height);
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);
    TBitmap(TBitmap&& other) noexcept;
    TBitmap& operator=(TBitmap&& other) noexcept;
    ~TBitmap();

    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    bool IsEmpty() const { return FWidth == 0 || FHeight == 0; }

    // Resizes to the given size, every pixel transparent. Sizes outside
    // 0..kMaxDimension give an empty bitmap.
    void SetSize(int32_t width, int32_t height);
    void Clear(TAlphaColor color);

    // Row y of premultiplied pixels; y must be within 0..Height()-1.
    uint32_t* ScanLine(int32_t y);
    const uint32_t* ScanLine(int32_t y) const;
    // Bytes from one row to the next.
    int64_t Pitch() const;
    // The premultiplied pixel at (x, y), or 0 outside the picture.
    uint32_t Pixel(int32_t x, int32_t y) const;

    // A copy of the width x height pixels from (left, top); pixels outside the
    // picture come out transparent. Empty when width or height is not positive.
    TBitmap Copy(int32_t left, int32_t top, int32_t width, int32_t height) const;
    // The picture with every colour made opaque: the colour before
    // premultiplication, alpha 255 (what a format without alpha stores).
    TBitmap OpaqueCopy() const;
    // Row y (0..Height()-1) with straight alpha: Width() values in the
    // TAlphaColor layout, colours divided by their alpha.
    void StraightRow(int32_t y, uint32_t* out) const;
    // True when both have the same size and the same pixels.
    bool SamePixels(const TBitmap& other) const;

    // Encodes the picture in a codec format ("PNG", "JPG", "BMP"); quality 0..100
    // or -1 for the codec's default. False when the codec fails.
    bool Encode(QByteArray& out, const char* format, int quality = -1) const;
    // Decodes any format the codecs know; false (and the bitmap unchanged) when
    // the data is not a picture or larger than the caps below.
    bool Decode(const QByteArray& data);
    bool Decode(const uint8_t* data, size_t size);
    // Decodes a device-independent bitmap without its 14-byte file header (an
    // info header of 40 bytes or more, colour masks, colour table, pixel rows).
    // False (and the bitmap unchanged) when the header is not valid, sizes
    // exceed the caps below, or the data is shorter than the header promises.
    bool DecodeDib(const uint8_t* data, size_t size);
    // Where the pixel rows of such data start (info header, masks and colour
    // table), or 0 when its header is not valid or does not fit in size bytes.
    static uint32_t DibPixelOffset(const uint8_t* data, size_t size);

    // Caps of a decoded picture: each side, and the pixel count.
    static constexpr int32_t kMaxDimension = 16384;
    static constexpr int64_t kMaxPixels = int64_t(64) * 1024 * 1024;

    // True when a picture of that size is within the caps.
    static bool SizeAllowed(int64_t width, int64_t height);

private:
    friend struct TBitmapAccess; // platform/qt/qt_access.h
    struct TImpl;
    // Null or a null picture for an empty bitmap. Once made, the picture object
    // stays for the bitmap's life (a canvas may hold it).
    std::unique_ptr<TImpl> FImpl;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
};

} // namespace mirelo
