// The shared exercise pictures: their sizes as the controls read them, artwork
// that fills every frame the components show, and the shared module's life.

#include "exercise/general_artwork.h"
#include "exercise/general_resources.h"
#include "graphics/dex_ctrls.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace mirelo {
namespace {

struct TPictureCase {
    TDEXImage* TGeneralResources::*Member;
    const char* Name;
    int32_t Frames;
    int32_t StripWidth; // pixels
    int32_t StripHeight;
    int32_t Width; // display units of one frame: strip width / 2 (rounded) div frames
    int32_t Height; // strip height / 2, rounded (halves to even)
};

constexpr std::array<TPictureCase, 9> kPictures{ {
    { &TGeneralResources::dexCombo, "dexCombo", 1, 50, 50, 25, 25 },
    { &TGeneralResources::dexRedArrow, "dexRedArrow", 1, 50, 50, 25, 25 },
    { &TGeneralResources::dexSelector, "dexSelector", 2, 44, 150, 11, 75 },
    { &TGeneralResources::dexOK, "dexOK", 4, 180, 165, 22, 82 },
    { &TGeneralResources::dexCancel, "dexCancel", 4, 164, 180, 20, 90 },
    { &TGeneralResources::dexSmallBackDark, "dexSmallBackDark", 1, 51, 34, 26, 17 },
    { &TGeneralResources::dexSmallBackLight, "dexSmallBackLight", 1, 51, 34, 26, 17 },
    { &TGeneralResources::dexExtentDark, "dexExtentDark", 1, 22, 50, 11, 25 },
    { &TGeneralResources::dexExentLight, "dexExentLight", 1, 22, 50, 11, 25 },
} };

const TBitmap& StripOf(const TDEXImage& image)
{
    const TDibObject* dib = image.DEXBitmap().DEX();
    EXPECT_NE(dib, nullptr);
    EXPECT_NE(dib->Image(), nullptr);
    return *dib->Image();
}

// The strip pixels a component shows as frame index (its Width and Height are
// display units at Scale 2), clipped to the strip.
TRect ShownCell(const TDEXImage& image, int32_t index, const TBitmap& strip)
{
    const int32_t w = image.Width() * 2;
    const int32_t h = image.Height() * 2;
    return TRect{ index * w, 0, std::min((index + 1) * w, strip.Width()), std::min(h, strip.Height()) };
}

int32_t OpaqueCount(const TBitmap& bitmap, const TRect& r)
{
    int32_t count = 0;
    for (int32_t y = r.Top; y < r.Bottom; ++y)
        for (int32_t x = r.Left; x < r.Right; ++x)
            if (AlphaOf(bitmap.Pixel(x, y)) == 255)
                ++count;
    return count;
}

// Leftmost and rightmost opaque pixels of a row within [left, right); -1, -1 when none.
std::pair<int32_t, int32_t> OpaqueSpan(const TBitmap& bitmap, int32_t y, int32_t left, int32_t right)
{
    int32_t first = -1;
    int32_t last = -1;
    for (int32_t x = left; x < right; ++x)
        if (AlphaOf(bitmap.Pixel(x, y)) == 255) {
            if (first < 0)
                first = x;
            last = x;
        }
    return { first, last };
}

int32_t OpaqueWidth(const TBitmap& bitmap, int32_t y, int32_t left, int32_t right)
{
    const auto [first, last] = OpaqueSpan(bitmap, y, left, right);
    return first < 0 ? 0 : last - first + 1;
}

class GeneralResources : public ::testing::Test {
protected:
    void SetUp() override { FreeGeneralResources(); }
    void TearDown() override { FreeGeneralResources(); }
};

TEST_F(GeneralResources, PicturesHaveTheirStripSizesFrameCountsAndScale)
{
    TGeneralResources& resources = GetGeneralResources();
    for (const TPictureCase& c : kPictures) {
        SCOPED_TRACE(c.Name);
        const TDEXImage* image = resources.*c.Member;
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->Name(), QString::fromLatin1(c.Name));
        EXPECT_EQ(image->Owner(), &resources);
        EXPECT_FALSE(image->IsEmpty());
        EXPECT_EQ(image->Count(), c.Frames);
        EXPECT_EQ(image->Scale(), 2.0f);
        EXPECT_EQ(image->DEXBitmap().Scale(), 2.0f);
        ASSERT_NE(image->DEXBitmap().DEX(), nullptr);
        EXPECT_EQ(image->DEXBitmap().DEX()->FrameCount(), 0) << "a plain strip, no frame table";
        EXPECT_EQ(image->DEXBitmap().DEX()->Width(), c.StripWidth);
        EXPECT_EQ(image->DEXBitmap().DEX()->Height(), c.StripHeight);
        EXPECT_EQ(image->Width(), c.Width);
        EXPECT_EQ(image->Height(), c.Height);
    }
    EXPECT_EQ(resources.Components().size(), kPictures.size());
}

TEST_F(GeneralResources, EveryShownFrameHasArtworkAndNothingLiesOutsideTheFrames)
{
    TGeneralResources& resources = GetGeneralResources();
    for (const TPictureCase& c : kPictures) {
        SCOPED_TRACE(c.Name);
        const TDEXImage& image = *(resources.*c.Member);
        const TBitmap& strip = StripOf(image);
        int32_t covered = 0;
        for (int32_t i = 0; i < image.Count(); ++i) {
            SCOPED_TRACE(i);
            const TRect cell = ShownCell(image, i, strip);
            // a twentieth of the frame at least is solid artwork
            EXPECT_GE(OpaqueCount(strip, cell) * 20, cell.Width() * cell.Height());
            covered = cell.Right;
        }
        // the columns and rows past the shown frames (a strip that does not
        // divide evenly) stay transparent, so no frame is cut off
        for (int32_t y = 0; y < strip.Height(); ++y)
            for (int32_t x = 0; x < strip.Width(); ++x)
                if (x >= covered || y >= image.Height() * 2)
                    ASSERT_EQ(strip.Pixel(x, y), 0u) << "pixel " << x << ", " << y;
    }
}

TEST_F(GeneralResources, SelectorFramesAreAStartHandleWithItsKnobOnTopAndAnEndHandleWithItBelow)
{
    const TDEXImage& selector = *GetGeneralResources().dexSelector;
    const TBitmap& strip = StripOf(selector);
    ASSERT_EQ(strip.Width(), 44);
    EXPECT_FALSE(strip.Copy(0, 0, 22, 150).SamePixels(strip.Copy(22, 0, 22, 150)));

    for (int32_t frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        const int32_t left = frame * 22;
        // the stem runs through the middle of the frame, where the handle's x
        // + width / 2 places the caret
        const auto [first, last] = OpaqueSpan(strip, 75, left, left + 22);
        ASSERT_GE(first, 0);
        EXPECT_EQ(first + last, 2 * left + 21) << "centred on the frame";
        EXPECT_LE(last - first + 1, 6) << "a thin stem";
        // the knob: the widest rows are at the top for the start handle and at
        // the bottom for the end handle
        int32_t widestTop = 0;
        int32_t widestBottom = 0;
        for (int32_t y = 0; y < 75; ++y)
            widestTop = std::max(widestTop, OpaqueWidth(strip, y, left, left + 22));
        for (int32_t y = 75; y < 150; ++y)
            widestBottom = std::max(widestBottom, OpaqueWidth(strip, y, left, left + 22));
        if (frame == 0) {
            EXPECT_GE(widestTop, 16);
            EXPECT_LE(widestBottom, 6);
        } else {
            EXPECT_LE(widestTop, 6);
            EXPECT_GE(widestBottom, 16);
        }
    }
}

TEST_F(GeneralResources, ComboArrowPointsDownAndRedArrowPointsRight)
{
    TGeneralResources& resources = GetGeneralResources();

    // drop-down arrow: rows narrow from top to bottom
    const TBitmap& combo = StripOf(*resources.dexCombo);
    std::vector<int32_t> widths;
    for (int32_t y = 0; y < 50; ++y)
        if (int32_t w = OpaqueWidth(combo, y, 0, 50); w > 0)
            widths.push_back(w);
    ASSERT_GE(widths.size(), 8u);
    // from its widest row (near the top: the corners are rounded) down to the tip
    const auto widest = std::max_element(widths.begin(), widths.end());
    EXPECT_LE(widest - widths.begin(), 3);
    EXPECT_GT(*widest, 3 * widths.back());
    EXPECT_TRUE(std::is_sorted(std::make_reverse_iterator(widths.end()), std::make_reverse_iterator(widest)));

    // red arrow: red at its middle, the head's tip at the right, in the middle row
    const TBitmap& arrow = StripOf(*resources.dexRedArrow);
    const uint32_t middle = arrow.Pixel(25, 25);
    EXPECT_EQ(AlphaOf(middle), 255u);
    EXPECT_GT(RedOf(middle), 200u);
    EXPECT_LT(GreenOf(middle), 100u);
    EXPECT_LT(BlueOf(middle), 100u);
    int32_t rightmost = -1;
    int32_t rightmostRow = -1;
    for (int32_t y = 0; y < 50; ++y)
        if (const auto [first, last] = OpaqueSpan(arrow, y, 0, 50); last > rightmost) {
            rightmost = last;
            rightmostRow = y;
        }
    EXPECT_GE(rightmost, 40);
    EXPECT_NEAR(rightmostRow, 25, 1);
    // the head is taller than the shaft
    const auto columnHeight = [&](int32_t x) {
        int32_t n = 0;
        for (int32_t y = 0; y < 50; ++y)
            n += AlphaOf(arrow.Pixel(x, y)) == 255 ? 1 : 0;
        return n;
    };
    EXPECT_GT(columnHeight(28), columnHeight(12) + 10);
}

TEST_F(GeneralResources, ArtworkIsTheSameOnEveryCreation)
{
    TGeneralResources first;
    TGeneralResources second;
    for (const TPictureCase& c : kPictures) {
        SCOPED_TRACE(c.Name);
        EXPECT_TRUE(StripOf(*(first.*c.Member)).SamePixels(StripOf(*(second.*c.Member))));
    }
    EXPECT_FALSE(GeneralResourcesExist()) << "a module made directly is not the shared one";
}

TEST_F(GeneralResources, SharedModuleIsKeptUntilFreedAndMadeAgainAfter)
{
    EXPECT_FALSE(GeneralResourcesExist());
    FreeGeneralResources(); // nothing to free: harmless

    TGeneralResources* first = &GetGeneralResources();
    EXPECT_TRUE(GeneralResourcesExist());
    EXPECT_EQ(first->Owner(), nullptr);
    first->SetName(QStringLiteral("marked"));
    EXPECT_EQ(&GetGeneralResources(), first);
    EXPECT_EQ(&GetGeneralResources(), first);

    FreeGeneralResources();
    EXPECT_FALSE(GeneralResourcesExist());
    // a new module (compared by its mark: the address may be reused)
    TGeneralResources& second = GetGeneralResources();
    EXPECT_NE(second.Name(), QStringLiteral("marked"));
    EXPECT_FALSE(second.dexSelector->IsEmpty());

    // freed some other way (an owner, a delete), the module still forgets itself
    delete &second;
    EXPECT_FALSE(GeneralResourcesExist());
    EXPECT_FALSE(GetGeneralResources().dexCombo->IsEmpty());
}

TEST_F(GeneralResources, ListenerAskingForTheModuleWhileItIsMadeGetsTheSameOne)
{
    std::vector<TGeneralResources*> seen;
    TMessageManager& messages = TMessageManager::DefaultManager();
    const int32_t id = messages.SubscribeToMessage<TDexImageMessage>(
        [&seen](TObject*, const TMessageBase&) { seen.push_back(&GetGeneralResources()); });
    TGeneralResources& resources = GetGeneralResources();
    messages.Unsubscribe(id);
    ASSERT_GE(seen.size(), kPictures.size()) << "every picture announces its artwork";
    for (TGeneralResources* module : seen)
        EXPECT_EQ(module, &resources);
}

TEST_F(GeneralResources, DrawInRectDrawsTheFrameIntoTheRectangle)
{
    TGeneralResources& resources = GetGeneralResources();
    const TRectF rect{ 10.5f, 20, 40.5f, 70 };
    for (const TPictureCase& c : kPictures) {
        SCOPED_TRACE(c.Name);
        const TDEXImage& image = *(resources.*c.Member);
        const TBitmap& strip = StripOf(image);
        const int32_t last = image.Count() - 1;
        const TRect cell = ShownCell(image, last, strip);

        TRecordingCanvas canvas(100, 100);
        image.DrawInRect(canvas, rect, 100, last);
        ASSERT_EQ(canvas.Records().size(), 1u);
        const TRecordingCanvas::TRecord& r = canvas.Records()[0];
        EXPECT_EQ(r.Op, TRecordingCanvas::TOp::DrawBitmap);
        EXPECT_EQ(r.Bitmap, &strip);
        EXPECT_EQ(r.Src.Left, float(cell.Left));
        EXPECT_EQ(r.Src.Top, 0.0f);
        EXPECT_GE(r.Src.Right, float(cell.Right));
        EXPECT_GE(r.Src.Bottom, float(cell.Bottom));
        if (cell.Right == (last + 1) * image.Width() * 2 && cell.Bottom == image.Height() * 2) {
            EXPECT_EQ(r.Dst, rect);
        } else {
            // the shown frame reaches past the strip (51 pixels at a display
            // width of 26): only the part that exists is drawn, from the
            // rectangle's top-left and never beyond it
            EXPECT_EQ(r.Dst.Left, rect.Left);
            EXPECT_EQ(r.Dst.Top, rect.Top);
            EXPECT_LE(r.Dst.Right, rect.Right);
            EXPECT_LE(r.Dst.Bottom, rect.Bottom);
            EXPECT_GT(r.Dst.Width(), rect.Width() * 0.9f);
        }
        EXPECT_EQ(r.Opacity, 1.0f);
        EXPECT_FALSE(r.HighSpeed);

        canvas.ClearRecords();
        image.DrawInRect(canvas, rect, 100, image.Count());
        EXPECT_TRUE(canvas.Records().empty()) << "no frame past the last";
    }
}

TEST_F(GeneralResources, RedArrowDrawnInARectangleCoversItAndNothingElse)
{
    const TDEXImage& arrow = *GetGeneralResources().dexRedArrow;
    TBitmap target(40, 40);
    target.Clear(0);
    {
        TBitmapCanvas canvas(target);
        ASSERT_TRUE(canvas.BeginScene());
        arrow.DrawInRect(canvas, TRectF{ 10, 10, 35, 35 }, 100, 0);
        canvas.EndScene();
    }
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x)
            if (x < 10 || x >= 35 || y < 10 || y >= 35)
                ASSERT_EQ(target.Pixel(x, y), 0u) << "pixel " << x << ", " << y;
    const uint32_t middle = target.Pixel(22, 22);
    EXPECT_EQ(AlphaOf(middle), 255u);
    EXPECT_GT(RedOf(middle), 200u);
    EXPECT_LT(GreenOf(middle), 100u);
}

} // namespace
} // namespace mirelo
