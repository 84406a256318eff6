// The multi-check grid: its text, the header and columns, pressing cells in
// the option and check styles, drawing and scores.

#include "exercise/exer_multi_checks.h"

#include "exercise_test_support.h"
#include "platform/bitmap.h"

#include <memory>

namespace mirelo {
namespace {

using Style = TExerciseMultiCheckStyle;

// Each row is answer digits, a backslash, then the sentence; the first line gives the
// tab-separated titles. The two rows without a backslash before their text ("no slash", "\slash
// first") are kept as rows with no cells.
const QString kGrid = QStringLiteral("Sentence\tTrue\tNot true\r\n10\\The sun is hot.\r\n01\\Fish can fly.\r\n"
                                     "no slash\r\n\\slash first");

class MultiCheck : public test::ExerciseTest {
protected:
    void SetUp() override
    {
        test::ExerciseTest::SetUp();
        // Both strips use 20-unit frames: four frames for the check styles and three for the
        // option style.
        FChecks = test::SolidStrip(20, { test::kGrey, test::kGreen, test::kBlue, test::kRed });
        FOptions = test::SolidStrip(20, { test::kGrey, test::kGreen, test::kRed });
    }
    // The header font is switched to the synthetic family so that title widths follow the
    // 3-units-per-letter measure the width checks below rely on. Style and pictures are set before
    // SetDataText, the call whose grid every test reads.
    std::unique_ptr<TExerMultiCheckModel> Make(Style style, const QString& text, float w = 300, float h = 300)
    {
        auto m = std::make_unique<TExerMultiCheckModel>(TRectF { 0, 0, w, h });
        UseSynth(*m);
        TFont header;
        header.Assign(m->HeaderFont());
        header.SetFamily(QStringLiteral("Synth"));
        m->SetHeaderFont(header);
        m->SetBitmapCheck(FChecks.get());
        m->SetBitmapQA(FOptions.get());
        m->SetStyle(style);
        m->SetDataText(text);
        return m;
    }
    // Presses cell c of row r.
    static void Press(TExerMultiCheckModel& m, int32_t r, int32_t c)
    {
        const TRectF& region = m.GetItem(r)->Region;
        // Press hits the middle of column c: for example, with SentenceWidth 236 and ColumnWidth
        // 32, cell 1 is at x = 236 + 32 + 16 = 284. Y is the row's middle in content coordinates
        // less the scroll origin, because MouseDown takes view coordinates.
        m.MouseDown(0, m.SentenceWidth() + float(c * m.ColumnWidth()) + float(m.ColumnWidth()) / 2,
            (region.Top + region.Bottom) / 2 - m.Origin().Y);
    }

    // The model is given raw pointers to these strips, so they are fixture members that outlive
    // every model a test makes.
    std::unique_ptr<TDEXImage> FChecks;
    std::unique_ptr<TDEXImage> FOptions;
};

TEST_F(MultiCheck, TheTextGivesTitlesRowsAndCells)
{
    auto m = Make(Style::mcOptions, kGrid);
    EXPECT_EQ(m->Header(), (QStringList { QStringLiteral("Sentence"), QStringLiteral("True"), QStringLiteral("Not true") }));
    ASSERT_EQ(m->Count(), 4);
    const TExerMultiCheckItem& first = *m->GetItem(0);
    // Digit '1' reads as state 1 and '0' as state 2, so "10" gives Answer {1, 2}.
    EXPECT_EQ(first.FMaxAnswer, 2);
    EXPECT_EQ(first.Answer[0], 1);
    EXPECT_EQ(first.Answer[1], 2);
    EXPECT_EQ(first.Sentence, QStringLiteral("The sun is hot."));
    for (int32_t i : { 2, 3 }) {
        EXPECT_EQ(m->GetItem(i)->FMaxAnswer, 0) << i;
        EXPECT_EQ(m->GetItem(i)->Sentence, QString()) << i;
        // Rows with no cells count as right without being touched.
        EXPECT_TRUE(m->GetItem(i)->Check()) << i;
    }
    // An answer part past 51 cells keeps 51 (one log line).
    QStringList lines;
    // LinesOf collects the log lines written while the text is set; 60 answer digits are cut to 51
    // with one line logged.
    const auto grid = test::LinesOf([&] { m->SetDataText(QStringLiteral("A\tB\r\n") + QString(60, u'1') + u'\\'); });
    EXPECT_EQ(grid.size(), 1);
    EXPECT_EQ(m->GetItem(0)->FMaxAnswer, 51);
    // An empty first line leaves no titles but still yields the row below it.
    m->SetDataText(QStringLiteral("\r\n1\\x"));
    EXPECT_TRUE(m->Header().isEmpty());
    EXPECT_EQ(m->Count(), 1);
}

TEST_F(MultiCheck, ColumnsHoldTheWidestWordOfATitle)
{
    auto m = Make(Style::mcOptions, kGrid);
    // "Sentence" is the widest word: 8 letters of 3 units, + 8.
    EXPECT_EQ(m->ColumnWidth(), 8 * 3 + 8);
    // Two columns of 32 are taken from the 300-unit width, leaving 236 for sentences.
    EXPECT_EQ(m->SentenceWidth(), 300 - 2 * 32);
    // One line of titles and 8 below; the band is that high in pixels.
    EXPECT_EQ(m->HeaderHeight(), 12 + 8);
    ASSERT_NE(m->HeaderBitmap(), nullptr);
    // The header bitmap is two pixels per unit: 40 high and 600 wide.
    EXPECT_EQ(m->HeaderBitmap()->Height(), 2 * (12 + 8));
    EXPECT_EQ(m->HeaderBitmap()->Width(), 2 * 300);
    // A long title wraps between its words.
    auto wrapped = Make(Style::mcOptions, QStringLiteral("Sentence\tx x x x x x x x x x x x\r\n1\\a"));
    // Each "x" is narrower than "Sentence", so the column stays 32 wide and the long title wraps
    // onto at least two lines.
    EXPECT_EQ(wrapped->ColumnWidth(), 32);
    EXPECT_GE(wrapped->HeaderHeight(), 2 * 12 + 8);
    EXPECT_EQ(m->GetItem(0)->Region.Top, m->HeaderHeight() + 2);
    // Rows are at least as high as a box, and ItemDistance lower.
    EXPECT_EQ(m->GetItem(0)->Region.Height(), 20 + 2);
}

TEST_F(MultiCheck, CheckStylesTickAndCross)
{
    for (Style style : { Style::mcChecks, Style::mcThreeStates }) {
        auto m = Make(style, kGrid);
        // In both check styles a press steps the cell 0 → 1 → 2, and a third press on cell 1
        // returns it to 1. Row 0 expects {1, 2}, so it is right only once cell 1 reaches 2.
        Press(*m, 0, 0);
        EXPECT_EQ(m->GetItem(0)->Status[0], 1);
        EXPECT_FALSE(m->GetItem(0)->Check()); // the untouched cell never matches
        Press(*m, 0, 1);
        Press(*m, 0, 1);
        EXPECT_EQ(m->GetItem(0)->Status[1], 2);
        EXPECT_TRUE(m->GetItem(0)->Check());
        Press(*m, 0, 1);
        EXPECT_EQ(m->GetItem(0)->Status[1], 1);
        // Rows without cells cannot be pressed.
        Press(*m, 2, 0);
        EXPECT_EQ(m->GetItem(2)->Status[0], 0);
    }
}

TEST_F(MultiCheck, OptionStyleChoosesOneColumn)
{
    auto m = Make(Style::mcOptions, QStringLiteral("S\tA\tB\tC\r\n010\\x\r\n0100\\longer than the columns"));
    int changes = 0;
    m->OnChanged = [&changes](TObject*) { ++changes; };
    // In the option style the pressed column becomes 1 and every other cell 2, so pressing cell 1
    // of "010" gives {2, 1, 2}, which matches. Each press raises OnChanged once.
    Press(*m, 0, 0);
    EXPECT_FALSE(m->GetItem(0)->Check());
    Press(*m, 0, 1);
    const auto& s = m->GetItem(0)->Status;
    EXPECT_EQ((std::array<uint8_t, 3> { s[0], s[1], s[2] }), (std::array<uint8_t, 3> { 2, 1, 2 }));
    EXPECT_TRUE(m->GetItem(0)->Check());
    EXPECT_EQ(changes, 2);
    // A cell without a box is still set by a press on another.
    Press(*m, 1, 1);
    EXPECT_EQ(m->GetItem(1)->Status[3], 2);
    EXPECT_TRUE(m->GetItem(1)->Check());
}

TEST_F(MultiCheck, PressesBetweenTheColumnsAndOnNumbersDoNothing)
{
    auto m = Make(Style::mcChecks, kGrid);
    const TRectF& r = m->GetItem(0)->Region;
    const float y = (r.Top + r.Bottom) / 2;
    // Half a unit into the first column lies left of its centred 20-unit box, so no cell is set
    // and no row becomes current.
    m->MouseDown(0, m->SentenceWidth() + 0.5f, y);
    EXPECT_EQ(m->GetItem(0)->Status[0], 0);
    EXPECT_EQ(m->CurrentItem(), -1);
    m->MouseDown(0, 5, y);
    EXPECT_EQ(m->CurrentItem(), -1);
    // The row's region starts right of x = 5, so only this press selects row 0.
    m->MouseDown(0, r.Left + 5, y);
    EXPECT_EQ(m->CurrentItem(), 0);
}

TEST_F(MultiCheck, ScoresHintsAndAnswers)
{
    auto none = Make(Style::mcOptions, QStringLiteral("A\tB"));
    EXPECT_EQ(none->Done(), 0);
    EXPECT_EQ(none->Status(), TExerciseState::esDoing);

    auto m = Make(Style::mcOptions, kGrid);
    // Row 0 becomes {1, 2} (right) and row 1 {1, 2} against its {2, 1} (wrong); with the two empty
    // rows the score is 3 of 4.
    Press(*m, 0, 0);
    Press(*m, 1, 0);
    EXPECT_EQ(m->Done(), 3.0f / 4); // the two rows without cells are right
    Press(*m, 1, 1);
    // After Done a press changes nothing.
    EXPECT_EQ(m->GetItem(1)->Status[0], 1);
    m->ReDo();
    const TRectF& r = m->GetItem(1)->Region;
    m->MouseDown(0, r.Left + 1, r.Top + 1);
    m->Hint();
    EXPECT_TRUE(m->GetItem(1)->Check());
    // The expected value counts three right rows less one for the hint, over four rows.
    EXPECT_EQ(m->Done(), (3.0f - 1) / 4);
    m->Answer();
    EXPECT_TRUE(m->GetItem(0)->Check());
    EXPECT_EQ(m->Status(), TExerciseState::esAnswered);
}

TEST_F(MultiCheck, DrawsBoxesWrongRowsAndAFixedHeader)
{
    // A 60-unit height leaves the grid taller than the view, so it can scroll.
    auto m = Make(Style::mcChecks, kGrid, 300, 60);
    Press(*m, 0, 0);
    Press(*m, 0, 1);
    m->Done();
    test::RenderModel(*m);
    const TRectF r = m->GetItem(0)->Region;
    // cy is the middle of the 20-unit box centred vertically in the row.
    const float cy = r.Top + (r.Height() - 20) / 2 + 10;
    EXPECT_EQ(test::PixelAt(*m, m->SentenceWidth() + 16, cy), test::kGreen);
    EXPECT_EQ(test::PixelAt(*m, m->SentenceWidth() + 32 + 16, cy), test::kGreen);
    // Row 0 holds {1, 1} against {1, 2}, so after Done its left edge is drawn red.
    EXPECT_EQ(test::PixelAt(*m, 2, cy), test::kRed);
    // Scrolled, the rows move under the header, which stays.
    const uint32_t header = test::PixelAt(*m, 2, 2);
    m->SetOrigin({ 0, 20 });
    test::RenderModel(*m);
    EXPECT_EQ(test::PixelAt(*m, 2, 2), header);
}

} // namespace
} // namespace mirelo
