#include "platform/bitmap.h"

#include <QBuffer>
#include <QImageReader>

#include <cstring>

namespace mirelo {

namespace {

constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;

} // namespace

TBitmap::TBitmap(int32_t width, int32_t height) { SetSize(width, height); }

TBitmap::TBitmap(QImage image)
    : FImage(image.format() == kFormat ? std::move(image) : image.convertToFormat(kFormat))
{
}

void TBitmap::SetSize(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension) {
        FImage = QImage();
        return;
    }
    FImage = QImage(width, height, kFormat);
    FImage.fill(Qt::transparent);
}

void TBitmap::Clear(TAlphaColor color)
{
    if (!FImage.isNull())
        FImage.fill(QColor::fromRgba(color));
}

bool TBitmap::Encode(QByteArray& out, const char* format, int quality) const
{
    out.clear();
    if (IsEmpty())
        return false;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha: the codec flattens premultiplied pixels onto black, as
    // the framework's surface copy does.
    bool ok = FImage.save(&buffer, format, quality);
    if (!ok)
        out.clear();
    return ok;
}

bool TBitmap::Decode(const uint8_t* data, size_t size)
{
    if (!data || size == 0 || size > size_t(INT32_MAX))
        return false;
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QSize size2 = reader.size();
    if (size2.isValid() && (size2.width() > kMaxDimension || size2.height() > kMaxDimension))
        return false;
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return false;
    if (image.width() > kMaxDimension || image.height() > kMaxDimension)
        return false;
    // In place where Qt can (RGB32 and ARGB32 become premultiplied without a copy).
    FImage = std::move(image).convertToFormat(kFormat);
    return true;
}

namespace {

uint32_t LoadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t LoadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

} // namespace

uint32_t TBitmap::DibPixelOffset(const uint8_t* data, size_t size)
{
    if (!data || size < 40)
        return 0;
    const uint32_t headerSize = LoadU32(data);
    if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
        return 0;
    if (headerSize > size)
        return 0;
    const int64_t width = int32_t(LoadU32(data + 4));
    const int64_t height = int32_t(LoadU32(data + 8));
    const uint16_t bitCount = LoadU16(data + 14);
    const uint32_t compression = LoadU32(data + 16);
    const uint32_t clrUsed = LoadU32(data + 32);
    const int64_t absHeight = height < 0 ? -height : height;
    if (width < 1 || width > kMaxDimension || absHeight < 1 || absHeight > kMaxDimension)
        return 0;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return 0;
    // 0 plain rows, 1 RLE8, 2 RLE4, 3 bit fields.
    if (compression > 3 || (compression == 1 && bitCount != 8) || (compression == 2 && bitCount != 4)
        || (compression == 3 && bitCount != 16 && bitCount != 32)
        || ((compression == 1 || compression == 2) && height < 0))
        return 0;
    const uint32_t maxColours = bitCount <= 8 ? (1u << bitCount) : 256u;
    if (clrUsed > maxColours)
        return 0;
    const uint64_t colours = clrUsed != 0 ? clrUsed : (bitCount <= 8 ? (1u << bitCount) : 0u);
    const uint64_t masks = (headerSize == 40 && compression == 3) ? 12 : 0;
    const uint64_t offset = headerSize + masks + 4 * colours;
    if (offset > size)
        return 0;
    if (compression == 0 || compression == 3) {
        const uint64_t rowBytes = ((uint64_t(width) * bitCount + 31) / 32) * 4;
        if (rowBytes * uint64_t(absHeight) > size - offset)
            return 0;
    }
    return uint32_t(offset);
}

bool TBitmap::DecodeDib(const uint8_t* data, size_t size)
{
    const uint32_t offset = DibPixelOffset(data, size);
    if (offset == 0 || size > size_t(INT32_MAX) - 14)
        return false;
    // The data with a BITMAPFILEHEADER in front, for the codec.
    QByteArray file(qsizetype(size) + 14, Qt::Uninitialized);
    uint8_t* p = reinterpret_cast<uint8_t*>(file.data());
    const uint32_t fileSize = uint32_t(size) + 14;
    const uint32_t pixels = offset + 14;
    const uint8_t head[14]
        = { 'B', 'M', uint8_t(fileSize), uint8_t(fileSize >> 8), uint8_t(fileSize >> 16), uint8_t(fileSize >> 24), 0, 0,
              0, 0, uint8_t(pixels), uint8_t(pixels >> 8), uint8_t(pixels >> 16), uint8_t(pixels >> 24) };
    std::memcpy(p, head, 14);
    std::memcpy(p + 14, data, size);
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return false;
    if (image.width() > kMaxDimension || image.height() > kMaxDimension)
        return false;
    FImage = std::move(image).convertToFormat(kFormat);
    return true;
}

bool TBitmap::Decode(const QByteArray& data)
{
    return Decode(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()));
}

} // namespace mirelo
