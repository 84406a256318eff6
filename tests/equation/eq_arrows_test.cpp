/*
 * Tests the arrow, extended arrow, horizontal brace and style-chosen symbol elements against a
 * memory symbol table in which every symbol is a fixed rectangle. SetUp installs that table for
 * the whole test, and TearDown drops it before the base fixture is torn down. Most tests use
 * Holding to put one element into an equation at base point (10, 60) and lay it out on a recording
 * canvas. They then compare the element's boxes, and the operations recorded while drawing,
 * against values worked out from the rectangle sizes. The last two tests round-trip symbol
 * elements through stream, buffer and text forms, and run every sample family without a table and
 * at scale 1.
 */
#include "eq_canvas_support.h"
#include "eq_test_support.h"

#include "base/general_types.h"
#include "equation/eq_arrows.h"
#include "equation/equation_forms.h"
#include "equation/equation_outlines.h"
#include "equation/symbol_object.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace mirelo {

namespace {

using test::MakeRun;
using TOp = TRecordingCanvas::TOp;

// Every symbol the 100 x 50 rectangle of the other equation tests (16 x 8
// pixels at 12 points, scale 2), except the arrow head: 200 x 50 units, 32 x 8
// pixels, wider than any row of these tests.
std::unique_ptr<TMemorySymbolSource> Symbols()
{
    // The loop adds 150 entries that share the same two trailing numbers. Only the arrow head's
    // path differs, being twice as wide.
    auto source = std::make_unique<TMemorySymbolSource>();
    for (int i = 1; i <= 150; ++i)
        source->Add({ i == kSymArrowHead ? QStringLiteral("M0,0 L200,0 L200,50 L0,50 Z") : QStringLiteral("M0,0 L100,0 L100,50 L0,50 L0,0 Z"), 50, 40 });
    return source;
}

class EqArrows : public test::SynthCanvasTest {
protected:
    // The base canvas fixture is set up first, so the scoped source is installed last and every
    // layout in the test resolves symbols against this table.
    void SetUp() override
    {
        test::SynthCanvasTest::SetUp();
        FScope = std::make_unique<TScopedSymbolSource>(Symbols());
    }
    void TearDown() override
    {
        // Resetting the scope before the base TearDown releases resources in the reverse of the
        // order SetUp acquired them.
        FScope.reset();
        test::SynthCanvasTest::TearDown();
    }
    // The equation takes ownership of item, and keep gets a raw pointer so the test can still
    // inspect the element. That pointer is valid only while the returned equation lives. The base
    // point (10, 60) is where every expected Left of 10 and the axis value come from.
    template<typename T>
    std::unique_ptr<TEquation> Holding(std::unique_ptr<T> item, T*& keep)
    {
        keep = item.get();
        auto e = std::make_unique<TEquation>();
        e->SetBasePoint({ 10, 60 });
        e->Add(std::move(item));
        return e;
    }
    // Draws that are not the element's own outlines and bars: its rows.
    static size_t RowDraws(const TRecordingCanvas& rec)
    {
        // Each matching record adds 1, since the bool converts to 0 or 1; fills and lines are not
        // counted.
        size_t n = 0;
        for (const auto& r : rec.Records())
            n += r.Op == TOp::DrawBitmap || r.Op == TOp::Text;
        return n;
    }

    std::unique_ptr<TScopedSymbolSource> FScope;
};

constexpr float kHead = 32; // the head's width in pixels, used as canvas units
constexpr float kAxis = 60 - 11.0f / 3; // base line 60, canvas baseline 11

} // namespace

TEST_F(EqArrows, ArrowWithEmptyRowsHasTheMinimumLength)
{
    // With empty rows the expected width is 32 + 3 * 32 + 2 = 130: the head width stands in for
    // the row width, three head widths follow, and 2 is the right margin.
    auto c = Canvas();
    TEQArrow* a = nullptr;
    auto e = Holding(std::make_unique<TEQArrow>(), a);
    Layout(*e, *c);
    EXPECT_FLOAT_EQ(a->ArrowHeadWidth(), kHead);
    EXPECT_FLOAT_EQ(a->ArrowHeadHeight(), 4);
    EXPECT_FLOAT_EQ(a->Rect().Width(), 32 + 3 * kHead + 2);
    // 9 is three quarters of the equation's 12 points.
    EXPECT_EQ(a->GetItem(0)->FontSize(), 9.0f) << "rows at three quarters of the size";
    EXPECT_EQ(a->GetItem(1)->FontSize(), 9.0f);
    EXPECT_FLOAT_EQ(a->GetItem(0)->Region().Left, 10) << "an empty row starts at the left";
}

TEST_F(EqArrows, RowsAreCentredOverTheArrowAndAwayFromTheAxis)
{
    auto c = Canvas();
    TEQArrow* a = nullptr;
    auto e = Holding(std::make_unique<TEQArrow>(), a);
    // 40 letters: wider than the head
    a->AddNumerator(MakeRun(QString(40, u'a')));
    a->AddDenomerator(MakeRun(QStringLiteral("b")));
    Layout(*e, *c);
    const TEquation* top = a->GetItem(0);
    const TEquation* bottom = a->GetItem(1);
    const float w = top->Width();
    // The assertion makes sure the long row, not the head, sets the length L = w + 3 * kHead used
    // below.
    ASSERT_GT(w, kHead);
    const float L = w + 3 * kHead;
    // Gap between the axis and each row, from 12 points, the 200-unit head and scale 2: 0.06 * 10
    // * 2 = 1.2.
    const float g = 12.0f / 200 * 10 * 2;
    // Each row is centred by adding half the spare length to the base x. The top row's baseline
    // sits g plus its below-height above the axis, and the bottom row's sits g plus its
    // above-height below it.
    EXPECT_FLOAT_EQ(top->Region().Left, 10 + (L - w) / 2);
    EXPECT_FLOAT_EQ(bottom->Region().Left, 10 + (L - bottom->Width()) / 2);
    EXPECT_FLOAT_EQ(top->BasePoint().Y, kAxis - (top->BelowHeight() + g));
    EXPECT_FLOAT_EQ(bottom->BasePoint().Y, kAxis + bottom->AboveHeight() + g);
    EXPECT_EQ(a->Rect(), (TRectF { 10, top->Region().Top, 10 + L + 2, bottom->Region().Bottom }));
}

TEST_F(EqArrows, TextStyleZeroDrawsTheArrowOnlyButKeepsTheRowsInTheBox)
{
    auto c = Canvas();
    // Style 1 draws rows, while 0 and -3 draw only the arrow outline. The Rect checks confirm the
    // box still reaches the rows for every style.
    for (int style : { 1, 0, -3 }) {
        TEQArrow* a = nullptr;
        auto e = Holding(std::make_unique<TEQArrow>(), a);
        a->AddNumerator(MakeRun(QStringLiteral("up")));
        a->AddDenomerator(MakeRun(QStringLiteral("down")));
        a->SetTextStyle(style);
        // The fill colour is expected as ColorToAlphaColor of the same value.
        a->SetColor(0x00336699);
        Layout(*e, *c);
        EXPECT_EQ(a->Rect().Top, a->GetItem(0)->Region().Top) << style;
        EXPECT_EQ(a->Rect().Bottom, a->GetItem(1)->Region().Bottom) << style;
        auto& rec = Record(*c);
        e->Draw(c.get());
        const auto fills = Of(rec, TOp::FillPath);
        ASSERT_EQ(fills.size(), 1u) << style;
        EXPECT_EQ(fills[0].Color, ColorToAlphaColor(0x00336699));
        // the outline spans the arrow's box on the axis, in pixels
        EXPECT_NEAR(fills[0].Dst.Top, 2 * (kAxis - 2), 1.01) << style;
        EXPECT_EQ(RowDraws(rec) > 0, style > 0) << style;
    }
}

TEST_F(EqArrows, ArrowExDrawsABarAcrossTheTailForStylesOneAndTwo)
{
    auto c = Canvas();
    const float g = 12.0f / 200 * 10 * 2;
    // Only styles 1 and 2 expect a single line; styles 3 and 0 expect none.
    for (int style : { 1, 2, 3, 0 }) {
        TEQArrowEx* a = nullptr;
        auto e = Holding(std::make_unique<TEQArrowEx>(), a);
        EXPECT_EQ(a->ItemStyle(), eqArrowEx);
        a->SetArrowStyle(style);
        Layout(*e, *c);
        auto& rec = Record(*c);
        e->Draw(c.get());
        const auto lines = Of(rec, TOp::DrawLine);
        if (style != 1 && style != 2) {
            EXPECT_TRUE(lines.empty()) << style;
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << style;
        // Style 1 puts the bar at the left edge and style 2 at the right edge minus the 2-unit
        // margin, each inset by half the thickness g. The bar runs from half a head height above
        // the axis to half a head height plus g below it. Every value is doubled to pixels.
        const float x = style == 1 ? a->Rect().Left + g / 2 : a->Rect().Right - 2 - g / 2;
        EXPECT_NEAR(lines[0].P1.X, 2 * x, 1e-3) << style;
        EXPECT_NEAR(lines[0].P1.Y, 2 * (kAxis - 4.0f / 2), 1e-3) << style;
        EXPECT_NEAR(lines[0].P2.Y, 2 * (kAxis + 4.0f / 2 + g), 1e-3) << style;
        EXPECT_NEAR(lines[0].Thickness, 2 * g, 1e-3) << style;
    }
}

TEST_F(EqArrows, BraceBoxesByTextStyle)
{
    auto c = Canvas();
    const float bh = 8; // the brace outline's height in pixels, used as canvas units
    // The expected boxes are the brace alone for 0 and -1, the brace plus the top row for 1, and
    // the brace plus the bottom text for 2. For 3 and 4 the box covers both rows. Each case adds
    // the 2-unit right margin.
    for (int style : { 0, 1, 2, 3, 4, -1 }) {
        SCOPED_TRACE(style);
        TEQHorzBracket* b = nullptr;
        auto e = Holding(std::make_unique<TEQHorzBracket>(), b);
        b->AddNumerator(MakeRun(QStringLiteral("a + b")));
        b->AddDenomerator(MakeRun(QStringLiteral("n")));
        b->SetTextStyle(style);
        Layout(*e, *c);
        const TRectF r0 = b->GetItem(0)->Region();
        const TRectF r1 = b->GetItem(1)->Region();
        const TRectF br = b->BracketRect();
        EXPECT_FLOAT_EQ(b->BracketHeight(), bh);
        // 8 is two thirds of 12 points.
        EXPECT_EQ(b->GetItem(1)->FontSize(), 8.0f) << "the text at two thirds";
        EXPECT_FLOAT_EQ(br.Width(), r0.Width()) << "the brace spans the wider row";
        if (style != 0)
            EXPECT_EQ(br.Top, r0.Bottom);
        else
            EXPECT_EQ(br, (TRectF { 10, 60 - bh / 2, 10 + r0.Width(), 60 + bh / 2 })) << "on the base line";
        TRectF want;
        switch (style) {
        case 0:
        case -1: want = br; break;
        case 1: want = { 10, r0.Top, r0.Right, br.Bottom }; break;
        case 2: want = { 10, br.Top, r1.Right, r1.Bottom }; break;
        default: want = { 10, r0.Top, std::max(r0.Right, r1.Right), r1.Bottom }; break;
        }
        want.Right += 2;
        EXPECT_EQ(b->Rect(), want);
        // laid out again, the box stays
        e->Invalidate(c.get());
        EXPECT_EQ(b->Rect(), want);

        auto& rec = Record(*c);
        e->Draw(c.get());
        EXPECT_EQ(Of(rec, TOp::FillPath).size(), 1u);
        // Rows are drawn only for positive styles; 0 and -1 draw just the brace outline.
        EXPECT_EQ(RowDraws(rec) > 0, style > 0);
    }
}

TEST_F(EqArrows, EmptyTextRowStandsUnderTheBraceByTheFilledRowsRule)
{
    auto c = Canvas();
    // Whether the text row holds "t" or is empty, its baseline must follow the same rule: brace
    // bottom plus the row's above-height minus half the brace height.
    for (bool filled : { true, false }) {
        TEQHorzBracket* b = nullptr;
        auto e = Holding(std::make_unique<TEQHorzBracket>(), b);
        b->AddNumerator(MakeRun(QStringLiteral("x + y")));
        if (filled)
            b->AddDenomerator(MakeRun(QStringLiteral("t")));
        b->SetTextStyle(2);
        Layout(*e, *c);
        const TEquation* text = b->GetItem(1);
        const TRectF br = b->BracketRect();
        EXPECT_FLOAT_EQ(text->BasePoint().Y, br.Bottom + text->AboveHeight() - b->BracketHeight() / 2) << filled;
        EXPECT_EQ(b->Rect().Bottom, text->Region().Bottom) << filled;
        // This bound keeps an empty row from being pushed down by a further base line.
        EXPECT_LT(b->Rect().Bottom, br.Bottom + 2 * text->Height()) << filled << ": not a base line further down";
    }
}

TEST_F(EqArrows, StyleChoosesTheSymbolOfArrowsAndSigns)
{
    // Each style maps to an expected CharID. Out-of-range arrow styles 6, 8 and 255 expect style
    // 0's symbol, and sign styles 9 and 200 expect style 4's.
    const std::map<int, int> arrows { { 0, 95 }, { 1, 96 }, { 2, 97 }, { 3, 98 }, { 4, 99 }, { 5, 100 }, { 6, 95 }, { 8, 95 }, { 255, 95 } };
    const std::map<int, int> signs { { 0, 131 }, { 1, 132 }, { 2, 133 }, { 3, 78 }, { 4, 79 }, { 5, 80 }, { 6, 81 }, { 7, 82 },
        { 8, 83 }, { 9, 79 }, { 200, 79 } };
    for (auto [style, glyph] : arrows) {
        TEQSpecialArrow a;
        a.SetStyle(uint8_t(style));
        EXPECT_EQ(a.CharID(), glyph) << style;
    }
    for (auto [style, glyph] : signs) {
        TEQSign s;
        s.SetStyle(uint8_t(style));
        EXPECT_EQ(s.CharID(), glyph) << style;
    }
    // Freshly built elements expect 96 and 132, the same symbols as style 1 in the maps above.
    EXPECT_EQ(TEQSpecialArrow().CharID(), 96) << "a new element shows its style's symbol";
    EXPECT_EQ(TEQSign().CharID(), 132);
    EXPECT_EQ(TEQSign().ItemStyle(), eqSign);
}

TEST_F(EqArrows, ReadSymbolFamiliesDrawTheirStoredStyleAtOnce)
{
    auto c = Canvas();
    auto build = [] {
        auto e = std::make_unique<TEquation>();
        auto a = std::make_unique<TEQSpecialArrow>();
        a->SetStyle(3);
        e->Add(std::move(a));
        auto s = std::make_unique<TEQSign>();
        s->SetStyle(7);
        e->Add(std::move(s));
        return e;
    };
    auto e = build();
    TMemoryStream out;
    e->Write(out);
    // header 12 bytes and the style byte: no symbol character data
    EXPECT_EQ(out.Size(), 4 + 2 * (4 + 12 + 1));
    const QByteArray block = e->SaveToBuffer(nullptr);
    QString text;
    int32_t index = 0;
    e->ExportTo(text, index);
    // Each of the three forms must bring back CharIDs 98 (arrow style 3) and 82 (sign style 7).
    // After layout alone, with no SetStyle call, drawing must fill two outlines.
    for (int form = 0; form < 3; ++form) {
        SCOPED_TRACE(form);
        TEquation back;
        if (form == 0) {
            TMemoryStream in(out.Bytes());
            ASSERT_TRUE(back.Read(in));
        } else if (form == 1) {
            ASSERT_TRUE(back.LoadFromBuffer(reinterpret_cast<const uint8_t*>(block.constData()), size_t(block.size()), nullptr));
        } else {
            int32_t at = 0;
            ASSERT_TRUE(back.ImportFrom(text, at));
        }
        ASSERT_EQ(back.Count(), 2);
        EXPECT_EQ(static_cast<TEQSymbolChar*>(back.GetItem(0))->CharID(), 98);
        EXPECT_EQ(static_cast<TEQSymbolChar*>(back.GetItem(1))->CharID(), 82);
        back.SetBasePoint({ 10, 60 });
        Layout(back, *c);
        auto& rec = Record(*c);
        back.Draw(c.get());
        EXPECT_EQ(Of(rec, TOp::FillPath).size(), 2u);
    }
}

// Every sample family is laid out and drawn with the test table, with no
// table at all (every symbol the built-in dot) and at another scale; boxes stay
// finite and every outline is filled.
TEST_F(EqArrows, EverySampleLaysOutAndDrawsWithOrWithoutASymbolTable)
{
    for (int source = 0; source < 2; ++source) {
        // The replacement stays for the rest of this test, so both scales in the second pass run
        // with an empty table.
        if (source == 1)
            SetSymbolSource(std::make_unique<TMemorySymbolSource>());
        for (float scale : { 2.0f, 1.0f }) {
            for (const test::TFamilyCase& k : test::FamilyCases()) {
                SCOPED_TRACE(std::string(k.Name) + (source ? " without a table" : " with the table"));
                auto c = Canvas();
                // Scale 1 is run as well as the fixture's 2, so no expected value is tied to
                // doubling.
                c->SetScaleFactor(scale);
                auto e = k.Build();
                e->SetBasePoint({ 10, 60 });
                Layout(*e, *c);
                const TRectF r = e->Region();
                EXPECT_TRUE(std::isfinite(r.Left) && std::isfinite(r.Top) && std::isfinite(r.Right) && std::isfinite(r.Bottom));
                auto& rec = Record(*c);
                e->Draw(c.get());
                // A zero-height fill would mean some symbol in that family collapsed during layout
                // or drawing.
                for (const auto& d : Of(rec, TOp::FillPath))
                    EXPECT_GT(d.Dst.Height(), 0.0f);
            }
        }
    }
}

} // namespace mirelo
