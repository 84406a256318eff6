// The arranging exercise: reading its text, shuffling, picking and dropping
// lines, hints, scoring and revealing the order.

#include "exercise/exer_arranger.h"

#include "base/general_types.h"
#include "exercise_test_support.h"
#include "platform/canvas.h"
#include "platform/clock.h"

#include <QStringList>

#include <memory>

namespace mirelo {
namespace {

class Arranger : public test::ExerciseTest {
protected:
    std::unique_ptr<TExerciseArrangerModel> Make(bool shuffle = false, float w = 300, float h = 300)
    {
        auto m = std::make_unique<TExerciseArrangerModel>(TRectF { 0, 0, w, h });
        UseSynth(*m);
        m->SetRandom(&FRandom);
        m->SetAutoShuffle(shuffle);
        return m;
    }
    static QStringList Texts(const TKRVListModel& m)
    {
        QStringList out;
        for (int32_t i = 0; i < m.Count(); ++i)
            out << m.GetItem(i);
        return out;
    }
    static std::vector<int32_t> Targets(const TKRVListModel& m)
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < m.Count(); ++i)
            out.push_back(m.GetItemData(i));
        return out;
    }
    // Every line with a target stands at it (one line at least has one).
    static bool Solved(const TKRVListModel& m)
    {
        bool targeted = false;
        for (int32_t i = 0; i < m.Count(); ++i) {
            const int32_t target = m.GetItemData(i);
            if (target >= 1 && target <= m.Count()) {
                if (target != i + 1)
                    return false;
                targeted = true;
            }
        }
        return targeted;
    }
    // A tap in the middle of row i (rows are 44 units high here).
    static void TapRow(TExerciseArrangerModel& m, int32_t i) { m.DoTapped(0, 100, float(i) * 44 + 22); }
    // The list painted into bm at twice its size (rows 88 pixels high).
    static void Paint(TExerciseArrangerModel& m, TBitmap& bm)
    {
        bm.Clear(0);
        TBitmapCanvas c(bm);
        ASSERT_TRUE(c.BeginScene());
        m.PaintContent(c, { 0, 0 }, 1, 2);
        c.EndScene();
    }
    // The red arrow in row i's number column of a painted list.
    static bool ArrowAt(const TBitmap& bm, int32_t row)
    {
        const uint32_t p = bm.Pixel(24, row * 88 + 44);
        return AlphaOf(p) == 255 && RedOf(p) > 200 && GreenOf(p) < 100;
    }

    platform::TRandom FRandom { 12345 };
};

TEST_F(Arranger, ReadsLinesAndTargets)
{
    struct TCase {
        const char* Name;
        QString Text;
        QStringList Lines;
        std::vector<int32_t> Targets;
    };
    const std::vector<TCase> cases {
        { "no target list", QStringLiteral("one\r\ntwo\r\nthree"), { "one", "two", "three" }, { 1, 2, 3 } },
        { "target list after CR LF", QStringLiteral("one\r\ntwo\r\nthree\\\r\n2,3,1"), { "one", "two", "three" },
            { 2, 3, 1 } },
        { "empty lines dropped, ends trimmed", QStringLiteral("one\n\ntwo\r\rthree \r\n  \r\n"),
            { "one", "two", "three" }, { 1, 2, 3 } },
        { "short and bad target lists", QStringLiteral("a\nb\nc\nd\\3, x,9"), { "a", "b", "c", "d" }, { 3, 0, 0, 0 } },
        { "no lines", QStringLiteral("\\1,2"), {}, {} },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto m = Make();
        m->SetDataBuffer(c.Text);
        EXPECT_EQ(Texts(*m), c.Lines);
        EXPECT_EQ(Targets(*m), c.Targets);
        EXPECT_TRUE(m->EnableUpdated());
    }
    auto m = Make();
    m->SetDataBuffer(QStringLiteral("  \r\n"));
    EXPECT_EQ(m->Count(), 0);
    EXPECT_FALSE(m->EnableUpdated()) << "an empty text changes nothing";
}

TEST_F(Arranger, ASecondTextAppendsItsLinesAndTargetsTheWholeList)
{
    auto m = Make();
    m->SetDataBuffer(QStringLiteral("a\r\nb\\2,1"));
    m->SetDataBuffer(QStringLiteral("c\r\nd\\4,3,2,1"));
    EXPECT_EQ(Texts(*m), (QStringList { "a", "b", "c", "d" }));
    EXPECT_EQ(Targets(*m), (std::vector<int32_t> { 4, 3, 2, 1 }));
    m->SetDataBuffer(QStringLiteral("e"));
    EXPECT_EQ(Targets(*m), (std::vector<int32_t> { 1, 2, 3, 4, 5 })) << "no list: the text's order";
}

TEST_F(Arranger, ShuffleMixesTheLinesAndNeverShowsTheAnswer)
{
    // The mix of two lines gives back the order it starts from: they change
    // places instead, and a check at once scores nothing.
    auto two = Make(true);
    two->SetDataBuffer(QStringLiteral("first\r\nsecond"));
    EXPECT_EQ(Texts(*two), (QStringList { "second", "first" }));
    EXPECT_EQ(two->Done(), 0.0f);

    auto m = Make(true);
    QStringList lines;
    for (int i = 1; i <= 12; ++i)
        lines << QStringLiteral("line %1").arg(i);
    m->SetDataBuffer(lines.join(QStringLiteral("\r\n")));
    QStringList shuffled = Texts(*m);
    EXPECT_NE(shuffled, lines);
    shuffled.sort();
    QStringList sorted = lines;
    sorted.sort();
    EXPECT_EQ(shuffled, sorted) << "the same lines";
    // each line keeps its target
    for (int32_t i = 0; i < m->Count(); ++i)
        EXPECT_EQ(m->GetItem(i), QStringLiteral("line %1").arg(m->GetItemData(i)));

    // the same seed, the same order
    auto again = Make(true);
    FRandom.SetSeed(12345);
    again->SetDataBuffer(lines.join(QStringLiteral("\r\n")));
    FRandom.SetSeed(12345);
    auto third = Make(true);
    third->SetDataBuffer(lines.join(QStringLiteral("\r\n")));
    EXPECT_EQ(Texts(*again), Texts(*third));
}

TEST_F(Arranger, AnswerPutsEveryLineInItsPlace)
{
    auto m = Make();
    m->SetDataBuffer(QStringLiteral("one\r\ntwo\r\nthree\\\r\n2,3,1"));
    m->Answer();
    EXPECT_EQ(Texts(*m), (QStringList { "three", "one", "two" }));
    EXPECT_EQ(m->Status(), TExerciseState::esAnswered);
    EXPECT_EQ(m->Done(), 0.0f) << "nothing is scored once answered";

    // broken data ends and keeps every line: repeated and missing targets
    auto broken = Make();
    broken->SetDataBuffer(QStringLiteral("a\nb\nc\nd\\2,2,1"));
    broken->Answer();
    EXPECT_EQ(Texts(*broken), (QStringList { "c", "a", "b", "d" }));
    auto empty = Make();
    empty->Answer();
    EXPECT_EQ(empty->Status(), TExerciseState::esDoing);
}

TEST_F(Arranger, DoneScoresLinesInPlaceLessHints)
{
    auto m = Make();
    m->SetDataBuffer(QStringLiteral("a\nb\nc\nd\\2,3,4,1"));
    EXPECT_EQ(m->Done(), 0.0f);
    m->ReDo();
    m->SetAutoShuffle(false);

    auto h = Make();
    h->SetDataBuffer(QStringLiteral("a\nb\nc\nd\\2,3,4,1"));
    h->Hint(); // nothing selected: no hint used
    EXPECT_EQ(h->HintCount(), 0);
    h->SetItemIndex(0); // a (target 2)
    h->Hint();
    EXPECT_EQ(Texts(*h), (QStringList { "b", "a", "c", "d" }));
    EXPECT_EQ(h->ItemIndex(), 1);
    h->Hint(); // a again, already in place: the hint still counts
    EXPECT_EQ(h->HintCount(), 2);
    h->SetItemIndex(3);
    h->Hint(); // the third does nothing
    EXPECT_EQ(h->HintCount(), 2);
    EXPECT_EQ(Texts(*h), (QStringList { "b", "a", "c", "d" }));
    EXPECT_FLOAT_EQ(h->Done(), -0.25f) << "(1 in place - 2 hints) / 4";
    EXPECT_EQ(h->Status(), TExerciseState::esDone);

    // a target list shorter than the lines: those lines never count
    auto s = Make();
    s->SetDataBuffer(QStringLiteral("a\nb\nc\\1"));
    EXPECT_FLOAT_EQ(s->Done(), 1.0f / 3);
}

TEST_F(Arranger, StartNumberNumbersThePositions)
{
    auto m = Make();
    m->SetStartNumber(5);
    m->SetDataBuffer(QStringLiteral("a\nb\nc"));
    EXPECT_EQ(m->GetListItem(0)->Number, 5);
    EXPECT_EQ(m->GetListItem(2)->Number, 7);
}

TEST_F(Arranger, PickingALineAndDroppingItOnAnother)
{
    auto m = Make();
    m->SetDataBuffer(QStringLiteral("a\nb\nc\nd\ne"));
    std::vector<std::tuple<float, float, int32_t, int32_t, float>> draggers;
    int hidden = 0;
    m->OnCreateDragger = [&](TObject* Sender, float dx, float dy, std::unique_ptr<TBitmap> bm, float scale) {
        EXPECT_EQ(Sender, m.get());
        draggers.emplace_back(dx, dy, bm->Width(), bm->Height(), scale);
    };
    m->OnHideDragger = [&](TObject*) { ++hidden; };

    TapRow(*m, 1);
    EXPECT_EQ(m->ItemIndex(), 1);
    EXPECT_EQ(m->CurrentDrag(), -1);
    TapRow(*m, 1); // again: picked up
    EXPECT_EQ(m->CurrentDrag(), 1);
    EXPECT_TRUE(m->Arranging());
    ASSERT_EQ(draggers.size(), 1u);
    EXPECT_EQ(draggers[0], std::make_tuple(225.0f, 150.0f, 600, 88, 2.0f));

    TapRow(*m, 3); // dropped on the fourth line
    EXPECT_EQ(Texts(*m), (QStringList { "a", "c", "d", "b", "e" }));
    EXPECT_EQ(m->CurrentDrag(), -1);
    EXPECT_FALSE(m->Arranging());
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(m->ItemIndex(), 3);
    EXPECT_TRUE(m->GetSelected(3)) << "the highlight goes with the dropped line";
    EXPECT_EQ(m->SelCount(), 1);

    // picked and dropped outside every line: stays, nothing selected
    TapRow(*m, 3);
    EXPECT_EQ(m->CurrentDrag(), 3);
    m->DoTapped(0, 100, 290);
    EXPECT_EQ(Texts(*m), (QStringList { "a", "c", "d", "b", "e" }));
    EXPECT_EQ(m->ItemIndex(), -1);

    // without a dragger nothing is picked up; once done, taps only select
    m->OnCreateDragger = nullptr;
    TapRow(*m, 0);
    TapRow(*m, 0);
    EXPECT_EQ(m->CurrentDrag(), -1);
    m->OnCreateDragger = [&](TObject*, float, float, std::unique_ptr<TBitmap>, float) { FAIL(); };
    m->Done();
    TapRow(*m, 2);
    TapRow(*m, 2);
    EXPECT_EQ(m->ItemIndex(), 2);
    EXPECT_EQ(m->CurrentDrag(), -1);
}

TEST_F(Arranger, TheDragPictureAndTheRedArrowsWhileALineIsPicked)
{
    auto m = Make();
    m->SetDataBuffer(QStringLiteral("alpha\nbeta\ngamma"));
    std::unique_ptr<TBitmap> picture;
    m->OnCreateDragger = [&](TObject*, float, float, std::unique_ptr<TBitmap> bm, float) { picture = std::move(bm); };
    TBitmap bm(600, 600);
    const auto paint = [&] { Paint(*m, bm); };
    const auto redAt = [&](int32_t row) { return ArrowAt(bm, row); };
    paint(); // the pictures of the lines are cached before the pick
    EXPECT_FALSE(redAt(1));
    TapRow(*m, 0);
    TapRow(*m, 0);
    ASSERT_TRUE(picture);
    const uint32_t number = ColorToAlphaColor(m->NumberColor());
    EXPECT_EQ(picture->Pixel(2, 44), number) << "the triangle's point at the left middle";
    EXPECT_EQ(picture->Pixel(2, 4), 0u) << "outside the triangle";
    EXPECT_EQ(picture->Pixel(500, 44), number) << "the band right of the triangle";
    bool text = false;
    for (int32_t x = 60; x < 200; ++x)
        text = text || picture->Pixel(x, 44) == ColorToAlphaColor(m->HighTextColor());
    EXPECT_TRUE(text);

    // the other lines show the red arrow in their number column
    paint();
    EXPECT_FALSE(redAt(0)) << "the picked line shows nothing there";
    EXPECT_TRUE(redAt(1));
    EXPECT_TRUE(redAt(2));
    // dropped where it was: the numbers come back
    TapRow(*m, 0);
    paint();
    EXPECT_FALSE(redAt(1));
    EXPECT_FALSE(redAt(2));
}

// A check, the answer, a hint or starting over ends the learner's move: a
// lifted line is put down where it was, its picture hidden, the numbers drawn
// again instead of the arrows, and the next tap only selects: it moves no
// line from the lifted line's old place.
TEST_F(Arranger, ACheckAnswerHintOrRedoPutsALiftedLineDown)
{
    struct TCase {
        const char* Name;
        void (*Act)(TExerciseArrangerModel&);
        TExerciseState State;
    };
    const TCase cases[] = {
        { "Done", [](TExerciseArrangerModel& m) { m.Done(); }, TExerciseState::esDone },
        { "Answer", [](TExerciseArrangerModel& m) { m.Answer(); }, TExerciseState::esAnswered },
        { "Hint", [](TExerciseArrangerModel& m) { m.Hint(); }, TExerciseState::esDoing },
        { "ReDo", [](TExerciseArrangerModel& m) { m.ReDo(); }, TExerciseState::esDoing },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto m = Make();
        m->SetDataBuffer(QStringLiteral("alpha\nbeta\ngamma\ndelta\\3,1,4,2"));
        int lifted = 0, hidden = 0;
        m->OnCreateDragger = [&](TObject*, float, float, std::unique_ptr<TBitmap>, float) { ++lifted; };
        m->OnHideDragger = [&](TObject*) { ++hidden; };
        TBitmap bm(600, 600);
        const auto paint = [&] { Paint(*m, bm); };
        const auto arrowAt = [&](int32_t row) { return ArrowAt(bm, row); };
        // Row i's number in its colour (white on the chosen line's bar).
        const auto numberAt = [&](int32_t row) {
            const uint32_t number = ColorToAlphaColor(m->GetSelected(row) ? m->HighNumberColor() : m->NumberColor());
            for (int32_t y = row * 88; y < row * 88 + 88; ++y)
                for (int32_t x = 0; x < 44; ++x)
                    if (bm.Pixel(x, y) == number)
                        return true;
            return false;
        };
        paint(); // the lines' pictures are cached before the lift
        TapRow(*m, 1);
        TapRow(*m, 1);
        ASSERT_EQ(m->CurrentDrag(), 1);
        ASSERT_EQ(lifted, 1);
        paint();
        ASSERT_TRUE(arrowAt(3));

        c.Act(*m);
        EXPECT_EQ(m->Status(), c.State);
        EXPECT_EQ(m->CurrentDrag(), -1);
        EXPECT_FALSE(m->Arranging());
        EXPECT_EQ(hidden, 1) << "the drag picture hidden";
        paint();
        for (int32_t row = 0; row < 4; ++row) {
            EXPECT_FALSE(arrowAt(row)) << "row " << row;
            EXPECT_TRUE(numberAt(row)) << "row " << row;
        }
        // The next tap, on a line that is not selected, selects it and
        // moves nothing.
        const QStringList before = Texts(*m);
        const int32_t other = m->ItemIndex() == 3 ? 2 : 3;
        TapRow(*m, other);
        EXPECT_EQ(Texts(*m), before);
        EXPECT_EQ(m->ItemIndex(), other);
        EXPECT_EQ(m->CurrentDrag(), -1);
        EXPECT_EQ(hidden, 1);
    }

    // A script that empties the list under a lifted line leaves nothing to
    // score, and the check still puts the lift away.
    auto m = Make();
    m->SetDataBuffer(QStringLiteral("a\nb\nc"));
    int hidden = 0;
    m->OnCreateDragger = [&](TObject*, float, float, std::unique_ptr<TBitmap>, float) {};
    m->OnHideDragger = [&](TObject*) { ++hidden; };
    TapRow(*m, 0);
    TapRow(*m, 0);
    ASSERT_TRUE(m->Arranging());
    m->Clear();
    EXPECT_EQ(m->Done(), 0.0f);
    EXPECT_EQ(m->Status(), TExerciseState::esDoing) << "nothing scored";
    EXPECT_EQ(m->CurrentDrag(), -1);
    EXPECT_FALSE(m->Arranging());
    EXPECT_EQ(hidden, 1);
}

// The three colours are stored, and no drawing reads them: a check and a
// revealed order draw every line in the list's text colour, as while the
// learner arranges (a host shows the score itself).
TEST_F(Arranger, ChecksDrawEveryLineInTheTextColour)
{
    auto m = Make();
    m->SetTextColor(0x00602010);
    m->SetTextColors(0x00108040, 0x00A00080, 0x000000D0);
    m->SetDataBuffer(QStringLiteral("alpha\nbeta\ngamma\\1,3,2"));
    ASSERT_EQ(Targets(*m), (std::vector<int32_t> { 1, 3, 2 }));
    EXPECT_EQ(m->NormalColor(), TColor(0x00108040));
    EXPECT_EQ(m->AnswerColor(), TColor(0x00A00080));
    EXPECT_EQ(m->WrongColor(), TColor(0x000000D0));
    TBitmap bm(600, 600);
    // Whether row i's text shows the colour (rows are 88 pixels high here).
    const auto shows = [&](int32_t row, TColor colour) {
        bm.Clear(0);
        {
            TBitmapCanvas c(bm);
            EXPECT_TRUE(c.BeginScene());
            m->PaintContent(c, { 0, 0 }, 1, 2);
            c.EndScene();
        }
        for (int32_t y = row * 88; y < row * 88 + 88; ++y)
            for (int32_t x = 40; x < 600; ++x)
                if (bm.Pixel(x, y) == ColorToAlphaColor(colour))
                    return true;
        return false;
    };
    const auto plain = [&](const char* when) {
        for (int32_t row = 0; row < 3; ++row) {
            SCOPED_TRACE(testing::Message() << when << ", row " << row);
            EXPECT_TRUE(shows(row, m->TextColor()));
            EXPECT_FALSE(shows(row, m->NormalColor()));
            EXPECT_FALSE(shows(row, m->WrongColor()));
            EXPECT_FALSE(shows(row, m->AnswerColor()));
        }
    };
    plain("arranging");
    m->Done();
    plain("checked");
    m->Answer();
    plain("answered");
}

// A shuffle (on reading, by ReDo after the answer was shown, or asked for)
// never leaves the lines in the right order while another order exists,
// whatever the random source draws.
TEST_F(Arranger, AShuffleNeverPresentsTheAnswer)
{
    struct TCase {
        const char* Name;
        QString Text;
    };
    const std::vector<TCase> cases {
        { "two lines", QStringLiteral("a\nb") },
        { "three lines", QStringLiteral("a\nb\nc") },
        { "four lines with a target list", QStringLiteral("a\nb\nc\nd\\4,3,2,1") },
        { "a line without a target", QStringLiteral("a\nb\nc\\1,2") },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (uint32_t seed = 1; seed <= 200; ++seed) {
            FRandom.SetSeed(seed);
            auto m = Make(true);
            m->SetDataBuffer(c.Text);
            EXPECT_FALSE(Solved(*m)) << "read, seed " << seed;
            EXPECT_LT(m->Done(), 1.0f);
            m->Answer();
            ASSERT_TRUE(Solved(*m));
            m->ReDo();
            EXPECT_FALSE(Solved(*m)) << "redone, seed " << seed;
            m->Answer();
            m->Shuffle();
            EXPECT_FALSE(Solved(*m)) << "shuffled, seed " << seed;
        }
    }
    // No other order: one line, or lines without targets, stay as they are.
    auto one = Make(true);
    one->SetDataBuffer(QStringLiteral("only"));
    EXPECT_TRUE(Solved(*one));
    EXPECT_EQ(one->Done(), 1.0f);
    auto none = Make(true);
    none->SetDataBuffer(QStringLiteral("a\nb\\0,0"));
    EXPECT_FALSE(Solved(*none));
}

// Done and Answer leave the selection where it was: the selected place
// stays selected (after Answer it holds the line that belongs there).
TEST_F(Arranger, ACheckLeavesTheSelectedLineSelected)
{
    for (const bool answer : { false, true }) {
        SCOPED_TRACE(answer ? "Answer" : "Done");
        auto m = Make();
        m->SetDataBuffer(QStringLiteral("alpha\nbeta\ngamma\\1,3,2"));
        TapRow(*m, 1);
        ASSERT_EQ(m->ItemIndex(), 1);
        if (answer)
            m->Answer();
        else
            m->Done();
        EXPECT_EQ(m->ItemIndex(), 1);
        EXPECT_EQ(m->SelCount(), 1);
    }
}

TEST_F(Arranger, ReDoShufflesAgainAndKeepsTheHints)
{
    auto m = Make(true);
    m->SetDataBuffer(QStringLiteral("a\nb\nc\nd\ne\nf"));
    m->SetItemIndex(0);
    m->Hint();
    m->Done();
    m->ReDo();
    EXPECT_EQ(m->Status(), TExerciseState::esDoing);
    EXPECT_EQ(m->HintCount(), 1);
    EXPECT_TRUE(m->CanHint());
}

TEST_F(Arranger, LinesPastTheLimitAreNotRead)
{
    auto m = Make();
    QStringList lines;
    for (int i = 0; i < TExerciseArrangerModel::kMaxLines + 5; ++i)
        lines << QStringLiteral("l%1").arg(i);
    const QStringList logged = test::LinesOf([&] { m->SetDataBuffer(lines.join(QStringLiteral("\n"))); });
    EXPECT_EQ(m->Count(), TExerciseArrangerModel::kMaxLines);
    EXPECT_EQ(logged.size(), 1);
}

} // namespace
} // namespace mirelo
