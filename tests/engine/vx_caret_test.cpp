/*
 * Tests the blink timing and drawing of TDibCaret. Phases draws the caret once per frame and
 * records after each draw whether it is in its visible phase, so a test can compare a string of 1s
 * and 0s with the expected cycle. One test checks that ShowCaret during the hidden phase shows the
 * caret at once while its countdown keeps running. Another draws into a cleared context and checks
 * the colour, opacity and extent of the line.
 */
#include "engine/vx_caret.h"

#include "graphics/vx_context.h"
#include "platform/bitmap.h"
#include "platform/component.h"

#include <gtest/gtest.h>

#include <string>

namespace mirelo {

namespace {

// "1" for each draw in the visible phase, "0" otherwise.
std::string Phases(TDibCaret& caret, TVXDibContext& context, int frames)
{
    std::string out;
    // Only Draw moves the countdown on, and Showing is read after it, so each character reports
    // the phase left by that draw.
    for (int i = 0; i < frames; ++i) {
        caret.Draw(context);
        out += caret.Showing() ? '1' : '0';
    }
    return out;
}

} // namespace

TEST(DibCaret, BlinksTwelveFramesOnAndTwelveOff)
{
    TObject owner;
    TDibCaret caret;
    TVXDibContext context(8, 8);
    caret.ShowCaret(&owner, 16);
    // The draw that ends a phase is already recorded in the next one: 11 ones, then 12 zeros
    // (draws 12 to 23), 12 ones (draws 24 to 35), and draw 36 flips back to hidden.
    const std::string expected = std::string(11, '1') + std::string(12, '0') + std::string(12, '1') + '0';
    EXPECT_EQ(Phases(caret, context, 36), expected);
}

TEST(DibCaret, ShowCaretDuringHiddenPhaseShowsAtOnceWithoutResettingTheCountdown)
{
    TObject owner;
    TDibCaret caret;
    TVXDibContext context(8, 8);
    caret.ShowCaret(&owner, 16);
    Phases(caret, context, 16); // 11 visible, then 5 of the hidden phase
    EXPECT_FALSE(caret.Showing());
    // The caret has been hidden for 5 draws here.
    caret.ShowCaret(&owner, 16);
    EXPECT_TRUE(caret.Showing());
    // The countdown goes on: 7 frames left before the phase flips.
    EXPECT_EQ(Phases(caret, context, 8), "11111110");
}

TEST(DibCaret, DrawsTwoPixelLineAtSixtyPercentOnlyWhenOnVisibleAndOwned)
{
    TObject owner;
    struct TCase {
        const char* Name;
        bool Owned;
        bool Hide;
        bool Drawn;
    };
    const TCase cases[] = {
        { "shown", true, false, true },
        { "hidden", true, true, false },
        { "no owner", false, false, false },
    };
    for (const TCase& c : cases) {
        TDibCaret caret;
        // A null owner is the no-owner case; the caret is 10 tall, so from y 2 it reaches y 12.
        caret.ShowCaret(c.Owned ? &owner : nullptr, 10);
        caret.SetX(5);
        caret.SetY(2);
        if (c.Hide)
            caret.HideCaret();
        // Each case gets a new context, so a line drawn by an earlier case cannot show up in a
        // later one.
        TVXDibContext context(16, 16);
        context.BeginScene();
        context.Clear();
        caret.Draw(context);
        context.EndScene();
        // (5, 6) lies on the line, between its top at y 2 and its bottom at y 12.
        const uint32_t p = context.Bitmap()->Pixel(5, 6);
        if (!c.Drawn) {
            EXPECT_EQ(AlphaOf(p), 0u) << c.Name;
            continue;
        }
        // Dark red ($C0 in the red byte) at 60 % over transparent.
        EXPECT_NEAR(double(AlphaOf(p)), 0.6 * 255, 3) << c.Name;
        // The red byte comes out already scaled by alpha, so red * 255 / alpha recovers the caret
        // colour: alpha 153 with red 115 gives about 191.6, within 3 of 0xC0.
        EXPECT_NEAR(double(RedOf(p)) * 255 / AlphaOf(p), 0xC0, 3) << c.Name;
        EXPECT_EQ(GreenOf(p), 0u) << c.Name;
        EXPECT_EQ(BlueOf(p), 0u) << c.Name;
        // Two pixels wide around x = 5.5, from y 2 to y 12.
        EXPECT_GT(AlphaOf(context.Bitmap()->Pixel(4, 6)) + AlphaOf(context.Bitmap()->Pixel(6, 6)), 0u) << c.Name;
        // x 8 is well past a line two pixels wide, and y 14 is below its end at y 12.
        EXPECT_EQ(AlphaOf(context.Bitmap()->Pixel(8, 6)), 0u) << c.Name;
        EXPECT_EQ(AlphaOf(context.Bitmap()->Pixel(5, 14)), 0u) << c.Name;
    }
}

} // namespace mirelo
