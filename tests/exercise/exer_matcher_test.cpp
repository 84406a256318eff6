// The matching exercise: its text, column widths, dragging lines between the
// buttons, shuffling and scores.

#include "exercise/exer_matcher.h"

#include "exercise_test_support.h"
#include "platform/clock.h"

#include <memory>

namespace mirelo {
namespace {

const QString kAnimals = QStringLiteral("cat\r\ndog\r\nbird\\\r\n2,3,1\r\ncon chó\r\ncon chim\r\ncon mèo");

class Matching : public test::ExerciseTest {
protected:
    void SetUp() override
    {
        test::ExerciseTest::SetUp();
        FButtons = test::SolidStrip(16, { test::kGrey, test::kGreen });
    }
    std::unique_ptr<TExerciseMatcherModel> Make(const QString& text, bool buttons = true, float w = 300,
        float h = 300)
    {
        auto m = std::make_unique<TExerciseMatcherModel>(TRectF { 0, 0, w, h });
        UseSynth(*m);
        if (buttons)
            m->SetButtonBitmap(FButtons.get());
        m->SetDataText(text);
        return m;
    }
    static TPointF Centre(const TRectF& r) { return { (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 }; }
    // Drags from the button of left item l to the button of right item r.
    static void Join(TExerciseMatcherModel& m, int32_t l, int32_t r)
    {
        const TPointF from = Centre(m.LeftItem(l)->FButtonRgn);
        const TPointF to = Centre(m.RightItem(r)->FButtonRgn);
        m.MouseDown(0, from.X, from.Y);
        m.MouseMove(0, to.X, to.Y);
        m.MouseUp(0, to.X, to.Y);
    }

    std::unique_ptr<TDEXImage> FButtons;
};

TEST_F(Matching, TheTextGivesColumnsAndExpectedItems)
{
    auto m = Make(kAnimals);
    ASSERT_EQ(m->LeftCount(), 3);
    ASSERT_EQ(m->RightCount(), 3);
    EXPECT_EQ(m->LeftItem(0)->FCorrect, 1);
    EXPECT_EQ(m->LeftItem(1)->FCorrect, 2);
    EXPECT_EQ(m->LeftItem(2)->FCorrect, 0);
    EXPECT_EQ(m->RightItem(2)->Sentence, QStringLiteral("con mèo"));

    // Empty and unreadable entries expect no line, missing entries keep 0,
    // entries past the left items are ignored.
    auto odd = Make(QStringLiteral("a\r\nb\r\nc\r\nd\\, x ,2\r\nR1\r\nR2"));
    EXPECT_EQ(odd->LeftItem(0)->FCorrect, -1);
    EXPECT_EQ(odd->LeftItem(1)->FCorrect, -1);
    EXPECT_EQ(odd->LeftItem(2)->FCorrect, 1);
    EXPECT_EQ(odd->LeftItem(3)->FCorrect, 0);
    EXPECT_EQ(Make(QStringLiteral("a\\1,2,3\r\nR"))->LeftItem(0)->FCorrect, 0);

    // Without a backslash both columns are emptied and nothing else happens.
    odd->Done();
    odd->SetDataText(QStringLiteral("no backslash"));
    EXPECT_EQ(odd->LeftCount(), 0);
    EXPECT_EQ(odd->Status(), TExerciseState::esDone);
    odd->SetDataText(QString());
    EXPECT_EQ(odd->Status(), TExerciseState::esDone);
}

TEST_F(Matching, ColumnWidthsAndRows)
{
    auto m = Make(kAnimals);
    EXPECT_EQ(m->LeftWidth(), (300 - 80) / 2.0f);
    EXPECT_EQ(m->LeftItem(0)->FHeight, 24); // 12 + 4 is below a 16 + 8 button row
    EXPECT_EQ(m->LeftItem(0)->FButtonRgn, (TRectF { 114, 4, 130, 20 }));
    EXPECT_EQ(m->RightItem(1)->FButtonRgn, (TRectF { 170, 28, 186, 44 }));
    EXPECT_EQ(m->ExerciseHeight(), 72);

    m->SetFixedLeftWidth(50);
    EXPECT_EQ(m->FixLeftWidth(), 80);
    // 80 + 140 + 80 + 8 > 300: both give up 8.
    EXPECT_EQ(m->LeftWidth(), 72);
    EXPECT_EQ(m->RightWidth(), 300 - 80 - 80 - 8);
    m->SetFixedRightWidth(200);
    // 80 + 200 + 80 + 8 = 368: five steps of 8 make it fit.
    EXPECT_EQ(m->LeftWidth(), 80 - 5 * 8);
    EXPECT_EQ(m->RightWidth(), 200 - 5 * 8);
    m->SetOption(50);
    EXPECT_EQ(m->FixLeftWidth(), 50);
    EXPECT_EQ(m->FixRightWidth(), 0);
    m->SetFixedLeftWidth(-3);
    EXPECT_EQ(m->FixLeftWidth(), 0);
}

TEST_F(Matching, DraggingBetweenButtonsJoins)
{
    auto m = Make(kAnimals);
    int changes = 0;
    m->OnChanged = [&changes](TObject*) { ++changes; };
    EXPECT_EQ(m->MouseMove(0, 120, 10), 1);
    Join(*m, 0, 1);
    EXPECT_EQ(m->LeftItem(0)->FCurrentConnect, 1);
    EXPECT_EQ(m->RightCurrentIndex(), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(m->CanDone());

    // A drop on a right item's text makes no join, and the press already
    // took the old one away.
    const TPointF from = Centre(m->LeftItem(0)->FButtonRgn);
    m->MouseDown(0, from.X, from.Y);
    EXPECT_TRUE(m->Dragging());
    m->MouseUp(0, 250, 30);
    EXPECT_FALSE(m->Dragging());
    EXPECT_EQ(m->LeftItem(0)->FCurrentConnect, -1);

    // A press on a left text selects it in every state.
    m->Done();
    m->MouseDown(0, 20, 30);
    EXPECT_EQ(m->CurrentIndex(), 1);
    Join(*m, 2, 0);
    EXPECT_EQ(m->LeftItem(2)->FCurrentConnect, -1);

    // Without button pictures nothing can be joined.
    auto bare = Make(kAnimals, false);
    EXPECT_EQ(bare->LeftItem(0)->FButtonRgn, TRectF {});
    bare->MouseDown(0, bare->LeftWidth() + 5, 10);
    EXPECT_FALSE(bare->Dragging());
    EXPECT_EQ(bare->CurrentIndex(), -1);
}

// The right item shown selected beside the selected left item is the one that
// left item was joined to when it was chosen, or the one a line was last drawn
// to from it. Pressing its button to draw a new line, a hint and starting over
// do not move it.
TEST_F(Matching, TheRightItemShownSelectedMovesOnlyWithAChoiceOrANewLine)
{
    auto m = Make(kAnimals);
    Join(*m, 0, 2);
    Join(*m, 1, 0);
    EXPECT_EQ(m->CurrentIndex(), 1);
    EXPECT_EQ(m->RightCurrentIndex(), 0);

    // A press on the first item's button chooses it, with the item it was
    // joined to, and takes the join away; the line dropped on no button
    // leaves both chosen.
    const TPointF from = Centre(m->LeftItem(0)->FButtonRgn);
    m->MouseDown(0, from.X, from.Y);
    ASSERT_TRUE(m->Dragging());
    EXPECT_EQ(m->CurrentIndex(), 0);
    EXPECT_EQ(m->LeftItem(0)->FCurrentConnect, -1);
    EXPECT_EQ(m->RightCurrentIndex(), 2);
    m->MouseUp(0, 250, 30);
    EXPECT_EQ(m->RightCurrentIndex(), 2);
    // A press on the button of the item already chosen chooses nothing anew.
    Join(*m, 0, 1);
    EXPECT_EQ(m->RightCurrentIndex(), 1);
    m->MouseDown(0, from.X, from.Y);
    EXPECT_EQ(m->RightCurrentIndex(), 1);
    m->MouseUp(0, 250, 30);

    // A hint joins the chosen item and shows no other right item chosen.
    m->MouseDown(0, 20, 58); // the text of bird, joined to nothing
    ASSERT_EQ(m->CurrentIndex(), 2);
    EXPECT_EQ(m->RightCurrentIndex(), -1);
    m->Hint();
    EXPECT_EQ(m->LeftItem(2)->FCurrentConnect, 0);
    EXPECT_EQ(m->RightCurrentIndex(), -1);
    m->MouseDown(0, 20, 30);
    m->MouseDown(0, 20, 58); // chosen again: with the item it is joined to
    EXPECT_EQ(m->RightCurrentIndex(), 0);

    // Starting over takes the joins away and keeps both chosen.
    m->ReDo();
    EXPECT_EQ(m->LeftItem(2)->FCurrentConnect, -1);
    EXPECT_EQ(m->CurrentIndex(), 2);
    EXPECT_EQ(m->RightCurrentIndex(), 0);
}

TEST_F(Matching, DraggingPastTheViewScrolls)
{
    QString text;
    for (int i = 0; i < 20; ++i)
        text += QStringLiteral("L%1\r\n").arg(i);
    text += QStringLiteral("\\\r\n1\r\nR");
    auto m = Make(text, true, 300, 100);
    const TPointF from = Centre(m->LeftItem(0)->FButtonRgn);
    m->MouseDown(0, from.X, from.Y);
    m->MouseMove(0, 200, 120);
    EXPECT_EQ(m->Origin().Y, 24);
    m->MouseMove(0, 200, -1);
    EXPECT_EQ(m->Origin().Y, 0);
}

TEST_F(Matching, ScoresHintsShuffleAndMissingItems)
{
    auto m = Make(kAnimals);
    Join(*m, 0, 1);
    Join(*m, 1, 0);
    EXPECT_FLOAT_EQ(m->Done(), 1.0f / 3);
    m->ReDo();
    m->MouseDown(0, 20, 10);
    m->Hint();
    EXPECT_EQ(m->LeftItem(0)->FCurrentConnect, 1);
    EXPECT_EQ(m->HintCount(), 1);
    Join(*m, 1, 2);
    Join(*m, 2, 0);
    EXPECT_FLOAT_EQ(m->Done(), (3.0f - 1) / 3);
    m->ReDo();
    EXPECT_EQ(m->HintCount(), 0);

    platform::TRandom random(11);
    m->SetRandom(&random);
    m->Shuffle();
    EXPECT_EQ(m->RightItem(m->LeftItem(0)->FCorrect)->Sentence, QStringLiteral("con chim"));
    m->Answer();
    m->ReDo();
    m->Answer();
    EXPECT_EQ(m->Status(), TExerciseState::esAnswered);
    m->ReDo();
    m->Answer();
    m->ReDo();
    for (int32_t i = 0; i < 3; ++i)
        Join(*m, i, m->LeftItem(i)->FCorrect);
    EXPECT_EQ(m->Done(), 1.0f);

    // One right item: the shuffle has nothing to exchange and returns.
    auto one = Make(QStringLiteral("a\\1\r\nR"));
    one->Shuffle();
    EXPECT_EQ(one->LeftItem(0)->FCorrect, 0);

    // An entry past the right items cannot be dragged to: the item is right
    // when it is left unjoined, and the answer leaves it so.
    auto missing = Make(QStringLiteral("a\r\nb\\1,5\r\nR"));
    missing->Answer();
    EXPECT_EQ(missing->LeftItem(1)->FCurrentConnect, -1);
    missing->ReDo();
    Join(*missing, 0, 0);
    EXPECT_EQ(missing->Done(), 1.0f);
}

// A check shows every left item that is not joined rightly: the wrong join
// red and its text red, and the text of an item left unjoined red too; a
// right join and its text keep their colours.
// A check draws a wrong join red and leaves every item's text in the text
// colour: a left item joined wrongly or not at all is not marked itself.
TEST_F(Matching, ACheckDrawsAWrongJoinRedAndEveryTextInTheTextColour)
{
    auto m = Make(kAnimals);
    m->SetTextColor(0x00602010);
    Join(*m, 0, 0); // cat - con chó: wrong
    Join(*m, 1, 2); // dog - con mèo: right
    // bird left unjoined
    const auto isRed = [](uint32_t p) {
        return AlphaOf(p) == 255 && RedOf(p) > 200 && GreenOf(p) < 60 && BlueOf(p) < 60;
    };
    const auto redIn = [&](const TRectF& r) {
        for (float y = r.Top + 1; y < r.Bottom - 1; y += 0.5f)
            for (float x = r.Left + 2; x < r.Right - 2; x += 0.5f)
                if (isRed(test::PixelAt(*m, x, y)))
                    return true;
        return false;
    };
    // The strip between the buttons, where the joins run.
    const TRectF between { m->LeftItem(0)->FButtonRgn.Right + 2, 0, m->RightItem(0)->FButtonRgn.Left - 2,
        m->LeftItem(2)->FRegion.Bottom };
    test::RenderModel(*m);
    EXPECT_FALSE(redIn(between)) << "before the check";
    EXPECT_FLOAT_EQ(m->Done(), 1.0f / 3);
    test::RenderModel(*m);
    EXPECT_TRUE(redIn(between)) << "the wrong join";
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(redIn(m->LeftItem(i)->FRegion)) << "left item " << i;
        EXPECT_FALSE(redIn(m->RightItem(i)->FRegion)) << "right item " << i;
    }
    m->ReDo();
    test::RenderModel(*m);
    EXPECT_FALSE(redIn(between)) << "again: the joins go";
}

} // namespace
} // namespace mirelo
