#include "platform/bitmap.h"
#include "platform/qt/qt_access.h"

#include <QColor>

#include <gtest/gtest.h>

#include <zlib.h>

namespace mirelo {

namespace {

// w × h pixels, (x, y) premultiplied from red x·10, green y·10, blue 7 and
// alpha 255 on even columns, 128 on odd ones.
TBitmap Pattern(int w, int h)
{
    TBitmap bm(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bm.ScanLine(y)[x] = qPremultiply(qRgba(x * 10, y * 10, 7, x % 2 ? 128 : 255));
    return bm;
}

void PutU32BE(QByteArray& b, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        b.append(char(uint8_t(v >> shift)));
}

void PutChunk(QByteArray& png, const char* type, const QByteArray& data)
{
    PutU32BE(png, uint32_t(data.size()));
    QByteArray body = QByteArray(type, 4) + data;
    png += body;
    PutU32BE(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
}

// A PNG file whose header announces width × height 8-bit RGBA pixels, with one
// tiny image-data chunk (the decoder must refuse before reading it).
QByteArray PngHeaderOnly(uint32_t width, uint32_t height)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr;
    PutU32BE(ihdr, width);
    PutU32BE(ihdr, height);
    ihdr.append(char(8)); // bit depth
    ihdr.append(char(6)); // RGBA
    ihdr.append(3, char(0)); // compression, filter, interlace
    PutChunk(png, "IHDR", ihdr);
    PutChunk(png, "IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
    PutChunk(png, "IEND", {});
    return png;
}

} // namespace

TEST(Bitmap, CopiesAreValuesAndMovesEmptyTheSource)
{
    TBitmap a = Pattern(4, 3);
    TBitmap b = a;
    b.ScanLine(0)[0] = 0;
    EXPECT_NE(a.Pixel(0, 0), 0u) << "writing a copy leaves the original";
    EXPECT_FALSE(a.SamePixels(b));
    b = a;
    EXPECT_TRUE(a.SamePixels(b));
    TBitmap c = std::move(b);
    EXPECT_TRUE(c.SamePixels(a));
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Pixel(0, 0), 0u);
    EXPECT_EQ(a.Pixel(-1, 0), 0u);
    EXPECT_EQ(a.Pixel(4, 0), 0u);

    TBitmap d = Pattern(2, 2);
    TBitmap e = Pattern(5, 1);
    d = std::move(e);
    EXPECT_EQ(d.Width(), 5);
    EXPECT_TRUE(d.SamePixels(Pattern(5, 1)));
    EXPECT_TRUE(e.IsEmpty());
    d = TBitmap();
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_EQ(d.Width(), 0);
    d = a;
    EXPECT_TRUE(d.SamePixels(a));
}

TEST(Bitmap, CopyOfAnAreaIsTransparentOutsideThePicture)
{
    const TBitmap source = Pattern(6, 5);
    const TBitmap inside = source.Copy(2, 1, 3, 2);
    ASSERT_EQ(inside.Width(), 3);
    ASSERT_EQ(inside.Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(inside.Pixel(x, y), source.Pixel(x + 2, y + 1));
    const TBitmap over = source.Copy(-1, 4, 3, 3);
    ASSERT_EQ(over.Width(), 3);
    EXPECT_EQ(over.Pixel(0, 0), 0u) << "left of the picture";
    EXPECT_EQ(over.Pixel(1, 0), source.Pixel(0, 4));
    EXPECT_EQ(over.Pixel(1, 1), 0u) << "below the picture";
    EXPECT_TRUE(source.Copy(0, 0, 0, 5).IsEmpty());
    EXPECT_TRUE(source.Copy(0, 0, 5, -1).IsEmpty());
    EXPECT_TRUE(TBitmap().Copy(0, 0, 2, 2).IsEmpty());
}

TEST(Bitmap, OpaqueAndStraightAlphaForms)
{
    const TBitmap source = Pattern(4, 2);
    const TBitmap opaque = source.OpaqueCopy();
    std::vector<uint32_t> row(4);
    source.StraightRow(1, row.data());
    for (int x = 0; x < 4; ++x) {
        const uint32_t straight = qUnpremultiply(source.Pixel(x, 1));
        EXPECT_EQ(row[size_t(x)], straight) << x;
        EXPECT_EQ(opaque.Pixel(x, 1), straight | 0xFF000000u) << x;
    }
    EXPECT_EQ(AlphaOf(row[1]), 128u);
    EXPECT_NEAR(int(RedOf(row[1])), 10, 1) << "the colour before premultiplication";
    EXPECT_TRUE(TBitmap().OpaqueCopy().IsEmpty());
}

// Our premultiplication gives the bits the drawing backend stores.
TEST(Bitmap, PremultiplyMatchesTheBackendForEveryChannelAndAlpha)
{
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t c = 0; c < 256; ++c) {
            const TAlphaColor color = MakeAlphaColor(c, 255 - c, c / 2, a);
            ASSERT_EQ(PremultiplyColor(color), qPremultiply(color)) << a << " " << c;
        }
}

TEST(Bitmap, SizesAreCappedBySideAndPixelCount)
{
    struct Case {
        int64_t W, H;
        bool Allowed;
    };
    const Case cases[] = {
        { 1, 1, true },
        { 16384, 4096, true }, // exactly 64 megapixels
        { 16384, 4097, false },
        { 8193, 8193, false },
        { 16385, 1, false },
        { 1, 16385, false },
        { 0, 5, false },
        { 5, -1, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TBitmap::SizeAllowed(c.W, c.H), c.Allowed) << c.W << "x" << c.H;
    }
    TBitmap bm(4, 4);
    bm.SetSize(16384, 4097);
    EXPECT_TRUE(bm.IsEmpty()) << "a refused size leaves an empty bitmap";
}

// A small file that announces a picture over the caps is refused from its header.
TEST(Bitmap, DecodeRefusesAnnouncedSizesOverTheCaps)
{
    TBitmap bm = Pattern(2, 2);
    const TBitmap before = bm;
    EXPECT_FALSE(bm.Decode(PngHeaderOnly(9000, 9000)));
    EXPECT_FALSE(bm.Decode(PngHeaderOnly(20000, 1)));
    EXPECT_TRUE(bm.SamePixels(before)) << "unchanged on failure";

    QByteArray png;
    ASSERT_TRUE(Pattern(3, 2).Encode(png, "PNG"));
    ASSERT_TRUE(bm.Decode(png));
    EXPECT_TRUE(bm.SamePixels(Pattern(3, 2)));

    // A device-independent bitmap header of 9000 × 9000 at 1 bit: 10 MB of rows
    // would be needed, but the pixel count alone refuses it.
    QByteArray dib(40 + 8, '\0');
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            dib[at + i] = char(uint8_t(v >> (8 * i)));
    };
    put32(0, 40); // header size
    put32(4, 9000); // width
    put32(8, 9000); // height
    dib[12] = 1; // planes
    dib[14] = 1; // bits per pixel
    EXPECT_EQ(TBitmap::DibPixelOffset(reinterpret_cast<const uint8_t*>(dib.constData()), size_t(dib.size())), 0u);
    EXPECT_FALSE(bm.DecodeDib(reinterpret_cast<const uint8_t*>(dib.constData()), size_t(dib.size())));
}

// Each format decodes through its own codec when its signature names it, and
// data of another format than its signature names is refused, not guessed.
TEST(Bitmap, DecodesEachFormatAndTrustsNoFalseSignature)
{
    const TBitmap pattern = Pattern(5, 4);
    for (const char* format : { "PNG", "JPG", "BMP", "PPM" }) {
        QByteArray data;
        ASSERT_TRUE(pattern.Encode(data, format)) << format;
        TBitmap bm;
        ASSERT_TRUE(bm.Decode(data)) << format;
        EXPECT_EQ(bm.Width(), 5) << format;
        EXPECT_EQ(bm.Height(), 4) << format;
        if (QByteArray(format) == "PNG")
            EXPECT_TRUE(bm.SamePixels(pattern));
    }
    QByteArray jpeg;
    ASSERT_TRUE(pattern.Encode(jpeg, "JPG"));
    TBitmap bm = pattern;
    EXPECT_FALSE(bm.Decode(QByteArray("\x89PNG\r\n\x1a\n", 8) + jpeg));
    EXPECT_FALSE(bm.Decode(QByteArray("BM") + jpeg));
    EXPECT_TRUE(bm.SamePixels(pattern)) << "unchanged on failure";
}

} // namespace mirelo
