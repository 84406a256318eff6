/*
 * Implements the exercise control by delegating content, state and drawing to a model that a
 * descendant creates through InitModel, while the control owns the scroll bar, the shared timer
 * and the pointer handling. Model events raised after InitModel come back as RefreshContent,
 * ScrollbarUpdate, StopSwipe and OriginChanged; most forwarded getters return a fixed default
 * until a model exists. Pointer input runs MouseDown, then MouseMove, then MouseUp, linked by
 * FLeftDown. Panning moves the model's origin and stores overscroll in FBouncingPos. One timer
 * drives both swipe inertia and bounce-back, so its enabled state gates further drags.
 */
#include "exercise/exercise_control.h"

#include "exercise/exercise_log.h"
#include "graphics/small_scroll_bar.h"
#include "graphics/dib_canvas.h"
#include "graphics/gesture_recognizer.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/control_host.h"
#include "platform/ui_timer.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace mirelo {

namespace {

// Takes the low byte as the first channel, the next byte as the second and the third byte as the
// third, drops the top byte and forces alpha to 0xFF; for example the default 0x808080 gives 0x80
// in every channel, fully opaque.
TAlphaColor OpaqueOf(TColor c) { return MakeAlphaColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, 0xFF); }

} // namespace

TExerciseControl::TExerciseControl(TComponent* AOwner)
    : TControl(AOwner)
    , FSwipeTimer(std::make_unique<TTimer>())
{
    SetAutoCapture(true);
    SetCanFocus(true);
    SetClipChildren(true);
    // FModel is null until InitModel runs, so a font change before then stays in FFont; InitModel
    // and Loaded copy it across later.
    FFont.OnChanged = [this] {
        if (FModel)
            FModel->SetFont(FFont);
    };

    FScrollbar = new TSmallScrollBar(this);
    FScrollbar->SetParent(this);
    FScrollbar->SetOrientation(TOrientation::Vertical);
    FScrollbar->SetVisible(false);
    FScrollbar->SetColor(OpaqueOf(FScrollColor));
    FScrollbar->OnChange = [this](TObject*) {
        // ScrollbarUpdate raises this flag while it sets the bar's range and value itself, so only
        // changes made by the learner reach HScrollChanged or VScrollChanged.
        if (FDisableScrollbarEvent)
            return;
        if (FScrollbar->Orientation() == TOrientation::Vertical)
            VScrollChanged(FScrollbar->Value());
        else
            HScrollChanged(FScrollbar->Value());
    };
    // At this point the margins are empty and the size is the default 10, so the bar fills the
    // right edge until SetScrollbarMargins or PlaceScrollbar lays it out again.
    LayoutScrollbar();

    // A single timer serves both the swipe and the bounce; SwipeTimerTick handles both on each
    // tick, and the timer starts disabled until one of them begins.
    FSwipeTimer->SetEnabled(false);
    FSwipeTimer->SetInterval(kSwipeInterval);
    FSwipeTimer->OnTimer = [this](TObject*) { SwipeTimerTick(); };
}

TExerciseControl::~TExerciseControl()
{
    // Resetting FAlive first makes the long-press handler held by the shared gesture recognizer
    // see an expired pointer and return without touching this object.
    FAlive.reset();
    // The timer handler is cleared and the timer stopped before the model is freed, because
    // SwipeTimerTick reads FModel.
    FSwipeTimer->OnTimer = nullptr;
    FSwipeTimer->SetEnabled(false);
    FModel.reset();
    FFont.OnChanged = nullptr;
}

void TExerciseControl::InitModel()
{
    FModel = CreateModel();
    if (!FModel)
        return;
    // The handlers are attached before the font, colour and PrepareContext calls, so anything the
    // model raises during those calls already reaches the control.
    FModel->OnRefreshEvent = [this](TObject*) { RefreshContent(); };
    FModel->OnScrollbarUpdate
        = [this](TObject*, int32_t AMax, int32_t APos, bool AVisible) { ScrollbarUpdate(AMax, APos, AVisible); };
    FModel->OnStopSwiping = [this](TObject*) { StopSwipe(); };
    FModel->OnOriginChanged = [this](TObject*) { OriginChanged(); };
    FModel->OnChanged = [this](TObject*) {
        if (OnChanged)
            OnChanged(this);
    };
    FModel->SetFont(FFont);
    FModel->SetTextColor(FTextColor);
    FModel->PrepareContext();
}

// --- look -------------------------------------------------------------------

void TExerciseControl::SetScrollbarColor(TColor Value)
{
    FScrollColor = Value;
    FScrollbar->SetColor(OpaqueOf(Value));
}

void TExerciseControl::SetScrollbarSize(int32_t Value)
{
    // The clamp runs before the equality test, so 40 becomes 32 and 4 becomes 8; setting 40 when
    // the size is already 32 changes nothing.
    Value = EnsureRange(Value, 8, 32);
    if (Value == FScrollSize)
        return;
    FScrollSize = Value;
    LayoutScrollbar();
}

void TExerciseControl::SetTextColor(TColor Value)
{
    if (Value == FTextColor)
        return;
    FTextColor = Value;
    if (FModel)
        FModel->SetTextColor(Value);
    RefreshContent();
}

// There is no null check here, so a model must exist; the same holds for Fill and Stroke below.
TDibCanvas& TExerciseControl::DibCanvas() const { return FModel->DibCanvas(); }

float TExerciseControl::CanvasScale() const { return FModel ? FModel->DibCanvas().ScaleFactor() : 1; }

TExerciseState TExerciseControl::Status() const { return FModel ? FModel->Status() : TExerciseState::esDoing; }

int32_t TExerciseControl::ExerciseHeight() const { return FModel ? FModel->ExerciseHeight() : 0; }

int32_t TExerciseControl::ExerciseWidth() const { return FModel ? FModel->ExerciseWidth() : 0; }

TPointF TExerciseControl::Origin() const { return FModel ? FModel->Origin() : TPointF {}; }

void TExerciseControl::SetOrigin(TPointF Value)
{
    if (FModel)
        FModel->SetOrigin(Value);
}

bool TExerciseControl::EnableUpdate() const { return FModel && FModel->EnableUpdate(); }

void TExerciseControl::SetEnableUpdate(bool Value)
{
    if (FModel)
        FModel->SetEnableUpdate(Value);
}

bool TExerciseControl::Doing() const { return FModel && FModel->Doing(); }

bool TExerciseControl::Editable() const { return FModel && FModel->Editable(); }

bool TExerciseControl::UseDibFont() const { return FModel && FModel->UseDibFont(); }

void TExerciseControl::SetUseDibFont(bool Value)
{
    if (FModel)
        FModel->SetUseDibFont(Value);
}

const TBrush& TExerciseControl::Fill() const { return FModel->Fill(); }

void TExerciseControl::SetFill(const TBrush& Value)
{
    if (FModel)
        FModel->SetFill(Value);
}

const TStrokeBrush& TExerciseControl::Stroke() const { return FModel->Stroke(); }

void TExerciseControl::SetStroke(const TStrokeBrush& Value)
{
    if (!FModel)
        return;
    FModel->SetStroke(Value);
    SetScrollbarMargins();
}

void TExerciseControl::SetScrollbarMargins()
{
    // Callers check FModel before calling this. With a visible stroke of thickness 2 the margins
    // become {0, 2, 2, 2}, keeping the bar inside the drawn border on the top, right and bottom.
    const TStrokeBrush& stroke = FModel->Stroke();
    const float t = stroke.Kind == TBrushKind::None ? 0 : stroke.Thickness;
    FScrollMargins = { 0, t, t, t };
    LayoutScrollbar();
}

void TExerciseControl::Loaded()
{
    TControl::Loaded();
    if (!FModel)
        return;
    FModel->SetFont(FFont);
    SetScrollbarMargins();
}

const TBitmap* TExerciseControl::RequestBitmap() const { return FModel ? FModel->RequestBitmap() : nullptr; }

void TExerciseControl::SetRequestBitmap(std::unique_ptr<TBitmap> Value, float ABitmapScale)
{
    if (FModel)
        FModel->SetRequestBitmap(std::move(Value), ABitmapScale);
}

void TExerciseControl::SetCaptured(bool Value)
{
    if (Value)
        Capture();
    else
        ReleaseCapture();
}

// --- the scroll bar ------------------------------------------------------------

void TExerciseControl::PlaceScrollbar(bool AHorizontal)
{
    FScrollHorizontal = AHorizontal;
    FScrollbar->SetOrientation(AHorizontal ? TOrientation::Horizontal : TOrientation::Vertical);
    LayoutScrollbar();
}

void TExerciseControl::LayoutScrollbar()
{
    const TRectF& m = FScrollMargins;
    const float size = float(FScrollSize);
    if (FScrollHorizontal)
        FScrollbar->SetBounds(m.Left, Height() - m.Bottom - size, std::max(0.0f, Width() - m.Left - m.Right), size);
    else
        FScrollbar->SetBounds(Width() - m.Right - size, m.Top, size, std::max(0.0f, Height() - m.Top - m.Bottom));
}

void TExerciseControl::ScrollbarUpdate(int32_t AMax, int32_t APos, bool AVisible)
{
    FScrollRange = AMax;
    // The previous flag value is restored instead of being cleared, so a call nested inside
    // another suppressed section stays suppressed.
    const bool was = FDisableScrollbarEvent;
    FDisableScrollbarEvent = true;
    if (AVisible) {
        if (FModel) {
            const float view = FScrollHorizontal ? FModel->Width() : FModel->Height();
            // The viewport is the model's extent along the bar's axis, rounded and at least 1.
            FScrollbar->SetViewportSize(std::max(1, Round(view)));
        }
        FScrollbar->SetMax(AMax);
        FScrollbar->SetValue(APos);
        FScrollbar->SetVisible(true);
    } else {
        // Setting the maximum to 0 along with hiding the bar makes the range empty rather than
        // leaving a stale one.
        FScrollbar->SetMax(0);
        FScrollbar->SetVisible(false);
    }
    FDisableScrollbarEvent = was;
}

// --- operations passed to the model --------------------------------------------

void TExerciseControl::UpdateControl()
{
    if (FModel)
        FModel->UpdateControl();
}

void TExerciseControl::Hint()
{
    if (FModel)
        FModel->Hint();
}

void TExerciseControl::ReDo()
{
    if (FModel)
        FModel->ReDo();
}

float TExerciseControl::Done() { return FModel ? FModel->Done() : 0; }

void TExerciseControl::Answer()
{
    if (FModel)
        FModel->Answer();
}

bool TExerciseControl::CanHint() const { return FModel && FModel->CanHint(); }

bool TExerciseControl::CanDone() const { return FModel && FModel->CanDone(); }

TSentenceListPtr TExerciseControl::GetSentences()
{
    return FModel ? FModel->GetSentences() : TSentenceListPtr(nullptr, nullptr);
}

void TExerciseControl::RefreshContent()
{
    // While an update block is open, redraws are skipped; EndUpdate catches up afterwards.
    if (!FModel || IsUpdating())
        return;
    TDibCanvas& dc = FModel->DibCanvas();
    TCanvas* canvas = dc.Canvas();
    if (!canvas)
        return;
    try {
        if (!dc.BeginScene())
            return;
        canvas->SaveState();
        // SaveState here is paired with RestoreState both after drawing and in the catch block, so
        // the clip set below never carries over into the next scene.
        dc.SetViewPort(0, 0);
        if (FModel->Validating()) {
            const float s = dc.ScaleFactor();
            const TRectF& v = FModel->ValidateRect();
            // The validate rectangle is in control units and the clip is in canvas pixels; for
            // example (10, 10, 50, 30) at scale 2 clips to (20, 20, 100, 60). Only that area is
            // redrawn, and nothing is cleared.
            canvas->IntersectClipRect({ v.Left * s, v.Top * s, v.Right * s, v.Bottom * s });
        } else {
            canvas->Clear(0);
        }
        FModel->DrawControl(dc);
        canvas->RestoreState();
        dc.EndScene();
    } catch (const std::exception& e) {
        // The failure may come from before BeginScene succeeded or after EndScene ran, so the
        // scene is only closed if it is still open.
        if (canvas->InScene()) {
            canvas->RestoreState();
            dc.EndScene();
        }
        qCWarning(lcExercise).noquote() << QStringLiteral("exercise: drawing failed: %1").arg(QString::fromUtf8(e.what()));
    }
    // This runs after a successful draw and after a caught failure, but an early return above
    // skips it.
    FModel->SetValidating(false);
    Repaint();
}

void TExerciseControl::EndUpdate()
{
    TControl::EndUpdate();
    // RefreshContent returns at once while IsUpdating, so an inner EndUpdate of a nested block
    // draws nothing until the outermost one closes.
    RefreshContent();
}

// --- size and visibility -----------------------------------------------------------

bool TExerciseControl::VisibleWithParents() const
{
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible())
            return false;
    return true;
}

void TExerciseControl::SyncModel()
{
    if (!FModel)
        return;
    FModel->SetVisible(VisibleWithParents());
    FModel->Resize(LocalRect());
}

void TExerciseControl::Resize()
{
    TControl::Resize();
    // Stopping the swipe and bounce zeros the overscroll offsets, which were measured against the
    // old size, and StopBounce tells the model its origin changed.
    StopSwipe();
    StopBounce();
    LayoutScrollbar();
    SyncModel();
}

void TExerciseControl::VisibleChanged()
{
    TControl::VisibleChanged();
    if (FModel)
        FModel->SetVisible(VisibleWithParents());
}

void TExerciseControl::AncestorVisibleChanged(bool visible)
{
    TControl::AncestorVisibleChanged(visible);
    if (FModel)
        FModel->SetVisible(VisibleWithParents());
}

void TExerciseControl::ParentChanged()
{
    TControl::ParentChanged();
    if (FModel)
        FModel->SetVisible(VisibleWithParents());
}

// --- on-screen keyboard ------------------------------------------------------------

TRectF TExerciseControl::GetFocusedControlAbsoluteRect() const
{
    return FFocusedControl ? FFocusedControl->AbsoluteRect() : TRectF {};
}

void TExerciseControl::KeyboardShown(const TRect& VKBounds)
{
    TControlHost* host = Host();
    if (!FFocusedControl || !host || host->Focused() != FFocusedControl) {
        KeyboardHidden();
        return;
    }
    const TRectF r = GetFocusedControlAbsoluteRect();
    // The overlap test is strict, so a keyboard whose top edge exactly meets the control's bottom
    // moves nothing. For example, a bottom of 600 and a keyboard top of 500 move the control up by
    // 100.
    const TRect rr { Round(r.Left), Round(r.Top), Round(r.Right), Round(r.Bottom) };
    const bool meets = rr.Left < VKBounds.Right && VKBounds.Left < rr.Right && rr.Top < VKBounds.Bottom
        && VKBounds.Top < rr.Bottom;
    if (!meets)
        return;
    // up by the covered height (what an earlier call moved it stays counted)
    const float h = float(rr.Bottom - VKBounds.Top);
    const TPointF p = FFocusedControl->Position();
    FFocusedControl->SetPosition({ p.X, p.Y - h });
    FVKScrollHeight += h;
    Repaint();
}

void TExerciseControl::KeyboardHidden()
{
    if (FFocusedControl && FVKScrollHeight > 0) {
        const TPointF p = FFocusedControl->Position();
        // Adding back the accumulated height undoes every earlier KeyboardShown shift at once.
        FFocusedControl->SetPosition({ p.X, p.Y + FVKScrollHeight });
    }
    FVKScrollHeight = 0;
    Repaint();
}

// --- panning, swipes and bounces ---------------------------------------------------

bool TExerciseControl::CanPan() const { return FEnablePanning && FScrollRange > 0; }

void TExerciseControl::ModelOriginChanged()
{
    // InitModel set this handler to call OriginChanged, so this reaches the descendant the same
    // way a model-raised change would.
    if (FModel && FModel->OnOriginChanged)
        FModel->OnOriginChanged(FModel.get());
}

void TExerciseControl::Overscroll(TPointF A)
{
    if (!FModel)
        return;
    // A is the unclamped origin the drag asks for: MouseDown seeds FBouncingOrg with the real
    // origin and each move adds its delta, so the excess accumulates across moves.
    FBouncingOrg = A;
    const TPointF o = FModel->Origin();
    // Copying the rounded real origin onto the other axis keeps that axis from producing an
    // offset.
    if (FVerticalScroll)
        FBouncingOrg.X = float(Round(o.X));
    else
        FBouncingOrg.Y = float(Round(o.Y));
    if (FBouncingOrg.Y != o.Y) {
        // Example: with the origin clamped at Y = 0 and a requested −100, (0 − (−100)) / 5 gives
        // an offset of 20; a requested −600 gives 120, which is clamped to 80.
        FBouncingPos.Y = EnsureRange(Round((double(o.Y) - FBouncingOrg.Y) / 5), -kMaxBounce, kMaxBounce);
        Repaint();
        ModelOriginChanged();
    }
    if (FBouncingOrg.X != o.X) {
        FBouncingPos.X = EnsureRange(Round((double(o.X) - FBouncingOrg.X) / 5), -kMaxBounce, kMaxBounce);
        Repaint();
        ModelOriginChanged();
    }
}

void TExerciseControl::StartSwipe(double AVelocity, int32_t AOrientation)
{
    // The origin moves opposite to the finger's velocity. For example, a velocity of −1500 gives
    // direction +1 and a first step of 15; after losing 0.2 per tick it ends after about 75 ticks,
    // having covered roughly 570 units.
    FSwipeDirection = AVelocity < 0 ? 1 : -1;
    FSwipeDistance = std::abs(AVelocity) / 100;
    FSwipeOrientation = AOrientation;
    // A pending overscroll is dropped so the swipe starts from a rest position.
    if (FBouncingPos.X != 0 || FBouncingPos.Y != 0) {
        FBouncingPos = {};
        FBouncing = false;
        Repaint();
        ModelOriginChanged();
    }
    FSwipeTimer->SetEnabled(true);
    FSwiping = true;
}

void TExerciseControl::StartHorzSwipe() { StartSwipe(GestureRecognizer().VelocityX(), 1); }

void TExerciseControl::StartVertSwipe() { StartSwipe(GestureRecognizer().VelocityY(), 2); }

void TExerciseControl::StopSwipe()
{
    FSwipeTimer->SetEnabled(false);
    FSwiping = false;
}

void TExerciseControl::StartBounce()
{
    const double a = FVerticalScroll ? FBouncingPos.Y : FBouncingPos.X;
    // The step is fixed for the whole bounce and points toward 0: an offset of 40 gives −8,
    // reaching 0 in five ticks, and −40 gives +8. An offset of 0 on this axis gives a step of 0,
    // which stops on the first tick.
    FBouncingDirection = a < 1 ? std::abs(a) / 5 : -a / 5;
    FBouncing = true;
    FSwipeTimer->SetEnabled(true);
}

void TExerciseControl::StopBounce()
{
    FBouncingPos = {};
    FBouncing = false;
    FSwipeTimer->SetEnabled(false);
    ModelOriginChanged();
}

bool TExerciseControl::SwipeTimerTick()
{
    if (FSwiping && FModel) {
        const TPointF o = FModel->Origin();
        // The model clamps the origin it is given and can end the swipe itself through
        // OnStopSwiping.
        const float step = float(FSwipeDistance * FSwipeDirection);
        if (FSwipeOrientation == 1)
            FModel->SetOrigin({ o.X + step, o.Y });
        else
            FModel->SetOrigin({ o.X, o.Y + step });
        FSwipeDistance -= 0.2;
        if (FSwipeDistance <= 0)
            StopSwipe();
    }
    if (FBouncing) {
        int32_t& offset = FVerticalScroll ? FBouncingPos.Y : FBouncingPos.X;
        offset = Round(offset + FBouncingDirection);
        // The bounce also stops if a rounded step crosses past 0; StopBounce then zeros both axes.
        if ((FBouncingDirection > 0 && offset >= 0) || (FBouncingDirection <= 0 && offset <= 0))
            StopBounce();
        Repaint();
    }
    const bool rest = FBouncingPos.X == 0 && FBouncingPos.Y == 0;
    if (rest)
        FBouncing = false;
    return rest;
}

// --- input -----------------------------------------------------------------------

void TExerciseControl::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    const bool dbl = (Shift & ssDouble) != 0;
    // A right-button double click is swallowed before the base class sees it.
    if (dbl && Button == TMouseButton::Right)
        return;
    TControl::MouseDown(Button, Shift, X, Y);
    StopSwipe();
    FDoubleClick = dbl;
    if (dbl) {
        if (Button == TMouseButton::Left)
            DblClick();
        // Returning before FLeftDown is set makes the following moves and the release of a double
        // click do nothing.
        return;
    }
    Fx = X;
    Fy = Y;
    if (FModel)
        FBouncingOrg = FModel->Origin();
    // The weak pointer lets the recognizer's long-press callback detect that the control has been
    // destroyed; the callback also clears FLeftDown so the release is not treated as a tap or
    // swipe.
    std::weak_ptr<int> alive = FAlive;
    GestureRecognizer().MouseDown(X, Y, [this, alive](TObject*) {
        if (alive.expired() || !OnLongPressed)
            return;
        FLeftDown = false;
        DoLongPress(Fx, Fy);
        OnLongPressed(this);
    });
    FLeftDown = true;
}

void TExerciseControl::MouseMove(TShiftState Shift, float X, float Y)
{
    TControl::MouseMove(Shift, X, Y);
    // While a swipe or bounce is running, moves are ignored entirely, so a drag cannot fight the
    // timer.
    if (FSwipeTimer->Enabled())
        return;
    GestureRecognizer().MouseMove(X, Y);
    if (!FLeftDown)
        return;
    if (CanPan() && FModel) {
        const TPointF o = FModel->Origin();
        // The origin moves against the pointer: dragging down by 10 lowers origin Y by 10, which
        // scrolls the content along with the finger.
        FModel->SetOrigin({ o.X + (Fx - X), o.Y + (Fy - Y) });
        Overscroll({ FBouncingOrg.X + (Fx - X), FBouncingOrg.Y + (Fy - Y) });
    }
    Fx = X;
    Fy = Y;
}

void TExerciseControl::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    TControl::MouseUp(Button, Shift, X, Y);
    if (!FLeftDown)
        return;
    FLeftDown = false;
    TGestureRecognizer& recognizer = GestureRecognizer();
    recognizer.MouseUp(X, Y);
    if (FDoubleClick)
        return;
    if (FBouncingPos.X != 0 || FBouncingPos.Y != 0)
        StartBounce();
    // A right-button tap is not reported as a click, but it can still start a swipe below.
    if (recognizer.JustTapped() && Button != TMouseButton::Right) {
        Clicked(Shift, X, Y);
        return;
    }
    if ((recognizer.SwipedX() || recognizer.SwipedY()) && OnSwiping)
        OnSwiping(this, X, Y, recognizer.SwipedX(), float(recognizer.VelocityX()), recognizer.SwipedY(),
            float(recognizer.VelocityY()));
    // When both axes are fast, the vertical swipe wins.
    if (recognizer.SwipedY())
        StartVertSwipe();
    else if (recognizer.SwipedX())
        StartHorzSwipe();
}

void TExerciseControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TExerciseControl::Clicked(TShiftState Shift, float X, float Y)
{
    // This guard also protects calls made by descendants, not only the one from MouseUp.
    if (FDoubleClick)
        return;
    if (OnMouseClicked)
        OnMouseClicked(this, X, Y, Shift);
}

} // namespace mirelo
