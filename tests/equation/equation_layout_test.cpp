/*
 * Tests row layout on a synthetic canvas whose metrics the first test pins down: at size 12, text
 * is 12 high with baseline 11, a blank is 2 wide and each character 3. Each test builds a
 * TEquation of runs and elements, sets its base point, calls Layout, and then checks the
 * rectangles and base points that come out. Some tests wrap the canvas with Record before drawing
 * and then filter the recorded operations with Of, checking them in canvas pixels, which are twice
 * the layout units here. TFixedBox gives an element a chosen box, so a row's handling of odd boxes
 * can be tested.
 */
#include "eq_canvas_support.h"
#include "eq_test_support.h"

#include "equation/equation_forms.h"
#include "equation/equation_outlines.h"
#include "platform/byte_reader.h"

#include <gtest/gtest.h>

namespace mirelo {

namespace {

using test::MakeRun;
using TOp = TRecordingCanvas::TOp;

// An element whose box is set by the test, to show how rows use boxes.
class TFixedBox final : public TEquationItem {
public:
    // The four values are offsets from the base point. A right edge left of the left edge gives a
    // negative width, which the rows treat as no advance.
    TFixedBox(float left, float top, float right, float bottom)
        : FBox { left, top, right, bottom }
    {
    }
    // Shifts the fixed box by the current base point, e.g. base (20, 20) with box (0, -20, -5, 3)
    // gives (20, 0, 15, 23).
    void CalcRect(TDibCanvas*) override
    {
        FRect = { FBasePoint.X + FBox.Left, FBasePoint.Y + FBox.Top, FBasePoint.X + FBox.Right,
            FBasePoint.Y + FBox.Bottom };
    }
    // Draws nothing, so the element only takes part in layout.
    void DrawContent(TDibCanvas*) override { }

private:
    TRectF FBox; // relative to the base point
};

class EqLayout : public test::SynthCanvasTest {};

} // namespace

// Height minus baseline stays 1 across sizes (12/11 and 8/7), and "ab" is 6 wide, so each
// character is 3 wide; the numbers in the later tests are built from these.
TEST_F(EqLayout, TheSyntheticCanvasHasItsMetrics)
{
    auto c = Canvas();
    EXPECT_EQ(c->TextHeight(), 12.0f);
    EXPECT_EQ(c->BaselineLocal(), 11.0f);
    EXPECT_EQ(c->SpaceWidth(), 2.0f);
    EXPECT_EQ(c->TextWidth(QStringLiteral("ab")), 6.0f);
    c->Font().SetSize(8);
    EXPECT_EQ(c->TextHeight(), 8.0f);
    EXPECT_EQ(c->BaselineLocal(), 7.0f);
}

// Region top 19 is 30 minus the baseline 11 and bottom 31 is 30 plus the 1 below it. The reported
// baseline 22 is 11 at the canvas scale of 2.
TEST_F(EqLayout, EmptyRowIsSixteenWideAndOneLineHigh)
{
    auto c = Canvas();
    TEquation e;
    e.SetBasePoint({ 10, 30 });
    Layout(e, *c);
    EXPECT_EQ(e.Region(), (TRectF { 10, 19, 26, 31 }));
    EXPECT_EQ(e.Width(), 16.0f);
    EXPECT_EQ(e.Height(), 12.0f);
    EXPECT_EQ(e.AboveHeight(), 11.0f);
    EXPECT_EQ(e.BelowHeight(), 1.0f);
    EXPECT_EQ(e.Baseline(), 22.0f) << "the canvas baseline in pixels";
}

// "ab" runs from 5 to 11 and "cde" from 11 to 20. The fixed box's width is -5, so it adds nothing
// and "f" starts at 20. The region's top 0 comes from the box's top offset of -20.
TEST_F(EqLayout, ElementsFollowEachOtherByTheirBoxWidths)
{
    auto c = Canvas();
    TEquation e;
    e.Add(MakeRun(QStringLiteral("ab")));
    e.Add(MakeRun(QStringLiteral("cde")));
    e.Add(std::make_unique<TFixedBox>(0, -20, -5, 3)); // right <= left: advances by 0
    e.Add(MakeRun(QStringLiteral("f")));
    e.SetBasePoint({ 5, 20 });
    Layout(e, *c);
    EXPECT_EQ(e[0]->Rect(), (TRectF { 5, 9, 11, 21 }));
    EXPECT_EQ(e[1]->Rect(), (TRectF { 11, 9, 20, 21 }));
    EXPECT_EQ(e[2]->BasePoint(), (TPointF { 20, 20 }));
    EXPECT_EQ(e[3]->Rect(), (TRectF { 20, 9, 23, 21 }));
    EXPECT_EQ(e.Region(), (TRectF { 5, 0, 23, 23 })) << "top and bottom of all, right of the last";
}

// The box is 6 wide (4 to 10), so "a" starts at 6 and ends at 9. The width of 5 is 9 minus the
// region's left edge at 4, not minus the base point.
TEST_F(EqLayout, RegionStartsAtTheFirstBoxNotTheBasePoint)
{
    auto c = Canvas();
    TEquation e;
    e.Add(std::make_unique<TFixedBox>(4, -5, 10, 1));
    e.Add(MakeRun(QStringLiteral("a")));
    e.SetBasePoint({ 0, 20 });
    Layout(e, *c);
    EXPECT_EQ(e.Region().Left, 4.0f);
    EXPECT_EQ(e[1]->BasePoint().X, 6.0f) << "after the first box's width (6)";
    EXPECT_EQ(e.Width(), 5.0f);
}

// ApplyFontSize overwrites the run's 30 even though the row's size does not change. SetColor(0)
// leaves the run's own 5, while SetColor(7) reaches it. SetTextColor goes through the fraction's
// rows down to their runs.
TEST_F(EqLayout, FontSizeAlwaysReachesElementsColoursOnlyWhenChanged)
{
    TEquation e;
    e.Add(MakeRun(QStringLiteral("a")));
    e[0]->SetFontSize(30);
    e.ApplyFontSize(12);
    EXPECT_EQ(e[0]->FontSize(), 12.0f) << "the row had 12 already";
    e[0]->SetColor(5);
    e.SetColor(0);
    EXPECT_EQ(e[0]->Color(), 5u);
    e.SetColor(7);
    EXPECT_EQ(e[0]->Color(), 7u);
    auto f = std::make_unique<TEQFraction>();
    f->AddNumerator(MakeRun(QStringLiteral("1")));
    TEQFraction* frac = f.get();
    e.Add(std::move(f));
    e.SetTextColor(9);
    EXPECT_EQ(frac->GetItem(0)->GetItem(0)->TextColor(), 9u) << "through the rows";
}

// Out-of-range reads give null. An insert past the end appends, and a negative index inserts at
// the front. Null inserts, null adds and out-of-range deletes change nothing, so the count stays
// 4. A fraction always holds its two rows, and a run ignores AddItem.
TEST_F(EqLayout, StructureOutOfRange)
{
    TEquation e;
    e.Add(MakeRun(QStringLiteral("a")));
    e.Add(MakeRun(QStringLiteral("b")));
    EXPECT_EQ(e.GetItem(-1), nullptr);
    EXPECT_EQ(e.GetItem(2), nullptr);
    e.Insert(100, MakeRun(QStringLiteral("c")));
    ASSERT_EQ(e.Count(), 3);
    EXPECT_EQ(e[2]->Expression(), QStringLiteral("c"));
    e.Insert(-3, MakeRun(QStringLiteral("first")));
    EXPECT_EQ(e[0]->Expression(), QStringLiteral("first"));
    e.Insert(1, nullptr);
    e.Add(nullptr);
    e.Delete(9);
    e.Delete(-1);
    EXPECT_EQ(e.Count(), 4);
    EXPECT_EQ(e[0]->ParentObj(), &e);
    TEQFraction f;
    EXPECT_EQ(f.GetItem(-1), nullptr);
    EXPECT_EQ(f.GetItem(2), nullptr);
    EXPECT_EQ(f.IndexOf(f.GetItem(1)), 1);
    f.Delete(5);
    EXPECT_EQ(f.Count(), 2);
    TEQSimpleExpression run;
    EXPECT_EQ(run.GetItem(0), nullptr);
    EXPECT_EQ(run.IndexOf(f.GetItem(0)), -1);
    run.AddItem(std::make_unique<TEquation>());
    EXPECT_EQ(run.Count(), 0) << "a run has no row list";
}

// Boxes include their left and top edges but not their right and bottom ones. Only plain runs are
// hit: the run inside the numerator is found, while the overlined value and the angle run give
// null.
TEST_F(EqLayout, HitTestsFindOnlyPlainRunsInsideHalfOpenBoxes)
{
    auto c = Canvas();
    TEquation e;
    e.Add(MakeRun(QStringLiteral("ab"))); // (5, 9, 11, 21)
    auto f = std::make_unique<TEQFraction>();
    f->AddNumerator(MakeRun(QStringLiteral("x")));
    auto v = std::make_unique<TEQSimpleValue>();
    v->SetExpression(QStringLiteral("v"));
    f->AddDenomerator(std::move(v));
    e.Add(std::move(f));
    auto a = std::make_unique<TEQSimpleAngle>();
    a->SetExpression(QStringLiteral("ABC"));
    e.Add(std::move(a));
    e.SetBasePoint({ 5, 20 });
    Layout(e, *c);
    EXPECT_EQ(e.PtInExpression({ 5, 9 }), e[0]);
    EXPECT_EQ(e.PtInExpression({ 10.9f, 20.9f }), e[0]);
    EXPECT_EQ(e.PtInExpression({ 8, 21 }), nullptr) << "bottom edge";
    EXPECT_EQ(e.PtInExpression({ 4.99f, 10 }), nullptr);
    TEquationItem* num = e[1]->GetItem(0)->GetItem(0);
    const TRectF nr = num->Rect();
    EXPECT_EQ(e.PtInExpression({ nr.Left + 1, nr.Top + 1 }), num) << "the run in the numerator, not the fraction";
    TEquationItem* den = e[1]->GetItem(1)->GetItem(0);
    EXPECT_EQ(e.PtInExpression({ den->Rect().Left + 1, den->Rect().Top + 1 }), nullptr) << "an overlined run is no target";
    const TRectF ar = e[2]->Rect();
    EXPECT_EQ(e.PtInExpression({ ar.Left + 1, ar.Bottom - 1 }), nullptr);
    EXPECT_FALSE(e[0]->PtInRegion({ 11, 10 })) << "right edge";
}

// Three blanks are laid out as a 4-wide box, two blanks of width 2. Drawing it raises the region
// event once with that box and sends nothing to the canvas.
TEST_F(EqLayout, BlankRunIsATwoBlankPlaceholderThatRaisesItsEvent)
{
    auto c = Canvas();
    TRecordingCanvas& rec = Record(*c);
    TEquation e;
    e.Add(MakeRun(QStringLiteral("   ")));
    e.SetBasePoint({ 0, 20 });
    Layout(e, *c);
    EXPECT_EQ(e[0]->Rect(), (TRectF { 0, 9, 4, 21 })) << "2 x spacing";
    std::vector<std::pair<TEquationItem*, TRectF>> raised;
    e.SetDrawRegionEvent([&](TEquationItem* s, const TRectF& r) { raised.emplace_back(s, r); });
    e.Draw(c.get());
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].first, e[0]);
    EXPECT_EQ(raised[0].second, e[0]->Rect());
    EXPECT_TRUE(rec.Records().empty()) << "nothing drawn";
}

// SetExpression turns '-' into an en dash and the apostrophe into a right single quote. The block
// is zero-filled to 136 bytes after the written fields.
TEST_F(EqLayout, RunTextsInTheirDisplayForm)
{
    TEQSimpleExpression run;
    run.SetExpression(QStringLiteral("a-b's"));
    EXPECT_EQ(run.Expression(), QString::fromUtf16(u"a\u2013b\u2019s"));
    // the buffer form's reader applies it to stored text too
    QByteArray block(136, '\0');
    TByteWriter w(block);
    w.I32(1), w.I32(1), w.U32(0), w.U32(0), w.U32(kEqBufferMarker), w.I32(1), w.Bytes("'\0", 2);
    TEquation e;
    ASSERT_TRUE(e.LoadFromBuffer(reinterpret_cast<const uint8_t*>(block.constData()), size_t(block.size()), nullptr));
    EXPECT_EQ(e[0]->Expression(), QString::fromUtf16(u"\u2019"));
}

// The overline runs from (2, 9) to (8, 9) in units, which is the top of the 6-wide box, doubled to
// pixels. The stored 0x0000FF is drawn as opaque 0xFFFF0000, so the stored value keeps its red in
// the low byte.
TEST_F(EqLayout, OverlineRunsAlongTheTopOfTheBox)
{
    auto c = Canvas();
    TRecordingCanvas& rec = Record(*c);
    TEquation e;
    auto v = std::make_unique<TEQSimpleValue>();
    v->SetExpression(QStringLiteral("33"));
    v->SetColor(0x0000FF);
    e.Add(std::move(v));
    e.SetBasePoint({ 2, 20 });
    Layout(e, *c);
    e.Draw(c.get());
    const auto lines = Of(rec, TOp::DrawLine);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].P1, (TPointF { 4, 18 })) << "(2, 9) at scale 2";
    EXPECT_EQ(lines[0].P2, (TPointF { 16, 18 }));
    EXPECT_EQ(lines[0].Thickness, 2.0f) << "1 unit at font size 12";
    EXPECT_EQ(lines[0].Color, 0xFFFF0000u);
    EXPECT_EQ(Of(rec, TOp::DrawBitmap).size(), 2u) << "the two digits";
}

// Both rows are laid out at the same base point, so the angle run's rectangle can be compared edge
// by edge with the plain one. The top rises by 0.65 of the mark's height in units and the right
// grows by one blank of 2. Drawing gives one filled path for the mark and one bitmap per letter.
TEST_F(EqLayout, AngleRunIsRaisedByItsMarkAndWidenedByOneBlank)
{
    auto c = Canvas();
    TEquation plain, angled;
    plain.Add(MakeRun(QStringLiteral("ABC")));
    auto a = std::make_unique<TEQSimpleAngle>();
    a->SetExpression(QStringLiteral("ABC"));
    angled.Add(std::move(a));
    for (TEquation* e : { &plain, &angled }) {
        e->SetBasePoint({ 0, 30 });
        Layout(*e, *c);
    }
    const TRectF p = plain[0]->Rect();
    const TRectF r = angled[0]->Rect();
    // the mark is the built-in dot here (no symbol table): 0.08 x 2 scale... its
    // height in pixels over the scale, times 0.65
    const float mark = AngleOutline(*c, p)->GetBounds().Height() / 2;
    EXPECT_GT(mark, 0.0f);
    EXPECT_FLOAT_EQ(r.Top, p.Top - mark * 0.65f);
    EXPECT_EQ(r.Right, p.Right + 2);
    EXPECT_EQ(r.Bottom, p.Bottom);
    TRecordingCanvas& rec = Record(*c);
    angled.Draw(c.get());
    EXPECT_EQ(Of(rec, TOp::FillPath).size(), 1u);
    EXPECT_EQ(Of(rec, TOp::DrawBitmap).size(), 3u);
}

TEST_F(EqLayout, ScriptsSitAtTwoThirdsAboveOrBelowTheBaseline)
{
    auto c = Canvas();
    TEquation e;
    e.Add(MakeRun(QStringLiteral("x")));
    auto sup = std::make_unique<TEQSimpleSuperscript>();
    sup->Add(MakeRun(QStringLiteral("2")));
    TEQSimpleSuperscript* s = sup.get();
    e.Add(std::move(sup));
    auto sub = std::make_unique<TEQSimpleSubscript>();
    sub->Add(MakeRun(QStringLiteral("n")));
    TEQSimpleSubscript* b = sub.get();
    e.Add(std::move(sub));
    e.SetBasePoint({ 0, 30 });
    Layout(e, *c);
    EXPECT_EQ(s->GetItem(0)->FontSize(), 8.0f);
    EXPECT_EQ(s->GetItem(0)->BasePoint(), (TPointF { 3, 30 - 5.5f })) << "B / 2 above, B measured at 12 points";
    EXPECT_EQ(s->Rect(), (TRectF { 3, 24.5f - 7, 6, 24.5f + 1 })) << "the script at 8 points";
    EXPECT_FLOAT_EQ(b->GetItem(0)->BasePoint().Y, 30 + 11.0f / 3);
    EXPECT_EQ(b->BasePoint().X, 6.0f);
    EXPECT_EQ(c->Font().Size(), 12.0f) << "the canvas is back at the element's size";

    // Setting the element's size does not pass down to its rows; they keep 8 until a layout
    // applies sizes again.
    s->SetFontSize(24);
    EXPECT_EQ(s->FontSize(), 24.0f);
    EXPECT_EQ(s->GetItem(0)->FontSize(), 8.0f) << "until the next layout";
    EXPECT_EQ(s->GetItem(0)->GetItem(0)->FontSize(), 8.0f);
}

// The axis is 11/3 above the base point. The numerator "1" is 3 wide and centred over the 6-wide
// "ab": (6 - 3) / 2 = 1.5. The denominator's base sits 12 below the axis (its above-height 11 plus
// a gap of 1). The rectangle spans the axis plus or minus 13, and its right edge is 6 plus one
// blank.
TEST_F(EqLayout, FractionPlacesItsRowsAboutTheAxis)
{
    auto c = Canvas();
    TRecordingCanvas& rec = Record(*c);
    TEquation e;
    auto f = std::make_unique<TEQFraction>();
    f->AddNumerator(MakeRun(QStringLiteral("1")));
    f->AddDenomerator(MakeRun(QStringLiteral("ab")));
    TEQFraction* frac = f.get();
    e.Add(std::move(f));
    e.SetBasePoint({ 0, 30 });
    Layout(e, *c);
    const float a = 30 - 11.0f / 3;
    TEquation* num = frac->GetItem(0);
    TEquation* den = frac->GetItem(1);
    EXPECT_FLOAT_EQ(num->BasePoint().X, 1.5f) << "centred over the wider row";
    EXPECT_FLOAT_EQ(num->BasePoint().Y, a - 2) << "its below-height 1 and the gap 1";
    EXPECT_FLOAT_EQ(den->BasePoint().Y, a + 12);
    EXPECT_FLOAT_EQ(frac->Rect().Top, a - 13);
    EXPECT_FLOAT_EQ(frac->Rect().Bottom, a + 13);
    EXPECT_EQ(frac->Rect().Right, 8.0f) << "the wider row and one blank";
    EXPECT_EQ(num->BoundsRect().Left, 0.0f);
    EXPECT_EQ(num->BoundsRect().Right, 8.0f);
    EXPECT_EQ(num->BoundsRect().Top, num->Region().Top);
    e.Draw(c.get());
    const auto lines = Of(rec, TOp::DrawLine);
    ASSERT_EQ(lines.size(), 1u);
    // The bar lies half a unit below the axis and spans the denominator's 6 units, 12 pixels; the
    // trailing blank is left out.
    EXPECT_FLOAT_EQ(lines[0].P1.Y, (a + 0.5f) * 2);
    EXPECT_EQ(lines[0].P1.X, 0.0f);
    EXPECT_EQ(lines[0].P2.X, 12.0f) << "the blank at the right is left out";
    EXPECT_EQ(lines[0].Thickness, 2.0f) << "1 unit below font size 20";
}

// The empty numerator row counts as 16 wide, so the element is 16 plus a blank. Only the
// denominator's digit is drawn, and the bar spans the 16 units.
TEST_F(EqLayout, FractionWithAnEmptyNumeratorDrawsDenominatorAndBar)
{
    auto c = Canvas();
    TRecordingCanvas& rec = Record(*c);
    TEquation e;
    auto f = std::make_unique<TEQFraction>();
    f->AddDenomerator(MakeRun(QStringLiteral("7")));
    e.Add(std::move(f));
    e.SetBasePoint({ 0, 30 });
    Layout(e, *c);
    EXPECT_EQ(e[0]->Rect().Width(), 18.0f) << "the empty row is 16 wide";
    e.Draw(c.get());
    EXPECT_EQ(Of(rec, TOp::DrawBitmap).size(), 1u);
    const auto lines = Of(rec, TOp::DrawLine);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].P2.X - lines[0].P1.X, 32.0f) << "16 units";
}

// The gap g is 12 / 20 times the scale, 1.2 here. Item 2 is the whole number at the element's base
// point, and the other rows start l = 3 + g to its right. The empty numerator sits g above the
// denominator's top, and the denominator is centred under the 16-wide empty row.
TEST_F(EqLayout, MixedNumberPlacesAnEmptyNumeratorAtTheGap)
{
    auto c = Canvas();
    TRecordingCanvas& rec = Record(*c);
    TEquation e;
    auto f = std::make_unique<TEQFractionEx>();
    f->AddNumber(MakeRun(QStringLiteral("2")));
    f->AddDenomerator(MakeRun(QStringLiteral("3")));
    TEQFractionEx* mixed = f.get();
    e.Add(std::move(f));
    e.SetBasePoint({ 0, 30 });
    Layout(e, *c);
    const float a = 30 - 11.0f / 3;
    const float g = 12.0f / 20 * 2; // grows with the scale
    const float l = 3 + g;
    const float h = 11 + g; // the denominator's above-height and the gap
    EXPECT_FLOAT_EQ(mixed->GetItem(0)->BasePoint().X, l);
    EXPECT_FLOAT_EQ(mixed->GetItem(0)->BasePoint().Y, a - h);
    EXPECT_FLOAT_EQ(mixed->GetItem(1)->BasePoint().X, l + (16 - 3) / 2.0f);
    EXPECT_EQ(mixed->GetItem(2)->BasePoint(), (TPointF { 0, 30 }));
    EXPECT_FLOAT_EQ(mixed->Rect().Right, 16 + 2 + l);
    EXPECT_FLOAT_EQ(mixed->Rect().Bottom, a + 12 + g);
    e.Draw(c.get());
    const auto lines = Of(rec, TOp::DrawLine);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FLOAT_EQ(lines[0].P1.X, l * 2);
    EXPECT_FLOAT_EQ(lines[0].P1.Y, (a + g / 2) * 2);
    EXPECT_FLOAT_EQ(lines[0].Thickness, g * 2);

    // at scale 1 the gap halves; the plain fraction's stays 1
    auto c1 = Canvas();
    // At scale 1, g becomes 0.6, while the plain fraction's denominator still ends a full 1 below
    // its text.
    c1->SetScaleFactor(1);
    Layout(e, *c1);
    const float a1 = 30 - c1->BaselineLocal() / 3;
    EXPECT_FLOAT_EQ(mixed->GetItem(0)->BasePoint().X, c1->TextWidth(QStringLiteral("2")) + 0.6f);
    EXPECT_FLOAT_EQ(mixed->Rect().Bottom, a1 + c1->TextHeight() + 0.6f);
    TEquation plain;
    auto pf = std::make_unique<TEQFraction>();
    pf->AddDenomerator(MakeRun(QStringLiteral("3")));
    TEQFraction* p = pf.get();
    plain.Add(std::move(pf));
    plain.SetBasePoint({ 0, 30 });
    Layout(plain, *c1);
    EXPECT_FLOAT_EQ(p->Rect().Bottom, a1 + c1->TextHeight() + 1);
}

} // namespace mirelo
