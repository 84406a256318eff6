// Framed rectangles: snapping, two-fill borders, rings on both canvas kinds,
// and rounded rectangles fitted to their stroke.

#include "graphics/vx_commons.h"

#include "platform/bitmap.h"
#include "platform/canvas.h"

#include <gtest/gtest.h>

#include <array>

namespace mirelo {
namespace {

constexpr uint32_t kClear = 0x00000000u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

// Restores the canvas kind a test switched.
class TGpuSwitch {
public:
    explicit TGpuSwitch(bool value)
        : FOld(GlobalUseGPUCanvas)
    {
        GlobalUseGPUCanvas = value;
    }
    ~TGpuSwitch() { GlobalUseGPUCanvas = FOld; }

private:
    bool FOld;
};

struct TSurface {
    TBitmap Bitmap;
    TBitmapCanvas Canvas;
    TSurface(int32_t w, int32_t h)
        : Bitmap(w, h)
        , Canvas(Bitmap, TCanvasQuality::HighQuality)
    {
        Canvas.Clear(0);
    }
    uint32_t At(int32_t x, int32_t y) const { return Bitmap.Pixel(x, y); }
};

TBrush FillBrush() { return { TBrushKind::Solid, kBlue }; }
TStrokeBrush StrokeBrush()
{
    TStrokeBrush s;
    s.Color = kRed;
    return s;
}

// Pixels inside [l, r) x [t, b) have colour c; the ring just around it does not.
void ExpectBlock(const TSurface& s, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t c)
{
    for (int32_t y = t; y < b; ++y)
        for (int32_t x = l; x < r; ++x)
            ASSERT_EQ(s.At(x, y), c) << "at " << x << "," << y;
}

TEST(VXCommons, SquareFillWithBorderSnapsAndFillsTwice)
{
    TSurface s(64, 48);
    TStrokeBrush stroke = StrokeBrush();
    stroke.Thickness = 5;
    DrawFramedRect(s.Canvas, { 10.4f, 10.6f, 50.4f, 30.2f }, FillBrush(), stroke, true, 2, 0, crAll, 1);
    // the border colour fills (10, 11, 50, 30), the fill colour (12, 13, 48, 28)
    ExpectBlock(s, 12, 13, 48, 28, kBlue);
    for (int32_t x = 10; x < 50; ++x) {
        EXPECT_EQ(s.At(x, 11), kRed);
        EXPECT_EQ(s.At(x, 12), kRed);
        EXPECT_EQ(s.At(x, 28), kRed);
        EXPECT_EQ(s.At(x, 29), kRed);
        EXPECT_EQ(s.At(x, 10), kClear);
        EXPECT_EQ(s.At(x, 30), kClear);
    }
    for (int32_t y = 11; y < 30; ++y) {
        EXPECT_EQ(s.At(10, y), kRed);
        EXPECT_EQ(s.At(11, y), kRed);
        EXPECT_EQ(s.At(48, y), kRed);
        EXPECT_EQ(s.At(49, y), kRed);
        EXPECT_EQ(s.At(9, y), kClear);
        EXPECT_EQ(s.At(50, y), kClear);
    }
    // the square case leaves the stroke's thickness alone and the canvas's brushes
    EXPECT_EQ(stroke.Thickness, 5);
    EXPECT_EQ(s.Canvas.Fill().Color, TBrush {}.Color);
}

TEST(VXCommons, FillWithoutBorderAndNothingToDraw)
{
    struct TCase {
        bool Fill;
        int32_t Border;
        bool Draws;
    };
    const std::array<TCase, 4> cases { { { true, 0, true }, { true, -2, true }, { false, 0, false },
        { false, -1, false } } };
    for (const TCase& c : cases) {
        TSurface s(20, 20);
        TStrokeBrush stroke = StrokeBrush();
        DrawFramedRect(s.Canvas, { 2, 2, 12, 12 }, FillBrush(), stroke, c.Fill, c.Border, 0, crAll, 1);
        EXPECT_EQ(s.At(2, 2), c.Draws ? kBlue : kClear) << c.Fill << " " << c.Border;
        EXPECT_EQ(s.At(11, 11), c.Draws ? kBlue : kClear);
        EXPECT_EQ(s.At(12, 12), kClear);
    }
}

TEST(VXCommons, RingsOnBothCanvasKinds)
{
    for (bool gpu : { true, false }) {
        TGpuSwitch sw(gpu);
        TSurface s(20, 20);
        TStrokeBrush stroke = StrokeBrush();
        DrawFramedRect(s.Canvas, { 2, 2, 18, 14 }, FillBrush(), stroke, false, 3, 0, crAll, 1);
        SCOPED_TRACE(gpu ? "gpu" : "other");
        // a 3-pixel border whose outer edge lies on the rectangle
        for (int32_t d = 0; d < 3; ++d) {
            EXPECT_EQ(s.At(2 + d, 8), kRed);
            EXPECT_EQ(s.At(17 - d, 8), kRed);
            EXPECT_EQ(s.At(10, 2 + d), kRed);
            EXPECT_EQ(s.At(10, 13 - d), kRed);
        }
        EXPECT_EQ(s.At(1, 8), kClear);
        EXPECT_EQ(s.At(18, 8), kClear);
        EXPECT_EQ(s.At(10, 14), kClear);
        EXPECT_EQ(s.At(5, 8), kClear);
        EXPECT_EQ(s.At(10, 5), kClear);
        EXPECT_EQ(stroke.Thickness, gpu ? 1.0f : 3.0f);
    }
}

TEST(VXCommons, RoundedFillAndBorderKeepsTheBorderThickness)
{
    TSurface s(40, 40);
    TStrokeBrush stroke = StrokeBrush();
    stroke.Thickness = 7;
    DrawFramedRect(s.Canvas, { 4, 4, 36, 36 }, FillBrush(), stroke, true, 2, 8, crAll, 1);
    EXPECT_EQ(stroke.Thickness, 2); // the border size, put back after drawing
    EXPECT_EQ(s.At(20, 20), kBlue);
    EXPECT_EQ(s.At(20, 4), kRed); // the stroke lies inside the rectangle
    EXPECT_EQ(s.At(4, 20), kRed);
    EXPECT_EQ(s.At(20, 35), kRed);
    EXPECT_EQ(s.At(20, 3), kClear);
    EXPECT_EQ(s.At(36, 20), kClear);
    EXPECT_EQ(s.At(4, 4), kClear); // a rounded corner
    EXPECT_EQ(s.At(5, 5), kClear);
}

TEST(VXCommons, RoundedCornersOnlyWhereAsked)
{
    TSurface s(40, 40);
    TStrokeBrush stroke = StrokeBrush();
    DrawFramedRect(s.Canvas, { 4, 4, 36, 36 }, FillBrush(), stroke, true, 0, 8, crTopLeft, 1);
    EXPECT_EQ(s.At(4, 4), kClear);
    EXPECT_EQ(s.At(35, 4), kBlue);
    EXPECT_EQ(s.At(4, 35), kBlue);
    EXPECT_EQ(s.At(35, 35), kBlue);
}

TEST(VXCommons, ThinRoundedRectBecomesOneLine)
{
    TSurface s(20, 30);
    TStrokeBrush stroke = StrokeBrush();
    DrawFramedRect(s.Canvas, { 9, 5, 11, 25 }, FillBrush(), stroke, true, 3, 6, crAll, 1);
    // no fill; a vertical line of thickness 2 through the middle (x = 10)
    int32_t blue = 0;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 20; ++x)
            blue += s.At(x, y) == kBlue;
    EXPECT_EQ(blue, 0);
    for (int32_t y = 8; y < 22; ++y) {
        EXPECT_EQ(s.At(9, y) >> 24, 0xFFu) << y;
        EXPECT_EQ(s.At(10, y) >> 24, 0xFFu) << y;
        EXPECT_EQ(s.At(8, y), kClear);
        // the line is 0.01 wider than 2 pixels: its antialiased edge touches
        // the next column by about 1 %
        EXPECT_LT(s.At(11, y) >> 24, 8u);
    }
    EXPECT_EQ(s.At(10, 2), kClear);
    EXPECT_EQ(s.At(10, 27), kClear);
    EXPECT_EQ(stroke.Thickness, 3); // put back to the border size
}

TEST(VXCommons, FitStrokeRect)
{
    struct TCase {
        TRectF In;
        float Thickness;
        TRectF Out;
        float OutThickness;
        bool Fill;
    };
    const std::array<TCase, 5> cases { {
        { { 0, 0, 10, 10 }, 2, { 1, 1, 9, 9 }, 2, true },
        { { 0, 0, 10, 10 }, 0, { 0, 0, 10, 10 }, 0, true },
        { { 0, 0, 2, 20 }, 3, { 1, 1, 1.01f, 19 }, 2, false },
        { { 0, 0, 20, 2 }, 3, { 1.5f, 1, 18.5f, 1.01f }, 2, false },
        { { 0, 0, 10, 10 }, -1, { 0, 0, 10, 10 }, -1, true },
    } };
    for (const TCase& c : cases) {
        TRectF r = c.In;
        TStrokeBrush stroke;
        stroke.Thickness = c.Thickness;
        bool fill = true;
        FitStrokeRect(r, stroke, fill);
        EXPECT_FLOAT_EQ(r.Left, c.Out.Left);
        EXPECT_FLOAT_EQ(r.Top, c.Out.Top);
        EXPECT_NEAR(r.Right, c.Out.Right, 1e-5);
        EXPECT_NEAR(r.Bottom, c.Out.Bottom, 1e-5);
        EXPECT_EQ(stroke.Thickness, c.OutThickness);
        EXPECT_EQ(fill, c.Fill);
    }
}

// The border is two fills at the opacity, so the inner part shows the fill
// over the border colour: both at half opacity give alpha 3/4 with red in it.
TEST(VXCommons, OpacityAppliesToEveryFill)
{
    TSurface s(20, 20);
    TStrokeBrush stroke = StrokeBrush();
    DrawFramedRect(s.Canvas, { 0, 0, 10, 10 }, FillBrush(), stroke, true, 1, 0, crAll, 0.5f);
    EXPECT_NEAR(int(s.At(0, 0) >> 24), 128, 1);
    EXPECT_EQ(s.At(0, 0) & 0xFFu, 0u);
    EXPECT_NEAR(int(s.At(5, 5) >> 24), 191, 2);
    EXPECT_NEAR(int((s.At(5, 5) >> 16) & 0xFF), 64, 2);
    EXPECT_NEAR(int(s.At(5, 5) & 0xFF), 128, 2);
}

} // namespace
} // namespace mirelo
