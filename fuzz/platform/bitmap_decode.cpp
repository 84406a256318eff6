// Pictures decoded by the platform: device-independent bitmaps without their
// file header (DecodeDib) and whole picture files (Decode). The first byte picks
// the decoder; the rest is the data.

#include "fuzz_support.h"

#include "platform/bitmap.h"
#include "platform/byte_reader.h"

#include <cstdlib>

namespace {

// A device-independent bitmap: 40-byte info header, colour table, rows.
QByteArray Dib(int32_t width, int32_t height, uint16_t bits, uint32_t compression, uint32_t colours, const QByteArray& rows)
{
    QByteArray out;
    mirelo::TByteWriter w(out);
    w.U32(40);
    w.I32(width);
    w.I32(height);
    w.U16(1); // planes
    w.U16(bits);
    w.U32(compression);
    w.U32(uint32_t(rows.size()));
    w.I32(2835); // pixels per metre
    w.I32(2835);
    w.U32(colours);
    w.U32(0); // important colours
    for (uint32_t i = 0; i < colours; ++i)
        w.U32(0x00010203u * i);
    out += rows;
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mirelo::fuzz::EnsureApplication();
    if (size == 0)
        return 0;
    mirelo::TBitmap bm;
    const bool ok = data[0] & 1 ? bm.Decode(data + 1, size - 1) : bm.DecodeDib(data + 1, size - 1);
    if (ok && !mirelo::TBitmap::SizeAllowed(bm.Width(), bm.Height()))
        std::abort();
    if (!ok && !bm.IsEmpty())
        std::abort(); // a failed decode leaves the bitmap as it was
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    std::vector<QByteArray> seeds;
    auto dib = [&](const QByteArray& d) { seeds.push_back(QByteArray(1, '\0') + d); };
    dib(Dib(3, 2, 24, 0, 0, QByteArray(2 * 12, '\x40'))); // rows padded to 4 bytes
    dib(Dib(4, -2, 32, 0, 0, QByteArray(2 * 16, '\x7F'))); // top-down
    dib(Dib(5, 3, 8, 0, 4, QByteArray(3 * 8, '\x02')));
    dib(Dib(9, 2, 4, 0, 16, QByteArray(2 * 8, '\x31')));
    dib(Dib(17, 2, 1, 0, 2, QByteArray(2 * 4, '\x55')));
    // RLE8: a run of 4, an absolute run of 3, end of line, end of picture.
    dib(Dib(7, 2, 8, 1, 4, QByteArray("\x04\x01\x00\x03\x02\x03\x01\x00\x00\x00\x01", 11)));
    // RLE4: runs of alternating indexes.
    dib(Dib(6, 1, 4, 2, 16, QByteArray("\x06\x12\x00\x00\x00\x01", 6)));
    // 16-bit bit fields: masks after the header.
    {
        QByteArray masks;
        mirelo::TByteWriter w(masks);
        w.U32(0xF800);
        w.U32(0x07E0);
        w.U32(0x001F);
        QByteArray d = Dib(2, 2, 16, 3, 0, QByteArray());
        d += masks + QByteArray(8, '\x11');
        dib(d);
    }
    mirelo::TBitmap picture(6, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x)
            picture.ScanLine(y)[x] = mirelo::PremultiplyColor(mirelo::MakeAlphaColor(x * 40, y * 60, 90, 100 + x * 20));
    for (const char* format : { "PNG", "JPG", "BMP" }) {
        QByteArray file;
        if (picture.Encode(file, format))
            seeds.push_back(QByteArray(1, '\x01') + file);
    }
    return seeds;
}
