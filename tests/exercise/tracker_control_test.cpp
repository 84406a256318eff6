// The tracker control: the fitted view scale, taps, presses and hover over
// items, the pan that cancels a tap, the wheel, the scroll bar's place and
// the answer box of edit mode.

#include "exercise/tracker_control.h"

#include "exercise/dib_edit.h"
#include "graphics/small_scroll_bar.h"
#include "exercise/tracker_builders.h"
#include "graphics/dex_builders.h"
#include "graphics/gesture_recognizer.h"
#include "graphics/resource_file.h"
#include "platform/control_host.h"
#include "platform/ui_timer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace mirelo {
namespace {

using platform::TManualTimers;
using test::TItemDef;

// One OnHottrack call as the fixture records it: the item's region and the ID the control
// reported.
struct THit {
    TRect Region;
    QString ID;
};

// Each test builds its own window host and tracker control; the gesture recognizer is reset on
// both sides so a gesture left over from one test cannot reach the next.
class TrackerControl : public ::testing::Test {
protected:
    void SetUp() override { ResetGestureRecognizer(); }
    void TearDown() override
    {
        // The control goes before the host, so it never outlives the root it was parented to.
        Control.reset();
        Host.reset();
        ResetGestureRecognizer();
    }

    // A tracker control of w x h at (10, 10) of a window.
    TTrackerControl& Make(float w, float h)
    {
        // The old control is dropped before its host is replaced, for the same reason as in
        // TearDown.
        Control.reset();
        // The window is 20 units larger than the control, which leaves a 10-unit margin around the
        // control placed at (10, 10).
        Host = std::make_unique<TControlHost>(int32_t(w) + 20, int32_t(h) + 20);
        Control = std::make_unique<TTrackerControl>();
        Control->SetParent(&Host->Root());
        Control->SetBounds(10, 10, w, h);
        // Every hot-track is recorded, and each must come from the control itself.
        Control->OnHottrack = [this](TObject* Sender, const TRect& R, const QString& ID) {
            EXPECT_EQ(Sender, Control.get());
            Hot.push_back({ R, ID });
        };
        return *Control;
    }
    // Control-local points become window points by the (10, 10) offset, so Press(20, 20) reaches
    // the window at (30, 30).
    TPointF At(float x, float y) const { return { x + 10, y + 10 }; }
    void Press(float x, float y) { Host->SendMouseDown(TMouseButton::Left, 0, At(x, y)); }
    // A move with ssLeft is a drag with the button held; Hover sends the same move with no
    // buttons.
    void Drag(float x, float y) { Host->SendMouseMove(ssLeft, At(x, y)); }
    void Hover(float x, float y) { Host->SendMouseMove(0, At(x, y)); }
    void Release(float x, float y) { Host->SendMouseUp(TMouseButton::Left, 0, At(x, y)); }
    void Tap(float x, float y)
    {
        Press(x, y);
        Release(x, y);
    }

    // A block of an 800 x 1600 picture with items of our writer.
    static QByteArray PageBlock(const std::vector<TItemDef>& items, int32_t w = 800, int32_t h = 1600)
    {
        // The model is built through its own operations over the default 200 x 150 region and then
        // turned into the block the control loads.
        return test::TrackerWithItems(w, h, items)->GetDataBuffer(100);
    }

    // Declared before Host and Control, so it is made before them and destroyed after them.
    TManualTimers Time { 1'000'000 };
    std::unique_ptr<TControlHost> Host;
    std::unique_ptr<TTrackerControl> Control;
    std::vector<THit> Hot;
};

TEST_F(TrackerControl, AutoScaleFitsThePictureAcrossTheScrollAxis)
{
    test::TempFolder dir;
    const std::vector<TItemDef> items { { { 190, 90, 210, 110 }, "A" }, { { 190, 290, 210, 310 }, "B" } };
    dir.Write(QStringLiteral("GUI.rsf"),
        test::BuildResourcePackage({ test::TPackageEntry { 2, PageBlock(items), {}, "page" },
            test::TPackageEntry { 2, PageBlock(items, 200, 300), {}, "small" } }));
    TKRVResourceFile res(dir.File(QStringLiteral("GUI.rsf")));

    TTrackerControl& c = Make(400, 300);
    c.SetAutoScale(true);
    ASSERT_TRUE(c.LoadFromResource(&res, 1));
    // The picture scrolls vertically, so it is fitted across: 400 / 800 gives 0.5.
    EXPECT_FLOAT_EQ(c.ViewScale(), 0.5f);
    EXPECT_FLOAT_EQ(c.Tracker().Width(), 800);
    // The visible height in picture units is the control's 300 divided by the 0.5 scale.
    EXPECT_FLOAT_EQ(c.Tracker().Height(), 600);
    Press(100, 50);
    EXPECT_EQ(c.Tracker().MouseDownItem(), c.GetItem(0)) << "control (100, 50) is picture (200, 100)";
    Release(100, 50);
    // The origin is in picture units; scrolling it by 200 puts the same control point over item B
    // at picture (200, 300).
    c.Tracker().SetOrigin({ 0, 200 });
    Press(100, 50);
    EXPECT_EQ(c.Tracker().MouseDownItem(), c.GetItem(1)) << "picture (200, 100 + 200)";
    Release(100, 50);

    // The package has no entry 7, so loading fails.
    EXPECT_FALSE(c.LoadFromResource(&res, 7));
    ASSERT_TRUE(c.LoadFromResource(&res, 2));
    // The 200 x 300 picture would need 400 / 200 = 2 to fill the width, but without stretching the
    // scale stops at 1.
    EXPECT_FLOAT_EQ(c.ViewScale(), 1) << "no stretching unless allowed";
    c.SetEnableStretch(true);
    EXPECT_FLOAT_EQ(c.ViewScale(), 2);
    EXPECT_FLOAT_EQ(c.Tracker().Width(), 200);
}

// A control sized while a parent hides it (the window sizes its keyboards
// just before their panel shows) draws, once shown, at the size it has then:
// each part of the picture lies where a tap reaches it.
TEST_F(TrackerControl, ShownWithItsParentItDrawsWhereItsItemsAreHit)
{
    // The host is the 800 x 200 control plus the 10-unit margin on each side.
    Host = std::make_unique<TControlHost>(820, 220);
    auto* panel = new TControl(); // the host's root owns it
    panel->SetParent(&Host->Root());
    panel->SetBounds(0, 0, 820, 220);
    panel->SetVisible(false);
    auto* c = new TTrackerControl();
    c->SetParent(panel);
    c->SetVisible(false);
    c->SetAutoScale(true);
    c->OnHottrack = [this](TObject*, const TRect& R, const QString& ID) { Hot.push_back({ R, ID }); };
    // The only item covers the picture's bottom-right corner, 700..800 by 150..200.
    ASSERT_TRUE(c->SetDataBuffer(PageBlock({ { { 700, 150, 800, 200 }, "corner" } }, 800, 200)));

    // The picture's 10 x 10 cells, each at its middle, as the window shows them.
    auto drawnAsHit = [&](float scale) {
        Host->InvalidateAll();
        Host->PaintNow();
        // Samples are taken every 70 across and 30 down, starting at 5 so each point sits in the
        // middle of a 10 x 10 cell.
        for (int32_t y = 5; y < 200; y += 30)
            for (int32_t x = 5; x < 800; x += 70) {
                const TPointF p = At(x * scale, y * scale);
                const uint32_t drawn = Host->Backing().Pixel(int32_t(p.X), int32_t(p.Y));
                const uint32_t cell = test::TrackerCell(x, y);
                // Shifts 0, 8 and 16 compare the low three colour bytes and leave alpha out; a
                // tolerance of 8 allows for the blending of a scaled draw.
                for (int32_t shift : { 0, 8, 16 })
                    EXPECT_NEAR(int32_t(drawn >> shift & 0xFF), int32_t(cell >> shift & 0xFF), 8)
                        << "picture point " << x << ", " << y << " at scale " << scale;
            }
        // Picture point (795, 195) lies inside the corner item at either scale.
        Tap(795 * scale, 195 * scale);
        EXPECT_EQ(Hot.size(), 1u) << "the corner is hit where it is drawn";
        Hot.clear();
    };
    c->SetBounds(10, 10, 800, 200);
    c->SetVisible(true);
    EXPECT_FALSE(c->Tracker().Visible()) << "hidden by its parent";
    panel->SetVisible(true);
    EXPECT_TRUE(c->Tracker().Visible());
    EXPECT_FLOAT_EQ(c->ViewScale(), 1);
    drawnAsHit(1);

    // Hidden with the parent again, sized again, shown again.
    panel->SetVisible(false);
    EXPECT_FALSE(c->Tracker().Visible());
    // The control is resized while its panel is hidden; once shown, the fit must be 400 / 800 =
    // 0.5.
    c->SetBounds(10, 10, 400, 100);
    panel->SetVisible(true);
    EXPECT_FLOAT_EQ(c->ViewScale(), 0.5f);
    drawnAsHit(0.5f);
}

TEST_F(TrackerControl, ATapRaisesHottrackAndAPanOverTwentyCancelsIt)
{
    TTrackerControl& c = Make(400, 300);
    ASSERT_TRUE(c.SetDataBuffer(PageBlock({ { { 10, 10, 60, 40 }, "cat" }, { { 100, 10, 150, 40 }, "dog" } })));
    c.SetShowHotRegion(true);
    Press(20, 20);
    EXPECT_EQ(c.Tracker().SelItem(), c.GetItem(0)) << "the pressed item is selected";
    EXPECT_TRUE(Hot.empty());
    // Moving 1 and 2 units between press and release still counts as a tap.
    Release(21, 22);
    ASSERT_EQ(Hot.size(), 1u);
    EXPECT_EQ(Hot[0].ID, QStringLiteral("cat"));
    EXPECT_EQ(Hot[0].Region, (TRect { 10, 10, 60, 40 }));
    EXPECT_EQ(c.Tracker().SelItem(), nullptr) << "cleared after the tap";

    // releasing over another item is no tap of the pressed one
    Press(20, 20);
    Release(105, 20);
    EXPECT_EQ(Hot.size(), 1u);

    // panning by 15 and back keeps the tap; by 25 and back cancels it
    Hot.clear();
    // The origin goes back to 0 so the pressed point lies over "cat" again.
    c.Tracker().SetOrigin({ 0, 0 });
    Press(20, 20);
    // Dragging from y 20 to 5 pans 15 units, under the 20-unit limit the test's name sets.
    Drag(20, 5);
    Drag(20, 20);
    Release(20, 20);
    EXPECT_EQ(Hot.size(), 1u) << "15 units of panning still taps";
    Hot.clear();
    Press(20, 30);
    // 25 units pass the limit, and the press on the item is dropped at once, not only at release.
    Drag(20, 5); // the picture moves 25
    EXPECT_EQ(c.Tracker().MouseDownItem(), nullptr);
    Drag(20, 30);
    Release(20, 30);
    EXPECT_TRUE(Hot.empty()) << "25 units of panning cancel the tap";
}

TEST_F(TrackerControl, KeysActOnThePressWithMouseDownHottrack)
{
    TTrackerControl& c = Make(400, 300);
    c.SetDataBuffer(PageBlock({ { { 10, 10, 60, 40 }, "q" } }));
    // With this setting the hot-track fires on the press, and the release adds nothing.
    c.SetMouseDownHottrack(true);
    Press(30, 30);
    ASSERT_EQ(Hot.size(), 1u);
    EXPECT_EQ(Hot[0].ID, QStringLiteral("q"));
    Release(30, 30);
    EXPECT_EQ(Hot.size(), 1u) << "the release raises nothing";
    EXPECT_EQ(c.Tracker().SelItem(), nullptr);
}

TEST_F(TrackerControl, HoverTracksItemsAndTheirCursor)
{
    TTrackerControl& c = Make(400, 300);
    c.SetDataBuffer(PageBlock({ { { 10, 10, 60, 40 }, "cat" } }));
    std::vector<QString> tracked;
    c.OnTracking = [&](TObject*, const TRect&, const QString& ID) { tracked.push_back(ID); };
    Hover(20, 20);
    EXPECT_EQ(tracked, std::vector<QString> { QStringLiteral("cat") });
    EXPECT_EQ(c.Cursor(), TCursor::HandPoint);
    EXPECT_EQ(c.Tracker().SelItem(), c.GetItem(0));
    Hover(200, 200);
    EXPECT_EQ(c.Cursor(), TCursor::Arrow);
    EXPECT_EQ(c.Tracker().SelItem(), nullptr);
    // With tracking off the cursor returns to Default, OnTracking stays silent and taps hit no
    // item.
    c.SetEnableTracking(false);
    Hover(20, 20);
    EXPECT_EQ(c.Cursor(), TCursor::Default);
    EXPECT_EQ(tracked.size(), 1u);
    Tap(20, 20);
    EXPECT_TRUE(Hot.empty()) << "without tracking nothing is hit";
}

TEST_F(TrackerControl, TheWheelAndTheScrollBarFollowTheScrollAxis)
{
    TTrackerControl& c = Make(400, 300);
    c.SetDataBuffer(PageBlock({}));
    EXPECT_EQ(c.Scrollbar().Orientation(), TOrientation::Vertical);
    EXPECT_TRUE(c.VerticalScroll());
    bool handled = false;
    // One wheel notch of -120 moves the origin 12 units down the picture, and the scroll bar's
    // value follows it.
    c.MouseWheel(0, -120, handled);
    EXPECT_TRUE(handled);
    EXPECT_FLOAT_EQ(c.Origin().Y, 12);
    EXPECT_EQ(c.Scrollbar().Value(), 12) << "the bar follows the origin";
    c.MouseWheel(0, 120, handled);
    EXPECT_FLOAT_EQ(c.Origin().Y, 0);

    // A 1600 x 200 picture that scrolls horizontally; loading its block switches the control's
    // scroll axis and its bar.
    auto wide = test::TrackerWithItems(1600, 200, {});
    wide->SetScrollOrient(TTrackerOrientation::dtoHorizontal);
    c.SetDataBuffer(wide->GetDataBuffer(100));
    EXPECT_EQ(c.ScrollOrient(), TTrackerOrientation::dtoHorizontal);
    EXPECT_EQ(c.Scrollbar().Orientation(), TOrientation::Horizontal);
    EXPECT_FALSE(c.VerticalScroll());
    // The horizontal bar sits along the bottom, 10 units up from the control's height of 300.
    EXPECT_FLOAT_EQ(c.Scrollbar().Position().Y, 300 - 10);
    // The scroll range is the picture's width minus the visible 400 units at scale 1.
    EXPECT_EQ(c.Scrollbar().Max(), 1600 - 400);
    c.MouseWheel(0, -120, handled);
    EXPECT_FLOAT_EQ(c.Origin().X, 12);
}

TEST_F(TrackerControl, AnswerBoxesOfEditMode)
{
    TTrackerControl& c = Make(400, 300);
    c.SetUseExtentText(true);
    // In this test, answering "colour=color" reports "colour" as the ID, while "color" is accepted
    // as the answer.
    c.SetDataBuffer(PageBlock({ { { 10, 10, 200, 40 }, "colour=color" }, { { 10, 100, 200, 130 }, "Exit||" } }));
    std::vector<QString> done;
    c.OnEditDone = [&](TObject*, const QString& ID) { done.push_back(ID); };
    // The edit box exists only in edit mode.
    EXPECT_EQ(c.EditBox(), nullptr);
    c.SetEditMode(true);
    ASSERT_NE(c.EditBox(), nullptr);
    EXPECT_FALSE(c.EditBox()->Visible());

    TTrackerItem* item = c.GetItem(0);
    const TRectF box = item->DrawRegion();
    // An unanswered item opens the answer box at its editing bounds instead of raising OnHottrack.
    Tap(box.Left + 2, box.Top + 2);
    EXPECT_TRUE(Hot.empty()) << "an open item opens its box instead";
    TDibEdit* edit = c.EditBox();
    ASSERT_TRUE(edit->Visible());
    EXPECT_TRUE(edit->IsFocused());
    EXPECT_EQ(c.Tracker().CurrentEditItem(), item);
    const TRectF bounds = item->GetEditingBounds(c.Tracker().DibCanvas(), 0, 0);
    EXPECT_FLOAT_EQ(edit->Position().X, bounds.Left);
    EXPECT_FLOAT_EQ(edit->Width(), bounds.Width());

    for (QChar ch : QStringLiteral("colr"))
        Host->SendKeyDown(0, ch, 0);
    // Return with a wrong answer leaves the box open and keeps the typed text.
    Host->SendKeyDown(vk::Return, QChar(13), 0);
    EXPECT_TRUE(edit->Visible()) << "a wrong answer keeps the box";
    EXPECT_EQ(edit->Text(), QStringLiteral("colr"));
    EXPECT_TRUE(done.empty());
    edit->SetText(QStringLiteral("  Color "));
    // Surrounding spaces and a different case still pass as the right answer, and Return is
    // recognised by its key code even with no character.
    Host->SendKeyDown(vk::Return, QChar(), 0);
    EXPECT_FALSE(edit->Visible());
    EXPECT_EQ(done, std::vector<QString> { QStringLiteral("colour") });
    EXPECT_TRUE(item->ShowText());
    EXPECT_EQ(c.Tracker().CurrentEditItem(), nullptr);

    // Once answered, the item shows its text, and a tap raises OnHottrack with its ID.
    Tap(box.Left + 2, box.Top + 2);
    ASSERT_EQ(Hot.size(), 1u) << "an answered item raises OnHottrack";
    EXPECT_EQ(Hot[0].ID, QStringLiteral("colour"));

    // without an OnHottrack handler nothing opens
    c.SetEditMode(false);
    // Leaving edit mode removes the box; entering it again makes a new one.
    EXPECT_EQ(c.EditBox(), nullptr);
    c.SetEditMode(true);
    // With no OnHottrack handler, a tap on the item opens no box.
    c.OnHottrack = nullptr;
    Tap(box.Left + 2, box.Top + 2);
    EXPECT_FALSE(c.EditBox()->Visible());
}

} // namespace
} // namespace mirelo
