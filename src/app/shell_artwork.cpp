/*
 * Paints the shell's pictures in code. Each public function hands Paint a size and a drawing
 * lambda. Paint clears a new bitmap to colour 0, draws through a high-quality canvas, and returns
 * the bitmap. Fill, Disc and Text set the brush or build a text layout themselves before each
 * shape, so no call depends on brush state left by an earlier one.
 */
#include "app/shell_artwork.h"

#include "platform/canvas.h"
#include "platform/font.h"

#include <QString>

#include <array>
#include <functional>

namespace mirelo::artwork {

namespace {

TBitmap Paint(int32_t w, int32_t h, const std::function<void(TCanvas&)>& draw)
{
    TBitmap bitmap(w, h);
    bitmap.Clear(0);
    TBitmapCanvas canvas(bitmap, TCanvasQuality::HighQuality);
    // When BeginScene fails, the cleared bitmap is still returned, so callers always get a picture
    // of the asked size.
    if (canvas.BeginScene()) {
        draw(canvas);
        canvas.EndScene();
    }
    return bitmap;
}

void Fill(TCanvas& c, const TRectF& r, TAlphaColor color, float radius = 0)
{
    c.Fill().Kind = TBrushKind::Solid;
    c.Fill().Color = color;
    // One radius serves both axes and all corners, so the default 0 gives square corners; the last
    // argument is full opacity.
    c.FillRect(r, radius, radius, crAll, 1);
}

void Disc(TCanvas& c, const TRectF& r, TAlphaColor color)
{
    c.Fill().Kind = TBrushKind::Solid;
    c.Fill().Color = color;
    c.FillEllipse(r, 1);
}

void Text(TCanvas& c, const QString& text, const TRectF& r, float size, TAlphaColor color, TFontStyles style = fsBold)
{
    TTextLayout layout;
    layout.BeginUpdate();
    layout.SetText(text);
    layout.SetFont(TFont::DefaultFamily(), size, style);
    // The text is centred both ways inside r, so r is the text's box rather than its starting
    // point.
    layout.SetMaxSize({ r.Width(), r.Height() });
    layout.SetHorizontalAlign(TTextAlign::Center);
    layout.SetVerticalAlign(TTextAlign::Center);
    layout.SetTopLeft({ r.Left, r.Top });
    layout.SetColor(color);
    layout.EndUpdate();
    c.DrawTextLayout(layout);
}

// Letters in coloured discs, as on the intro's strip.
constexpr std::array<TAlphaColor, 5> kDiscColors { 0xFFE8503Au, 0xFFF5B82Eu, 0xFF6CC04Au, 0xFF3A9AD9u, 0xFFA05CC8u };

} // namespace

TBitmap IntroPicture()
{
    return Paint(IntroWidth, IntroHeight, [](TCanvas& c) {
        // The face covers the whole picture with corners of radius 24, and the band sits 12 pixels
        // in from the left, top and right.
        Fill(c, { 0, 0, float(IntroWidth), float(IntroHeight) }, IntroColor, 24);
        Fill(c, { 12, 12, float(IntroWidth) - 12, 150 }, 0xFF1E7699u, 16);
        Text(c, QStringLiteral("Mirelo"), { 12, 20, float(IntroWidth) - 12, 110 }, 64, 0xFFFFFFFFu);
        Text(c, QStringLiteral("English"), { 12, 96, float(IntroWidth) - 12, 146 }, 30, 0xFFFBF964u);
        for (size_t i = 0; i < kDiscColors.size(); ++i) {
            // The discs are 52 wide at a step of 64, so the last one (i = 4) spans x 296 to 348,
            // inside the width of 387.
            const float x = 40 + float(i) * 64;
            Disc(c, { x, 168, x + 52, 220 }, kDiscColors[i]);
        }
    });
}

TBitmap FeatureStrip()
{
    return Paint(FeatureWidth, FeatureHeight, [](TCanvas& c) {
        Fill(c, { 0, 0, float(FeatureWidth), float(FeatureHeight) }, 0xFFFCA40Du, 12);
        static const std::array<const char*, 5> kLetters { "A", "B", "C", "D", "E" };
        for (size_t i = 0; i < kLetters.size(); ++i) {
            // The discs are 41 wide at a step of 76, so the last one spans x 320 to 361, inside
            // 392. Each letter's text box equals its disc, so the letter is centred on it.
            const float x = 16 + float(i) * 76;
            Disc(c, { x, 5, x + 41, 46 }, kDiscColors[i]);
            Text(c, QString::fromLatin1(kLetters[i]), { x, 5, x + 41, 46 }, 24, 0xFFFFFFFFu);
        }
    });
}

TBitmap BandTile()
{
    return Paint(TileSize, TileSize, [](TCanvas& c) {
        Fill(c, { 0, 0, float(TileSize), float(TileSize) }, TileColor);
        // The two 4-pixel dots sit 16 pixels apart on the diagonal of a 32-pixel tile, so repeated
        // tiles keep the same 16-pixel spacing across tile edges.
        Disc(c, { 6, 6, 10, 10 }, 0xFF1E5466u);
        Disc(c, { 22, 22, 26, 26 }, 0xFF1E5466u);
    });
}

TBitmap TitlePicture()
{
    return Paint(TitleWidth, TitleHeight, [](TCanvas& c) {
        // The title box (0 to 112) and the subtitle box (104 to 160) overlap by 8 pixels, and each
        // text is centred in its own box.
        Text(c, QStringLiteral("Mirelo"), { 0, 0, float(TitleWidth), 112 }, 84, 0xFFFFFFFFu);
        Text(c, QStringLiteral("Tiếng Anh cho bé"), { 0, 104, float(TitleWidth), float(TitleHeight) }, 28,
            0xFFFBF964u);
    });
}

TBitmap LogoPicture()
{
    return Paint(LogoWidth, LogoHeight, [](TCanvas& c) {
        Disc(c, { 2, 2, 50, 50 }, 0xFFFCA40Du);
        Text(c, QStringLiteral("M"), { 2, 2, 50, 50 }, 30, 0xFFFFFFFFu);
        Text(c, QStringLiteral("Mirelo English"), { 56, 0, float(LogoWidth), float(LogoHeight) }, 26,
            0xFFFFFFFFu);
    });
}

TBitmap WaitingPicture()
{
    return Paint(WaitingWidth, WaitingHeight, [](TCanvas& c) {
        const float cx = WaitingWidth / 2.0f, cy = WaitingHeight / 2.0f;
        // A 128-pixel disc is covered by a 112-pixel disc in the dial colour, leaving a ring 8
        // pixels wide. The two hands then start from the centre (93.5, 71.5).
        Disc(c, { cx - 64, cy - 64, cx + 64, cy + 64 }, 0xFFD2800Bu);
        Disc(c, { cx - 56, cy - 56, cx + 56, cy + 56 }, WaitingColor);
        c.Stroke().Kind = TBrushKind::Solid;
        c.Stroke().Color = 0xFF8B5902u;
        c.Stroke().Thickness = 8;
        c.Stroke().Cap = TStrokeCap::Round;
        c.DrawLine({ cx, cy }, { cx, cy - 40 }, 1);
        c.DrawLine({ cx, cy }, { cx + 28, cy + 12 }, 1);
    });
}

} // namespace mirelo::artwork
