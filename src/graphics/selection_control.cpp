/*
 * A control that shows a selection (a picture, a bitmap or a dashed frame) with grab handles, and
 * lets the mouse move it or resize it by a handle. MouseDown records the press point in unskewed
 * local coordinates and the handle under it. While the left button is held, MouseMove resizes
 * through ResizeByHandle, FitToRatio and PlaceResized, or moves through MoveTo; otherwise it
 * tracks the hot handle for painting. MouseUp fires OnChange unless OnStartMoving refused the
 * move. When skew is active, hit tests and drags first map points back with UnskewPoint, while
 * painting and the update rectangle apply the slant forward.
 */
#include "graphics/selection_control.h"

#include "graphics/dex_ctrls.h"
#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/control_host.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace mirelo {

namespace {

using TGrabHandle = TSelectionControl::TGrabHandle;

// Positions and sizes go through this check before SetPosition or SetBounds, so a NaN or infinity
// from a ratio or tangent is dropped rather than applied.
bool Finite(TPointF p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

// Hit-test order: the edge middles (not with Proportional), then the corners.
constexpr std::array<TGrabHandle, 4> kMiddleHitOrder { TGrabHandle::MiddleLeft, TGrabHandle::MiddleRight,
    TGrabHandle::MiddleTop, TGrabHandle::MiddleBottom };
// The middles are tested before the corners. On a small selection, where a middle square overlaps
// a corner square, the middle therefore wins.
constexpr std::array<TGrabHandle, 4> kCornerHitOrder { TGrabHandle::LeftTop, TGrabHandle::RightTop,
    TGrabHandle::RightBottom, TGrabHandle::LeftBottom };

// Paint order: the corners, then the edge middles (not with Proportional).
constexpr std::array<TGrabHandle, 4> kCornerPaintOrder { TGrabHandle::LeftTop, TGrabHandle::RightTop,
    TGrabHandle::LeftBottom, TGrabHandle::RightBottom };
// The middles are painted after the corners, so where squares overlap, the one drawn on top is the
// one the hit test picks.
constexpr std::array<TGrabHandle, 4> kMiddlePaintOrder { TGrabHandle::MiddleLeft, TGrabHandle::MiddleRight,
    TGrabHandle::MiddleTop, TGrabHandle::MiddleBottom };

// This fill is used for every handle while the control is not enabled, replacing both the hot and
// the normal colour.
constexpr TAlphaColor kDisabledHandleColor = 0xFF808080u;

} // namespace

TSelectionControl::TSelectionControl(TComponent* owner)
    : TControl(owner)
{
    SetAutoCapture(true);
}

TSelectionControl::~TSelectionControl() = default;

// --- properties -----------------------------------------------------------------

void TSelectionControl::SetBitmap(std::unique_ptr<TBitmap> bitmap)
{
    // The control takes ownership of the bitmap and takes its size; a null bitmap leaves the size
    // as it is.
    FBitmap = std::move(bitmap);
    if (FBitmap)
        SetSize(float(FBitmap->Width()), float(FBitmap->Height()));
    Repaint();
}

void TSelectionControl::SetPicture(TDEXImage* picture)
{
    // The notification links are removed both ways before switching pictures. The new link lets
    // Notification clear FPicture when that picture is freed. Even when the same picture is passed
    // again, the control resizes to it.
    if (FPicture != picture) {
        if (FPicture) {
            FPicture->RemoveFreeNotification(this);
            RemoveFreeNotification(FPicture);
        }
        FPicture = picture;
        if (FPicture)
            FPicture->FreeNotification(this);
    }
    if (FPicture)
        SetSize(float(FPicture->Width()), float(FPicture->Height()));
    Repaint();
}

void TSelectionControl::SetFrameIndex(int32_t index)
{
    if (FPictureIndex == index)
        return;
    FPictureIndex = index;
    Repaint();
}

void TSelectionControl::SetHideSelection(bool hide)
{
    if (FHideSelection == hide)
        return;
    FHideSelection = hide;
    Repaint();
}

void TSelectionControl::SetLineColor(TAlphaColor color)
{
    if (FLineColor == color)
        return;
    FLineColor = color;
    Repaint();
}

void TSelectionControl::SetColor(TAlphaColor color)
{
    if (FColor == color)
        return;
    FColor = color;
    Repaint();
}

void TSelectionControl::SetCanResize(bool canResize)
{
    if (FCanResize == canResize)
        return;
    FCanResize = canResize;
    // Turning resizing off clears the hot handle so no highlighted square is left behind.
    if (!FCanResize)
        FHotHandle = TGrabHandle::None;
    Repaint();
}

void TSelectionControl::SetGripSize(float size)
{
    // NaN must be caught here because std::clamp passes NaN through unchanged. A finite value is
    // clamped to 1..20, so 30 becomes 20.
    if (std::isnan(size))
        return;
    const float clamped = std::clamp(size, 1.0f, 20.0f);
    if (clamped == FGripSize)
        return;
    // A smaller grip covers less: repaint the old extent before it shrinks.
    if (clamped < FGripSize)
        Repaint();
    FGripSize = clamped;
    Resize();
    Repaint();
}

void TSelectionControl::SetSkew(bool skew)
{
    // Both the slanted and the upright extent: the update rectangle follows
    // the skew.
    Repaint();
    FSkew = skew;
    Repaint();
}

void TSelectionControl::SetSkewOrientation(TSkewOrientation orientation)
{
    if (FSkewOrient == orientation)
        return;
    if (FSkew)
        Repaint();
    FSkewOrient = orientation;
    if (FSkew)
        Repaint();
}

void TSelectionControl::SetSkewDistance(float degrees)
{
    if (!std::isfinite(degrees) || FSkewDistance == degrees)
        return;
    if (FSkew)
        Repaint(); // the old slant
    FSkewDistance = degrees;
    if (FSkew)
        Repaint();
}

// --- skew -------------------------------------------------------------------------

TMatrix TSelectionControl::SkewMatrix() const
{
    TMatrix m;
    if (!SkewActive())
        return m;
    // The angle is in degrees, so 45 gives t = 1. m21 adds t times y into x, and m31 shifts so the
    // row y = H/2 stays fixed. For example, with H = 100 and t = 1, the point (0, 0) maps to (-50,
    // 0).
    const float t = float(std::tan(double(FSkewDistance) * std::numbers::pi / 180.0));
    if (FSkewOrient == TSkewOrientation::skewHorizontal) {
        // (x + t (y - H/2), y)
        m.m21 = t;
        m.m31 = -t * Height() / 2;
    } else {
        // (x, y + t (x - W/2))
        m.m12 = t;
        m.m32 = -t * Width() / 2;
    }
    return m;
}

TPointF TSelectionControl::SkewPoint(TPointF p) const
{
    if (!SkewActive())
        return p;
    const float t = float(std::tan(double(FSkewDistance) * std::numbers::pi / 180.0));
    // Applies the same shear as SkewMatrix to one point, so hit tests and the update rectangle
    // agree with what is painted.
    if (FSkewOrient == TSkewOrientation::skewHorizontal)
        return { p.X + t * (p.Y - Height() / 2), p.Y };
    return { p.X, p.Y + t * (p.X - Width() / 2) };
}

TPointF TSelectionControl::UnskewPoint(TPointF p) const
{
    if (!SkewActive())
        return p;
    // tan(-d) = -t, and the fixed row or column is the same, so this undoes SkewPoint exactly: x +
    // t(y - H/2) - t(y - H/2) = x.
    const float t = float(std::tan(-double(FSkewDistance) * std::numbers::pi / 180.0));
    if (FSkewOrient == TSkewOrientation::skewHorizontal)
        return { p.X + t * (p.Y - Height() / 2), p.Y };
    return { p.X, p.Y + t * (p.X - Width() / 2) };
}

// --- handles ----------------------------------------------------------------------

TRectF TSelectionControl::HandleRect(TGrabHandle h) const
{
    const float w = Width();
    const float h2 = Height();
    TPointF c;
    switch (h) {
    case TGrabHandle::None:
        return {};
    case TGrabHandle::LeftTop:
        c = { 0, 0 };
        break;
    case TGrabHandle::RightTop:
        c = { w, 0 };
        break;
    case TGrabHandle::LeftBottom:
        c = { 0, h2 };
        break;
    case TGrabHandle::RightBottom:
        c = { w, h2 };
        break;
    case TGrabHandle::MiddleLeft:
        c = { 0, h2 / 2 };
        break;
    case TGrabHandle::MiddleTop:
        c = { w / 2, 0 };
        break;
    case TGrabHandle::MiddleRight:
        c = { w, h2 / 2 };
        break;
    case TGrabHandle::MiddleBottom:
        c = { w / 2, h2 };
        break;
    }
    // Each handle is a square of side 2 x FGripSize centred on its point. For example, grip 4 at
    // RightBottom of a 100 x 50 control gives (96, 46, 104, 54).
    return { c.X - FGripSize, c.Y - FGripSize, c.X + FGripSize, c.Y + FGripSize };
}

TSelectionControl::TGrabHandle TSelectionControl::HandleAtPoint(TPointF p) const
{
    // With resizing off no handle is ever hit, so every press moves the control.
    if (!FCanResize)
        return TGrabHandle::None;
    // Left and top edges belong to a square, right and bottom ones do not.
    auto contains = [&](TGrabHandle h) {
        const TRectF r = HandleRect(h);
        return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
    };
    if (!FProportional)
        for (TGrabHandle h : kMiddleHitOrder)
            if (contains(h))
                return h;
    for (TGrabHandle h : kCornerHitOrder)
        if (contains(h))
            return h;
    return TGrabHandle::None;
}

bool TSelectionControl::PointInObjectLocal(float X, float Y) const
{
    // The handles reach FGripSize beyond the control's rectangle, so presses there still hit the
    // control. The point is unskewed first because handles are laid out in unskewed coordinates.
    return TControl::PointInObjectLocal(X, Y) || HandleAtPoint(UnskewPoint({ X, Y })) != TGrabHandle::None;
}

TRectF TSelectionControl::LocalUpdateRect() const
{
    const TPointF scale = Scale();
    // The rectangle grows by the grip plus one pixel, times the larger of 1 and the scale. For
    // example, grip 4 at scale 2 gives 10 on each side.
    const float gx = (FGripSize + 1) * std::max(1.0f, std::abs(scale.X));
    const float gy = (FGripSize + 1) * std::max(1.0f, std::abs(scale.Y));
    TRectF r { -gx, -gy, Width() + gx, Height() + gy };
    if (!SkewActive())
        return r;
    // The slanted drawing: the bounding box of the grown rectangle's corners.
    const std::array<TPointF, 4> corners { SkewPoint({ r.Left, r.Top }), SkewPoint({ r.Right, r.Top }),
        SkewPoint({ r.Left, r.Bottom }), SkewPoint({ r.Right, r.Bottom }) };
    TRectF box { corners[0].X, corners[0].Y, corners[0].X, corners[0].Y };
    for (const TPointF& c : corners) {
        box.Left = std::min(box.Left, c.X);
        box.Top = std::min(box.Top, c.Y);
        box.Right = std::max(box.Right, c.X);
        box.Bottom = std::max(box.Bottom, c.Y);
    }
    // If the slanted box is not finite (an angle near 90 degrees makes the tangent huge), the
    // unslanted rectangle is used instead.
    if (!std::isfinite(box.Left) || !std::isfinite(box.Top) || !std::isfinite(box.Right) || !std::isfinite(box.Bottom))
        return r;
    return box;
}

// --- input ------------------------------------------------------------------------

TMatrix TSelectionControl::ToParentMatrix() const
{
    // Without a parent the local matrix is the absolute one.
    return LocalMatrix();
}

void TSelectionControl::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    if (!AbsoluteEnabled())
        return;
    TControl::MouseDown(Button, Shift, X, Y);
    // The press point is kept for every button; MoveTo uses it as the anchor for the drag.
    FDownPos = UnskewPoint({ X, Y });
    if (Button != TMouseButton::Left)
        return;
    const float h = Height();
    // The width-to-height ratio is taken at the press, so 200 x 100 gives 2. It is 0 when either
    // side is zero or the value is not finite, and 0 makes FitToRatio leave sizes alone.
    FRatio = (h > 0 && Width() > 0) ? Width() / h : 0;
    if (!std::isfinite(FRatio))
        FRatio = 0;
    // The handle is chosen once per press and stays active for the whole drag, even after the
    // pointer leaves its square.
    FActiveHandle = HandleAtPoint(FDownPos);
    FLeftDown = true;
    // A refusal whose press was cancelled without a release ends here.
    FDisableChangeEvent = false;
    // OnStartMoving is asked only for moves, not resizes, and gets the press point in parent
    // coordinates. A refusal drops the press and sets FDisableChangeEvent so the coming release
    // fires no OnChange.
    if (FActiveHandle == TGrabHandle::None && OnStartMoving) {
        const TPointF at = ToParentMatrix().Map({ X, Y });
        bool continueMove = true;
        OnStartMoving(this, at.X, at.Y, continueMove);
        if (!continueMove) {
            FLeftDown = false;
            SetPressed(false);
            FDisableChangeEvent = true;
        }
    }
}

void TSelectionControl::MouseMove(TShiftState Shift, float X, float Y)
{
    // FDisableMoving stops hot-handle tracking as well as dragging.
    if (!AbsoluteEnabled() || FDisableMoving)
        return;
    TControl::MouseMove(Shift, X, Y);
    const TPointF p = UnskewPoint({ X, Y });
    // Pressed with the left button: the window's pressed state (it ends when a
    // press is cancelled without a release) and a left press taken here.
    if (!(IsPressed() && FLeftDown)) {
        const TGrabHandle hot = HandleAtPoint(p);
        if (hot != FHotHandle) {
            FHotHandle = hot;
            Repaint();
        }
        return;
    }
    // The handle and the move both work in unskewed local coordinates.
    if (FActiveHandle != TGrabHandle::None)
        ResizeByHandle(FActiveHandle, p.X, p.Y);
    else
        MoveTo(p);
}

void TSelectionControl::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    if (Button == TMouseButton::Left)
        FLeftDown = false; // even when disabled meanwhile: no drag may outlive its press
    if (!AbsoluteEnabled())
        return;
    TControl::MouseUp(Button, Shift, X, Y);
    // OnChange fires on every enabled release, whatever the button, unless the move was refused.
    if (!FDisableChangeEvent && OnChange)
        OnChange(this);
    FActiveHandle = TGrabHandle::None;
    FDisableChangeEvent = false;
}

void TSelectionControl::DoMouseLeave()
{
    TControl::DoMouseLeave();
    FHotHandle = TGrabHandle::None;
    Repaint();
}

void TSelectionControl::MoveTo(TPointF p)
{
    const TMatrix m = ToParentMatrix();
    const TPointF a = m.Map(p);
    const TPointF b = m.Map(FDownPos);
    const TPointF old = Position();
    // The offset is the pointer's current point minus its press point, both mapped into the
    // parent. Because the control itself moves, the same local point stays under the pointer. For
    // example, a press at local (10, 10) with the pointer now at (15, 12) moves the control by the
    // mapped (5, 2).
    TPointF np { old.X + (a.X - b.X), old.Y + (a.Y - b.Y) };
    if (FParentBounds) {
        const TControl* parent = Parent();
        const TControlHost* host = parent ? nullptr : Host();
        TRectF bounds;
        // Bounds are chosen in this order: custom bounds when enabled and not empty, else the
        // parent's size, else the host's. With neither a parent nor a host, only the left and top
        // limits are applied.
        if (FUseCustomBounds && !FCustomBounds.IsEmpty())
            bounds = FCustomBounds;
        else if (parent)
            bounds = { 0, 0, parent->Width(), parent->Height() };
        else if (host)
            bounds = { 0, 0, float(host->Width()), float(host->Height()) };
        np.X = std::max(np.X, bounds.Left);
        np.Y = std::max(np.Y, bounds.Top);
        if (parent || host) {
            // Right and bottom are clamped after left and top. A control wider than its bounds
            // therefore ends right-aligned: with bounds 0..100 and width 120, X becomes -20.
            if (np.X + Width() > bounds.Right)
                np.X = bounds.Right - Width();
            if (np.Y + Height() > bounds.Bottom)
                np.Y = bounds.Bottom - Height();
        }
    }
    // The constraint runs after clamping and puts back the old coordinate on the locked axis.
    if (FConstraint == TSelectionConstrain::Vertical)
        np.X = old.X;
    else if (FConstraint == TSelectionConstrain::Horizontal)
        np.Y = old.Y;
    if (Finite(np))
        SetPosition(np);
    // OnTrack fires even when a non-finite position was dropped.
    if (OnTrack)
        OnTrack(this);
}

// --- resizing ---------------------------------------------------------------------

TPointF TSelectionControl::FitToRatio(TPointF size) const
{
    const float r = FRatio;
    const float m = float(FMinSize);
    if (!(r > 0) || !std::isfinite(r))
        return size;
    float w = size.X;
    float h = size.Y;
    TPointF out;
    // When r x h > w, the requested width is narrower than the ratio allows, so the height follows
    // the width. With r = 2 and (100, 80), 160 > 100 gives (100, 50). With a minimum of 30 and w =
    // 40, 40 / 2 = 20 < 30 gives (60, 30).
    if (r * h > w) {
        // The width decides.
        w = std::max(w, m);
        out = (w / r < m) ? TPointF { m * r, m } : TPointF { w, w / r };
    } else {
        // The height decides.
        h = std::max(h, m);
        out = (h * r < m) ? TPointF { m, m / r } : TPointF { h * r, h };
    }
    // A non-finite result falls back to the requested size.
    return Finite(out) ? out : size;
}

void TSelectionControl::ResizeByHandle(TGrabHandle h, float AX, float AY)
{
    const float W = Width();
    const float H = Height();
    const float M = float(FMinSize);
    const TPointF c = RotationCenter();
    const bool corner = h == TGrabHandle::LeftTop || h == TGrabHandle::RightTop || h == TGrabHandle::LeftBottom
        || h == TGrabHandle::RightBottom;

    // Which coordinates the handle drags, and in which direction the size
    // grows with them: a left or top handle shrinks the size as it moves on.
    const bool dragsLeft = h == TGrabHandle::LeftTop || h == TGrabHandle::LeftBottom || h == TGrabHandle::MiddleLeft;
    const bool dragsRight
        = h == TGrabHandle::RightTop || h == TGrabHandle::RightBottom || h == TGrabHandle::MiddleRight;
    const bool dragsTop = h == TGrabHandle::LeftTop || h == TGrabHandle::RightTop || h == TGrabHandle::MiddleTop;
    const bool dragsBottom
        = h == TGrabHandle::LeftBottom || h == TGrabHandle::RightBottom || h == TGrabHandle::MiddleBottom;

    // A left or top handle sizes from the far edge. For example, W = 100 with the left handle at
    // AX = 20 gives a width of 80.
    TPointF size { W, H };
    if (dragsLeft)
        size.X = W - AX;
    else if (dragsRight)
        size.X = AX;
    if (dragsTop)
        size.Y = H - AY;
    else if (dragsBottom)
        size.Y = AY;

    // Below the minimum: the side becomes M and the dragged coordinate follows.
    if ((dragsTop || dragsBottom) && size.Y < M) {
        size.Y = M;
        AY = dragsTop ? H - M : M;
    }
    if ((dragsLeft || dragsRight) && size.X < M) {
        size.X = M;
        AX = dragsLeft ? W - M : M;
    }

    // Only corners keep the ratio. Shifting AX and AY by the amount trimmed keeps the opposite
    // corner fixed.
    if (FProportional && corner) {
        const TPointF fitted = FitToRatio(size);
        const TPointF d { size.X - fitted.X, size.Y - fitted.Y };
        size = fitted;
        AX += dragsLeft ? d.X : -d.X;
        AY += dragsTop ? d.Y : -d.Y;
    }

    // The new rotation centre in the old unskewed local coordinates.
    TPointF pivot { W * c.X, H * c.Y };
    if (dragsLeft)
        pivot.X = W * c.X + AX * (1 - c.X);
    else if (dragsRight)
        pivot.X = W * c.X + (AX - W) * c.X;
    if (dragsTop)
        pivot.Y = H * c.Y + AY * (1 - c.Y);
    else if (dragsBottom)
        pivot.Y = H * c.Y + (AY - H) * c.Y;

    PlaceResized(pivot, size);
}

void TSelectionControl::PlaceResized(TPointF pivot, TPointF size)
{
    const TPointF scale = Scale();
    const TPointF c = RotationCenter();
    // Into the parent's coordinates (absolute ones without a parent).
    const TPointF at = ToParentMatrix().Map(SkewPoint(pivot));
    // The top-left is the pivot in parent coordinates minus the centre's scaled offset within the
    // new size. For example, at.X = 60, size 80, c 0.5, scale 1 gives 20.
    TPointF p { at.X - size.X * c.X * scale.X, at.Y - size.Y * c.Y * scale.Y };
    // Clamping happens only with a parent and FParentBounds; unlike MoveTo, the host is not used
    // here. Overhang past the left or top shrinks the size by the same amount.
    if (const TControl* parent = Parent(); parent && FParentBounds) {
        if (p.X < 0) {
            size.X += p.X;
            p.X = 0;
        }
        if (p.Y < 0) {
            size.Y += p.Y;
            p.Y = 0;
        }
        if (size.X > parent->Width() - p.X)
            size.X = parent->Width() - p.X;
        if (size.Y > parent->Height() - p.Y)
            size.Y = parent->Height() - p.Y;
    }
    if (Finite(p) && Finite(size))
        SetBounds(p.X, p.Y, std::max(size.X, 0.0f), std::max(size.Y, 0.0f));
    // OnTrack fires even when non-finite bounds were dropped.
    if (OnTrack)
        OnTrack(this);
}

// --- painting ---------------------------------------------------------------------

void TSelectionControl::Paint(TCanvas& canvas)
{
    if (FHideSelection)
        return;
    canvas.SaveState();
    // The slant is applied to the whole drawing, so the content, frame and handles all slant; hit
    // tests undo it with UnskewPoint.
    if (SkewActive())
        canvas.MultiplyMatrix(SkewMatrix());
    const float opacity = AbsoluteOpacity();
    const TRectF local = LocalRect();
    // Insetting by half a pixel keeps the 1-pixel dashed frame inside the local rectangle.
    const TRectF frame { local.Left + 0.5f, local.Top + 0.5f, local.Right - 0.5f, local.Bottom - 0.5f };

    // A handler in OnPaint replaces only the content drawing; the handles below are still painted
    // here.
    if (!OnPaint) {
        if (FPicture) {
            // Opacity becomes a whole percent from 0 to 100, so 0.5 gives 50.
            const auto percent = uint16_t(std::clamp(Round(double(opacity) * 100), 0, 100));
            FPicture->DrawInRect(canvas, local, percent, FPictureIndex, 1, 1);
        } else if (FBitmap && !FBitmap->IsEmpty()) {
            const TRectF src { 0, 0, float(FBitmap->Width()), float(FBitmap->Height()) };
            canvas.DrawBitmap(*FBitmap, src, local, 1, false);
        } else {
            TStrokeBrush& stroke = canvas.Stroke();
            stroke.Kind = TBrushKind::Solid;
            stroke.Color = FLineColor;
            stroke.Thickness = 1;
            stroke.SetDash(TStrokeDash::Dash);
            canvas.DrawRect(frame, 0, 0, crAll, opacity);
        }
    }

    // Handles are painted only when resizing is allowed, matching HandleAtPoint, which finds none
    // otherwise.
    if (FCanResize) {
        canvas.Fill().Kind = TBrushKind::Solid;
        TStrokeBrush& stroke = canvas.Stroke();
        stroke.Kind = TBrushKind::Solid;
        stroke.Color = FLineColor;
        stroke.Thickness = 1;
        stroke.SetDash(TStrokeDash::Solid);
        const bool enabled = AbsoluteEnabled();
        auto paintHandle = [&](TGrabHandle h) {
            const TRectF r = HandleRect(h);
            canvas.Fill().Color = !enabled ? kDisabledHandleColor : (h == FHotHandle ? FSelColor : FColor);
            canvas.FillRect(r, 0, 0, crAll, opacity);
            canvas.DrawRect(r, 0, 0, crAll, opacity);
        };
        for (TGrabHandle h : kCornerPaintOrder)
            paintHandle(h);
        if (!FProportional)
            for (TGrabHandle h : kMiddlePaintOrder)
                paintHandle(h);
    }
    canvas.RestoreState();
}

void TSelectionControl::Notification(TComponent* component, TOperation operation)
{
    TControl::Notification(component, operation);
    // Clearing the pointer when the picture is freed stops Paint from drawing through a dangling
    // pointer.
    if (operation == TOperation::Remove && component && component == FPicture) {
        FPicture = nullptr;
        Repaint();
    }
}

void SetTextHandleBounds(TSelectionControl* Start, TSelectionControl* End, float Width, float Height)
{
    if (!Start || !End)
        return;
    const float w = Start->Width();
    const float h = Start->Height();
    // Both handles get the same bounds, taken from Start's size: half a handle width past each
    // side, the top at 5 - h, and the bottom at Height + 2h/3. For example, w = 20, h = 30, Width
    // 200, Height 100 gives (-10, -25, 210, 120).
    const TRectF bounds { -w / 2, 5 - h, Width + w / 2, Height + 2 * h / 3 };
    Start->SetCustomBounds(bounds);
    End->SetCustomBounds(bounds);
}

} // namespace mirelo
