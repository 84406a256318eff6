/*
 * Implements the control tree. Each control has a parent, an ordered list of children and a local
 * transform built from position, scale and a rotation about a point given as a fraction of its
 * size, and its absolute transform composes that local matrix with every ancestor's. Changes that
 * affect the picture invalidate areas, mostly old and new subtree bounds, on the TControlHost
 * reached through the root. BeginUpdate and EndUpdate hold back Resized, Move and repaints until
 * the outermost update of the control and its ancestors ends. Painting walks the children in list
 * order and hit testing walks them in reverse, so the last child is on top for both.
 */
#include "platform/control.h"

#include "platform/canvas.h"
#include "platform/control_host.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mirelo {

namespace {

bool Finite(TPointF p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

// The inverse of an affine matrix; false when it has none.
bool Invert(const TMatrix& m, TMatrix& out)
{
    // The determinant of the 2×2 part, computed in double; a value near zero, such as from a scale
    // of 0, means there is no inverse. Scaling by 2 gives det 4 and m11 = 0.5.
    const double det = double(m.m11) * m.m22 - double(m.m12) * m.m21;
    if (!std::isfinite(det) || std::abs(det) < 1e-12)
        return false;
    TMatrix r;
    r.m11 = float(m.m22 / det);
    r.m12 = float(-m.m12 / det);
    r.m21 = float(-m.m21 / det);
    r.m22 = float(m.m11 / det);
    // The translation row is inverted too, so that mapping a point through m and then through r
    // returns it.
    r.m31 = float((double(m.m21) * m.m32 - double(m.m22) * m.m31) / det);
    r.m32 = float((double(m.m12) * m.m31 - double(m.m11) * m.m32) / det);
    if (!r.IsFinite())
        return false;
    out = r;
    return true;
}

// The bounding box of r's corners under m.
TRectF MapRect(const TMatrix& m, const TRectF& r)
{
    // All four corners are mapped, since under rotation any of them can be the extreme: a 10 × 10
    // square turned 45° spans about 14.1 each way.
    const TPointF c[4] = { m.Map({ r.Left, r.Top }), m.Map({ r.Right, r.Top }), m.Map({ r.Left, r.Bottom }),
        m.Map({ r.Right, r.Bottom }) };
    TRectF b { c[0].X, c[0].Y, c[0].X, c[0].Y };
    for (const TPointF& p : c) {
        b.Left = std::min(b.Left, p.X);
        b.Top = std::min(b.Top, p.Y);
        b.Right = std::max(b.Right, p.X);
        b.Bottom = std::max(b.Bottom, p.Y);
    }
    return b;
}

bool Intersects(const TRectF& a, const TRectF& b)
{
    // The comparisons are strict, so rectangles that only share an edge do not intersect.
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

} // namespace

TControl::TControl(TComponent* owner)
    : TComponent(owner)
{
}

TControl::~TControl()
{
    // Set first so that the children deleted below see it and skip their own invalidation.
    FDestroying = true;
    if (TControlHost* host = Host()) {
        if (FVisible && FParent && !FParent->FDestroying) // a parent going away repaints for all
            InvalidateAbsolute(AbsoluteSubtreeRect());
        // The host hears of the control before its children are deleted, while the tree under it
        // is still whole.
        host->Forget(this, true);
    }
    while (!FControls.empty()) {
        TControl* child = FControls.back();
        delete child; // takes itself off the list
    }
    if (FParent)
        FParent->RemoveChild(this);
}

// --- tree -------------------------------------------------------------------

bool TControl::SetParent(TControl* newParent)
{
    // IsAncestorOf is true for the control itself, so parenting a control to itself or to one of
    // its descendants fails, as does a parent that accepts no children.
    if (newParent && (IsAncestorOf(newParent) || !newParent->AcceptsChildren()))
        return false;
    // A control that a host holds directly is a root: only nullptr is accepted, and then nothing
    // changes.
    if (FHost)
        return newParent == nullptr; // the root of a host stays where it is
    // Taken before detaching, while the old root is still reachable.
    TControlHost* oldHost = Host();
    if (FParent) {
        // The old area is invalidated while the control still hangs under the old parent, where
        // its rectangle and its host can still be found.
        if (FVisible)
            InvalidateAbsolute(AbsoluteSubtreeRect());
        TControl* old = FParent;
        old->RemoveChild(this);
    }
    if (newParent) {
        FParent = newParent;
        // Appended, so it paints last and is hit first; calling with the current parent therefore
        // moves the control to the end of the list.
        newParent->FControls.push_back(this);
    }
    // Only a move to another host, or to none, makes the old host forget the control.
    if (oldHost && oldHost != Host())
        oldHost->Forget(this, false);
    ParentChanged();
    if (FParent && FVisible)
        InvalidateAbsolute(AbsoluteSubtreeRect());
    return true;
}

void TControl::RemoveChild(TControl* child)
{
    auto it = std::find(FControls.begin(), FControls.end(), child);
    if (it != FControls.end())
        FControls.erase(it);
    child->FParent = nullptr;
}

int32_t TControl::ChildIndex() const
{
    if (!FParent)
        return -1;
    const auto& list = FParent->FControls;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : int32_t(it - list.begin());
}

void TControl::BringToFront()
{
    if (!FParent)
        return;
    auto& list = FParent->FControls;
    auto it = std::find(list.begin(), list.end(), this);
    // Already last, or not in the list: nothing to move or repaint.
    if (it == list.end() || it + 1 == list.end())
        return;
    list.erase(it);
    list.push_back(this);
    // Its own area is enough, since it now covers the siblings it was under.
    Repaint();
}

void TControl::SendToBack()
{
    if (!FParent)
        return;
    auto& list = FParent->FControls;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end() || it == list.begin())
        return;
    list.erase(it);
    list.insert(list.begin(), this);
    // Siblings may now cover any part of it, so the parent's whole subtree area is repainted.
    if (FParent->FVisible)
        InvalidateAbsolute(FParent->AbsoluteSubtreeRect());
}

TControl* TControl::Root()
{
    TControl* c = this;
    while (c->FParent)
        c = c->FParent;
    return c;
}

TControlHost* TControl::Host() const
{
    const TControl* c = this;
    // Only the root's FHost counts; controls lower down reach it through the parent chain.
    while (c->FParent)
        c = c->FParent;
    return c->FHost;
}

bool TControl::IsAncestorOf(const TControl* other) const
{
    for (const TControl* c = other; c; c = c->FParent)
        if (c == this)
            return true;
    return false;
}

// --- geometry -----------------------------------------------------------------

void TControl::SetPosition(TPointF p)
{
    // Non-finite points are ignored. The old subtree area is taken before the change, so both the
    // old and the new place are repainted.
    if (!Finite(p) || p == FPosition)
        return;
    const TRectF before = AbsoluteSubtreeRect();
    FPosition = p;
    MatrixChanged(before);
    // Inside an update, Move waits in FMovePending for the outermost EndUpdate.
    if (IsUpdating()) {
        FMovePending = true;
    } else {
        FMovePending = false;
        Move();
    }
}

void TControl::SetSize(float w, float h)
{
    if (!std::isfinite(w) || !std::isfinite(h))
        return;
    // Negative sizes become zero: SetSize(-5, 3) gives 0 × 3.
    w = std::max(w, 0.0f);
    h = std::max(h, 0.0f);
    if (w == FWidth && h == FHeight)
        return;
    const TRectF before = AbsoluteSubtreeRect();
    FWidth = w;
    FHeight = h;
    MatrixChanged(before); // the rotation centre moves with the size
    if (IsUpdating())
        FResizePending = true;
    else
        Resized();
}

void TControl::SetBounds(float x, float y, float w, float h)
{
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h))
        return;
    // Within one update, Move and Resized run once at the end instead of between the two setters.
    BeginUpdate();
    SetPosition({ x, y });
    SetSize(w, h);
    EndUpdate();
}

// In parent coordinates: the local rectangle under the local matrix.
TRectF TControl::BoundsRect() const { return MapRect(LocalMatrix(), LocalRect()); }

void TControl::SetScale(TPointF scale)
{
    if (!Finite(scale) || scale == FScale)
        return;
    const TRectF before = AbsoluteSubtreeRect();
    FScale = scale;
    MatrixChanged(before);
}

void TControl::SetRotationAngle(float degrees)
{
    if (!std::isfinite(degrees) || degrees == FRotationAngle)
        return;
    const TRectF before = AbsoluteSubtreeRect();
    FRotationAngle = degrees;
    MatrixChanged(before);
}

void TControl::SetRotationCenter(TPointF center)
{
    if (!Finite(center) || center == FRotationCenter)
        return;
    const TRectF before = AbsoluteSubtreeRect();
    FRotationCenter = center;
    MatrixChanged(before);
}

TMatrix TControl::LocalMatrix() const
{
    // The left factor applies first, so the control is scaled, then turned about its centre, then
    // moved to its position.
    TMatrix m = TMatrix::CreateScaling(FScale.X, FScale.Y);
    if (FRotationAngle != 0) {
        // The centre is a fraction of the scaled size: width 100, height 50, centre (0.5, 0.5) and
        // scale 1 turn about (50, 25).
        const float cx = FRotationCenter.X * FWidth * FScale.X;
        const float cy = FRotationCenter.Y * FHeight * FScale.Y;
        const float radians = float(double(FRotationAngle) * std::numbers::pi / 180.0);
        m = m * TMatrix::CreateTranslation(-cx, -cy) * TMatrix::CreateRotation(radians)
            * TMatrix::CreateTranslation(cx, cy);
    }
    return m * TMatrix::CreateTranslation(FPosition.X, FPosition.Y);
}

TMatrix TControl::AbsoluteMatrix() const
{
    TMatrix m = LocalMatrix();
    // Its own matrix first, then each parent's, outward to the root.
    for (const TControl* p = FParent; p; p = p->FParent)
        m = m * p->LocalMatrix();
    return m;
}

TPointF TControl::LocalToAbsolute(TPointF p) const { return AbsoluteMatrix().Map(p); }

TPointF TControl::AbsoluteToLocal(TPointF p) const
{
    TMatrix inverse;
    // A singular transform, such as one with a scale of 0, gives the origin.
    if (!Invert(AbsoluteMatrix(), inverse))
        return {};
    return inverse.Map(p);
}

TRectF TControl::AbsoluteRect() const { return MapRect(AbsoluteMatrix(), LocalRect()); }

void TControl::MatrixChanged(const TRectF& before)
{
    // Nothing is repainted for a hidden control or for one without a host.
    if (!FVisible || !Host())
        return;
    InvalidateAbsolute(before);
    InvalidateAbsolute(AbsoluteSubtreeRect());
}

// --- state --------------------------------------------------------------------

void TControl::SetVisible(bool visible)
{
    if (visible == FVisible)
        return;
    // Invalidated before hiding and again after showing, because AbsoluteSubtreeRect is empty
    // while the control is hidden.
    if (!visible)
        InvalidateAbsolute(AbsoluteSubtreeRect());
    FVisible = visible;
    if (visible)
        InvalidateAbsolute(AbsoluteSubtreeRect());
    else if (TControlHost* host = Host())
        host->Forget(this, false);
    VisibleChanged();
    // Descendants keep their own FVisible; they are only told that an ancestor changed.
    NotifyDescendantsVisible(visible);
}

void TControl::NotifyDescendantsVisible(bool visible)
{
    for (size_t i = 0; i < FControls.size(); ++i) {
        TControl* child = FControls[i];
        child->AncestorVisibleChanged(visible);
        child->NotifyDescendantsVisible(visible);
    }
}

void TControl::SetEnabled(bool enabled)
{
    if (enabled == FEnabled)
        return;
    FEnabled = enabled;
    // The host is told to forget a disabled control, as it is for a hidden one.
    if (!enabled)
        if (TControlHost* host = Host())
            host->Forget(this, false);
    if (FVisible)
        InvalidateAbsolute(AbsoluteSubtreeRect());
    EnabledChanged();
}

bool TControl::AbsoluteEnabled() const
{
    // One disabled ancestor disables the whole branch.
    for (const TControl* c = this; c; c = c->FParent)
        if (!c->FEnabled)
            return false;
    return true;
}

void TControl::SetClipChildren(bool clip)
{
    if (clip == FClipChildren)
        return;
    FClipChildren = clip;
    if (FVisible)
        InvalidateAbsolute(AbsoluteSubtreeRect());
}

void TControl::SetOpacity(float opacity)
{
    if (!std::isfinite(opacity))
        return;
    // Clamped to 0..1 before the comparison: 1.5 stores 1, and a second 1.5 is then no change.
    opacity = std::clamp(opacity, 0.0f, 1.0f);
    if (opacity == FOpacity)
        return;
    FOpacity = opacity;
    if (FVisible)
        InvalidateAbsolute(AbsoluteSubtreeRect());
}

float TControl::AbsoluteOpacity() const
{
    float o = FOpacity;
    // The product along the parent chain: 0.5 inside a 0.5 parent gives 0.25.
    for (const TControl* p = FParent; p; p = p->FParent)
        o *= p->FOpacity;
    return o;
}

void TControl::SetCursor(TCursor cursor)
{
    if (cursor == FCursor)
        return;
    FCursor = cursor;
    if (TControlHost* host = Host())
        host->CursorChanged();
}

bool TControl::SetFocus()
{
    TControlHost* host = Host();
    // Without a host, a control cannot take focus and the call returns false.
    return host && host->SetFocused(this);
}

bool TControl::IsFocused() const
{
    TControlHost* host = Host();
    return host && host->Focused() == this;
}

void TControl::SetPressed(bool pressed)
{
    if (pressed == FPressed)
        return;
    FPressed = pressed;
    Repaint();
}

bool TControl::IsCaptured() const
{
    TControlHost* host = Host();
    return host && host->Captured() == this;
}

void TControl::Capture()
{
    if (TControlHost* host = Host())
        host->SetCaptured(this);
}

void TControl::ReleaseCapture()
{
    TControlHost* host = Host();
    // Only the holder releases, so a control cannot drop another control's capture.
    if (host && host->Captured() == this)
        host->SetCaptured(nullptr);
}

void TControl::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored.
    if (FUpdating <= 0)
        return;
    // The control also waits while an ancestor is updating; that ancestor's outermost EndUpdate
    // then runs this control's pending work through RunPendingResizes.
    if (--FUpdating > 0 || IsUpdating())
        return;
    RunPendingResizes();
    // One repaint covers everything that Repaint skipped during the update.
    if (FVisible)
        InvalidateAbsolute(AbsoluteSubtreeRect());
}

void TControl::Resized()
{
    // Cleared first, so the flag only marks a resize that has not yet been delivered.
    FResizePending = false;
    Resize();
    // The handlers must not change the tree; the index walk only keeps a
    // careless one from reading past the list.
    for (size_t i = 0; i < FControls.size(); ++i)
        FControls[i]->ParentResized();
}

void TControl::RunPendingResizes()
{
    // Resize comes before Move, and then the same runs for each child that is not in an update of
    // its own.
    if (FResizePending)
        Resized();
    if (FMovePending) {
        FMovePending = false;
        Move();
    }
    // Children that changed size or place while this control was updating;
    // those still in an update of their own wait for it. Resize and Move must
    // not change the tree; the index walk only keeps a careless one from
    // reading past the list.
    for (size_t i = 0; i < FControls.size(); ++i)
        if (FControls[i]->FUpdating == 0)
            FControls[i]->RunPendingResizes();
}

bool TControl::IsUpdating() const
{
    // Any updating ancestor counts, so setters deep in a subtree also wait.
    for (const TControl* c = this; c; c = c->FParent)
        if (c->FUpdating > 0)
            return true;
    return false;
}

void TControl::Resize()
{
    if (OnResize)
        OnResize(this);
}

// --- painting -----------------------------------------------------------------

void TControl::InvalidateAbsolute(const TRectF& r)
{
    // Empty rectangles, including a hidden control's subtree rectangle, never reach the host.
    if (r.IsEmpty())
        return;
    if (TControlHost* host = Host())
        host->Invalidate(r);
}

void TControl::Repaint()
{
    if (!FVisible || !Host())
        return;
    if (IsUpdating())
        return; // the outermost EndUpdate repaints
    InvalidateAbsolute(MapRect(AbsoluteMatrix(), LocalUpdateRect()));
}

TRectF TControl::AbsoluteSubtreeRect() const
{
    TRectF r;
    bool any = false;
    // The rectangle stays default-constructed when the control is hidden or when no part has
    // finite, non-empty bounds.
    if (FVisible)
        SubtreeRect(AbsoluteMatrix(), r, any);
    return r;
}

void TControl::SubtreeRect(const TMatrix& absolute, TRectF& into, bool& any) const
{
    const TRectF own = MapRect(absolute, LocalUpdateRect());
    // The sum is non-finite if any side is, which keeps a broken transform out of the union.
    if (!own.IsEmpty() && std::isfinite(own.Left + own.Top + own.Right + own.Bottom)) {
        // The first usable rectangle seeds the union, and later ones widen it.
        if (!any) {
            into = own;
            any = true;
        } else {
            into.Left = std::min(into.Left, own.Left);
            into.Top = std::min(into.Top, own.Top);
            into.Right = std::max(into.Right, own.Right);
            into.Bottom = std::max(into.Bottom, own.Bottom);
        }
    }
    for (const TControl* child : FControls)
        if (child->FVisible)
            child->SubtreeRect(child->LocalMatrix() * absolute, into, any);
}

void TControl::PaintTree(TCanvas& canvas)
{
    int32_t count = 0;
    const TMatrix base = canvas.Matrix(); // a copy: painting changes the canvas's matrix
    // Painting is relative to the canvas's current matrix, so the caller decides where the tree
    // lands.
    PaintLevel(canvas, base, AbsoluteMatrix(), nullptr, count);
}

int32_t TControl::PaintTree(TCanvas& canvas, const TRectF& dirty)
{
    int32_t count = 0;
    const TMatrix base = canvas.Matrix();
    // count is the number of controls whose own content was painted for this dirty rectangle.
    PaintLevel(canvas, base, AbsoluteMatrix(), &dirty, count);
    return count;
}

void TControl::PaintLevel(TCanvas& canvas, const TMatrix& base, const TMatrix& absolute, const TRectF* dirty, int32_t& count)
{
    if (!FVisible)
        return;
    // Saved and restored at the end, so each level leaves the canvas matrix as it found it.
    const TMatrix saved = canvas.Matrix();
    canvas.SetMatrix(absolute * base);
    // A control outside the dirty rectangle is not painted, but its children are still visited,
    // since they may lie outside it.
    if (!dirty || Intersects(MapRect(absolute, LocalUpdateRect()), *dirty)) {
        ++count;
        DoPaint(canvas);
    }
    if (!FControls.empty()) {
        if (FClipChildren) {
            canvas.SaveState();
            // Set again because DoPaint may have changed the matrix; the clip is then this
            // control's local rectangle and lasts until RestoreState after the children.
            canvas.SetMatrix(absolute * base);
            canvas.IntersectClipRect(LocalRect());
        }
        // Painting must not change the tree; the index walk only keeps a
        // careless Paint from reading past the list.
        for (size_t i = 0; i < FControls.size(); ++i) {
            TControl* child = FControls[i];
            if (child->FVisible)
                child->PaintLevel(canvas, base, child->LocalMatrix() * absolute, dirty, count);
        }
        if (FClipChildren)
            canvas.RestoreState();
    }
    canvas.SetMatrix(saved);
}

void TControl::DoPaint(TCanvas& canvas)
{
    const TRectF r = LocalRect();
    if (OnPainting)
        OnPainting(this, canvas, r);
    // OnPainting runs before Paint and OnPaint after it, both with the local rectangle.
    Paint(canvas);
    if (OnPaint)
        OnPaint(this, canvas, r);
}

// --- hit testing --------------------------------------------------------------

bool TControl::PointInObjectLocal(float X, float Y) const { return X >= 0 && Y >= 0 && X < FWidth && Y < FHeight; }

TControl* TControl::ObjectAtPoint(TPointF absolute)
{
    TMatrix inverse;
    // A singular transform cannot map the point back, so nothing is hit.
    if (!FVisible || !Finite(absolute) || !Invert(AbsoluteMatrix(), inverse))
        return nullptr;
    return HitLocal(inverse.Map(absolute));
}

TControl* TControl::HitLocal(TPointF local)
{
    if (!FVisible)
        return nullptr;
    const bool insideRect = local.X >= 0 && local.Y >= 0 && local.X < FWidth && local.Y < FHeight;
    // With FClipChildren set, children are tried only inside this control's rectangle; without it,
    // a child that sticks out still catches the point.
    if (!FClipChildren || insideRect) {
        // From the last child down, so the control painted on top wins.
        for (size_t i = FControls.size(); i-- > 0;) {
            TControl* child = FControls[i];
            TMatrix inverse;
            // Each child maps the point into its own coordinates through the inverse of its local
            // matrix.
            if (!child->FVisible || !Invert(child->LocalMatrix(), inverse))
                continue;
            if (TControl* hit = child->HitLocal(inverse.Map(local)))
                return hit;
        }
    }
    // The control itself answers only after its children and only when FHitTest is set; otherwise
    // it returns null and the parent goes on to the earlier siblings.
    if (FHitTest && PointInObjectLocal(local.X, local.Y))
        return this;
    return nullptr;
}

// --- events -------------------------------------------------------------------

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    // Each event method here only forwards to its handler when one is set.
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, float X, float Y)
{
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseWheel(TShiftState Shift, int32_t WheelDelta, bool& Handled)
{
    if (OnMouseWheel)
        OnMouseWheel(this, Shift, WheelDelta, Handled);
}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void TControl::DoMouseEnter()
{
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TControl::DoMouseLeave()
{
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TControl::KeyDown(uint16_t& Key, QChar& KeyChar, TShiftState Shift)
{
    // Key and KeyChar are passed by reference, so a handler can change them for whatever reads
    // them afterwards.
    if (OnKeyDown)
        OnKeyDown(this, Key, KeyChar, Shift);
}

void TControl::KeyUp(uint16_t& Key, QChar& KeyChar, TShiftState Shift)
{
    if (OnKeyUp)
        OnKeyUp(this, Key, KeyChar, Shift);
}

} // namespace mirelo
