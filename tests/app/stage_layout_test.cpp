// Where the main window puts the stage and the bands, for several window sizes.

#include "app/stage_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace mirelo {
namespace {

TEST(StageLayout, TheStageKeepsItsMiddleInsideTheWindow)
{
    constexpr float top = 32;
    struct TCase {
        const char* What;
        int32_t Width;
        float WorkHeight;
        bool Phone;
        float X, Y, W, H;
        bool TopBand, BottomBand;
        float BottomHeight;
        bool Sides;
    };
    const std::vector<TCase> cases {
        // 1280 / 720 = 1.78 < 1150 / 640: the middle fills the width, the
        // spare 7.65 go to the bottom band.
        { "1280 x 720", 1280, 720, false, -83.478f, top, 1446.957f, 712.348f, false, true, 7.652f, false },
        // Wider than 1150 : 640: as high as the work area, its sides cut off.
        { "1920 x 1000", 1920, 1000, false, -55.625f, top, 2031.25f, 1000, false, false, 0, false },
        // Wider than the whole stage: centred between two side bands.
        { "2400 x 1000", 2400, 1000, false, 184.375f, top, 2031.25f, 1000, false, false, 0, true },
        // Square: a 60-high top band above the stage, the rest below it.
        { "1000 x 1000", 1000, 1000, false, -65.217f, top + 60, 1130.435f, 556.522f, true, true, 383.478f, false },
        // A phone takes the whole work height whatever the width.
        { "phone 1000 x 1000", 1000, 1000, true, -515.625f, top, 2031.25f, 1000, false, false, 0, false },
        { "phone 800 x 360", 800, 360, true, 34.375f, top, 731.25f, 360, false, false, 0, true },
    };
    for (const TCase& c : cases) {
        const TStageLayout l = ComputeStageLayout(c.Width, top, c.WorkHeight, c.Phone);
        EXPECT_NEAR(l.Stage.Left, c.X, 0.01) << c.What;
        EXPECT_NEAR(l.Stage.Top, c.Y, 0.01) << c.What;
        EXPECT_NEAR(l.Stage.Width(), c.W, 0.01) << c.What;
        EXPECT_NEAR(l.Stage.Height(), c.H, 0.01) << c.What;
        EXPECT_EQ(l.TopVisible, c.TopBand) << c.What;
        EXPECT_EQ(l.BottomVisible, c.BottomBand) << c.What;
        EXPECT_NEAR(l.BottomHeight, c.BottomHeight, 0.01) << c.What;
        EXPECT_EQ(l.SidesVisible, c.Sides) << c.What;
        if (c.TopBand)
            EXPECT_EQ(l.TopHeight, 60) << c.What;
    }
}

TEST(StageLayout, SideBandsFillTheSpaceBesideTheStage)
{
    const TStageLayout l = ComputeStageLayout(2400, 32, 1000, false);
    ASSERT_TRUE(l.SidesVisible);
    EXPECT_EQ(l.Left.Left, 0);
    EXPECT_EQ(l.Left.Top, 32);
    EXPECT_NEAR(l.Left.Width(), 184.375, 0.001);
    EXPECT_EQ(l.Left.Height(), 1000);
    EXPECT_NEAR(l.Right.Left, 2400 - 184.375, 0.001);
    EXPECT_EQ(l.Right.Right, 2400);
}

} // namespace
} // namespace mirelo
