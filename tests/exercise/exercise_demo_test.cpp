// The exercise demo window: both exercises shown, and the buttons reach them.

#include "exercise_demo/exercise_demo.h"

#include "exercise/exer_arranger.h"
#include "exercise/exer_qas.h"
#include "platform/bitmap.h"
#include "platform/control_host.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

// Pixels in the rectangle that are not the window's background.
int32_t Drawn(const TBitmap& bm, const TRect& r)
{
    int32_t n = 0;
    for (int32_t y = r.Top; y < r.Bottom; ++y)
        for (int32_t x = r.Left; x < r.Right; ++x)
            n += bm.Pixel(x, y) != 0xFFF1F6F3u ? 1 : 0;
    return n;
}

TEST(ExerciseDemo, TheWindowShowsBothExercisesAndItsButtonsDriveThem)
{
    tools::TExerciseDemo demo(7);
    EXPECT_EQ(demo.Arranger().Count(), 4);
    EXPECT_EQ(demo.Questions().Count(), 3);
    demo.PaintNow();
    const TBitmap& shown = demo.Host().Backing();
    EXPECT_GT(Drawn(shown, { 20, 86, 470, 456 }), 10000) << "the arranging exercise";
    EXPECT_GT(Drawn(shown, { 500, 86, 960, 456 }), 10000) << "the multiple-choice exercise";

    // "Kiểm tra" is the first button: a click checks both
    demo.Host().SendMouseDown(TMouseButton::Left, 0, { 60, 490 });
    demo.Host().SendMouseUp(TMouseButton::Left, 0, { 60, 490 });
    EXPECT_EQ(demo.Arranger().Status(), TExerciseState::esDone);
    EXPECT_EQ(demo.Questions().Status(), TExerciseState::esDone);
    demo.Again();
    EXPECT_TRUE(demo.Arranger().Doing());
    demo.ShowAnswers();
    EXPECT_EQ(demo.Arranger().GetItem(0), tools::DemoArrangingText().split(QStringLiteral("\r\n")).first());
}

} // namespace
} // namespace mirelo
