/*
 * Tests text on TDibCanvas along two paths. On the first path, bitmap-font faces come from the
 * process-wide DibFontManager, and each glyph is drawn as a DrawBitmap record. On the second, the
 * system layout draws Text records. The fixture writes a synthetic "Synth" package into a
 * temporary folder, registers it, and resets the manager before and after each test, so face
 * counts in ObjList are exact. Record swaps a recording canvas into the context, and Of picks the
 * records of one operation in draw order. Several tests switch to an outside face or to the system
 * path partway through and check that widths, positions, shifts and face settings match on both.
 */
#include "dib_font_builders.h"

#include "graphics/dib_canvas.h"
#include "graphics/dib_font.h"
#include "graphics/dib_font_manager.h"
#include "graphics/vx_context.h"
#include "platform/arith.h"
#include "platform/canvas.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mirelo {

namespace {

using TOp = TRecordingCanvas::TOp;
using TRecords = std::vector<TRecordingCanvas::TRecord>;

TRecordingCanvas& Record(TDibCanvas& c)
{
    auto recording = std::make_unique<TRecordingCanvas>(c.CanvasWidth(), c.CanvasHeight());
    TRecordingCanvas& r = *recording;
    c.Context()->SetCanvas(std::move(recording));
    return r;
}

// Of returns copies in recorded order, so draws[0] is the first record of that operation, not the
// first record overall.
TRecords Of(const TRecordingCanvas& canvas, TOp op)
{
    TRecords out;
    for (const auto& r : canvas.Records())
        if (r.Op == op)
            out.push_back(r);
    return out;
}

// Registers the family "Synth" with the process-wide font manager: sizes 11
// and 22 regular and 22 bold (cell height = size, baseline = size - 2, letters
// 6 and the space 4 pixels wide), and empties the manager afterwards.
class DibCanvasText : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resetting before registering keeps faces left by an earlier test out of this test's
        // ObjList counts.
        ResetDibFontManager();
        FDir.Write(QStringLiteral("synth.dfp"),
            test::PackageBytes(QStringLiteral("Synth"),
                { { 11, false, false, test::SizedFontBytes(11) }, { 22, false, false, test::SizedFontBytes(22) },
                    { 22, true, false, test::SizedFontBytes(22, true) } }));
        DibFontManager()->AutoRegisterPackages(FDir.Path());
    }

    void TearDown() override { ResetDibFontManager(); }

    // A canvas at scale 2 whose font asks for the 22-pixel faces.
    std::unique_ptr<TDibCanvas> SynthCanvas(bool useDibFont = true)
    {
        auto c = std::make_unique<TDibCanvas>();
        // SynthCanvas keeps the default scale of 2, so the 11-point size below asks for 22-pixel
        // faces.
        c->SetCanvasSize(400, 200);
        c->Font().SetFamily(QStringLiteral("Synth"));
        c->Font().SetSize(11);
        c->SetUseDibFont(useDibFont);
        return c;
    }

    // The folder holds the package file for the whole test.
    test::TempFolder FDir;
};

} // namespace

TEST_F(DibCanvasText, FacesComeFromTheManagerAtTheScaledSize)
{
    auto c = SynthCanvas();
    TDibFont* face = c->DibFont();
    ASSERT_TRUE(face);
    EXPECT_FALSE(c->UsingExternalDibFont);
    EXPECT_EQ(face->Header().dfHeight, 22) << "11 points at scale 2";
    // The baseline is 22 - 2 = 20 pixels, which is 10 units at scale 2. The other measures are
    // also pixels divided by 2: two 6-pixel letters give 6 units, and the 4-pixel space gives 2.
    EXPECT_EQ(c->Baseline(), 20);
    EXPECT_EQ(c->BaselineLocal(), 10.0f);
    EXPECT_EQ(c->TextHeight(), 11.0f);
    EXPECT_EQ(c->LineHeight(), 11.0f);
    EXPECT_EQ(c->TextWidth(QStringLiteral("AB")), 6.0f);
    EXPECT_EQ(c->SpaceWidth(), 2.0f);
    EXPECT_EQ(face->JustificationInfo, &c->Justification()) << "faces share the canvas's justification record";

    c->Font().SetStyle(fsBold);
    ASSERT_TRUE(c->DibFont());
    EXPECT_EQ(c->DibFont()->Header().Name(), QStringLiteral("Sized22B"));
    c->Font().SetStyle(0);
    EXPECT_EQ(c->DibFont(), face) << "a style change reuses the cached face";
    // The regular and bold faces are both still held, so the manager has exactly two.
    EXPECT_EQ(DibFontManager()->ObjList().size(), 2u);

    // A new scale rebuilds the faces at once; the default scale does not.
    c->SetScaleFactor(1);
    ASSERT_TRUE(c->DibFont());
    EXPECT_EQ(c->DibFont()->Header().dfHeight, 11);
    EXPECT_EQ(DibFontManager()->ObjList().size(), 1u) << "the old faces went back";
    TDibFont* small = c->DibFont();
    c->ResetToDefaultScale();
    EXPECT_EQ(c->DibFont(), small);
    EXPECT_EQ(c->TextHeight(), 5.5f) << "the 11-pixel face measured at scale 2";
    c->Font().SetSize(12);
    ASSERT_TRUE(c->DibFont());
    EXPECT_EQ(c->DibFont()->Header().dfHeight, 22) << "the next font change rebuilds them";

    c->SetUseDibFont(false);
    EXPECT_FALSE(c->DibFont());
    EXPECT_TRUE(DibFontManager()->ObjList().empty()) << "bitmap fonts off hands the faces back";
    c->SetUseDibFont(true);
    // Asking the manager for size 24 returns the canvas's own face, so the manager shares that
    // face between the canvas and the test.
    TDibFont* held = DibFontManager()->CreateFont(QStringLiteral("Synth"), 24, false, false);
    ASSERT_EQ(held, c->DibFont());
    c.reset();
    // The face stays registered because the test still holds it. DeleteFont below releases that
    // hold before TearDown.
    ASSERT_EQ(DibFontManager()->ObjList().size(), 1u) << "a freed canvas hands its faces back";
    EXPECT_EQ(held->JustificationInfo, &DefaultJustification) << "and they no longer point into it";
    DibFontManager()->DeleteFont(held);
}

TEST_F(DibCanvasText, OriginScaleAndScriptShiftOnTheBitmapPath)
{
    auto c = SynthCanvas();
    c->SetViewPort(5, 5);
    TRecordingCanvas& rec = Record(*c);
    struct TCase {
        int32_t Mode;
        float Top;
        float Height;
    };
    // Baseline 20: superscript 20 div 3 = 6 higher, subscript 20 div 4 = 5 lower.
    const TCase cases[] = { { 0, 30, 22 }, { 1, 24, 22 * 2.0f / 3 }, { -1, 35, 22 * 2.0f / 3 } };
    for (const TCase& k : cases) {
        c->SetScriptMode(k.Mode);
        // The records are cleared for each case, so only this TextOut's two glyph draws are
        // checked.
        rec.ClearRecords();
        const float w = c->TextOut(10, 10, QStringLiteral("AB"));
        const TRecords draws = Of(rec, TOp::DrawBitmap);
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[0].Dst.Left, 30.0f) << "(10 + 5) * 2";
        EXPECT_FLOAT_EQ(draws[0].Dst.Top, k.Top) << k.Mode;
        EXPECT_FLOAT_EQ(draws[0].Dst.Height(), k.Height) << k.Mode;
        // Script text is scaled by 2/3, so each 6-pixel letter becomes 4 pixels, and the two
        // letters take 8 pixels, or 4 units.
        EXPECT_FLOAT_EQ(w, k.Mode == 0 ? 6.0f : 4.0f) << "units: pixels / 2";
    }
    c->SetScriptMode(0);

    // Right alignment ends the text at X; the baseline option puts it on Y.
    c->SetTextAlignment(dtoRight | dtoBaseline);
    rec.ClearRecords();
    c->TextOut(20, 10, QStringLiteral("AB"));
    const TRecords draws = Of(rec, TOp::DrawBitmap);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[1].Dst.Right, 50.0f);
    EXPECT_EQ(draws[0].Dst.Top, 30.0f - 20) << "moved up by the baseline";
    c->SetTextAlignment(dtoLeft);

    // A bitmap is placed in pixels, without origin or scale.
    rec.ClearRecords();
    const TBitmap bm(3, 3);
    // Only this DrawBitmap is in the records, so at(0) is its placement.
    c->DrawBitmap(&bm, 10, 10);
    EXPECT_EQ(rec.Records().at(0).Dst.Left, 10.0f);
}

TEST_F(DibCanvasText, OriginScaleAndScriptShiftOnTheSystemPath)
{
    auto c = SynthCanvas(false);
    c->Font().SetFamily(QStringLiteral("DejaVu Sans"));
    c->Font().SetSize(12);
    c->SetViewPort(5, 5);
    TRecordingCanvas& rec = Record(*c);
    const int32_t baseline = c->Baseline();
    EXPECT_GT(baseline, 0);
    rec.ClearRecords();
    c->SetOpacity(60);
    c->SetTextColor(0x0000FF);
    const float w = c->TextOut(10, 10, QStringLiteral("Ab"));
    TRecords texts = Of(rec, TOp::Text);
    ASSERT_EQ(texts.size(), 1u);
    // (10 + 5) * 2 = 30, plus half a pixel on the system path.
    EXPECT_EQ(texts[0].TopLeft, (TPointF { 30.5f, 30.5f }));
    // 12 points at 96 / 72 pixels per point is 16 pixels, doubled by the scale to 32.
    EXPECT_FLOAT_EQ(texts[0].FontPixelSize, 12 * 96 / 72.0f * 2);
    EXPECT_FLOAT_EQ(texts[0].Opacity, 0.6f);
    // Opacity 60 becomes 0.6, and the TColor 0x0000FF is recorded as 0xFFFF0000, as on the fill
    // path.
    EXPECT_EQ(texts[0].Color, 0xFFFF0000u);
    EXPECT_FLOAT_EQ(w * 2, texts[0].Dst.Width()) << "the advance in canvas units";

    for (int32_t mode : { 1, -1 }) {
        c->SetScriptMode(mode);
        // The layout font is 4 points smaller; its baseline gives the shift.
        const int32_t b = c->Baseline();
        EXPECT_LT(b, baseline);
        // Integer division on the script layout's baseline gives the shift: up by b / 3 for
        // superscript and down by b / 4 for subscript.
        const float shift = mode > 0 ? -float(b / 3) : float(b / 4);
        rec.ClearRecords();
        c->TextOut(10, 10, QStringLiteral("Ab"));
        texts = Of(rec, TOp::Text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].TopLeft.Y, 30.5f + shift) << mode;
        EXPECT_FLOAT_EQ(texts[0].FontPixelSize, 8 * 96 / 72.0f * 2);
    }
    c->SetScriptMode(0);

    c->SetTextAlignment(dtoRight);
    rec.ClearRecords();
    c->TextOut(60, 10, QStringLiteral("Ab"));
    texts = Of(rec, TOp::Text);
    ASSERT_EQ(texts.size(), 1u);
    // (60 + 5) * 2 = 130 pixels.
    EXPECT_NEAR(texts[0].Dst.Right, 130, 1.0) << "the text ends at X, within the pixel rounding";
    c->SetTextAlignment(dtoLeft);
}

TEST_F(DibCanvasText, SystemWidthsAndHeights)
{
    auto c = SynthCanvas(false);
    c->Font().SetFamily(QStringLiteral("DejaVu Sans"));
    const float ab = c->TextWidth(QStringLiteral("ab"));
    EXPECT_GT(ab, 0.0f);
    EXPECT_GT(c->SpaceWidth(), 0.0f);
    // Each trailing blank adds one SpaceWidth.
    EXPECT_FLOAT_EQ(c->TextWidth(QStringLiteral("ab  ")), ab + 2 * c->SpaceWidth());
    EXPECT_FLOAT_EQ(c->TextWidth(QStringLiteral("ab\t")), ab + c->SpaceWidth()) << "every trailing character below 33";
    EXPECT_FLOAT_EQ(c->TextOut(0, 0, QStringLiteral("ab  ")), ab + 2 * c->SpaceWidth());
    const float h = c->TextHeight();
    c->SetScaleFactor(1);
    EXPECT_NEAR(c->TextWidth(QStringLiteral("ab")), ab, 1.0f) << "widths are in canvas units at every scale";
    EXPECT_NEAR(c->TextHeight(), h, 1.0f);
    c->Font().SetSize(24);
    // A size of 24 is about 2.2 times the 11 set by SynthCanvas, so 1.8 leaves room for rounding.
    EXPECT_GT(c->TextHeight(), 1.8f * h);
}

TEST_F(DibCanvasText, UnknownFamiliesFallBackToTheSystemLayout)
{
    auto c = SynthCanvas();
    c->Font().SetFamily(QStringLiteral("No Such Family"));
    EXPECT_FALSE(c->DibFont());
    TRecordingCanvas& rec = Record(*c);
    EXPECT_GT(c->TextWidth(QStringLiteral("abc")), 0.0f);
    EXPECT_GT(c->TextOut(1, 1, QStringLiteral("abc")), 0.0f);
    EXPECT_GT(c->DrawText({ 0, 0, 100, 50 }, QStringLiteral("abc def"), dtoWordBreak), 0.0f);
    // TextOut and the word-broken DrawText give one Text record each.
    EXPECT_EQ(Of(rec, TOp::Text).size(), 2u);
    EXPECT_TRUE(Of(rec, TOp::DrawBitmap).empty());
}

TEST_F(DibCanvasText, ExternalFacesAreUsedAsGiven)
{
    auto font = test::LoadSyntheticFont();
    ASSERT_TRUE(font);
    auto c = SynthCanvas();
    TDibFont* regular = c->DibFont();
    c->SetDibFont(font.get());
    EXPECT_TRUE(c->UsingExternalDibFont);
    // The outside face's two 6-pixel letters are 12 pixels, which is 6 units at scale 2.
    EXPECT_EQ(c->TextWidth(QStringLiteral("AB")), 6.0f) << "12 pixels at scale 2";
    c->UpdateFont();
    EXPECT_EQ(c->DibFont(), font.get()) << "font changes leave an outside face alone";
    TRecordingCanvas& rec = Record(*c);
    c->Outline = true;
    c->OutlineColor = 0x00FF00;
    c->SetOpacity(50);
    c->TextOut(0, 0, QStringLiteral("A"));
    EXPECT_TRUE(font->Outline()) << "the canvas hands its settings to the face";
    EXPECT_EQ(font->OutlineColor(), 0x00FF00u);
    // Opacity 50 is applied to the draw as 0.5, but the face's own Opacity is 100 again after
    // TextOut.
    EXPECT_EQ(font->Opacity, 100) << "and sets its opacity back";
    EXPECT_EQ(font->JustificationInfo, &DefaultJustification) << "an outside face keeps no pointer into the canvas";
    EXPECT_FLOAT_EQ(Of(rec, TOp::DrawBitmap).at(0).Opacity, 0.5f);

    c->Font().SetStyle(fsBold);
    // Dropping the outside face also resets the style to 0, so the canvas returns to the cached
    // regular face.
    c->RejectExternalDibFont();
    EXPECT_FALSE(c->UsingExternalDibFont);
    EXPECT_EQ(c->Font().Style(), 0);
    EXPECT_EQ(c->DibFont(), regular);
    c->SetDibFont(font.get());
    // Passing nullptr has the same effect as rejecting the face: the canvas goes back to the
    // regular face.
    c->SetDibFont(nullptr);
    EXPECT_EQ(c->DibFont(), regular);
    c.reset();
    EXPECT_TRUE(font->FontBitmap()) << "the canvas never frees an outside face";
}

TEST_F(DibCanvasText, DrawTextAndCalcTextOnBothPaths)
{
    auto font = test::LoadSyntheticFont(); // letters 6, cell 10, baseline 8
    auto c = SynthCanvas();
    c->SetDibFont(font.get());
    c->SetViewPort(1, 1);
    TRecordingCanvas& rec = Record(*c);
    const QString text = QStringLiteral("ab cd ef");
    // 20 units = 40 pixels: "ab cd" (28) then "ef".
    EXPECT_EQ(c->DrawText({ 0, 0, 20, 50 }, text, dtoWordBreak), 10.0f) << "two lines of 10 pixels at scale 2";
    TRecords draws = Of(rec, TOp::DrawBitmap);
    ASSERT_EQ(draws.size(), 7u);
    // The first glyph starts at (0 + 1) * 2 = 2. The last glyph is on the second line at 2 + 10 =
    // 12.
    EXPECT_EQ(draws[0].Dst.Left, 2.0f);
    EXPECT_EQ(draws[6].Dst.Top, 12.0f);
    EXPECT_EQ(c->CalcText({ 0, 0, 20, 50 }, reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size())), 10.0f);
    rec.ClearRecords();
    c->DrawText({ 0, 10, 100, 50 }, text, dtoBaseline);
    // The top is (10 + 1) * 2 = 22, raised by the face's baseline of 8.
    EXPECT_EQ(Of(rec, TOp::DrawBitmap).at(0).Dst.Top, 22.0f - 8) << "moved up by the baseline";

    // The system path: the layout's height, rendered unless only calculating.
    c->SetDibFont(nullptr);
    c->SetUseDibFont(false);
    c->Font().SetFamily(QStringLiteral("DejaVu Sans"));
    rec.ClearRecords();
    // dtoCalculate returns the height but draws nothing, which the empty record list below
    // confirms.
    const float one = c->DrawText({ 0, 0, 1000, 50 }, text, dtoCalculate);
    EXPECT_GT(one, 0.0f);
    EXPECT_TRUE(rec.Records().empty());
    const float wrapped = c->DrawText({ 0, 0, 12, 50 }, text, dtoWordBreak);
    EXPECT_GT(wrapped, 2 * one) << "narrow wrapping makes more lines";
    TRecords texts = Of(rec, TOp::Text);
    ASSERT_EQ(texts.size(), 1u);
    // The whole wrapped block is a single Text record at (0 + 1) * 2 plus half a pixel.
    EXPECT_EQ(texts[0].TopLeft, (TPointF { 2.5f, 2.5f }));
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    EXPECT_FLOAT_EQ(c->CalcText({ 0, 0, 12, 50 }, p, int32_t(text.size())), wrapped);
    EXPECT_FLOAT_EQ(c->CalcText({ 0, 0, 1000, 50 }, p, int32_t(text.size())), one);
}

TEST_F(DibCanvasText, JustifiedTextOnBothPaths)
{
    auto font = test::LoadSyntheticFont();
    auto c = SynthCanvas();
    c->SetScaleFactor(1);
    c->SetDibFont(font.get());
    const QString text = QStringLiteral("a b c");
    const float plain = c->TextWidth(text);
    c->SetTextJustification(3, 2); // one more pixel per blank, the first blank two
    // At scale 1, 3 extra pixels over 2 blanks widen the text by exactly 3.
    EXPECT_EQ(c->TextWidth(text), plain + 3);
    EXPECT_EQ(c->TextOut(0, 0, text), plain + 3);
    // Drawing uses up the running part of the record, but measuring (below) does not.
    EXPECT_EQ(c->Justification().dfJustifyRunning, 0);

    // The system layout writes word by word with the same spread.
    c->SetDibFont(nullptr);
    c->SetUseDibFont(false);
    c->Font().SetFamily(QStringLiteral("DejaVu Sans"));
    TRecordingCanvas& rec = Record(*c);
    // Clearing the justification first keeps the single letters from being widened when they are
    // measured.
    c->SetTextJustification(0, 0);
    const float a = c->TextWidth(QStringLiteral("a"));
    const float b = c->TextWidth(QStringLiteral("b"));
    c->SetTextJustification(3, 2);
    const float measured = c->TextWidth(text);
    EXPECT_EQ(c->Justification().dfJustifyRunning, 1) << "measuring consumes nothing";
    const float w = c->TextOut(10, 0, text);
    EXPECT_FLOAT_EQ(w, measured);
    const TRecords words = Of(rec, TOp::Text);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0].Text, QStringLiteral("a"));
    EXPECT_EQ(words[2].Text, QStringLiteral("c"));
    // Blanks are measured as a layout of one blank, not as the canvas's space width.
    const float gap1 = words[1].TopLeft.X - words[0].TopLeft.X - a;
    const float gap2 = words[2].TopLeft.X - words[1].TopLeft.X - b;
    EXPECT_NEAR(gap1 - gap2, 1.0f, 1.0f) << "the first blank gets the extra pixel";
    EXPECT_GT(gap2, 1.0f);

    // With 0 the text has no blanks to spread over, so the record is cleared.
    c->DrawJustifyText(text, { 10, 0 }, 0);
    EXPECT_EQ(c->Justification(), TTextJustificationInfo {}) << "no blanks to spread over: cleared";
}

TEST_F(DibCanvasText, AdvTextOutLinesOnBothPaths)
{
    auto font = test::LoadSyntheticFont();
    auto c = SynthCanvas();
    c->SetScaleFactor(1);
    c->SetDibFont(font.get());
    TRecordingCanvas& rec = Record(*c);
    const QString text = QStringLiteral("AB");
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    // Two 6-pixel letters at scale 1 give a width of 12.
    EXPECT_EQ(c->AdvTextOut(10, 20, p, 2, 2, 0x0000FF, 1, 0x00FF00), 12.0f);
    TRecords lines = Of(rec, TOp::DrawLine);
    ASSERT_EQ(lines.size(), 3u) << "two strike lines, one underline";
    // The underline is at y 20 + 8 + 2 + 1: the top, the face's baseline of 8, and then 2 + 1
    // below it.
    EXPECT_EQ(lines[2].P1.Y, 20 + 8 + 2 + 1.0f);
    EXPECT_FALSE(font->Underline) << "the face's settings go back";
    EXPECT_EQ(font->StrokeStyle, 0);
    EXPECT_EQ(font->UnderlineStyle, 1);

    c->SetDibFont(nullptr);
    c->SetUseDibFont(false);
    c->Font().SetFamily(QStringLiteral("DejaVu Sans"));
    rec.ClearRecords();
    const float w = c->AdvTextOut(10, 20, p, 2, 2, 0x0000FF, 1, 0x00FF00);
    EXPECT_GT(w, 0.0f);
    lines = Of(rec, TOp::DrawLine);
    ASSERT_EQ(lines.size(), 2u);
    const int32_t b = c->Baseline();
    // The system path puts the underline at the same offset below its own baseline, and the strike
    // line at b / 2 + b / 4 below the top.
    EXPECT_EQ(lines[0].P1, (TPointF { 10, float(20 + b + 2 + 1) })) << "underline below the baseline";
    EXPECT_EQ(lines[0].P2.X, 10 + float(Round(w)) + 0.5f);
    EXPECT_EQ(lines[1].P1.Y, float(20 + b / 2 + b / 4 + 1)) << "strike line";
}

} // namespace mirelo
