// The status-checking exercise: its text, the box schemes, presses, layout,
// drawing and scores.

#include "exercise/exer_checker.h"

#include "exercise_test_support.h"

#include <memory>

namespace mirelo {
namespace {

// Fixture for the checker tests: each model from Make draws its boxes from one four-frame strip
// that the fixture builds and owns.
class StatusChecking : public test::ExerciseTest {
protected:
    // The base SetUp runs first; the strip then has 20-unit frames in grey, blue, green and red,
    // the colours that DrawsBoxFramesAndWrongMarks reads back from the screen.
    void SetUp() override
    {
        test::ExerciseTest::SetUp();
        // frames: 0 empty, 1 status 2, 2 status 1, 3 wrong
        FBoxes = test::SolidStrip(20, { test::kGrey, test::kBlue, test::kGreen, test::kRed });
    }
    std::unique_ptr<TExerciseCheckerModel> Make(const QString& text, float w = 300, float h = 400)
    {
        auto m = std::make_unique<TExerciseCheckerModel>(TRectF { 0, 0, w, h });
        UseSynth(*m);
        // The model gets only the raw pointer, so FBoxes must outlive every model that Make
        // returns.
        m->SetCheckBitmap(FBoxes.get());
        m->SetDataText(text);
        return m;
    }
    // Presses the box of row i.
    static void PressBox(TExerciseCheckerModel& m, int32_t i)
    {
        const TRectF& b = m.GetItem(i)->ButtonRng;
        // ButtonRng is in content coordinates, so the scroll origin is taken off its top to give a
        // view position; the 2-unit inset keeps the press inside the box.
        m.MouseDown(0, b.Left + 2, b.Top + 2 - m.Origin().Y);
    }

    std::unique_ptr<TDEXImage> FBoxes;
};

TEST_F(StatusChecking, TextLinesBecomeRows)
{
    // Lines are split on CR LF, on LF and on a lone CR, and the blank line between the first two
    // sentences gives no row.
    auto m = Make(QStringLiteral("2\\The sun is cold.\r\n\r\n\\Starts with a slash\nx\\Not a number\r300\\Low byte\r\n"
                                 "No slash at all\r\n1\\a\\b"));
    struct Row {
        uint8_t answer;
        const char* sentence;
    };
    // The number before the first backslash is the answer. A line with no number there, or with no
    // backslash, gets answer 0, and the rest, or the whole line, is the sentence. 300 keeps only
    // its low byte (300 - 256 = 44), and only the first backslash splits, so "1\a\b" keeps "a\b".
    const Row rows[] = {
        { 2, "The sun is cold." },
        { 0, "Starts with a slash" },
        { 0, "Not a number" },
        { 44, "Low byte" },
        { 0, "No slash at all" },
        { 1, "a\\b" },
    };
    ASSERT_EQ(m->Count(), int32_t(std::size(rows)));
    for (int32_t i = 0; i < m->Count(); ++i) {
        EXPECT_EQ(m->GetItem(i)->Answer, rows[i].answer) << i;
        EXPECT_EQ(m->GetItem(i)->Sentence, QString::fromUtf8(rows[i].sentence)) << i;
        EXPECT_EQ(m->GetItem(i)->Status, 0);
    }
    // The answer comes from the second argument, not from the text's leading 9.
    m->AddItem(QStringLiteral("9\\Told otherwise"), 1);
    EXPECT_EQ(m->GetItem(6)->Answer, 1);
}

TEST_F(StatusChecking, PressesFollowTheScheme)
{
    struct Case {
        int32_t scheme; // -1: never set
        std::vector<uint8_t> steps;
    };
    // Each row lists the statuses after one to four presses. Unset and 2 both cycle 1, 2; scheme 1
    // cycles 2, 0; scheme 3 cycles 1, 2, 0.
    const Case cases[] = {
        { -1, { 1, 2, 1, 2 } },
        { 1, { 2, 0, 2, 0 } },
        { 2, { 1, 2, 1, 2 } },
        { 3, { 1, 2, 0, 1 } },
    };
    for (const Case& c : cases) {
        auto m = Make(QStringLiteral("1\\a"));
        if (c.scheme >= 0)
            m->SetStatusNumber(c.scheme);
        int changes = 0;
        m->OnChanged = [&changes](TObject*) { ++changes; };
        for (size_t k = 0; k < c.steps.size(); ++k) {
            PressBox(*m, 0);
            EXPECT_EQ(m->GetItem(0)->Status, c.steps[k]) << c.scheme << " press " << k;
        }
        // Every press that changes the status fires OnChanged once.
        EXPECT_EQ(changes, int(c.steps.size()));
    }
    TExerciseCheckerModel m({ 0, 0, 100, 100 });
    // Values below 1 give 2, the same as never setting a scheme, and values above 3 are held at 3.
    for (auto [in, out] : { std::pair { -4, 2 }, { 0, 2 }, { 1, 1 }, { 3, 3 }, { 9, 3 } }) {
        m.SetStatusNumber(in);
        EXPECT_EQ(m.StatusNumber(), out) << in;
    }
}

TEST_F(StatusChecking, APressOnTheTextSelectsTheRowOnly)
{
    auto m = Make(QStringLiteral("1\\first\r\n2\\second"));
    int changes = 0;
    m->OnChanged = [&changes](TObject*) { ++changes; };
    const TRectF& r = m->GetItem(1)->Region;
    // A press inside the row's text region picks the row and fires OnChanged once, but leaves its
    // status alone.
    m->MouseDown(0, r.Left + 5, r.Top + 5);
    EXPECT_EQ(m->CurrentItem(), 1);
    EXPECT_EQ(m->GetItem(1)->Status, 0);
    EXPECT_EQ(changes, 1);
    // MouseMove returns 0 over the text and 1 over the box.
    EXPECT_EQ(m->MouseMove(0, r.Left + 5, r.Top + 5), 0);
    const TRectF& b = m->GetItem(1)->ButtonRng;
    EXPECT_EQ(m->MouseMove(0, b.Left + 1, b.Top + 1), 1);
    // Outside esDoing presses change nothing.
    m->Done();
    PressBox(*m, 0);
    EXPECT_EQ(m->GetItem(0)->Status, 0);
}

TEST_F(StatusChecking, LayoutPlacesRowsNumbersAndBoxes)
{
    auto m = Make(QStringLiteral("1\\a\r\n2\\b"));
    EXPECT_EQ(m->Indent(), 4 * test::kLetter + 8); // "999." + 8
    // A 20-unit picture makes boxes of 24; rows are at least 24 high.
    EXPECT_EQ(m->BoxSize(), 30);
    const TExerCheckerItem& p = *m->GetItem(0);
    // The right edge is 300 - 30 - 24 = 246, which leaves room for the 30-unit box. The row's
    // height equals BoxSize.
    EXPECT_EQ(p.Region, (TRectF { 20, 0, 300 - 30 - 24, 30 }));
    // The box starts 8 + 5 units right of the text region (259) and 5 units below the row's top.
    EXPECT_EQ(p.ButtonRng.Left, 300 - 30 - 24 + 8 + 5);
    EXPECT_EQ(p.ButtonRng.Top, 5);
    // Rows are 2 units apart (30 + 2), so two rows need 32 + 30 = 62.
    EXPECT_EQ(m->GetItem(1)->Region.Top, 32);
    EXPECT_EQ(m->ExerciseHeight(), 62);
    auto big = test::SolidStrip(40, { test::kGrey, test::kBlue, test::kGreen, test::kRed });
    // A 40-unit strip makes the boxes 44, and rows grow to match.
    m->SetCheckBitmap(big.get());
    EXPECT_EQ(m->BoxSize(), 44);
    EXPECT_EQ(m->GetItem(0)->Region.Height(), 44);
}

TEST_F(StatusChecking, ScoresHintsAndDone)
{
    // Text with no rows scores 0, and Done leaves the status at esDoing.
    auto none = Make(QStringLiteral("\r\n\r\n"));
    EXPECT_EQ(none->Count(), 0);
    EXPECT_EQ(none->Done(), 0);
    EXPECT_EQ(none->Status(), TExerciseState::esDoing);

    // With three states, a row expecting 0 is right untouched.
    auto three = Make(QStringLiteral("0\\a\r\n1\\b"));
    three->SetStatusNumber(3);
    EXPECT_TRUE(three->CanDone());
    // One of the two rows is right, which gives 0.5. After Done, CanDone turns false.
    EXPECT_EQ(three->Done(), 0.5f);
    EXPECT_FALSE(three->CanDone());

    auto m = Make(QStringLiteral("1\\a\r\n2\\b\r\n1\\c\r\n2\\d"));
    // No box has been pressed yet, so nothing can be checked.
    EXPECT_FALSE(m->CanDone());
    m->Answer();
    EXPECT_EQ(m->Status(), TExerciseState::esAnswered);
    m->ReDo();
    EXPECT_EQ(m->GetItem(1)->Status, 0);
    m->Answer();
    m->ReDo();
    for (int32_t i = 0; i < 4; ++i) {
        const TRectF& r = m->GetItem(i)->Region;
        m->MouseDown(0, r.Left + 1, r.Top + 1);
        // Each pass picks row i by its text and asks for a hint. Only the first two hints are
        // counted, and they set those rows to their answers.
        m->Hint(); // the first two count even on rows made right
        if (i < 2)
            EXPECT_EQ(m->GetItem(i)->Status, m->GetItem(i)->Answer);
    }
    EXPECT_EQ(m->HintCount(), 2);
    // Row 2 expects 1, which one press gives. Row 3 expects 2, which two presses give.
    PressBox(*m, 2);
    PressBox(*m, 3);
    PressBox(*m, 3);
    EXPECT_TRUE(m->CanDone());
    // All four rows are right, less the two hints: (4 - 2) / 4 = 0.5.
    EXPECT_EQ(m->Done(), (4.0f - 2) / 4);
}

TEST_F(StatusChecking, DrawsBoxFramesAndWrongMarks)
{
    auto m = Make(QStringLiteral("2\\a\r\n1\\b"));
    PressBox(*m, 0); // status 1: frame 2 (green); expected 2, so wrong
    PressBox(*m, 1);
    m->Done();
    test::RenderModel(*m);
    const TRectF b0 = m->GetItem(0)->ButtonRng;
    EXPECT_EQ(test::PixelAt(*m, b0.Left + 10, b0.Top + 10), test::kGreen);
    const TRectF r0 = m->GetItem(0)->Region;
    // After Done, a wrong row shows red at the far left; the right row 1 does not.
    EXPECT_EQ(test::PixelAt(*m, 2, r0.Top + 1 + 10), test::kRed);
    const TRectF r1 = m->GetItem(1)->Region;
    EXPECT_NE(test::PixelAt(*m, 2, r1.Top + 1 + 10), test::kRed);
}

} // namespace
} // namespace mirelo
