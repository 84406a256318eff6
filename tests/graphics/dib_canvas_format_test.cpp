/*
 * Tests TDibCanvas::DrawFormatText with markup codes, drawn in a bitmap font family registered per
 * test from a package in a temporary folder. Record swaps the canvas context's drawing target for
 * a TRecordingCanvas, so glyph bitmaps, fills and system-text calls can be read back as records in
 * pixels. GlyphLines groups those records into lines. TFakeEquations, installed through
 * THookScope, stands in for the equation hook, so equation sizes, errors and side effects on the
 * canvas are under test control. The tests check that measuring and drawing agree on widths, tab
 * stops, wrapping, height, alignment and equation placement, and that code state is left the same
 * whichever of the four modes is used.
 */
#include "dib_font_builders.h"
#include "format_cases.h"

#include "base/general_types.h"
#include "graphics/dib_canvas.h"
#include "graphics/dib_font_manager.h"
#include "graphics/format_equation.h"
#include "graphics/vx_context.h"
#include "platform/canvas.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace mirelo {

namespace {

using TOp = TRecordingCanvas::TOp;

// Equations of the form "width,height,above" in canvas units; "bad" is damaged
// and "throw" raises. Drawing fills the equation's box.
class TFakeEquations final : public IFormatEquation {
public:
    // Records each string, optionally disturbs the canvas font and colours, and reports the parsed
    // size; an unparsable string returns false.
    bool Measure(TDibCanvas& ACanvas, const QString& St, float, float, TFormatEquationSize& Size) override
    {
        Measured.push_back(St);
        Disturb(ACanvas);
        return Parse(St, Size);
    }
    // Records the string and the font size it was given, then fills the equation's box with its
    // top at the base point minus the height above. The width returned is the parsed one.
    bool Draw(TDibCanvas& ACanvas, const QString& St, TPointF BasePoint, float FontSize, float, TColor AColor,
        float& Width) override
    {
        Drawn.push_back(St);
        DrawnSizes.push_back(FontSize);
        TFormatEquationSize s;
        if (!Parse(St, s))
            return false;
        // The rectangle runs from BasePoint.Y − AboveHeight down by Height, so for "10,30,25" the
        // box spans 25 above and 5 below the base point.
        ACanvas.FillRect({ BasePoint.X, BasePoint.Y - s.AboveHeight, BasePoint.X + s.Width,
                             BasePoint.Y - s.AboveHeight + s.Height },
            AColor, 1);
        Disturb(ACanvas);
        Width = s.Width;
        return true;
    }

    std::vector<QString> Measured;
    std::vector<QString> Drawn;
    std::vector<float> DrawnSizes;
    // Leaves the canvas in another font, script and colour, as equation
    // elements do.
    bool DisturbFont = false;

private:
    void Disturb(TDibCanvas& c)
    {
        if (!DisturbFont)
            return;
        c.Font().SetSize(8);
        c.SetScriptMode(1);
        c.SetTextColor(0x00FF00);
    }
    static bool Parse(const QString& St, TFormatEquationSize& s)
    {
        // "throw" raises instead of returning false, to test that the formatter survives an
        // exception from the hook.
        if (St == QStringLiteral("throw"))
            throw std::runtime_error("damaged");
        const QStringList parts = St.split(u',');
        // Anything other than three comma-separated numbers counts as damaged.
        if (parts.size() != 3)
            return false;
        bool ok[3];
        s = { parts[0].toFloat(&ok[0]), parts[1].toFloat(&ok[1]), parts[2].toFloat(&ok[2]) };
        return ok[0] && ok[1] && ok[2];
    }
};

class THookScope {
public:
    // SetFormatEquationHook returns the previous hook; it is kept so the destructor can restore it
    // when the test scope ends, even on ASSERT failure.
    explicit THookScope(IFormatEquation* hook)
        : FOld(SetFormatEquationHook(hook))
    {
    }
    ~THookScope() { SetFormatEquationHook(FOld); }

private:
    IFormatEquation* FOld;
};

// A drawn line of glyphs: its top and the horizontal extent, in pixels.
struct TGlyphLine {
    float Top = 0;
    float Left = 0;
    float Right = 0;
    int Glyphs = 0;
};

// Glyph bitmaps that share a top are treated as one line; the map keeps the lines ordered from top
// to bottom.
std::vector<TGlyphLine> GlyphLines(const TRecordingCanvas& canvas)
{
    std::map<float, TGlyphLine> lines;
    for (const auto& r : canvas.Records()) {
        if (r.Op != TOp::DrawBitmap)
            continue;
        // The first glyph seeds Left and Right, and later glyphs widen the extent; non-bitmap
        // records (fills, system text) are ignored.
        auto [it, added] = lines.try_emplace(r.Dst.Top, TGlyphLine { r.Dst.Top, r.Dst.Left, r.Dst.Right, 0 });
        TGlyphLine& l = it->second;
        l.Left = std::min(l.Left, r.Dst.Left);
        l.Right = std::max(l.Right, r.Dst.Right);
        ++l.Glyphs;
    }
    std::vector<TGlyphLine> out;
    for (const auto& [top, line] : lines)
        out.push_back(line);
    return out;
}

// The family "Synth" at 16 and 24 pixels (12 points at scale 2 asks for 24):
// letters 6 pixels wide, the blank 4, lines 24 high with the baseline at 22.
// In canvas units at scale 2: letters 3, blank 2, LineHeight 12.
class DibCanvasFormat : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The font manager is reset so packages registered by an earlier test cannot affect this
        // one.
        ResetDibFontManager();
        FDir.Write(QStringLiteral("synth.dfp"),
            test::PackageBytes(QStringLiteral("Synth"),
                { { 16, false, false, test::SizedFontBytes(16) }, { 24, false, false, test::SizedFontBytes(24) } }));
        // Registration must follow the write, because AutoRegisterPackages scans the folder as it
        // is at the time of the call.
        DibFontManager()->AutoRegisterPackages(FDir.Path());
    }
    void TearDown() override { ResetDibFontManager(); }

    std::unique_ptr<TDibCanvas> Canvas()
    {
        auto c = std::make_unique<TDibCanvas>();
        // The canvas is 800 by 400 pixels, enough room for every rectangle used below.
        c->SetCanvasSize(800, 400);
        c->Font().SetFamily(QStringLiteral("Synth"));
        c->Font().SetSize(12);
        c->SetUseDibFont(true);
        c->SetTextColor(0x123456);
        return c;
    }

    static TRecordingCanvas& Record(TDibCanvas& c)
    {
        // The recording canvas takes the canvas's pixel size. The context owns it after SetCanvas,
        // so the returned reference stays valid only while the TDibCanvas lives.
        auto recording = std::make_unique<TRecordingCanvas>(c.CanvasWidth(), c.CanvasHeight());
        TRecordingCanvas& r = *recording;
        c.Context()->SetCanvas(std::move(recording));
        return r;
    }

    test::TempFolder FDir;
};

// All four combinations of measuring only and word wrapping, so every state check runs on both the
// one-line and the wrapped paths.
constexpr TDibFontDrawTextOptions kModes[] = { 0, dtoCalculate, dtoWordBreak, dtoWordBreak | dtoCalculate };

} // namespace

TEST_F(DibCanvasFormat, CodesLeaveTheSameStateWhetherDrawnOrMeasuredOnOneLineOrWrapped)
{
    struct TCase {
        const char* Markup;
        TFontStyles Style;
        TColor Colour;
        uint8_t Align;
        uint8_t Indent;
    };
    // Every canvas starts in this colour, and it is also the DefaultColor that a black colour code
    // falls back to.
    const TColor start = 0x123456;
    const TColor red = 0x0036C2;
    const TColor violet = 0x9400BE;
    // Each case gives the font style, text colour, GlobalAlign and GlobalIndent expected after the
    // markup has run; 9 means that value was not changed.
    const TCase cases[] = {
        { "~Bx", fsBold, start, 9, 9 },
        { "~Bx~Bx", 0, start, 9, 9 },
        { "~Ix", fsItalic, start, 9, 9 },
        { "~B~Ix", fsBold | fsItalic, start, 9, 9 },
        { "~B~I~Ix", fsBold, start, 9, 9 },
        { "~Ux", fsUnderline, start, 9, 9 },
        { "~I~Mx", fsBold, red, 9, 9 }, // a mark mode sets bold only
        { "~Mx~Mx", 0, start, 9, 9 },
        { "~Mx~Nx", fsBold, violet, 9, 9 },
        { "~C000000x", 0, start, 9, 9 }, // black means the default colour
        { "~CFF8000x", 0, 0x0080FF, 9, 9 },
        { "~Czzzzzzx", 0, start, 9, 9 },
        { "~CFF", 0, 0xFF0000, 9, 9 }, // the text ends: padded to 0000FF
        { "~Cxyzxyz~Bx", fsBold, start, 9, 9 }, // six characters consumed, no more
        { "~Cxyzxy~Bx", 0, start, 9, 9 },
        { "~PCHx", 0, start, 1, 2 },
        { "~PjNx", 0, start, 3, 0 },
        { "~PRxx", 0, start, 2, 9 },
        { "~Pl", 0, start, 0, 9 },
        { "~Zx~", 0, start, 9, 9 },
        { "a b c~/~Bd e f~\\g", fsBold, start, 9, 9 },
        { "aa bb~Bcc dd~B ee", 0, start, 9, 9 },
    };
    for (const TCase& k : cases) {
        for (TDibFontDrawTextOptions mode : kModes) {
            SCOPED_TRACE(testing::Message() << k.Markup << " mode " << mode);
            auto c = Canvas();
            // 9 is outside what the codes produce, so any change made by a ~P code shows.
            c->GlobalAlign = 9;
            c->GlobalIndent = 9;
            // 12 units is 24 pixels, four letters, so the wrapped modes break the longer cases
            // over several lines.
            TRectF rt { 0, 0, 12, 100 }; // narrow: the wrapped modes break lines
            c->DrawFormatText(rt, QString::fromLatin1(k.Markup), mode);
            EXPECT_EQ(c->Font().Style(), k.Style);
            EXPECT_EQ(c->TextColor(), k.Colour);
            EXPECT_EQ(c->GlobalAlign, k.Align);
            EXPECT_EQ(c->GlobalIndent, k.Indent);
            // The script mode, font size, family and DefaultColor must be restored after drawing
            // whatever the markup did.
            EXPECT_EQ(c->ScriptMode(), 0);
            EXPECT_EQ(c->Font().Size(), 12.0f);
            EXPECT_EQ(c->Font().Family(), QStringLiteral("Synth"));
            EXPECT_EQ(c->DefaultColor, start);
        }
    }
}

TEST_F(DibCanvasFormat, OneLineIsMeasuredAsWideAsItIsDrawn)
{
    struct TCase {
        const char16_t* Markup;
        float Width; // canvas units
    };
    const TCase cases[] = {
        { u"abc def", 20 },
        { u"ab/cd", 15 }, // the slash measures as drawn, a glyph of 6
        { u"a~Bb~B", 6 },
        { u"x~-yy~-z", 10 }, // superscript letters are 4 pixels
        { u"~_yy~0z", 7 },
        { u"\tab", 20 }, // from 20 pixels to the stop at 48
        { u"abcdefghijklmnop\tq", 65 }, // on the stop at 96: to 144
        { u"a~E1,2,3~eb", 6 }, // no hook: the equation is skipped
        { u"a~Eunterminated", 3 },
        { u"a~", 3 },
        { u"a~Zb", 6 },
        { u"", 0 },
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(QString::fromUtf16(k.Markup).toStdString());
        auto c = Canvas();
        TRectF rt { 10, 20, 300, 100 };
        // Measuring a single line returns one LineHeight of 12 and moves only Right and Bottom.
        // For "abc def", 6 letters × 6 plus one blank of 4 is 40 pixels, which is 20 units.
        const float h = c->DrawFormatText(rt, QString::fromUtf16(k.Markup), dtoCalculate);
        EXPECT_EQ(h, 12.0f);
        EXPECT_EQ(rt.Left, 10.0f);
        EXPECT_EQ(rt.Top, 20.0f);
        EXPECT_EQ(rt.Right, 10 + k.Width);
        EXPECT_EQ(rt.Bottom, 32.0f);

        // Drawn right-aligned, the last glyph ends on the right edge exactly
        // when the measured width is the drawn one.
        // (Tab stops do not move with the line, so tabs are left out.)
        if (k.Width == 0 || QString::fromUtf16(k.Markup).contains(u'\t'))
            continue;
        // A second pass right-aligns the same text into the recording canvas and checks where the
        // last glyph ends.
        TRecordingCanvas& rec = Record(*c);
        TRectF box { 10, 20, 300, 100 };
        int32_t end = 0;
        c->DrawFormatText(box, QString::fromUtf16(k.Markup), dtoRight, &end);
        float right = 0;
        for (const auto& r : rec.Records())
            if (r.Op == TOp::DrawBitmap)
                right = std::max(right, r.Dst.Right);
        // The rectangle's right edge of 300 units is 600 pixels.
        EXPECT_EQ(right, 600.0f);
        // The end value is the horizontal end of the last line in canvas units, here the right
        // edge.
        EXPECT_EQ(end, 300);
    }
}

TEST_F(DibCanvasFormat, TabStopsAreCountedFromTheOriginAndTheWidthFromTheLineStart)
{
    struct TCase {
        float Left; // canvas units
        const char16_t* Markup;
        float Width; // canvas units
    };
    const TCase cases[] = {
        { 0, u"abcdefghijklmnop\tX", 75 }, // 96 pixels goes to 144
        { 47.5f, u"\tX", 3.5f }, // 95 pixels goes to 96
        { 48, u"\tX", 27 }, // 96 pixels goes to 144: 48 from the line start
        { 5, u"a\tb\t\tc", 70 }, // 10 + 6 to 48, + 6 to 96, to 144, + 6
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(QString::fromUtf16(k.Markup).toStdString());
        for (TDibFontDrawTextOptions mode : { TDibFontDrawTextOptions(dtoCalculate), TDibFontDrawTextOptions(dtoCalculate | dtoWordBreak) }) {
            auto c = Canvas();
            // Tab stops fall every 48 pixels from the canvas origin, not from the rectangle. A
            // line already on a stop jumps to the next one: at left 0, sixteen letters reach 96
            // and the tab goes on to 144, and "X" ends at 150, a width of 75 units.
            TRectF rt { k.Left, 0, 390, 100 };
            c->DrawFormatText(rt, QString::fromUtf16(k.Markup), mode);
            // The width is counted from the line start (rt.Left), not from the origin, so at left
            // 47.5 (95 px) the tab reaches 96 and "X" ends at 102: 7 px, or 3.5 units.
            EXPECT_EQ(rt.Right - rt.Left, k.Width);
        }
        // The letter after the last tab is drawn on the stop.
        auto c = Canvas();
        TRecordingCanvas& rec = Record(*c);
        TRectF rt { k.Left, 0, 390, 100 };
        c->DrawFormatText(rt, QString::fromUtf16(k.Markup), dtoWordBreak);
        const std::vector<TGlyphLine> lines = GlyphLines(rec);
        ASSERT_EQ(lines.size(), 1u);
        // Lefts and widths are doubled to convert canvas units to pixels.
        EXPECT_EQ(lines[0].Right, k.Left * 2 + k.Width * 2);
    }
}

TEST_F(DibCanvasFormat, WrappingBreaksAtBlanksSlashesAndAfterDashes)
{
    struct TCase {
        const char16_t* Markup;
        float Width; // rectangle width, canvas units
        std::vector<int> Glyphs; // glyphs per drawn line, blanks included
    };
    const TCase cases[] = {
        { u"aaa bbb", 20, { 7 } }, // exactly fits: 40 pixels
        { u"aaa bbb", 19.5f, { 4, 3 } },
        { u"well-known", 20, { 5, 5 } }, // breaks after the dash
        { u"ab -cd", 12, { 3, 3 } }, // the dash after a blank stays with its word
        { u"ab\u2013cd\u2014ef", 10, { 3, 3, 2 } },
        { u"and/or", 8, { 4, 2 } },
        { u"back\\slash", 16, { 5, 5 } },
        { u"ab\r\ncd", 100, { 2, 2 } },
        { u"ab~/cd~\\ef", 100, { 2, 2, 2 } },
        { u"ab~Bcd ef", 12, { 5, 2 } }, // a code is no break
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(QString::fromUtf16(k.Markup).toStdString());
        auto c = Canvas();
        TRecordingCanvas& rec = Record(*c);
        // The rectangle is 200 units high, so vertical space never limits the number of lines.
        TRectF rt { 0, 0, k.Width, 200 };
        const float h = c->DrawFormatText(rt, QString::fromUtf16(k.Markup), dtoWordBreak);
        const std::vector<TGlyphLine> lines = GlyphLines(rec);
        ASSERT_EQ(lines.size(), k.Glyphs.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].Glyphs, k.Glyphs[i]) << "line " << i;
            // Each line of this font is 24 pixels, so line i starts at 24·i and every line starts
            // at the left edge.
            EXPECT_EQ(lines[i].Top, float(24 * i)) << "line " << i;
            EXPECT_EQ(lines[i].Left, 0.0f) << "line " << i;
        }
        // The returned height is one LineHeight of 12 units per drawn line.
        EXPECT_EQ(h, 12.0f * float(k.Glyphs.size()));
    }
}

TEST_F(DibCanvasFormat, WrappedHeightCountsEveryLineIncludingAnEmptyLast)
{
    struct TCase {
        const char16_t* Markup;
        float Height;
    };
    const TCase cases[] = {
        { u"", 12 },
        { u"ab", 12 },
        { u"ab\r\n", 24 },
        { u"ab\r\ncd\r\n", 36 },
        { u"ab~/", 24 },
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(QString::fromUtf16(k.Markup).toStdString());
        for (TDibFontDrawTextOptions mode : { TDibFontDrawTextOptions(dtoWordBreak), TDibFontDrawTextOptions(dtoWordBreak | dtoCalculate) }) {
            auto c = Canvas();
            TRectF rt { 0, 0, 100, 100 };
            // A trailing line break or ~/ adds an empty last line that still counts, and the empty
            // text is one line high.
            EXPECT_EQ(c->DrawFormatText(rt, QString::fromUtf16(k.Markup), mode), k.Height);
        }
    }
}

TEST_F(DibCanvasFormat, AWordWiderThanTheLineTakesALineOfItsOwnAndTheRestFollows)
{
    auto c = Canvas();
    TRecordingCanvas& rec = Record(*c);
    // The long word does not fit and is not split; the blank after it stays on its line, giving 11
    // glyphs, and "xy " and the twelve z's follow.
    TRectF rt { 0, 0, 10, 200 }; // 20 pixels; the long word is 60
    int32_t end = 0;
    const float h = c->DrawFormatText(rt, QStringLiteral("abcdefghij xy zzzzzzzzzzzz"), dtoWordBreak, &end);
    const std::vector<TGlyphLine> lines = GlyphLines(rec);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].Glyphs, 11);
    EXPECT_EQ(lines[1].Glyphs, 3);
    EXPECT_EQ(lines[2].Glyphs, 12);
    EXPECT_EQ(h, 36.0f);
    // The end is where the last line ends: twelve letters of 6 pixels is 72 pixels, or 36 units.
    EXPECT_EQ(end, 36);

    TRectF measured { 0, 0, 10, 200 };
    EXPECT_EQ(c->DrawFormatText(measured, QStringLiteral("abcdefghij xy zzzzzzzzzzzz"), dtoWordBreak | dtoCalculate),
        36.0f);
    // When measuring, Right becomes Left plus the widest line, here the 72-pixel word, even though
    // it overflows the 10-unit rectangle.
    EXPECT_EQ(measured.Right, 36.0f) << "the widest line";

    // An empty or inverted rectangle still lays every word out, one a line.
    for (float right : { 0.0f, -5.0f }) {
        TRectF degenerate { 0, 0, right, 10 };
        // "ab", "cd" and "ef" each take a line, so three lines of 12 make 36; the ~B code before
        // "ef" does not keep it on the line before.
        EXPECT_EQ(c->DrawFormatText(degenerate, QStringLiteral("ab cd ~Bef"), dtoWordBreak), 36.0f);
    }
}

TEST_F(DibCanvasFormat, MeasuringOnlyGivesTheWidestLineAndDrawsNothing)
{
    auto c = Canvas();
    TRecordingCanvas& rec = Record(*c);
    // "aaaaa bb" is 46 pixels and does not fit in 40, so the lines are "aaaaa ", "bb " and "ccccc
    // d", the last being exactly 40.
    TRectF rt { 5, 7, 25, 300 }; // 40 pixels
    const float h = c->DrawFormatText(rt, QStringLiteral("aaaaa bb ccccc d"), dtoWordBreak | dtoCalculate);
    // dtoCalculate must draw nothing at all, even with word wrapping.
    EXPECT_TRUE(rec.Records().empty());
    EXPECT_EQ(h, 36.0f);
    EXPECT_EQ(rt.Left, 5.0f);
    EXPECT_EQ(rt.Top, 7.0f);
    EXPECT_EQ(rt.Right, 5 + 20.0f) << "\"ccccc d\" is 40 pixels";
    EXPECT_EQ(rt.Bottom, 7 + 36.0f);
}

TEST_F(DibCanvasFormat, LinesAreAlignedAndASingleLinePlacedVertically)
{
    struct TCase {
        TDibFontDrawTextOptions Flag;
        float Left, Top; // of the first glyph, pixels
    };
    // "ab" is 12 pixels wide and 24 high in (10, 100, 110, 150).
    const TCase cases[] = {
        { 0, 20, 200 },
        { dtoCenter, 20 + (200 - 12) / 2.0f, 200 },
        { dtoRight, 220 - 12, 200 },
        { dtoVCenter, 20, 200 + (100 - 24) / 2.0f },
        { dtoBottom, 20, 300 - 24 },
        { dtoRight | dtoBottom, 220 - 12, 300 - 24 },
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Flag);
        auto c = Canvas();
        TRecordingCanvas& rec = Record(*c);
        // In pixels the rectangle is (20, 200, 220, 300).
        TRectF rt { 10, 100, 110, 150 };
        c->DrawFormatText(rt, QStringLiteral("ab"), k.Flag);
        const std::vector<TGlyphLine> lines = GlyphLines(rec);
        ASSERT_EQ(lines.size(), 1u);
        // Centring puts the 12-pixel line at 20 + 94 = 114, and dtoVCenter places the 24-pixel
        // line at 200 + 38 = 238; both checks compare the first glyph's position.
        EXPECT_EQ(lines[0].Left, k.Left);
        EXPECT_EQ(lines[0].Top, k.Top);
    }
}

TEST_F(DibCanvasFormat, ScriptAndMarkCarriedIntoTheNextLineAreMeasuredAsDrawn)
{
    // The second line starts in superscript and in mark mode M, left there by
    // the first line; right-aligned, each line must end on the right edge.
    auto c = Canvas();
    TRecordingCanvas& rec = Record(*c);
    TRectF rt { 0, 0, 100, 200 };
    c->DrawFormatText(rt, QStringLiteral("ab~-~Mcd~/ef~-gh~M"), dtoWordBreak | dtoRight);
    float lastRight[2] = { 0, 0 };
    for (const auto& r : rec.Records()) {
        if (r.Op != TOp::DrawBitmap)
            continue;
        // The first line occupies pixels 0–23, so a glyph with a lower top belongs to the second
        // line.
        const int line = r.Dst.Top < 24 ? 0 : 1;
        lastRight[line] = std::max(lastRight[line], r.Dst.Right);
    }
    // Both lines must end on the 200-pixel right edge. The second line does so only if the script
    // and mark state it inherits are applied when measuring as well as when drawing.
    EXPECT_EQ(lastRight[0], 200.0f);
    EXPECT_EQ(lastRight[1], 200.0f);
}

TEST_F(DibCanvasFormat, SymbolFamilyCodeSwitchesToTheSystemLayoutAndBack)
{
    auto c = Canvas();
    TRecordingCanvas& rec = Record(*c);
    TRectF rt { 0, 0, 200, 100 };
    // ~Y switches to a family that has no bitmap face here, so "b" must go through the system text
    // path.
    c->DrawFormatText(rt, QStringLiteral("a~Yb~Yc"), 0);
    std::vector<QString> texts;
    int glyphs = 0;
    for (const auto& r : rec.Records()) {
        glyphs += r.Op == TOp::DrawBitmap;
        if (r.Op == TOp::Text)
            texts.push_back(r.Text);
    }
    EXPECT_EQ(glyphs, 2) << "a and c in the bitmap face";
    EXPECT_EQ(texts, std::vector<QString> { QStringLiteral("b") }) << "Symbol has no bitmap face";
    // The family in use before the code must be back once the text is done.
    EXPECT_EQ(c->Font().Family(), QStringLiteral("Synth"));
}

TEST_F(DibCanvasFormat, EmbeddedEquationsGrowTheLineAndSitOnTheTextBaseline)
{
    TFakeEquations fake;
    THookScope scope(&fake);
    auto c = Canvas();
    TRecordingCanvas& rec = Record(*c);
    TRectF rt { 0, 0, 200, 200 };
    // 10 wide, 30 high, 25 above its base line: the line is 60 pixels high and
    // its baseline 50 pixels down.
    const float h = c->DrawFormatText(rt, QStringLiteral("ab~E10,30,25~ec"), dtoWordBreak);
    EXPECT_EQ(h, 30.0f);
    std::vector<TRecordingCanvas::TRecord> fills, glyphs;
    for (const auto& r : rec.Records()) {
        if (r.Op == TOp::FillRect)
            fills.push_back(r);
        if (r.Op == TOp::DrawBitmap)
            glyphs.push_back(r);
    }
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].Dst, (TRectF { 12, 0, 32, 60 }));
    ASSERT_EQ(glyphs.size(), 3u);
    // The glyph top is 50 − 22 because the font's baseline is 22 pixels into its glyph, which puts
    // the text baseline at the equation's 50.
    EXPECT_EQ(glyphs[0].Dst.Top, 50.0f - 22) << "text baseline on the equation's";
    EXPECT_EQ(glyphs[2].Dst.Left, 32.0f) << "the text goes on after the equation";
    EXPECT_EQ(fake.Drawn, std::vector<QString> { QStringLiteral("10,30,25") });
    // The hook is given the font size in points (12), not the pixel size.
    EXPECT_EQ(fake.DrawnSizes, std::vector<float> { 12 });
}

TEST_F(DibCanvasFormat, EquationsAreMeasuredAsDrawnAndWrapLikeWords)
{
    TFakeEquations fake;
    THookScope scope(&fake);
    struct TCase {
        const char16_t* Markup;
        float Width; // rectangle width
        std::vector<float> FillLefts; // pixels
        float Height;
    };
    // Width 25 is 50 pixels. "ab " (16) plus a 40-pixel equation does not fit, so the equation
    // wraps. Two adjacent 10-pixel equations in 14 pixels break between them even with no blank.
    const TCase cases[] = {
        { u"ab ~E20,5,5~e", 100, { 16 }, 12 },
        { u"ab ~E20,5,5~e", 25, { 0 }, 24 }, // the equation starts the next line
        { u"~E60,5,5~e ab", 25, { 0 }, 24 }, // wider than the line: a line of its own
        { u"~B~E60,5,5~e", 25, { 0 }, 12 },
        { u"~E5,5,5~e~E5,5,5~e", 7, { 0, 0 }, 24 },
        { u"a~Ebad~eb ~Ethrow~ec", 100, {}, 12 }, // damaged: skipped, the text goes on
        { u"a~E1~0,2,3~e", 100, { 6 }, 12 }, // a '~' inside is left out
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(QString::fromUtf16(k.Markup).toStdString());
        auto c = Canvas();
        TRecordingCanvas& rec = Record(*c);
        TRectF rt { 0, 0, k.Width, 200 };
        // Only drawn equations produce fills, so the lefts show which line each equation landed
        // on: 0 means it starts a line.
        EXPECT_EQ(c->DrawFormatText(rt, QString::fromUtf16(k.Markup), dtoWordBreak), k.Height);
        std::vector<float> lefts;
        for (const auto& r : rec.Records())
            if (r.Op == TOp::FillRect)
                lefts.push_back(r.Dst.Left);
        EXPECT_EQ(lefts, k.FillLefts);
    }

    // The damaged ones leave the text around them whole.
    auto c = Canvas();
    TRecordingCanvas& rec = Record(*c);
    TRectF rt { 0, 0, 100, 200 };
    c->DrawFormatText(rt, QStringLiteral("a~Ebad~eb ~Ethrow~ec"), 0);
    const std::vector<TGlyphLine> lines = GlyphLines(rec);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Glyphs, 4);
    // "a", "b", the blank and "c" are drawn with no room left for either damaged equation.
    EXPECT_EQ(lines[0].Right, 6 + 6 + 4 + 6.0f);
}

TEST_F(DibCanvasFormat, TextAfterAnEquationKeepsTheLineFont)
{
    TFakeEquations fake;
    // Each equation call now leaves the canvas at size 8, in script mode and in another colour.
    fake.DisturbFont = true;
    THookScope scope(&fake);
    auto c = Canvas();
    TRecordingCanvas& rec = Record(*c);
    TRectF rt { 0, 0, 100, 200 };
    int32_t end = 0;
    c->DrawFormatText(rt, QStringLiteral("a~E4,5,5~ebb"), dtoRight | dtoWordBreak, &end);
    std::vector<TRecordingCanvas::TRecord> glyphs;
    for (const auto& r : rec.Records())
        if (r.Op == TOp::DrawBitmap)
            glyphs.push_back(r);
    ASSERT_EQ(glyphs.size(), 3u);
    for (const auto& g : glyphs) {
        // The letter after the equation is still full size and on the same top, so the line's font
        // and script are re-applied after the hook runs.
        EXPECT_EQ(g.Dst.Width(), 6.0f) << "full-size letters";
        EXPECT_EQ(g.Dst.Top, 0.0f);
    }
    EXPECT_EQ(glyphs.back().Dst.Right, 200.0f);
    // Right-aligned in a 100-unit rectangle, the last line ends at 100, and the text colour is
    // back to the one set before drawing.
    EXPECT_EQ(end, 100);
    EXPECT_EQ(c->TextColor(), 0x123456u);
}

TEST_F(DibCanvasFormat, WithoutAHookEquationsAreSkipped)
{
    // A null hook is installed for this scope, so none set by other code can take part.
    THookScope scope(nullptr);
    auto c = Canvas();
    TRecordingCanvas& rec = Record(*c);
    TRectF rt { 0, 0, 100, 100 };
    EXPECT_EQ(c->DrawFormatText(rt, QStringLiteral("a~E10,30,25~eb"), dtoWordBreak), 12.0f);
    const std::vector<TGlyphLine> lines = GlyphLines(rec);
    ASSERT_EQ(lines.size(), 1u);
    // Only "a" and "b" are drawn (12 pixels); the equation takes no room.
    EXPECT_EQ(lines[0].Right, 12.0f);
}

TEST_F(DibCanvasFormat, LongTextsStopAfter65535Characters)
{
    auto c = Canvas();
    // A blank every seven characters lets the text wrap, and it also gives a width that can be
    // computed independently below.
    QString text(70000, u'a');
    for (qsizetype i = 0; i < text.size(); i += 7)
        text[i] = u' ';
    TRectF rt { 0, 0, 400, 100 };
    int32_t end = 0;
    c->DrawFormatText(rt, text, dtoCalculate, &end);
    int pixels = 0;
    // The expected end counts only the first 65535 characters (6 pixels a letter, 4 a blank),
    // halved into canvas units.
    for (qsizetype i = 0; i < 65535; ++i)
        pixels += text[i] == u' ' ? 4 : 6;
    EXPECT_EQ(end, pixels / 2);
}

TEST_F(DibCanvasFormat, SampleMarkupDrawsAndMeasuresInEveryMode)
{
    TFakeEquations fake;
    THookScope scope(&fake);
    for (const QString& markup : test::FormatMarkupSamples()) {
        for (TDibFontDrawTextOptions mode : kModes) {
            for (TDibFontDrawTextOptions align : { TDibFontDrawTextOptions(0), TDibFontDrawTextOptions(dtoCenter), TDibFontDrawTextOptions(dtoRight) }) {
                SCOPED_TRACE(markup.toStdString());
                auto c = Canvas();
                TRectF rt { 3, 4, 60, 100 };
                // Every sample must give at least one line of height and leave script mode off in
                // any mode and alignment.
                const float h = c->DrawFormatText(rt, markup, mode | align);
                EXPECT_GE(h, 12.0f);
                EXPECT_EQ(c->ScriptMode(), 0);
            }
        }
    }
}

} // namespace mirelo
