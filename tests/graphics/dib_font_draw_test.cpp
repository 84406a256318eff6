/*
 * Drives a synthetic font, read back from the writer, through its measuring and drawing calls, and
 * records canvas operations to check glyph source and destination rectangles, pass order, colours
 * and opacities. Widths come from the builder's defaults (space 4, letters 6, cell 10, baseline 8)
 * plus per-test overhangs, so each expected position is worked out by hand from them. Later tests
 * cover justification counts, underline and strike lines, line breaking, placing text in a
 * rectangle, kept pictures of drawn texts compared pixel by pixel, and finding the word under a
 * point.
 */
#include "dib_font_builders.h"

#include "base/general_types.h"
#include "graphics/dib_font.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace mirelo {

namespace {

using TOp = TRecordingCanvas::TOp;
using test::TSyntheticFont;

// The default synthetic font: cell 10 x (space 4, letters 6), baseline 8,
// accent offsets (1, -3), read back from our writer.
std::unique_ptr<TDibFont> Font(const TSyntheticFont& shape = {})
{
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    auto font = test::LoadSyntheticFont(shape);
    EXPECT_TRUE(font);
    return font;
}

// Keeps only bitmap draws, in call order, so an index counts glyph draws across the passes.
std::vector<TRecordingCanvas::TRecord> Bitmaps(const TRecordingCanvas& canvas)
{
    std::vector<TRecordingCanvas::TRecord> out;
    for (const auto& r : canvas.Records())
        if (r.Op == TOp::DrawBitmap)
            out.push_back(r);
    return out;
}

std::vector<float> Lefts(const std::vector<TRecordingCanvas::TRecord>& records)
{
    std::vector<float> out;
    for (const auto& r : records)
        out.push_back(r.Dst.Left);
    return out;
}

// The lines DrawText makes of a text in a rectangle.
std::vector<QString> Lines(TDibFont& font, const TRectF& rt, const QString& text)
{
    std::vector<QString> lines;
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    int32_t pos = 0;
    const int32_t n = int32_t(text.size());
    while (pos < n) {
        const TDibFont::TLineBreak line = font.FindLineBreak(rt, p + pos, n - pos);
        lines.push_back(text.mid(pos, line.Length));
        pos += line.Next;
    }
    return lines;
}

// Points into the string's UTF-16 buffer, so the QString must outlive the call that reads it.
const char16_t* Chars(const QString& s) { return reinterpret_cast<const char16_t*>(s.utf16()); }

} // namespace

TEST(DibFontDraw, AdvancesKerningOverhangsAndScriptScale)
{
    TSyntheticFont shape;
    // Slot 34 ('B') loses 1 on the left and 0.5 on the right: 6 - 1 - 0.5 = 4.5 in the table
    // below.
    shape.LeftOverhang = [](int slot) { return slot == 34 ? 1.0f : 0.0f; };
    shape.RightOverhang = [](int slot) { return slot == 34 ? 0.5f : 0.0f; };
    auto font = Font(shape);
    struct TCase {
        char16_t Ch;
        float Width;
    };
    // U+1EA0 measures as its base letter A, a line feed as 0, and U+0192 as a 5-wide glyph.
    const TCase plain[] = { { u'A', 6 }, { u' ', 4 }, { u'B', 4.5f }, { 0x1EA0, 6 }, { u'\n', 0 }, { 0x0192, 5 } };
    for (const TCase& c : plain)
        EXPECT_EQ(font->CharWidth(c.Ch), c.Width) << int(c.Ch);
    // Kerning 1 takes one pixel off a letter's advance (6 to 5), but not off the space.
    font->Kerning = 1;
    EXPECT_EQ(font->CharWidth(u'A'), 5.0f);
    EXPECT_EQ(font->CharWidth(u' '), 4.0f) << "the space is not kerned";
    font->Kerning = 0;
    // With Kerning back at 0: A 6, B 4.5, space 4, C 6.
    EXPECT_EQ(font->TextWidth(QStringLiteral("AB C")), 6 + 4.5f + 4 + 6);

    // Any positive mode becomes 1 and any negative one -1; both scale advances by 2/3 (A 6 to 4,
    // space 4 to about 2.67).
    for (int mode : { 1, -1, 5, -7 }) {
        font->SetScripMode(mode);
        EXPECT_EQ(font->ScripMode(), mode > 0 ? 1 : -1);
        EXPECT_FLOAT_EQ(font->CharWidth(u'A'), 6 * 2.0f / 3);
        EXPECT_FLOAT_EQ(font->CharWidth(u' '), 4 * 2.0f / 3);
        EXPECT_EQ(font->TextHeight(), 10) << "the line height stays";
    }
    font->SetScripMode(0);
    // Mode 0 brings the scale back to 1.
    EXPECT_EQ(font->Scale(), 1.0f);
}

TEST(DibFontDraw, WriteTextCopiesGlyphRectanglesAndAccents)
{
    test::TGpuCanvasScope gpu(false);
    TSyntheticFont shape;
    shape.Leading = 2;
    // Slot 33 ('A') gets a 1-pixel left overhang, so it advances 5 and is drawn one pixel left of
    // the pen.
    shape.LeftOverhang = [](int slot) { return slot == 33 ? 1.0f : 0.0f; };
    auto font = Font(shape);
    const auto layout = test::LayoutSynthetic(shape);
    font->Opacity = 80;
    TRecordingCanvas canvas(200, 100);
    // A, A with dot below (A + tone mark 236 at the entry's offset), f with
    // hook (not in the table: glyph 237), and a control character.
    const QString text = QStringLiteral("A\x1EA0\x0192\x01");
    // A 5, the dotted A 5 (the tone mark adds no advance), U+0192 drawn with the missing glyph 5,
    // and the control character 0.
    const float w = font->WriteText(10, 20, text, &canvas);
    EXPECT_EQ(w, 5 + 5 + 5.0f);
    const auto draws = Bitmaps(canvas);
    ASSERT_EQ(draws.size(), 4u);
    const TDibFontGlyph& a = layout.Glyphs[33];
    EXPECT_EQ(draws[0].Src, (TRectF { float(a.X), float(a.Y), float(a.X + 6), float(a.Y + 10) }));
    // x is 10 - 1 overhang = 9, y is 20 + leading 2 = 22, and the rectangle keeps the glyph's 6 x
    // 10.
    EXPECT_EQ(draws[0].Dst, (TRectF { 9, 22, 15, 32 })) << "left overhang and external leading";
    EXPECT_EQ(draws[0].Opacity, 0.8f);
    EXPECT_FALSE(draws[0].HighSpeed) << "glyphs are sampled smoothly";
    // The pen is at 15 after the first A; minus the overhang that gives 14.
    EXPECT_EQ(draws[1].Dst.Left, 14.0f);
    const TDibFontGlyph& dot = layout.Glyphs[236];
    EXPECT_EQ(draws[2].Src.Left, float(dot.X)) << "then the tone mark";
    // The mark starts from the base glyph's pen (15), not from its shifted left edge, moves by the
    // entry's offset (1, -3) and gets the leading 2: left 16, top 19, 5 wide and 10 high.
    EXPECT_EQ(draws[2].Dst, (TRectF { 15 + 1, 20 - 3 + 2, 15 + 1 + 5, 20 - 3 + 2 + 10 }));
    EXPECT_EQ(draws[3].Src.Left, float(layout.Glyphs[kGlyphMissing].X));
    // The pen is at 20 after two advances of 5; the control character after U+0192 draws nothing,
    // so there are four draws in all.
    EXPECT_EQ(draws[3].Dst.Left, 20.0f);

    // Nothing without a canvas or characters.
    EXPECT_EQ(font->WriteText(0, 0, text, nullptr), 0.0f);
    // A character count of zero also returns 0, even with a canvas.
    EXPECT_EQ(font->WriteText(0, 0, Chars(text), 0, &canvas), 0.0f);
}

TEST(DibFontDraw, PassesShadowOutlineGlyphWithTheirColoursAndOpacities)
{
    for (bool gpu : { true, false }) {
        SCOPED_TRACE(gpu ? "GPU canvas" : "other canvas");
        test::TGpuCanvasScope scope(gpu);
        TSyntheticFont shape;
        shape.Outline = true;
        shape.Shadow = true;
        auto font = Font(shape);
        font->SetShadow(true);
        font->SetOutline(true);
        font->FShadX = 2;
        font->FShadY = 3;
        font->ShadowOpacity = 50;
        font->Opacity = 80;
        font->SetFontColor(0x0000FF);
        font->SetOutlineColor(0x00FF00);
        font->SetShadowColor(0x808080);
        TRecordingCanvas canvas(200, 100);
        font->WriteText(10, 20, QStringLiteral("AB"), &canvas);
        const auto draws = Bitmaps(canvas);
        // Three passes of two glyphs each, in the order shadow, outline, glyph.
        ASSERT_EQ(draws.size(), 6u);
        EXPECT_EQ(draws[0].Bitmap, font->ShadowBitmap());
        // The shadow moves by FShadX and FShadY: 10 + 2 and 20 + 3. The outline stays at the pen.
        EXPECT_EQ(draws[0].Dst.Left, 12.0f);
        EXPECT_EQ(draws[0].Dst.Top, 23.0f);
        EXPECT_FLOAT_EQ(draws[0].Opacity, 0.4f) << "shadow opacity times opacity";
        EXPECT_EQ(draws[2].Bitmap, font->OutlineBitmap());
        EXPECT_EQ(draws[2].Dst.Left, 10.0f);
        EXPECT_EQ(draws[4].Bitmap, font->FontBitmap());
        EXPECT_FLOAT_EQ(draws[4].Opacity, 0.8f);
        // On the GPU canvas each pass modulates the white atlas with its colour as 0xAARRGGBB
        // (0x0000FF becomes 0xFFFF0000), and the canvas modulation goes back to white afterwards.
        if (gpu) {
            EXPECT_EQ(draws[0].Modulate, 0xFF808080u);
            EXPECT_EQ(draws[2].Modulate, 0xFF00FF00u);
            EXPECT_EQ(draws[4].Modulate, 0xFFFF0000u);
            EXPECT_EQ(canvas.ModulateColor(), 0xFFFFFFFFu) << "white again after the glyph pass";
        } else {
            for (const auto& d : draws)
                EXPECT_EQ(d.Modulate, 0xFFFFFFFFu) << "the atlases carry their colours";
        }
    }
}

TEST(DibFontDraw, JustificationSpreadsOverSpacesAndMeasuringConsumesNothing)
{
    test::TGpuCanvasScope gpu(true);
    TSyntheticFont shape;
    shape.Outline = true;
    shape.Shadow = true;
    auto font = Font(shape);
    TTextJustificationInfo j;
    // Each space gets dfJustifyAdd 2 more pixels, and the first dfJustifyRunning 3 spaces get one
    // more each.
    j.dfJustifyAdd = 2;
    j.dfJustifyRunning = 3;
    j.dfJustifyRunningGetWidth = 3;
    font->JustificationInfo = &j;
    const QString text = QStringLiteral("a b c d e");
    // Letters 6, spaces 4 + 2, the first three one more.
    const float expected = 5 * 6 + 4 * (4 + 2) + 3;
    // 30 for the five letters, 24 for the four widened spaces and 3 extra pixels: 57.
    EXPECT_EQ(font->TextWidth(text), expected);
    EXPECT_EQ(j.dfJustifyRunningGetWidth, 3) << "measuring consumes no count";
    EXPECT_EQ(j.dfJustifyRunning, 3);

    font->SetShadow(true);
    font->SetOutline(true);
    TRecordingCanvas canvas(200, 100);
    EXPECT_EQ(font->WriteText(0, 0, text, &canvas), expected);
    // Drawing uses up the running count once for the whole text, not once per pass; if each pass
    // took from it, the later passes would lose the extra pixels.
    EXPECT_EQ(j.dfJustifyRunning, 0);
    const auto draws = Bitmaps(canvas);
    // Nine glyphs per pass, the spaces' included.
    ASSERT_EQ(draws.size(), 27u);
    const std::vector<float> lefts = Lefts({ draws.begin() + 18, draws.end() });
    // a at 0; the first three spaces are 7 wide (6 + 7 = 13, 19 + 7 = 26, 32 + 7 = 39) and the
    // fourth 6 (45 + 6 = 51).
    const std::vector<float> want = { 0, 6, 13, 19, 26, 32, 39, 45, 51 };
    EXPECT_EQ(lefts, want);
    EXPECT_EQ(Lefts({ draws.begin() + 9, draws.begin() + 18 }), want) << "every pass spreads the same pixels";
    EXPECT_EQ(Lefts({ draws.begin(), draws.begin() + 9 }), want);
}

TEST(DibFontDraw, UnderlineAndStrikeLines)
{
    auto font = Font();
    font->Underline = true;
    font->UnderlineStyle = 2; // a band of one line
    font->UnderlineColor = 0x0000FF;
    TRecordingCanvas canvas(200, 100);
    const float w = font->WriteText(10, 20, QStringLiteral("ABC"), &canvas);
    std::vector<TRecordingCanvas::TRecord> lines;
    for (const auto& r : canvas.Records())
        if (r.Op == TOp::DrawLine)
            lines.push_back(r);
    ASSERT_EQ(lines.size(), 1u);
    // Under the baseline (8) plus 2, one line below that.
    EXPECT_EQ(lines[0].P1, (TPointF { 10, 20 + 8 + 2 + 1 }));
    // The line runs half a pixel past the text width w; 0x0000FF is drawn as 0xFFFF0000.
    EXPECT_EQ(lines[0].P2, (TPointF { 10 + w + 0.5f, 20 + 8 + 2 + 1 }));
    EXPECT_EQ(lines[0].Color, 0xFFFF0000u);

    font->Underline = false;
    font->StrokeStyle = 1;
    canvas.ClearRecords();
    // Underline is off, so every line counted below is a strike line.
    font->WriteText(10, 20, QStringLiteral("A\x1EA0"), &canvas);
    int strikes = 0;
    for (const auto& r : canvas.Records())
        strikes += r.Op == TOp::DrawLine;
    EXPECT_EQ(strikes, 2) << "one strike line per glyph, none for the tone mark";
}

TEST(DibFontDraw, LineBreaking)
{
    auto font = Font();
    struct TCase {
        const char* What;
        QString Text;
        float Width;
        std::vector<QString> Lines;
    };
    // Width 30 holds five 6-wide letters, so "well-" just fits; width 10 holds "a" and its 4-wide
    // space but not "b".
    const TCase cases[] = {
        { "a hyphen breaks after itself", QStringLiteral("well-known"), 30,
            { QStringLiteral("well-"), QStringLiteral("known") } },
        { "the breaking space is not drawn", QStringLiteral("a b"), 10, { QStringLiteral("a"), QStringLiteral("b") } },
        { "a word wider than the rectangle runs past its edge", QStringLiteral("verylongword next"), 30,
            { QStringLiteral("verylongword"), QStringLiteral("next") } },
        { "line feeds end lines", QStringLiteral("ab\ncd"), 100, { QStringLiteral("ab"), QStringLiteral("cd") } },
        { "carriage returns stay in the line", QStringLiteral("ab\r\ncd"), 100,
            { QStringLiteral("ab\r"), QStringLiteral("cd") } },
        { "empty lines", QStringLiteral("ab\n\ncd"), 100, { QStringLiteral("ab"), QString(), QStringLiteral("cd") } },
        { "a dash after a space is no break", QStringLiteral("one -two"), 30,
            { QStringLiteral("one"), QStringLiteral("-two") } },
        { "en and em dashes break too", QStringLiteral("ab\x2013" "cd\x2014" "ef"), 20,
            { QStringLiteral("ab\x2013"), QStringLiteral("cd\x2014"), QStringLiteral("ef") } },
        { "everything fits", QStringLiteral("ab-cd ef "), 1000, { QStringLiteral("ab-cd ef ") } },
        { "a long word after a line feed", QStringLiteral("ab\nverylongword"), 30,
            { QStringLiteral("ab"), QStringLiteral("verylongword") } },
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Lines(*font, { 0, 0, c.Width, 100 }, c.Text), c.Lines) << c.What;
}

TEST(DibFontDraw, DrawTextPlacesLines)
{
    auto font = Font();
    TRecordingCanvas canvas(300, 300);
    const TRectF rt { 10, 50, 110, 150 };
    struct TCase {
        TDibFontDrawTextOptions Flag;
        bool Shadow, Outline;
        float Left, Top;
    };
    // "AB" is 12 wide and 10 high.
    const TCase cases[] = {
        { 0, false, false, 10, 50 },
        { dtoCenter | dtoVCenter, false, false, 10 + (100 - 12) / 2.0f, 50 + 45 },
        { dtoRight | dtoBottom, false, false, 110 - 12, 150 - 10 },
        { dtoRight, true, false, 110 - 12 - 5, 50 },
        { dtoRight, true, true, 110 - 12 - 7, 50 },
        { dtoRight, false, true, 110 - 12 - 2, 50 },
    };
    // Centred: 10 + (100 - 12) / 2 = 54 across and 50 + (100 - 10) / 2 = 95 down; right and bottom
    // give 110 - 12 = 98 and 150 - 10 = 140. Right-aligned, a shadow moves the text 5 further
    // left, an outline 2, and both together 7.
    for (const TCase& c : cases) {
        font->SetShadow(c.Shadow);
        font->SetOutline(c.Outline);
        canvas.ClearRecords();
        // DrawText returns the height it used, here one 10-high line.
        EXPECT_EQ(font->DrawText(&canvas, rt, Chars(QStringLiteral("AB")), 2, c.Flag), 10.0f);
        const auto draws = Bitmaps(canvas);
        ASSERT_FALSE(draws.empty());
        EXPECT_EQ(draws.front().Dst.Left, c.Left) << c.Flag;
        EXPECT_EQ(draws.front().Dst.Top, c.Top) << c.Flag;
    }
    font->SetShadow(false);
    font->SetOutline(false);

    // Word wrap: lines go down by the line height, each placed on its own.
    canvas.ClearRecords();
    const QString wrapped = QStringLiteral("ab cdef\ng");
    // The lines are "ab", "cdef" and "g"; the breaking space is not drawn, so there are 7 bitmap
    // draws. Right-aligned they start at 30 - 12 = 18, 30 - 24 = 6 and 30 - 6 = 24, each 10 lower
    // than the last, and three lines give 30.
    EXPECT_EQ(font->DrawText(&canvas, { 0, 0, 30, 100 }, Chars(wrapped), 9, dtoWordBreak | dtoRight | dtoBottom), 30.0f);
    const auto draws = Bitmaps(canvas);
    ASSERT_EQ(draws.size(), 7u) << "ab / cdef / g";
    EXPECT_EQ(draws[0].Dst.Left, 30 - 12.0f);
    EXPECT_EQ(draws[0].Dst.Top, 0.0f) << "vertical options do not apply to wrapped text";
    EXPECT_EQ(draws[2].Dst.Left, 30 - 24.0f);
    EXPECT_EQ(draws[2].Dst.Top, 10.0f);
    EXPECT_EQ(draws[6].Dst.Top, 20.0f);

    // Calculating counts empty lines; CalcText does not.
    canvas.ClearRecords();
    const QString text = QStringLiteral("ab\n\ncd");
    // Three lines, the empty one included, give 30, and dtoCalculate records nothing.
    EXPECT_EQ(font->DrawText(&canvas, { 0, 0, 100, 100 }, Chars(text), 6, dtoWordBreak | dtoCalculate), 30.0f);
    EXPECT_TRUE(canvas.Records().empty());
    // CalcText leaves out the empty line and gives 20; with no characters it gives 0.
    EXPECT_EQ(font->CalcText({ 0, 0, 100, 100 }, Chars(text), 6), 20);
    EXPECT_EQ(font->CalcText({ 0, 0, 100, 100 }, Chars(text), 0), 0);
    EXPECT_EQ(font->DrawText(&canvas, { 0, 0, 100, 100 }, Chars(text), 0, 0), 0.0f);
    EXPECT_EQ(font->DrawText(nullptr, { 0, 0, 100, 100 }, Chars(text), 6, 0), 0.0f);
}

// A text drawn again onto a picture is copied from a picture of what its
// glyphs drew: every draw leaves the pixels the glyph draws leave, with
// overlapping glyphs at fractional places, shadow and outline passes at their
// opacities, under a translation, on a clear or a painted background; a
// change of any setting draws the text anew.
TEST(DibFontDraw, TextDrawnAgainLeavesThePixelsOfItsGlyphs)
{
    struct TCase {
        const char* What;
        bool Gpu;
        bool Passes; // shadow and outline
        uint16_t Opacity;
        float Dx, Dy; // the canvas's translation
        TRectF Rect;
        TDibFontDrawTextOptions Flag;
        TAlphaColor Background;
    };
    // Fractional rectangles and translations put glyphs between pixels. Background 0 is clear, and
    // the last case is half transparent.
    const TCase cases[] = {
        { "plain, clear background", true, false, 100, 0, 0, { 0.25f, 1.5f, 90, 60 }, dtoWordBreak, 0 },
        { "passes, opacity, translated", true, true, 70, 7, -3, { 3.7f, 2.2f, 80, 60 }, dtoWordBreak | dtoCenter, 0 },
        { "painted background", true, true, 60, 0, 0, { 1.5f, 0.5f, 95, 60 }, dtoWordBreak | dtoRight, 0xFF336699u },
        { "tinted atlases", false, true, 90, 2, 5, { 0.6f, 0.3f, 90, 60 }, dtoVCenter, 0x80402010u },
    };
    const QString text = QStringLiteral("Ab cde fgh ij klmno pq rst uv wx yz Tiếng Việt");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        test::TGpuCanvasScope scope(c.Gpu);
        TSyntheticFont shape;
        shape.Outline = c.Passes;
        shape.Shadow = c.Passes;
        shape.LeftOverhang = [](int slot) { return slot % 3 == 0 ? 0.75f : 0.0f; };
        shape.RightOverhang = [](int slot) { return slot % 2 == 0 ? 1.5f : 0.25f; }; // glyphs overlap
        auto font = Font(shape);
        font->SetShadow(c.Passes);
        font->SetOutline(c.Passes);
        font->FShadX = 1;
        font->FShadY = 2;
        font->ShadowOpacity = 50;
        font->SetFontColor(0x2040E0);
        font->SetOutlineColor(0x20C040);
        font->SetShadowColor(0x808080);
        font->Opacity = c.Opacity;

        // Each call draws onto a fresh target; fresh = true forgets the kept texts first, so that
        // picture comes from the glyph draws alone.
        auto draw = [&](bool fresh, float* height) {
            if (fresh)
                font->ForgetDrawnTexts();
            TBitmap target(120, 80);
            target.Clear(c.Background);
            TBitmapCanvas canvas(target);
            canvas.SetMatrix(TMatrix::CreateTranslation(c.Dx, c.Dy));
            canvas.BeginScene();
            *height = font->DrawText(&canvas, c.Rect, Chars(text), int32_t(text.size()), c.Flag);
            canvas.EndScene();
            return target;
        };
        float expectedHeight = 0;
        const TBitmap expected = draw(true, &expectedHeight);
        // Forget again so the rounds start with nothing kept, as the reference did.
        font->ForgetDrawnTexts();
        for (int round = 1; round <= 3; ++round) { // seen, kept, copied
            float height = 0;
            const TBitmap drawn = draw(false, &height);
            // The height DrawText returns must be the same whether the text is drawn or copied.
            EXPECT_EQ(height, expectedHeight) << round;
            int differing = 0, worst = 0;
            for (int32_t y = 0; y < drawn.Height(); ++y)
                for (int32_t x = 0; x < drawn.Width(); ++x) {
                    const uint32_t a = drawn.Pixel(x, y), b = expected.Pixel(x, y);
                    // The largest difference in any of the four bytes of any pixel; differing only
                    // feeds the failure message.
                    for (int shift = 0; shift < 32; shift += 8) {
                        const int d = std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
                        worst = std::max(worst, d);
                    }
                    differing += a != b;
                }
            // Blending the kept picture rounds once where the passes and
            // overlapping glyphs would round one after another: on a painted
            // background the last bit of a channel may differ (two on a
            // half-transparent one); on a clear one nothing does.
            EXPECT_LE(worst, (c.Background >> 24) == 0 ? 0 : 2) << round << ": " << differing << " pixels differ";
        }
    }
}

// The kept picture is what the third draw copies: a change of the atlas's
// pixels behind the font's back shows only once the font forgets its kept
// texts, and a change of a setting draws anew.
TEST(DibFontDraw, KeptTextIsCopiedUntilForgottenOrChanged)
{
    auto font = Font();
    const QString text = QStringLiteral("kept");
    // Draws the text onto a clear 60 x 20 target and counts the pixels with non-zero alpha.
    auto ink = [&] {
        TBitmap target(60, 20);
        TBitmapCanvas canvas(target);
        font->DrawText(&canvas, { 0, 0, 60, 20 }, Chars(text), int32_t(text.size()), 0);
        int inked = 0;
        for (int32_t y = 0; y < target.Height(); ++y)
            for (int32_t x = 0; x < target.Width(); ++x)
                inked += (target.Pixel(x, y) >> 24) != 0;
        return inked;
    };
    const int full = ink();
    ASSERT_GT(full, 0);
    EXPECT_EQ(ink(), full); // kept now
    // With the atlas cleared, any ink drawn from now on can only come from a kept picture.
    font->FontBitmap()->Clear(0); // no ink left in the atlas
    EXPECT_EQ(ink(), full) << "copied from the kept picture";
    font->Opacity = 99;
    EXPECT_EQ(ink(), 0) << "another opacity: drawn anew";
    font->Opacity = 100;
    // Back at opacity 100 the picture kept for that setting is copied again, so the ink comes back
    // despite the empty atlas.
    EXPECT_EQ(ink(), full);
    font->ForgetDrawnTexts();
    // With nothing kept, the empty atlas draws no ink.
    EXPECT_EQ(ink(), 0);
}

TEST(DibFontDraw, WordUnderAPoint)
{
    auto font = Font();
    const QString text = QStringLiteral("alpha beta gamma");
    // alpha (0, 30], blank, beta (34, 58], blank, gamma (62, 92].
    struct TCase {
        TRectF Rect;
        TDibFontDrawTextOptions Flag;
        TPoint At;
        QString Word;
    };
    // Points on a word's right edge (x 30) or on the line's top (y 0) count. Points in a blank,
    // past the text, or at y 10, below the 10-high line, give no word. Right-aligned, the text
    // starts at 1000 - 92 = 908, so x 971 is 63 in, inside gamma. At width 60, "alpha beta" (58)
    // fits on line one, and gamma moves to y 10 to 20, spanning x 0 to 30.
    const TCase cases[] = {
        { { 0, 0, 1000, 100 }, 0, { 40, 5 }, QStringLiteral("beta") },
        { { 0, 0, 1000, 100 }, 0, { 30, 0 }, QStringLiteral("alpha") },
        { { 0, 0, 1000, 100 }, 0, { 31, 5 }, QString() },
        { { 0, 0, 1000, 100 }, 0, { 95, 5 }, QString() },
        { { 0, 0, 1000, 100 }, 0, { 40, 10 }, QString() },
        { { 0, 0, 1000, 100 }, dtoRight, { 1000 - 92 + 63, 5 }, QStringLiteral("gamma") },
        { { 0, 0, 60, 100 }, dtoWordBreak, { 10, 15 }, QStringLiteral("gamma") },
        { { 0, 0, 60, 100 }, dtoWordBreak, { 40, 5 }, QStringLiteral("beta") },
        { { 0, 0, 60, 100 }, dtoWordBreak, { 40, 15 }, QString() },
        { { 0, 0, 60, 100 }, dtoWordBreak, { 10, 25 }, QString() },
    };
    for (const TCase& c : cases)
        EXPECT_EQ(font->GetWordInText(c.Rect, Chars(text), int32_t(text.size()), c.Flag, c.At), c.Word)
            << c.At.X << ',' << c.At.Y;
}

} // namespace mirelo
