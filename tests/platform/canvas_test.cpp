/*
 * Tests for the drawing layer: how matrices compose, how a bitmap canvas turns draws into pixels,
 * and how a recording canvas captures calls. Each bitmap canvas test draws between BeginScene and
 * EndScene on a transparent target, then checks single scan line pixels or counts alpha values.
 * The recording canvas has no target and is checked only through its list of records.
 */
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/path_data.h"

#include <QColor>
#include <QPointF>
#include <QTransform>

#include <gtest/gtest.h>

#include <numbers>

namespace mirelo {

namespace {

// A w × h picture whose pixel (x, y) is opaque with red x and green y.
TBitmap Gradient(int w, int h)
{
    // The picture is opaque, so premultiplying leaves it unchanged, and the colour of a pixel
    // tells where it came from.
    TBitmap bm(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bm.ScanLine(y)[x] = qRgba(x, y, 0, 255);
    return bm;
}

} // namespace

TEST(Matrix, ComposesInTheRowVectorOrder)
{
    // The leftmost factor applies first, so (0, 7) goes to (-5, 7), then (5, 7), then (30, 7), and
    // (10, 7) ends at (20, 7).
    const TMatrix m = TMatrix::CreateTranslation(-5, 0) * TMatrix::CreateScaling(-1, 1) * TMatrix::CreateTranslation(25, 0);
    EXPECT_EQ(m.Map({ 0, 7 }), (TPointF { 30, 7 }));
    EXPECT_EQ(m.Map({ 10, 7 }), (TPointF { 20, 7 }));
    const TPointF turned = TMatrix::CreateRotation(float(std::numbers::pi / 2)).Map({ 1, 0 });
    EXPECT_NEAR(turned.X, 0, 1e-6);
    // Screen y points down, so (1, 0) turned by a quarter turn lands at (0, 1).
    EXPECT_NEAR(turned.Y, 1, 1e-6) << "positive angles turn clockwise on screen";
    const QTransform q = m.ToQt();
    EXPECT_EQ(q.map(QPointF(0, 7)), QPointF(30, 7));
    // The round trip through QTransform must give back an equal matrix.
    EXPECT_EQ(TMatrix::FromQt(q), m);
}

TEST(BitmapCanvas, NearestDrawsAreExactAndMirrorInPlace)
{
    const TBitmap picture = Gradient(10, 4);
    TBitmap target(40, 40);
    {
        TBitmapCanvas canvas(target);
        ASSERT_TRUE(canvas.BeginScene());
        // A source column x spanning [x, x+1) maps to (29-x, 30-x], which is target column 29-x,
        // and row y maps to row y+30.
        canvas.SetMatrix(TMatrix::CreateTranslation(-5, -2) * TMatrix::CreateScaling(-1, 1) * TMatrix::CreateTranslation(25, 32));
        // The last argument is true here, so every pixel must match exactly and no neighbours may
        // be blended.
        canvas.DrawBitmap(picture, { 0, 0, 10, 4 }, { 0, 0, 10, 4 }, 1, true);
        canvas.EndScene();
    }
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const QRgb p = target.ScanLine(y)[x];
            if (x >= 20 && x < 30 && y >= 30 && y < 34)
                EXPECT_EQ(p, qRgba(29 - x, y - 30, 0, 255)) << x << ',' << y;
            else
                ASSERT_EQ(qAlpha(p), 0) << x << ',' << y;
        }
    }
}

// A turned picture is drawn as a textured quadrilateral whose edges are not
// antialiased (every pixel it touches is whole); a fill drawn after it is
// antialiased again.
TEST(BitmapCanvas, TurnedPicturesHaveHardEdgesAndOtherDrawsKeepAntialiasing)
{
    TBitmap opaque(16, 16);
    opaque.Clear(0xFF2040C0u);
    // Returns the number of partly covered pixels (alpha 1 to 254) and the number of fully opaque
    // ones.
    auto partialPixels = [](const TBitmap& target) {
        int partial = 0, whole = 0;
        for (int y = 0; y < target.Height(); ++y)
            for (int x = 0; x < target.Width(); ++x) {
                const int a = qAlpha(target.ScanLine(y)[x]);
                partial += a > 0 && a < 255;
                whole += a == 255;
            }
        return std::pair { partial, whole };
    };

    TBitmap turned(40, 40);
    TBitmap filled(40, 40);
    {
        TBitmapCanvas canvas(turned);
        ASSERT_TRUE(canvas.BeginScene());
        // Moves the picture's centre to the origin, turns it 30°, then centres it in the 40 × 40
        // target.
        canvas.SetMatrix(TMatrix::CreateTranslation(-8, -8) * TMatrix::CreateRotation(float(std::numbers::pi / 6))
            * TMatrix::CreateTranslation(20, 20));
        canvas.DrawBitmap(opaque, { 0, 0, 16, 16 }, { 0, 0, 16, 16 }, 1, false);
        canvas.EndScene();
    }
    {
        TBitmapCanvas canvas(filled);
        ASSERT_TRUE(canvas.BeginScene());
        canvas.SetMatrix(TMatrix::CreateRotation(float(std::numbers::pi / 6)));
        canvas.DrawBitmap(opaque, { 0, 0, 16, 16 }, { 0, 0, 16, 16 }, 1, false);
        canvas.SetMatrix(TMatrix::CreateTranslation(0, 0));
        canvas.Fill().Color = 0xFF000000u;
        // The quarter-pixel edges make the ellipse's border cross pixels, so antialiasing must
        // leave partial alpha.
        canvas.FillEllipse({ 20.25f, 20.25f, 35.75f, 35.75f }, 1);
        canvas.EndScene();
    }
    const auto [turnedPartial, turnedWhole] = partialPixels(turned);
    // The turned 16 × 16 square still covers about 256 pixels, so it must leave more than 200
    // opaque ones.
    EXPECT_GT(turnedWhole, 200);
    EXPECT_EQ(turnedPartial, 0);
    EXPECT_GT(partialPixels(filled).first, 0) << "the ellipse after the turned picture is antialiased";
}

TEST(BitmapCanvas, OpacityFillAndOnePixelOutline)
{
    TBitmap target(12, 12);
    TBitmapCanvas canvas(target);
    canvas.BeginScene();
    canvas.Fill().Color = 0xFFFF0000u;
    // With full red at half opacity, alpha is about 128, and the premultiplied red equals it.
    canvas.FillRect({ 0, 0, 4, 4 }, 0, 0, crAll, 0.5f);
    canvas.FillRect({ 4, 0, 8, 4 }, 0, 0, crAll, 0.0f);
    canvas.Stroke().Color = 0xFF0000FFu;
    // A one-pixel stroke centred on x = 2.5 spans 2 to 3, so it fills exactly pixel column 2. The
    // same holds on the other three edges.
    canvas.DrawRect({ 2.5f, 6.5f, 9.5f, 11.5f }, 0, 0, crAll, 1);
    canvas.EndScene();
    const QRgb half = target.ScanLine(1)[1];
    EXPECT_NEAR(qAlpha(half), 128, 1);
    EXPECT_EQ(qRed(half), qAlpha(half)) << "premultiplied red";
    EXPECT_EQ(target.ScanLine(1)[5], 0u) << "opacity 0 changes nothing";
    EXPECT_EQ(target.ScanLine(6)[2], 0xFF0000FFu) << "the outline lies on the pixels just inside";
    EXPECT_EQ(target.ScanLine(11)[9], 0xFF0000FFu);
    EXPECT_EQ(target.ScanLine(8)[5], 0u);
    EXPECT_EQ(target.ScanLine(5)[2], 0u);
}

TEST(BitmapCanvas, StateSavesTheMatrixAndClip)
{
    TBitmap target(10, 10);
    TBitmapCanvas canvas(target);
    canvas.BeginScene();
    canvas.SetMatrix(TMatrix::CreateTranslation(3, 3));
    canvas.SaveState();
    // This clip is set after SaveState, so RestoreState removes it. If it stayed, it would limit
    // the fill to pixels 3 to 4.
    canvas.IntersectClipRect({ 0, 0, 2, 2 });
    canvas.SetMatrix(TMatrix {});
    canvas.RestoreState();
    EXPECT_EQ(canvas.Matrix(), TMatrix::CreateTranslation(3, 3));
    canvas.Fill().Color = 0xFF00FF00u;
    canvas.FillRect({ 0, 0, 4, 4 }, 0, 0, crAll, 1);
    canvas.EndScene();
    // Translated by 3, the rectangle covers pixels 3 to 6, which leaves (2, 2) outside it.
    EXPECT_EQ(target.ScanLine(6)[6], 0xFF00FF00u) << "the clip went with the restored state";
    EXPECT_EQ(target.ScanLine(2)[2], 0u);
}

TEST(RecordingCanvas, RecordsCallsWithTheirMatrix)
{
    TBitmap picture(10, 10);
    TRecordingCanvas canvas(100, 100);
    canvas.SetMatrix(TMatrix::CreateScaling(2, 2));
    canvas.DrawBitmap(picture, { 0, 0, 9, 9 }, { -5, -5, 5, 5 }, 0.5f, false);
    canvas.Stroke().Thickness = 3;
    canvas.DrawLine({ 1, 2 }, { 3, 4 }, 1);
    ASSERT_EQ(canvas.Records().size(), 2u);
    const auto& draw = canvas.Records()[0];
    EXPECT_EQ(draw.Op, TRecordingCanvas::TOp::DrawBitmap);
    EXPECT_EQ(draw.Src, (TRectF { 0, 0, 9, 9 }));
    // The destination -5..5, scaled by 2, gives device bounds -10..10.
    EXPECT_EQ(draw.DeviceBounds(), (TRectF { -10, -10, 10, 10 }));
    EXPECT_EQ(draw.Opacity, 0.5f);
    EXPECT_FALSE(draw.HighSpeed);
    // The record refers to the caller's bitmap object itself.
    EXPECT_EQ(draw.Bitmap, &picture);
    // The stroke thickness in effect at the time of the call is stored with the line's record.
    EXPECT_EQ(canvas.Records()[1].Thickness, 3);
}

} // namespace mirelo
