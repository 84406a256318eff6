#pragma once

// Small inputs that ask for very large pictures: our writers' output with the
// declared picture size changed. They are the regression inputs of the picture
// budgets (written to fuzz/corpus/ by PictureBudget.RegressionInputs when
// MIRELO_WRITE_CORPUS names a folder).

#include "dib_font_builders.h"
#include "dex_builders.h"
#include "dib_test_support.h"
#include "platform/bitmap.h"
#include "platform/byte_reader.h"

#include <QByteArray>

namespace mirelo::test {

inline void PutBigEndian32(QByteArray& b, qsizetype at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(uint8_t(v >> (24 - 8 * i)));
}

// A small PNG whose header declares w x h (its checksum no longer matches).
inline QByteArray PngDeclaring(uint32_t w, uint32_t h)
{
    QByteArray png;
    MakeBitmap(4, 4, Gradient)->Encode(png, "PNG");
    const qsizetype at = png.indexOf("IHDR");
    PutBigEndian32(png, at + 4, w);
    PutBigEndian32(png, at + 8, h);
    return png;
}

// A small JPEG whose frame header declares w x h (at most 65535 each).
inline QByteArray JpegDeclaring(uint16_t w, uint16_t h)
{
    QByteArray jpeg;
    MakeBitmap(8, 8, Gradient)->Encode(jpeg, "JPG", 50);
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        const uint8_t m = uint8_t(jpeg[i + 1]);
        if (uint8_t(jpeg[i]) == 0xFF && m >= 0xC0 && m <= 0xC2) {
            jpeg[i + 5] = char(h >> 8);
            jpeg[i + 6] = char(h);
            jpeg[i + 7] = char(w >> 8);
            jpeg[i + 8] = char(w);
            break;
        }
    }
    return jpeg;
}

// A DEX block (current layout, no plane) around an encoded picture.
inline QByteArray DexAround(const QByteArray& picture, uint16_t kind)
{
    return DexHeader(0x00030000, kind, uint32_t(picture.size()), 0) + picture;
}

// A run-length (RLE8) device-independent bitmap of w x h whose data is only the
// end-of-bitmap code: 46 bytes that ask for w x h pixels.
inline QByteArray RleDibDeclaring(int32_t w, int32_t h)
{
    QByteArray out;
    TByteWriter wr(out);
    wr.U32(40);
    wr.I32(w);
    wr.I32(h);
    wr.U16(1); // planes
    wr.U16(8); // bits per pixel
    wr.U32(1); // RLE8
    wr.U32(2); // image size
    wr.I32(0);
    wr.I32(0);
    wr.U32(1); // colours used
    wr.U32(0);
    wr.U32(0xFF336699u); // the one colour
    wr.U8(0);
    wr.U8(1); // end of bitmap
    return out;
}

// The same as a .bmp file.
inline QByteArray RleBmpDeclaring(int32_t w, int32_t h)
{
    const QByteArray dib = RleDibDeclaring(w, h);
    QByteArray out("BM");
    TByteWriter wr(out);
    wr.U32(uint32_t(14 + dib.size()));
    wr.U32(0);
    wr.U32(14 + 40 + 4);
    return out + dib;
}

// A strip set: head (whole size, count) and strips of DEX blocks with regions.
inline QByteArray StripSetOf(int32_t w, int32_t h, const std::vector<QByteArray>& dexBlocks)
{
    QByteArray out;
    TByteWriter wr(out);
    wr.I32(w);
    wr.I32(h);
    wr.U16(uint16_t(dexBlocks.size()));
    int32_t x = 0;
    for (const QByteArray& dex : dexBlocks) {
        wr.Bytes(dex);
        wr.I32(x);
        wr.I32(0);
        wr.I32(x + 8);
        wr.I32(8);
        x += 8;
    }
    return out;
}

// A small honest strip followed by one that asks for the rest of the set's
// budget and more; the head claims a small picture.
inline QByteArray StripSetPassingItsBudget()
{
    QByteArray small;
    MakeBitmap(8, 6, Gradient)->Encode(small, "PNG");
    return StripSetOf(16, 6, { DexAround(small, 32), DexAround(JpegDeclaring(8192, 8192), 24) });
}

// Three strips whose whole picture is 16000 x 12000.
inline QByteArray StripSetWithHugeWholeSize()
{
    const QByteArray strip = DexAround(JpegDeclaring(16000, 4000), 24);
    return StripSetOf(16000, 12000, { strip, strip, strip });
}

// A colour font whose atlas PNG declares w x h.
inline QByteArray ColourFontDeclaring(uint32_t w, uint32_t h)
{
    TSyntheticFont shape;
    shape.Colour = true;
    QByteArray bytes = SyntheticFontBytes(shape);
    const qsizetype at = bytes.indexOf("IHDR");
    PutBigEndian32(bytes, at + 4, w);
    PutBigEndian32(bytes, at + 8, h);
    return bytes;
}

} // namespace mirelo::test
