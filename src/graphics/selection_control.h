#pragma once

// TSelectionControl: a frame the user drags and resizes with the mouse or a
// finger. It shows a picture component's frame, a bitmap or a dashed frame,
// with grab handles at its corners and edge middles. Options: proportional
// resizing (corner handles only), movement kept inside the parent or a custom
// rectangle, movement along one axis only, and a skew (a slant of the whole
// control) that painting, hit tests and dragging take into account.
//
// The document viewer and the text edit use two of them, without resizing, as
// the start and end handles of a text selection.
//
// Coordinates: the pointer positions the control receives are local; with a
// skew they are taken back through UnskewPoint before any handle test, so
// FDownPos and the handle squares live in the unskewed frame. Sizes and
// positions are the control's own units (the parent's before Scale).

#include "platform/control.h"
#include "platform/types.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace mirelo {

class TBitmap;
class TCanvas;
class TDEXImage;

// Asked before a press starts moving the control; X, Y is the press point in
// the parent's coordinates (absolute ones without a parent). Setting
// ContinueMove to false refuses the move: no move follows and the release of
// that press calls no OnChange.
using TSelectionStartMovingEvent = std::function<void(TObject* Sender, float X, float Y, bool& ContinueMove)>;

class TSelectionControl : public TControl {
public:
    enum class TGrabHandle { None, LeftTop, RightTop, LeftBottom, RightBottom, MiddleLeft, MiddleTop, MiddleRight, MiddleBottom };
    // Anywhere, or only vertical moves, or only horizontal moves.
    enum class TSelectionConstrain { Anywhere, Vertical, Horizontal };
    enum class TSkewOrientation { skewHorizontal, skewVertical };

    explicit TSelectionControl(TComponent* owner = nullptr);
    ~TSelectionControl() override;

    bool AcceptsChildren() const override { return false; }

    // --- appearance -----------------------------------------------------------

    // Drawn when there is no picture; owned. Setting a bitmap sizes the control
    // to the bitmap (our bitmaps have a bitmap scale of 1).
    TBitmap* Bitmap() const { return FBitmap.get(); }
    void SetBitmap(std::unique_ptr<TBitmap> bitmap);
    // A picture component drawn in the control; not owned (the control forgets
    // it when it is freed). Setting one sizes the control to its picture size.
    TDEXImage* Picture() const { return FPicture; }
    void SetPicture(TDEXImage* picture);
    // The picture's frame shown.
    int32_t FrameIndex() const { return FPictureIndex; }
    void SetFrameIndex(int32_t index);
    // Draw nothing (the handles can still be grabbed).
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool hide);
    // Frame and handle outline.
    TAlphaColor LineColor() const { return FLineColor; }
    void SetLineColor(TAlphaColor color);
    // Handle fill.
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor color);
    // Fill of the handle under the pointer (no repaint of its own).
    TAlphaColor SelColor() const { return FSelColor; }
    void SetSelColor(TAlphaColor color) { FSelColor = color; }

    // --- handles and resizing -------------------------------------------------

    // Handles shown and usable.
    bool CanResize() const { return FCanResize; }
    void SetCanResize(bool canResize);
    // Half the side of a grab handle, 1..20 (values outside are clamped; NaN is
    // ignored).
    float GripSize() const { return FGripSize; }
    void SetGripSize(float size);
    // Smallest width and height a resize leaves; 0 or less becomes 1.
    int32_t MinSize() const { return FMinSize; }
    void SetMinSize(int32_t size) { FMinSize = size <= 0 ? 1 : size; }
    // Keep the width-to-height ratio of the press; only the corner handles exist.
    bool Proportional() const { return FProportional; }
    void SetProportional(bool proportional) { FProportional = proportional; }

    // --- moving ---------------------------------------------------------------

    // Keep the control inside its bounds rectangle (custom bounds or the parent).
    bool ParentBounds() const { return FParentBounds; }
    void SetParentBounds(bool value) { FParentBounds = value; }
    bool UseCustomBounds() const { return FUseCustomBounds; }
    void SetUseCustomBounds(bool value) { FUseCustomBounds = value; }
    // The bounds rectangle in the parent's coordinates when UseCustomBounds is
    // set and the rectangle is not empty.
    TRectF CustomBounds() const { return FCustomBounds; }
    void SetCustomBounds(const TRectF& bounds) { FCustomBounds = bounds; }
    // Ignore pointer moves (no hot handle, no move, no resize).
    bool DisableMoving() const { return FDisableMoving; }
    void SetDisableMoving(bool value) { FDisableMoving = value; }
    TSelectionConstrain Constraint() const { return FConstraint; }
    void SetConstraint(TSelectionConstrain value) { FConstraint = value; }

    // --- skew -----------------------------------------------------------------

    // Turning the skew on leaves RotationAngle as it is: our canvas draws a
    // slant without a rotation correctly, and a small turn of the control would
    // blur its lines and make moves inexact.
    bool Skew() const { return FSkew; }
    void SetSkew(bool skew);
    TSkewOrientation SkewOrientation() const { return FSkewOrient; }
    void SetSkewOrientation(TSkewOrientation orientation);
    // The skew angle in degrees; non-finite values are ignored.
    float SkewDistance() const { return FSkewDistance; }
    void SetSkewDistance(float degrees);
    // Local point -> where the skew draws it; UnskewPoint is the inverse. Both
    // are the identity without skew or with a distance of 0.
    TPointF SkewPoint(TPointF p) const;
    TPointF UnskewPoint(TPointF p) const;
    // The skew as a matrix (row-vector form, as TMatrix): SkewPoint of p is
    // p × SkewMatrix().
    TMatrix SkewMatrix() const;

    // --- state ----------------------------------------------------------------

    // The handle whose square (unskewed local coordinates) contains p; None
    // when CanResize is off. Middles first (without Proportional): MiddleLeft,
    // MiddleRight, MiddleTop, MiddleBottom; then LeftTop, RightTop,
    // RightBottom, LeftBottom.
    TGrabHandle HandleAtPoint(TPointF p) const;
    // The square of handle h in unskewed local coordinates.
    TRectF HandleRect(TGrabHandle h) const;
    TGrabHandle ActiveHandle() const { return FActiveHandle; }
    TGrabHandle HotHandle() const { return FHotHandle; }

    // --- events ---------------------------------------------------------------

    // After a press ends.
    TNotifyEvent OnChange;
    // After each move or resize step.
    TNotifyEvent OnTrack;
    TSelectionStartMovingEvent OnStartMoving;

    // --- control overrides ----------------------------------------------------

    bool PointInObjectLocal(float X, float Y) const override;
    // The local rectangle grown by (GripSize + 1) × Scale (at least GripSize + 1)
    // on every side, through the skew, so that handles reaching outside the
    // control are repainted.
    TRectF LocalUpdateRect() const override;
    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void DoMouseLeave() override;

protected:
    void Paint(TCanvas& canvas) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    // Drags handle h to (AX, AY), unskewed local coordinates.
    void ResizeByHandle(TGrabHandle h, float AX, float AY);
    // Fits size to FRatio, never below FMinSize; the size unchanged when there
    // is no usable ratio or the fit would not be finite.
    TPointF FitToRatio(TPointF size) const;
    // Places the resized control: pivot is the new rotation centre in unskewed
    // local coordinates, size the new size.
    void PlaceResized(TPointF pivot, TPointF size);
    // Moves the control so that the pressed point follows p.
    void MoveTo(TPointF p);
    // Whether skew changes anything (on and a distance other than 0).
    bool SkewActive() const { return FSkew && FSkewDistance != 0; }
    // The local-to-parent matrix (local-to-absolute without a parent).
    TMatrix ToParentMatrix() const;

    std::unique_ptr<TBitmap> FBitmap;
    TDEXImage* FPicture = nullptr;
    int32_t FPictureIndex = 0;
    bool FParentBounds = true;
    bool FUseCustomBounds = false;
    TRectF FCustomBounds;
    bool FHideSelection = false;
    int32_t FMinSize = 15;
    bool FProportional = false;
    float FGripSize = 3;
    float FRatio = 0;
    TGrabHandle FActiveHandle = TGrabHandle::None;
    TGrabHandle FHotHandle = TGrabHandle::None;
    TPointF FDownPos;
    bool FCanResize = true;
    TAlphaColor FLineColor = 0xFF1072C5u;
    bool FDisableChangeEvent = false;
    TAlphaColor FColor = 0xFFFFFFFFu;
    TAlphaColor FSelColor = 0xFFFF0000u;
    bool FSkew = false;
    TSkewOrientation FSkewOrient = TSkewOrientation::skewHorizontal;
    float FSkewDistance = 0;
    bool FDisableMoving = false;
    TSelectionConstrain FConstraint = TSelectionConstrain::Anywhere;
    // The left button went down on the control and the press was not refused.
    bool FLeftDown = false;
};

// Keeps the two drag handles of a text selection (the start and the end
// knob of a text control Width x Height) within reach of its text: half a
// handle out at either side, a handle above the top, two thirds of one below
// the bottom. The handles are sized already; nothing without both.
void SetTextHandleBounds(TSelectionControl* Start, TSelectionControl* End, float Width, float Height);

} // namespace mirelo
