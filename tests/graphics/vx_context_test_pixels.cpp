// The drawing context on real bitmaps: its life cycle, and exact pixels of the
// nearest-pixel draws.

#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"

#include <QColor>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace mirelo {

namespace {

// Opaque, red x and green y, blue 1.
QRgb Source(int x, int y) { return qRgba(x, y, 1, 255); }

// Builds a picture whose pixel at (x, y) is Source(x, y), so any drawn pixel names the source
// pixel it came from; for example (3, 2) holds qRgba(3, 2, 1, 255).
std::unique_ptr<TDibObject> Picture(int w, int h)
{
    auto bm = std::make_unique<TBitmap>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bm->ScanLine(y)[x] = Source(x, y);
    auto dib = std::make_unique<TDibObject>();
    dib->AssignBitmap(std::move(bm));
    return dib;
}

// Reads the context's bitmap directly with no bounds check, so callers must keep x and y inside
// Width() and Height().
QRgb Pixel(const TVXDibContext& ctx, int x, int y) { return ctx.Bitmap()->ScanLine(y)[x]; }

// Every pixel of the context is what expected says (0 for transparent).
void ExpectPixels(const TVXDibContext& ctx, const std::function<QRgb(int, int)>& expected)
{
    // ASSERT_EQ leaves this helper at the first wrong pixel, so one bad draw reports one
    // coordinate and not hundreds.
    for (int y = 0; y < ctx.Height(); ++y)
        for (int x = 0; x < ctx.Width(); ++x)
            ASSERT_EQ(Pixel(ctx, x, y), expected(x, y)) << "at " << x << ',' << y;
}

// The rectangle is half open: l and t are inside, r and b are not, so Inside(x, y, 20, 30, 30, 34)
// covers exactly 10 x 4 pixels.
bool Inside(int x, int y, int l, int t, int r, int b) { return x >= l && x < r && y >= t && y < b; }

} // namespace

TEST(VXContextSurface, CreateMakesAnOwnedBitmapOrIsInvalid)
{
    TVXDibContext ctx(30, 20);
    EXPECT_FALSE(ctx.Invalid());
    EXPECT_TRUE(ctx.OwnBitmap());
    EXPECT_EQ(ctx.Width(), 30);
    EXPECT_EQ(ctx.Height(), 20);
    EXPECT_EQ(ctx.PixelFormat(), TPixelFormat::BGRA);
    TCanvas* canvas = ctx.Canvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_NE(dynamic_cast<TBitmapCanvas*>(canvas), nullptr);
    // Canvas() must hand back the same canvas on a second call, not build another one.
    EXPECT_EQ(ctx.Canvas(), canvas) << "made once";

    // Zero width, zero height, a negative width and one past TBitmap::kMaxDimension must each
    // leave the context invalid.
    const int bad[][2] = { { 0, 10 }, { 10, 0 }, { -4, 10 }, { TBitmap::kMaxDimension + 1, 10 } };
    const auto pic = Picture(4, 4);
    for (const auto& size : bad) {
        // The first size is enough to tell the four cases apart in a failure message.
        SCOPED_TRACE(size[0]);
        TVXDibContext invalid(size[0], size[1]);
        EXPECT_TRUE(invalid.Invalid());
        EXPECT_EQ(invalid.Bitmap(), nullptr);
        EXPECT_EQ(invalid.Canvas(), nullptr);
        EXPECT_FALSE(invalid.BeginScene());
        EXPECT_EQ(invalid.PixelFormat(), TPixelFormat::None);
        EXPECT_EQ(invalid.Width(), 0);
        // On an invalid context these draw, scroll and scene calls must simply return; the test
        // only needs them not to crash.
        invalid.DrawDib(pic.get(), 0, 0, 100);
        invalid.FillRect({ 0, 0, 5, 5 }, 0xFF, 100);
        invalid.ScrollContent(1, 1);
        invalid.EndScene();
    }
}

TEST(VXContextSurface, CreateFromAndSettingTheBitmapBorrowIt)
{
    TBitmap mine(8, 6);
    auto ctx = TVXDibContext::CreateFrom(&mine);
    EXPECT_FALSE(ctx->Invalid());
    EXPECT_FALSE(ctx->OwnBitmap());
    EXPECT_EQ(ctx->Bitmap(), &mine);
    EXPECT_EQ(ctx->Width(), 8);
    // The context keeps the width it read when the bitmap was set, so resizing the borrowed bitmap
    // afterwards does not change it.
    mine.SetSize(12, 12);
    EXPECT_EQ(ctx->Width(), 8) << "sizes are taken when the bitmap is set";

    // The owner starts invalid and gets a recording canvas first, so the next SetBitmap can be
    // seen replacing that canvas with a bitmap canvas.
    TVXDibContext owner(0, 0);
    ASSERT_TRUE(owner.Invalid());
    owner.SetCanvas(std::make_unique<TRecordingCanvas>(1, 1));
    owner.SetBitmap(&mine);
    EXPECT_FALSE(owner.Invalid());
    EXPECT_EQ(owner.Width(), 12);
    EXPECT_NE(dynamic_cast<TBitmapCanvas*>(owner.Canvas()), nullptr) << "a new bitmap gets a new canvas";
    // Setting a null bitmap drops the canvas and the sizes as well.
    owner.SetBitmap(nullptr);
    EXPECT_EQ(owner.Canvas(), nullptr);
    EXPECT_EQ(owner.Width(), 0);

    // Unlike the constructor with a zero size, CreateFrom(nullptr) is not reported invalid, yet it
    // has no sizes and no pixel format.
    auto none = TVXDibContext::CreateFrom(nullptr);
    EXPECT_FALSE(none->Invalid());
    EXPECT_EQ(none->Height(), 0);
    EXPECT_EQ(none->PixelFormat(), TPixelFormat::None);
}

TEST(VXContextSurface, SettingTheOwnedBitmapAgainKeepsIt)
{
    TVXDibContext ctx(5, 5);
    // Colours are given with red in the low byte: 0xFF comes out as opaque red, 0xFFFF0000 in
    // ARGB.
    ctx.FillRect({ 0, 0, 5, 5 }, 0xFF, 100);
    TBitmap* own = ctx.Bitmap();
    // Passing the context its own bitmap must neither free it nor turn it into a borrowed one; the
    // red fill surviving shows it was kept.
    ctx.SetBitmap(own);
    EXPECT_EQ(ctx.Bitmap(), own);
    EXPECT_TRUE(ctx.OwnBitmap());
    EXPECT_EQ(Pixel(ctx, 2, 2), 0xFFFF0000u);
}

TEST(VXContextSurface, ClearAndScrollContent)
{
    TVXDibContext ctx(40, 40);
    ASSERT_TRUE(ctx.BeginScene());
    ctx.FillRect({ 0, 0, 10, 10 }, 0x0000FF, 100);
    ctx.EndScene();
    TBitmap* old = ctx.Bitmap();
    // Scrolling puts in a new bitmap with the old content moved by (5, 5), so the fill over 0..9
    // now covers 5..14.
    ctx.ScrollContent(5, 5);
    EXPECT_NE(ctx.Bitmap(), old);
    EXPECT_EQ(Pixel(ctx, 8, 8), 0xFFFF0000u);
    EXPECT_EQ(Pixel(ctx, 2, 2), 0u) << "the uncovered part is transparent";
    EXPECT_EQ(Pixel(ctx, 30, 30), 0u);
    ctx.BeginScene();
    ctx.Clear();
    ctx.EndScene();
    ExpectPixels(ctx, [](int, int) { return 0u; });
}

TEST(VXContextPixels, MirroredDibCoversExactlyItsRectangle)
{
    const auto pic = Picture(10, 4);
    // In every case the picture lands on the 10 x 4 rectangle at (20, 30); flipping x reads source
    // column 29 - x, so screen x 20 shows column 9.
    const struct {
        TPointF Flip;
        std::function<QRgb(int, int)> Expected;
    } cases[] = {
        { { 1, 1 }, [](int x, int y) { return Inside(x, y, 20, 30, 30, 34) ? Source(x - 20, y - 30) : 0u; } },
        { { -1, 1 }, [](int x, int y) { return Inside(x, y, 20, 30, 30, 34) ? Source(29 - x, y - 30) : 0u; } },
        { { 1, -1 }, [](int x, int y) { return Inside(x, y, 20, 30, 30, 34) ? Source(x - 20, 33 - y) : 0u; } },
        { { -1, -1 }, [](int x, int y) { return Inside(x, y, 20, 30, 30, 34) ? Source(29 - x, 33 - y) : 0u; } },
    };
    for (const auto& c : cases) {
        // Each flip gives a different trace value: 11, -9, 9 and -11.
        SCOPED_TRACE(c.Flip.X * 10 + c.Flip.Y);
        TVXDibContext ctx(40, 40);
        ctx.BeginScene();
        ctx.DrawDib(pic.get(), { 20, 30 }, { 0, 0 }, { 10, 4 }, c.Flip, 100);
        ctx.EndScene();
        ExpectPixels(ctx, c.Expected);
    }
}

TEST(VXContextPixels, SourceIsClippedToThePictureAndEmptySourcesDrawNothing)
{
    const auto pic = Picture(10, 4);
    // Only the part of the source inside the picture is drawn, and it keeps its offset: origin (6,
    // 2) with size 10 x 4 draws columns 6..9 and rows 2..3 at 20..23 and 30..31. When mirrored,
    // columns 6..9 land at screen 26..29.
    const struct {
        const char* Name;
        TPointF Origin;
        TSizeF Size;
        TPointF Flip;
        std::function<QRgb(int, int)> Expected;
    } cases[] = {
        { "beyond the right and bottom", { 6, 2 }, { 10, 4 }, { 1, 1 },
            [](int x, int y) { return Inside(x, y, 20, 30, 24, 32) ? Source(x - 14, y - 28) : 0u; } },
        { "before the left and top", { -3, -1 }, { 5, 3 }, { 1, 1 },
            [](int x, int y) { return Inside(x, y, 23, 31, 25, 33) ? Source(x - 23, y - 31) : 0u; } },
        { "mirrored: what exists keeps its mirrored place", { 6, 0 }, { 10, 4 }, { -1, 1 },
            [](int x, int y) { return Inside(x, y, 26, 30, 30, 34) ? Source(35 - x, y - 30) : 0u; } },
        { "wholly outside", { 10, 0 }, { 4, 4 }, { 1, 1 }, [](int, int) { return 0u; } },
        { "zero width", { 0, 0 }, { 0, 4 }, { 1, 1 }, [](int, int) { return 0u; } },
        { "negative size", { 2, 1 }, { -5, -2 }, { 1, 1 }, [](int, int) { return 0u; } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TVXDibContext ctx(40, 40);
        ctx.BeginScene();
        ctx.DrawDib(pic.get(), { 20, 30 }, c.Origin, c.Size, c.Flip, 100);
        ctx.EndScene();
        ExpectPixels(ctx, c.Expected);
    }
}

TEST(VXContextPixels, MirroredTrimmedFrameLandsAtItsFlipOffset)
{
    // A frame whose 10 x 10 pixels sit at (2, 3) of a 16 x 16 box: mirrored,
    // they sit at (4, 3).
    auto sheet = Picture(12, 12);
    // The expected pixels show the frame's content starting at sheet pixel (1, 1), 10 x 10 in
    // size, placed at (2, 3) inside a 16 x 16 box.
    sheet->AddFrameInfo({ 1, 1 }, { 2, 3 }, { 10, 10 }, { 16, 16 }, "");
    TVXDibContext ctx(40, 40);
    ctx.BeginScene();
    ctx.DrawFrame(sheet.get(), { 5, 6 }, 0, { -1, 1 }, 100);
    ctx.EndScene();
    // Mirroring moves the x offset to 16 - 2 - 10 = 4, so with the draw at (5, 6) the frame covers
    // 9..18, and screen x 9 reads sheet column 10.
    ExpectPixels(ctx, [](int x, int y) { return Inside(x, y, 9, 9, 19, 19) ? Source(1 + 18 - x, 1 + y - 9) : 0u; });
}

TEST(VXContextPixels, UnshearedSkewIsTheSameAsDrawDib)
{
    const auto pic = Picture(7, 5);
    TVXDibContext dib(30, 30), skew(30, 30);
    dib.BeginScene();
    dib.DrawDib(pic.get(), 11, 13, 100);
    dib.EndScene();
    skew.BeginScene();
    // With both skew angles zero, this must give exactly the same pixels as the plain DrawDib at
    // (11, 13).
    skew.DrawSkew(pic.get(), { 11, 13 }, { 3, 2 }, { 0, 0 }, 100);
    skew.EndScene();
    EXPECT_TRUE(dib.Bitmap()->SamePixels(*skew.Bitmap()));
    EXPECT_EQ(Pixel(skew, 11, 13), Source(0, 0));
}

TEST(VXContextPixels, FillRectIgnoresTheRotationThatLineFollows)
{
    const auto pic = Picture(4, 4);
    TVXDibContext ctx(40, 40);
    ctx.BeginScene();
    // At opacity 0 this draws nothing, but it still leaves a 90 degree turn about (20, 20) that
    // the following Line uses.
    ctx.DrawRotate(pic.get(), 20, 20, { 1, 1 }, { 0, 0 }, 90.0, 0);
    // Along the x axis of the turned picture: down the screen from (20, 20).
    ctx.Line(0, 0.5f, 10, 0.5f, 1, 0xFF0000, 100);
    ctx.DrawRotate(pic.get(), 20, 20, { 1, 1 }, { 0, 0 }, 90.0, 0);
    // FillRect uses plain screen coordinates despite the turn just set, so it lands at 0..3.
    ctx.FillRect({ 0, 0, 4, 4 }, 0x0000FF, 100);
    ctx.EndScene();
    EXPECT_EQ(Pixel(ctx, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Pixel(ctx, 3, 3), 0xFFFF0000u);
    // (4, 4) lies just outside the half-open fill rectangle.
    EXPECT_EQ(Pixel(ctx, 4, 4), 0u);
    for (int y = 21; y < 29; ++y)
        EXPECT_GE(qAlpha(Pixel(ctx, 19, y)), 250) << y;
    EXPECT_EQ(Pixel(ctx, 25, 20), 0u) << "not where an unturned line would be";
}

TEST(VXContextPixels, RectangleDrawsInsetOnePixelRings)
{
    TVXDibContext ctx(14, 14);
    ctx.BeginScene();
    // A width of 3 draws three one-pixel rings inward from the 10 x 10 edge, and the centre stays
    // empty.
    ctx.Rectangle(0, 0, 10, 10, 3, 0x00FF00, 100);
    ctx.EndScene();
    ExpectPixels(ctx, [](int x, int y) {
        if (x > 9 || y > 9)
            return 0u;
        // The ring is the distance to the nearest edge: (5, 1) is ring 1 and green, while (3, 3)
        // is ring 3 and empty.
        const int ring = std::min({ x, y, 9 - x, 9 - y });
        return ring <= 2 ? 0xFF00FF00u : 0u;
    });
}

TEST(VXContextPixels, OpacityInPercent)
{
    const auto pic = Picture(2, 2);
    TVXDibContext ctx(10, 10);
    ctx.BeginScene();
    ctx.DrawDib(pic.get(), 0, 0, 100);
    // Opacity is a percentage: 50 gives alpha of about 128, and 0 leaves the pixels untouched for
    // both DrawDib and FillRect.
    ctx.DrawDib(pic.get(), 4, 0, 50);
    ctx.DrawDib(pic.get(), 8, 0, 0);
    ctx.FillRect({ 0, 0, 10, 10 }, 0x0000FF, 0);
    ctx.EndScene();
    EXPECT_EQ(Pixel(ctx, 1, 1), Source(1, 1));
    // A tolerance of 1 allows 127 or 129 from rounding half of 255.
    EXPECT_NEAR(qAlpha(Pixel(ctx, 5, 1)), 128, 1);
    EXPECT_EQ(Pixel(ctx, 8, 0), 0u);
    EXPECT_EQ(Pixel(ctx, 5, 5), 0u) << "FillRect at 0 changes nothing";
}

TEST(VXContextPixels, LineWiseColumnsAreStretchedFromOnePixelShort)
{
    // Column c moves down by c; its three upper source rows are stretched over
    // four, so the last source row never shows.
    const auto pic = Picture(3, 4);
    // Each entry i holds offset i, so column c of the picture is shifted down by c pixels.
    TLinePoint lines {};
    for (int i = 0; i < 2049; ++i)
        lines[i] = int16_t(i);
    TVXDibContext ctx(20, 20);
    ctx.BeginScene();
    ctx.DrawOnLineX(pic.get(), 10, 10, {}, { 1, 1 }, &lines, 0, 100, nullptr);
    ctx.EndScene();
    // Four screen rows are taken from three source rows, which gives the row sequence 0, 1, 1, 2.
    const int sourceRow[4] = { 0, 1, 1, 2 };
    ExpectPixels(ctx, [&](int x, int y) {
        const int c = x - 10;
        // Column c covers screen rows 10 + c through 13 + c, and every other pixel stays
        // transparent.
        if (c < 0 || c > 2 || y < 10 + c || y >= 14 + c)
            return 0u;
        return Source(c, sourceRow[y - 10 - c]);
    });
}

TEST(VXContextPixels, NonFiniteScalesAndAnglesDrawNothing)
{
    // Scales and angles come from scripts; such draws are left out.
    const auto pic = Picture(4, 4);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    TVXDibContext ctx(20, 20);
    ctx.BeginScene();
    ctx.DrawScaleRotate(pic.get(), 5, 5, nan, 1, 0, 100);
    ctx.DrawScaleRotate(pic.get(), 5, 5, 1, 1, inf, 100);
    ctx.DrawRotate(pic.get(), 5, 5, nan, 100);
    ctx.DrawScale(pic.get(), 5, 5, float(inf), 1, 100, { 0.5f, 0.5f }, { 1, 1 });
    // A skew of 90 is also expected to draw nothing.
    ctx.DrawSkew(pic.get(), { 5, 5 }, { 0, 0 }, { 90, 0 }, 100);
    ctx.DrawDib(pic.get(), float(nan), 5, 100);
    ctx.EndScene();
    // The loop skips the 4 x 4 block at (5, 5) where these draws would land and checks that every
    // other pixel is still transparent.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (x < 5 || x > 8 || y < 5 || y > 8) {
                ASSERT_EQ(Pixel(ctx, x, y), 0u) << x << ',' << y;
            }
}

} // namespace mirelo
