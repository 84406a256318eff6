/*
 * Hosts a tree of controls in a Qt widget. It owns the root TControl, keeps the invalid parts of
 * the window as absolute rectangles, and PaintNow repaints them into a backing bitmap scaled by
 * the pixel scale. It tracks the hovered, pressed, captured and focused controls and routes mouse,
 * wheel, key, input-method and touch input to them in their local coordinates. Dispatch holds
 * controls through TWatch objects registered with the host: Forget nulls any watch pointing into a
 * subtree that leaves, so after each call into a control the code checks its watch again before
 * going on.
 */
#include "platform/control_host.h"

#include "platform/arith.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/log.h"
#include "platform/paint_threads.h"
#include "platform/qt/control_widget.h"
#include "platform/qt/qt_access.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace mirelo {

namespace {

// Upper bound for a pixel scale taken from SetPixelScale or from the widget's device pixel ratio;
// larger values are ignored.
constexpr float kMaxPixelScale = 16;
// More separate invalid parts than this are painted as their bounding box.
constexpr size_t kMaxDirtyRects = 8;

// Smallest rectangle holding both; callers only pass non-empty rectangles.
TRectF Union(const TRectF& a, const TRectF& b)
{
    return { std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom) };
}

// Shared edges count as touching, so (0,0,10,10) and (10,0,20,10) touch and Invalidate merges them
// into (0,0,20,10).
bool Touch(const TRectF& a, const TRectF& b)
{
    return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

// Bit of the button in TImpl::Buttons; 0 for a value outside the enum, which leaves the mask
// unchanged.
uint32_t ButtonBit(TMouseButton b)
{
    switch (b) {
    case TMouseButton::Left:
        return 1;
    case TMouseButton::Right:
        return 2;
    case TMouseButton::Middle:
        return 4;
    }
    return 0;
}

// Visible only when the control and every parent up to the root are Visible.
bool AbsoluteVisible(const TControl* c)
{
    for (; c; c = c->Parent())
        if (!c->Visible())
            return false;
    return true;
}

// A rectangle with a NaN or infinite edge is dropped by Invalidate.
bool Finite(const TRectF& r)
{
    return std::isfinite(r.Left) && std::isfinite(r.Top) && std::isfinite(r.Right) && std::isfinite(r.Bottom);
}

} // namespace

struct TControlHost::TImpl {
    // Reset after the root in the destructor, so the controls go while the widget still exists.
    std::unique_ptr<platform::TControlWidget> Widget;
    // Device pixels: the window size times the pixel scale.
    TBitmap Backing;
    // Window size in device-independent pixels, clamped to 0..TBitmap::kMaxDimension.
    int32_t Width = 0;
    int32_t Height = 0;
    // Set once SetPixelScale accepts a value; from then on Show no longer takes the widget's
    // device pixel ratio.
    bool PixelScaleSet = false;
    // The invalidated parts, in absolute coordinates: rectangles that neither
    // overlap nor touch, at most kMaxDirtyRects of them.
    std::vector<TRectF> Dirty;
    // Set during PaintNow; a nested PaintNow returns 0 at once.
    bool Painting = false;
    // Set around the widget's resize, so a SetSize reached from inside it does not resize the
    // widget again.
    bool Resizing = false;
    // Set by the destructor; Invalidate, CursorChanged and Forget then skip their work.
    bool Destroying = false;
    // The live watches of this host; Forget clears those holding a control in a removed subtree.
    std::vector<TWatch*> Watches;
    uint32_t Buttons = 0; // held mouse buttons (ButtonBit)
    // The control chosen at touch Down; it gets every touch event until Up or Cancel.
    TControl* TouchTarget = nullptr;
    bool TouchMouse = false; // a single-point touch is being sent as the left button
};

// --- TWatch -------------------------------------------------------------------

TControlHost::TWatch::TWatch(TControlHost& host, TControl* control)
    : FHost(host)
    , FControl(control && control->Host() == &host ? control : nullptr)
{
    // The control is kept only when it is in this host's tree, so a watch never holds a control of
    // another tree.
    FHost.FImpl->Watches.push_back(this);
}

// Searches from the back: watches are mostly locals destroyed in reverse order, so the match is
// usually last. std::next(it).base() is the forward iterator of the same element.
TControlHost::TWatch::~TWatch()
{
    auto& list = FHost.FImpl->Watches;
    auto it = std::find(list.rbegin(), list.rend(), this);
    if (it != list.rend())
        list.erase(std::next(it).base());
}

// Same rule as the constructor: a control of another host becomes null.
void TControlHost::TWatch::Reset(TControl* control) { FControl = control && control->Host() == &FHost ? control : nullptr; }

// --- host ---------------------------------------------------------------------

TControlHost::TControlHost(int32_t width, int32_t height)
    : FImpl(std::make_unique<TImpl>())
{
    // before the window's first painting starts Qt's painting helpers
    platform::KeepPaintingOnOneCore();
    FImpl->Widget = std::make_unique<platform::TControlWidget>(*this);
    FRoot = std::make_unique<TControl>();
    // Marks the root's tree as shown by this host.
    FRoot->FHost = this;
    // Sizes the root to the window and invalidates all of it.
    SetSize(width, height);
}

TControlHost::~TControlHost()
{
    // Set first, so tearing down the tree causes no invalidation, cursor change or leave/exit
    // notification.
    FImpl->Destroying = true;
    FRoot.reset();
    FImpl->Widget.reset();
}

int32_t TControlHost::Width() const { return FImpl->Width; }
int32_t TControlHost::Height() const { return FImpl->Height; }

void TControlHost::SetSize(int32_t width, int32_t height)
{
    // A negative size becomes 0 and an oversized one kMaxDimension.
    width = std::clamp(width, 0, TBitmap::kMaxDimension);
    height = std::clamp(height, 0, TBitmap::kMaxDimension);
    FImpl->Width = width;
    FImpl->Height = height;
    FRoot->SetSize(float(width), float(height));
    // The widget is resized only when it differs, and never while already resizing it.
    if (!FImpl->Resizing && (FImpl->Widget->width() != width || FImpl->Widget->height() != height)) {
        FImpl->Resizing = true;
        FImpl->Widget->resize(width, height);
        FImpl->Resizing = false;
    }
    InvalidateAll();
}

void TControlHost::WindowGone()
{
    // OnWindowGone runs at most once per host.
    if (FWindowGone)
        return;
    FWindowGone = true;
    if (OnWindowGone)
        OnWindowGone();
}

void TControlHost::SetTitle(const QString& title) { FImpl->Widget->setWindowTitle(title); }

void TControlHost::Show()
{
    // Until SetPixelScale is called, each Show adopts the widget's device pixel ratio when finite,
    // positive and at most kMaxPixelScale, repainting everything on a change.
    if (!FImpl->PixelScaleSet) {
        const float ratio = float(FImpl->Widget->devicePixelRatioF());
        if (std::isfinite(ratio) && ratio > 0 && ratio <= kMaxPixelScale && ratio != FPixelScale) {
            FPixelScale = ratio;
            InvalidateAll();
        }
    }
    FImpl->Widget->show();
}

void TControlHost::Hide() { FImpl->Widget->hide(); }

bool TControlHost::IsShown() const { return FImpl->Widget->isVisible(); }

void TControlHost::SetFullScreen(bool fullScreen)
{
    QWidget& w = *FImpl->Widget;
    // Drops the minimized and full-screen bits while keeping the others, so leaving full screen
    // also restores a minimized window.
    const Qt::WindowStates states = w.windowState() & ~(Qt::WindowMinimized | Qt::WindowFullScreen);
    w.setWindowState(fullScreen ? states | Qt::WindowFullScreen : states);
}

bool TControlHost::FullScreen() const { return FImpl->Widget->windowState() & Qt::WindowFullScreen; }

void TControlHost::Minimize() { FImpl->Widget->setWindowState(FImpl->Widget->windowState() | Qt::WindowMinimized); }

bool TControlHost::Minimized() const { return FImpl->Widget->windowState() & Qt::WindowMinimized; }

void TControlHost::Close() { FImpl->Widget->close(); }

void TControlHost::SetPixelScale(float scale)
{
    // A refused scale leaves PixelScaleSet unchanged; an accepted one sets it even when equal, so
    // Show stops replacing it.
    if (!std::isfinite(scale) || scale <= 0 || scale > kMaxPixelScale)
        return;
    FImpl->PixelScaleSet = true;
    if (scale == FPixelScale)
        return;
    FPixelScale = scale;
    InvalidateAll();
}

void TControlHost::SetBackgroundColor(TAlphaColor color)
{
    if (color == FBackground)
        return;
    FBackground = color;
    InvalidateAll();
}

// --- painting -----------------------------------------------------------------

void TControlHost::Invalidate(const TRectF& absolute)
{
    if (FImpl->Destroying || absolute.IsEmpty() || !Finite(absolute))
        return;
    // Only the window's part counts.
    TRectF r { std::max(absolute.Left, 0.0f), std::max(absolute.Top, 0.0f),
        std::min(absolute.Right, float(FImpl->Width)), std::min(absolute.Bottom, float(FImpl->Height)) };
    if (r.IsEmpty())
        return;
    std::vector<TRectF>& dirty = FImpl->Dirty;
    // Each dirty rectangle touching r is absorbed into r and removed; the scan restarts because
    // the grown r may now touch one already passed. With A (0,0,10,10) and B (20,0,30,10), r
    // (9,0,21,10) absorbs A, then B, giving one (0,0,30,10).
    for (size_t i = 0; i < dirty.size();) {
        if (Touch(dirty[i], r)) {
            r = Union(dirty[i], r);
            dirty.erase(dirty.begin() + std::ptrdiff_t(i));
            i = 0; // the larger rectangle may reach others now
        } else
            ++i;
    }
    // When the list is full, everything collapses into one bounding box, so it never holds more
    // than kMaxDirtyRects.
    if (dirty.size() >= kMaxDirtyRects) {
        for (const TRectF& d : dirty)
            r = Union(d, r);
        dirty.clear();
    }
    dirty.push_back(r);
    FImpl->Widget->update();
}

void TControlHost::InvalidateAll() { Invalidate({ 0, 0, float(Width()), float(Height()) }); }

// Answers the number of controls whose DoPaint ran.
int32_t TControlHost::PaintNow()
{
    TImpl& impl = *FImpl;
    if (impl.Painting)
        return 0; // a Paint asked for painting: the part waits for the next round
    // Backing size is the window size times the pixel scale, rounded: 800 x 600 at 1.5 gives 1200
    // x 900.
    const int64_t pw = std::clamp<int64_t>(Round64(double(impl.Width) * FPixelScale), 0, TBitmap::kMaxDimension);
    const int64_t ph = std::clamp<int64_t>(Round64(double(impl.Height) * FPixelScale), 0, TBitmap::kMaxDimension);
    if (!TBitmap::SizeAllowed(pw, ph)) {
        // The warning is written only when there was a backing or dirty part to drop, so repeated
        // refusals log once.
        if (!impl.Backing.IsEmpty() || !impl.Dirty.empty())
            qCWarning(lcPlatform, "control host: a backing of %lld x %lld pixels refused (window %d x %d, scale %g)",
                static_cast<long long>(pw), static_cast<long long>(ph), impl.Width, impl.Height, double(FPixelScale));
        impl.Backing = TBitmap();
        impl.Dirty.clear();
        return 0;
    }
    if (impl.Backing.Width() != pw || impl.Backing.Height() != ph) {
        impl.Backing.SetSize(int32_t(pw), int32_t(ph));
        // A new backing has no valid pixels, so the whole window becomes dirty.
        impl.Dirty.assign(1, TRectF { 0, 0, float(impl.Width), float(impl.Height) });
    }
    if (impl.Dirty.empty() || impl.Backing.IsEmpty())
        return 0;
    std::vector<TRectF> dirty;
    // Invalidations made while painting collect in the emptied list for the next round.
    dirty.swap(impl.Dirty); // what Paint asks for now waits for the next round

    // Each part in whole backing pixels, cleared to the background.
    struct TPart {
        QRect Device;
        TRectF Area; // the same in absolute coordinates
    };
    std::vector<TPart> parts;
    const double s = FPixelScale;
    for (const TRectF& d : dirty) {
        // Edges round outward to whole pixels and Area is rebuilt from them, so painting covers
        // exactly the cleared pixels: Left 10.3 at scale 2 gives pixel 20 and Area Left 10.
        const int32_t left = std::clamp<int32_t>(int32_t(std::floor(d.Left * s)), 0, int32_t(pw));
        const int32_t top = std::clamp<int32_t>(int32_t(std::floor(d.Top * s)), 0, int32_t(ph));
        const int32_t right = std::clamp<int32_t>(int32_t(std::ceil(d.Right * s)), 0, int32_t(pw));
        const int32_t bottom = std::clamp<int32_t>(int32_t(std::ceil(d.Bottom * s)), 0, int32_t(ph));
        if (right > left && bottom > top)
            parts.push_back({ QRect(left, top, right - left, bottom - top),
                { float(left / s), float(top / s), float(right / s), float(bottom / s) } });
    }
    if (parts.empty())
        return 0;
    {
        QPainter clear(&qt::Image(impl.Backing));
        // Source mode writes the background with its alpha rather than blending it over the old
        // pixels.
        clear.setCompositionMode(QPainter::CompositionMode_Source);
        for (const TPart& part : parts)
            clear.fillRect(part.Device, QColor::fromRgba(FBackground));
    }

    impl.Painting = true;
    int32_t count = 0;
    TBitmapCanvas canvas(impl.Backing);
    if (canvas.BeginScene()) {
        const TMatrix scale = TMatrix::CreateScaling(FPixelScale, FPixelScale);
        for (const TPart& part : parts) {
            // The clip is set in device pixels under the identity matrix, then the matrix becomes
            // the pixel scale for PaintTree; the saved state keeps one part's clip from reaching
            // the next.
            canvas.SaveState();
            canvas.SetMatrix(TMatrix::Identity());
            canvas.IntersectClipRect(TRectF::FromQt(QRectF(part.Device)));
            canvas.SetMatrix(scale);
            count += FRoot->PaintTree(canvas, part.Area);
            canvas.RestoreState();
        }
        canvas.EndScene();
    }
    impl.Painting = false;
    return count;
}

const TBitmap& TControlHost::Backing() const { return FImpl->Backing; }

// --- state --------------------------------------------------------------------

bool TControlHost::SetFocused(TControl* control)
{
    if (control == FFocused)
        return true;
    // Null clears the focus; a control of another host, or one that cannot focus, is disabled or
    // hidden, is refused.
    if (control
        && (control->Host() != this || !control->CanFocus() || !control->AbsoluteEnabled() || !AbsoluteVisible(control)))
        return false;
    TWatch old(*this, FFocused);
    TWatch next(*this, control);
    // Focus moves before the handlers run; DoEnter runs only if DoExit left the focus on the new
    // control.
    FFocused = control;
    if (old)
        old->DoExit();
    if (next && FFocused == next.Get())
        next->DoEnter();
    return true;
}

void TControlHost::SetCaptured(TControl* control)
{
    if (control && control->Host() != this)
        return;
    // Null releases the capture; the cursor is recomputed because the captured control's cursor
    // takes precedence.
    FCaptured = control;
    CursorChanged();
}

void TControlHost::CursorChanged()
{
    if (FImpl->Destroying)
        return;
    TCursor cursor = TCursor::Default;
    // Walks up from the captured control, else the hovered one, to the first non-Default cursor: a
    // Default child of an IBeam parent shows IBeam.
    for (TControl* c = FCaptured ? FCaptured : FHovered; c && cursor == TCursor::Default; c = c->Parent())
        cursor = c->Cursor();
    FImpl->Widget->setCursor(platform::TControlWidget::CursorShape(cursor));
}

void TControlHost::Forget(TControl* control, bool destroying)
{
    if (!control)
        return;
    TImpl& impl = *FImpl;
    // IsAncestorOf counts the control itself, so its own pointers are cleared too.
    auto inside = [control](TControl* p) { return p && control->IsAncestorOf(p); };
    TControl* leave = nullptr;
    TControl* exit = nullptr;
    if (inside(FHovered)) {
        FHovered->FIsMouseOver = false;
        leave = FHovered;
        FHovered = nullptr;
    }
    if (inside(FPressed)) {
        FPressed->FPressed = false;
        FPressed = nullptr;
    }
    if (inside(FCaptured))
        FCaptured = nullptr;
    if (inside(FFocused)) {
        exit = FFocused;
        FFocused = nullptr;
    }
    if (inside(impl.TouchTarget)) {
        impl.TouchTarget = nullptr;
        impl.TouchMouse = false;
    }
    for (TWatch* w : impl.Watches)
        if (inside(w->FControl))
            w->FControl = nullptr;
    // During destruction nothing is notified and the cursor is left alone.
    if (destroying || impl.Destroying)
        return;
    CursorChanged();
    // Still ours (hidden or disabled): tell it what it lost.
    if (control->Host() != this)
        return;
    TWatch l(*this, leave);
    TWatch e(*this, exit);
    if (l)
        l->DoMouseLeave();
    if (e)
        e->DoExit();
}

void TControlHost::SetHovered(TControl* control)
{
    if (control == FHovered)
        return;
    TWatch old(*this, FHovered);
    TWatch next(*this, control);
    // The new hover is recorded and both controls repainted before their handlers; DoMouseEnter
    // runs only if DoMouseLeave did not change the hover.
    FHovered = control;
    if (old) {
        old->FIsMouseOver = false;
        old->Repaint();
        old->DoMouseLeave();
    }
    if (next && FHovered == next.Get()) {
        next->FIsMouseOver = true;
        next->Repaint();
        next->DoMouseEnter();
    }
    if (FHovered == control)
        CursorChanged();
}

TControl* TControlHost::MouseTarget(TPointF p)
{
    // A disabled control is still hit, shielding what lies beneath, but yields no target rather
    // than passing the event below.
    TControl* hit = FRoot->ObjectAtPoint(p);
    return hit && hit->AbsoluteEnabled() ? hit : nullptr;
}

void TControlHost::UpdateHoverAt(TPointF p)
{
    // While captured, only the captured control can be hovered, and only when visible with the
    // point inside it.
    if (FCaptured) {
        const TPointF local = FCaptured->AbsoluteToLocal(p);
        const bool over = AbsoluteVisible(FCaptured) && FCaptured->PointInObjectLocal(local.X, local.Y);
        SetHovered(over ? FCaptured : nullptr);
    } else
        SetHovered(MouseTarget(p));
}

// --- input --------------------------------------------------------------------

void TControlHost::SendMouseDown(TMouseButton button, TShiftState shift, TPointF p)
{
    // Recorded first, so EndPress can tell whether any button is still held.
    FImpl->Buttons |= ButtonBit(button);
    UpdateHoverAt(p);
    TWatch target(*this, FCaptured ? FCaptured : MouseTarget(p));
    if (!target || !target->AbsoluteEnabled())
        return;
    if (button == TMouseButton::Left) {
        TWatch old(*this, FPressed);
        // FPressed moves before the old control's SetPressed(false); each later check of target
        // returns when a handler removed it.
        FPressed = target.Get();
        if (old && old.Get() != target.Get())
            old->SetPressed(false);
        if (!target)
            return;
        target->SetPressed(true);
        if (!target)
            return;
    }
    // AutoCapture takes the capture at the press when no control holds it yet.
    if (!FCaptured && target->AutoCapture())
        SetCaptured(target.Get());
    if (button == TMouseButton::Left && target->CanFocus()) {
        SetFocused(target.Get());
        if (!target)
            return;
    }
    // Local coordinates are taken after the handlers above, which may have moved the control.
    const TPointF local = target->AbsoluteToLocal(p);
    target->MouseDown(button, shift, local.X, local.Y);
}

void TControlHost::SendMouseMove(TShiftState shift, TPointF p)
{
    UpdateHoverAt(p);
    TWatch target(*this, FCaptured ? FCaptured : MouseTarget(p));
    if (!target || !target->AbsoluteEnabled())
        return;
    const TPointF local = target->AbsoluteToLocal(p);
    target->MouseMove(shift, local.X, local.Y);
}

void TControlHost::SendMouseUp(TMouseButton button, TShiftState shift, TPointF p)
{
    // Cleared before EndPress, whose capture release looks at the remaining buttons.
    FImpl->Buttons &= ~ButtonBit(button);
    EndPress(true, button, shift, p);
}

void TControlHost::EndPress(bool allowClick, TMouseButton button, TShiftState shift, TPointF p)
{
    // The target is taken before the press is cleared, while the capture still holds.
    TWatch target(*this, FCaptured ? FCaptured : MouseTarget(p));
    TWatch pressed(*this, button == TMouseButton::Left ? FPressed : nullptr);
    if (button == TMouseButton::Left) {
        FPressed = nullptr;
        if (pressed)
            pressed->SetPressed(false);
    }
    // With allowClick false neither MouseUp nor Click runs. Click needs the release on the pressed
    // control, still enabled, visible and with the point inside after MouseUp.
    if (allowClick && target && target->AbsoluteEnabled()) {
        TPointF local = target->AbsoluteToLocal(p);
        target->MouseUp(button, shift, local.X, local.Y);
        if (target && pressed && target.Get() == pressed.Get() && target->AbsoluteEnabled()) {
            local = target->AbsoluteToLocal(p);
            if (AbsoluteVisible(target.Get()) && target->PointInObjectLocal(local.X, local.Y))
                target->Click();
        }
    }
    // Capture ends only when no button is held: releasing left while right is held keeps it.
    if (FImpl->Buttons == 0 && FCaptured)
        SetCaptured(nullptr);
    // After the capture ends, the control under the pointer becomes the hovered one.
    UpdateHoverAt(p);
}

void TControlHost::SendMouseWheel(TShiftState shift, int32_t delta, TPointF p)
{
    TWatch target(*this, FCaptured ? FCaptured : MouseTarget(p));
    bool handled = false;
    // The wheel bubbles up the parents until one sets Handled; a disabled parent stops it.
    while (target && !handled) {
        target->MouseWheel(shift, delta, handled);
        if (!target || handled)
            break;
        TControl* parent = target->Parent();
        target.Reset(parent && parent->AbsoluteEnabled() ? parent : nullptr);
    }
}

void TControlHost::SendMouseLeave() { SetHovered(nullptr); }

void TControlHost::SendKeyDown(uint16_t key, QChar keyChar, TShiftState shift)
{
    // Keys go only to the focused control, and only while it is enabled.
    TWatch target(*this, FFocused);
    if (target && target->AbsoluteEnabled())
        target->KeyDown(key, keyChar, shift);
}

void TControlHost::SendKeyUp(uint16_t key, QChar keyChar, TShiftState shift)
{
    TWatch target(*this, FFocused);
    if (target && target->AbsoluteEnabled())
        target->KeyUp(key, keyChar, shift);
}

void TControlHost::SendInputMethod(const QString& commit, const QString& preedit)
{
    TWatch target(*this, FFocused);
    if (target && target->AbsoluteEnabled())
        target->InputMethodText(commit, preedit);
}

void TControlHost::SendTouch(const std::vector<TTouchPoint>& absolute, TTouchAction action)
{
    TImpl& impl = *FImpl;
    // The target comes from the first point at Down; every point is then mapped into its local
    // coordinates.
    if (action == TTouchAction::Down && !absolute.empty())
        impl.TouchTarget = FCaptured ? FCaptured : MouseTarget(absolute.front().Location);
    {
        TWatch target(*this, impl.TouchTarget);
        if (target) {
            std::vector<TTouchPoint> local = absolute;
            for (TTouchPoint& t : local)
                t.Location = target->AbsoluteToLocal(t.Location);
            target->Touch(local, action);
        }
    }
    const bool single = absolute.size() == 1;
    const TPointF p = absolute.empty() ? TPointF {} : absolute.front().Location;
    // A single finger is also sent as the left button, from Down until Up.
    if (action == TTouchAction::Down && single && !impl.TouchMouse) {
        impl.TouchMouse = true;
        SendMouseDown(TMouseButton::Left, ssTouch | ssLeft, p);
    } else if (impl.TouchMouse) {
        if (!single || action == TTouchAction::Cancel) {
            // a second finger or a cancelled touch: the press ends without a click
            impl.TouchMouse = false;
            // The button bit is cleared here because SendMouseUp, which normally clears it, is not
            // used.
            impl.Buttons &= ~ButtonBit(TMouseButton::Left);
            EndPress(false, TMouseButton::Left, ssTouch, p);
        } else if (action == TTouchAction::Move)
            SendMouseMove(ssTouch | ssLeft, p);
        else if (action == TTouchAction::Up) {
            impl.TouchMouse = false;
            SendMouseUp(TMouseButton::Left, ssTouch, p);
        }
    }
    // The target lasts only until the touch ends.
    if (action == TTouchAction::Up || action == TTouchAction::Cancel)
        impl.TouchTarget = nullptr;
}

// --- Qt access ----------------------------------------------------------------

QWidget& TControlHostAccess::Widget(TControlHost& host) { return *host.FImpl->Widget; }

} // namespace mirelo
