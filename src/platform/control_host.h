#pragma once

// TControlHost: one window's tree of controls. One native widget per host takes
// the window's mouse, wheel, touch, key and input-method events, hands them to
// the tree (hit testing, hover, capture, focus) and paints the tree through a
// TBitmapCanvas into a backing bitmap, which it shows. Only the parts that were
// invalidated are painted again.
//
// Tests run offscreen: they post real Qt events to the widget
// (platform/qt/qt_access.h gives it) or call the Send* functions, which enter
// the same handlers, and read the painted tree back with PaintNow/Backing.

#include "platform/control.h"
#include "platform/types.h"

#include <QString>

#include <functional>
#include <memory>

namespace mirelo {

class TBitmap;

class TControlHost {
public:
    // A host with an empty root control of the given size; the window is not
    // shown until Show.
    TControlHost(int32_t width, int32_t height);
    ~TControlHost();
    TControlHost(const TControlHost&) = delete;
    TControlHost& operator=(const TControlHost&) = delete;

    // The root of the tree; it always covers the whole window. Controls are
    // added by SetParent(&host.Root()). The host owns the root; the root's
    // children are freed with it unless someone else frees them first.
    TControl& Root() { return *FRoot; }

    int32_t Width() const;
    int32_t Height() const;
    // Resizes the window and the root.
    void SetSize(int32_t width, int32_t height);
    void SetTitle(const QString& title);
    // Raised once when the window system destroyed the native window behind
    // the program's back (another client, the window manager): there is no
    // window any more, and no close event comes. The program quits on it as on
    // a close.
    std::function<void()> OnWindowGone;
    // The native window reports its destruction.
    void WindowGone();
    void Show();
    void Hide();
    bool IsShown() const;

    // The window's state: full screen (over the whole screen it is on, at its
    // top-left), minimised, or a normal window.
    void SetFullScreen(bool fullScreen);
    bool FullScreen() const;
    void Minimize();
    bool Minimized() const;
    // Asks the window to close: OnCloseQuery may keep it open; otherwise it
    // hides and OnClose runs (the program ends there when it is its last
    // window).
    void Close();
    // The window became the active one (it takes the keyboard) or stopped
    // being it.
    std::function<void()> OnActivate;
    std::function<void()> OnDeactivate;
    // Before the window closes (by Close or by the window manager); setting
    // canClose to false keeps it open.
    std::function<void(bool& canClose)> OnCloseQuery;
    std::function<void()> OnClose;

    // Backing pixels per window unit (the screen's pixel ratio; 1 offscreen
    // unless set). A change repaints everything.
    float PixelScale() const { return FPixelScale; }
    void SetPixelScale(float scale);
    // The colour the window is cleared to before the tree is painted.
    TAlphaColor BackgroundColor() const { return FBackground; }
    void SetBackgroundColor(TAlphaColor color);

    // Marks an absolute rectangle for painting; the window repaints it from the
    // event loop (or at the next PaintNow).
    void Invalidate(const TRectF& absolute);
    void InvalidateAll();
    // Paints every invalidated part now; answers the number of controls whose
    // Paint ran (a control that meets two separate parts counts twice).
    // Separate parts stay separate, up to a few; more are painted as their
    // bounding box.
    int32_t PaintNow();
    // The backing bitmap as last painted: Width × PixelScale by Height ×
    // PixelScale pixels.
    const TBitmap& Backing() const;

    // Input state.
    TControl* Hovered() const { return FHovered; }
    TControl* Captured() const { return FCaptured; }
    TControl* Focused() const { return FFocused; }
    // The control that took the press of the left button, while it is held.
    TControl* Pressed() const { return FPressed; }
    // Moves the keyboard focus (DoExit of the old control, DoEnter of the new
    // one); null takes it away. A control outside this tree, invisible,
    // disabled or without CanFocus is refused (false).
    bool SetFocused(TControl* control);
    // A control outside this tree is refused (nothing changes).
    void SetCaptured(TControl* control);

    // The same handlers the native window calls; positions are absolute window
    // coordinates.
    //
    // A press goes to the captured control, else to the control under the
    // pointer; a left press makes that control the pressed one, captures the
    // pointer when it has AutoCapture and gives it the focus when it can take
    // it. While captured, no other control is entered, and the captured one is
    // the hovered one exactly while the pointer is inside it. A left release on
    // the pressed control with the pointer still over it clicks it. The capture
    // ends with the release of the last held button. The wheel goes to the
    // control under the pointer and, while not handled, to its parents. Keys
    // and input-method text go to the focused control.
    //
    // Handlers may free controls (the one being handled too), reparent them or
    // change the capture: the host re-checks after every call and never touches
    // a control that went away.
    void SendMouseDown(TMouseButton button, TShiftState shift, TPointF p);
    void SendMouseMove(TShiftState shift, TPointF p);
    void SendMouseUp(TMouseButton button, TShiftState shift, TPointF p);
    void SendMouseWheel(TShiftState shift, int32_t delta, TPointF p);
    // The pointer left the window.
    void SendMouseLeave();
    void SendKeyDown(uint16_t key, QChar keyChar, TShiftState shift);
    void SendKeyUp(uint16_t key, QChar keyChar, TShiftState shift);
    void SendInputMethod(const QString& commit, const QString& preedit);
    // Touch() of the control under the first point (the one that took the
    // touch, for the rest of it) with every point in its coordinates; a
    // single-point touch also arrives as left-button mouse events with ssTouch
    // in the shift state. A second finger or Cancel ends that press without a
    // click.
    void SendTouch(const std::vector<TTouchPoint>& absolute, TTouchAction action);

    // Keeps a pointer to a control of this tree that the host empties when the
    // control goes away (or leaves the tree): for code that calls handlers
    // which may free what it holds.
    class TWatch {
    public:
        TWatch(TControlHost& host, TControl* control);
        ~TWatch();
        TWatch(const TWatch&) = delete;
        TWatch& operator=(const TWatch&) = delete;
        TControl* Get() const { return FControl; }
        explicit operator bool() const { return FControl != nullptr; }
        TControl* operator->() const { return FControl; }
        // Watches another control of this tree (or none).
        void Reset(TControl* control);

    private:
        friend class TControlHost;
        TControlHost& FHost;
        TControl* FControl;
    };

private:
    friend class TControl;
    friend struct TControlHostAccess; // platform/qt/qt_access.h
    // A control of this tree goes away (destroying) or stops taking input
    // (hidden, disabled, moved to another tree): drop every pointer to it and
    // to its descendants and clear their hovered and pressed states. Handlers
    // are called only when not destroying (DoMouseLeave, DoExit), after the
    // pointers are dropped.
    void Forget(TControl* control, bool destroying);
    void CursorChanged();
    void SetHovered(TControl* control);
    // The control under p that takes mouse events (null for a disabled one).
    TControl* MouseTarget(TPointF p);
    void UpdateHoverAt(TPointF p);
    void EndPress(bool allowClick, TMouseButton button, TShiftState shift, TPointF p);

    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    std::unique_ptr<TControl> FRoot;
    TControl* FHovered = nullptr;
    TControl* FCaptured = nullptr;
    TControl* FFocused = nullptr;
    TControl* FPressed = nullptr;
    float FPixelScale = 1;
    TAlphaColor FBackground = 0xFFFFFFFFu;
    bool FWindowGone = false;
};

} // namespace mirelo
