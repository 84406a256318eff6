// The exercise demo window: both exercises shown, and the buttons reach them.

#include "exercise_demo/exercise_demo.h"

#include "exercise/exer_arranger.h"
#include "exercise/exer_pic_matcher.h"
#include "exercise/exer_qas.h"
#include "exercise/exer_questions.h"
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

TEST(ExerciseDemo, EveryPageShowsItsTwoExercisesAndTheButtonsActOnThem)
{
    tools::TExerciseDemo demo(7);
    for (int32_t page = 2; page <= tools::TExerciseDemo::kPageCount; ++page) {
        demo.SetPage(page);
        demo.PaintNow();
        const TBitmap& shown = demo.Host().Backing();
        EXPECT_GT(Drawn(shown, { 20, 86, 470, 456 }), 10000) << "page " << page << ", left";
        EXPECT_GT(Drawn(shown, { 500, 86, 960, 456 }), 2000) << "page " << page << ", right";
        const std::vector<TExerciseModel*> models = demo.PageModels();
        ASSERT_FALSE(models.empty());
        demo.AnswerSome();
        demo.Check();
        for (TExerciseModel* m : models)
            EXPECT_EQ(m->Status(), TExerciseState::esDone) << "page " << page;
        EXPECT_TRUE(demo.StatusText().startsWith(QString::fromUtf8("Điểm:"))) << "page " << page;
        demo.ShowAnswers();
        demo.PaintNow();
        for (TExerciseModel* m : models)
            EXPECT_EQ(m->Status(), TExerciseState::esAnswered) << "page " << page;
        demo.Again();
        for (TExerciseModel* m : models)
            EXPECT_TRUE(m->Doing()) << "page " << page;
    }
    // The answers reveal every picture-matching word in its box and the
    // questions' first answers.
    demo.SetPage(4);
    demo.ShowAnswers();
    for (int32_t i = 0; i < demo.PictureMatch().ButtonCount(); ++i)
        EXPECT_NE(demo.PictureMatch().GetButton(i)->BelongTo(), nullptr);
    // A click on a question's number opens it in the panel beside it.
    demo.SetPage(5);
    demo.PaintNow();
    const TRect badge = demo.Questioner().GetButton(1)->Region();
    const TPointF at { 20 + float(badge.Left) + 8, 86 + float(badge.Top) + 8 };
    demo.Host().SendMouseDown(TMouseButton::Left, 0, at);
    demo.Host().SendMouseUp(TMouseButton::Left, 0, at);
    demo.PaintNow();
    EXPECT_GT(Drawn(demo.Host().Backing(), { 500, 186, 960, 356 }), 10000) << "the answers to choose from";
}

} // namespace
} // namespace mirelo
