/*
 * Implements TBitmap over a QImage kept in one premultiplied 32-bit format and reached through
 * TBitmapAccess. Every path that installs a picture goes through SetImage, which converts the
 * picture to that format, keeps FWidth and FHeight in step with it, and empties the bitmap for
 * null or zero-sided images. Decode picks a codec from the data's first bytes and checks the size
 * the reader announces against the caps before any pixels are read, then checks the decoded size
 * again. DecodeDib validates a headerless bitmap with DibPixelOffset, puts a file header in front
 * and hands it to the bmp codec.
 */
#include "platform/bitmap.h"

#include "platform/byte_reader.h"
#include "platform/log.h"
#include "platform/qt/qt_access.h"

#include <QBuffer>
#include <QImageReader>

#include <cstring>
#include <utility>

namespace mirelo {

namespace {

// The one layout SetImage stores; ScanLine reads its rows as uint32_t, which works only because
// this format has 32-bit pixels.
constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;

// The format a picture's first bytes name, for the formats this program's
// pictures come in; null for anything else. A reader told the format and not
// to detect one goes straight to that codec; otherwise it first loads every
// image plugin (and the JPEG library) to ask each whether it reads the data,
// before the built-in PNG codec gets its turn.
const char* SignatureFormat(const uint8_t* data, size_t size)
{
    static constexpr uint8_t kPng[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    if (size >= sizeof kPng && std::memcmp(data, kPng, sizeof kPng) == 0)
        return "png";
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return "jpeg";
    if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0))
        return "gif";
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        return "bmp";
    return nullptr;
}

} // namespace

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int32_t width, int32_t height) { SetSize(width, height); }

TBitmap::TBitmap(const TBitmap& other)
    : FImpl(other.FImpl ? std::make_unique<TImpl>(*other.FImpl) : nullptr)
    , FWidth(other.FWidth)
    , FHeight(other.FHeight)
{
}

// Assignments keep this bitmap's picture object when it has one: a canvas that
// paints on the bitmap holds that object, and must never be left holding a
// freed one.
TBitmap& TBitmap::operator=(const TBitmap& other)
{
    if (this != &other) {
        // With an impl already present, only its QImage is replaced (a null one when the other is
        // empty), so the TImpl address a canvas holds stays the same; an empty source assigned to
        // an empty bitmap leaves FImpl null.
        if (FImpl)
            FImpl->Image = other.FImpl ? other.FImpl->Image : QImage();
        else if (other.FImpl)
            FImpl = std::make_unique<TImpl>(*other.FImpl);
        FWidth = other.FWidth;
        FHeight = other.FHeight;
    }
    return *this;
}

TBitmap::TBitmap(TBitmap&& other) noexcept
    : FImpl(std::move(other.FImpl))
    , FWidth(std::exchange(other.FWidth, 0))
    , FHeight(std::exchange(other.FHeight, 0))
{
}

TBitmap& TBitmap::operator=(TBitmap&& other) noexcept
{
    if (this != &other) {
        if (FImpl) {
            // The source keeps its own TImpl and is left with a null image; only a bitmap without
            // an impl takes the source's whole TImpl. In both branches the source's sizes go to 0,
            // so it reads as empty.
            FImpl->Image = other.FImpl ? std::exchange(other.FImpl->Image, QImage()) : QImage();
        } else {
            FImpl = std::move(other.FImpl);
        }
        FWidth = std::exchange(other.FWidth, 0);
        FHeight = std::exchange(other.FHeight, 0);
    }
    return *this;
}

TBitmap::~TBitmap() = default;

bool TBitmap::SizeAllowed(int64_t width, int64_t height)
{
    // Each side is at most 16384 before the product is taken, so it cannot overflow; 16384 x 4096
    // passes the pixel cap, 16384 x 4097 does not.
    return width > 0 && height > 0 && width <= kMaxDimension && height <= kMaxDimension && width * height <= kMaxPixels;
}

// Qt access

const QImage& TBitmapAccess::Image(const TBitmap& bitmap)
{
    // A shared null image lets the const accessor answer for an empty bitmap without creating an
    // impl.
    static const QImage kNone;
    return bitmap.FImpl ? bitmap.FImpl->Image : kNone;
}

QImage& TBitmapAccess::Image(TBitmap& bitmap)
{
    // The non-const accessor creates the impl on demand and leaves the sizes alone, so a painter
    // gets a lasting picture object even from an empty bitmap.
    if (!bitmap.FImpl)
        bitmap.FImpl = std::make_unique<TBitmap::TImpl>();
    return bitmap.FImpl->Image;
}

void TBitmapAccess::SetImage(TBitmap& bitmap, QImage image)
{
    // An empty result keeps any existing impl and clears only its image, keeping the picture
    // object alive.
    if (image.isNull() || image.width() == 0 || image.height() == 0) {
        if (bitmap.FImpl)
            bitmap.FImpl->Image = QImage();
        bitmap.FWidth = bitmap.FHeight = 0;
        return;
    }
    // The sizes are taken after the conversion, so they always describe the stored image.
    if (image.format() != kFormat)
        image = std::move(image).convertToFormat(kFormat);
    if (!bitmap.FImpl)
        bitmap.FImpl = std::make_unique<TBitmap::TImpl>();
    bitmap.FWidth = image.width();
    bitmap.FHeight = image.height();
    bitmap.FImpl->Image = std::move(image);
}

const QPainterPath& TBitmapAccess::Path(const TPathData& path)
{
    return path.QtPath().Path;
}

// TBitmap

void TBitmap::SetSize(int32_t width, int32_t height)
{
    if (!SizeAllowed(width, height)) {
        // SetSize(0, 0) empties the bitmap without a warning; any other refused size is logged.
        if (width != 0 || height != 0)
            qCWarning(lcPlatform) << "bitmap: size" << width << "x" << height << "refused";
        TBitmapAccess::SetImage(*this, QImage());
        return;
    }
    QImage image(width, height, kFormat);
    // A QImage that cannot get its memory comes out null instead of throwing.
    if (image.isNull()) {
        qCWarning(lcPlatform) << "bitmap: no memory for" << width << "x" << height;
        TBitmapAccess::SetImage(*this, QImage());
        return;
    }
    // A new QImage's pixels are uninitialised.
    image.fill(Qt::transparent);
    TBitmapAccess::SetImage(*this, std::move(image));
}

void TBitmap::Clear(TAlphaColor color)
{
    // An empty bitmap ignores Clear; the colour is given as a straight ARGB value.
    if (FImpl && !FImpl->Image.isNull())
        FImpl->Image.fill(QColor::fromRgba(color));
}

// No bounds check; the non-const row goes through the creating accessor, and QImage::scanLine
// detaches a shared image first, which is what makes copies cheap until written.
uint32_t* TBitmap::ScanLine(int32_t y) { return reinterpret_cast<uint32_t*>(TBitmapAccess::Image(*this).scanLine(y)); }

const uint32_t* TBitmap::ScanLine(int32_t y) const
{
    return reinterpret_cast<const uint32_t*>(TBitmapAccess::Image(*this).constScanLine(y));
}

int64_t TBitmap::Pitch() const { return TBitmapAccess::Image(*this).bytesPerLine(); }

uint32_t TBitmap::Pixel(int32_t x, int32_t y) const
{
    // Checked against the stored sizes, so an empty bitmap answers 0 for every point.
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight)
        return 0;
    return ScanLine(y)[x];
}

TBitmap TBitmap::Copy(int32_t left, int32_t top, int32_t width, int32_t height) const
{
    TBitmap copy;
    // An empty source gives an empty copy even for a positive width and height.
    if (width <= 0 || height <= 0 || IsEmpty())
        return copy;
    TBitmapAccess::SetImage(copy, TBitmapAccess::Image(*this).copy(left, top, width, height));
    return copy;
}

TBitmap TBitmap::OpaqueCopy() const
{
    TBitmap copy;
    // SetImage converts the RGB32 result back to the premultiplied format; with alpha 255 the
    // colours stay as they are.
    TBitmapAccess::SetImage(copy, TBitmapAccess::Image(*this).convertToFormat(QImage::Format_RGB32));
    return copy;
}

void TBitmap::StraightRow(int32_t y, uint32_t* out) const
{
    const uint32_t* row = ScanLine(y);
    // out must hold Width() values.
    for (int32_t x = 0; x < FWidth; ++x)
        out[x] = qUnpremultiply(row[x]);
}

bool TBitmap::SamePixels(const TBitmap& other) const
{
    return TBitmapAccess::Image(*this) == TBitmapAccess::Image(other);
}

bool TBitmap::Encode(QByteArray& out, const char* format, int quality) const
{
    // Cleared first, so every failure leaves out empty.
    out.clear();
    if (IsEmpty())
        return false;
    // The buffer writes straight into out.
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha: the codec flattens premultiplied pixels onto black, as
    // the framework's surface copy does.
    bool ok = TBitmapAccess::Image(*this).save(&buffer, format, quality);
    if (!ok)
        out.clear();
    return ok;
}

bool TBitmap::Decode(const uint8_t* data, size_t size)
{
    // Sizes above INT32_MAX are refused before they reach the qsizetype conversion.
    if (!data || size == 0 || size > size_t(INT32_MAX))
        return false;
    // fromRawData does not copy: data must stay valid while the reader runs, which it does within
    // this call.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const char* format = SignatureFormat(data, size);
    QImageReader reader(&buffer, format);
    // Autodetection stays on only when the signature matched none of the four formats.
    reader.setAutoDetectImageFormat(format == nullptr);
    // size() reads only the header, so an oversized picture is refused before its pixels are
    // allocated; when the reader cannot tell a size, the check after read catches it.
    const QSize announced = reader.size();
    if (announced.isValid() && !SizeAllowed(announced.width(), announced.height())) {
        qCWarning(lcPlatform) << "bitmap:" << reader.format() << "picture of" << announced.width() << "x"
                              << announced.height() << "refused (" << size << "bytes)";
        return false;
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        qCWarning(lcPlatform).noquote() << "bitmap:" << size << "bytes not decoded:" << reader.errorString();
        return false;
    }
    if (!SizeAllowed(image.width(), image.height())) {
        qCWarning(lcPlatform) << "bitmap: decoded picture of" << image.width() << "x" << image.height() << "refused";
        return false;
    }
    // In place where Qt can (RGB32 and ARGB32 become premultiplied without a copy).
    TBitmapAccess::SetImage(*this, std::move(image));
    return true;
}

uint32_t TBitmap::DibPixelOffset(const uint8_t* data, size_t size)
{
    // Fewer bytes than the 40-byte info header cannot be valid.
    if (!data || size < 40)
        return 0;
    // The fields of the 40-byte info header that decide the layout.
    TByteReader r(data, 40);
    // The reader is bounded to 40 bytes; the fields are read first and judged below.
    const uint32_t headerSize = r.U32();
    const int64_t width = r.I32();
    const int64_t height = r.I32();
    r.Skip(2); // planes
    const uint16_t bitCount = r.U16();
    const uint32_t compression = r.U32();
    r.Skip(12); // image size, resolution
    const uint32_t clrUsed = r.U32();
    if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
        return 0;
    if (headerSize > size)
        return 0;
    // A negative height marks rows stored top-down; only its magnitude meets the caps.
    const int64_t absHeight = height < 0 ? -height : height;
    if (!SizeAllowed(width, absHeight))
        return 0;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return 0;
    // 0 plain rows, 1 RLE8, 2 RLE4, 3 bit fields.
    if (compression > 3 || (compression == 1 && bitCount != 8) || (compression == 2 && bitCount != 4)
        || (compression == 3 && bitCount != 16 && bitCount != 32)
        || ((compression == 1 || compression == 2) && height < 0))
        return 0;
    // Palette sizes are capped at 2^bitCount for up to 8 bits, 256 otherwise.
    const uint32_t maxColours = bitCount <= 8 ? (1u << bitCount) : 256u;
    if (clrUsed > maxColours)
        return 0;
    // Example: 8 bits, clrUsed 0, header 40 gives 256 colours, 1024 bytes, offset 40 + 0 + 1024 =
    // 1064.
    const uint64_t colours = clrUsed != 0 ? clrUsed : (bitCount <= 8 ? (1u << bitCount) : 0u);
    // 12 bytes of colour masks are counted only after a 40-byte header with bit fields.
    const uint64_t masks = (headerSize == 40 && compression == 3) ? 12 : 0;
    const uint64_t offset = headerSize + masks + 4 * colours;
    if (offset > size)
        return 0;
    if (compression == 0 || compression == 3) {
        // Rows are padded to 4 bytes: width 3 at 24 bits gives (72 + 31) / 32 = 3 words, 12 bytes.
        // Run-length data has no fixed length and is not checked.
        const uint64_t rowBytes = ((uint64_t(width) * bitCount + 31) / 32) * 4;
        // size - offset cannot underflow: offset <= size was checked above.
        if (rowBytes * uint64_t(absHeight) > size - offset)
            return 0;
    }
    // At most 124 + 12 + 1024, so the value fits in 32 bits.
    return uint32_t(offset);
}

bool TBitmap::DecodeDib(const uint8_t* data, size_t size)
{
    const uint32_t offset = DibPixelOffset(data, size);
    // The second test keeps size plus the 14-byte header within INT32_MAX.
    if (offset == 0 || size > size_t(INT32_MAX) - 14) {
        qCWarning(lcPlatform) << "bitmap: device-independent bitmap refused (header not valid, over the caps or longer than its"
                              << size << "bytes)";
        return false;
    }
    // The data with a BITMAPFILEHEADER in front, for the codec.
    QByteArray file(qsizetype(size) + 14, Qt::Uninitialized);
    uint8_t* p = reinterpret_cast<uint8_t*>(file.data());
    const uint32_t fileSize = uint32_t(size) + 14;
    const uint32_t pixels = offset + 14;
    // Little-endian fields: the total length, four reserved zero bytes, then the pixel offset
    // moved on by the 14 bytes in front.
    const uint8_t head[14]
        = { 'B', 'M', uint8_t(fileSize), uint8_t(fileSize >> 8), uint8_t(fileSize >> 16), uint8_t(fileSize >> 24), 0, 0,
              0, 0, uint8_t(pixels), uint8_t(pixels >> 8), uint8_t(pixels >> 16), uint8_t(pixels >> 24) };
    std::memcpy(p, head, 14);
    std::memcpy(p + 14, data, size);
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    // Named explicitly, since the built header always says bmp.
    QImageReader reader(&buffer, "bmp");
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        qCWarning(lcPlatform).noquote() << "bitmap: device-independent bitmap of" << size << "bytes not decoded:" << reader.errorString();
        return false;
    }
    // The caps are checked again on what the codec produced.
    if (!SizeAllowed(image.width(), image.height()))
        return false;
    TBitmapAccess::SetImage(*this, std::move(image));
    return true;
}

bool TBitmap::Decode(const QByteArray& data)
{
    return Decode(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()));
}

} // namespace mirelo
