// Bitmap font files (".dfu", every version): read a font, then measure, wrap,
// draw, colour and write it the way the text canvas and the scene objects do.

#include "fuzz_support.h"

#include "../../tests/graphics/dib_font_builders.h"
#include "graphics/dib_font.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

using namespace mirelo;

namespace {

// Mixes ASCII, characters outside Latin-1, a hyphenated word and a CR LF pair, so measuring and
// wrapping meet breaks of several kinds.
const QString kText = QStringLiteral("Ti\x1EBFng Vi\x1EC7t - well-known\r\n\x20AC\x0192 \x25CF\x3042 end");

void Use(TDibFont& font)
{
    // The draw and wrap calls take a UTF-16 pointer and a count of code units, not the QString.
    const char16_t* p = reinterpret_cast<const char16_t*>(kText.utf16());
    const int32_t n = int32_t(kText.size());
    font.TextWidth(kText);
    // A 40-pixel-wide rectangle forces the text to wrap.
    font.CalcText({ 0, 0, 40, 100 }, p, n);
    // Looks up the word under the point (12, 5) inside the same wrapped rectangle.
    font.GetWordInText({ 0, 0, 40, 100 }, p, n, dtoWordBreak, { 12, 5 });
    // Shadow, outline, underline and stroke are all switched on before drawing, so their extra
    // passes run.
    font.SetShadow(true);
    font.SetOutline(true);
    font.Underline = true;
    font.StrokeStyle = 2;
    TBitmap target(48, 24);
    TBitmapCanvas canvas(target);
    if (canvas.BeginScene()) {
        font.SetFontColor(0x0000FF);
        font.DrawText(&canvas, { 0, 0, 48, 24 }, p, n, dtoWordBreak | dtoCenter);
        font.SetFontColor(0x00FF00);
        // Starting at x = -3 puts the first glyph partly left of the canvas.
        font.SetScripMode(1);
        font.WriteText(-3, 5, p, n, &canvas);
        canvas.EndScene();
    }
    font.SetFontColor(0xFF0000);
    font.Clean();
    TMemoryStream out;
    // The font is reloaded only if saving succeeded, after the stream is rewound to the start.
    if (font.SaveToStream(out)) {
        out.SetPosition(0);
        TDibFont again;
        again.LoadFromStream(out);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    // Both canvas kinds: white atlases coloured while drawing, or tinted atlases.
    test::TGpuCanvasScope gpu(size % 2 == 0);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TMemoryStream names(bytes);
    // GetFontname reads from its own stream, so the load below still starts at offset 0.
    TDibFont::GetFontname(names);
    TMemoryStream s(bytes);
    TDibFont font;
    try {
        // A false return or an exception leaves nothing to use.
        if (!font.LoadFromStream(s))
            return 0;
    } catch (const Exception&) {
        return 0;
    }
    Use(font);
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    fuzz::EnsureApplication();
    std::vector<QByteArray> seeds;
    test::TSyntheticFont small;
    small.Height = 6;
    small.Baseline = 5;
    small.AtlasWidth = 128;
    // Slot 0 is 2 wide, every seventh slot is zero-width and the rest are 3; for example, slot 7
    // gives 0 and slot 8 gives 3.
    small.Width = [](int slot) -> uint16_t { return slot == 0 ? 2 : (slot % 7 == 0 ? 0 : 3); };
    // Only slot 33 overhangs to the left, by one pixel.
    small.LeftOverhang = [](int slot) { return slot == 33 ? 1.0f : 0.0f; };
    seeds.push_back(test::SyntheticFontBytes(small));
    // Each copy differs from small only in the fields set next.
    test::TSyntheticFont passes = small;
    passes.Outline = true;
    passes.Shadow = true;
    seeds.push_back(test::SyntheticFontBytes(passes));
    test::TSyntheticFont colour = small;
    colour.Colour = true;
    seeds.push_back(test::SyntheticFontBytes(colour));
    // Older layouts, versions 3, 2 and 1; the first also gets the flags 2 | 4 | 8, that is 14.
    seeds.push_back(test::OldFontBytes(3, small, 2 | 4 | 8));
    seeds.push_back(test::OldFontBytes(2, small));
    seeds.push_back(test::OldFontBytes(1, small));
    return seeds;
}
