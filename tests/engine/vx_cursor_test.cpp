/*
 * Tests TDibCursor, which draws one frame of a picture at the pointer position minus a hot spot
 * and steps to the next frame as Action is called. Picture fills a DIB from a colour function and
 * builds its alpha buffer. Each test passes a TDibCursorInfoItem, holding picture, frame count,
 * speed and hot spot x and y, to SetCursor. It then checks the frame size, the frame index after
 * calls to Action, or the pixels drawn between BeginScene and EndScene.
 */
#include "engine/vx_cursor.h"

#include "graphics/vx_context.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace mirelo {

namespace {

// Both colours are fully opaque, so a pixel drawn over the cleared context keeps exactly this
// value and can be compared with EXPECT_EQ.
constexpr uint32_t Red = 0xFFFF0000u;
constexpr uint32_t Blue = 0xFF0000FFu;

// A w x h picture whose pixel colours come from colour(x, y).
std::unique_ptr<TDibObject> Picture(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& colour)
{
    auto dib = std::make_unique<TDibObject>(true);
    dib->SetSize(w, h);
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* row = dib->Image()->ScanLine(y);
        for (int32_t x = 0; x < w; ++x)
            row[x] = colour(x, y);
    }
    // It is called only after every pixel has been written.
    dib->CreateAlphaBuffer();
    return dib;
}

// A strip 64 x 8: frame 0 (x 0-31) red, frame 1 (x 32-63) blue.
std::unique_ptr<TDibObject> RedBlueStrip()
{
    return Picture(64, 8, [](int32_t x, int32_t) { return x < 32 ? Red : Blue; });
}

uint32_t Opaque(const TVXDibContext& context, int32_t x, int32_t y)
{
    return context.Bitmap()->Pixel(x, y);
}

} // namespace

TEST(DibCursor, StripFramesAreWholeDivisionsAndFrameOneIsDrawnFromItsColumn)
{
    auto strip = RedBlueStrip();
    TDibCursorInfoItem entry { strip.get(), 2, 1, 0, 0 };
    TDibCursor cursor;
    cursor.SetCursor(&entry);
    // 64 pixels split into 2 frames give 32 each; the height is the whole strip.
    EXPECT_EQ(cursor.FrameWidth(), 32);
    EXPECT_EQ(cursor.FrameHeight(), 8);

    TVXDibContext context(64, 16);
    context.BeginScene();
    context.Clear();
    cursor.Action(context); // speed 1: the first step already shows frame 1
    context.EndScene();
    EXPECT_EQ(cursor.CurrentFrame(), 1);
    EXPECT_EQ(Opaque(context, 5, 4), Blue);
    // x 31 is the last column of a 32-wide frame drawn from x 0, and it shows frame 1's blue.
    EXPECT_EQ(Opaque(context, 31, 7), Blue);
    // Only one frame wide, at the top-left.
    EXPECT_EQ(AlphaOf(Opaque(context, 40, 4)), 0u);
    EXPECT_EQ(AlphaOf(Opaque(context, 5, 12)), 0u);
}

TEST(DibCursor, HotSpotSitsAtThePointerPosition)
{
    auto strip = RedBlueStrip();
    TDibCursorInfoItem entry { strip.get(), 2, 8, 7, 4 };
    TDibCursor cursor;
    cursor.SetCursor(&entry);
    cursor.SetPosition(20, 10);
    TVXDibContext context(64, 32);
    context.BeginScene();
    context.Clear();
    cursor.DrawOn(context);
    context.EndScene();
    EXPECT_EQ(Opaque(context, 13, 6), Red);        // top-left = (20 - 7, 10 - 4)
    EXPECT_EQ(AlphaOf(Opaque(context, 12, 6)), 0u);
    EXPECT_EQ(AlphaOf(Opaque(context, 13, 5)), 0u);
    // Frame 0 is 32 x 8 from (13, 6), so its last pixel is (13 + 31, 6 + 7).
    EXPECT_EQ(Opaque(context, 44, 13), Red);       // last pixel of frame 0
    EXPECT_EQ(AlphaOf(Opaque(context, 45, 13)), 0u);
}

TEST(DibCursor, FrameListCountReplacesTheEntrysFrameCount)
{
    auto dib = Picture(30, 10, [](int32_t x, int32_t) { return x < 10 ? Red : Blue; });
    dib->CreateFrames(3, true);
    TDibCursorInfoItem entry { dib.get(), 1, 1, 0, 0 };
    TDibCursor cursor;
    cursor.SetCursor(&entry);
    // SetCursor writes the frame list's count of 3 back into the entry over its 1, and each frame
    // is 30 / 3 = 10 wide.
    EXPECT_EQ(entry.dciFrames, 3);
    EXPECT_EQ(cursor.FrameWidth(), 10);
    TVXDibContext context(40, 20);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        cursor.Action(context);
        seen.push_back(cursor.CurrentFrame());
    }
    // At speed 1 every Action steps one frame: 0 to 1, then 2, then back to 0 and on to 1.
    EXPECT_EQ(seen, (std::vector<int> { 1, 2, 0, 1 }));
}

TEST(DibCursor, SpeedCountsPlayerFramesPerCursorFrame)
{
    auto strip = Picture(200, 2, [](int32_t, int32_t) { return Red; });
    struct TCase {
        int32_t Speed;
        int32_t Actions;
        int32_t Frame;
    };
    // With speed 8 the frame steps on every eighth Action, so 7 actions leave frame 0 and 16 reach
    // frame 2. With speed 3 the ninth Action reaches frame 3 and the tenth keeps it. The 100
    // two-pixel frames keep every case from wrapping.
    const TCase cases[] = {
        { 0, 5, 5 }, // below 1 acts as 1
        { -3, 5, 5 },
        { 1, 5, 5 },
        { 8, 7, 0 },
        { 8, 8, 1 },
        { 8, 16, 2 },
        { 3, 10, 3 },
    };
    TVXDibContext context(8, 8);
    for (const TCase& c : cases) {
        TDibCursorInfoItem entry { strip.get(), 100, c.Speed, 0, 0 };
        TDibCursor cursor;
        cursor.SetCursor(&entry);
        for (int32_t i = 0; i < c.Actions; ++i)
            cursor.Action(context);
        EXPECT_EQ(cursor.CurrentFrame(), c.Frame) << "speed " << c.Speed << " after " << c.Actions;
    }
}

TEST(DibCursor, ZeroFramesActAsOneAndLastFrameWrapsToFirst)
{
    auto strip = RedBlueStrip();
    // A frame count of 0 acts as 1, so the frame is the whole 64-pixel strip and each step wraps
    // straight back to frame 0.
    TDibCursorInfoItem entry { strip.get(), 0, 1, 0, 0 };
    TDibCursor cursor;
    cursor.SetCursor(&entry);
    EXPECT_EQ(cursor.FrameWidth(), 64);
    TVXDibContext context(8, 8);
    cursor.Action(context);
    cursor.Action(context);
    EXPECT_EQ(cursor.CurrentFrame(), 0);
}

TEST(DibCursor, NoEntryOrForgottenPictureDrawsNothing)
{
    TVXDibContext context(64, 16);
    TDibCursor none;
    none.Action(context); // no entry: nothing, no crash

    auto strip = RedBlueStrip();
    TDibCursorInfoItem entry { strip.get(), 2, 1, 0, 0 };
    TDibCursor cursor;
    cursor.SetCursor(&entry);
    // InvalidDib clears the picture pointer in the entry itself, after which Action draws nothing.
    cursor.InvalidDib();
    EXPECT_EQ(entry.dciDib, nullptr);
    context.BeginScene();
    context.Clear();
    cursor.Action(context);
    context.EndScene();
    EXPECT_EQ(AlphaOf(Opaque(context, 5, 4)), 0u);
}

} // namespace mirelo
