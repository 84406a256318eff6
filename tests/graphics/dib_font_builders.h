#pragma once

// Builders of bitmap fonts with known metrics, of the old font versions our code
// reads but never writes, and of font packages (which the system reads but never
// writes). Shared by the tests, the fuzz seeds and the benchmark.
//
// A synthetic font lays its glyphs out left to right in rows of an atlas; every
// glyph rectangle is opaque ink (alpha 255), one pixel of transparent gap
// between rectangles.

#include "graphics/dib_font.h"
#include "platform/bitmap.h"
#include "platform/byte_reader.h"
#include "platform/canvas.h"
#include "platform/stream.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace mirelo::test {

// Switches between the GPU canvas (white atlases coloured while drawing) and the
// other canvases (tinted atlases) for the life of the object.
class TGpuCanvasScope {
public:
    explicit TGpuCanvasScope(bool gpu)
        : FSaved(GlobalUseGPUCanvas)
    {
        GlobalUseGPUCanvas = gpu;
        TDibFont::DetectGpuCanvas();
    }
    ~TGpuCanvasScope()
    {
        GlobalUseGPUCanvas = FSaved;
        TDibFont::DetectGpuCanvas();
    }
    TGpuCanvasScope(const TGpuCanvasScope&) = delete;
    TGpuCanvasScope& operator=(const TGpuCanvasScope&) = delete;

private:
    bool FSaved;
};

struct TSyntheticFont {
    QString Name = QStringLiteral("Synthetic");
    uint32_t PointSize = 12;
    int16_t Height = 10;
    int16_t Baseline = 8;
    int16_t Leading = 0;
    // Glyph width of a slot; 0 leaves the slot empty. Default: the space 4, the
    // letters, digits and signs of slots 1-223 6, the extra letters and tone
    // marks 224-237 5, the rest empty.
    std::function<uint16_t(int slot)> Width = [](int slot) -> uint16_t {
        if (slot == 0)
            return 4;
        if (slot < 224)
            return 6;
        return slot <= 237 ? 5 : 0;
    };
    // Overhangs of a slot.
    std::function<float(int slot)> LeftOverhang = [](int) { return 0.0f; };
    std::function<float(int slot)> RightOverhang = [](int) { return 0.0f; };
    // Accent offset of a VietGlyphTable entry.
    std::function<TDibFontAccent(int entry)> Accent = [](int) { return TDibFontAccent { 1, -3 }; };
    bool Outline = false;
    bool Shadow = false;
    // A colour font: the glyph atlas is a full-colour picture.
    bool Colour = false;
    int32_t AtlasWidth = 256;
};

// The atlas positions of a synthetic font (X, Y of each slot) and the atlas size.
struct TSyntheticLayout {
    std::array<TDibFontGlyph, 256> Glyphs {};
    int32_t Width = 0;
    int32_t Height = 0;
};

inline TSyntheticLayout LayoutSynthetic(const TSyntheticFont& shape)
{
    TSyntheticLayout l;
    int32_t x = 0, y = 0;
    for (int slot = 0; slot < 256; ++slot) {
        TDibFontGlyph& g = l.Glyphs[size_t(slot)];
        g.Width = shape.Width(slot);
        g.LeftOverhang = shape.LeftOverhang(slot);
        g.RightOverhang = shape.RightOverhang(slot);
        if (g.Width == 0)
            continue;
        if (x + g.Width > shape.AtlasWidth) {
            x = 0;
            y += shape.Height + 1;
        }
        g.X = uint16_t(x);
        g.Y = uint16_t(y);
        x += g.Width + 1;
    }
    l.Width = shape.AtlasWidth;
    l.Height = y + shape.Height;
    return l;
}

// An atlas with the glyph rectangles of the layout in ink of the given colour
// (premultiplied, alpha 255) and transparent gaps.
inline std::unique_ptr<TBitmap> SyntheticAtlas(const TSyntheticLayout& l, int16_t height, uint32_t ink)
{
    auto bm = std::make_unique<TBitmap>(l.Width, l.Height);
    for (const TDibFontGlyph& g : l.Glyphs) {
        if (g.Width == 0)
            continue;
        for (int32_t y = g.Y; y < g.Y + height; ++y)
            for (int32_t x = g.X; x < g.X + g.Width; ++x)
                bm->ScanLine(y)[x] = ink;
    }
    return bm;
}

// A font built in memory (not read from a file).
inline std::unique_ptr<TDibFont> BuildSyntheticFont(const TSyntheticFont& shape = {})
{
    const TSyntheticLayout l = LayoutSynthetic(shape);
    auto font = std::make_unique<TDibFont>();
    TDibFontFileHeader& h = font->Header();
    h.SetName(shape.Name);
    h.dfSize = shape.PointSize;
    h.dfHeight = shape.Height;
    h.dfBaseline = shape.Baseline;
    h.dfExternalLeading = shape.Leading;
    h.dfMaxWidth = uint32_t(l.Width);
    h.dfTable = l.Glyphs;
    for (int i = 0; i < 128; ++i)
        h.dfAccents[size_t(i)] = shape.Accent(i);
    font->SpecialFontWithAlpha = shape.Colour;
    font->SetFontImage(SyntheticAtlas(l, shape.Height, shape.Colour ? 0xFF3366CCu : 0xFF000000u));
    if (shape.Outline)
        font->SetOutlineBitmap(SyntheticAtlas(l, shape.Height, 0xFF000000u));
    if (shape.Shadow)
        font->SetShadowBitmap(SyntheticAtlas(l, shape.Height, 0xFF000000u));
    return font;
}

// The version-4 file our writer makes of a synthetic font.
inline QByteArray SyntheticFontBytes(const TSyntheticFont& shape = {})
{
    auto font = BuildSyntheticFont(shape);
    TMemoryStream s;
    font->SaveToStream(s);
    return s.Bytes();
}

// A synthetic font as the reader gives it back from our writer's bytes.
inline std::unique_ptr<TDibFont> LoadSyntheticFont(const TSyntheticFont& shape = {})
{
    TMemoryStream s(SyntheticFontBytes(shape));
    auto font = std::make_unique<TDibFont>();
    if (!font->LoadFromStream(s))
        return nullptr;
    return font;
}

// An old-version font file (1, 2 or 3) with raw planes: max width = the layout's
// atlas width, rows bottom first, padded to 4 bytes. Slots beyond the version's
// glyph records are left out; channels is written as given (versions 2, 3).
inline QByteArray OldFontBytes(int version, TSyntheticFont shape, uint8_t channels = 2)
{
    shape.AtlasWidth = 4096; // one row: old glyph records have no Y
    const TSyntheticLayout l = LayoutSynthetic(shape);
    QByteArray out;
    TByteWriter w(out);
    const char* id = version == 3 ? "DFONTU" : version == 2 ? "DFONTEX" : "DibFont";
    char idField[9] = {};
    std::memcpy(idField, id, std::strlen(id));
    w.Bytes(idField, 9);
    if (version > 1)
        w.U32(uint32_t(version) << 16);
    char name[129] = {};
    const QByteArray latin = shape.Name.toLatin1().left(128);
    std::memcpy(name, latin.constData(), size_t(latin.size()));
    w.Bytes(name, 129);
    w.U32(shape.PointSize);
    w.I16(shape.Height);
    w.I16(shape.Baseline);
    w.I16(shape.Leading);
    w.U32(uint32_t(l.Width));
    const int glyphs = version == 3 ? 256 : 224;
    for (int slot = 0; slot < glyphs; ++slot) {
        const TDibFontGlyph& g = l.Glyphs[size_t(slot)];
        w.U16(g.X);
        w.U16(0xBEEF); // ignored
        w.U16(g.Width);
        if (version == 3) {
            w.U8(uint8_t(int8_t(g.LeftOverhang)));
            w.U8(uint8_t(int8_t(g.RightOverhang)));
        }
    }
    if (version == 3)
        for (int i = 0; i < 128; ++i) {
            const TDibFontAccent a = shape.Accent(i);
            w.U8(uint8_t(a.DX));
            w.U8(uint8_t(a.DY));
        }
    if (version > 1)
        w.U8(channels);
    // Raw planes: the glyph rows only (the layout's first row), bottom first.
    const int32_t stride = (l.Width + 3) & ~3;
    // The bottom row of ink is half as dense, so the row order shows.
    auto plane = [&](uint8_t ink) {
        for (int32_t row = shape.Height - 1; row >= 0; --row) {
            QByteArray line(stride, '\0');
            const char value = char(row == shape.Height - 1 ? ink / 2 : ink);
            for (const TDibFontGlyph& g : l.Glyphs)
                if (g.Width != 0 && g.Y == 0)
                    for (int32_t x = g.X; x < g.X + g.Width; ++x)
                        line[x] = value;
            w.Bytes(line);
        }
    };
    plane(255);
    if (version > 1 && (channels & dfcOutlineAtlas))
        plane(200);
    if (version > 1 && (channels & dfcShadowAtlas))
        plane(100);
    return out;
}

// One font of a package.
struct TPackageFont {
    uint16_t Size = 12;
    bool Bold = false;
    bool Italic = false;
    QByteArray Font; // a whole ".dfu" file
};

// A ".dfp" package: the 266-byte header, the entries, then the fonts in order.
inline QByteArray PackageBytes(const QString& names, const std::vector<TPackageFont>& fonts)
{
    QByteArray out;
    TByteWriter w(out);
    w.U16(266);
    w.Bytes("KPFD", 4);
    char field[256] = {};
    const QByteArray latin = names.toLatin1().left(255);
    std::memcpy(field, latin.constData(), size_t(latin.size()));
    w.Bytes(field, 256);
    w.U16(0);
    w.U16(uint16_t(fonts.size()));
    uint32_t position = 266 + 16 * uint32_t(fonts.size());
    for (const TPackageFont& f : fonts) {
        w.U16(f.Size);
        w.U8(f.Bold ? 1 : 0);
        w.U8(f.Italic ? 1 : 0);
        w.U32(0);
        w.U32(position);
        w.U32(uint32_t(f.Font.size()));
        position += uint32_t(f.Font.size());
    }
    for (const TPackageFont& f : fonts)
        w.Bytes(f.Font);
    return out;
}

// A synthetic font of the given point size whose cell height tells it apart
// (height = size), for package tests.
inline QByteArray SizedFontBytes(uint16_t size, bool bold = false, bool italic = false)
{
    TSyntheticFont shape;
    shape.Name = QStringLiteral("Sized%1%2%3").arg(size).arg(bold ? "B" : "").arg(italic ? "I" : "");
    shape.PointSize = size;
    shape.Height = int16_t(size);
    shape.Baseline = int16_t(size - 2);
    shape.AtlasWidth = 1024;
    return SyntheticFontBytes(shape);
}

} // namespace mirelo::test
