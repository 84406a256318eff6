// The document viewer's input as event logs: hosts' presses, drags, releases,
// wheel turns and double clicks; the framework's taps (100 ms after the
// release, none for a double press), links against taps, the pan threshold,
// the overscroll and its bounce, kinetic scrolling, long presses, keys and
// page swipes. Time is the manual clock of the UI timers.

#include "document/fe_buffer.h"
#include "document/fe_links.h"
#include "graphics/gesture_recognizer.h"
#include "platform/canvas.h"
#include "platform/clipboard.h"
#include "view_fixtures.h"

#include <gtest/gtest.h>

namespace mirelo {
namespace {

using test::TViewEvents;
using test::TViewFixture;

// A drawn document of `lines` lines of 10 pixels ("w0", "w1", ...), its clock
// standing still, and a fresh gesture recognizer.
struct TInputFixture : TViewFixture {
    // Builds in a fixed order: the recognizer is reset first, then the lines are laid out and
    // painted, because only painted lines answer hit tests and points from Over would hit nothing
    // before Paint.
    explicit TInputFixture(int lines = 100, int width = 300, int height = 400)
        : TViewFixture(width, height)
    {
        ResetGestureRecognizer();
        Lines(lines).Refresh();
        Paint();
    }
    // Resetting again on teardown leaves no half-finished gesture behind for the next test.
    ~TInputFixture() { ResetGestureRecognizer(); }

    // Draws what is on view (the lines drawn answer hit tests).
    void Paint()
    {
        // The recording canvas is thrown away; only the drawing's effect on the view counts.
        TRecordingCanvas canvas(int(View.Width()), int(View.Height()));
        View.PaintNormal(canvas);
    }
    // A point over the first letter of line i on view.
    TPointF Over(int i) const
    {
        const TLineItem& line = *View.Engine().eiLines->GetItems(i);
        return { float(line.xLeft()) + 3, float(line.FYPosInDoc - View.Viewport().Y) + 5 };
    }
    // Press ORs ssLeft into the given shift, so a press with ssDouble still reads as a left press;
    // Move always sends ssLeft and Release sends an empty shift.
    void Press(TPointF p, TShiftState shift = 0) { View.MouseDown(TMouseButton::Left, shift | ssLeft, p.X, p.Y); }
    void Move(TPointF p) { View.MouseMove(ssLeft, p.X, p.Y); }
    void Release(TPointF p) { View.MouseUp(TMouseButton::Left, 0, p.X, p.Y); }
    // Press and release come at the same clock time, so a tap lasts 0 ms; its Tap event follows
    // only once the clock passes 100 ms after the release.
    void Tap(TPointF p)
    {
        Press(p);
        Release(p);
    }
    void Key(uint16_t key, TShiftState shift = 0)
    {
        // An empty character: only the key code and the shift state pick the action.
        QChar c;
        View.KeyDown(key, c, shift);
    }

    // Nothing fires until Advance, so every wait between events is set by the test itself.
    platform::TManualTimers Clock;
};

TEST(DocumentViewInput, HostsDragTheViewWithoutAThreshold)
{
    TInputFixture f;
    TViewEvents events(f.View);
    f.View.ExternalMouseDown(200, 200); // beside the text: still a press
    EXPECT_TRUE(f.View.LeftDown());
    // The document follows the point: moving up by 1 from y = 200 scrolls the origin down by 1,
    // and the move to y = 100 puts it at 100.
    f.View.ExternalMouseMove(200, 199);
    EXPECT_EQ(f.View.Viewport().Y, 1) << "a pixel moves it";
    f.View.ExternalMouseMove(200, 100);
    EXPECT_EQ(f.View.Viewport().Y, 100);
    EXPECT_TRUE(f.View.Panning());
    EXPECT_EQ(f.View.BouncingPos(), (TPoint {})) << "hosts get no overscroll";
    f.View.ExternalMouseUp(200, 100);
    EXPECT_FALSE(f.View.LeftDown());
    EXPECT_FALSE(f.View.Panning());
    f.View.ExternalMouseMove(200, 50);
    EXPECT_EQ(f.View.Viewport().Y, 100) << "no press, no drag";
    // Scrollbar(max,pos,1): max 616 is 1000 - 400 + 16 for 100 lines in a 400-pixel view; there is
    // one event per move that scrolled and none for the move after the release.
    EXPECT_EQ(events.TakeQuiet(), "Scrollbar(616,1,1) Scrollbar(616,100,1)");
}

TEST(DocumentViewInput, TheWheelScrolls16PixelsAndLeavesAFittingDocumentAlone)
{
    TInputFixture f;
    f.View.SetOriginY(100);
    // One notch of 120 scrolls 16 pixels against its sign: +120 takes 100 to 84, and two notches
    // of -120 take 84 to 116.
    f.View.ExternalMouseWheel(120);
    EXPECT_EQ(f.View.Viewport().Y, 84);
    f.View.ExternalMouseWheel(-120);
    f.View.ExternalMouseWheel(-120);
    EXPECT_EQ(f.View.Viewport().Y, 116);
    bool handled = false;
    f.View.MouseWheel(0, -120, handled);
    EXPECT_TRUE(handled);
    // Five lines fill 50 of the 400 pixels, so this view has nothing to scroll and MouseWheel
    // leaves handled false.
    TViewFixture small;
    small.Lines(5).Refresh();
    handled = false;
    small.View.MouseWheel(0, -120, handled);
    EXPECT_FALSE(handled) << "left to the parent";
}

TEST(DocumentViewInput, ADoubleClickSelectsAWord)
{
    // No lines at first, so the text added next is the whole document.
    TInputFixture f(0);
    f.Add(QStringLiteral("one two three\r\nfour five")).Refresh();
    f.Paint();
    const float x0 = float(f.Line(0).xLeft());
    TViewEvents events(f.View);
    // Letters are 8 pixels wide: "two" starts at index 4, so x0 + 4 * 8 + 3 lies inside its first
    // letter, and y = 5 is on the first line.
    f.View.ExternalDblClick(x0 + 4 * 8 + 3, 5); // "two"
    EXPECT_EQ(f.View.SelStart(), 4);
    EXPECT_EQ(f.View.SelLength(), 3);
    EXPECT_EQ(events.TakeQuiet(), "TextClick");
    // The framework's double click, and a second one within 500 ms that selects nothing.
    f.View.Deselect();
    // "one two three" and its CRLF take indices 0 to 14, so "four" starts at 15; y = 15 is the
    // middle of the second line.
    const TPointF four { x0 + 3, 15 };
    f.Tap(four);
    // A tap, then a press carrying ssDouble: the double press selects the word under it.
    f.Press(four, ssDouble);
    f.Release(four);
    EXPECT_EQ(f.View.SelStart(), 15);
    EXPECT_EQ(f.View.SelLength(), 4);
    f.View.Deselect();
    // The guard runs from the double press that selected: 100 ms later a double press selects
    // nothing, and 100 + 400 = 500 ms later it selects again.
    f.Clock.Advance(100);
    f.Press(four, ssDouble);
    EXPECT_EQ(f.View.SelLength(), 0) << "within the guard";
    f.Clock.Advance(400);
    f.Press(four, ssDouble);
    EXPECT_EQ(f.View.SelLength(), 4);
    // The long wait lets any pending tap timer fire; the log holds one TextClick for each double
    // press that selected, and no Tap for the single tap before them.
    f.Clock.Advance(1000);
    EXPECT_EQ(events.TakeQuiet(), "TextClick TextClick") << "and no tap";
}

TEST(DocumentViewInput, ATapIsReported100MillisecondsAfterTheRelease)
{
    TInputFixture f;
    TViewEvents events(f.View);
    const TPointF p = f.Over(2);
    f.Tap(p);
    // At 99 ms the tap timer has not fired; the 100th millisecond reports the press point.
    f.Clock.Advance(99);
    EXPECT_EQ(events.TakeQuiet(), "");
    f.Clock.Advance(1);
    EXPECT_EQ(events.TakeQuiet(), QStringLiteral("Tap(%1,%2)").arg(p.X).arg(p.Y).toStdString());
    // Two presses 50 ms apart: no tap at all.
    f.Tap(p);
    // The second press comes 50 ms after the first release, inside the 100 ms wait, so neither
    // press is reported.
    f.Clock.Advance(50);
    f.Tap(p);
    f.Clock.Advance(500);
    EXPECT_EQ(events.TakeQuiet(), "");
    // A press beside the text is no tap.
    f.Tap({ 250, 20 });
    f.Clock.Advance(200);
    EXPECT_EQ(events.TakeQuiet(), "");
}

TEST(DocumentViewInput, ATapOnALinkClicksTheLinkInstead)
{
    TInputFixture f;
    const int32_t at = int32_t(f.Line(2).At);
    f.View.AddHyperLink(at, at + 2, QStringLiteral("next.gmf"), 7);
    f.View.InsertComment(int32_t(f.Line(3).At), int32_t(f.Line(3).At) + 2, 1, QStringLiteral("Ghi chú"));
    TViewEvents events(f.View);
    f.Tap(f.Over(2));
    // When the tap timer fires, the link's Link(7) event takes the place of the Tap.
    f.Clock.Advance(100);
    EXPECT_EQ(events.TakeQuiet(), "Link(7)");
    f.Tap(f.Over(3));
    f.Clock.Advance(100);
    EXPECT_EQ(events.TakeQuiet(), QStringLiteral("Comment(Ghi chú)").toStdString());
    // Hosts click links on the press.
    f.View.ExternalMouseDown(f.Over(2).X, f.Over(2).Y);
    EXPECT_EQ(events.TakeQuiet(), "Link(7)");
    EXPECT_FALSE(f.View.LeftDown()) << "a link press does not drag";
}

TEST(DocumentViewInput, ADragScrollsOnceItMovedMoreThanNinePixels)
{
    TInputFixture f;
    f.Press({ 20, 200 });
    // 9 pixels from the press is below the threshold: nothing scrolls.
    f.Move({ 20, 191 });
    EXPECT_EQ(f.View.Viewport().Y, 0);
    EXPECT_FALSE(f.View.Panning());
    // At 10 pixels panning starts, and the origin takes the whole 10, measured from the press
    // rather than from the last move.
    f.Move({ 20, 190 });
    EXPECT_EQ(f.View.Viewport().Y, 10);
    EXPECT_TRUE(f.View.Panning());
    f.Move({ 20, 189 });
    EXPECT_EQ(f.View.Viewport().Y, 11) << "once panning, every pixel";
    // Waiting 400 ms before the release keeps its speed low, so no swipe follows.
    f.Clock.Advance(400);
    f.Release({ 20, 189 });
    EXPECT_FALSE(f.View.Panning());
}

TEST(DocumentViewInput, DraggingPastTheTopPullsAFifthAtMost80PixelsAndBouncesBack)
{
    TInputFixture f;
    f.Press({ 20, 50 });
    // A 500-pixel pull down at the top: the origin stays at 0, and the overscroll shows as
    // BouncingPos instead.
    f.Move({ 20, 550 });
    EXPECT_EQ(f.View.Viewport().Y, 0);
    EXPECT_EQ(f.View.BouncingPos().Y, 80) << "a fifth of 500 is 100: 80 at most";
    TRecordingCanvas canvas(300, 400);
    f.View.PaintNormal(canvas);
    ASSERT_FALSE(canvas.Records().empty());
    EXPECT_EQ(canvas.Records().front().Dst.Top, 80) << "drawn lower";
    f.Clock.Advance(400); // a slow release: no swipe
    f.Release({ 20, 550 });
    ASSERT_TRUE(f.View.Bouncing());
    QStringList steps;
    // Each 2 ms tick brings the shift 16 pixels nearer 0, so 80 reaches 0 in five ticks; the cap
    // of 10 ticks ends the loop if bouncing never stops.
    for (int tick = 0; tick < 10 && f.View.Bouncing(); ++tick) {
        f.Clock.Advance(2);
        steps << QString::number(f.View.BouncingPos().Y);
    }
    EXPECT_EQ(steps.join(u' ').toStdString(), "64 48 32 16 0");
    EXPECT_FALSE(f.View.SwipeTimer().Enabled());
}

TEST(DocumentViewInput, ASmallOverscrollComesBackToRestToo)
{
    TInputFixture f;
    f.Press({ 20, 50 });
    f.Move({ 20, 61 }); // 11 past the top: a shift of 2
    EXPECT_EQ(f.View.BouncingPos().Y, 2);
    f.Clock.Advance(400);
    f.Release({ 20, 61 });
    // A shift of 2, smaller than one 16-pixel step, is back at 0 within 20 ms, ten 2 ms ticks.
    f.Clock.Advance(20);
    EXPECT_EQ(f.View.BouncingPos().Y, 0);
    EXPECT_FALSE(f.View.Bouncing());
}

TEST(DocumentViewInput, AFastSwipeScrollsOnInShrinkingSteps)
{
    // 300 lines, 3000 pixels, leave room for the whole swipe.
    TInputFixture f(300);
    f.Press({ 20, 300 });
    f.Clock.Advance(100);
    f.Move({ 20, 200 });
    f.Release({ 20, 200 }); // 100 pixels up in 100 ms: -1000 pixels a second
    EXPECT_EQ(f.View.Viewport().Y, 100);
    ASSERT_TRUE(f.View.Swiping());
    // The first step is 10 pixels for each 2 ms tick; later steps shrink, to 9.8 after the first.
    EXPECT_EQ(f.View.SwipeDistance(), 10);
    f.Clock.Advance(2);
    EXPECT_EQ(f.View.Viewport().Y, 110) << "the content follows the finger: down the document";
    f.Clock.Advance(2);
    EXPECT_EQ(f.View.Viewport().Y, 120) << "9.8 rounds to 10";
    // ticks counts the two ticks already taken; the limit of 100 stops the loop if the swipe never
    // ends.
    int ticks = 2;
    while (f.View.Swiping() && ticks < 100) {
        f.Clock.Advance(2);
        ++ticks;
    }
    // The steps run down to 0.2; the 49th, 0.4, rounds to no move, which ends it.
    EXPECT_EQ(ticks, 49);
    EXPECT_FALSE(f.View.SwipeTimer().Enabled());
    // At the end of the document the swipe stops there.
    f.View.SetOriginY(f.View.MaxScroll() - 20);
    f.Press({ 20, 300 });
    f.Clock.Advance(100);
    f.Move({ 20, 200 });
    f.Release({ 20, 200 });
    f.Clock.Advance(10);
    EXPECT_EQ(f.View.Viewport().Y, f.View.MaxScroll());
    EXPECT_FALSE(f.View.Swiping());
}

TEST(DocumentViewInput, ASwipeAcrossTheViewIsReported)
{
    TInputFixture f;
    TViewEvents events(f.View);
    f.Press({ 250, 200 });
    f.Clock.Advance(100);
    // 100 pixels to the left in 100 ms with a 2-pixel drift: reported as a swipe across the view,
    // with no kinetic scrolling afterwards.
    f.Release({ 150, 202 });
    EXPECT_EQ(events.TakeQuiet(), "Swipe(0,20)");
    EXPECT_FALSE(f.View.Swiping());
}

TEST(DocumentViewInput, ALongPressSelectsFromThePressPoint)
{
    TInputFixture f;
    const TPointF start = f.Over(1);
    f.Press(start);
    // 600 ms without a move turns the press into a selection from the press point.
    f.Clock.Advance(600);
    EXPECT_TRUE(f.View.DoingSelecting());
    const TPointF end { f.Over(3).X + 8, f.Over(3).Y };
    f.Move(end);
    EXPECT_EQ(f.Engine().eiSelStart, f.Line(1).At);
    EXPECT_EQ(f.Engine().eiSelEnd, f.Line(3).At + 1);
    EXPECT_EQ(f.View.Selection().Count(), 3) << "one rectangle a line";
    TViewEvents events(f.View);
    f.Release(end);
    // The Select event carries the release point, rounded to whole pixels.
    EXPECT_EQ(events.TakeQuiet(), QStringLiteral("Select(%1,%2)").arg(qRound(end.X)).arg(qRound(end.Y)).toStdString());
    // With a handler the host takes the long press.
    f.View.Deselect();
    // With OnLongPressed set, the same 600 ms press goes to the handler: the press is dropped and
    // nothing is selected.
    f.View.OnLongPressed = [&](TObject*) { events.Add(QStringLiteral("LongPress")); };
    f.Press(start);
    f.Clock.Advance(600);
    EXPECT_EQ(events.TakeQuiet(), "LongPress");
    EXPECT_FALSE(f.View.LeftDown());
    EXPECT_FALSE(f.View.DoingSelecting());
}

TEST(DocumentViewInput, KeysScrollTurnPagesAndCopy)
{
    TInputFixture f;
    struct TCase {
        uint16_t Key;
        int Origin;
    };
    // 100 lines in 400 pixels, MaxScroll 616: Down adds 16, Next a view height of 400, Up and
    // Prior take them back, End gives 600, and Left moves nothing.
    for (const TCase c : { TCase { vk::Down, 16 }, TCase { vk::Next, 416 }, TCase { vk::Up, 400 }, TCase { vk::Prior, 0 },
             TCase { vk::End, 600 }, TCase { vk::Left, 600 }, TCase { vk::Home, 0 } }) {
        f.Key(c.Key);
        EXPECT_EQ(f.View.Viewport().Y, c.Origin) << c.Key;
    }
    // The keys move only the view; the caret stays at index 0.
    EXPECT_EQ(f.Engine().eiIndex, 0u);
    f.View.SetSelect(int32_t(f.Line(1).At), 4);
    f.Key('C', ssCtrl);
    EXPECT_EQ(platform::ClipboardText(), QStringLiteral("w1\r\n"));
    f.View.SetSelect(int32_t(f.Line(1).At), 2);
    f.Key('C', ssCtrl);
    EXPECT_EQ(platform::ClipboardText(), QStringLiteral("w1"));
}

TEST(DocumentViewInput, KeysTurnPagesInPageMode)
{
    // 25 lines of 10 pixels in 95 pixels: 9 lines a page, 3 pages.
    TInputFixture paged(25, 300, 95);
    paged.View.SetViewByPage(true);
    paged.View.OnQueryNextPage = nullptr;
    // From page 1: Next and Right turn to 2 and 3, Down on the last page stays at 3, Home and End
    // jump to 1 and 3, and Up goes back to 2.
    for (const auto& [key, page] : { std::pair { vk::Next, 2 }, std::pair { vk::Right, 3 }, std::pair { vk::Down, 3 },
             std::pair { vk::Home, 1 }, std::pair { vk::End, 3 }, std::pair { vk::Up, 2 } }) {
        paged.Key(key);
        EXPECT_EQ(paged.View.PageIndex(), page) << key;
    }
}

TEST(DocumentViewInput, ThePageModeWheelAsksTheHostOrTurns)
{
    TInputFixture f(25, 300, 95);
    f.View.SetViewByPage(true);
    TViewEvents events(f.View);
    // While OnQueryNextPage is set, the wheel only asks the host, passing 120, and the page stays;
    // once it is cleared, the same notch turns from page 1 to 2.
    f.View.ExternalMouseWheel(-120);
    EXPECT_EQ(events.TakeQuiet(), "QueryNextPage(120)");
    f.View.OnQueryNextPage = nullptr;
    f.View.ExternalMouseWheel(-120);
    EXPECT_EQ(f.View.PageIndex(), 2);
    // A fast horizontal swipe turns the page the other way round.
    f.Press({ 150, 50 });
    f.Clock.Advance(100);
    f.Release({ 250, 50 });
    EXPECT_EQ(f.View.PageIndex(), 1);
}

TEST(DocumentViewInput, ATapOnAnObjectClicksTheObject)
{
    TInputFixture f(0);
    f.View.Clear();
    f.Engine().FEnableFitObjs = false;
    f.Add(QStringLiteral("ab"));
    test::AddInline(f.Engine(), 30, 20);
    f.Add(QStringLiteral("cd"));
    f.Refresh();
    f.Paint();
    TViewEvents events(f.View);
    QStringList clicks;
    // Logs "id:match", where match is 1 when the object passed in is the one GetObjectOfID returns
    // for the info's id.
    f.View.OnObjClick = [&](TObject*, TObjectItem* obj, const TObjectInfo* info) {
        clicks << QStringLiteral("%1:%2").arg(info->oiID).arg(obj == f.View.GetObjectOfID(info->oiID));
    };
    const TLineItem& line = f.Line(0);
    // The point lies inside the inline object that follows "ab", 10 pixels down the first line.
    const TPointF onObject { float(line.xLeft()) + 2 * 12 + 15, 10 };
    f.Tap(onObject);
    // After the tap timer's 100 ms the object click takes the place of the Tap, and the clicked
    // object becomes current.
    f.Clock.Advance(100);
    EXPECT_EQ(clicks.join(u' ').toStdString(), "1:1");
    EXPECT_EQ(f.View.CurrentObject(), 1);
    EXPECT_EQ(events.TakeQuiet(), "") << "no tap";
}

} // namespace
} // namespace mirelo
