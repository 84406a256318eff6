#include "platform/bitmap.h"

#include <QBuffer>
#include <QImageReader>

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
    FImage = image.convertToFormat(kFormat);
    return true;
}

bool TBitmap::Decode(const QByteArray& data)
{
    return Decode(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()));
}

} // namespace mirelo
