#pragma once

// TBitmap: a picture in memory, premultiplied 32-bit ARGB (bytes blue, green,
// red, alpha in memory), over QImage.

#include "platform/types.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>

namespace mirelo {

class TBitmap {
public:
    TBitmap() = default;
    TBitmap(int32_t width, int32_t height);
    // Takes the picture, converted to the premultiplied format when needed.
    explicit TBitmap(QImage image);

    int32_t Width() const { return FImage.width(); }
    int32_t Height() const { return FImage.height(); }
    bool IsEmpty() const { return FImage.isNull() || FImage.width() == 0 || FImage.height() == 0; }

    // Resizes to the given size, every pixel transparent. Sizes outside
    // 0..kMaxDimension give an empty bitmap.
    void SetSize(int32_t width, int32_t height);
    void Clear(TAlphaColor color);

    QImage& Image() { return FImage; }
    const QImage& Image() const { return FImage; }

    // Row y of premultiplied pixels; y must be within 0..Height()-1.
    uint32_t* ScanLine(int32_t y) { return reinterpret_cast<uint32_t*>(FImage.scanLine(y)); }
    const uint32_t* ScanLine(int32_t y) const { return reinterpret_cast<const uint32_t*>(FImage.constScanLine(y)); }
    int64_t Pitch() const { return FImage.bytesPerLine(); }

    // Encodes the picture in a codec format ("PNG", "JPG", "BMP"); quality 0..100
    // or -1 for the codec's default. False when the codec fails.
    bool Encode(QByteArray& out, const char* format, int quality = -1) const;
    // Decodes any format the codecs know; false (and the bitmap unchanged) when
    // the data is not a picture or larger than kMaxDimension.
    bool Decode(const QByteArray& data);
    bool Decode(const uint8_t* data, size_t size);
    // Decodes a device-independent bitmap without its 14-byte file header (an
    // info header of 40 bytes or more, colour masks, colour table, pixel rows).
    // False (and the bitmap unchanged) when the header is not valid, sizes
    // exceed kMaxDimension, or the data is shorter than the header promises.
    bool DecodeDib(const uint8_t* data, size_t size);
    // Where the pixel rows of such data start (info header, masks and colour
    // table), or 0 when its header is not valid or does not fit in size bytes.
    static uint32_t DibPixelOffset(const uint8_t* data, size_t size);

    static constexpr int32_t kMaxDimension = 16384;

private:
    QImage FImage;
};

} // namespace mirelo
