/*
 * Checks the shared picture module returned by GetVeltoResource. For each named image it checks
 * the owner, bitmap size, cell count and display size. It then tests the pixels of the star and
 * the two pointer pictures, and checks that every thread gets the same module. Last, it requires
 * that a copy of a picture can be recoloured while the module's own pixels stay unchanged. Bitmaps
 * hold premultiplied alpha, so the colour checks first convert pixels back to straight colour.
 */
#include "engine/vx_resources.h"

#include "graphics/dex_ctrls.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"

#include <gtest/gtest.h>


#include <thread>
#include <vector>

namespace mirelo {

namespace {

// The pixel as straight alpha and colour.
struct TStraight {
    // Each channel is in 0..255 after premultiplication is undone.
    uint32_t A, R, G, B;
};

TStraight StraightAt(const TBitmap& bm, int32_t x, int32_t y)
{
    const uint32_t p = bm.Pixel(x, y);
    const uint32_t a = AlphaOf(p);
    if (a == 0)
        return { 0, 0, 0, 0 };
    // Undoes premultiplication. A premultiplied red of 128 at alpha 128 gives 128 * 255 / 128 =
    // 255. Integer division truncates, so white at small alpha can come out a few steps below 255.
    // Fully clear pixels return zeros before any division by zero can happen.
    return { a, RedOf(p) * 255 / a, GreenOf(p) * 255 / a, BlueOf(p) * 255 / a };
}

} // namespace

TEST(VeltoResource, PicturesHaveTheirSizesScalesAndFrameCounts)
{
    TVeltoResource& res = GetVeltoResource();
    struct TCase {
        const char* Name;
        TDEXImage* Image;
        int32_t Width, Height, Count;
    };
    // The hot cursor holds two 42-wide cells side by side in one 84 by 42 bitmap, so Count is 2
    // and one picture is 42 wide. The other two pictures hold a single cell.
    const TCase cases[] = {
        { "dexCursorNormal", res.dexCursorNormal, 42, 42, 1 },
        { "dexCursorHot", res.dexCursorHot, 84, 42, 2 },
        { "dexStar", res.dexStar, 20, 20, 1 },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NE(c.Image, nullptr);
        EXPECT_EQ(c.Image->Name(), QString::fromLatin1(c.Name));
        EXPECT_EQ(c.Image->Owner(), &res);
        EXPECT_FALSE(c.Image->IsEmpty());
        const TDibObject* dib = c.Image->DEXBitmap().DEX();
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(dib->Width(), c.Width);
        EXPECT_EQ(dib->Height(), c.Height);
        EXPECT_EQ(dib->FrameCount(), 0) << "equal cells, no frame table";
        EXPECT_EQ(c.Image->Scale(), 1.0f);
        EXPECT_EQ(c.Image->Count(), c.Count);
        EXPECT_EQ(c.Image->Width(), c.Width / c.Count) << "display size of one picture";
        EXPECT_EQ(c.Image->Height(), c.Height);
    }
    // The shortcut accessors must return the very bitmap object each image holds.
    EXPECT_EQ(res.CursorNormalDib(), res.dexCursorNormal->DEXBitmap().DEX());
    EXPECT_EQ(res.CursorHotDib(), res.dexCursorHot->DEXBitmap().DEX());
    EXPECT_EQ(res.StarDib(), res.dexStar->DEXBitmap().DEX());
}

TEST(VeltoResource, TheStarIsWhiteWithASoftEdge)
{
    const TDibObject* star = GetVeltoResource().StarDib();
    const TBitmap& bm = *star->Image();
    EXPECT_TRUE(star->HasAlphaChannel());
    int partial = 0;
    for (int32_t y = 0; y < bm.Height(); ++y) {
        for (int32_t x = 0; x < bm.Width(); ++x) {
            const TStraight p = StraightAt(bm, x, y);
            if (p.A == 0)
                continue;
            // White wherever it shows (premultiplied rounding at tiny alpha aside).
            EXPECT_GE(p.R, 250u) << x << "," << y;
            EXPECT_GE(p.G, 250u) << x << "," << y;
            EXPECT_GE(p.B, 250u) << x << "," << y;
            if (p.A < 255)
                ++partial;
        }
    }
    EXPECT_GT(partial, 20) << "a soft edge, not a hard cut-out";
    // Opaque at the centre, clear in the corners, fading along a ray.
    for (int32_t x = 9; x <= 10; ++x)
        for (int32_t y = 9; y <= 10; ++y)
            EXPECT_GE(star->AlphaAt(x, y), 240);
    for (auto [x, y] : { std::pair { 0, 0 }, { 19, 0 }, { 0, 19 }, { 19, 19 } })
        EXPECT_EQ(star->AlphaAt(x, y), 0);
    // Along row 9, alpha must rise strictly from the edge towards the centre: x = 3 partly clear,
    // x = 6 denser, x = 9 near opaque.
    EXPECT_GT(star->AlphaAt(3, 9), 0);
    EXPECT_LT(star->AlphaAt(3, 9), star->AlphaAt(6, 9));
    EXPECT_LT(star->AlphaAt(6, 9), star->AlphaAt(9, 9));
}

TEST(VeltoResource, TheArrowPointsUpAndLeftInOrange)
{
    const TDibObject* arrow = GetVeltoResource().CursorNormalDib();
    const TBitmap& bm = *arrow->Image();
    // Inside the tip: opaque orange.
    for (int32_t y = 8; y <= 11; ++y) {
        const TStraight p = StraightAt(bm, 6, y);
        EXPECT_EQ(p.A, 255u) << y;
        EXPECT_GE(p.R, 240u) << y;
        EXPECT_GE(p.G, 110u) << y;
        EXPECT_LE(p.G, 170u) << y;
        EXPECT_LE(p.B, 60u) << y;
    }
    // The corner beyond the tip and the far right are clear.
    EXPECT_EQ(arrow->AlphaAt(0, 0), 0);
    // Points near the far right and near the bottom must be clear, as well as the top-left corner.
    EXPECT_EQ(arrow->AlphaAt(40, 5), 0);
    EXPECT_EQ(arrow->AlphaAt(5, 40), 0);
}

TEST(VeltoResource, TheHotPointerCellsAreTwoDifferentPoses)
{
    const TDibObject* hand = GetVeltoResource().CursorHotDib();
    const TBitmap& bm = *hand->Image();
    // Copy splits the strip into its two 42 by 42 cells, which must differ somewhere.
    const TBitmap left = bm.Copy(0, 0, 42, 42);
    const TBitmap right = bm.Copy(42, 0, 42, 42);
    EXPECT_FALSE(left.SamePixels(right));
    int leftOpaque = 0;
    int rightOpaque = 0;
    for (int32_t y = 0; y < 42; ++y) {
        for (int32_t x = 0; x < 42; ++x) {
            // Only fully opaque pixels are counted; each comparison adds 0 or 1.
            leftOpaque += AlphaOf(left.Pixel(x, y)) == 255;
            rightOpaque += AlphaOf(right.Pixel(x, y)) == 255;
        }
    }
    // Each cell holds a hand of a fair size, with clear space around it.
    for (int opaque : { leftOpaque, rightOpaque }) {
        EXPECT_GT(opaque, 300);
        // The opaque count must be more than 300 and less than 882, half of the 1,764 pixels in a
        // cell.
        EXPECT_LT(opaque, 42 * 42 / 2);
    }
    // The pointing finger reaches the top of the raised pose only.
    EXPECT_GT(AlphaOf(left.Pixel(16, 8)), 200u);
    EXPECT_EQ(AlphaOf(right.Pixel(16, 8)), 0u);
}

TEST(VeltoResource, OneModuleForTheWholeRunFromAnyThread)
{
    TVeltoResource* first = &GetVeltoResource();
    std::vector<TVeltoResource*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &GetVeltoResource(); });
    for (std::thread& t : threads)
        t.join();
    for (TVeltoResource* p : seen)
        EXPECT_EQ(p, first);
    // Repeated calls must also give the same star bitmap.
    EXPECT_EQ(first->StarDib(), GetVeltoResource().StarDib());
}

TEST(VeltoResource, ACopyOfTheStarCanBeRecolouredWithoutTouchingTheModule)
{
    const TDibObject* star = GetVeltoResource().StarDib();
    const TBitmap before = *star->Image();
    TDibObject copy(true);
    copy.CopyFrom(star);
    TBitmap* pixels = copy.Image();
    ASSERT_NE(pixels, nullptr);
    for (int32_t y = 0; y < pixels->Height(); ++y) {
        uint32_t* row = pixels->ScanLine(y);
        for (int32_t x = 0; x < pixels->Width(); ++x)
            row[x] = PremultiplyColor(MakeAlphaColor(255, 0, 0, AlphaOf(row[x])));
    }
    // The module's star must still match the snapshot taken before the copy, so the edits went
    // only to the copy's pixels.
    EXPECT_TRUE(star->Image()->SamePixels(before));
    EXPECT_EQ(AlphaOf(pixels->Pixel(9, 9)), AlphaOf(before.Pixel(9, 9)));
    EXPECT_EQ(AlphaOf(pixels->Pixel(3, 9)), AlphaOf(before.Pixel(3, 9)));
}

} // namespace mirelo
