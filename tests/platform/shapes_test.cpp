// The rectangle shape: where its fill and outline go for each stroke and side
// choice, and the pixels of its own painting.

#include "platform/shapes.h"

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/path_data.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace mirelo {
namespace {

// Colours are 32-bit with alpha in the top byte. The 0u in the pixel checks is an unpainted, fully
// transparent pixel.
constexpr TAlphaColor kRed = 0xFFFF0000u;
constexpr TAlphaColor kBlack = 0xFF000000u;

using test::PaintAlone;

TEST(Rectangle, ShapeAndFillRectanglesFollowStrokeAndSides)
{
    struct Case {
        const char* What;
        bool Stroke;
        float Thickness;
        uint8_t Sides;
        TRectF Shape, Fill;
    };
    // A stroke of thickness t insets the shape rectangle by t/2 on every side, so 4 on 20x10 gives
    // 2,2,18,8. The fill rectangle is inset only on the outlined sides, so with no side outlined
    // it fills the whole control.
    const Case cases[] = {
        { "no stroke", false, 4, sdAll, { 0, 0, 20, 10 }, { 0, 0, 20, 10 } },
        { "stroke 2", true, 2, sdAll, { 1, 1, 19, 9 }, { 1, 1, 19, 9 } },
        { "stroke 4, top only", true, 4, sdTop, { 2, 2, 18, 8 }, { 0, 2, 20, 10 } },
        { "stroke 2, left and bottom", true, 2, uint8_t(sdLeft | sdBottom), { 1, 1, 19, 9 }, { 1, 0, 20, 9 } },
        { "stroke 2, no side", true, 2, 0, { 1, 1, 19, 9 }, { 0, 0, 20, 10 } },
    };
    for (const Case& c : cases) {
        TRectangle r;
        r.SetSize(20, 10);
        TStrokeBrush s;
        // A brush of kind None counts as no stroke, so the thickness 4 in the first case changes
        // nothing.
        s.Kind = c.Stroke ? TBrushKind::Solid : TBrushKind::None;
        s.Thickness = c.Thickness;
        r.SetStroke(s);
        r.SetSides(c.Sides);
        EXPECT_EQ(r.ShapeRect(), c.Shape) << c.What;
        EXPECT_EQ(r.FillRect(), c.Fill) << c.What;
    }
}

TEST(Rectangle, PaintsFillInsideItsOutline)
{
    TRectangle r;
    r.SetSize(10, 8);
    r.SetFillColor(kRed);
    TStrokeBrush s;
    s.Color = kBlack;
    s.Thickness = 2;
    r.SetStroke(s);
    // It is painted on 12x10, so the columns to the right of the 10-wide control can be checked to
    // stay empty.
    const TBitmap out = PaintAlone(r, 12, 10);
    // A 2-wide stroke centred on the shape edge at 1 covers columns 0 and 1, and likewise 8 and 9
    // on the right and rows 6 and 7 at the bottom. The fill runs between them.
    EXPECT_EQ(out.Pixel(0, 4), kBlack);
    EXPECT_EQ(out.Pixel(1, 4), kBlack);
    EXPECT_EQ(out.Pixel(2, 4), kRed);
    EXPECT_EQ(out.Pixel(7, 4), kRed);
    EXPECT_EQ(out.Pixel(9, 4), kBlack);
    EXPECT_EQ(out.Pixel(5, 7), kBlack);
    EXPECT_EQ(out.Pixel(10, 4), 0u) << "nothing outside the control";
}

TEST(Rectangle, OnlyTheChosenSidesAreOutlined)
{
    TRectangle r;
    r.SetSize(10, 8);
    r.SetFillColor(kRed);
    TStrokeBrush s;
    s.Color = kBlack;
    s.Thickness = 2;
    r.SetStroke(s);
    // With only the top outlined, the stroke covers rows 0 and 1 and the fill reaches the other
    // three edges.
    r.SetSides(sdTop);
    const TBitmap out = PaintAlone(r, 10, 8);
    EXPECT_EQ(out.Pixel(5, 0), kBlack);
    EXPECT_EQ(out.Pixel(5, 1), kBlack);
    EXPECT_EQ(out.Pixel(0, 4), kRed) << "the fill reaches the edge of an unoutlined side";
    EXPECT_EQ(out.Pixel(5, 7), kRed);
    EXPECT_EQ(out.Pixel(9, 4), kRed);
}

TEST(Rectangle, CornerTypesShapeTheFill)
{
    struct Case {
        TCornerType Type;
        bool CornerFilled; // the pixel just inside the top-left corner
        bool BesideCorner; // a pixel a little way in along the diagonal
    };
    // With radius 10, Round and Bevel leave (6,6) filled, while the two inner kinds clear it. In
    // every kind the very corner pixel stays empty and the centre and the middle of the top edge
    // stay filled.
    const Case cases[] = {
        { TCornerType::Round, false, true },
        { TCornerType::Bevel, false, true },
        { TCornerType::InnerRound, false, false },
        { TCornerType::InnerLine, false, false },
    };
    for (const Case& c : cases) {
        TRectangle r;
        r.SetSize(40, 40);
        TStrokeBrush none;
        none.Kind = TBrushKind::None;
        // With no stroke, only the corner shaping decides which pixels turn red.
        r.SetStroke(none);
        r.SetFillColor(kRed);
        r.SetXRadius(10);
        r.SetYRadius(10);
        r.SetCornerType(c.Type);
        const TBitmap out = PaintAlone(r, 40, 40);
        EXPECT_EQ(out.Pixel(0, 0) == kRed, c.CornerFilled) << int(c.Type);
        EXPECT_EQ(out.Pixel(6, 6) == kRed, c.BesideCorner) << int(c.Type);
        EXPECT_EQ(out.Pixel(20, 20), kRed) << int(c.Type);
        EXPECT_EQ(out.Pixel(20, 0), kRed) << int(c.Type);
    }
}

TEST(Rectangle, BadGeometryDrawsNothingStrange)
{
    TRectangle r;
    r.SetSize(10, 10);
    // A NaN or negative radius reads back as 0, and an infinite thickness as 0, so the rectangle
    // still paints as a plain fill.
    r.SetXRadius(std::numeric_limits<float>::quiet_NaN());
    r.SetYRadius(-5);
    EXPECT_EQ(r.XRadius(), 0);
    EXPECT_EQ(r.YRadius(), 0);
    TStrokeBrush s;
    s.Thickness = std::numeric_limits<float>::infinity();
    r.SetStroke(s);
    EXPECT_EQ(r.Stroke().Thickness, 0);
    r.SetFillColor(kRed);
    EXPECT_EQ(PaintAlone(r, 10, 10).Pixel(5, 5), kRed);
    // A zero size paints nothing at all.
    r.SetSize(0, 0);
    EXPECT_EQ(PaintAlone(r, 10, 10).Pixel(0, 0), 0u);
}

TEST(Rectangle, BitmapFillIsStretchedOverTheFillRectangle)
{
    TBitmap bm(2, 2);
    bm.Clear(kRed);
    TRectangle r;
    r.SetSize(10, 10);
    TStrokeBrush none;
    none.Kind = TBrushKind::None;
    r.SetStroke(none);
    r.SetFillBitmap(bm);
    // On a 12x12 canvas, the 2x2 red bitmap must cover pixels 0 to 9 and stop at the edge of the
    // 10x10 control.
    const TBitmap out = PaintAlone(r, 12, 12);
    EXPECT_EQ(out.Pixel(0, 0), kRed);
    EXPECT_EQ(out.Pixel(9, 9), kRed);
    EXPECT_EQ(out.Pixel(10, 10), 0u);
}

TEST(ShapeRectPath, OpenPathForSomeSidesClosedForAll)
{
    const TRectF r { 0, 0, 20, 10 };
    // Every side gives a closed path bounding the whole rectangle. Top only gives an open line
    // whose bounds have zero height at y 0. No side gives an empty path.
    EXPECT_EQ(platform::ShapeRectPath(r, 0, 0, crAll, TCornerType::Round, sdAll).GetBounds(), r);
    const TRectF top = platform::ShapeRectPath(r, 0, 0, crAll, TCornerType::Round, sdTop).GetBounds();
    EXPECT_EQ(top.Top, 0);
    EXPECT_EQ(top.Bottom, 0);
    EXPECT_TRUE(platform::ShapeRectPath(r, 0, 0, crAll, TCornerType::Round, 0).IsEmpty());
    // Radii beyond half the sides are cut to them.
    EXPECT_EQ(platform::ShapeRectPath(r, 50, 50, crAll, TCornerType::Bevel, sdAll).GetBounds(), r);
}

} // namespace
} // namespace mirelo
