/*
 * Tests fitting symbol outlines into a box on a scaled test canvas, with symbols served from an
 * in-memory source. The bar, arrow, angle, arc, arrowhead and brace builders each load a symbol
 * path. Stretched entries are moved to the box's left or right edge, while the other entries keep
 * their design spacing at 0.16 pixels a unit. The results are shifted by 1 in the canvas's pixel
 * coordinates. An empty source shows what happens when a builder's entries are missing.
 */
#include "eq_canvas_support.h"

#include "equation/equation_outlines.h"
#include "equation/geometry.h"
#include "equation/symbol_object.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mirelo {

namespace {

// Symbols 1..40 in memory: every one the same 100 x 50 rectangle (entries
// M, L, L, L, L, Z: 0 to 5) unless a test sets another. At 24 points (12 at
// scale 2) a design unit is 0.16 pixels, so the rectangle is 16 x 8 pixels.
std::unique_ptr<TMemorySymbolSource> Symbols(std::map<int, QString> special = {})
{
    // Each index looks itself up in special, so a test replaces only the symbols it names and
    // every other index keeps the default rectangle.
    auto source = std::make_unique<TMemorySymbolSource>();
    for (int i = 1; i <= 40; ++i) {
        const auto it = special.find(i);
        source->Add({ it != special.end() ? it->second : QStringLiteral("M0,0 L100,0 L100,50 L0,50 L0,0 Z"), 50, 40 });
    }
    return source;
}

// A polyline of n + 1 points at x = 10 * k (k = 0..n), y = 0, 1, 0, 1...
QString Zigzag(int n)
{
    QString s = QStringLiteral("M0,0");
    // k % 2 alternates y between 1 and 0, so Zigzag(6) gives 7 entries at x = 0, 10, ... 60.
    for (int k = 1; k <= n; ++k)
        s += QStringLiteral(" L%1,%2").arg(10 * k).arg(k % 2);
    return s;
}

class EqOutlines : public test::SynthCanvasTest {
};

} // namespace

TEST_F(EqOutlines, BarIsStretchedToTheBoxAndMovedHalfAPixel)
{
    TScopedSymbolSource scope(Symbols());
    auto c = Canvas();
    // The box is stretched only across: the 100-pixel width becomes x 21..121, and the height
    // stays the design 50 × 0.16 = 8, so y runs from 40 to 48.
    auto bar = BarOutline(*c, { 10, 20, 60, 25 }); // pixels (20, 40, 120, 50)
    ASSERT_EQ(bar->Count(), 6);
    EXPECT_EQ(bar->Points(0).Point, (TPointF { 21, 40 }));
    EXPECT_EQ(bar->Points(1).Point, (TPointF { 121, 40 }));
    EXPECT_EQ(bar->Points(2).Point, (TPointF { 121, 48 }));
    EXPECT_EQ(bar->Points(3).Point, (TPointF { 21, 48 }));
}

TEST_F(EqOutlines, ArrowStylesPlaceAndStretch)
{
    TScopedSymbolSource scope(Symbols({ { kSymArrowBoth, Zigzag(26) } }));
    auto c = Canvas();
    const TRectF box { 10, 20, 60, 25 }; // pixels 20..120
    auto left = ArrowOutline(*c, box, 1);
    EXPECT_EQ(left->Points(0).Point.X, 120 - 16 + 1.0f) << "flush right";
    EXPECT_EQ(left->Points(1).Point.X, 21.0f) << "entries 1 and 2 to the box's left";
    EXPECT_EQ(left->Points(2).Point.X, 21.0f);
    // Styles outside 1..3 give exactly the entries of style 1.
    for (int style : { 0, 7, -1 })
        EXPECT_EQ(ArrowOutline(*c, box, style)->Entries(), left->Entries()) << style;
    auto right = ArrowOutline(*c, box, 2);
    EXPECT_EQ(right->Points(0).Point.X, 21.0f);
    EXPECT_EQ(right->Points(1).Point.X, 121.0f);

    // style 3: the zigzag at 0.16 per unit; entry 5 ends on the box's right,
    // entries 0-11 and 24 move by the same amount, 12-23 stay
    auto both = ArrowOutline(*c, box, 3);
    // d = 120 − 28 = 92 is the shift that carries entry 5 (design x 50, at 28 pixels) onto the
    // right edge; for example, entry 11 lands at 20 + 17.6 + 92 + 1 = 130.6.
    const float d = 120 - (20 + 50 * 0.16f);
    EXPECT_FLOAT_EQ(both->Points(5).Point.X, 121);
    EXPECT_FLOAT_EQ(both->Points(11).Point.X, 20 + 110 * 0.16f + d + 1);
    EXPECT_FLOAT_EQ(both->Points(12).Point.X, 20 + 120 * 0.16f + 1);
    EXPECT_FLOAT_EQ(both->Points(24).Point.X, 20 + 240 * 0.16f + d + 1);
    EXPECT_FLOAT_EQ(both->Points(25).Point.X, 20 + 250 * 0.16f + 1);
}

TEST_F(EqOutlines, AngleMarkIsCentredAndItsArmsReachTheBoxEdges)
{
    TScopedSymbolSource scope(Symbols({ { kSymAngle, Zigzag(6) } }));
    auto c = Canvas();
    auto mark = AngleOutline(*c, { 10, 20, 60, 25 });
    ASSERT_EQ(mark->Count(), 7);
    EXPECT_FLOAT_EQ(mark->Points(1).Point.X, 121) << "entry 1 to the right edge";
    EXPECT_FLOAT_EQ(mark->Points(5).Point.X, 21) << "entry 5 to the left edge";
    // Zigzag(6) is 60 × 0.16 = 9.6 pixels wide, so its centred start is 20 + (100 − 9.6) / 2 =
    // 65.2.
    const float start = 20 + (100 - 60 * 0.16f) / 2;
    EXPECT_FLOAT_EQ(mark->Points(0).Point.X, start + 1) << "centred, moved by half a pixel";
    EXPECT_FLOAT_EQ(mark->Points(0).Point.Y, 40 + 1);
    EXPECT_FLOAT_EQ(mark->Points(3).Point.X, start + 30 * 0.16f + 1) << "entry 3 stays";
}

TEST_F(EqOutlines, ArcAndArrowHead)
{
    TScopedSymbolSource scope(Symbols());
    auto c = Canvas();
    auto arc = ArcOutline(*c, { 0, 0, 40, 20 });
    // The arc's centre is (20, 10) and its radii are 20 and 10; it starts at 200 degrees.
    ASSERT_EQ(arc->Count(), 7) << "a move and two cubics";
    const double rad = 200 * M_PI / 180;
    EXPECT_NEAR(arc->Points(0).Point.X, 20 + 20 * std::cos(rad), 1e-4);
    EXPECT_NEAR(arc->Points(0).Point.Y, 10 + 10 * std::sin(rad), 1e-4);
    EXPECT_LT(arc->GetBounds().Bottom, 10.0f) << "the upper part";
    auto head = ArrowHeadOutline(*c);
    // The arrowhead is the unplaced default rectangle: 100 × 50 units at 0.16 gives 16 × 8.
    EXPECT_EQ(head->GetBounds(), (TRectF { 0, 0, 16, 8 }));
}

TEST_F(EqOutlines, BuiltInDotIsPlacedButNotStretchedWhereEntriesAreMissing)
{
    // no symbol table: every symbol is the dot (ten editable entries)
    TScopedSymbolSource scope(std::make_unique<TMemorySymbolSource>());
    auto c = Canvas();
    const TRectF box { 10, 20, 60, 25 };
    auto brace = BraceOutline(*c, box);
    auto dot = CreateSymbolPath(kSymBrace, 24);
    // Brace entries are missing, so the dot is placed at the box's top but keeps its own count and
    // width.
    EXPECT_EQ(brace->Count(), dot->Count());
    EXPECT_FLOAT_EQ(brace->GetBounds().Width(), dot->GetBounds().Width()) << "unstretched";
    EXPECT_FLOAT_EQ(brace->GetBounds().Top, 40 + 1);
    for (int style : { 1, 2, 3 })
        EXPECT_FALSE(ArrowOutline(*c, box, style)->IsEmpty());
    EXPECT_FALSE(BarOutline(*c, box)->IsEmpty());
    EXPECT_FALSE(AngleOutline(*c, box)->IsEmpty());
}

} // namespace mirelo
