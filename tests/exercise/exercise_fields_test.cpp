// Answer fields: checking, revealing, the tick-box press cycles, radio groups,
// the current-field protocol with its input control, and drawing.

#include "exercise/exercise_fields.h"

#include "base/general_types.h"
#include "exercise_test_support.h"
#include "platform/canvas.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace mirelo {
namespace {

using test::kBlue;
using test::kGreen;
using test::kGrey;
using test::kRed;

// A plain editor an owner could place over a field.
class TEditorStub final : public TObject, public IExerciseTextEditor {
public:
    // The flag is what MultiLine reports; TControlOwner passes one flag to every editor it
    // creates, so a test picks one-line or multi-line editors for the whole list.
    explicit TEditorStub(bool multiLine)
        : FMultiLine(multiLine)
    {
    }
    bool MultiLine() const override { return FMultiLine; }
    QString EditorText() const override { return Text; }
    void SetEditorText(const QString& value) override { Text = value; }
    // Public so a test can stand in for typing by writing to it directly, without going through
    // SetEditorText.
    QString Text;

private:
    bool FMultiLine;
};

// Only the text matters here: ControlDestroying reads GetText, and GetBitmap returns null.
class TCanvasControlStub final : public IDibCanvasControl {
public:
    TBitmap* GetBitmap() override { return nullptr; }
    QString GetText() override { return Text; }
    void SetText(const QString& value) override { Text = value; }
    QString Text;
};

TEST(ExerciseFields, GapCheckTable)
{
    struct TCase {
        const char* Answer;
        const char* Text;
        bool Right;
    };
    const std::vector<TCase> cases {
        { "go\\went", "Went.", true },
        { "go\\went", "gone", false },
        { "", "", true },
        { "", "x", false },
        { "go", "", false },
        { "go\\", "go", true }, // a trailing "\" adds no empty alternative
        { "go\\\\went", "went", true }, // an empty alternative in between matches nothing
        { "\\go", "go", true },
        { "I'm late", "i am late", true },
        { "Vi\xE1\xBB\x87t Nam", "vie\xCC\x82\xCC\xA3t nam", true },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Answer << " / " << c.Text);
        TExerciseEdit gap({ 0, 0, 50, 20 });
        gap.SetAnswer(QString::fromUtf8(c.Answer));
        gap.SetText(QString::fromUtf8(c.Text));
        EXPECT_EQ(gap.Check(), c.Right);
        EXPECT_EQ(gap.Status(), c.Right ? TExerciseStatus::exNormal : TExerciseStatus::exWrong);
        EXPECT_EQ(gap.Color(), c.Right ? gap.NormalColor() : gap.WrongColor());
        EXPECT_TRUE(gap.ReadOnly()) << "checked fields are read-only either way";
    }
}

// The exact colour values pin the defaults of NormalColor, WrongColor and the answered colour.
TEST(ExerciseFields, StatusSetsColourAndReadOnly)
{
    TExerciseEdit gap({ 0, 0, 50, 20 });
    EXPECT_EQ(gap.Color(), TColor(0x02945000));
    // ReadOnly is set before exWrong so the check after it shows that exWrong keeps the flag as it
    // was, while exNormal clears it and exAnswered sets it.
    gap.SetReadOnly(true);
    gap.SetStatus(TExerciseStatus::exWrong);
    EXPECT_EQ(gap.Color(), TColor(0x020000D0));
    EXPECT_TRUE(gap.ReadOnly()) << "exWrong leaves ReadOnly";
    gap.SetStatus(TExerciseStatus::exNormal);
    EXPECT_FALSE(gap.ReadOnly());
    gap.SetStatus(TExerciseStatus::exAnswered);
    EXPECT_EQ(gap.Color(), TColor(0x028000A6));
    EXPECT_TRUE(gap.ReadOnly());
}

// DoAnswer shows the first non-empty alternative, so the leading backslash in the third case is
// skipped and "go" is shown. Mark drops to 0 on a reveal and Reset puts it back to 1.
TEST(ExerciseFields, DoAnswerShowsTheFirstAlternativeAndResetUndoesIt)
{
    struct TCase {
        const char* Answer;
        const char* Shown;
    };
    for (const TCase& c : std::vector<TCase> { { "go\\went", "go" }, { "went", "went" }, { "\\go\\went", "go" } }) {
        SCOPED_TRACE(c.Answer);
        TExerciseEdit gap({ 0, 0, 50, 20 });
        gap.SetAnswer(QString::fromUtf8(c.Answer));
        gap.DoAnswer();
        EXPECT_EQ(gap.Text(), QString::fromUtf8(c.Shown));
        EXPECT_EQ(gap.Mark(), 0);
        EXPECT_EQ(gap.Status(), TExerciseStatus::exAnswered);
        EXPECT_TRUE(gap.ReadOnly());
        gap.Reset();
        EXPECT_EQ(gap.Text(), QString());
        EXPECT_EQ(gap.Mark(), 1);
        EXPECT_EQ(gap.Status(), TExerciseStatus::exNormal);
        EXPECT_FALSE(gap.ReadOnly());
    }
    // With no answer set, DoAnswer keeps the typed text, the mark and the status as they were.
    TExerciseEdit empty({ 0, 0, 50, 20 });
    empty.SetText(QStringLiteral("typed"));
    empty.DoAnswer();
    EXPECT_EQ(empty.Text(), QStringLiteral("typed")) << "no answer: nothing changes";
    EXPECT_EQ(empty.Mark(), 1);
    EXPECT_EQ(empty.Status(), TExerciseStatus::exNormal);
}

// A new choice list starts with the answer "0" and asks for an input control and formatted text.
TEST(ExerciseFields, ChoiceListTakesItsItemsAndTheAccentedAnswer)
{
    TExerciseList list({ 0, 0, 80, 20 });
    EXPECT_EQ(list.Answer(), QStringLiteral("0"));
    EXPECT_TRUE(list.UseFormatText());
    EXPECT_TRUE(list.RequireControl());
    // Items are split on backslashes, and the doubled backslash before "green" yields no empty
    // item.
    list.SetItemText(QStringLiteral("red\\`blue\\\\green\\`violet"));
    // only the first accented item loses its accent and becomes the answer
    EXPECT_EQ(list.Items(), (QStringList { "red", "blue", "green", "`violet" }));
    EXPECT_EQ(list.Answer(), QStringLiteral("blue"));
    // A second call appends its items, so the count goes from 4 to 5.
    list.SetItemText(QStringLiteral("more"));
    EXPECT_EQ(list.Items().size(), 5) << "appends";

    // Unlike a gap, a choice list compares exactly, so a difference in case alone makes the answer
    // wrong.
    list.SetText(QStringLiteral("Blue"));
    EXPECT_FALSE(list.Check()) << "exact comparison";
    EXPECT_EQ(list.Status(), TExerciseStatus::exWrong);
    // Reset returns the list to exNormal before the second attempt.
    list.Reset();
    list.SetText(QStringLiteral("blue"));
    EXPECT_TRUE(list.Check());

    list.Reset();
    list.DoAnswer();
    EXPECT_EQ(list.Text(), QStringLiteral("blue"));
    EXPECT_EQ(list.Status(), TExerciseStatus::exAnswered);

    // Only an accented item replaces the default answer "0".
    TExerciseList plain({ 0, 0, 80, 20 });
    plain.SetItemText(QStringLiteral("a\\b"));
    EXPECT_EQ(plain.Answer(), QStringLiteral("0")) << "without an accent the answer stays";
}

// Presses in the middle of a box.
void Press(TExerciseCheck& box, int times)
{
    // The press lands in the centre of the region; for the 10 x 10 boxes used here that is (5, 5).
    const TRectF& r = box.Region();
    for (int i = 0; i < times; ++i)
        box.MouseDown(0, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

// The answer is parsed as a number, and text that is not a number counts as 0. cmNormal goes from
// empty to ticked (1), then alternates crossed (2) and ticked, so it never returns to 0.
// cmThreeState cycles 1, 2, 0. cmOption becomes 1 and stays there. For an option, the answer "2"
// means the box must stay unchosen.
TEST(ExerciseFields, TickBoxPressCyclesAndCheckTable)
{
    struct TCase {
        TExerciseCheckMode Mode;
        const char* Answer;
        int Presses;
        uint8_t Value;
        bool Right;
    };
    using M = TExerciseCheckMode;
    const std::vector<TCase> cases {
        { M::cmNormal, "1", 1, 1, true },
        { M::cmNormal, "2", 2, 2, true },
        { M::cmNormal, "1", 3, 1, true }, // ticked, crossed, ticked
        { M::cmNormal, "0", 0, 0, false }, // never right: a touched box is never empty again
        { M::cmNormal, "0", 2, 2, false },
        { M::cmNormal, "x", 1, 1, false }, // not a number: 0
        { M::cmThreeState, "0", 3, 0, true }, // ticked, crossed, empty
        { M::cmThreeState, "2", 2, 2, true },
        { M::cmThreeState, "1", 4, 1, true },
        { M::cmOption, "2", 0, 0, true }, // must not be chosen and was not
        { M::cmOption, "2", 1, 1, false },
        { M::cmOption, "1", 1, 1, true },
        { M::cmOption, "1", 0, 0, false },
        { M::cmOption, "0", 1, 1, false },
        { M::cmOption, "1", 3, 1, true }, // options stay chosen
    };
    // A fresh box for each case. Check must leave it read-only, and a later press must neither
    // report a change nor alter CheckValue.
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.Mode) << " answer " << c.Answer << " presses " << c.Presses);
        TExerciseCheck box({ 0, 0, 10, 10 });
        // Tick boxes are operated by presses alone, so the list never asks the owner for a control
        // for them.
        EXPECT_FALSE(box.RequireControl());
        box.SetMode(c.Mode);
        box.SetAnswer(QString::fromUtf8(c.Answer));
        Press(box, c.Presses);
        EXPECT_EQ(box.CheckValue(), c.Value);
        EXPECT_EQ(box.Check(), c.Right);
        EXPECT_TRUE(box.ReadOnly());
        // checked boxes no longer change
        EXPECT_FALSE(box.MouseDown(0, 5, 5));
        EXPECT_EQ(box.CheckValue(), c.Value);
    }
}

TEST(ExerciseFields, TickBoxShowsItsRepairBoxOnlyWhileCrossed)
{
    TExerciseCheck box({ 0, 0, 10, 10 });
    TExerciseEdit repair({ 20, 0, 80, 10 });
    box.RepairBox = &repair;
    // Text put in before the first press shows that ticking empties the correction box as well as
    // hiding it.
    repair.SetText(QStringLiteral("fixed"));
    Press(box, 1);
    EXPECT_FALSE(repair.Visible());
    EXPECT_EQ(repair.Text(), QString()) << "ticking clears the correction";
    Press(box, 1);
    EXPECT_TRUE(repair.Visible());
    // Text typed while crossed; ticking again hides the box once more.
    repair.SetText(QStringLiteral("correction"));
    Press(box, 1);
    EXPECT_FALSE(repair.Visible());

    // DoAnswer sets the answered value, 2, so the repair box shows as it does for a crossed press.
    // Reset then clears the value, hides the box and makes it editable again.
    box.SetAnswer(QStringLiteral("2"));
    box.DoAnswer();
    EXPECT_EQ(box.CheckValue(), 2);
    EXPECT_TRUE(repair.Visible());
    EXPECT_EQ(box.Mark(), 0);
    EXPECT_EQ(box.Status(), TExerciseStatus::exAnswered);
    box.Reset();
    EXPECT_EQ(box.CheckValue(), 0);
    EXPECT_FALSE(repair.Visible());
    EXPECT_FALSE(box.ReadOnly());
    EXPECT_EQ(box.Mark(), 1);
}

// Three options: two in group 7 and one in group 8. Add takes ownership and returns the stored
// pointer.
TEST(ExerciseFields, OptionBoxesOfAGroupActAsRadioButtons)
{
    TExerciseEditList list;
    const auto option = [&](float x, int32_t group) {
        auto box = std::make_unique<TExerciseCheck>(TRectF { x, 0, x + 10, 10 });
        box->SetMode(TExerciseCheckMode::cmOption);
        box->SetGroupID(group);
        return static_cast<TExerciseCheck*>(list.Add(std::move(box)));
    };
    TExerciseCheck* first = option(0, 7);
    TExerciseCheck* second = option(20, 7);
    TExerciseCheck* other = option(40, 8);
    // Set before OnRepaint is hooked, so it does not add to the repaint count.
    other->SetCheckValue(1);
    int repaints = 0;
    // Each press that changes a box repaints once through the list, which gives 2 for the two
    // presses below.
    list.OnRepaint = [&](TObject* Sender) {
        EXPECT_EQ(Sender, &list);
        ++repaints;
    };

    // (5, 5) hits the first box and (25, 5) the second, since the boxes sit 20 units apart.
    EXPECT_TRUE(list.MouseDown(0, 5, 5));
    EXPECT_EQ(first->CheckValue(), 1);
    EXPECT_TRUE(list.MouseDown(0, 25, 5));
    EXPECT_EQ(first->CheckValue(), 0);
    EXPECT_EQ(second->CheckValue(), 1);
    EXPECT_EQ(other->CheckValue(), 1) << "another group is not touched";
    EXPECT_EQ(repaints, 2);
    EXPECT_EQ(list.ActiveItem(), nullptr);
    list.MouseUp(0, 25, 5);
    EXPECT_EQ(list.ActiveItem(), nullptr) << "a tick box never opens an input control";
}

// Records the list's control events and places editors over the fields.
struct TControlOwner {
    explicit TControlOwner(TExerciseEditList& list, bool multiLine = false)
    {
        // Logs the event with the field's Tag, then attaches a new stub editor of the chosen kind.
        list.OnCreateControl = [this, &list, multiLine](TObject* Sender, TExerciseCommonEdit* item) {
            EXPECT_EQ(Sender, &list);
            Events.push_back(QStringLiteral("create %1").arg(item->Tag));
            Editors.push_back(std::make_unique<TEditorStub>(multiLine));
            item->SetControl(Editors.back().get());
        };
        // Detaches the editor from the field. The stub stays alive in Editors.
        list.OnDeleteControl = [this, &list](TObject* Sender, TExerciseCommonEdit* item) {
            EXPECT_EQ(Sender, &list);
            Events.push_back(QStringLiteral("delete %1").arg(item->Tag));
            item->SetControl(nullptr);
        };
    }
    // Precondition: at least one control has been created.
    TEditorStub& Last() { return *Editors.back(); }
    QStringList Events;
    std::vector<std::unique_ptr<TEditorStub>> Editors;
};

// Gaps are 30 x 20 units at x. The Tag names the gap in the owner's event log.
TExerciseCommonEdit* AddGap(TExerciseEditList& list, float x, intptr_t tag, bool readOnly = false)
{
    auto gap = std::make_unique<TExerciseEdit>(TRectF { x, 0, x + 30, 20 });
    gap->Tag = tag;
    gap->SetReadOnly(readOnly);
    return list.Add(std::move(gap));
}

// The press only arms the field, the release on the same field opens its control, and moving to
// another field or pressing outside every field closes the current control.
TEST(ExerciseFields, CurrentFieldGetsAnInputControlAndGivesItsTextBack)
{
    TExerciseEditList list;
    TControlOwner owner(list);
    TExerciseCommonEdit* first = AddGap(list, 0, 1);
    TExerciseCommonEdit* second = AddGap(list, 40, 2);
    first->SetText(QStringLiteral("hello"));

    // press and release on the gap
    EXPECT_TRUE(list.MouseDown(0, 10, 10));
    EXPECT_TRUE(owner.Events.isEmpty()) << "the press only arms";
    EXPECT_TRUE(list.MouseUp(0, 12, 10));
    EXPECT_EQ(owner.Events, QStringList { "create 1" });
    EXPECT_EQ(list.ActiveItem(), first);
    EXPECT_EQ(owner.Last().Text, QStringLiteral("hello")) << "the control takes the field's text";

    // typing happens in the control; the field follows when the control goes
    owner.Last().Text = QStringLiteral("hello world");
    // SetText on a field with a one-line editor writes through to the editor, which replaces the
    // text typed above.
    first->SetText(QStringLiteral("set by code"));
    EXPECT_EQ(owner.Last().Text, QStringLiteral("set by code")) << "a one-line editor follows Text";
    owner.Last().Text = QStringLiteral("typed");

    // a press on the other gap closes the first control and opens one there
    list.MouseDown(0, 50, 10);
    list.MouseUp(0, 50, 10);
    EXPECT_EQ(owner.Events, (QStringList { "create 1", "delete 1", "create 2" }));
    EXPECT_EQ(first->Text(), QStringLiteral("typed"));
    EXPECT_EQ(first->Control(), nullptr);
    EXPECT_EQ(list.ActiveItem(), second);

    // a press outside every field closes it
    EXPECT_FALSE(list.MouseDown(0, 200, 10));
    EXPECT_EQ(owner.Events.last(), QStringLiteral("delete 2"));
    EXPECT_EQ(list.ActiveItem(), nullptr);
    EXPECT_FALSE(list.MouseUp(0, 200, 10));
}

// The fixture provides SynthCanvas and the test font that measuring needs.
class ExerciseFieldsWithFont : public test::ExerciseTest {};

// A read-only one-line gap opens a control only when its measured text is wider than the gap.
TEST_F(ExerciseFieldsWithFont, ReadOnlyGapsOpenAControlOnlyWhenTheirTextDoesNotFit)
{
    TExerciseEditList list;
    TControlOwner owner(list);
    TExerciseCommonEdit* gap = AddGap(list, 0, 1, true);
    gap->SetText(QStringLiteral("ok"));
    EXPECT_FALSE(list.MouseDown(0, 10, 10));
    EXPECT_FALSE(list.MouseUp(0, 10, 10));
    EXPECT_TRUE(owner.Events.isEmpty());

    // drawn wider than its 30 units: the text needs scrolling
    const auto canvas = SynthCanvas();
    gap->SetText(QStringLiteral("a much longer answer"));
    // TextWidth is read after DrawContent, which measures the 20-letter text as wider than the
    // 30-unit gap.
    gap->DrawContent(*canvas, {});
    EXPECT_GT(gap->TextWidth(), 30);
    EXPECT_TRUE(gap->NeedScrolling());
    EXPECT_TRUE(list.MouseDown(0, 10, 10));
    EXPECT_TRUE(list.MouseUp(0, 10, 10));
    EXPECT_EQ(owner.Events, QStringList { "create 1" }) << "one-line gaps open even when read-only";

    // a read-only choice list does not
    TExerciseEditList lists;
    TControlOwner listOwner(lists);
    auto choice = std::make_unique<TExerciseList>(TRectF { 0, 0, 30, 20 });
    choice->SetReadOnly(true);
    lists.Add(std::move(choice));
    // SetCurrent on a read-only choice list raises no create event, even though choice lists
    // require a control.
    lists.SetCurrent(lists.GetItems(0));
    EXPECT_TRUE(listOwner.Events.isEmpty());
}

// DoHint works only on the current field. It replaces whatever is in the editor with the first
// alternative and closes the control.
TEST(ExerciseFields, FieldHintRevealsTheCurrentFieldAndClosesItsControl)
{
    TExerciseEditList list;
    TControlOwner owner(list);
    TExerciseCommonEdit* gap = AddGap(list, 0, 1);
    gap->SetAnswer(QStringLiteral("went\\gone"));
    EXPECT_FALSE(list.DoHint()) << "no current field";
    list.SetCurrent(gap);
    // Set after SetCurrent so the text is in the open editor, where DoHint must overwrite it.
    owner.Last().Text = QStringLiteral("wnet");
    EXPECT_TRUE(list.DoHint());
    EXPECT_EQ(gap->Text(), QStringLiteral("went"));
    EXPECT_EQ(gap->Status(), TExerciseStatus::exAnswered);
    EXPECT_EQ(list.ActiveItem(), nullptr);
    EXPECT_EQ(owner.Events, (QStringList { "create 1", "delete 1" }));
}

// A multi-line editor takes the field's text when it opens, but later SetText calls do not reach
// it. Closing it still copies its text back, line breaks included.
TEST(ExerciseFields, MemoEditorsHandBackTheirTextButDoNotFollowText)
{
    TExerciseEditList list;
    TControlOwner owner(list, true);
    auto memo = std::make_unique<TExerciseMultilineEdit>(TRectF { 0, 0, 100, 60 });
    memo->Tag = 9;
    TExerciseCommonEdit* field = list.Add(std::move(memo));
    field->SetText(QStringLiteral("line one"));
    list.SetCurrent(field);
    EXPECT_EQ(owner.Last().Text, QStringLiteral("line one"));
    field->SetText(QStringLiteral("changed by code"));
    EXPECT_EQ(owner.Last().Text, QStringLiteral("line one"));
    owner.Last().Text = QStringLiteral("line one\r\nline two");
    list.DestroyCurrentControl();
    EXPECT_EQ(field->Text(), QStringLiteral("line one\r\nline two"));

    // ControlDestroying can also be given a drawn canvas control, and takes that control's
    // GetText.
    TCanvasControlStub canvasControl;
    canvasControl.Text = QStringLiteral("from a drawn edit");
    field->ControlDestroying(&canvasControl);
    EXPECT_EQ(field->Text(), QStringLiteral("from a drawn edit"));
    // With null there is nothing to read, so the text stays.
    field->ControlDestroying(nullptr);
    EXPECT_EQ(field->Text(), QStringLiteral("from a drawn edit"));
}

// Clear raises OnDeleteControl for every field, in the order they were added, even when no control
// is open. It then empties the list.
TEST(ExerciseFields, ClearTellsTheOwnerOfEveryFieldInOrder)
{
    TExerciseEditList list;
    TControlOwner owner(list);
    for (intptr_t i = 1; i <= 3; ++i)
        AddGap(list, float(i) * 40, i);
    list.Clear();
    EXPECT_EQ(owner.Events, (QStringList { "delete 1", "delete 2", "delete 3" }));
    EXPECT_EQ(list.Count(), 0);
    // Out-of-range indexes, including negative ones, give null rather than failing.
    EXPECT_EQ(list.GetItems(0), nullptr);
    EXPECT_EQ(list.GetItems(-1), nullptr);
}

// Canvas coordinates are units times 2, so the 200 x 120 pixel canvas covers 100 x 60 units.
class ExerciseFieldDrawing : public test::ExerciseTest {
protected:
    // A canvas of 100 x 60 units (scale 2), cleared.
    void SetUp() override
    {
        test::ExerciseTest::SetUp();
        FCanvas = SynthCanvas(200, 120);
        ASSERT_TRUE(FCanvas->BeginScene());
        FCanvas->Clear();
    }
    void TearDown() override
    {
        // The canvas is released before the base TearDown runs.
        FCanvas.reset();
        test::ExerciseTest::TearDown();
    }
    // The scene is ended to read a pixel and then begun again, so a test can keep drawing. Unit
    // coordinates are doubled and truncated: At(7.5, 3) reads pixel (15, 6).
    uint32_t At(float x, float y)
    {
        FCanvas->EndScene();
        const uint32_t p = FCanvas->Bitmap()->Pixel(int32_t(x * 2), int32_t(y * 2));
        FCanvas->BeginScene();
        return p;
    }
    // True when some pixel inside the unit rectangle has colour c, and no
    // pixel outside it is drawn.
    bool InkOnlyInside(const TRectF& r, uint32_t c)
    {
        FCanvas->EndScene();
        const TBitmap& bm = *FCanvas->Bitmap();
        bool found = false;
        bool outside = false;
        for (int32_t y = 0; y < bm.Height(); ++y)
            for (int32_t x = 0; x < bm.Width(); ++x) {
                const uint32_t p = bm.Pixel(x, y);
                const bool in = x >= r.Left * 2 && x < r.Right * 2 && y >= r.Top * 2 && y < r.Bottom * 2;
                if (in && p == c)
                    found = true;
                if (!in && p != 0)
                    outside = true;
            }
        FCanvas->BeginScene();
        return found && !outside;
    }
    std::unique_ptr<TDibCanvas> FCanvas;
};

// The strip holds four 10-unit frames: grey, green, blue and red. The 20-unit box at 10..30 draws
// one frame centred at 15..25, which is why (14, 20) stays blank.
TEST_F(ExerciseFieldDrawing, TickBoxDrawsItsFrameAndTheWrongMark)
{
    const auto strip = test::SolidStrip(10, { kGrey, kGreen, kBlue, kRed });
    TExerciseCheck box({ 10, 10, 30, 30 });
    box.SetCheckBitmap(strip.get());
    box.SetAnswer(QStringLiteral("2"));
    box.DrawContent(*FCanvas, {});
    EXPECT_EQ(At(20, 20), kGrey) << "empty, centred";
    EXPECT_EQ(At(14, 20), 0u) << "10 units wide in a 20-unit box";
    Press(box, 1);
    box.DrawContent(*FCanvas, {});
    EXPECT_EQ(At(20, 20), kGreen) << "ticked";
    Press(box, 1);
    box.DrawContent(*FCanvas, {});
    EXPECT_EQ(At(20, 20), kBlue) << "crossed";
    Press(box, 1);
    // Three presses leave the box ticked (1) while the answer is 2, so Check marks it wrong.
    box.Check(); // ticked, but the answer is crossed
    box.DrawContent(*FCanvas, {});
    EXPECT_EQ(At(20, 20), kRed) << "the wrong mark of the normal mode";

    // scrolled content: the origin moves the box
    FCanvas->Clear();
    // The origin is subtracted, so the picture moves from 15..25 to 10..20. (15, 15) is now inside
    // it and (24, 24) outside.
    box.DrawContent(*FCanvas, { 5, 5 });
    EXPECT_EQ(At(15, 15), kRed);
    EXPECT_EQ(At(24, 24), 0u);
}

// An option whose answer is 2 must stay unchosen. Pressing it makes it wrong, and for options the
// wrong mark is frame 2 (blue) rather than the red frame.
TEST_F(ExerciseFieldDrawing, OptionBoxWrongMarkAndPictureFittedToALowBox)
{
    const auto strip = test::SolidStrip(10, { kGrey, kGreen, kBlue, kRed });
    TExerciseCheck option({ 0, 0, 20, 6 });
    option.SetMode(TExerciseCheckMode::cmOption);
    option.SetCheckBitmap(strip.get());
    option.SetAnswer(QStringLiteral("2"));
    Press(option, 1);
    option.Check();
    option.DrawContent(*FCanvas, {});
    EXPECT_EQ(At(10, 3), kBlue) << "frame 2 marks a wrong option";
    // the 10-unit picture shrinks to the 6-unit height: 6 x 6 centred
    EXPECT_EQ(At(7.5f, 3), kBlue);
    EXPECT_EQ(At(6.5f, 3), 0u);

    TExerciseCheck bare({ 40, 0, 60, 20 });
    bare.DrawContent(*FCanvas, {}); // no picture: nothing, no crash
    EXPECT_EQ(At(50, 10), 0u);
}

// The gap spans 30 units while 16 letters need 48. The colours are converted with
// ColorToAlphaColor so they can be compared with canvas pixels.
TEST_F(ExerciseFieldDrawing, GapTextIsDrawnInItsColourAndClippedToItsRegion)
{
    TExerciseEdit gap({ 10, 10, 40, 30 });
    gap.SetText(QStringLiteral("abcdefghijklmnop")); // 48 units: wider than the gap
    gap.DrawContent(*FCanvas, {});
    EXPECT_TRUE(InkOnlyInside({ 10, 10, 40, 30 }, ColorToAlphaColor(gap.NormalColor())));
    EXPECT_EQ(gap.TextWidth(), 16 * test::kLetter);

    FCanvas->Clear();
    gap.SetStatus(TExerciseStatus::exWrong);
    gap.DrawContent(*FCanvas, {});
    EXPECT_TRUE(InkOnlyInside({ 10, 10, 40, 30 }, ColorToAlphaColor(gap.WrongColor())));

    // nothing while a control is placed over it
    FCanvas->Clear();
    // Attaching an editor makes DrawContent draw nothing, so the canvas stays equal to a blank
    // bitmap of the same size.
    TEditorStub editor(false);
    gap.SetControl(&editor);
    gap.DrawContent(*FCanvas, {});
    FCanvas->EndScene();
    EXPECT_TRUE(FCanvas->Bitmap()->SamePixels(TBitmap(200, 120)));
    FCanvas->BeginScene();
}

TEST_F(ExerciseFieldDrawing, GapAlignmentAndOneCharacterMode)
{
    struct TCase {
        TTextAlign Align;
        float Left; // where "ab" (6 units) starts in the 10..40 gap
    };
    // "ab" is 6 units wide in the 30-unit gap: leading starts at 10, centred at 10 + (30 - 6) / 2
    // = 22, and trailing at 40 - 6 = 34.
    for (const TCase& c : { TCase { TTextAlign::Leading, 10 }, TCase { TTextAlign::Center, 22 },
             TCase { TTextAlign::Trailing, 34 } }) {
        FCanvas->Clear();
        TExerciseEdit gap({ 10, 10, 40, 30 });
        gap.SetAlignment(c.Align);
        gap.SetText(QStringLiteral("ab"));
        gap.DrawContent(*FCanvas, {});
        EXPECT_TRUE(InkOnlyInside({ c.Left, 10, c.Left + 6, 30 }, ColorToAlphaColor(gap.NormalColor())))
            << int(c.Align);
    }
    FCanvas->Clear();
    TExerciseEdit one({ 10, 10, 40, 30 });
    // In one-character mode TextWidth stays 0, and a single 3-unit letter is centred on x 25, at
    // 23.5..26.5.
    one.SetOneChar(true);
    one.SetText(QStringLiteral("xyz"));
    one.DrawContent(*FCanvas, {});
    EXPECT_EQ(one.TextWidth(), 0);
    // one letter (3 units) in the middle of the gap
    EXPECT_TRUE(InkOnlyInside({ 23.5f, 10, 26.5f, 30 }, ColorToAlphaColor(one.NormalColor())));
}

// An empty gap with dots draws only the rule and no text.
TEST_F(ExerciseFieldDrawing, DottedRuleUnderTheGap)
{
    TExerciseEdit gap({ 10, 0, 40, 20 });
    gap.SetDrawDots(true);
    gap.DrawContent(*FCanvas, {});
    FCanvas->EndScene();
    const TBitmap& bm = *FCanvas->Bitmap();
    // y = top * 2 + 2 + baseline (22 pixels) + 4: one row of dots, half opaque
    int32_t dotted = 0;
    for (int32_t x = 0; x < bm.Width(); ++x)
        if (AlphaOf(bm.Pixel(x, 28)) > 0 || AlphaOf(bm.Pixel(x, 27)) > 0)
            ++dotted;
    EXPECT_GT(dotted, 10);
    // The gap is 60 pixels wide, so fewer than 60 marked columns means there are spaces between
    // the dots.
    EXPECT_LT(dotted, 60) << "dots, not a solid line";
    // Row 10 lies above the rule and must stay blank, since the gap has no text.
    for (int32_t x = 0; x < bm.Width(); ++x)
        EXPECT_EQ(bm.Pixel(x, 10), 0u);
    FCanvas->BeginScene();
}

// The list is 70 x 30 units. The arrow is right-aligned, so all of its ink must fall in pixel
// columns 110..160.
TEST_F(ExerciseFieldDrawing, ChoiceListDrawsItsDropDownArrowAtTheRight)
{
    TExerciseList list({ 10, 10, 80, 40 });
    list.DrawContent(*FCanvas, {});
    // the 25 x 25 unit arrow, right-aligned and centred: x 55..80, y 12.5..37.5
    FCanvas->EndScene();
    const TBitmap& bm = *FCanvas->Bitmap();
    int32_t inside = 0;
    for (int32_t y = 0; y < bm.Height(); ++y)
        for (int32_t x = 0; x < bm.Width(); ++x)
            if (AlphaOf(bm.Pixel(x, y)) > 0) {
                EXPECT_GE(x, 110);
                EXPECT_LT(x, 160);
                ++inside;
            }
    EXPECT_GT(inside, 100);
    FCanvas->BeginScene();
}

} // namespace
} // namespace mirelo
