/*
 * Checks how TDibObject sends its picture to a canvas. A TRecordingCanvas captures each bitmap
 * draw as a record holding its source and target rectangles, opacity and bitmap, and the tests
 * compare those records with rectangles built by R. Whole draws, frame draws, nine-patch draws and
 * large-image strip draws are each traced with worked numbers. One test paints into a real
 * TBitmapCanvas to compare pixels. Each test builds its own picture with MakeDib, so no state is
 * shared between tests.
 */
#include "graphics/vx_dib_obj.h"

#include "dib_test_support.h"
#include "graphics/large_image.h"
#include "platform/canvas.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

using test::MakeDib;

// Builds a rectangle from an origin and a size, because TRectF holds its edges; R(20, 30, 5, 2)
// has edges 20, 30, 25 and 32.
TRectF R(float x, float y, float w, float h) { return TRectF { x, y, x + w, y + h }; }

// Pixel source that gives every pixel the same value, so tests about rectangles do not depend on
// picture content.
uint32_t Solid(int32_t, int32_t) { return 0xFF336699u; }

TEST(DibObjectDraw, WholePictureUnderTheCanvasMatrix)
{
    auto dib = MakeDib(10, 4, Solid);
    TRecordingCanvas canvas(100, 100);
    const TMatrix m = TMatrix::CreateTranslation(7, 8);
    canvas.SetMatrix(m);
    // The scale divides the picture size, so the 10 x 4 picture at scale 2 covers 5 x 2 starting
    // at (20, 30), as the Dst check below shows.
    dib->Draw(canvas, { 20, 30 }, 2.0f, 0.5f);
    ASSERT_EQ(canvas.Records().size(), 1u);
    const auto& r = canvas.Records()[0];
    EXPECT_EQ(r.Op, TRecordingCanvas::TOp::DrawBitmap);
    EXPECT_EQ(r.Src, R(0, 0, 10, 4));
    EXPECT_EQ(r.Dst, R(20, 30, 5, 2));
    EXPECT_FLOAT_EQ(r.Opacity, 0.5f);
    EXPECT_FALSE(r.HighSpeed);
    EXPECT_EQ(r.Bitmap, dib->Image());
    // The draw leaves the canvas matrix as it was set, so the translation (7, 8) belongs to the
    // canvas and is not folded into Dst.
    EXPECT_EQ(canvas.Matrix(), m); // no transform of its own

    // A default object has no picture, and a scale of 0 gives no size; neither call adds a record,
    // so the count stays at 1.
    TDibObject empty;
    empty.Draw(canvas, {}, 1, 1);
    dib->Draw(canvas, {}, 0, 1); // no usable scale
    EXPECT_EQ(canvas.Records().size(), 1u);
}

TEST(DibObjectDraw, FramesAndTheirFallback)
{
    auto dib = MakeDib(40, 20, Solid);
    TRecordingCanvas canvas(100, 100);
    // Without a table a frame draw is a whole draw.
    dib->DrawFrame(canvas, { 1, 2 }, 0, 1, 1);
    // Frame 0 has Position (20, 4), Offset (2, 3), Size (10, 8) and OriginSize (16, 16). At scale
    // 2 the source is the 10 x 8 cell at (20, 4). It is drawn 5 x 4 at the point plus Offset / 2,
    // which is (100 + 1, 50 + 1.5).
    dib->AddFrameInfo({ 20, 4 }, { 2, 3 }, { 10, 8 }, { 16, 16 }, {});
    dib->DrawFrame(canvas, { 100, 50 }, 0, 2, 1);
    dib->DrawFrame(canvas, { 1, 2 }, 5, 1, 1); // no such frame: whole
    ASSERT_EQ(canvas.Records().size(), 3u);
    EXPECT_EQ(canvas.Records()[0].Src, R(0, 0, 40, 20));
    EXPECT_EQ(canvas.Records()[0].Dst, R(1, 2, 40, 20));
    EXPECT_EQ(canvas.Records()[1].Src, R(20, 4, 10, 8));
    EXPECT_EQ(canvas.Records()[1].Dst, R(101, 51.5f, 5, 4));
    EXPECT_EQ(canvas.Records()[2].Src, R(0, 0, 40, 20));
}

TEST(DibObjectDraw, NinePatches)
{
    // 10 x 8 picture, insets L 2, T 1, R 3, B 2, scale 1, target 30 x 20 at (5, 5).
    auto dib = MakeDib(10, 8, Solid);
    dib->SetCapInsets({ 2, 1, 3, 2 });
    TRecordingCanvas canvas(100, 100);
    // The picture is cut at the insets into three columns (2, 5 and 3 wide) and three rows (1, 5
    // and 2 high). Corners keep their size, the middle column stretches to 26 and the middle row
    // to 18, and the nine records come in row order.
    dib->Draw9Patches(canvas, R(5, 5, 30, 20), 1.0f, 0.75f);
    // mw = 30 - Round(4) = 26, mh = 20 - Round(2) = 18.
    const TRectF src[9] = { R(0, 0, 2, 1), R(2, 0, 5, 1), R(7, 0, 3, 1), R(0, 1, 2, 5), R(2, 1, 5, 5), R(7, 1, 3, 5),
        R(0, 6, 2, 2), R(2, 6, 5, 2), R(7, 6, 3, 2) };
    const TRectF dst[9] = { R(5, 5, 2, 1), R(7, 5, 26, 1), R(32, 5, 3, 1), R(5, 6, 2, 18), R(7, 6, 26, 18),
        R(32, 6, 3, 18), R(5, 23, 2, 2), R(7, 23, 26, 2), R(32, 23, 3, 2) };
    ASSERT_EQ(canvas.Records().size(), 9u);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(canvas.Records()[size_t(i)].Src, src[i]);
        EXPECT_EQ(canvas.Records()[size_t(i)].Dst, dst[i]);
        EXPECT_FLOAT_EQ(canvas.Records()[size_t(i)].Opacity, 0.75f);
    }

    // Zero insets: only the middle part has a size; the −1 makes it one pixel
    // larger than the target (Round(-0.5) = 0 here, so it is exactly the target).
    dib->SetCapInsets({});
    canvas.ClearRecords();
    // At scale 2 the 10 x 8 picture covers exactly 20 x 16, so the single middle record maps the
    // whole picture onto the whole target.
    dib->Draw9Patches(canvas, R(0, 0, 20, 16), 2.0f, 1);
    ASSERT_EQ(canvas.Records().size(), 1u);
    EXPECT_EQ(canvas.Records()[0].Src, R(0, 0, 10, 8));
    EXPECT_EQ(canvas.Records()[0].Dst, R(0, 0, 20, 16));

    // At scale 2 with insets 3 on the left and right: mw = 20 - Round(2.5) = 18.
    dib->SetCapInsets({ 3, 0, 3, 0 });
    canvas.ClearRecords();
    // The insets divided by scale 2 give caps 1.5 wide, and the right cap starts at 20 - 1.5 =
    // 18.5. Top and bottom insets of 0 leave only the middle row, hence three records.
    dib->Draw9Patches(canvas, R(0, 0, 20, 16), 2.0f, 1);
    ASSERT_EQ(canvas.Records().size(), 3u);
    EXPECT_EQ(canvas.Records()[0].Dst, R(0, 0, 1.5f, 16));
    EXPECT_EQ(canvas.Records()[1].Dst, R(1.5f, 0, 18, 16));
    EXPECT_EQ(canvas.Records()[2].Dst, R(18.5f, 0, 1.5f, 16));
}

TEST(DibObjectDraw, PixelsOfAWholeDraw)
{
    // Each pixel gets a distinct value from x and y, so a shifted or flipped copy would fail the
    // comparison.
    auto dib
        = MakeDib(3, 2, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x * 60) << 16 | uint32_t(y * 90); });
    TBitmap target(8, 8);
    TBitmapCanvas canvas(target);
    // Drawing happens between BeginScene and EndScene, and the target is read only after EndScene.
    canvas.BeginScene();
    dib->Draw(canvas, { 2, 3 }, 1.0f, 1.0f);
    canvas.EndScene();
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            // The 3 x 2 picture drawn at (2, 3) with scale 1 covers x 2 to 4 and y 3 to 4; every
            // other pixel must stay 0.
            const bool inside = x >= 2 && x < 5 && y >= 3 && y < 5;
            EXPECT_EQ(target.ScanLine(y)[x], inside ? dib->Image()->ScanLine(y - 3)[x - 2] : 0u) << x << "," << y;
        }
}

TEST(DibObjectDraw, LargeImageOrBitmap)
{
    auto dib = MakeDib(30, 10, Solid);
    TRecordingCanvas canvas(100, 100);
    // Before RequireForLargeImage there is no strip set, so the call draws the bitmap once with
    // exactly the given rectangles.
    dib->DrawLargeImage(canvas, R(1, 2, 3, 4), R(5, 6, 7, 8), 0.5f);
    ASSERT_EQ(canvas.Records().size(), 1u);
    EXPECT_EQ(canvas.Records()[0].Src, R(1, 2, 3, 4));
    EXPECT_EQ(canvas.Records()[0].Dst, R(5, 6, 7, 8));

    // Cutting the 30-pixel-wide picture at 16 gives two strips, 16 and 14 wide.
    dib->RequireForLargeImage(16);
    EXPECT_TRUE(dib->UsingLargeImage());
    ASSERT_NE(dib->LargeImage(), nullptr);
    EXPECT_EQ(dib->LargeImage()->SubImageCount(), 2);
    dib->RequireForLargeImage(4); // later calls do nothing
    EXPECT_EQ(dib->LargeImage()->SubImageCount(), 2);
    canvas.ClearRecords();
    dib->DrawLargeImage(canvas, R(0, 0, 30, 10), R(0, 0, 30, 10), 1);
    // One record is made per strip; the second strip starts at x 16 and covers the remaining 14
    // columns.
    ASSERT_EQ(canvas.Records().size(), 2u);
    EXPECT_EQ(canvas.Records()[1].Dst, R(16, 0, 14, 10));

    // After ClearSubLargeImage nothing is recorded: the cleared strips are not replaced by a
    // whole-bitmap draw.
    dib->ClearSubLargeImage();
    canvas.ClearRecords();
    dib->DrawLargeImage(canvas, R(0, 0, 30, 10), R(0, 0, 30, 10), 1);
    EXPECT_TRUE(canvas.Records().empty());
}

TEST(DibObjectDraw, AddBitmapForLargeImageTakesTheStripSetSize)
{
    TDibObject dib;
    auto bm = test::MakeBitmap(20, 10, Solid);
    // Strips are rectangles of the source bitmap, here rows 0 to 6 and rows 6 to 10. The object's
    // size becomes the extent of all strips, 20 x 10, and the second strip is 4 rows high.
    dib.AddBitmapForLargeImage(*bm, { 0, 0, 20, 6 });
    dib.AddBitmapForLargeImage(*bm, { 0, 6, 20, 10 });
    EXPECT_TRUE(dib.UsingLargeImage());
    EXPECT_EQ(dib.Width(), 20);
    EXPECT_EQ(dib.Height(), 10);
    EXPECT_EQ(dib.LargeImage()->SubImageCount(), 2);
    EXPECT_EQ(dib.LargeImage()->Item(1)->Height(), 4);
    // A load clears the strip set; the switch keeps its value.
    dib.AssignBitmap(nullptr);
    EXPECT_EQ(dib.LargeImage(), nullptr);
    EXPECT_TRUE(dib.UsingLargeImage());
}

} // namespace
} // namespace mirelo
