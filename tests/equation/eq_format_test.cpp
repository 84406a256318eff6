// Equations embedded in the text canvas markup, through the equation layer's hook.

#include "eq_canvas_support.h"
#include "eq_test_support.h"

#include "equation/eq_format_hook.h"
#include "equation/equation.h"
#include "graphics/format_equation.h"
#include "platform/arith.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace mirelo {

namespace {

using TOp = TRecordingCanvas::TOp;

// Exports the whole equation from index 0, giving the text that the markup embeds between ~E and
// ~e.
QString TextForm(const TEquation& e)
{
    QString text;
    int32_t index = 0;
    e.ExportTo(text, index);
    return text;
}

class EqFormat : public test::SynthCanvasTest {
protected:
    // The hook that was set before is saved and the equation layer's hook is installed. TearDown
    // puts the old hook back, so no other test sees this one.
    void SetUp() override
    {
        SynthCanvasTest::SetUp();
        FOld = SetFormatEquationHook(nullptr);
        InstallEquationFormatHook();
    }
    void TearDown() override
    {
        SetFormatEquationHook(FOld);
        SynthCanvasTest::TearDown();
    }

    // The equation of a text form laid out alone, as the markup lays it out.
    static TFormatEquationSize Alone(TDibCanvas& c, const QString& text)
    {
        // Lays the equation out the way the markup does: at 12 points, with spacing from the
        // canvas's blank width. The result is the size an embedded copy must take.
        TEquation e;
        int32_t index = 0;
        EXPECT_TRUE(e.ImportFrom(text, index));
        e.ApplyFontSize(12);
        e.UpdateSpacing(c.SpaceWidth());
        e.Invalidate(&c);
        TFormatEquationSize s { e.Width(), e.Height(), e.AboveHeight() };
        // Layout can change the canvas font, so it is set back to 12 before the markup is drawn.
        c.Font().SetSize(12);
        return s;
    }

    IFormatEquation* FOld = nullptr;
};

} // namespace

TEST_F(EqFormat, InstallingPutsTheEquationLayerBehindTheCanvas)
{
    EXPECT_EQ(FormatEquationHook(), &EquationFormatHook());
}

TEST_F(EqFormat, EveryFamilyEmbeddedTakesItsOwnWidthAndHeightInTheLine)
{
    for (const test::TFamilyCase& k : test::FamilyCases()) {
        SCOPED_TRACE(k.Name);
        const QString text = TextForm(*k.Build());
        const QString markup = QStringLiteral("ab ~E%1~ecd").arg(text);
        auto c = Canvas();
        const TFormatEquationSize alone = Alone(*c, text);

        TRectF measured { 0, 0, 390, 100 };
        // Measures without drawing. The rectangle's right edge comes back as the line's width in
        // canvas units.
        const float h = c->DrawFormatText(measured, markup, dtoCalculate);
        // "ab " is 16 pixels, "cd" 12.
        EXPECT_FLOAT_EQ(measured.Right, (16 + alone.Width * 2 + 12) / 2);
        // The line is as tall as the taller of the text's 24 pixels and the equation's rounded
        // height.
        EXPECT_EQ(h, float(std::max(24, Round(alone.Height * 2))) / 2);

        TRecordingCanvas& rec = Record(*c);
        TRectF rt { 0, 0, 390, 100 };
        int32_t end = 0;
        c->DrawFormatText(rt, markup, dtoRight, &end);
        EXPECT_EQ(end, 390);
        // The last glyph ("d") ends on the right edge: drawn as wide as measured.
        float right = 0;
        for (const auto& r : rec.Records())
            if (r.Op == TOp::DrawBitmap)
                right = std::max(right, r.Dst.Right);
        // Right alignment in a rectangle 390 units wide puts the last glyph's right edge at 780
        // pixels.
        EXPECT_FLOAT_EQ(right, 780);
    }
}

TEST_F(EqFormat, ATallEquationMovesTheTextBaselineDown)
{
    // A fraction stands higher above its base line than the text does.
    const test::TFamilyCase* fraction = nullptr;
    const auto cases = test::FamilyCases();
    for (const auto& k : cases)
        if (QString::fromLatin1(k.Name) == QStringLiteral("Nested"))
            fraction = &k;
    ASSERT_TRUE(fraction);
    const QString text = TextForm(*fraction->Build());
    auto c = Canvas();
    const TFormatEquationSize alone = Alone(*c, text);
    // The equation's above height in whole pixels must exceed the text's 22, so the line's
    // baseline has to drop.
    const int32_t above = Round(alone.AboveHeight * 2);
    ASSERT_GT(above, 22) << "the sample must stand higher than the font's baseline";

    TRecordingCanvas& rec = Record(*c);
    TRectF rt { 0, 0, 390, 200 };
    const float h = c->DrawFormatText(rt, QStringLiteral("a~E%1~e").arg(text), dtoWordBreak);
    EXPECT_EQ(h, float(std::max(24, Round(alone.Height * 2))) / 2);
    const auto glyphs = Of(rec, TOp::DrawBitmap);
    ASSERT_FALSE(glyphs.empty());
    // The first glyph's top moves down by the difference, so "a" shares the equation's baseline.
    EXPECT_EQ(glyphs.front().Dst.Top, float(above - 22)) << "\"a\" sits on the equation's base line";
}

TEST_F(EqFormat, ADamagedEquationIsSkippedAndTheTextAroundItDrawn)
{
    const QString good = TextForm(*test::FamilyCases()[1].Build()); // a plain run
    // Each damaged form makes the import fail in a different place: a count that is too high, a
    // length that is not a number, and a type code that is not known.
    const QString damaged[] = {
        QStringLiteral("0012") + good.mid(4), // two elements claimed, one there
        QStringLiteral("0011001100100010x5x + 1"), // a run whose string length is no number
        QStringLiteral("00110029900110010"), // an unknown type code
    };
    for (const QString& bad : damaged) {
        SCOPED_TRACE(bad.toStdString());
        auto c = Canvas();
        TRecordingCanvas& rec = Record(*c);
        TRectF rt { 0, 0, 390, 100 };
        const float h = c->DrawFormatText(rt, QStringLiteral("a~E%1~eb c").arg(bad), dtoWordBreak);
        // With the equation skipped, the line keeps the plain text height of 12 units.
        EXPECT_EQ(h, 12.0f);
        const auto glyphs = Of(rec, TOp::DrawBitmap);
        ASSERT_EQ(glyphs.size(), 4u) << "a, b, the blank and c";
        // "a" is 6 units wide, so "b" at 6 shows that the skipped equation took no width.
        EXPECT_EQ(glyphs[1].Dst.Left, 6.0f) << "b follows a at once";
        EXPECT_TRUE(Of(rec, TOp::DrawLine).empty());
    }
}

TEST_F(EqFormat, TextAfterAScriptEquationIsDrawnAtTheLineSize)
{
    const test::TFamilyCase* superscript = nullptr;
    const auto cases = test::FamilyCases();
    for (const auto& k : cases)
        if (QString::fromLatin1(k.Name) == QStringLiteral("Superscript"))
            superscript = &k;
    ASSERT_TRUE(superscript);
    auto c = Canvas();
    TRecordingCanvas& rec = Record(*c);
    TRectF rt { 0, 0, 390, 100 };
    c->DrawFormatText(rt, QStringLiteral("~E%1~ezz").arg(TextForm(*superscript->Build())), 0);
    const auto glyphs = Of(rec, TOp::DrawBitmap);
    ASSERT_GE(glyphs.size(), 2u);
    // Checks the last two glyphs, the "zz" after the equation, which must not keep the script
    // size.
    for (size_t i = glyphs.size() - 2; i < glyphs.size(); ++i)
        EXPECT_EQ(glyphs[i].Dst.Width(), 6.0f) << "full-size letters";
    // Drawing leaves the canvas at the line's font size and outside script mode.
    EXPECT_EQ(c->Font().Size(), 12.0f);
    EXPECT_EQ(c->ScriptMode(), 0);
}

} // namespace mirelo
