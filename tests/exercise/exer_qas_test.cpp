// The multiple-choice exercise: its text, layout in one or two columns,
// picking, scoring, hints, scrolling and the delayed layout.

#include "exercise/exer_qas.h"

#include "base/general_types.h"
#include "exercise_test_support.h"
#include "platform/ui_timer.h"

#include <QStringList>

#include <memory>

namespace mirelo {
namespace {

using test::kBlue;
using test::kGreen;
using test::kGrey;
using test::kRed;

const QString kFish = QStringLiteral("Where do fish live?\\2\\in trees\r\nin water\r\nin the sky\\");

class MultipleChoice : public test::ExerciseTest {
protected:
    void SetUp() override
    {
        test::ExerciseTest::SetUp();
        FTimers = std::make_unique<platform::TManualTimers>();
        // frames 0 not picked, 1 picked, 2 wrong: 10 x 10 units
        FChecks = test::SolidStrip(10, { kGrey, kGreen, kRed });
    }
    void TearDown() override
    {
        // The timers are dropped before the base teardown, in the reverse order of SetUp.
        FTimers.reset();
        test::ExerciseTest::TearDown();
    }
    std::unique_ptr<TQAExerciseModel> Make(const QString& text, float w = 600, float h = 400)
    {
        auto m = std::make_unique<TQAExerciseModel>(TRectF { 0, 0, w, h });
        UseSynth(*m);
        m->SetCheckBitmap(FChecks.get());
        m->SetDataText(text);
        // The layout is normally delayed; flushing it here sets the regions the tests read at
        // once.
        m->FlushLayout();
        return m;
    }
    // Taps the check picture of answer a of question q (after a draw).
    static bool Pick(TQAExerciseModel& m, int32_t q, int32_t a)
    {
        // CheckRegion is set only by a draw, so Pick needs a render first. The middle of the
        // picture, less the scroll origin, gives view coordinates; here MouseDown takes x and y
        // before the button.
        const TRectF& r = m.GetItem(q)->Answer(a)->CheckRegion;
        return m.MouseDown((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 - m.Origin().Y, 0);
    }
    static QString Question(int i, int right)
    {
        // For example, Question(2, 2) gives "Question 2?\2\yes\r\nno\", whose right answer is "no"
        // (numbers count from 1).
        return QStringLiteral("Question %1?\\%2\\yes\r\nno\\").arg(i).arg(right);
    }

    std::unique_ptr<platform::TManualTimers> FTimers;
    std::unique_ptr<TDEXImage> FChecks;
};

TEST_F(MultipleChoice, ReadsQuestionsNumbersAndAnswers)
{
    auto m = Make(kFish);
    ASSERT_EQ(m->Count(), 1);
    const TQAQuestionItem& q = *m->GetItem(0);
    EXPECT_EQ(q.Question, QStringLiteral("Where do fish live?"));
    EXPECT_EQ(q.Correct, 2);
    ASSERT_EQ(q.AnswerCount(), 3);
    EXPECT_EQ(q.Answer(1)->Content, QStringLiteral("in water"));
    EXPECT_EQ(q.CurrentSelect, -1);

    struct TCase {
        const char* Name;
        QString Text;
        int32_t Questions;
        std::vector<int32_t> Answers; // per question
        std::vector<int32_t> Correct;
        QString First; // the first question's text
    };
    // Each case gives the question count, per-question answer counts, right numbers and first
    // question text. A missing final backslash drops the answers, a number that does not parse
    // reads as 0, spaces inside the question are kept while the line breaks around it are not, and
    // empty text gives no questions.
    const std::vector<TCase> cases {
        { "no final backslash drops the answers", QStringLiteral("question\\1\\answer"), 1, { 0 }, { 0 },
            QStringLiteral("question") },
        { "a number that is not one", QStringLiteral("q\\two\\a\r\nb\\"), 1, { 2 }, { 0 }, QStringLiteral("q") },
        { "line breaks around the question", QStringLiteral("\r\n  q  \r\n\\1\\\r\na\r\n\r\nb\r\n\\"), 1, { 2 },
            { 1 }, QStringLiteral("  q  ") },
        { "two questions", Question(1, 1) + Question(2, 2), 2, { 2, 2 }, { 1, 2 }, QStringLiteral("Question 1?") },
        { "a question without its number", QStringLiteral("q\\"), 1, { 0 }, { 0 }, QStringLiteral("q") },
        { "empty", QString(), 0, {}, {}, QString() },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        m->SetDataText(c.Text);
        ASSERT_EQ(m->Count(), c.Questions);
        for (int32_t i = 0; i < c.Questions; ++i) {
            EXPECT_EQ(m->GetItem(i)->AnswerCount(), c.Answers[size_t(i)]);
            EXPECT_EQ(m->GetItem(i)->Correct, c.Correct[size_t(i)]);
        }
        if (c.Questions > 0)
            EXPECT_EQ(m->GetItem(0)->Question, c.First);
    }
    // After the empty case, GetItem past the end returns nullptr.
    EXPECT_EQ(m->GetItem(0), nullptr);
}

TEST_F(MultipleChoice, ShortAnswersSitSideBySide)
{
    auto m = Make(QStringLiteral("Is it?\\1\\yes\r\nno\\"));
    const TQAQuestionItem& q = *m->GetItem(0);
    EXPECT_EQ(q.Answer(0)->Region.Left, 0);
    // With automatic columns on a 600-wide model, two short answers split at half the width, 300.
    EXPECT_EQ(q.Answer(1)->Region.Left, 300) << "'no' opens the right column";
    EXPECT_EQ(q.Answer(0)->Region.Top, q.Answer(1)->Region.Top);

    m->SetAutoColumns(false);
    // A setting change needs UpdateControl and a flush before the regions move.
    m->UpdateControl();
    m->FlushLayout();
    EXPECT_EQ(q.Answer(1)->Region.Left, 0);
    EXPECT_GT(q.Answer(1)->Region.Top, q.Answer(0)->Region.Top);

    m->SetAutoColumns(true);
    m->OnMeasureItem = [](TObject*, const TRectF&, const QString&, float& h) { h = 14; };
    m->UpdateControl();
    m->FlushLayout();
    EXPECT_EQ(q.Answer(1)->Region.Left, 0) << "a host that measures gets one column";
    // When the host measures the items, answers stack in one column spaced by the measured 14 plus
    // the 8-unit gap.
    EXPECT_EQ(q.Answer(1)->Region.Top - q.Answer(0)->Region.Top, 14 + 8) << "14 units and the gap";
}

TEST_F(MultipleChoice, PickingAndScoring)
{
    auto m = Make(kFish);
    int changed = 0;
    m->OnChanged = [&](TObject*) { ++changed; };
    // No check regions exist before a draw, so the tap is refused.
    EXPECT_FALSE(m->MouseDown(5, 5, 0)) << "check areas exist once drawn";
    test::RenderModel(*m);
    EXPECT_FALSE(m->CanDone());
    EXPECT_TRUE(Pick(*m, 0, 1)); // in water
    test::RenderModel(*m);
    const TRectF& picked = m->GetItem(0)->Answer(1)->CheckRegion;
    EXPECT_EQ(test::PixelAt(*m, (picked.Left + picked.Right) / 2, (picked.Top + picked.Bottom) / 2), kGreen)
        << "the picked mark";
    EXPECT_TRUE(m->Choosen());
    EXPECT_EQ(m->CurrentItem(), 0);
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(m->CanDone());
    EXPECT_EQ(m->Done(), 1.0f);
    // After Done, CanDone is false and further picks are refused until ReDo.
    EXPECT_FALSE(m->CanDone());
    EXPECT_FALSE(Pick(*m, 0, 0)) << "no picks once done";

    m->ReDo();
    EXPECT_EQ(m->GetItem(0)->CurrentSelect, -1);
    test::RenderModel(*m);
    EXPECT_TRUE(Pick(*m, 0, 0)); // in trees
    EXPECT_EQ(m->Done(), 0.0f);
    EXPECT_TRUE(m->GetItem(0)->IsWrong);
    test::RenderModel(*m);
    const TRectF& check = m->GetItem(0)->Answer(0)->CheckRegion;
    EXPECT_EQ(test::PixelAt(*m, (check.Left + check.Right) / 2, (check.Top + check.Bottom) / 2), kRed)
        << "the wrong mark on the pick";
    const TRectF& other = m->GetItem(0)->Answer(1)->CheckRegion;
    // A wrong pick shows the red frame on the pick only; the right answer is left grey, not
    // revealed.
    EXPECT_EQ(test::PixelAt(*m, (other.Left + other.Right) / 2, (other.Top + other.Bottom) / 2), kGrey);
}

// With a check picture only the picture's area picks an answer: a tap on
// the words beside it picks nothing.
TEST_F(MultipleChoice, OnlyAnAnswersCheckPictureTakesATap)
{
    auto m = Make(kFish);
    m->SetAutoColumns(false);
    m->UpdateControl();
    m->FlushLayout();
    test::RenderModel(*m);
    const TQAAnswerItem& water = *m->GetItem(0)->Answer(1);
    const float middle = (water.Region.Top + water.Region.Bottom) / 2;
    // On the word "in water", right of its check picture.
    const float word = float(m->Indent()) + 10;
    ASSERT_GE(word, water.CheckRegion.Right);
    ASSERT_LT(word, water.Region.Right);
    EXPECT_FALSE(m->MouseDown(word, middle, 0));
    EXPECT_EQ(m->GetItem(0)->CurrentSelect, -1);
    EXPECT_FALSE(m->Choosen());
    // On its picture: that answer.
    const TPointF check { (water.CheckRegion.Left + water.CheckRegion.Right) / 2,
        (water.CheckRegion.Top + water.CheckRegion.Bottom) / 2 };
    EXPECT_TRUE(m->MouseDown(check.X, check.Y, 0));
    EXPECT_EQ(m->GetItem(0)->CurrentSelect, 1);
    // On the next answer's words: the pick stays.
    const TQAAnswerItem& sky = *m->GetItem(0)->Answer(2);
    // A tap on another answer's words leaves the pick as it was.
    EXPECT_FALSE(m->MouseDown(word, (sky.Region.Top + sky.Region.Bottom) / 2, 0));
    EXPECT_EQ(m->GetItem(0)->CurrentSelect, 1);
    EXPECT_EQ(m->Done(), 1.0f);
}

TEST_F(MultipleChoice, HintsAnswersAndRedoKeepTheHintCount)
{
    auto m = Make(Question(1, 1) + Question(2, 2) + Question(3, 1));
    test::RenderModel(*m);
    m->Hint();
    // A hint with nothing picked does nothing and is not counted.
    EXPECT_EQ(m->HintCount(), 0) << "nothing picked yet";
    EXPECT_TRUE(Pick(*m, 1, 0)); // wrong pick in the second question
    m->Hint();
    // The second question's right answer is "no"; after picking "yes", the hint moves the pick to
    // index 1 and counts once.
    EXPECT_EQ(m->HintCount(), 1);
    EXPECT_EQ(m->GetItem(1)->CurrentSelect, 1);
    EXPECT_TRUE(m->GetItem(1)->Hinted());
    EXPECT_TRUE(Pick(*m, 0, 0)); // right
    EXPECT_TRUE(Pick(*m, 2, 1)); // wrong
    // Questions 1 and 2 are right (2 by the hint) and 3 is wrong: 2 right less 1 hint, over 3
    // questions.
    EXPECT_FLOAT_EQ(m->Done(), (2.0f - 1) / 3);

    m->ReDo();
    // ReDo clears the picks but keeps the hint count.
    EXPECT_EQ(m->HintCount(), 1);
    m->Answer();
    EXPECT_EQ(m->Status(), TExerciseState::esAnswered);
    // Answer sets every question to its right answer; question 3's number 1 is index 0.
    EXPECT_EQ(m->GetItem(2)->CurrentSelect, 0);
    EXPECT_FALSE(Pick(*m, 2, 1)) << "taps pick nothing after Answer";
    EXPECT_FALSE(m->CanDone());
    m->ReDo();
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(m->GetItem(i)->CurrentSelect, -1);
}

TEST_F(MultipleChoice, CanDoneNeedsOnePickAndAQuestionWithoutAnswerCountsRightUntouched)
{
    auto m = Make(Question(1, 1) + Question(2, 1) + Question(3, 1));
    test::RenderModel(*m);
    EXPECT_FALSE(m->CanDone());
    Pick(*m, 0, 0);
    EXPECT_TRUE(m->CanDone());

    auto empty = Make(QString());
    // With no questions the score is 0 and the state stays esDoing.
    EXPECT_EQ(empty->Done(), 0.0f);
    EXPECT_EQ(empty->Status(), TExerciseState::esDoing);
    EXPECT_FALSE(empty->CanDone());

    auto zero = Make(QStringLiteral("q\\0\\a\r\nb\\"));
    // A right number of 0 matches no index, so the untouched question scores as right.
    EXPECT_EQ(zero->Done(), 1.0f) << "a right number of 0 matches no pick";
}

TEST_F(MultipleChoice, ScrollingIsVerticalAndClamped)
{
    QString text;
    for (int i = 1; i <= 20; ++i)
        text += Question(i, 1);
    auto m = Make(text, 600, 200);
    std::vector<std::tuple<int32_t, int32_t, bool>> bars;
    m->OnScrollbarUpdate = [&](TObject*, int32_t max, int32_t pos, bool visible) { bars.emplace_back(max, pos, visible); };
    m->UpdateScrollbar();
    const int32_t height = m->GetExerciseHeight();
    EXPECT_GT(height, 1000);
    ASSERT_EQ(bars.size(), 1u);
    // The scrollbar's max is the content height less the 200-unit view, at position 0 and shown.
    EXPECT_EQ(bars[0], std::make_tuple(height - 200, 0, true));

    QStringList events;
    m->OnRefreshEvent = [&](TObject*) { events << QStringLiteral("refresh"); };
    m->OnOriginChanged = [&](TObject*) { events << QStringLiteral("origin"); };
    m->OnTopChange = [&](TObject*) { events << QStringLiteral("top"); };
    m->OnStopSwiping = [&](TObject*) { events << QStringLiteral("stop"); };
    m->SetOrigin({ 50, 100000 });
    // SetOrigin forces X to 0 and clamps Y to the scroll max, then sends refresh, origin and top
    // in that order.
    EXPECT_EQ(m->Origin(), (TPointF { 0, float(height - 200) }));
    EXPECT_EQ(events, (QStringList { "refresh", "origin", "top" }));
    events.clear();
    // ChangeOrigin adds its value to Y; at the bottom, +10 stays clamped and sends only the stop
    // event, while -30 moves up to max - 30.
    m->ChangeOrigin(10);
    EXPECT_EQ(events, QStringList { "stop" });
    m->ChangeOrigin(-30);
    EXPECT_EQ(m->Origin().Y, float(height - 230));

    // The -2 values show whether GetItemsInView writes both outputs.
    int32_t top = -2;
    int32_t bottom = -2;
    m->SetOrigin({ 0, 0 });
    m->GetItemsInView(top, bottom);
    EXPECT_EQ(top, 0);
    EXPECT_GE(bottom, 1);

    // a pick after scrolling lands in the scrolled content
    m->SetOrigin({ 0, m->GetItem(5)->Region.Top });
    test::RenderModel(*m);
    EXPECT_TRUE(Pick(*m, 5, 1));
    EXPECT_EQ(m->CurrentItem(), 5);

    auto small = Make(Question(1, 1), 600, 2000);
    small->SetOrigin({ 0, 40 });
    // Content shorter than the view cannot scroll, so Y is clamped to 0.
    EXPECT_EQ(small->Origin().Y, 0) << "content shorter than the view";
}

TEST_F(MultipleChoice, ChangesAreLaidOutOnce25MillisecondsAfterTheLast)
{
    auto m = Make(kFish);
    int layouts = 0;
    m->OnScrollbarUpdate = [&](TObject*, int32_t, int32_t, bool) { ++layouts; };
    // Changes come at 0 ms and 20 ms, and OnScrollbarUpdate is counted as the layout. At 40 ms
    // only 20 ms have passed since the last change; at 50 ms the 25 ms delay is over, giving one
    // layout for all three changes and none after.
    m->SetIndent(60);
    FTimers->Advance(20);
    m->SetNumberWidth(30);
    m->SetDataText(kFish + kFish);
    FTimers->Advance(20);
    EXPECT_EQ(layouts, 0);
    FTimers->Advance(10);
    EXPECT_EQ(layouts, 1);
    FTimers->Advance(100);
    EXPECT_EQ(layouts, 1);
    EXPECT_EQ(m->GetItem(1)->Region.Left, 30) << "the new number width";
}

TEST_F(MultipleChoice, CheckPictureRaisesLineHeightAndIndent)
{
    auto m = std::make_unique<TQAExerciseModel>(TRectF { 0, 0, 600, 400 });
    UseSynth(*m);
    // Without a check picture the line height is the synthetic font's line.
    EXPECT_EQ(m->LineHeight(), test::kLine);
    const auto big = test::SolidStrip(40, { kGrey, kGreen, kRed });
    m->SetIndent(20);
    m->SetCheckBitmap(big.get());
    // A 40-unit check picture raises the line height to 42 and the indent from 20 to 56; a number
    // width of 80 then gives an indent of 105.
    EXPECT_EQ(m->LineHeight(), 42);
    EXPECT_EQ(m->Indent(), 56);
    m->SetNumberWidth(80);
    EXPECT_EQ(m->Indent(), 105);
}

TEST_F(MultipleChoice, TheNumberShowsWithSeveralQuestionsOrWhenAsked)
{
    const uint32_t number = ColorToAlphaColor(0x0295BC);
    const auto numberInk = [&](TQAExerciseModel& m) {
        const TBitmap* bm = m.GetItem(0)->CachePicture();
        EXPECT_NE(bm, nullptr);
        // The number's ink is searched for in the top-left 50 x 24 pixels of the question's cached
        // picture.
        for (int32_t y = 0; bm && y < 24; ++y)
            for (int32_t x = 0; x < 50; ++x)
                if (bm->Pixel(x, y) == number)
                    return true;
        return false;
    };
    auto single = Make(kFish);
    // One question shows no number unless AlwaysShowNumber is set; two questions show it without
    // the setting.
    EXPECT_FALSE(numberInk(*single));
    single->SetAlwaysShowNumber(true);
    single->UpdateControl();
    single->FlushLayout();
    EXPECT_TRUE(numberInk(*single));
    auto two = Make(kFish + kFish);
    EXPECT_TRUE(numberInk(*two));
}

TEST_F(MultipleChoice, QuestionsPastTheLimitAreRefusedAndCachesStayInTheirBudget)
{
    QString text;
    for (int i = 0; i < TQAExerciseModel::kMaxQuestions + 3; ++i)
        text += Question(i, 1);
    std::unique_ptr<TQAExerciseModel> m;
    // Three questions past kMaxQuestions are refused with one logged line.
    const QStringList logged = test::LinesOf([&] { m = Make(text, 1200, 400); });
    EXPECT_EQ(m->Count(), TQAExerciseModel::kMaxQuestions);
    EXPECT_EQ(logged.size(), 1);
    // The cached pictures stay within kMaxCacheBytes: questions out of view give theirs up, and a
    // draw after scrolling builds the picture for the question then in view.
    EXPECT_LE(m->CachedPictureBytes(), TQAExerciseModel::kMaxCacheBytes);
    // questions out of view gave their pictures up; those in view have them
    EXPECT_NE(m->GetItem(0)->CachePicture(), nullptr);
    m->SetOrigin({ 0, m->GetItem(900)->Region.Top });
    test::RenderModel(*m);
    EXPECT_NE(m->GetItem(900)->CachePicture(), nullptr);
    EXPECT_LE(m->CachedPictureBytes(), TQAExerciseModel::kMaxCacheBytes);
}

} // namespace
} // namespace mirelo
