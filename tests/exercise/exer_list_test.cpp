// The list model: layout in rows and columns, measuring, selection, sorting,
// searching, the text form, scrolling and the cached pictures it paints.

#include "exercise/exer_list.h"

#include "base/general_types.h"
#include "exercise/exercise_text.h"
#include "exercise_test_support.h"
#include "platform/canvas.h"
#include "platform/clock.h"

#include <QStringList>

#include <algorithm>
#include <memory>

namespace mirelo {
namespace {

using test::kLine;

class ListModel : public test::ExerciseTest {
protected:
    // The default 300 by 300 region is what the scroll figures below depend on: the range is the
    // list height less 300.
    std::unique_ptr<TKRVListModel> Make(float w = 300, float h = 300)
    {
        auto m = std::make_unique<TKRVListModel>(TRectF { 0, 0, w, h });
        UseSynth(*m);
        return m;
    }
    // Items "item 1", "item 2"...
    static void Fill(TKRVListModel& m, int n)
    {
        QStringList lines;
        for (int i = 1; i <= n; ++i)
            lines << QStringLiteral("item %1").arg(i);
        // The lines are joined with "\r\n" between them and no final break, so SetText produces
        // exactly n items.
        m.SetText(lines.join(QStringLiteral("\r\n")));
    }
    static QStringList Texts(const TKRVListModel& m)
    {
        QStringList out;
        // The items are read back through GetItem in their current positions, so sorting and
        // moving show up in the order of the result.
        for (int32_t i = 0; i < m.Count(); ++i)
            out << m.GetItem(i);
        return out;
    }
    // The model painted 1:1 (SubScale 2 on a bitmap of twice the region).
    static TBitmap Paint(TKRVListModel& m)
    {
        // The bitmap is twice the region on each side because PaintContent is given SubScale 2, so
        // one view unit covers two pixels.
        TBitmap bm(int32_t(m.Width() * 2), int32_t(m.Height() * 2));
        TBitmapCanvas c(bm);
        EXPECT_TRUE(c.BeginScene());
        m.PaintContent(c, { 0, 0 }, 1, 2);
        c.EndScene();
        return bm;
    }
    // Points are given in view units and doubled, then truncated to a pixel. For example, y 65.5
    // becomes pixel row 131, the lower half of unit 65.
    static uint32_t At(const TBitmap& bm, float x, float y) { return bm.Pixel(int32_t(x * 2), int32_t(y * 2)); }
    static bool HasColour(const TBitmap& bm, const TRectF& r, uint32_t c)
    {
        // Every pixel inside r is scanned, with Right and Bottom excluded. The scan returns as
        // soon as one pixel matches the colour exactly.
        for (int32_t y = int32_t(r.Top * 2); y < int32_t(r.Bottom * 2); ++y)
            for (int32_t x = int32_t(r.Left * 2); x < int32_t(r.Right * 2); ++x)
                if (bm.Pixel(x, y) == c)
                    return true;
        return false;
    }
};

// 100 items, each raised to 44 units, with top spacing 5 and bottom spacing 7 give 4400 + 12 =
// 4412. Item 0 starts at y 5 and item 1 at 5 + 44 = 49.
TEST_F(ListModel, RowLayoutSpacingsAndScrollRange)
{
    auto m = Make();
    std::vector<std::tuple<int32_t, int32_t, bool>> bars;
    // Every scrollbar report is recorded, but only the last one is checked. With 4412 units in a
    // 300-unit view, that report is max 4112, position 0, visible.
    m->OnScrollbarUpdate = [&](TObject*, int32_t max, int32_t pos, bool visible) { bars.emplace_back(max, pos, visible); };
    m->SetTopSpacing(5);
    m->SetBottomSpacing(7);
    Fill(*m, 100);
    ASSERT_EQ(m->Count(), 100);
    EXPECT_EQ(m->MaxHeight(), 4400 + 12);
    EXPECT_EQ(m->GetListItem(0)->y, 5);
    EXPECT_EQ(m->GetListItem(1)->y, 49);
    EXPECT_EQ(m->GetListItem(99)->Height, 44) << "raised to MinimumHeight";
    EXPECT_EQ(m->GetListItem(99)->TextHeight, int32_t(kLine));
    ASSERT_FALSE(bars.empty());
    EXPECT_EQ(bars.back(), std::make_tuple(4412 - 300, 0, true));

    // SetOrgY keeps the origin between 0 and MaxHeight less the view height. So 10000 becomes
    // 4112, -5 becomes 0, and 10.6 rounds up to 11 rather than truncating to 10.
    m->SetOrgY(10000);
    EXPECT_EQ(m->Origin().Y, 4412 - 300);
    EXPECT_EQ(m->GetExerciseHeight(), 4412);
    m->SetOrgY(-5);
    EXPECT_EQ(m->Origin().Y, 0);
    m->SetOrgY(10.6f);
    EXPECT_EQ(m->Origin().Y, 11) << "whole units";

    // Once the region is taller than the 4412-unit list, the origin returns to 0 and the bar is
    // reported with max 0 and hidden.
    m->Resize({ 0, 0, 300, 5000 });
    EXPECT_EQ(m->Origin().Y, 0) << "a region taller than the list does not scroll";
    EXPECT_EQ(bars.back(), std::make_tuple(0, 0, false));
}

// In every row where no minimum raises the height, Height exceeds TextHeight by 4 units, for
// example 12 + 4 = 16 for "abc". Item spacing adds to Height only (19). The minimum raises Height
// but never TextHeight.
TEST_F(ListModel, MeasuringTable)
{
    struct TCase {
        const char* Name;
        bool AutoLineHeight;
        int32_t Answer; // what OnMeasureItem answers; -1: no handler
        int32_t Minimum;
        int32_t Spacing;
        QString Text;
        int32_t Height;
        int32_t TextHeight;
    };
    // A "---" item is measured like text when there is no handler (12), but with a handler it gets
    // Height 8 and TextHeight 0. In that case the minimum of 44 is not applied.
    const QString sep = QStringLiteral("---");
    const std::vector<TCase> cases {
        { "text", true, -1, 0, 0, QStringLiteral("abc"), 16, 12 },
        { "item spacing", true, -1, 0, 3, QStringLiteral("abc"), 19, 12 },
        { "empty text", true, -1, 0, 0, QString(), 8, 4 },
        { "raised to the minimum", true, -1, 44, 0, QStringLiteral("abc"), 44, 12 },
        { "separator measured as text", true, -1, 44, 0, sep, 44, 12 },
        { "handler ignored while auto", true, 20, 0, 0, QStringLiteral("abc"), 16, 12 },
        { "handler height", false, 20, 0, 0, QStringLiteral("abc"), 24, 20 },
        { "handler height raised", false, 20, 44, 0, QStringLiteral("abc"), 44, 20 },
        { "separator with a handler", false, 20, 44, 0, sep, 8, 0 },
        { "handler answering 0 measures", false, 0, 0, 0, QStringLiteral("abc"), 16, 12 },
        { "no handler", false, -1, 0, 0, QStringLiteral("abc"), 16, 12 },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto m = Make();
        m->SetAutoLineHeight(c.AutoLineHeight);
        m->SetMinimumHeight(c.Minimum);
        m->SetItemSpacing(c.Spacing);
        // A negative Answer leaves OnMeasureItem unset, which is the "no handler" case.
        if (c.Answer >= 0)
            m->OnMeasureItem = [&](TObject*, int32_t, TKRVListItem*, int32_t& h) { h = c.Answer; };
        m->AddItem(c.Text);
        // The heights are read after UpdateControl has laid the list out. A handler answer of 20
        // gives TextHeight 20 and Height 24 only when AutoLineHeight is off, and an answer of 0
        // falls back to measuring the text.
        m->UpdateControl();
        EXPECT_EQ(m->GetListItem(0)->Height, c.Height);
        EXPECT_EQ(m->GetListItem(0)->TextHeight, c.TextHeight);
    }
}

// AddItem numbers items as it appends them (1, 2). InsertItem leaves Number at 0 and gives the
// item the model's TextColor, whereas added items keep kNoColor.
TEST_F(ListModel, NumbersOfAddedAndInsertedItems)
{
    auto m = Make();
    m->SetAutoNumbering(false);
    m->AddItem(QStringLiteral("a"));
    m->AddItem(QStringLiteral("b"));
    TKRVListItem* inserted = m->InsertItem(QStringLiteral("c"), 1);
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(m->GetListItem(0)->Number, 1);
    EXPECT_EQ(m->GetListItem(2)->Number, 2);
    EXPECT_EQ(inserted->Number, 0) << "no number until renumbering";
    EXPECT_EQ(inserted->TextColor, m->TextColor());
    EXPECT_EQ(m->GetListItem(0)->TextColor, kNoColor);
    // UpdateControl renumbers only while AutoNumbering is on. After it is switched on, "c" at
    // position 1 gets Number 2.
    m->UpdateControl();
    EXPECT_EQ(inserted->Number, 0) << "AutoNumbering is off";
    m->SetAutoNumbering(true);
    m->UpdateControl();
    EXPECT_EQ(Texts(*m), (QStringList { "a", "c", "b" }));
    EXPECT_EQ(m->GetListItem(1)->Number, 2);

    // InsertItem accepts positions 0 through Count. With 3 items, 4 and -1 return nullptr, while 3
    // appends.
    EXPECT_EQ(m->InsertItem(QStringLiteral("x"), 4), nullptr);
    EXPECT_EQ(m->InsertItem(QStringLiteral("x"), -1), nullptr);
    EXPECT_NE(m->InsertItem(QStringLiteral("end"), 3), nullptr);
    EXPECT_EQ(m->Count(), 4);
}

// Line breaks may be "\r\n", "\n" or "\r". Empty lines in the middle are kept, Text() rejoins with
// "\r\n", and whitespace-only text leaves the items untouched.
TEST_F(ListModel, TextFormReadsLinesAndIgnoresABlankText)
{
    auto m = Make();
    m->SetText(QStringLiteral("a\r\n\r\nb"));
    EXPECT_EQ(Texts(*m), (QStringList { "a", "", "b" }));
    m->SetText(QStringLiteral("   "));
    EXPECT_EQ(m->Count(), 3) << "a blank text keeps the list";
    m->SetText(QStringLiteral("x\ny\rz\r\n"));
    EXPECT_EQ(Texts(*m), (QStringList { "x", "y", "z" })) << "a final break adds no line";
    EXPECT_EQ(m->Text(), QStringLiteral("x\r\ny\r\nz"));
    EXPECT_TRUE(m->EnableUpdate());
}

TEST_F(ListModel, ItemIndexSelectsOneEnabledItemAndFiresOnce)
{
    auto m = Make();
    Fill(*m, 5);
    int changed = 0;
    // OnListChanged is checked only for its count here. Its Sender is null for a list with no
    // owner.
    m->OnListChanged = [&](TObject* Sender) {
        EXPECT_EQ(Sender, nullptr) << "nothing sets the list's owner";
        ++changed;
    };
    m->SetItemIndex(2);
    EXPECT_EQ(m->ItemIndex(), 2);
    EXPECT_TRUE(m->GetSelected(2));
    EXPECT_EQ(m->SelCount(), 1);
    EXPECT_EQ(changed, 1);
    // Setting the same index again, or an index equal to Count (5), changes nothing and fires no
    // event.
    m->SetItemIndex(2);
    EXPECT_EQ(changed, 1) << "the same index again";
    m->SetItemIndex(5);
    EXPECT_EQ(m->ItemIndex(), 2) << "past the end: nothing";

    // Choosing disabled item 3 leaves the index at 2 and fires nothing, yet it still clears the
    // selection flags.
    m->GetListItem(3)->Enabled = false;
    m->SetItemIndex(3);
    EXPECT_EQ(m->ItemIndex(), 2) << "a disabled item keeps the index";
    EXPECT_EQ(m->SelCount(), 0) << "but the other flags are cleared";
    EXPECT_EQ(changed, 1);

    // Any negative index becomes -1, and because that is a change the event fires a second time.
    m->SetItemIndex(-7);
    EXPECT_EQ(m->ItemIndex(), -1);
    EXPECT_EQ(changed, 2);

    // Without MultiSelect, setting a second flag clears the first, and SetSelected never moves
    // ItemIndex.
    m->SetSelected(0, true);
    m->SetSelected(1, true);
    EXPECT_EQ(m->SelCount(), 1) << "without MultiSelect one flag at a time";
    EXPECT_EQ(m->ItemIndex(), -1);
    m->ClearSelection();
    EXPECT_EQ(m->SelCount(), 0);
}

// The second argument of SetItemIndex acts as Shift and the third as Ctrl. Shift from anchor 2 to
// 6 selects 2, 3, 5 and 6, skipping disabled item 4, and keeps ItemIndex at 2.
TEST_F(ListModel, MultiSelectRangesAndToggles)
{
    auto m = Make();
    Fill(*m, 8);
    m->SetMultiSelect(true);
    m->GetListItem(4)->Enabled = false;
    m->SetItemIndex(2);
    m->SetItemIndex(6, true, false);
    EXPECT_EQ(m->ItemIndex(), 2);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(m->GetSelected(i), i >= 2 && i <= 6 && i != 4) << i;
    // Ctrl alone flips item 0. Shift with Ctrl then adds 0..2 to the 2, 3, 5, 6 already selected,
    // giving 6 items. Shift alone replaces the selection with 2..7 less item 4, giving 5.
    m->SetItemIndex(0, false, true);
    EXPECT_TRUE(m->GetSelected(0)) << "Ctrl toggles";
    m->SetItemIndex(0, false, true);
    EXPECT_FALSE(m->GetSelected(0));
    m->SetItemIndex(0, true, true);
    EXPECT_EQ(m->SelCount(), 6) << "Shift and Ctrl add the range 0..2";
    m->SetItemIndex(7, true, false);
    EXPECT_EQ(m->SelCount(), 5) << "Shift alone starts over: 2..7 less the disabled one";

    // taps carry the keys
    m->DoTapped(ssCtrl, 10, 5);
    // A tap at (10, 5) lands on row 0. Both ssCtrl and ssCommand flip its flag, just as Ctrl does
    // above.
    EXPECT_TRUE(m->GetSelected(0));
    m->DoTapped(ssCommand, 10, 5);
    EXPECT_FALSE(m->GetSelected(0));
}

// On an empty list the moves leave the index at -1. With items 0, 2 and 4 disabled, moving down
// from -1 lands on 1, and every move skips disabled items. At either end a move keeps the current
// index.
TEST_F(ListModel, KeyboardMovesPassOverDisabledItems)
{
    auto m = Make();
    m->MoveDownItem();
    m->MoveEndItem();
    EXPECT_EQ(m->ItemIndex(), -1) << "an empty list";
    Fill(*m, 5);
    m->GetListItem(0)->Enabled = false;
    m->GetListItem(2)->Enabled = false;
    m->GetListItem(4)->Enabled = false;
    m->MoveDownItem();
    EXPECT_EQ(m->ItemIndex(), 1);
    m->MoveDownItem();
    EXPECT_EQ(m->ItemIndex(), 3);
    m->MoveDownItem();
    EXPECT_EQ(m->ItemIndex(), 3);
    m->MoveUpItem();
    EXPECT_EQ(m->ItemIndex(), 1);
    m->MoveUpItem();
    EXPECT_EQ(m->ItemIndex(), 1);
    m->MoveEndItem();
    EXPECT_EQ(m->ItemIndex(), 3);
    m->MoveHomeItem();
    EXPECT_EQ(m->ItemIndex(), 1);
}

// The view is 100 units high and each item 44 units. Without touch tracking, a chosen item below
// the view brings its bottom to the bottom (264 - 100 = 164), one above brings its top to the top
// (44), and one already in view does not scroll.
TEST_F(ListModel, TheChosenItemScrollsIntoView)
{
    auto m = Make(300, 100);
    Fill(*m, 20); // 44 units each
    SetHasTouchTrackingForTesting(0);
    m->SetItemIndex(5); // 220..264
    EXPECT_EQ(m->Origin().Y, 264 - 100) << "its bottom at the bottom of the view";
    m->SetItemIndex(1); // 44..88
    EXPECT_EQ(m->Origin().Y, 44) << "its top at the top";
    m->SetItemIndex(2); // in view: no scroll
    EXPECT_EQ(m->Origin().Y, 44);

    // With touch tracking the origin is set to the item's top less 44 on every choice, even when
    // the item is already visible. For example, item 10 at 440 gives 396 and item 11 at 484 gives
    // 440.
    SetHasTouchTrackingForTesting(1);
    m->SetItemIndex(10); // 440
    EXPECT_EQ(m->Origin().Y, 440 - 44) << "touch: 44 units below the top";
    m->SetItemIndex(11);
    EXPECT_EQ(m->Origin().Y, 484 - 44) << "every time";
    SetHasTouchTrackingForTesting(-1);
}

// Rectangles and hits are in view units. Item 1 spans 44..88 in the list, so at origin 30 it spans
// 14..58 and runs the full 300-unit width.
TEST_F(ListModel, ItemRectanglesAndHitsInViewUnits)
{
    auto m = Make();
    Fill(*m, 10);
    m->SetOrgY(30);
    EXPECT_EQ(m->GetItemRect(1), (TRectF { 0, 14, 300, 58 }));
    EXPECT_EQ(m->GetItemRect(10), TRectF {});
    // The top edge belongs to the item, and y 13.9 still falls in item 0. The right edge x 300 is
    // outside, and so is any point below the list.
    EXPECT_EQ(m->GetItemAt(0, 14), 1) << "top edge inside";
    EXPECT_EQ(m->GetItemAt(0, 13.9f), 0);
    EXPECT_EQ(m->GetItemAt(300, 20), -1) << "right edge outside";
    EXPECT_EQ(m->GetItemAt(10, 500), -1);
    // Taps are hit-tested the same way. The tap at y 60 maps to list y 90, inside disabled item 2
    // (88..132), so the index stays at 1.
    m->DoTapped(0, 10.4f, 14.4f);
    EXPECT_EQ(m->ItemIndex(), 1);
    m->GetListItem(2)->Enabled = false;
    m->DoTapped(0, 10, 60);
    EXPECT_EQ(m->ItemIndex(), 1) << "disabled items do not take taps";
}

// Setters given indices outside 0..Count-1 do nothing. Getters then answer 0, an empty string or
// nullptr.
TEST_F(ListModel, ItemOperationsIgnoreIndicesOutOfRange)
{
    auto m = Make();
    Fill(*m, 3);
    TObject tag;
    m->SetItemData(1, 42);
    m->SetItemObject(2, &tag);
    EXPECT_EQ(m->GetItemData(1), 42);
    EXPECT_EQ(m->GetItemObject(2), &tag);
    m->SetItemData(3, 1);
    m->SetItem(-1, QStringLiteral("x"));
    EXPECT_EQ(m->GetItemData(3), 0);
    EXPECT_EQ(m->GetItem(3), QString());
    EXPECT_EQ(m->GetItemObject(-1), nullptr);
    EXPECT_EQ(m->GetListItem(3), nullptr);

    m->SetItemIndex(1);
    // MoveItem takes the item at 0 to position 2. A target equal to Count (3) is refused here,
    // unlike InsertItem, which accepts it.
    m->MoveItem(0, 2);
    EXPECT_EQ(Texts(*m), (QStringList { "item 2", "item 3", "item 1" }));
    m->MoveItem(0, 3);
    EXPECT_EQ(Texts(*m), (QStringList { "item 2", "item 3", "item 1" }));
    // After the move and deleting position 1, ItemIndex reads -1.
    m->DeleteItem(1);
    EXPECT_EQ(Texts(*m), (QStringList { "item 2", "item 1" }));
    EXPECT_EQ(m->ItemIndex(), -1);
    m->SetItem(0, QStringLiteral("two"));
    EXPECT_EQ(m->GetItem(0), QStringLiteral("two"));
    EXPECT_EQ(m->AddItemData(QStringLiteral("d"), 7)->Data, 7);
    EXPECT_EQ(m->InsertItemObject(QStringLiteral("o"), &tag, 0)->ObjectData, &tag);
    // Clear brings both Count and MaxHeight back to 0; no spacings are set on this model.
    m->Clear();
    EXPECT_EQ(m->Count(), 0);
    EXPECT_EQ(m->MaxHeight(), 0);
}

// "A" and "a" may come out in either order, so the comparison may treat them as equal.
TEST_F(ListModel, SortExchangesContentsAndKeepsEnabledFlagsInPlace)
{
    auto m = Make();
    m->SetText(QStringLiteral("b\r\nA\r\na"));
    m->GetListItem(0)->Enabled = false;
    m->GetListItem(0)->Data = 5;
    m->SetItemIndex(1);
    // AutoSort exchanges texts and data between positions, so Data 5 follows "b" to position 2,
    // while Enabled stays with position 0. The selected item 1 took part in an exchange, so the
    // count of selected items drops to 0.
    m->AutoSort();
    const QStringList texts = Texts(*m);
    EXPECT_EQ(texts[2], QStringLiteral("b"));
    EXPECT_TRUE((texts[0] == "A" && texts[1] == "a") || (texts[0] == "a" && texts[1] == "A"));
    EXPECT_EQ(m->GetListItem(2)->Data, 5) << "the data travels with the text";
    EXPECT_FALSE(m->GetListItem(0)->Enabled) << "the flag stays at its position";
    EXPECT_EQ(m->SelCount(), 0) << "exchanged items lose their selection";

    // a larger list of any order comes out ordered, by any comparison
    platform::TRandom random(7);
    QStringList lines;
    for (int i = 0; i < 500; ++i)
        lines << QString::number(random.Random(100000), 36);
    m->SetText(lines.join(QStringLiteral("\n")));
    // The comparator is reversed, so the list must come out non-increasing. is_sorted finds no
    // later string greater than an earlier one.
    m->Sort([](const QString& a, const QString& b) { return CompareTextAscii(b, a); });
    const QStringList sorted = Texts(*m);
    EXPECT_EQ(sorted.size(), 500);
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(),
        [](const QString& a, const QString& b) { return CompareTextAscii(a, b) > 0; }));
    // and a comparison that answers nonsense still ends inside the list
    m->Sort([](const QString&, const QString&) { return -1; });
    EXPECT_EQ(m->Count(), 500);
}

// SeekNear matches the prefix without regard to case. While UseSpecText is off, "~Rapple" is
// compared as written, so "ap" first matches "Apricot" at 3. Once it is on, "apple" at 2 comes
// first, and an empty prefix matches item 0.
TEST_F(ListModel, SeekingAndSearching)
{
    auto m = Make(300, 100);
    m->SetText(QStringLiteral("banana\r\ncherry\r\n~Rapple\r\nApricot\r\ndate\r\nfig"));
    EXPECT_EQ(m->SeekNear(QStringLiteral("ap")), 3) << "markup is text while UseSpecText is off";
    m->SetUseSpecText(true);
    EXPECT_EQ(m->SeekNear(QStringLiteral("ap")), 2);
    EXPECT_EQ(m->SeekNear(QString()), 0);
    EXPECT_EQ(m->SeekNear(QStringLiteral("zz")), -1);
    // IndexOf matches the whole text without regard to case, so "cher" finds nothing.
    EXPECT_EQ(m->IndexOf(QStringLiteral("CHERRY")), 1);
    EXPECT_EQ(m->IndexOf(QStringLiteral("cher")), -1);
    // Item 5 starts at 220, but 6 items of 44 only scroll to 264 - 100 = 164, so the origin stops
    // there. "date" (176..220) is then inside 164..264 and causes no scroll.
    EXPECT_EQ(m->ScrollSeekNear(QStringLiteral("fi")), 5);
    EXPECT_EQ(m->Origin().Y, 264 - 100) << "the found item comes to the top, as far as the list scrolls";
    EXPECT_EQ(m->ScrollSeekNear(QStringLiteral("d")), 4);
    EXPECT_EQ(m->Origin().Y, 264 - 100) << "already in view";
}

// On this 600-unit view, a column width of 500 reads back as 400. A spacing of 80 reads back as
// 50, and -3 reads back as 0.
TEST_F(ListModel, ColumnModeLayoutAndItsClamps)
{
    auto m = Make(600, 100);
    m->SetColumnWidth(500);
    EXPECT_EQ(m->ColumnWidth(), 400);
    m->SetColumnSpacing(80);
    EXPECT_EQ(m->ColumnSpacing(), 50);
    m->SetColumnSpacing(-3);
    EXPECT_EQ(m->ColumnSpacing(), 0);
    m->SetColumnSpacing(10);
    m->SetColumnWidth(150);
    int columnEvents = 0;
    m->OnColumnChanged = [&](TObject*) { ++columnEvents; };
    EXPECT_EQ(m->ColumnCount(), 1) << "an empty list has one empty column";
    // With width 150 and spacing 10, columns sit 160 apart. Two 44-unit items fit in 100 units, so
    // 5 items need 3 columns, and item 2 starts the second column at x 160, y 0.
    Fill(*m, 5); // 44 high: two to a column of 100
    EXPECT_EQ(m->ColumnCount(), 3);
    EXPECT_GE(columnEvents, 1);
    EXPECT_EQ(m->GetListItem(2)->x, 160);
    EXPECT_EQ(m->GetListItem(2)->y, 0);
    EXPECT_EQ(m->GetListItem(3)->y, 44);
    EXPECT_EQ(m->ItemWidth(), 150);

    // horizontal scrolling; the other coordinate stays 0
    m->SetOrgX(1000);
    EXPECT_EQ(m->Origin().X, 0) << "480 units of columns fit the 600-unit view";
    m->SetOrigin({ 0, 50 });
    EXPECT_EQ(m->Origin().Y, 0);

    // an item taller than the region stands alone; first of all, it leaves the
    // first column empty
    m->SetMinimumHeight(0);
    m->SetAutoLineHeight(false);
    m->OnMeasureItem = [](TObject*, int32_t i, TKRVListItem*, int32_t& h) { h = i == 0 ? 150 : 40; };
    m->UpdateControl();
    // Item 0 is taller than the 100-unit column, so it goes to the second column on its own. Items
    // 1 and 2 (88 units) share the third, and item 3 opens a fourth at x 480.
    EXPECT_EQ(m->ColumnCount(), 4);
    EXPECT_EQ(m->GetListItem(0)->x, 160) << "opens the second column";
    EXPECT_EQ(m->GetListItem(1)->x, 320) << "the next item opens the one after";
    EXPECT_EQ(m->GetListItem(2)->x, 320);
    EXPECT_EQ(m->GetListItem(3)->x, 480);
}

// 5 items make 220 units in a 100-unit view, so the largest origin is 120.
TEST_F(ListModel, ChangeOriginAtTheBoundStopsSwiping)
{
    auto m = Make(300, 100);
    Fill(*m, 5); // 220 high
    int stops = 0;
    m->OnStopSwiping = [&](TObject*) { ++stops; };
    EXPECT_TRUE(m->ChangeOrigin(16));
    EXPECT_EQ(stops, 0);
    m->SetOrgY(120);
    stops = 0;
    // At the bound the same step of 16 cannot move the origin. ChangeOrigin returns false and
    // fires OnStopSwiping once.
    EXPECT_FALSE(m->ChangeOrigin(16));
    EXPECT_EQ(stops, 1);
}

TEST_F(ListModel, PaintedRowsShowSelectionNumbersLinesAndSeparators)
{
    auto m = Make(300, 200);
    // The text gives rows of 44 units: "first", the "---" separator, a blank line that SetItem
    // then empties, and "last".
    m->SetText(QStringLiteral("first\r\n---\r\n \r\nlast"));
    m->SetItem(2, QString());
    // The item's Color fills its row background, so row 2 shows nothing but that colour.
    m->GetListItem(2)->Color = 0x00FFFF; // yellow background, no text
    m->SetItemIndex(0);
    const TBitmap bm = Paint(*m);
    // row 0 (0..44) selected: the highlight bar, the number in the high colour
    EXPECT_EQ(At(bm, 250, 20), ColorToAlphaColor(m->HighlightBarColor()));
    EXPECT_TRUE(HasColour(bm, { 0, 0, 22, 44 }, ColorToAlphaColor(m->HighNumberColor())));
    EXPECT_TRUE(HasColour(bm, { 30, 0, 300, 44 }, ColorToAlphaColor(m->HighTextColor())));
    // row 1 (44..88): a separator drawn in the item's text colour (-1: white)
    // with its number in front, and the line under the row
    EXPECT_EQ(At(bm, 150, 65.5f), 0xFFFFFFFFu);
    EXPECT_TRUE(HasColour(bm, { 0, 44, 22, 88 }, ColorToAlphaColor(m->NumberColor())));
    EXPECT_EQ(At(bm, 150, 87.5f), ColorToAlphaColor(m->LineColor()));
    // row 2 (88..132): only its background
    for (float x = 1; x < 300; x += 7)
        for (float y = 88.5f; y < 132; y += 3)
            ASSERT_EQ(At(bm, x, y), ColorToAlphaColor(0x00FFFF)) << x << ", " << y;
    // row 3 (132..176): the last, without a line under it
    EXPECT_EQ(At(bm, 150, 175.5f), 0u);
    EXPECT_EQ(At(bm, 150, 190), 0u);
}

TEST_F(ListModel, SelectionRedrawsOnlyTheItemAndDisabledItemsFade)
{
    auto m = Make(300, 100);
    Fill(*m, 2);
    // With opacity 0.5, disabled row 1 comes out at an alpha of about 128 of 255.
    m->SetDisableOpacity(0.5f);
    m->GetListItem(1)->Color = 0x0000FF; // red
    m->GetListItem(1)->Enabled = false;
    TBitmap bm = Paint(*m);
    EXPECT_NEAR(double(AlphaOf(At(bm, 250, 60))), 128, 1) << "half opacity";
    // The item's cached picture is kept. Selecting item 0 does not rebuild item 1's picture, as
    // the unchanged pointer shows.
    const TBitmap* before = m->GetListItem(1)->Bitmap();
    m->SetSelected(0, true);
    EXPECT_EQ(m->GetListItem(1)->Bitmap(), before) << "the other picture stays";
    bm = Paint(*m);
    EXPECT_EQ(At(bm, 250, 20), ColorToAlphaColor(m->HighlightBarColor()));
}

TEST_F(ListModel, OwnerDrawingAndNumberHandlers)
{
    auto m = Make(300, 100);
    Fill(*m, 2);
    int numbers = 0;
    // Setting handled to true replaces the default number. The handler is called once for each of
    // the two rows, and no pixel in the number band shows NumberColor.
    m->OnDrawNumber = [&](TObject*, TDibCanvas&, TKRVListItem*, bool& handled) {
        ++numbers;
        handled = true;
    };
    TBitmap bm = Paint(*m);
    EXPECT_EQ(numbers, 2);
    EXPECT_FALSE(HasColour(bm, { 0, 0, 22, 88 }, ColorToAlphaColor(m->NumberColor())));

    // UpdateControl drops every cached picture, so the next paint redraws both rows through the
    // new OnDrawItem.
    m->UpdateControl();
    std::vector<int32_t> drawn;
    // OnDrawItem replaces the whole default drawing. The rows are drawn in order 0, 1, and only
    // the 10-unit strip is painted, which leaves x 50 empty.
    m->OnDrawItem = [&](TObject*, TDibCanvas& c, int32_t index, TKRVListItem* p, bool selected) {
        drawn.push_back(index);
        c.FillRect({ 0, float(p->y), 10, float(p->y + p->Height) }, 0xFF0000, 1); // blue
    };
    bm = Paint(*m);
    EXPECT_EQ(drawn, (std::vector<int32_t> { 0, 1 }));
    EXPECT_EQ(At(bm, 5, 60), ColorToAlphaColor(0xFF0000));
    EXPECT_EQ(At(bm, 50, 60), 0u);
}

TEST_F(ListModel, ColumnPicturesAndLinesBetweenColumns)
{
    auto m = Make(600, 100);
    m->SetColumnSpacing(10);
    m->SetColumnWidth(150);
    Fill(*m, 5);
    // Item 3 lies in the second column (x 160..310), lower row (y 44..88).
    m->SetItemIndex(3); // second column, lower row
    // column pictures are drawn in the host's own units (no SubScale)
    const auto paint = [&] {
        // The bitmap matches the 600 by 100 region pixel for pixel, even though SubScale 2 is
        // passed.
        TBitmap bm(600, 100);
        TBitmapCanvas c(bm);
        EXPECT_TRUE(c.BeginScene());
        m->PaintContent(c, { 0, 0 }, 1, 2);
        c.EndScene();
        return bm;
    };
    const TBitmap bm = paint();
    EXPECT_EQ(bm.Pixel(300, 60), ColorToAlphaColor(m->HighlightBarColor()));
    // the line between the first two columns, at 150 + 5 - 0.5
    EXPECT_EQ(bm.Pixel(154, 50), ColorToAlphaColor(m->LineColor()));
    EXPECT_EQ(bm.Pixel(156, 50), 0u);
    // The third column runs from 320 to 470, and no line follows it.
    EXPECT_EQ(bm.Pixel(474, 50), 0u) << "none after the last column";
    // a selection change redraws the item's band of its column picture
    m->SetItemIndex(2);
    const TBitmap after = paint();
    EXPECT_EQ(after.Pixel(300, 20), ColorToAlphaColor(m->HighlightBarColor()));
    EXPECT_NE(after.Pixel(300, 60), ColorToAlphaColor(m->HighlightBarColor()));
}

TEST_F(ListModel, CachedPicturesStayWithinTheirBudget)
{
    // 2000 items of 44 units make 88000 units. Stepping the origin by 1900 paints about 47 screens
    // of the 2000-unit view.
    auto m = Make(300, 2000);
    Fill(*m, 2000);
    int64_t most = 0;
    for (int32_t top = 0; top < m->MaxHeight(); top += 1900) {
        m->SetOrgY(float(top));
        Paint(*m);
        // After every paint the cached bytes are sampled. The largest sample must be above 0 and
        // no more than kMaxCacheBytes.
        most = std::max(most, m->CachedPictureBytes());
    }
    EXPECT_GT(most, 0);
    EXPECT_LE(most, TKRVListModel::kMaxCacheBytes);
    m->UpdateControl();
    EXPECT_EQ(m->CachedPictureBytes(), 0) << "a layout drops every picture";
}

TEST_F(ListModel, TheListRefusesItemsPastItsLimit)
{
    auto m = Make();
    // The list is filled to exactly kMaxItems, and every add must succeed.
    for (int32_t i = 0; i < TKRVListModel::kMaxItems; ++i)
        ASSERT_NE(m->AddItem(QString(), false), nullptr);
    QStringList lines;
    // AddItem and InsertItem past the limit both return nullptr. Together they log exactly one
    // line, and Count stays at kMaxItems.
    const QStringList logged = test::LinesOf([&] {
        EXPECT_EQ(m->AddItem(QStringLiteral("one more")), nullptr);
        EXPECT_EQ(m->InsertItem(QStringLiteral("one more"), 0), nullptr);
    });
    EXPECT_EQ(logged.size(), 1);
    EXPECT_EQ(m->Count(), TKRVListModel::kMaxItems);
}

} // namespace
} // namespace mirelo
