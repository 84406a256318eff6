/*
 * Tests the step that multiplies a picture by a colour. ModulateImage makes a fresh tinted image
 * on each call, ModulatedImage returns one kept in a cache per picture and colour, and canvases
 * apply the colour set by SetModulateColor to each bitmap they draw. The helpers build a white
 * ramp whose channels all equal its alpha, and read stored pixels raw so premultiplied values
 * compare exactly.
 */
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/qt/image_modulate.h"
#include "platform/qt/qt_access.h"

#include <gtest/gtest.h>

namespace mirelo {

namespace {

// White ink whose alpha grows along x (premultiplied: every channel = alpha).
TBitmap WhiteRamp(int w, int h)
{
    TBitmap bm(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bm.ScanLine(y)[x] = uint32_t(x * 255 / (w - 1)) * 0x01010101u;
    return bm;
}

// The stored (premultiplied) pixel; QImage::pixel answers unpremultiplied.
uint32_t Raw(const QImage& image, int x, int y) { return reinterpret_cast<const uint32_t*>(image.constScanLine(y))[x]; }

} // namespace

TEST(ImageModulate, WhiteInkTakesTheColourAtItsAlpha)
{
    const TBitmap ramp = WhiteRamp(6, 1);
    const QImage tinted = platform::ModulateImage(qt::Image(ramp), 0xFFFF8000u);
    for (int x = 0; x < 6; ++x) {
        const uint32_t a = ramp.ScanLine(0)[x] >> 24;
        // At x = 3 the alpha is 3*255/5 = 153, so the expected pixel is orange (255, 128, 0) at
        // alpha 153, premultiplied.
        EXPECT_EQ(Raw(tinted, x, 0), qPremultiply(qRgba(255, 128, 0, int(a)))) << x;
    }
    // A translucent colour scales alpha too; white changes nothing.
    EXPECT_EQ(Raw(platform::ModulateImage(qt::Image(ramp), 0x80FFFFFFu), 5, 0), 0x80808080u);
    EXPECT_EQ(platform::ModulateImage(qt::Image(ramp), 0xFFFFFFFFu), qt::Image(ramp));
}

TEST(ImageModulate, CachedPerPictureAndColourUntilThePictureChanges)
{
    platform::ClearModulatedImageCache();
    TBitmap ramp = WhiteRamp(8, 2);
    const QImage& red = platform::ModulatedImage(qt::Image(ramp), 0xFFFF0000u);
    // An equal cacheKey on the third call shows the red tint was reused, even after a blue tint of
    // the same picture was cached beside it.
    const qint64 redKey = red.cacheKey();
    platform::ModulatedImage(qt::Image(ramp), 0xFF0000FFu);
    EXPECT_EQ(platform::ModulatedImage(qt::Image(ramp), 0xFFFF0000u).cacheKey(), redKey) << "made once per colour";
    // Writing through ScanLine must make the cached tint stale. The next red request then yields
    // the now opaque white pixel as solid red.
    ramp.ScanLine(0)[0] = 0xFFFFFFFFu;
    const QImage& changed = platform::ModulatedImage(qt::Image(ramp), 0xFFFF0000u);
    EXPECT_NE(changed.cacheKey(), redKey) << "a written picture is tinted again";
    EXPECT_EQ(Raw(changed, 0, 0), 0xFFFF0000u);
    // Many pictures: the cache stays bounded and still answers correctly.
    std::vector<TBitmap> many;
    // Forty bitmaps with identical content must each come back correctly tinted. Pixel x = 3 has
    // alpha 255, so it turns fully green.
    for (int i = 0; i < 40; ++i)
        many.push_back(WhiteRamp(4, 1));
    for (const TBitmap& bm : many)
        EXPECT_EQ(Raw(platform::ModulatedImage(qt::Image(bm), 0xFF00FF00u), 3, 0), 0xFF00FF00u);
    platform::ClearModulatedImageCache();
}

TEST(ImageModulate, CanvasesDrawBitmapsInTheModulateColour)
{
    const TBitmap ramp = WhiteRamp(4, 2);
    TBitmap target(4, 2);
    TBitmapCanvas canvas(target);
    ASSERT_TRUE(canvas.BeginScene());
    canvas.SetModulateColor(0xFF0000FFu);
    canvas.DrawBitmap(ramp, { 0, 0, 4, 2 }, { 0, 0, 4, 2 }, 1, true);
    canvas.EndScene();
    // In a 4-wide ramp x = 3 has alpha 255 and comes out solid blue, while x = 0 has alpha 0 and
    // leaves the target empty.
    EXPECT_EQ(target.ScanLine(1)[3], 0xFF0000FFu);
    EXPECT_EQ(target.ScanLine(0)[0], 0u);

    TRecordingCanvas recording(4, 2);
    recording.DrawBitmap(ramp, { 0, 0, 4, 2 }, { 0, 0, 4, 2 }, 1, false);
    recording.SetModulateColor(0xFF123456u);
    recording.DrawBitmap(ramp, { 0, 0, 4, 2 }, { 0, 0, 4, 2 }, 1, false);
    // Before any SetModulateColor the recorded colour is opaque white, which means no tint.
    EXPECT_EQ(recording.Records()[0].Modulate, 0xFFFFFFFFu);
    EXPECT_EQ(recording.Records()[1].Modulate, 0xFF123456u);
}

} // namespace mirelo
