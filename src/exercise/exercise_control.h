#pragma once

// TExerciseControl: a control of the window's tree that hosts one exercise
// model. It keeps the model's region equal to its own size and the model's
// visibility in step with its own, redraws the model's canvas when the model
// asks (RefreshContent), shows a thin scroll bar, and turns pointer input into
// panning, swipes with inertia, a rubber-band overscroll that bounces back,
// taps and long presses (read from the shared gesture recognizer).
//
// It is abstract: a descendant creates the model (CreateModel, run through
// InitModel from the descendant's constructor) and paints the model's canvas,
// shifted by BouncingPos while the content is pulled past its end.
//
// Panning: while a press is held and CanPan, the model's origin follows the
// pointer (the model clamps it). What the drag asks for beyond the clamp
// becomes the overscroll offset on the overscroll axis: a fifth of the excess,
// rounded, within -80..80 pixels. A release with an offset starts the bounce,
// which brings the offset back to 0 in steps of a fifth of it, one step per
// tick of the 2 ms timer. A release after a fast move starts a swipe: the
// origin moves by |velocity| / 100 units per tick against the move, the step
// shrinking by 0.2 per tick until it is used up, or until the model reports
// that the origin cannot move further (OnStopSwiping).
//
// User-interface thread only; the timer fires on it.

#include "base/general_types.h"
#include "exercise/exercise_model.h"
#include "platform/control.h"
#include "platform/font.h"
#include "platform/types.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace mirelo {

class TBitmap;
class TDibCanvas;
class TSmallScrollBar;
class TTimer;
struct TBrush;
struct TStrokeBrush;

// A host asks for the picture an automatic drag of the control would show.
using TExerciseQueryDragBitmap = std::function<void(TObject* Sender, std::unique_ptr<TBitmap>& Bm)>;
// A release after a fast move: where, which axes were fast and their
// velocities (units per second).
using TExerciseSwipeEvent = std::function<void(
    TObject* Sender, float X, float Y, bool SwipeX, float VelocityX, bool SwipeY, float VelocityY)>;

class TExerciseControl : public TControl {
public:
    static constexpr uint32_t kSwipeInterval = 2; // ms
    // The overscroll offset is a fifth of the excess, within -kMaxBounce..kMaxBounce.
    static constexpr int32_t kMaxBounce = 80;

    explicit TExerciseControl(TComponent* AOwner = nullptr);
    // Frees the model first, then the rest.
    ~TExerciseControl() override;

    // Null until the descendant's constructor ran InitModel.
    TExerciseModel* Model() const { return FModel.get(); }

    // --- look -----------------------------------------------------------------

    TColor ScrollbarColor() const { return FScrollColor; }
    void SetScrollbarColor(TColor Value);
    // 8..32 (other values are clamped): the bar's thickness.
    int32_t ScrollbarSize() const { return FScrollSize; }
    void SetScrollbarSize(int32_t Value);
    TCursor HotCursor() const { return FHotCursor; }
    void SetHotCursor(TCursor Value) { FHotCursor = Value; }
    TCursor DoingCursor() const { return FDoingCursor; }
    void SetDoingCursor(TCursor Value) { FDoingCursor = Value; }
    TCursor DefaultCursor() const { return FDefCursor; }
    void SetDefaultCursor(TCursor Value) { FDefCursor = Value; }
    // A change is copied into the model's font.
    TFont& Font() { return FFont; }
    void SetFont(const TFont& Value) { FFont.Assign(Value); }
    TColor TextColor() const { return FTextColor; }
    // The control's and the model's text colour, then RefreshContent.
    void SetTextColor(TColor Value);
    bool EnablePanning() const { return FEnablePanning; }
    void SetEnablePanning(bool Value) { FEnablePanning = Value; }
    TSmallScrollBar& Scrollbar() const { return *FScrollbar; }
    // The last scroll range the model reported.
    int32_t ScrollRange() const { return FScrollRange; }
    // Which axis may overscroll and bounce: vertical (true) or horizontal.
    bool VerticalScroll() const { return FVerticalScroll; }
    // The overscroll shift in pixels on each axis; (0, 0) at rest.
    TPoint BouncingPos() const { return FBouncingPos; }
    bool Swiping() const { return FSwiping; }
    bool Bouncing() const { return FBouncing; }
    double SwipeDistance() const { return FSwipeDistance; }
    const TTimer& SwipeTimer() const { return *FSwipeTimer; }
    // The input control kept above the on-screen keyboard (none in this program).
    TControl* FocusedControl() const { return FFocusedControl; }

    // --- the model's properties -------------------------------------------------

    TDibCanvas& DibCanvas() const;
    float CanvasScale() const;
    TExerciseState Status() const;
    int32_t ExerciseHeight() const;
    int32_t ExerciseWidth() const;
    TPointF Origin() const;
    void SetOrigin(TPointF Value);
    bool EnableUpdate() const;
    void SetEnableUpdate(bool Value);
    bool Doing() const;
    bool Editable() const;
    bool UseDibFont() const;
    void SetUseDibFont(bool Value);
    const TBrush& Fill() const;
    void SetFill(const TBrush& Value);
    const TStrokeBrush& Stroke() const;
    // Also sets the scroll bar's margins.
    void SetStroke(const TStrokeBrush& Value);
    const TBitmap* RequestBitmap() const;
    void SetRequestBitmap(std::unique_ptr<TBitmap> Value, float ABitmapScale = 1);

    // The control has the pointer captured; setting true captures, false releases.
    bool Captured() const { return IsCaptured(); }
    void SetCaptured(bool Value);

    // --- events -----------------------------------------------------------------

    TNotifyEvent OnChanged;
    TNotifyEvent OnLongPressed;
    TNotifyEvent OnDblClick;
    TExtendedClickedEvent OnMouseClicked; // a tap: where, and the keys held
    // Kept for hosts; our tree has no drag of whole controls, so nothing asks.
    TExerciseQueryDragBitmap OnQueryDragBitmap;
    TExerciseSwipeEvent OnSwiping;

    // --- operations passed to the model -----------------------------------------

    virtual void UpdateControl();
    virtual void Hint();
    virtual void ReDo();
    virtual float Done();
    virtual void Answer();
    virtual bool CanHint() const;
    virtual bool CanDone() const;
    // Draws the model into its canvas (only the validate rectangle when the
    // model is validating, else all of it after a clear) and repaints. Nothing
    // without a model, while updating, or without a drawing surface. A failure
    // inside the drawing is logged, not raised.
    virtual void RefreshContent();
    virtual TSentenceListPtr GetSentences();

    // The end of an update block redraws the model (what the block held back).
    void EndUpdate();

    // --- on-screen keyboard -------------------------------------------------------

    // FocusedControl's rectangle in window coordinates; empty without one.
    TRectF GetFocusedControlAbsoluteRect() const;
    // The keyboard covers VKBounds (window coordinates): when FocusedControl has
    // the focus and the keyboard covers part of it, the control moves up by
    // the covered height; otherwise as KeyboardHidden.
    void KeyboardShown(const TRect& VKBounds);
    // Moves FocusedControl back down by what KeyboardShown moved it.
    void KeyboardHidden();

    // --- input --------------------------------------------------------------------

    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    // A double click with the left button: OnDblClick.
    virtual void DblClick();

protected:
    // Creates the model through CreateModel and hooks its events; the
    // descendant's constructor calls it first (a base constructor cannot reach
    // the descendant's CreateModel).
    void InitModel();
    // The model for the control's local rectangle; none in the base.
    virtual std::unique_ptr<TExerciseModel> CreateModel() { return nullptr; }
    // The model's visibility becomes the control's (with its parents'), then
    // the model takes the control's local rectangle.
    virtual void SyncModel();
    // Visible together with every parent. The model follows it: hidden, it
    // keeps no canvas and only notes a new size; shown, its canvas takes the
    // size the control has then, before anything draws into it.
    bool VisibleWithParents() const;
    // EnablePanning and a scroll range above 0.
    virtual bool CanPan() const;
    // A long press at (X, Y), before OnLongPressed.
    virtual void DoLongPress(float X, float Y) {}
    virtual void StartHorzSwipe();
    virtual void StartVertSwipe();
    // Timer off, not swiping.
    virtual void StopSwipe();
    // One tick of the swipe and bounce; answers whether both offsets are 0.
    virtual bool SwipeTimerTick();
    // A tap: OnMouseClicked unless the press was a double click.
    virtual void Clicked(TShiftState Shift, float X, float Y);
    // The model's OnScrollbarUpdate.
    virtual void ScrollbarUpdate(int32_t AMax, int32_t APos, bool AVisible);
    // The learner moved the horizontal or the vertical bar.
    virtual void HScrollChanged(int32_t APosition) {}
    virtual void VScrollChanged(int32_t APosition) {}
    // The model's OnOriginChanged.
    virtual void OriginChanged() {}

    void Resize() override;
    void VisibleChanged() override;
    void AncestorVisibleChanged(bool visible) override;
    void ParentChanged() override;
    // After being read from a form: the model takes the control's font, the
    // scroll bar its margins.
    void Loaded() override;

    // The bar along the bottom (horizontal) or the right edge (vertical).
    void PlaceScrollbar(bool AHorizontal);
    // Lays the bar out along its edge inside the margins.
    void LayoutScrollbar();
    // The model's origin-changed handling (its event), as the model itself
    // would raise it.
    void ModelOriginChanged();
    // Starts the bounce back from the current offset.
    void StartBounce();
    void StopBounce();

    std::unique_ptr<TExerciseModel> FModel;
    TColor FScrollColor = 0x808080;
    int32_t FScrollSize = 10;
    TCursor FHotCursor = TCursor::HandPoint;
    TCursor FDoingCursor = TCursor::HandPoint;
    TCursor FDefCursor = TCursor::Default;
    TFont FFont;
    TColor FTextColor = 0;
    TSmallScrollBar* FScrollbar = nullptr; // a child of the control
    bool FDisableScrollbarEvent = false;
    int32_t FScrollRange = 0;
    bool FLeftDown = false;
    bool FEnablePanning = true;
    float Fx = 0;
    float Fy = 0;
    double FSwipeDistance = 0;
    int32_t FSwipeDirection = 1;
    int32_t FSwipeOrientation = 2; // 1 horizontal, 2 vertical
    bool FSwiping = false;
    std::unique_ptr<TTimer> FSwipeTimer;
    TControl* FFocusedControl = nullptr;
    float FVKScrollHeight = 0;
    bool FVerticalScroll = true;
    TPointF FBouncingOrg;
    TPoint FBouncingPos;
    double FBouncingDirection = 1;
    bool FBouncing = false;
    // The press in progress was the second of a double click.
    bool FDoubleClick = false;
    // The scroll bar's margins (left, top, right, bottom) and edge.
    TRectF FScrollMargins;
    bool FScrollHorizontal = false;

    // Alive while the control is: handlers that may outlive it (the long
    // press the shared recognizer keeps) or free it (events of the hosts)
    // check it before touching the control again.
    std::shared_ptr<int> FAlive = std::make_shared<int>(0);

private:
    // The overscroll step for the origin the drag asks for.
    void Overscroll(TPointF A);
    // Margins of the bar: the model's stroke thickness on the top, right and
    // bottom (none without a stroke).
    void SetScrollbarMargins();
    // A swipe along an axis (1 horizontal, 2 vertical) at a velocity in units
    // per second: against the move, |velocity| / 100 units in the first tick.
    void StartSwipe(double AVelocity, int32_t AOrientation);
};

} // namespace mirelo
