// The document viewer's input: presses, drags, releases, the wheel, double
// clicks and keys (the framework's path, when the control shows), the entry
// points hosts call for a hidden control, taps, links and objects, kinetic
// scrolling and the bounce back from an overscroll.
//
// The framework's path feeds the shared gesture recognizer and reads its
// answers (tap, swipe, velocity, long press) at the release.

#include "document/doc_view.h"

#include "document/fe_buffer.h"
#include "document/fe_links.h"
#include "document/fe_lines.h"
#include "document/fe_obj_list.h"
#include "graphics/gesture_recognizer.h"
#include "platform/arith.h"
#include "platform/ui_timer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mirelo {

// --- the framework's path ----------------------------------------------------------

void TDocumentView::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    const bool dbl = (Shift & ssDouble) != 0;
    // A double click with the right button is dropped before the base class sees it; a single
    // right press still reaches the base class and then stops below.
    if (dbl && Button == TMouseButton::Right)
        return;
    TAbstractFormatEditor::MouseDown(Button, Shift, X, Y);
    if (Button != TMouseButton::Left)
        return;
    // Stopping any kinetic scroll and bounce first means the press takes hold of content that is
    // at rest, with no overscroll left over.
    StopSwiping();
    StopBouncing();
    if (OnHideComment)
        OnHideComment(this);
    // Drag deltas in MouseMove are measured from this rounded point, which is moved on only once a
    // scroll step is taken.
    FOldMousePos = { float(Round(X)), float(Round(Y)) };
    FDoubleClick = dbl;
    if (dbl) {
        // The second press of a double click: no tap, the word under it.
        FWillRaiseTappedEvent = false;
        DblClick(X, Y);
        return;
    }
    // A press within the tap delay cancels the pending tap and is no tap itself.
    FWillRaiseTappedEvent = !FTapTimer->Enabled();
    FTapTimer->SetEnabled(false);
    // The long-press callback can fire after this press is over, so it keeps only a weak reference
    // to FAlive and calls DoLongPress only while that has not expired.
    std::weak_ptr<int> alive = FAlive;
    GestureRecognizer().MouseDown(X, Y, [this, alive](TObject*) {
        if (!alive.expired())
            DoLongPress();
    });
    // FBouncingOrg starts at the current origin; each drag step adds to it, so it holds the origin
    // the finger asks for even where scrolling is clamped.
    FBouncingOrg = { float(FViewPortOrg.X), float(FViewPortOrg.Y) };
    // Hit tests take document x, which is the horizontal offset plus the control x: an origin X of
    // -300 and a press at 40 give 340.
    HandlePress(TMouseButton::Left, std::abs(FViewPortOrg.X) + Round(X), Round(Y));
}

void TDocumentView::HandlePress(TMouseButton Button, int32_t x, int32_t y)
{
    if (FEnableMouseFocus && CanFocus() && !IsFocused())
        SetFocus();
    TEditorProcessor& info = *FInfo;
    if (info.eiSelecting)
        FWillRaiseTappedEvent = false;
    // A press in a column with no line (the column is looked up one-based) does nothing more, and
    // IsLeftDown stays unset, so no drag follows it.
    if (GetColumnStartLine(ColumnOfX(x) + 1) == -1)
        return;
    int32_t idx = -1;
    // HitTestAt answers 0 for nothing, 1 inside the selection, 2 on a link, 3 on an object and 4
    // on a sound object.
    const int32_t k = HitTestAt(x, y, idx);
    bool handled = false;
    const bool left = Button == TMouseButton::Left;
    if (left && k == 1 && (FOptions & eoRespond) && OnTextClick) {
        OnTextClick(this);
        handled = true;
    }
    // While a selection is shown, a press inside it keeps the selection and arms a drag; a press
    // outside ends it, reports the point and rebuilds the rectangles, which are now empty.
    if (info.eiSelecting && left) {
        if (k == 1) {
            IsLeftDown = true;
            handled = true;
        } else {
            info.eiSelecting = false;
            if (OnDocSelect)
                OnDocSelect(this, x, y);
            UpdateSelection();
        }
    }
    // A press away from any text can never become a tap; on text the caret index moves to it.
    int32_t i = TextIndexAtPoint(x, y);
    if (i < 0)
        FWillRaiseTappedEvent = false;
    else
        info.eiIndex = uint32_t(i);
    if (handled)
        return;
    // With single-click word selection the press selects the word and arms no drag.
    if (FOptions & eoSingleClickWord) {
        SelectWordAt(x, y);
        return;
    }
    // Where there is no text under the press, the nearest character index is used, and a negative
    // one becomes 0, so the caret and both selection ends collapse onto one valid index.
    if (i < 0)
        i = CharIndexAtPoint(x, y);
    info.eiSelStart = info.eiIndex = info.eiSelEnd = uint32_t(std::max(i, 0));
    // A drag from here selects (after a long press) or scrolls.
    IsLeftDown = true;
}

void TDocumentView::MouseMove(TShiftState Shift, float X, float Y)
{
    TAbstractFormatEditor::MouseMove(Shift, X, Y);
    // A move while kinetic scrolling or bouncing is ignored; a new press stops both before it
    // drags.
    if (FSwiping || FBouncing)
        return;
    TGestureRecognizer& recognizer = GestureRecognizer();
    recognizer.MouseMove(X, Y);
    // The deltas are taken from the last point that scrolled, so moves below the threshold add up
    // until one of them passes it.
    const int32_t dx = Round(X - FOldMousePos.X);
    const int32_t dy = Round(Y - FOldMousePos.Y);
    if (GetColumnStartLine(ColumnOfX(Round(X)) + 1) == -1)
        return;
    // Without an armed press, a move only updates the cursor for what lies under it.
    if (!IsLeftDown) {
        UpdateCursorAt(std::abs(FViewPortOrg.X) + Round(X), Round(Y));
        return;
    }
    // The drag selects once a long press has turned on FDoingSelecting, or once the recognizer
    // sees a long press before panning began.
    if (FDoingSelecting || (FEnableSelecting && recognizer.LongPressed() && !FPanning)) {
        ExtendSelectionTo(Round(X), Round(Y));
        return;
    }
    // Before panning starts, motion along the scroll axis (x with fixed columns, y otherwise) must
    // exceed kPanThreshold; after that, every move scrolls.
    if (!FPanning && std::abs(FUseFixColumnWidth ? dx : dy) <= kPanThreshold)
        return;
    FPanning = true;
    if (FUseFixColumnWidth) {
        // Moving the finger left raises the horizontal offset, so the content follows the finger.
        FixColumnWidthScrollTo(std::abs(FViewPortOrg.X) + Round(FOldMousePos.X - X));
        // SetBouncingPos turns the gap between the origin the drag asks for and the clamped origin
        // into the overscroll that is shown.
        SetBouncingPos({ FBouncingOrg.X + float(Round(X - FOldMousePos.X)), 0 });
    } else {
        SetOriginY(FViewPortOrg.Y + Round(FOldMousePos.Y - Y));
        // Page mode has no overscroll.
        if (!FPageMode)
            SetBouncingPos({ 0, FBouncingOrg.Y + float(Round(FOldMousePos.Y - Y)) });
    }
    FOldMousePos = { X, Y };
    // Once the content pans, a long press can no longer start a selection.
    recognizer.DiscardLongPress();
}

void TDocumentView::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    TAbstractFormatEditor::MouseUp(Button, Shift, X, Y);
    TGestureRecognizer& recognizer = GestureRecognizer();
    recognizer.MouseUp(X, Y);
    // The release of a double click's second press ends here, after the recognizer has seen it.
    if (FDoubleClick) {
        FDoubleClick = false;
        return;
    }
    if (Button != TMouseButton::Left)
        return;
    // An overscroll left at release springs back through the swipe timer.
    if (!FPageMode && (FBouncingPos.X != 0 || FBouncingPos.Y != 0))
        StartBouncing();
    if (IsLeftDown) {
        if (FInfo->eiSelecting && OnDocSelect)
            OnDocSelect(this, std::abs(FViewPortOrg.X) + Round(X), Round(Y));
        // A tap is only scheduled here; TapTimerTick raises it after the tap delay, and a new
        // press within that delay cancels it.
        if (recognizer.JustTapped()) {
            ScheduleTap(X, Y);
        } else if (FPageMode) {
            SwipePage();
        } else if (recognizer.SwipedX()) {
            if (FUseFixColumnWidth)
                StartSwiping();
            else if (OnSwipe)
                OnSwipe(this, 0, float(recognizer.VelocityY()));
        } else if (recognizer.SwipedY()) {
            if (!FUseFixColumnWidth)
                StartSwiping();
            else if (OnSwipe)
                OnSwipe(this, 1, float(recognizer.VelocityX()));
        }
    } else if (FPageMode) {
        SwipePage();
    }
    IsLeftDown = false;
    // Objects receive the release at the document point.
    FInfo->eiObjects->MouseUp(std::abs(FViewPortOrg.X) + Round(X), Round(Y));
    FDoingSelecting = false;
    FPanning = false;
}

void TDocumentView::DblClick(float X, float Y)
{
    // The pending tap of the first click is cancelled.
    FTapTimer->SetEnabled(false);
    // A second double click within the guard selects nothing.
    if (FDblClickTimer->Enabled())
        return;
    // The guard timer is started here, so a double click that follows before it ends is ignored by
    // the check above.
    FDblClickTimer->SetEnabled(true);
    if (FEnableMouseFocus && CanFocus() && !IsFocused())
        SetFocus();
    const int32_t x = std::abs(FViewPortOrg.X) + Round(X);
    if (GetColumnStartLine(ColumnOfX(x) + 1) == -1)
        return;
    SelectWordAt(x, Round(Y));
}

void TDocumentView::MouseWheel(TShiftState Shift, int32_t WheelDelta, bool& Handled)
{
    TAbstractFormatEditor::MouseWheel(Shift, WheelDelta, Handled);
    if (!Handled)
        Handled = WheelScroll(WheelDelta);
}

bool TDocumentView::WheelScroll(int32_t WheelDelta)
{
    if (FUseFixColumnWidth) {
        const int32_t offset = std::abs(FViewPortOrg.X);
        // A positive delta moves back half a column and a negative one moves forward: with a
        // 600-pixel column the offset changes by 300.
        FixColumnWidthScrollTo(WheelDelta > 0 ? offset - FColumnWidth / 2 : offset + FColumnWidth / 2);
        return true;
    }
    if (FPageMode) {
        // The host gets the delta negated; without a host, the wheel steps one page either way.
        if (OnQueryNextPage)
            OnQueryNextPage(this, -WheelDelta);
        else
            SetPageIndex(WheelDelta > 0 ? FCurrentPage - 1 : FCurrentPage + 1);
        return true;
    }
    // A document that fits leaves the wheel to the parent.
    if (FMaxVScroll <= 0)
        return false;
    SetOriginY(WheelDelta > 0 ? FViewPortOrg.Y - kWheelStep : FViewPortOrg.Y + kWheelStep);
    return true;
}

void TDocumentView::KeyDown(uint16_t& Key, QChar& KeyChar, TShiftState Shift)
{
    const bool ctrl = (Shift & (ssCtrl | ssCommand)) != 0;
    // Ctrl or Command with C copies, whether it arrives as a key code or as a character; other
    // keys scroll, and the base class gets every key afterwards.
    if (ctrl && (Key == 'C' || KeyChar == u'c' || KeyChar == u'C'))
        CopySelection();
    else if (FUseFixColumnWidth)
        FixedColumnKey(Key);
    else
        ScrollKey(Key);
    TAbstractFormatEditor::KeyDown(Key, KeyChar, Shift);
}

void TDocumentView::ScrollKey(uint16_t Key)
{
    if (FPageMode) {
        switch (Key) {
        case vk::Prior:
        case vk::Up:
        case vk::Left: SetPageIndex(FCurrentPage - 1); break;
        case vk::Next:
        case vk::Down:
        case vk::Right: SetPageIndex(FCurrentPage + 1); break;
        // Pages are numbered from one, so Home goes to 1 and End to PageCount.
        case vk::Home: SetPageIndex(1); break;
        case vk::End: SetPageIndex(PageCount()); break;
        default: break;
        }
        return;
    }
    const int32_t y = FViewPortOrg.Y;
    switch (Key) {
    case vk::Prior: SetOriginY(y - ViewHeight()); break;
    case vk::Next: SetOriginY(y + ViewHeight()); break;
    case vk::Up: SetOriginY(y - kWheelStep); break;
    case vk::Down: SetOriginY(y + kWheelStep); break;
    case vk::Home:
        SetOriginY(0);
        FInfo->eiIndex = 0;
        break;
    case vk::End:
        // The origin that shows the end is the document height less the view height (5000 and 800
        // give 4200), capped in 64-bit arithmetic to fit an int32.
        SetOriginY(int32_t(std::min<int64_t>(int64_t(FInfo->DocumentHeight()) - ViewHeight(), INT32_MAX)));
        FInfo->eiIndex = uint32_t(FInfo->TextLength());
        break;
    default: break;
    }
}

void TDocumentView::CopySelection()
{
    if (FInfo->eiSelecting)
        FInfo->eiBuffers->CopyToClipboard();
}

// --- hit tests, links, words and cursors ----------------------------------------------

int32_t TDocumentView::HitTestAt(int32_t x, int32_t y, int32_t& Idx)
{
    int32_t line = -1;
    const int32_t i = TextIndexAndLineAt(x, y, line);
    // A point over no text and no line yields 0, and Idx is left as it was.
    if (i < 0 || line < 0)
        return 0;
    Idx = i;
    FSelectedObj = ObjectAtPoint(x, y);
    // Objects are tested before the selection and links, so an object in a selection or a link
    // takes the press.
    if (FSelectedObj)
        return FSelectedObj->Info.oiStyle == kObjSound ? 4 : 3;
    const TEditorProcessor& info = *FInfo;
    if (i > info.TextLength())
        return 0;
    // The link highlight is dropped first; it comes back below only when the point is on a link.
    SetHotspot(nullptr);
    if (info.eiSelecting) {
        const uint32_t s = std::min(info.eiSelStart, info.eiSelEnd);
        const uint32_t e = std::max(info.eiSelStart, info.eiSelEnd);
        if (uint32_t(i) >= s && uint32_t(i) < e)
            return 1;
    }
    TLinkItem* link = info.eiLinks->HyperLinkAt(i);
    if (!link)
        return 0;
    // The link's right end is the x of its end character in that line plus the left edge of the
    // point's column; a point past it, such as beyond the end of a line, misses the link.
    const float end = CharOffsetInLine(line, link->Info.ikEnd).X + float(ColumnOfX(x) * FColumnWidth);
    if (float(x) > end) {
        SetHotspot(nullptr);
        return 0;
    }
    SetHotspot(link);
    return 2;
}

void TDocumentView::SetHotspot(TLinkItem* link)
{
    // The highlight is redone only when the link changes; a null link clears it with an empty
    // range, and only once.
    if (link && link != FCurrentHotspot) {
        FInfo->SetHighlight(link->Info.ikStart, link->Info.ikEnd, false);
        FCurrentHotspot = link;
    } else if (!link && FCurrentHotspot) {
        FInfo->SetHighlight(0, 0, false);
        FCurrentHotspot = nullptr;
    }
}

bool TDocumentView::ClickLinkAt(int32_t x, int32_t y)
{
    const int32_t idx = int32_t(FInfo->eiIndex);
    // ClickLinkAt reads the caret index, so the press must already have set it; a character of
    // code 1 there counts as no link.
    if (FInfo->CharAt(idx) == 1)
        return false;
    const TLinkItem* link = FInfo->eiLinks->HyperLinkAt(idx);
    if (!link)
        return false;
    int32_t line = -1;
    if (TextIndexAndLineAt(x, y, line) < 0)
        return false;
    // A link without text goes to OnHyperLink; a link with text is a comment and goes to
    // OnCommentClick with its range and data. The click counts as handled even when neither
    // handler is set, so no tap follows.
    if (link->Text().isEmpty()) {
        if (OnHyperLink)
            OnHyperLink(this, link->Info);
    } else if (OnCommentClick) {
        TCommentInfo comment;
        comment.ciStart = link->Info.ikStart;
        comment.ciEnd = link->Info.ikEnd;
        comment.ciData = link->Info.ikData;
        comment.ciComment = link->Text();
        OnCommentClick(this, x, y, comment);
    }
    return true;
}

void TDocumentView::SelectWordAt(int32_t x, int32_t y)
{
    const int32_t i = TextIndexAtPoint(x, y);
    if (i < 0 || !FEnableSelecting)
        return;
    FInfo->eiIndex = uint32_t(i);
    int32_t s = 0;
    int32_t e = 0;
    // The word range comes back with an inclusive end, so SetSelText is given e + 1: a word from
    // 10 to 14 selects 10 up to 15.
    if (!FInfo->eiBuffers->GetWordRangeAt(i, s, e) || s > e)
        return;
    FInfo->SetSelText(s, e + 1);
    if (OnTextClick)
        OnTextClick(this);
}

void TDocumentView::ExtendSelectionTo(int32_t x, int32_t y)
{
    if (!FEnableSelecting)
        return;
    const int32_t old = int32_t(FInfo->eiIndex);
    // The point is turned into document x here; a negative index becomes 0 for the caret, and the
    // selection is extended from the old caret only when the index changed.
    const int32_t now = CharIndexAtPoint(std::abs(FViewPortOrg.X) + x, y);
    FInfo->eiIndex = uint32_t(std::max(now, 0));
    if (now != old)
        FInfo->SelectKey(old, now, true);
}

TCursor TDocumentView::GetCursorFor(bool AHand) const
{
    if (AHand)
        return TCursor::HandPoint;
    // The I-beam shows only during a selection drag started by a long press.
    return FDoingSelecting ? TCursor::IBeam : TCursor::Arrow;
}

void TDocumentView::UpdateCursorAt(int32_t x, int32_t y)
{
    int32_t idx = -1;
    TCursor cursor = GetCursorFor(false);
    switch (HitTestAt(x, y, idx)) {
    // Inside the selection the hand shows only when text clicks are answered.
    case 1: cursor = GetCursorFor((FOptions & eoRespond) != 0); break;
    case 2:
    case 4: cursor = TCursor::HandPoint; break;
    case 3:
        // An object that answers a cursor of its own shows the hand.
        if (FSelectedObj && FSelectedObj->MouseMove(x, y + FViewPortOrg.Y) != 0)
            cursor = TCursor::HandPoint;
        else
            cursor = GetCursorFor((FOptions & eoObjectClick) != 0);
        break;
    default: break;
    }
    SetCursor(cursor);
}

bool TDocumentView::ObjectMouseDownAt(int32_t x, int32_t y)
{
    TObjectItem* obj = ObjectAtPoint(x, y);
    // Objects take the document y; the press counts only when the object itself reports that it
    // handled it.
    return obj && obj->MouseDown(x, y + FViewPortOrg.Y) != 0;
}

void TDocumentView::DoLongPress()
{
    // Without a handler, the long press turns the held press into a selection drag, and the
    // pointer capture is released and taken again around the cursor change.
    if (!OnLongPressed) {
        FDoingSelecting = true;
        ReleaseCapture();
        SetCursor(GetCursorFor(false));
        Capture();
        return;
    }
    // With a handler, the press stops driving drags before the host hears of the long press.
    ReleaseCapture();
    IsLeftDown = false;
    OnLongPressed(this);
}

// --- taps and page swipes ---------------------------------------------------------

void TDocumentView::ScheduleTap(float X, float Y)
{
    // A press that ruled out a tap (selection, no text, a second press within the delay) leaves
    // nothing to schedule.
    if (!FWillRaiseTappedEvent)
        return;
    FTapPos = { X, Y };
    FTapTimer->SetEnabled(true);
}

void TDocumentView::TapTimerTick()
{
    FTapTimer->SetEnabled(false);
    if (!FWillRaiseTappedEvent)
        return;
    // Objects and links are found at the document point of the tap.
    const int32_t x = std::abs(FViewPortOrg.X) + Round(FTapPos.X);
    const int32_t y = Round(FTapPos.Y);
    // With object clicks on, an object that handles the press swallows the tap; with them off, any
    // object under the tap swallows it.
    if (FOptions & eoObjectClick) {
        if (ObjectMouseDownAt(x, y))
            return;
    } else if (ObjectAtPoint(x, y)) {
        return;
    }
    // A tap that clicks no link reaches OnDocTap with its point in control coordinates.
    if (!ClickLinkAt(x, y) && OnDocTap)
        OnDocTap(this, FTapPos);
}

void TDocumentView::SwipePage()
{
    TGestureRecognizer& recognizer = GestureRecognizer();
    if (recognizer.SwipedX())
        SetPageIndex(recognizer.VelocityX() < 0 ? FCurrentPage + 1 : FCurrentPage - 1);
}

// --- kinetic scrolling and the bounce -------------------------------------------------

void TDocumentView::StartSwiping()
{
    if (FPageMode)
        return;
    // A kinetic scroll replaces any overscroll at once, so the shown shift is cleared.
    if (FBouncingPos.X != 0 || FBouncingPos.Y != 0) {
        FBouncingPos = {};
        Repaint();
    }
    FBouncing = false;
    const TGestureRecognizer& recognizer = GestureRecognizer();
    const double v = FUseFixColumnWidth ? recognizer.VelocityX() : recognizer.VelocityY();
    // The content follows the finger.
    FSwipeDirection = v < 0 ? 1 : -1;
    // The first step is a hundredth of the velocity and each tick takes 0.2 off it: -1500 gives
    // 15, 14.8 and so on for 75 ticks, about 570 pixels in all.
    FSwipeDistance = std::abs(v) / 100;
    FSwipeTimer->SetEnabled(true);
    FSwiping = true;
}

void TDocumentView::StopSwiping()
{
    FSwiping = false;
    if (!FBouncing)
        FSwipeTimer->SetEnabled(false);
}

void TDocumentView::SwipeTimerTick()
{
    if (FSwiping) {
        const double step = FSwipeDistance * FSwipeDirection;
        if (FUseFixColumnWidth)
            FixColumnWidthScrollTo(Round(std::abs(FViewPortOrg.X) + step));
        else
            SetOriginY(Round(FViewPortOrg.Y + step));
        FSwipeDistance -= 0.2;
        // The steps shrink by a fifth of a unit; what rounding leaves is no step.
        if (FSwipeDistance <= 1e-9)
            StopSwiping();
    }
    if (FBouncing) {
        // d is a reference into FBouncingPos, so the axis that scrolls is changed in place.
        int32_t& d = FUseFixColumnWidth ? FBouncingPos.X : FBouncingPos.Y;
        d = Round(d + FBouncingDirection);
        // Bouncing stops once the shift reaches or passes zero; StopBouncing then zeroes both
        // axes. With d = 10 and a step of -2 the shift runs 8, 6, 4, 2, 0.
        if ((FBouncingDirection > 0 && d >= 0) || (FBouncingDirection <= 0 && d <= 0))
            StopBouncing();
        Repaint();
        // The selection handles are moved with the shifting content.
        PlaceSelectors(false);
    }
    if (FBouncingPos.X == 0 && FBouncingPos.Y == 0)
        FBouncing = false;
    // One timer drives both motions and turns off only when neither is running.
    if (!FSwiping && !FBouncing)
        FSwipeTimer->SetEnabled(false);
}

void TDocumentView::SetBouncingPos(TPointF P)
{
    FBouncingOrg = P;
    // The axis that does not scroll is pinned to the current origin, so only the scroll axis can
    // overscroll.
    if (FUseFixColumnWidth)
        FBouncingOrg.Y = float(FViewPortOrg.Y);
    else
        FBouncingOrg.X = float(FViewPortOrg.X);
    if (Round(FBouncingOrg.Y) != FViewPortOrg.Y) {
        // The overscroll is a fifth of the gap, at most kMaxBounce: dragging 50 pixels down at the
        // top asks for -50 while the origin stays 0, which shifts the content 10 pixels down.
        FBouncingPos.Y = std::clamp(Round((double(FViewPortOrg.Y) - Round(FBouncingOrg.Y)) / 5), -kMaxBounce, kMaxBounce);
        Repaint();
    }
    const int32_t x = std::clamp(Round((double(FBouncingOrg.X) - FViewPortOrg.X) / 5), -kMaxBounce, kMaxBounce);
    if (x != FBouncingPos.X) {
        FBouncingPos.X = x;
        Repaint();
    }
}

void TDocumentView::StartBouncing()
{
    const int32_t d = FUseFixColumnWidth ? FBouncingPos.X : FBouncingPos.Y;
    // A fifth of the shift per tick, and never less than a pixel, so that
    // every shift comes back to rest.
    float step = -float(d) / 5;
    // A shift of 3 gives -0.6, which is raised to -1, so the shift runs 2, 1, 0.
    if (std::abs(step) < 1)
        step = d > 0 ? -1.0f : 1.0f;
    FBouncingDirection = step;
    FBouncing = true;
    FSwipeTimer->SetEnabled(true);
}

void TDocumentView::StopBouncing()
{
    // The drag origin is forgotten as well, so the next drag starts it afresh from the press.
    FBouncingOrg = {};
    if (FBouncingPos.X != 0 || FBouncingPos.Y != 0) {
        FBouncingPos = {};
        Repaint();
    }
    FBouncing = false;
    // The timer is shared with kinetic scrolling, so it keeps running while a swipe goes on.
    if (!FSwiping)
        FSwipeTimer->SetEnabled(false);
}

// --- hosts' entry points ------------------------------------------------------------

void TDocumentView::ExternalMouseDown(float X, float Y)
{
    FWillRaiseTappedEvent = true;
    FTapTimer->SetEnabled(false);
    FOldMousePos = { float(Round(X)), float(Round(Y)) };
    // Hit tests take document x.
    const int32_t x = Round(X + float(std::abs(FViewPortOrg.X)));
    const int32_t y = Round(Y);
    const int32_t i = TextIndexAtPoint(x, y);
    if (i < 0)
        FWillRaiseTappedEvent = false;
    else
        FInfo->eiIndex = uint32_t(i);
    IsLeftDown = true;
    // An object or a link that takes the press disarms the drag; a link is clicked at once, with
    // no tap delay.
    if ((FOptions & eoObjectClick) && ObjectMouseDownAt(x, y))
        IsLeftDown = false;
    // The link is clicked at the press point in control coordinates, as the
    // other entry points pass it.
    if (i >= 0 && ClickLinkAt(x, y))
        IsLeftDown = false;
}

void TDocumentView::ExternalMouseMove(float X, float Y)
{
    // A host's drag is ignored over a column with no line, and without a press that armed it.
    if (GetColumnStartLine(ColumnOfX(Round(X)) + 1) == -1 || !IsLeftDown)
        return;
    // Hosts' drags follow the pointer at once, without a threshold or an overscroll.
    FPanning = true;
    if (FUseFixColumnWidth)
        FixColumnWidthScrollTo(std::abs(FViewPortOrg.X) + Round(FOldMousePos.X - X));
    else
        SetOriginY(FViewPortOrg.Y + Round(FOldMousePos.Y - Y));
    FOldMousePos = { X, Y };
}

void TDocumentView::ExternalMouseUp(float X, float Y)
{
    IsLeftDown = false;
    // A host's release only ends the press; it starts no bounce, kinetic scroll or tap.
    FInfo->eiObjects->MouseUp(std::abs(FViewPortOrg.X) + Round(X), Round(Y));
    FDoingSelecting = false;
    FPanning = false;
}

void TDocumentView::ExternalMouseWheel(int32_t WheelDelta) { WheelScroll(WheelDelta); }

void TDocumentView::ExternalDblClick(float X, float Y)
{
    // Like DblClick but without the tap cancellation or the guard timer.
    const int32_t x = Round(X) + std::abs(FViewPortOrg.X);
    if (GetColumnStartLine(ColumnOfX(x) + 1) == -1)
        return;
    SelectWordAt(x, Round(Y));
}

// --- embedded objects ----------------------------------------------------------------

void TDocumentView::ObjectClicked(TObject* Obj, int32_t x, int32_t y)
{
    // Only embedded object items are handled; anything else is ignored.
    auto* obj = dynamic_cast<TObjectItem*>(Obj);
    if (!obj)
        return;
    // When another object is clicked, a sound object that was current is reset and redrawn first.
    if (obj->Info.oiID != FCurrentObject) {
        const TObjectItem* former = FInfo->eiObjects->ObjectByID(FCurrentObject);
        if (former && former->Info.oiStyle == kObjSound)
            ResetCurrentObject();
    }
    FCurrentObject = obj->Info.oiID;
    if (OnObjClick)
        OnObjClick(this, obj, &obj->Info);
    RedrawAt(x, y);
}

void TDocumentView::ResetCurrentObject()
{
    TObjectItem* obj = FInfo->eiObjects->ObjectByID(FCurrentObject);
    if (!obj)
        return;
    obj->Reset();
    // The object is redrawn at its position plus its origin.
    RedrawAt(obj->TheX + obj->OriginX(), obj->TheY + obj->OriginY());
}

std::optional<QByteArray> TDocumentView::QueryObjectData(const TObjectInfo& Info)
{
    // Without a handler there is no data, which callers see as an empty optional.
    if (!OnQueryObjData)
        return std::nullopt;
    return OnQueryObjData(this, Info.IDText(), Info.oiStyle);
}

} // namespace mirelo
