// The image-map model: item texts and answers, sentences, hit tests,
// selection by name with scrolling, the hot region, and edit mode.

#include "exercise/tracker.h"

#include "document/wave_items.h"
#include "exercise/exercise_test_support.h"
#include "exercise/tracker_builders.h"
#include "graphics/dib_canvas.h"
#include "graphics/large_image.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

using test::TItemDef;

TEST(TrackerItem, TextSyntax)
{
    struct Case {
        QString In;
        QString Lead, Data, Extent, Answers;
        uint8_t Align;
        bool Editable;
    };
    // Read from the cases: up to two '#' marks split leading text, data and extent (with one mark,
    // the text before it is the data); the lead gains a trailing blank and a third '#' stays in
    // the extent. After '=' the answers are separated by '\' and each one ends with '\'. A number
    // after '|' sets the alignment, '||' makes the item not editable, and anything else after '|'
    // is dropped, though '=' still starts answers. The outer blanks of a part are trimmed.
    const Case cases[] = {
        { "Tom#has#a cat.=has got\\has|2", "Tom ", "has", "a cat.", "has got\\has\\", 2, true },
        { "Tom|2", "", "Tom", "", "", 2, true },
        { "Exit||", "", "Exit", "", "", 0, false },
        { "Cat=", "", "Cat", "", "\\", 0, true },
        { "one#two ", "", "one", "two", "", 0, true },
        { "a # b # c#d", "a  ", " b ", "c#d", "", 0, true },
        { "  spaced\t", "", "spaced", "", "", 0, true },
        { "x=  colour\\color  ", "", "x", "", "colour\\color\\", 0, true },
        { "end|", "", "end", "", "", 0, true },
        { "a|b=c", "", "a", "", "c\\", 0, true },
        { "", "", "", "", "", 0, true },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.In.toStdString());
        TTrackerItem item;
        item.SetUseExtentText(true);
        item.SetText(k.In);
        EXPECT_EQ(item.LeadingText(), k.Lead);
        EXPECT_EQ(item.Text(), k.Data);
        EXPECT_EQ(item.ExtentText(), k.Extent);
        EXPECT_EQ(item.Answers(), k.Answers);
        EXPECT_EQ(item.Alignment(), k.Align);
        EXPECT_EQ(item.Editable(), k.Editable);
    }
    TTrackerItem whole;
    whole.SetText(QStringLiteral("Tom#has=x|2"));
    EXPECT_EQ(whole.Text(), QStringLiteral("Tom#has=x|2")) << "without UseExtentText the text is taken whole";
    EXPECT_TRUE(whole.LeadingText().isEmpty());
}

TEST(TrackerItem, CheckComparesAnswersWhole)
{
    struct Case {
        QString Text;
        QString Typed;
        bool Answered;
    };
    // As the cases show, the case of A to Z is ignored, the data text itself and every answer are
    // accepted, one extra blank between words still matches but two do not, a trailing blank
    // fails, and a partial answer fails. An empty answer list does not accept empty input.
    const Case cases[] = {
        { "apple", "Apple", true },
        { "apple", "apple ", false },
        { "two words", "two  words", true },
        { "two words", "two   words", false },
        { "Cà phê", "cà phê", true },
        { "Cà phê", "CÀ PHÊ", false }, // only A to Z lose their case
        { "x=colour\\color", "color", true },
        { "x=colour\\color", "Colour", true },
        { "x=colour\\color", "lor", false },
        { "x=colour\\color", "colour\\color", false },
        { "x=colour\\color", "x", true },
        { "Cat=", "", false },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE((k.Text + " / " + k.Typed).toStdString());
        TTrackerItem item;
        item.SetUseExtentText(true);
        item.SetText(k.Text);
        EXPECT_EQ(item.Check(k.Typed), k.Answered);
        EXPECT_EQ(item.ShowText(), k.Answered);
    }
    TTrackerItem item;
    item.SetText(QStringLiteral("apple"));
    ASSERT_TRUE(item.Check(QStringLiteral("apple")));
    EXPECT_TRUE(item.Check(QStringLiteral("pear"))) << "an answered item stays answered";
}

TEST(Tracker, SentencesFromTimeRanges)
{
    // Texts of the form "N:start-end" give the sound id N. "9:x-5" still gives 9 though its range
    // cannot be read, and "plain" gives 0.
    auto built = test::TrackerWithItems(100, 100,
        {
            { { 0, 0, 10, 10 }, "7:120-4500" },
            { { 10, 0, 20, 10 }, "3:120-4500" },
            { { 20, 0, 30, 10 }, "2:50-100" },
            { { 30, 0, 40, 10 }, "9:x-5" },
            { { 40, 0, 50, 10 }, "plain" },
            { { 50, 0, 60, 10 }, "4:100-5000" },
        });
    TTrackerModel model({ 0, 0, 100, 100 });
    ASSERT_TRUE(model.SetDataBuffer(built->GetDataBuffer(100)));
    EXPECT_EQ(model.GetItem(0)->SoundID, 7);
    EXPECT_EQ(model.GetItem(3)->SoundID, 9);
    EXPECT_EQ(model.GetItem(4)->SoundID, 0);

    TSentenceListPtr list(nullptr, nullptr);
    // GetSentences writes one log line, naming the item whose range cannot be read.
    const QStringList lines = test::LinesOf([&] { list = model.GetSentences(); });
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("9:x-5")));
    // Each readable range is rewritten as "0:" plus start and end with seven digits each, so equal
    // ranges get equal texts: items 0 and 1 end up alike.
    EXPECT_EQ(model.GetItem(0)->Text(), QStringLiteral("0:0000120-0004500"));
    EXPECT_EQ(model.GetItem(1)->Text(), QStringLiteral("0:0000120-0004500"));
    EXPECT_EQ(model.GetItem(2)->Text(), QStringLiteral("0:0000050-0000100"));
    EXPECT_EQ(model.GetItem(3)->Text(), QStringLiteral("9:x-5")) << "an item whose range does not read stays";
    EXPECT_EQ(model.GetItem(5)->Text(), QStringLiteral("0:0000100-0005000"));
    ASSERT_TRUE(list);
    // sorted as texts: 50-100, 100-5000, 120-4500, each once; the second holds
    // the third and is taken away by Optimize
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->GetItems(0)->WaveStart, 50u);
    EXPECT_EQ(list->GetItems(0)->WaveEnd, 100u);
    EXPECT_EQ(list->GetItems(1)->Content, QStringLiteral("0:0000120-0004500"));
    EXPECT_EQ(list->GetItems(1)->WaveStart, 120u);
    EXPECT_EQ(list->GetItems(1)->WaveEnd, 4500u);

    // a sentence's content selects exactly its items
    model.SetSelText(list->GetItems(0)->Content);
    EXPECT_EQ(model.SelItem(), model.GetItem(2));
}

TEST(Tracker, HitTestsTakeTheFirstItemWithItsLeftAndTopEdges)
{
    auto model = test::TrackerWithItems(100, 100,
        {
            { { 10, 10, 20, 20 }, "a" },
            { { 15, 15, 40, 40 }, "b" },
        });
    // Left and top edges hit, right and bottom edges do not: (20, 20) misses item 0 and hits item
    // 1, (40, 40) misses item 1, and 9.9 misses item 0.
    EXPECT_EQ(model->FindItemAt(10, 10), model->GetItem(0));
    EXPECT_EQ(model->FindItemAt(20, 20), model->GetItem(1));
    EXPECT_EQ(model->FindItemAt(40, 40), nullptr);
    EXPECT_EQ(model->FindItemAt(9.9f, 10), nullptr);
    EXPECT_EQ(model->FindItemAt(17, 17)->Text(), QStringLiteral("a")) << "the first in list order wins";
    model->MoveItemToFront(0);
    EXPECT_EQ(model->FindItemAt(17, 17)->Text(), QStringLiteral("b"));
    EXPECT_EQ(model->GetItem(1)->Text(), QStringLiteral("a")) << "front is the end of the list";
    // MoveItemToBack moves the item to index 0, the start of the list.
    model->MoveItemToBack(1);
    EXPECT_EQ(model->GetItem(0)->Text(), QStringLiteral("a"));
    // MoveItemDown moves towards the end of the list and MoveItemUp towards its start.
    model->MoveItemDown(0);
    EXPECT_EQ(model->GetItem(0)->Text(), QStringLiteral("b"));
    model->MoveItemUp(1);
    EXPECT_EQ(model->GetItem(0)->Text(), QStringLiteral("a"));
    model->MoveItemUp(0); // nothing above the first
    // Index 5 is out of range and changes nothing.
    model->MoveItemDown(5);
    EXPECT_EQ(model->GetItem(0)->Text(), QStringLiteral("a"));

    TTrackerModel empty({ 0, 0, 100, 100 });
    empty.AddItem({ 0, 0, 50, 50 }, QStringLiteral("x"));
    EXPECT_EQ(empty.DataWidth(), 0) << "no picture, no extent";
}

TEST(Tracker, SelectingByNameScrollsTheUnionIntoView)
{
    // a page 1000 units tall seen 100 at a time
    auto model = test::TrackerWithItems(200, 1000,
        {
            { { 0, 400, 50, 420 }, "door" },
            { { 50, 400, 90, 420 }, "Door" },
            { { 10, 440, 60, 450 }, "DOOR" },
            { { 0, 0, 20, 20 }, "top" },
        },
        { 0, 0, 200, 100 });
    int scrolled = 0;
    model->OnOriginChanged = [&](TObject*) { ++scrolled; };
    // Names match whatever their case, so all three "door" items form the selection, and SelItem
    // is the last of them.
    model->SetSelText(QStringLiteral("DOOR"));
    EXPECT_EQ(model->SelItem(), model->GetItem(2)) << "the last of the three";
    // The union of the three rectangles ends at y = 450; showing that bottom in a 100-row view
    // puts the origin at 450 - 100 = 350, and 8 more gives 358.
    EXPECT_EQ(model->LocalOrigin().Y, 450 - 100 + 8);
    EXPECT_EQ(scrolled, 1);

    model->SetOrigin({ 0, 0 });
    scrolled = 0;
    // "door" names the same selection as "DOOR", so neither the origin nor the handler count
    // changes.
    model->SetSelText(QStringLiteral("door"));
    EXPECT_EQ(scrolled, 0) << "the selected name again changes nothing";
    EXPECT_EQ(model->LocalOrigin().Y, 0);

    model->SetOrigin({ 0, 600 });
    model->SetSelText(QStringLiteral("top"));
    EXPECT_EQ(model->LocalOrigin().Y, 0) << "a rectangle above the view moves the view to its start";
    // A name no item has clears the selection, and so does an empty name.
    model->SetSelText(QStringLiteral("nothing"));
    EXPECT_EQ(model->SelItem(), nullptr);
    model->SetSelText(QStringLiteral("top"));
    model->SetSelText(QString());
    EXPECT_EQ(model->SelItem(), nullptr);
}

TEST(Tracker, ScrollingIsClampedToThePicture)
{
    auto model = test::TrackerWithItems(300, 100, {}, { 0, 0, 100, 100 });
    model->SetScrollOrient(TTrackerOrientation::dtoHorizontal);
    model->UpdateControl();
    int stops = 0;
    model->OnStopSwiping = [&](TObject*) { ++stops; };
    // The 300-wide picture in a 100-wide view can scroll to at most x = 300 - 100 = 200; in
    // horizontal mode the y of 40 is dropped to 0.
    model->SetOrigin({ 250, 40 });
    EXPECT_EQ(model->LocalOrigin(), (TPoint { 200, 0 }));
    EXPECT_EQ(model->Origin(), (TPointF { 200, 0 }));
    // The origin is already at its largest x, so moving it further raises OnStopSwiping.
    model->ChangeOrigin(10);
    EXPECT_EQ(stops, 1) << "at the end a swipe is told to stop";
    // -500 is clamped to the picture start, x = 0.
    model->ChangeOrigin(-500);
    EXPECT_EQ(model->LocalOrigin().X, 0);

    // a picture shorter than the view: nothing scrolls, the bar is not wanted
    auto shortOne = test::TrackerWithItems(100, 60, {}, { 0, 0, 100, 100 });
    int32_t max = 0;
    bool visible = true;
    shortOne->OnScrollbarUpdate = [&](TObject*, int32_t AMax, int32_t, bool AVisible) {
        max = AMax;
        visible = AVisible;
    };
    shortOne->UpdateScrollbar();
    // The maximum is picture height minus view height, 60 - 100 = -40, and the bar is reported as
    // not visible.
    EXPECT_EQ(max, -40);
    EXPECT_FALSE(visible);
    // With a negative maximum the origin stays at 0.
    shortOne->SetOrigin({ 0, 20 });
    EXPECT_EQ(shortOne->LocalOrigin().Y, 0);
}

// The hot region is drawn over (or under) the picture in the hot colour.
TEST(Tracker, HotRegionsOfTheSelectedName)
{
    TTrackerModel model({ 0, 0, 120, 100 });
    {
        auto white = test::TrackerPicture(120, 100, 0xFFFFFFFFu);
        model.SetImage(white.get());
    }
    // Scale factor 1 makes units equal pixels, so the pixel checks below use item coordinates.
    model.DibCanvas().SetScaleFactor(1);
    model.PrepareContext();
    // regions reach one unit past their right and bottom edges and are then
    // shrunk by half the line width: these two meet at x = 30
    model.AddItem({ 10, 10, 30, 30 }, QStringLiteral("cat"));
    model.AddItem({ 29, 10, 50, 30 }, QStringLiteral("cat"));
    model.AddItem({ 70, 10, 90, 30 }, QStringLiteral("dog"));
    model.SetShowHotRegion(true);
    model.SetHotColor(0x0000FF); // red as TColor
    model.SetSelItem(model.GetItem(0));

    model.SetHotType(TTrackerRegionType::hrFill);
    test::RenderModel(model);
    const uint32_t filled = test::PixelAt(model, 40, 20);
    // Red stays 255 and green is about 0.7 * 255 over white, so the fill is blended with 30%
    // weight: 255 * (1 - 0.3) + 0 * 0.3.
    EXPECT_EQ(RedOf(filled), 255u);
    EXPECT_NEAR(double(GreenOf(filled)), 255 * 0.7, 2);
    EXPECT_EQ(test::PixelAt(model, 30, 20), filled) << "the seam between touching rectangles is filled too";
    EXPECT_EQ(test::PixelAt(model, 80, 20), 0xFFFFFFFFu) << "another name is not lit";

    model.SetHotType(TTrackerRegionType::hrBar);
    test::RenderModel(model);
    EXPECT_EQ(test::PixelAt(model, 40, 20), 0xFFFFFFFFu) << "a bar lies under the opaque picture";

    model.SetHotType(TTrackerRegionType::hrFrame);
    model.SetHotLineWidth(2);
    test::RenderModel(model);
    // With the frame type, a pixel on the top edge is opaque red: the TColor 0x0000FF reads back
    // as the pixel 0xFFFF0000.
    EXPECT_EQ(test::PixelAt(model, 40, 10), 0xFFFF0000u) << "one outline around both";
    EXPECT_EQ(test::PixelAt(model, 20, 10), 0xFFFF0000u);
    EXPECT_EQ(test::PixelAt(model, 30, 20), 0xFFFFFFFFu) << "no line between them";
    EXPECT_EQ(test::PixelAt(model, 40, 20), 0xFFFFFFFFu);

    // With the hot region off, the pixel that was on the outline is white again.
    model.SetShowHotRegion(false);
    test::RenderModel(model);
    EXPECT_EQ(test::PixelAt(model, 40, 10), 0xFFFFFFFFu);
}

TEST(Tracker, ThePictureScrollsWithTheOffset)
{
    TTrackerModel model({ 0, 0, 50, 40 });
    auto picture = test::TrackerPicture(50, 200);
    model.SetImage(picture.get());
    model.DibCanvas().SetScaleFactor(1);
    model.PrepareContext();
    // With the origin at y = 100, view pixel (5, 5) shows picture cell (5, 105).
    model.SetOrigin({ 0, 100 });
    test::RenderModel(model);
    EXPECT_EQ(test::PixelAt(model, 5, 5), test::TrackerCell(5, 105));
    EXPECT_EQ(test::PixelAt(model, 45, 35), test::TrackerCell(45, 135));
    EXPECT_EQ(model.DataHeight(), 200);
    EXPECT_EQ(model.DataWidth(), 50);
}

class TrackerEdit : public test::ExerciseTest { };

TEST_F(TrackerEdit, AnswerBoxesAndTheirDrawing)
{
    auto model = test::TrackerWithItems(300, 200,
        {
            { { 10, 20, 100, 40 }, "cat" },
            { { 10, 60, 100, 80 }, "dog|2" },
            { { 10, 100, 100, 120 }, "Tom#has#it" },
            { { 10, 140, 100, 160 }, "Exit||" },
        },
        { 0, 0, 300, 200 });
    UseSynth(*model);
    // the texts were taken whole when added; parse them now
    model->SetUseExtentText(true);
    for (int i = 0; i < model->ItemCount(); ++i) {
        TTrackerItem* item = model->GetItem(i);
        const QString raw = item->Text();
        item->SetUseExtentText(true);
        item->SetText(raw);
    }
    // Set on purpose, to check that entering edit mode clears it.
    model->GetItem(2)->SetShowText(true);
    int created = 0, destroyed = 0;
    model->OnCreateEdit = [&](TObject*) { ++created; };
    model->OnDestroyEdit = [&](TObject*) { ++destroyed; };
    // Entering edit mode raises OnCreateEdit once.
    model->SetEditMode(true);
    EXPECT_EQ(created, 1);
    EXPECT_FALSE(model->GetItem(2)->ShowText()) << "edit mode forgets earlier answers";
    // Three editable items: "Exit||" is the only one that is not.
    EXPECT_EQ(model->EditableCount(), 3);

    // "catAA" is 15 units; the box is one line (12) + 4 high
    EXPECT_EQ(model->GetItem(0)->DrawRegion(), (TRectF { 10, 20, 27, 36 }));
    // Alignment 2 keeps the same 17-unit box but puts it against the right edge: 100 - 17 = 83.
    EXPECT_EQ(model->GetItem(1)->DrawRegion(), (TRectF { 83, 60, 100, 76 })) << "grows left from the right edge";
    TDibCanvas& canvas = model->DibCanvas();
    auto formatWidth = [&](const QString& text) {
        TRectF r { 10, 100, 100, 120 };
        canvas.DrawFormatText(r, text, dtoCalculate | dtoLeft);
        return r.Width();
    };
    const float lead = formatWidth(QStringLiteral("Tom "));
    EXPECT_GE(lead, 9.0f);
    const TRectF third = model->GetItem(2)->DrawRegion();
    // The box of "Tom#has#it" starts after the width of the lead text "Tom ", then holds 15 units
    // for "hasAA", the width of the extent "it" and 2 more.
    EXPECT_EQ(third, (TRectF { 10, 100, 10 + lead + 15 + formatWidth(QStringLiteral("it")) + 2, 116 }));
    // x = 26 lies inside the box 10..27; x = 50 lies in the item's region but outside its box.
    EXPECT_EQ(model->FindItemAt(26, 30), model->GetItem(0)) << "edit mode hits the boxes";
    EXPECT_EQ(model->FindItemAt(50, 30), nullptr);

    // The editing bounds are the box shrunk by 1 on each side; the last argument, 10, moves them
    // up by 10, and the third box starts lead units further right.
    EXPECT_EQ(model->GetItem(0)->GetEditingBounds(canvas, 0, 0), (TRectF { 11, 21, 26, 35 }));
    EXPECT_EQ(model->GetItem(2)->GetEditingBounds(canvas, 0, 10), (TRectF { 11 + lead, 91, 26 + lead, 105 }));

    // drawing: the empty box's outline, nothing for the item that is not editable
    test::RenderModel(*model);
    EXPECT_NE(test::PixelAt(*model, 18, 20), 0u) << "the box outline is drawn";
    EXPECT_EQ(test::PixelAt(*model, 18, 28), 0u) << "inside the empty box: nothing (edit mode draws no picture)";
    EXPECT_EQ(test::PixelAt(*model, 50, 150), 0u) << "edit mode draws the boxes only";

    // Leaving edit mode raises OnDestroyEdit once.
    model->SetEditMode(false);
    EXPECT_EQ(destroyed, 1);
}

} // namespace
} // namespace mirelo
