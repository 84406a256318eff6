/*
 * Checks how the line helpers draw underlines, strikeouts, inset frames and gradient masks by
 * running them on a recording canvas. The canvas keeps one record per draw call, with its op, end
 * points, thickness, dash, colour and opacity. Segments turns the records into line end points and
 * ExpectSegments compares them in order with the expected lines. Each table case uses a fresh
 * canvas, and tests that draw more than once clear the records in between, so every comparison
 * sees only one call's output.
 */
#include "graphics/line_styles.h"
#include "platform/canvas.h"

#include <gtest/gtest.h>

#include <vector>

namespace mirelo {

namespace {

using TRecord = TRecordingCanvas::TRecord;

// End points of one recorded line, in canvas coordinates.
struct TSegment {
    float X1, Y1, X2, Y2;
};

// Flattens the canvas records into lines in drawing order; a record that is not a line fails the
// test but still adds its two points, so the count comparison stays meaningful.
std::vector<TSegment> Segments(const TRecordingCanvas& canvas)
{
    std::vector<TSegment> out;
    for (const TRecord& r : canvas.Records()) {
        EXPECT_EQ(r.Op, TRecordingCanvas::TOp::DrawLine);
        out.push_back({ r.P1.X, r.P1.Y, r.P2.X, r.P2.Y });
    }
    return out;
}

// Compares the counts first with ASSERT_EQ, so the loop never indexes past the shorter vector,
// then compares each coordinate to within a few float ULPs.
void ExpectSegments(const TRecordingCanvas& canvas, const std::vector<TSegment>& expected)
{
    const std::vector<TSegment> got = Segments(canvas);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        // Tags any failure with the index of the line that differs.
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(got[i].X1, expected[i].X1);
        EXPECT_FLOAT_EQ(got[i].Y1, expected[i].Y1);
        EXPECT_FLOAT_EQ(got[i].X2, expected[i].X2);
        EXPECT_FLOAT_EQ(got[i].Y2, expected[i].Y2);
    }
}

} // namespace

TEST(LineStyles, UnderlineBandsPerStyle)
{
    struct TCase {
        uint16_t Style;
        int32_t Thickness;
        // A row r is drawn as the line y = 27 + r, since yy is 27 for the arguments used below.
        std::vector<int> Rows; // the lines drawn, as offsets below yy
        TStrokeDash Dash;
    };
    // Read in pairs, the table shows the bands scaling with thickness: style 1 draws 2t rows,
    // style 3 draws two bands of 2t rows with a one-row gap (t 2: rows 1 to 4 and 6 to 9), and
    // style 4 draws two bands of t rows with a gap of t rows (t 2: rows 1, 2, 5, 6). Some styles
    // draw one row at thickness 0 and others draw none. Style 9 at -1 draws nothing. Unknown
    // styles 0, 15 and 400 fall back to solid rows.
    const TCase cases[] = {
        { 1, 1, { 1, 2 }, TStrokeDash::Solid },
        { 1, 2, { 1, 2, 3, 4 }, TStrokeDash::Solid },
        { 2, 1, { 1 }, TStrokeDash::Solid },
        { 2, 0, { 1 }, TStrokeDash::Solid },
        { 3, 1, { 1, 2, 4, 5 }, TStrokeDash::Solid },
        { 3, 2, { 1, 2, 3, 4, 6, 7, 8, 9 }, TStrokeDash::Solid },
        { 4, 1, { 1, 3 }, TStrokeDash::Solid },
        { 4, 2, { 1, 2, 5, 6 }, TStrokeDash::Solid },
        { 5, 0, {}, TStrokeDash::Dash },
        { 5, 2, { 1, 2 }, TStrokeDash::Dash },
        { 6, 0, { 1 }, TStrokeDash::Dash },
        { 7, 1, { 1 }, TStrokeDash::Dot },
        { 8, 3, { 1, 2, 3 }, TStrokeDash::Dot },
        { 9, -1, {}, TStrokeDash::DashDot },
        { 10, 0, { 1 }, TStrokeDash::DashDot },
        { 11, 2, { 1, 2 }, TStrokeDash::DashDotDot },
        { 12, 1, { 1 }, TStrokeDash::DashDotDot },
        { 0, 2, { 1, 2 }, TStrokeDash::Solid },
        { 15, 1, { 1 }, TStrokeDash::Solid },
        { 400, 3, { 1, 2, 3 }, TStrokeDash::Solid },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "style " << c.Style << " thickness " << c.Thickness);
        TRecordingCanvas canvas(100, 100);
        // The stroke starts with thickness 5 and no brush, so the checks after the call show that
        // DrawUnderline sets both itself.
        canvas.Stroke().Thickness = 5;
        canvas.Stroke().Kind = TBrushKind::None;
        // yy = 20 + 5 + 2 = 27; the lines run from X to X + Width + 0.5.
        DrawUnderline(canvas, 10, 20, 30, 5, c.Style, 2, c.Thickness, 0x0000FF, 40);
        std::vector<TSegment> expected;
        for (int row : c.Rows)
            expected.push_back({ 10, 27.f + row, 40.5f, 27.f + row });
        ExpectSegments(canvas, expected);
        for (const TRecord& r : canvas.Records()) {
            EXPECT_EQ(r.Thickness, 1);
            EXPECT_EQ(r.Dash, c.Dash);
            // The colour 0x0000FF is recorded as 0xFFFF0000, so the outer bytes trade places and
            // full alpha is added. The opacity argument 40 is recorded as 0.4.
            EXPECT_EQ(r.Color, 0xFFFF0000u);
            EXPECT_FLOAT_EQ(r.Opacity, 0.4f);
        }
        // After the call the canvas stroke keeps the dash, thickness 1 and solid brush that
        // DrawUnderline set.
        EXPECT_EQ(canvas.Stroke().Dash, c.Dash) << "the stroke is left as set";
        EXPECT_EQ(canvas.Stroke().Thickness, 1);
        EXPECT_EQ(canvas.Stroke().Kind, TBrushKind::Solid);
    }
}

TEST(LineStyles, UnderlineWaves)
{
    TRecordingCanvas canvas(100, 100);
    // Width 12, amplitude 2 at yy = 27: four rising and falling pieces of
    // period 6, then a vertical stroke at x2.
    DrawUnderline(canvas, 10, 20, 12, 5, 13, 2, 2, 0, 100);
    // Each wave point is yy plus or minus the amplitude, plus 0.5: 27 + 2 + 0.5 = 29.5 and 27 - 2
    // + 0.5 = 25.5. The x values step by half a period, 3, from X + 0.5 = 10.5 to X + Width + 0.5
    // = 22.5.
    ExpectSegments(canvas,
        {
            { 10.5f, 29.5f, 13.5f, 25.5f },
            { 13.5f, 25.5f, 16.5f, 29.5f },
            { 16.5f, 29.5f, 19.5f, 25.5f },
            { 19.5f, 25.5f, 22.5f, 29.5f },
            { 22.5f, 29.5f, 22.5f, 25.5f },
        });
    // Only the first record's dash is checked; the wave is drawn solid.
    EXPECT_EQ(canvas.Records()[0].Dash, TStrokeDash::Solid);

    // Amplitude 0 counts as 1; a width of 8 ends inside the second period.
    canvas.ClearRecords();
    DrawUnderline(canvas, 10, 20, 8, 5, 13, 2, 0, 0, 100);
    // With amplitude 1 the wave spans 28.5 to 26.5. The third piece is cut at 10 + 8 + 0.5 = 18.5
    // but still reaches the full peak, and no vertical stroke follows, unlike the width-12 case.
    ExpectSegments(canvas,
        {
            { 10.5f, 28.5f, 13.5f, 26.5f },
            { 13.5f, 26.5f, 16.5f, 28.5f },
            { 16.5f, 28.5f, 18.5f, 26.5f },
        });

    // Style 14: the same wave again, t higher.
    canvas.ClearRecords();
    DrawUnderline(canvas, 10, 20, 5, 5, 14, 2, 1, 0, 100);
    // Width 5 ends the second piece at 15.5. The second pass repeats the same x values one pixel
    // up, from 27.5 to 25.5.
    ExpectSegments(canvas,
        {
            { 10.5f, 28.5f, 13.5f, 26.5f },
            { 13.5f, 26.5f, 15.5f, 28.5f },
            { 10.5f, 27.5f, 13.5f, 25.5f },
            { 13.5f, 25.5f, 15.5f, 27.5f },
        });
}

TEST(LineStyles, Strikeout)
{
    struct TCase {
        int32_t Height;
        uint16_t Style;
        int32_t Thickness;
        // Rows are absolute y values: Y + Height / 2 + Offset + 1, so height 7 gives 20 + 3 + 1 +
        // 1 = 25.
        std::vector<float> Rows; // absolute y of the lines
    };
    // X 10, Y 20, Width 30, Offset 1.
    const TCase cases[] = {
        { 7, 1, 1, { 20 + 3 + 1 + 1 } },
        { -7, 1, 1, { 20 - 3 + 1 + 1 } }, // the half height goes toward zero
        { 8, 1, 0, { 20 + 4 + 1 + 1 } },
        { 7, 1, 2, { 25, 26 } },
        { 7, 2, 1, { 24, 26 } },
        { 7, 2, 2, { 23, 24, 27, 28 } },
        { 7, 0, 1, {} },
        { 7, 3, 1, {} },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "height " << c.Height << " style " << c.Style << " thickness " << c.Thickness);
        TRecordingCanvas canvas(100, 100);
        // The dash is set to Dot beforehand, so the final check shows that DrawStrikeout resets it
        // to Solid.
        canvas.Stroke().SetDash(TStrokeDash::Dot);
        DrawStrikeout(canvas, 10, 20, 30, c.Height, c.Style, 1, c.Thickness, 0x00FF00, 100);
        std::vector<TSegment> expected;
        for (float y : c.Rows)
            expected.push_back({ 10, y, 40.5f, y });
        ExpectSegments(canvas, expected);
        EXPECT_EQ(canvas.Stroke().Dash, TStrokeDash::Solid);
        // The colour 0x00FF00 keeps its middle byte and gains full alpha.
        EXPECT_EQ(canvas.Stroke().Color, 0xFF00FF00u);
    }
}

TEST(LineStyles, ThickFrameDrawsInsetRings)
{
    TRecordingCanvas canvas(100, 100);
    canvas.Stroke().Thickness = 4;
    canvas.Stroke().Color = 0xFF123456u;
    // Three rings with opacity 0.5 are drawn inside the rectangle from (1, 2) to (11, 12).
    DrawThickFrame(canvas, { 1, 2, 11, 12 }, 3, 0.5f);
    // The first ring is inset by half a pixel, 1 to 1.5 and 11 to 10.5, and each later ring sits
    // one pixel further in.
    const TRectF rings[] = { { 1.5f, 2.5f, 10.5f, 11.5f }, { 2.5f, 3.5f, 9.5f, 10.5f }, { 3.5f, 4.5f, 8.5f, 9.5f } };
    ASSERT_EQ(canvas.Records().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const TRecord& r = canvas.Records()[i];
        EXPECT_EQ(r.Op, TRecordingCanvas::TOp::DrawRect);
        EXPECT_EQ(r.Dst, rings[i]);
        // The canvas's stroke thickness of 4 is not used; every ring is drawn one pixel wide.
        EXPECT_EQ(r.Thickness, 1);
        EXPECT_EQ(r.Color, 0xFF123456u) << "the canvas's own stroke colour";
        EXPECT_FLOAT_EQ(r.Opacity, 0.5f);
    }
    canvas.ClearRecords();
    DrawThickFrame(canvas, { 1, 2, 11, 12 }, 0, 1);
    DrawThickFrame(canvas, { 1, 2, 11, 12 }, -2, 1);
    // A ring count of zero or less draws nothing.
    EXPECT_TRUE(canvas.Records().empty());
}

TEST(LineStyles, GradientMaskRamp)
{
    struct TCase {
        float Start, End, Min, Max, At, Expected;
    };
    // GetValue interpolates from StartValue at MinPos to EndValue at MaxPos and clamps outside
    // that range. For example, 0.2 + (15 - 10) / (20 - 10) * (0.8 - 0.2) = 0.5, while 5 gives 0.2
    // and 25 gives 0.8.
    const TCase cases[] = {
        { 1, 0, 0, 1, -5, 1 },
        { 1, 0, 0, 1, 0.5f, 0.5f },
        { 1, 0, 0, 1, 7, 0 },
        { 1, 0, 0, 1, 0, 1 },
        { 1, 0, 0, 1, 1, 0 },
        { 0.2f, 0.8f, 10, 20, 15, 0.5f },
        { 0.2f, 0.8f, 10, 20, 5, 0.2f },
        { 0.2f, 0.8f, 10, 20, 25, 0.8f },
        // A ramp of no length holds its start value.
        { 0.3f, 0.9f, 3, 3, 3, 0.3f },
        { 0.3f, 0.9f, 3, 3, 100, 0.3f },
    };
    for (const TCase& c : cases) {
        TGradientMask mask;
        mask.StartValue = c.Start;
        mask.EndValue = c.End;
        mask.MinPos = c.Min;
        mask.MaxPos = c.Max;
        EXPECT_FLOAT_EQ(mask.GetValue(c.At), c.Expected) << c.Min << ".." << c.Max << " at " << c.At;
    }
    // With its defaults the mask runs from 1 at 0 to 0 at 1, so 0.25 gives 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(TGradientMask {}.GetValue(0.25f), 0.75f) << "defaults 1 at 0 to 0 at 1";
}

TEST(LineStyles, GradientMaskAssign)
{
    TGradientMask source;
    source.StartValue = 0.1f;
    source.EndValue = 0.2f;
    source.MinPos = 3;
    source.MaxPos = 4;
    TGradientMask target;
    // Assigning from null leaves the target at its default MaxPos of 1.
    target.Assign(nullptr);
    EXPECT_EQ(target.MaxPos, 1);
    // Assigning from a mask copies all four fields.
    target.Assign(&source);
    EXPECT_EQ(target.StartValue, 0.1f);
    EXPECT_EQ(target.EndValue, 0.2f);
    EXPECT_EQ(target.MinPos, 3);
    EXPECT_EQ(target.MaxPos, 4);
}

} // namespace mirelo
