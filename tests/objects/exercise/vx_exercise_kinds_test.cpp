// The self-contained exercise kinds: list box (39), arranger (49), tracker
// (34), multiple choice (50), checker (51), multi-checker (52) and connector
// (53). Each round-trips through its record byte for byte; the codes, the
// read defaults and the behaviour tables of each kind follow.

#include "exercise_kinds_fixture.h"

#include "document/wave_items.h"
#include "engine/property_codes.h"
#include "exercise/exer_arranger.h"
#include "exercise/exer_checker.h"
#include "exercise/exer_list.h"
#include "exercise/exer_matcher.h"
#include "exercise/exer_multi_checks.h"
#include "exercise/exer_qas.h"
#include "exercise/tracker.h"
#include "exercise/tracker_builders.h"
#include "graphics/vx_context.h"
#include "objects/exercise/vx_arranger.h"
#include "objects/exercise/vx_checker.h"
#include "objects/exercise/vx_connector.h"
#include "objects/exercise/vx_exer_qa.h"
#include "objects/exercise/vx_listbox.h"
#include "objects/exercise/vx_multi_checker.h"
#include "objects/exercise/vx_tracker.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/control.h"
#include "script/handle_table.h"
#include "script/scene_script_state.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mirelo {
namespace {

// Drives each exercise kind through the ExerciseKindsTest fixture. Objects are either built
// standalone or placed in the fixture's Scene with Add. They are then worked through property
// codes with the Write, Number and Text helpers, through key, mouse and wheel calls, or through
// the scene's list commands, and the results are read back from each kind's model. The record test
// serialises an object with RecordOf, rebuilds it with ReadBack and compares the bytes of a second
// record. kEsc is the escape character, which the text-form setter turns into CR LF line breaks,
// as the Text property expectations show.
const QString kEsc = QString(QChar(27));

using testing::ExerciseKindsTest;
using testing::Number;
using testing::Text;
using testing::Write;

// ---- Records ----

TEST_F(ExerciseKindsTest, EveryKindRoundTripsThroughItsRecordByteForByte)
{
    // One factory per kind. Each sets a few non-default values so the record carries more than
    // defaults. The tracker's factory fills its data from a model built by TrackerWithItems.
    const std::vector<std::function<std::unique_ptr<TVXObjBase>()>> makers = {
        [] {
            auto o = std::make_unique<TVXObjListBox>();
            o->SetText(QStringLiteral("one\r\ntwo\r\nthree"));
            o->SetValue(pcIndent, 12, {}, nullptr);
            o->SetValue(pcColSpacing, 20, {}, nullptr);
            o->SetAlignment(2);
            return std::unique_ptr<TVXObjBase>(std::move(o));
        },
        [] {
            auto o = std::make_unique<TVXObjArranger>();
            // Shuffle is turned off before the lines are set, so the lines keep their given order.
            o->Arranger().SetAutoShuffle(false);
            o->SetDataText(QStringLiteral("a\r\nb\r\nc"));
            o->SetValue(pcStartNumber, 3, {}, nullptr);
            return std::unique_ptr<TVXObjBase>(std::move(o));
        },
        [] {
            auto o = std::make_unique<TVXObjExerQA>();
            // A question, a backslash, the number of the right answer, a backslash, the answers
            // one per line, then a closing backslash.
            o->SetDataText(QStringLiteral("Where do fish live?\\2\\in trees\r\nin water\\"));
            o->SetValue(pcNumberWidth, 30, {}, nullptr);
            return std::unique_ptr<TVXObjBase>(std::move(o));
        },
        [] {
            auto o = std::make_unique<TVXObjChecker>();
            // Each line is a status digit, a backslash and a sentence.
            o->SetDataText(QStringLiteral("1\\Fish swim.\r\n2\\Stones fly."));
            o->SetThreeStates(true);
            return std::unique_ptr<TVXObjBase>(std::move(o));
        },
        [] {
            auto o = std::make_unique<TVXObjMultiChecker>();
            // A header line of tab-separated column titles, then rows whose prefix before the
            // backslash has one digit per box column.
            o->SetDataText(QStringLiteral("Sentence\tTrue\tFalse\r\n10\\The sun is hot."));
            o->SetCheckMode(0);
            o->SetHeaderFontSize(15.5f);
            return std::unique_ptr<TVXObjBase>(std::move(o));
        },
        [] {
            auto o = std::make_unique<TVXObjConnector>();
            o->SetDataText(QStringLiteral("cat\r\ndog\\\r\n2,1\r\ncon chó\r\ncon mèo"));
            o->SetValue(pcFixLeft, 90, {}, nullptr);
            return std::unique_ptr<TVXObjBase>(std::move(o));
        },
        [] {
            auto o = std::make_unique<TVXObjTracker>();
            // A 200 by 120 model with one region at 0,0 to 20,10 whose text is 12.
            auto model = test::TrackerWithItems(200, 120, {{{0, 0, 20, 10}, QStringLiteral("12")}});
            o->SetDataBuffer(model->GetDataBuffer(100));
            o->SetUseFrameRegion(true);
            return std::unique_ptr<TVXObjBase>(std::move(o));
        },
    };
    for (const auto& make : makers) {
        std::unique_ptr<TVXObjBase> made = make();
        // Every object gets the same size before it joins the scene, so its layout depends only on
        // the kind's own settings.
        made->SetSize(200, 120);
        // In the scene, as the read-back one is: the scene's mark pictures
        // fit the layout settings that depend on them (a choice question's
        // indent, a checker's box).
        TVXObjBase* obj = Scene.AddObject(std::move(made));
        // Only exercise kinds have content to refresh. The refresh happens before RecordOf, so the
        // layout values in the record are already computed.
        if (auto* exercise = dynamic_cast<TVXObjExercise*>(obj))
            exercise->RefreshContent();
        const QByteArray record = testing::RecordOf(*obj);
        std::unique_ptr<TVXObjBase> back = ReadBack(record);
        // This stops the test on a refused record, because the next lines dereference back. The
        // style is streamed to name the failing kind.
        ASSERT_NE(back, nullptr) << obj->Style();
        EXPECT_EQ(back->Style(), obj->Style());
        // Any field that is lost or defaulted on reading shows up as a byte difference between the
        // two records.
        EXPECT_EQ(testing::RecordOf(*back), record) << "kind " << obj->Style();
    }
}

// ---- List box ----

TEST_F(ExerciseKindsTest, ListBoxTextLineAndCodes)
{
    TVXObjListBox list;
    list.SetPropertyFromText(QStringLiteral("Text"), "one" + kEsc + "two" + kEsc + "three");
    // Non-numeric values fall back to defaults: column spacing 8 and indent 0, as the expectations
    // below pin.
    list.SetPropertyFromText(QStringLiteral("ColSpacing"), QStringLiteral("x"));
    list.SetPropertyFromText(QStringLiteral("Indent"), QStringLiteral("x"));
    EXPECT_EQ(list.FInitText, QStringLiteral("one\r\ntwo\r\nthree"));
    EXPECT_EQ(list.List().ColumnSpacing(), 8);
    EXPECT_EQ(list.List().Indent(), 0);

    TVXObjListBox* lb = Add<TVXObjListBox>();
    Write(*lb, pcDataText, 0, QStringLiteral("a\r\nb\r\nc"));
    // Three CR LF separated lines give three items.
    EXPECT_EQ(Number(*lb, pcCount), 3);
    // A blank text keeps the items.
    Write(*lb, pcDataText, 0, QStringLiteral("   "));
    EXPECT_EQ(Number(*lb, pcCount), 3);
    // No current item: ItemEnable reads 1, ItemIcon -1.
    EXPECT_EQ(Number(*lb, pcItemEnable), 1);
    EXPECT_EQ(Number(*lb, pcItemIcon), -1);
    // Index 2 makes the third item current, so the item-level codes below act on it.
    Write(*lb, pcIndex, 2);
    Write(*lb, pcItemIcon, 5);
    EXPECT_EQ(Number(*lb, pcItemIcon), 5);
    // The current-item code writes through to the same item that the direct getter reads at index
    // 2.
    EXPECT_EQ(lb->GetItemIconIndex(2), 5);
    EXPECT_EQ(Number(*lb, pcItemTrailIcon), -1);
    Write(*lb, pcItemTrailIcon, 3);
    EXPECT_EQ(Scene.GetItemTrailIcon(lb, 2), 3);
    // A new item is the current one, and Index names its place at once.
    Write(*lb, pcNewItem, 0, QStringLiteral("d"));
    // The list held a, b and c at 0 to 2, so d lands at index 3.
    EXPECT_EQ(Number(*lb, pcIndex), 3);
    Write(*lb, pcItemEnable, 0);
    EXPECT_FALSE(lb->List().GetListItem(3)->Enabled);
    // ItemIndent reads the current item's own Indent field.
    EXPECT_EQ(Number(*lb, pcItemIndent), lb->List().GetListItem(3)->Indent);
    // Alignment keeps values it does not know.
    Write(*lb, pcAlignment, 7);
    EXPECT_EQ(Number(*lb, pcAlignment), 7);
    // The scene's list commands and functions.
    Scene.executeAddItem(lb, QStringLiteral("e"), 42);
    EXPECT_EQ(Scene.GetItemData(lb, 4), 42);
    EXPECT_EQ(Scene.GetItemText(lb, 4), QStringLiteral("e"));
    // An index past the end reads as an empty string.
    EXPECT_EQ(Scene.GetItemText(lb, 99), QString());
    Scene.executeClear(lb);
    EXPECT_EQ(Number(*lb, pcCount), 0);
}

TEST_F(ExerciseKindsTest, ListBoxSelectionRunsOnClickOnlyWhenItMoves)
{
    TVXObjListBox* lb = Add<TVXObjListBox>();
    // After CountClicks, FTag counts the runs of OnClick, as the expectations below read it.
    CountClicks(*lb);
    lb->SetText(QStringLiteral("a\r\nb\r\nc"));
    lb->UpdateControl();
    Write(*lb, pcItemIndex, 1);
    // The repeated write does not move the selection, so FTag stays 1 rather than 2.
    Write(*lb, pcItemIndex, 1);
    EXPECT_EQ(Number(*lb, pcItemIndex), 1);
    EXPECT_EQ(lb->FTag, 1);
    Write(*lb, pcItemIndex, 2);
    EXPECT_EQ(lb->FTag, 2);
    // Return runs it too.
    lb->KeyDown(vk::Return, 0);
    // Return adds a third run on top of the two selection changes.
    EXPECT_EQ(lb->FTag, 3);
}

TEST_F(ExerciseKindsTest, ListBoxPageDownScrollsByItsHeightAndCopiesStartEmpty)
{
    TVXObjListBox* lb = Add<TVXObjListBox>(200, 300);
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("line %1").arg(i);
    lb->SetText(lines.join(QStringLiteral("\r\n")));
    lb->UpdateControl();
    // The 40 lines must fill more than two 300-high pages, or the page steps below would stop
    // early.
    ASSERT_GT(lb->List().MaxHeight(), 600);
    lb->KeyDown(vk::Next, 0);
    // One page down scrolls by the box height, 300.
    EXPECT_EQ(lb->List().Origin().Y, 300);
    for (int i = 0; i < 10; ++i)
        lb->KeyDown(vk::Next, 0);
    // Eleven pages pass the end, so the origin is clamped at MaxHeight less the 300 view height.
    EXPECT_EQ(lb->List().Origin().Y, float(lb->List().MaxHeight() - 300));

    TVXObjListBox copy;
    copy.CopyFrom(*lb);
    // The copy takes settings such as DisableOpacity but none of the items.
    EXPECT_EQ(copy.Count(), 0);
    EXPECT_EQ(copy.List().DisableOpacity(), lb->List().DisableOpacity());
}

// ---- Arranger ----

TEST_F(ExerciseKindsTest, ArrangerTextAddsLinesAndAutoNumberStaysOn)
{
    TVXObjArranger* ar = Add<TVXObjArranger>();
    Write(*ar, pcAutoShuffle, 0);
    Write(*ar, pcDataText, 0, QStringLiteral("a\r\nb"));
    // A second DataText write adds lines to the existing ones instead of replacing them: a, b and
    // then c read back as a, b, c.
    Write(*ar, pcDataText, 0, QStringLiteral("c"));
    EXPECT_EQ(Text(*ar, pcDataText), QStringLiteral("a\r\nb\r\nc"));
    Write(*ar, pcAutoNumber, 0);
    // Writing 0 is ignored and AutoNumber stays 1.
    EXPECT_EQ(Number(*ar, pcAutoNumber), 1);
    // An arranger's items are not read by the list functions.
    EXPECT_EQ(Scene.GetItemText(ar, 0), QString());
    EXPECT_EQ(Scene.GetItemIcon(ar, 0), -1);
    // Clear still reaches the arranger and empties its items.
    Scene.executeClear(ar);
    EXPECT_EQ(ar->Count(), 0);
}

TEST_F(ExerciseKindsTest, ArrangerDragPictureSlidesOnlySideways)
{
    TVXObjArranger* ar = Add<TVXObjArranger>(300, 200);
    ar->SetPosition(50, 40);
    Write(*ar, pcAutoShuffle, 0);
    ar->SetDataText(QStringLiteral("first\r\nsecond"));
    ar->UpdateControl();
    auto bitmap = std::make_unique<TBitmap>(80, 20);
    ar->ShowDragger(10, 30, std::move(bitmap), 1);
    TVXObjBase* dragger = ar->Dragger();
    ASSERT_NE(dragger, nullptr);
    // With the arranger's top at 40, the dragger starts at 40 + 30 - 10 = 60.
    EXPECT_EQ(dragger->Fy, 40 + 30 - 10);
    dragger->SetPosition(1000, 500);
    // A far move right is clamped to 250, that is 50 + 300 - 100. The requested y of 500 is
    // dropped, and y stays 60.
    EXPECT_EQ(dragger->Fx, 50 + 300 - 100);
    EXPECT_EQ(dragger->Fy, 60);
    dragger->SetPosition(-20, 0);
    // A negative x is clamped to the arranger's left edge, 50.
    EXPECT_EQ(dragger->Fx, 50);
    ar->HideDragger();
    // The dragger object still exists after hiding, so its visibility can be read.
    EXPECT_FALSE(dragger->Visible());
}

// An arranger of three lines in their order, and the taps on its second
// line: two lift it, a third puts it down where it was.
struct TThreeLines {
    // Holds a reference to the arranger's model, so the struct must not outlive the arranger.
    explicit TThreeLines(TVXObjArranger& ar)
        : Model(ar.Arranger())
    {
        Write(ar, pcAutoShuffle, 0);
        ar.SetDataText(QStringLiteral("first\r\nsecond\r\nthird"));
    }
    void TapSecond()
    {
        // The row rect comes from the model, so the tap is given in the model's coordinates.
        const TRectF row = Model.GetItemRect(1);
        Model.DoTapped(0, (row.Left + row.Right) / 2, (row.Top + row.Bottom) / 2);
    }
    TExerciseArrangerModel& Model;
};

// A script's check, answer, hint or new start while the learner holds a
// line up puts it down: the drag picture goes from the scene.
TEST_F(ExerciseKindsTest, ArrangerStatusCommandsHideTheDragPicture)
{
    // Each command gets a fresh arranger with its own lifted line.
    for (const char* command : { "Done", "Answer", "Hint", "Redo" }) {
        SCOPED_TRACE(command);
        TVXObjArranger* ar = Add<TVXObjArranger>(300, 200);
        TThreeLines lines(*ar);
        lines.TapSecond();
        lines.TapSecond();
        TExerciseArrangerModel& m = lines.Model;
        TVXObjBase* dragger = ar->Dragger();
        ASSERT_NE(dragger, nullptr);
        ASSERT_TRUE(dragger->Visible());
        Write(*ar, pcStatus, 0, QString::fromLatin1(command));
        EXPECT_FALSE(dragger->Visible());
        // CurrentDrag is -1 once no line is held.
        EXPECT_EQ(m.CurrentDrag(), -1);
    }
}

// The scene draws the picture of a lifted line (right of the lines' middle)
// until the line is put down.
TEST_F(ExerciseKindsTest, ArrangerDragPictureIsDrawnWhileALineIsLifted)
{
    // The scene's bitmap and view are both 400 by 300, so drawing covers the probe point.
    Scene.SetDibAttr(400, 300);
    Scene.SetViewTo(400, 300);
    TVXObjArranger* ar = Add<TVXObjArranger>(300, 200);
    ar->SetPosition(20, 40);
    TThreeLines lines(*ar);
    TVXDibContext context(400, 300);
    // The lifted picture is recognised by the number colour, converted to the form that the
    // bitmap's pixels use.
    const uint32_t band = ColorToAlphaColor(lines.Model.NumberColor());
    // Each probe clears and redraws the whole scene, so a pixel left over from an earlier draw
    // cannot pass.
    const auto bandAt = [&](float x, float y) {
        EXPECT_TRUE(context.BeginScene());
        context.Clear();
        Scene.DoDraw(&context);
        context.EndScene();
        return context.Bitmap()->Pixel(Round(x), Round(y)) == band;
    };
    lines.TapSecond();
    lines.TapSecond();
    TVXObjBase* dragger = ar->Dragger();
    ASSERT_NE(dragger, nullptr);
    // The probe sits 60 to the right of the dragger's left edge, at its vertical middle.
    const float px = dragger->Fx + 60, py = dragger->Fy + float(dragger->FHeight) / 2;
    // A probe outside the 400-wide bitmap would read nothing useful, so this is asserted first.
    ASSERT_LT(px, 400);
    EXPECT_TRUE(bandAt(px, py)) << "the lifted line's picture";
    lines.TapSecond(); // put down where it was
    // The same pixel no longer shows the band once the line is put down.
    EXPECT_FALSE(bandAt(px, py));
}

// ---- Multiple choice ----

TEST_F(ExerciseKindsTest, MultipleChoiceTextKeysAndChoosen)
{
    TVXObjExerQA qa;
    // kEsc separates the answers in text form, and the stored text keeps CR LF instead.
    qa.SetPropertyFromText(QStringLiteral("Text"), "Q1?\\2\\yes" + kEsc + "no" + kEsc + "maybe\\");
    qa.SetPropertyFromText(QStringLiteral("NumWidth"), QStringLiteral("x"));
    EXPECT_EQ(qa.FOrgText, QStringLiteral("Q1?\\2\\yes\r\nno\r\nmaybe\\"));
    EXPECT_EQ(qa.QA().NumberWidth(), 0);

    TVXObjExerQA* obj = Add<TVXObjExerQA>();
    Write(*obj, pcDataText, 0, QStringLiteral("Q1?\\2\\yes\r\nno\\Q2?\\1\\up\r\ndown\\"));
    obj->QA().FlushLayout();
    EXPECT_EQ(Number(*obj, pcCount), 2);
    EXPECT_EQ(obj->QA().GetItem(0)->AnswerCount(), 2);
    // Nothing has been chosen yet, so Choosen reads 0.
    EXPECT_EQ(Number(*obj, pcChoosen), 0);
    // Refreshed before the answer's CheckRegion is read for the click.
    obj->RefreshContent();
    const TQAAnswerItem* answer = obj->QA().GetItem(0)->Answer(1);
    ASSERT_NE(answer, nullptr);
    const TPointF at {(answer->CheckRegion.Left + answer->CheckRegion.Right) / 2,
        (answer->CheckRegion.Top + answer->CheckRegion.Bottom) / 2};
    // The click lands at the centre of the second answer of Q1.
    EXPECT_TRUE(obj->MouseDown(at.X, at.Y));
    EXPECT_EQ(Number(*obj, pcChoosen), 1);
    Write(*obj, pcStatus, 0, QStringLiteral("Done"));
    EXPECT_EQ(Text(*obj, pcStatus), QStringLiteral("Done"));
    // Q1's right answer is 2 and the second answer was chosen, while Q2 is unanswered. That gives
    // 1 of 2 questions, or 0.5.
    EXPECT_FLOAT_EQ(float(Number(*obj, pcResultMark)), 0.5f);
}

TEST_F(ExerciseKindsTest, MultipleChoiceKeysScroll)
{
    TVXObjExerQA* obj = Add<TVXObjExerQA>(300, 300);
    QString text;
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("Question %1?\\1\\yes\r\nno\\").arg(i);
    obj->SetDataText(text);
    obj->QA().FlushLayout();
    // Thirty questions must be taller than 700, so Next and End have room to move.
    ASSERT_GT(obj->QA().ExerciseHeight(), 700);
    obj->KeyDown(vk::Next, 0);
    // Next scrolls by the 300 height.
    EXPECT_EQ(obj->QA().Origin().Y, 300);
    obj->KeyDown(vk::End, 0);
    // End goes to MaxScrolling, Home back to 0.
    EXPECT_EQ(obj->QA().Origin().Y, float(obj->MaxScrolling()));
    obj->KeyDown(vk::Home, 0);
    EXPECT_EQ(obj->QA().Origin().Y, 0);
}

// ---- Checker, multi-checker, connector ----

TEST_F(ExerciseKindsTest, CheckerNewItemParsing)
{
    TVXObjChecker* ch = Add<TVXObjChecker>();
    struct TCase {
        QString Text;
        int32_t Rows;
        uint8_t Answer;
        QString Sentence;
    };
    // Rows is the running count after each write. A blank text adds no row. A line with no prefix
    // gets answer 1. A digit prefix gives that answer. A non-digit prefix gives 1 and is dropped
    // from the sentence.
    const TCase cases[] = {
        {QStringLiteral("  \t "), 0, 0, {}},
        {QStringLiteral("Fish swim."), 1, 1, QStringLiteral("Fish swim.")},
        {QStringLiteral("2\\Stones fly."), 2, 2, QStringLiteral("Stones fly.")},
        {QStringLiteral("x\\Odd status."), 3, 1, QStringLiteral("Odd status.")},
    };
    for (const TCase& c : cases) {
        Write(*ch, pcNewItem, 0, c.Text);
        // Asserted, because GetItem below needs the row to exist.
        ASSERT_EQ(ch->Checker().Count(), c.Rows) << c.Text.toStdString();
        if (c.Rows > 0) {
            const TExerCheckerItem* row = ch->Checker().GetItem(c.Rows - 1);
            EXPECT_EQ(row->Answer, c.Answer) << c.Text.toStdString();
            EXPECT_EQ(row->Sentence, c.Sentence);
        }
    }
}

TEST_F(ExerciseKindsTest, CheckerAndConnectorReadDefaultsAndWheel)
{
    TVXObjChecker checker;
    checker.SetPropertyFromText(QStringLiteral("Spacing"), QStringLiteral("wide"));
    // A non-number Spacing reads as 0 for a checker but 80 for a connector.
    EXPECT_EQ(checker.Checker().ItemDistance(), 0);
    EXPECT_EQ(checker.Checker().StatusNumber(), 0);
    checker.SetPropertyFromText(QStringLiteral("ThreeStates"), QStringLiteral("1"));
    // StatusNumber is 0 until ThreeStates 1 makes it 3.
    EXPECT_EQ(checker.Checker().StatusNumber(), 3);
    TVXObjConnector connector;
    connector.SetPropertyFromText(QStringLiteral("Spacing"), QStringLiteral("wide"));
    EXPECT_EQ(connector.Matcher().BetweenSpace(), 80);
    Write(connector, pcFixLeft, 30);
    // FixLeft is held at 80 or more, so 30 reads as 80. FixRight is held at 0 or more, so -5 reads
    // as 0.
    EXPECT_EQ(Number(connector, pcFixLeft), 80);
    Write(connector, pcFixRight, -5);
    EXPECT_EQ(Number(connector, pcFixRight), 0);

    TVXObjChecker* ch = Add<TVXObjChecker>(300, 100);
    QString text;
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("1\\Row %1\r\n").arg(i);
    Write(*ch, pcDataText, 0, text);
    // The text reads back exactly, including the trailing CR LF.
    EXPECT_EQ(Text(*ch, pcDataText), text);
    EXPECT_TRUE(ch->MouseWheel(-1, 10, 10));
    // One wheel step down inside the object scrolls the origin by 16.
    EXPECT_EQ(ch->Checker().Origin().Y, 16);
    // A point far outside the 300 by 100 object is not taken.
    EXPECT_FALSE(ch->MouseWheel(-1, 1000, 1000));
}

TEST_F(ExerciseKindsTest, MultiCheckerModeAndCopies)
{
    TVXObjMultiChecker* grid = Add<TVXObjMultiChecker>();
    // A new multi-checker starts in mode 1.
    EXPECT_EQ(Number(*grid, pcCheckMode), 1);
    Write(*grid, pcCheckMode, 256 + 2);
    // 256 + 2 reads back as 2, and the grid switches to three states.
    EXPECT_EQ(Number(*grid, pcCheckMode), 2);
    EXPECT_EQ(grid->Grid().Style(), TExerciseMultiCheckStyle::mcThreeStates);
    Write(*grid, pcHeaderFontBold, 1);
    EXPECT_EQ(Number(*grid, pcHeaderFontBold), 1);
    Write(*grid, pcHeaderFontname, 0, QStringLiteral("Liberation Serif"));
    EXPECT_EQ(Text(*grid, pcHeaderFontname), QStringLiteral("Liberation Serif"));
    // A copy's mode is what its boxes do.
    TVXObjMultiChecker copy;
    copy.CopyFrom(*grid);
    // The copy keeps mode 2 and the three-state style of its source.
    EXPECT_EQ(copy.FCheckMode, 2);
    EXPECT_EQ(copy.Grid().Style(), TExerciseMultiCheckStyle::mcThreeStates);
}

TEST_F(ExerciseKindsTest, MultiCheckerTapsThatChangeABoxRunOnChanged)
{
    TVXObjMultiChecker* grid = Add<TVXObjMultiChecker>(300, 200);
    // Macro slot 1 adds 1 to Tag, so FTag counts how often that macro runs.
    ASSERT_TRUE(grid->SetCustomMacro(1, grid->CompileMacroText(QStringLiteral("Ex.Tag := Ex.Tag + 1"))));
    grid->AnalyzeMacros();
    Write(*grid, pcDataText, 0, QStringLiteral("Sentence\tTrue\tFalse\r\n10\\The sun is hot.\r\n01\\Fish fly."));
    grid->UpdateControl();
    const TExerMultiCheckItem* row = grid->Grid().GetItem(0);
    ASSERT_NE(row, nullptr);
    // Region is in content coordinates, so the scroll origin is subtracted to get the click's y.
    const float y = (row->Region.Top + row->Region.Bottom) / 2 - grid->Grid().Origin().Y;
    // On the sentence: the row becomes the current one, no box changes.
    grid->ClickAt(5, y);
    EXPECT_EQ(grid->FTag, 0);
    // On the first box column.
    grid->ClickAt(300 - 2.0f * float(grid->Grid().ColumnWidth()) + 5, y);
    EXPECT_EQ(row->Status[0], 1);
    // The box changed to 1 and the macro ran once.
    EXPECT_EQ(grid->FTag, 1);
}

TEST_F(ExerciseKindsTest, StatusCommandsScoreACheckerAndRedoClearsTheMark)
{
    TVXObjChecker* ch = Add<TVXObjChecker>();
    Write(*ch, pcDataText, 0, QStringLiteral("1\\a\r\n2\\b"));
    // Nothing marked yet: nothing to check.
    EXPECT_EQ(Number(*ch, pcCanDone), 0);
    Write(*ch, pcThreeStates, 1);
    EXPECT_EQ(Number(*ch, pcCanDone), 1);
    Write(*ch, pcStatus, 0, QStringLiteral(" done "));
    // Status text is matched without the spaces or case of " done ", and reads back as Done.
    EXPECT_EQ(Text(*ch, pcStatus), QStringLiteral("Done"));
    // Once checked, there is nothing left to check.
    EXPECT_EQ(Number(*ch, pcCanDone), 0);
    Write(*ch, pcStatus, 0, QStringLiteral("Redo"));
    EXPECT_EQ(Number(*ch, pcResultMark), 0);
    // Redo clears the mark to 0 and sets the status back to Doing.
    EXPECT_EQ(Text(*ch, pcStatus), QStringLiteral("Doing"));
}

// ---- Tracker ----

TEST_F(ExerciseKindsTest, TrackerRecordTailAndSoundPositions)
{
    // Two regions whose texts give a number, a colon and a range. The sound positions below fall
    // in 0-1000 and 1000-2000.
    auto model = test::TrackerWithItems(200, 150,
        {{{0, 0, 20, 10}, QStringLiteral("1:0-1000")}, {{0, 20, 20, 30}, QStringLiteral("2:1000-2000")}});
    TVXObjTracker tracker;
    ASSERT_TRUE(tracker.SetDataBuffer(model->GetDataBuffer(100)));
    tracker.SetSize(200, 150);
    const QByteArray record = testing::RecordOf(tracker);
    std::unique_ptr<TVXObjBase> back = ReadBack(record);
    auto* read = dynamic_cast<TVXObjTracker*>(back.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Tracker().ItemCount(), 2);
    // The read tracker records the size of the data buffer it was given.
    EXPECT_EQ(read->FDataSize, uint32_t(tracker.GetDataBuffer().size()));
    EXPECT_EQ(testing::RecordOf(*read), record);

    // A size that runs past the record is refused.
    QByteArray cut = record;
    cut.chop(10);
    TMemoryStream stream(cut);
    // A refusal may come as a null result or as a thrown exception, and either one counts.
    bool refused = false;
    try {
        refused = Scene.ReadAnObject(stream, SceneFile::Version) == nullptr;
    } catch (...) {
        refused = true;
    }
    EXPECT_TRUE(refused);

    // Each sentence lights up once when its range is entered.
    TVXObjTracker* t = Add<TVXObjTracker>(200, 150);
    ASSERT_TRUE(t->SetDataBuffer(model->GetDataBuffer(100)));
    // Position 100 enters the first range and lights its sentence.
    Write(*t, pcSoundPos, 100);
    const QString first = t->Tracker().SelText();
    EXPECT_FALSE(first.isEmpty());
    // Cleared by hand, so the next read shows whether the same range lights again.
    t->Tracker().SetSelText(QString());
    Write(*t, pcSoundPos, 500);
    // Position 500 is still in the first range, so nothing lights a second time.
    EXPECT_TRUE(t->Tracker().SelText().isEmpty());
    Write(*t, pcSoundPos, 1500);
    // Position 1500 enters the second range, which lights a different sentence.
    EXPECT_NE(t->Tracker().SelText(), first);
    EXPECT_FALSE(t->Tracker().SelText().isEmpty());
    // A position of -1 leaves every range and clears the lit sentence.
    Write(*t, pcSoundPos, -1);
    EXPECT_TRUE(t->Tracker().SelText().isEmpty());
}

TEST_F(ExerciseKindsTest, TrackerTapsRunTheUserScriptAndDataHandlesCopy)
{
    auto model = test::TrackerWithItems(
        200, 150, {{{0, 0, 50, 50}, QStringLiteral("12")}, {{100, 0, 150, 50}, QStringLiteral("door")}});
    TVXObjTracker* t = Add<TVXObjTracker>(200, 150);
    ASSERT_TRUE(t->SetDataBuffer(model->GetDataBuffer(100)));
    // The User slot script copies the tapped region's id and text into Tag and TagString.
    t->SetEventMacro(int32_t(TVXEventSlot::User),
        t->CompileMacroText(QStringLiteral("Ex.Tag := $DataID\r\nEx.TagString := $DataText")));
    t->AnalyzeMacros();
    TMouseGestureInfo tap;
    tap.JustTapped = true;
    ASSERT_TRUE(t->MouseDown(10, 10));
    EXPECT_TRUE(t->MouseUp(12, 12, tap));
    // The first region's id, 12, is numeric, so Tag is 12.
    EXPECT_EQ(t->FTag, 12);
    ASSERT_TRUE(t->MouseDown(110, 10));
    EXPECT_TRUE(t->MouseUp(110, 10, tap));
    // The id door is not numeric, so Tag reads 0 and TagString holds the text.
    EXPECT_EQ(t->FTag, 0);
    EXPECT_EQ(t->FTagString, QStringLiteral("door"));
    // Press on one region, release on another: nothing runs.
    t->FTag = 99;
    ASSERT_TRUE(t->MouseDown(10, 10));
    // The release is not taken, and the script does not run.
    EXPECT_FALSE(t->MouseUp(110, 10, tap));
    EXPECT_EQ(t->FTag, 99);

    // Data read as a handle loads into another tracker; unknown handles change nothing.
    const double handle = Number(*t, pcData);
    ASSERT_GT(handle, 0);
    TVXObjTracker* other = Add<TVXObjTracker>(200, 150);
    // An unknown handle leaves the other tracker empty.
    Write(*other, pcData, 9999);
    EXPECT_EQ(other->Tracker().ItemCount(), 0);
    Write(*other, pcData, handle);
    EXPECT_EQ(other->Tracker().ItemCount(), 2);
    // The loaded tracker holds byte-equal data.
    EXPECT_EQ(other->GetDataBuffer(), t->GetDataBuffer());
}

TEST_F(ExerciseKindsTest, TrackerTapsAndHoversReachTheScenesHost)
{
    auto model = test::TrackerWithItems(
        200, 150, {{{0, 0, 50, 50}, QStringLiteral("12")}, {{100, 0, 150, 50}, QStringLiteral("door")}});
    TVXObjTracker* t = Add<TVXObjTracker>(200, 150);
    ASSERT_TRUE(t->SetDataBuffer(model->GetDataBuffer(100)));
    std::vector<std::string> heard;
    // Builds a handler that logs the event name, whether the sender is t, the region id and the
    // rect's left and right.
    auto note = [&heard, t](const std::string& what) {
        return [&heard, t, what](TObject* sender, const TRect& r, const QString& id) {
            heard.push_back(what + (sender == t ? " " : " (other sender) ") + id.toStdString() + " "
                            + std::to_string(r.Left) + "-" + std::to_string(r.Right));
        };
    };
    // Taps reach OnHottrack and hovers reach OnTrack, as the expected log strings show.
    Scene.OnHottrack = note("tap");
    Scene.OnTrack = note("over");
    EXPECT_TRUE(t->MouseMove(120, 10));
    EXPECT_FALSE(t->MouseMove(170, 100)) << "no region there: nothing is raised";
    TMouseGestureInfo tap;
    tap.JustTapped = true;
    ASSERT_TRUE(t->MouseDown(10, 10));
    t->MouseUp(12, 12, tap);
    // Press on one region, release on another: no tap.
    ASSERT_TRUE(t->MouseDown(10, 10));
    t->MouseUp(110, 10, tap);
    // Only the hover over door and the tap on 12 arrive. The move to empty space and the split
    // press raise nothing.
    EXPECT_EQ(heard, (std::vector<std::string> { "over door 100-150", "tap 12 0-50" }));

    // With tracking off the pointer is not followed.
    heard.clear();
    // With tracking off, a hover over door that would have been logged before now raises nothing.
    t->Tracker().EnableTracking = false;
    t->MouseMove(120, 10);
    EXPECT_TRUE(heard.empty());
}

} // namespace
} // namespace mirelo
