// The squares (kind 24): growing, shrinking and fading sequences, starts
// again, counts brought into 4..100, colours, the outline up and to the left
// of the anchor point by pixel probes, and the property text and codes.

#include "objects/vx_squares.h"

#include "base/data_string_list.h"
#include "engine/property_codes.h"
#include "engine/vx_scene.h"
#include "graphics/vx_context.h"
#include "objects/object_kinds.h"
#include "platform/bitmap.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

// The fixture registers the object kinds and seeds the global random source before each test, so
// that every BuildSquares call in a test draws the same sizes and positions.
class SquaresTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterObjectKinds();
        platform::GlobalRandom().SetSeed(99);
    }

    // Runs n frames of Action. The 8 x 8 context is only a drawing target: the tests that call
    // this read the square items, not pixels.
    void Frames(TVXObjBase& obj, int n)
    {
        TVXDibContext context(8, 8);
        for (int i = 0; i < n; ++i)
            obj.Action(context);
    }
};

// At positive speed the squares start small and faint, at an opacity of 20, and grow. At negative
// speed they start at full opacity and shrink. At speed zero they stand still while fading.
TEST_F(SquaresTest, GrowingShrinkingAndStandingSequences)
{
    TVXObjSquares squares;
    squares.Fx = 10;
    squares.Fy = 20;
    // With the anchor at (10, 20) and size 200 x 100, every square's corner must lie in [10, 210)
    // x [20, 120). Starting sides stay at most 100, the height.
    squares.SetSize(200, 100);
    squares.BuildSquares();
    for (const TVXObjSquareItem& s : squares.Squares()) {
        EXPECT_GE(s.FSize, 1);
        EXPECT_LE(s.FSize, 100);
        EXPECT_EQ(s.FOpacity, 20);
        EXPECT_GE(s.Fx, 10);
        EXPECT_LT(s.Fx, 210);
        EXPECT_GE(s.Fy, 20);
        EXPECT_LT(s.Fy, 120);
    }
    std::vector<TVXObjSquareItem> before = squares.Squares();
    // One frame adds the speed of 2 both to each side and to the opacity, so an opacity of 20
    // becomes 22.
    Frames(squares, 1);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(squares.Squares()[i].FSize, before[i].FSize + 2);
        EXPECT_EQ(squares.Squares()[i].FOpacity, 22);
    }
    // Every square starts again once past the width.
    Frames(squares, 99);
    // After 100 frames a square that never started again would have grown by 100 x 2 = 200. The
    // packed Fx * 1000 + FSize value must therefore differ from that sum.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NE(squares.Squares()[i].Fx * 1000 + squares.Squares()[i].FSize, before[i].Fx * 1000 + before[i].FSize + 200);
    for (const TVXObjSquareItem& s : squares.Squares())
        EXPECT_LE(s.FSize, 200);

    // Rebuilding at speed -2 starts every square at opacity 100 with a side no larger than the
    // width.
    squares.FSpeed = -2;
    squares.BuildSquares();
    before = squares.Squares();
    for (const TVXObjSquareItem& s : before) {
        EXPECT_LE(s.FSize, 200);
        EXPECT_EQ(s.FOpacity, 100);
    }
    Frames(squares, 1);
    for (size_t i = 0; i < before.size(); ++i) {
        // Sides of 2 or less may start again on the first frame, so only larger squares are
        // checked for the loss of 2: an opacity of 100 becomes 98.
        if (before[i].FSize > 2) {
            EXPECT_EQ(squares.Squares()[i].FSize, before[i].FSize - 2);
            EXPECT_EQ(squares.Squares()[i].FOpacity, 98);
        }
    }

    // At speed 0 nothing restarts during 60 frames, so side and position hold. The opacity falls
    // to 5.
    squares.FSpeed = 0;
    squares.BuildSquares();
    before = squares.Squares();
    Frames(squares, 60);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(squares.Squares()[i].FSize, before[i].FSize) << "they never start again";
        EXPECT_EQ(squares.Squares()[i].Fx, before[i].Fx);
        EXPECT_EQ(squares.Squares()[i].FOpacity, 5);
    }

    // With FMerge off, one frame shows opacity 100 even though the squares had faded.
    squares.FMerge = false;
    Frames(squares, 1);
    EXPECT_EQ(squares.Squares()[0].FOpacity, 100);

    // Width 0: every square starts at X with a side of 1, and again every frame.
    squares.FMerge = true;
    squares.FSpeed = 2;
    squares.SetSize(0, 0);
    squares.BuildSquares();
    // After three frames at width 0, each square still sits at the anchor X of 10 with a side of
    // 1.
    Frames(squares, 3);
    for (const TVXObjSquareItem& s : squares.Squares()) {
        EXPECT_EQ(s.Fx, 10);
        EXPECT_EQ(s.FSize, 1);
    }
}

TEST_F(SquaresTest, CountsColoursAndCodes)
{
    TVXObjSquares squares;
    EXPECT_EQ(squares.Squares().size(), 10u);
    struct TCase {
        int32_t Code;
        double Set;
        double Read;
    };
    // Worked reads: a count of 2 reads 4, 500 reads 100 and 12.5 reads 12. A speed of -2.5 reads
    // -2, a thickness of 3.5 reads 4, and shading 7 reads 1.
    const TCase cases[] = {
        {pcMaximum, 2, 4}, {pcMaximum, 500, 100}, {pcMaximum, 12.5, 12}, {pcRandom, 0, 0}, {pcSpeed, -2.5, -2},
        {pcThickness, 3.5, 4}, {pcHasShading, 7, 1}, {pcColor, 0x123456, 0x123456},
    };
    for (const TCase& c : cases) {
        squares.SetValue(uint16_t(c.Code), c.Set, QString(), nullptr);
        double n = -1;
        QString t;
        TVXObjBase* none = nullptr;
        EXPECT_EQ(squares.GetValue(uint16_t(c.Code), n, t, none), TValueKind::Number);
        EXPECT_EQ(n, c.Read) << "code " << c.Code << " set to " << c.Set;
    }
    // The last count set in the table was 12, so 12 squares exist.
    EXPECT_EQ(squares.Squares().size(), 12u);
    for (const TVXObjSquareItem& s : squares.Squares())
        EXPECT_EQ(s.FColor, 0x123456u) << "RandomColor is off: every square takes the colour at once";

    // The base object's list gives the length that the squares' list must equal.
    TDataStringList base;
    TVXObjBase().GetPropsToList(base);
    TDataStringList list;
    squares.GetPropsToList(list);
    EXPECT_EQ(list.Count(), base.Count()) << "the kind lists none of its codes";

    // The text ends with the kind's own keys, each ended by \r. The colour is written as $
    // followed by eight hex digits.
    EXPECT_TRUE(squares.PropertiesToText().endsWith(
        QStringLiteral("NumSquare:12\rColor:$00123456\rSpeed:-2\rRandom:0\rMerge:1\rThick:4\r")));
    // "x" does not convert and is stored as 0. The count is brought to 4 only when Changed
    // rebuilds, and a Thick of -3 becomes 1 at the same point.
    squares.SetPropertyFromText(QStringLiteral("NumSquare"), QStringLiteral("x"));
    EXPECT_EQ(squares.FNumSquare, 0) << "stored as read, built as 4";
    squares.SetPropertyFromText(QStringLiteral("Thick"), QStringLiteral("-3"));
    squares.Changed();
    EXPECT_EQ(squares.FNumSquare, 4);
    EXPECT_EQ(squares.FThick, 1);
}

TEST_F(SquaresTest, TheOutlineLiesUpAndLeftOfTheAnchor)
{
    TVXObjSquares squares;
    squares.FRandomColor = false;
    squares.FMerge = false;
    squares.SetColor(0x0000FF00); // green
    squares.FThick = 1;
    squares.SetNumSquare(4);
    // The const_cast puts all four squares at the anchor (30, 30) with side 10 and full opacity,
    // so they all draw the same outline.
    for (TVXObjSquareItem& s : const_cast<std::vector<TVXObjSquareItem>&>(squares.Squares())) {
        s.Fx = 30;
        s.Fy = 30;
        s.FSize = 10;
        s.FOpacity = 100;
    }
    TVXDibContext context(64, 64);
    ASSERT_TRUE(context.BeginScene());
    squares.Draw(context);
    context.EndScene();
    const TBitmap& bm = *context.Bitmap();
    // A side of 10 up and to the left of (30, 30) spans 20..29. The corner at (20, 20) and the far
    // edges at x = 29 and y = 29 are opaque green, while the centre and the anchor stay 0.
    EXPECT_EQ(bm.Pixel(20, 20), 0xFF00FF00u);
    EXPECT_EQ(bm.Pixel(29, 25), 0xFF00FF00u);
    EXPECT_EQ(bm.Pixel(25, 29), 0xFF00FF00u);
    EXPECT_EQ(bm.Pixel(25, 25), 0u) << "an outline, not a fill";
    EXPECT_EQ(bm.Pixel(30, 30), 0u) << "nothing right of or below the anchor";

    // A huge thickness from a file draws no more than fills the square.
    squares.FThick = 32767;
    // Clear removes the first outline. The thickness is held to the square, so the centre (25, 25)
    // is filled while (19, 19), just outside, stays empty.
    ASSERT_TRUE(context.BeginScene());
    context.Clear();
    squares.Draw(context);
    context.EndScene();
    EXPECT_EQ(bm.Pixel(25, 25), 0xFF00FF00u);
    EXPECT_EQ(bm.Pixel(19, 19), 0u);
}

} // namespace
} // namespace mirelo
