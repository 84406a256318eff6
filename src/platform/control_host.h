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
    void Show();
    void Hide();
    bool IsShown() const;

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
    // Paint ran.
    int32_t PaintNow();
    // The backing bitmap as last painted: Width × PixelScale by Height ×
    // PixelScale pixels.
    const TBitmap& Backing() const;

    // Input state.
    TControl* Hovered() const { return FHovered; }
    TControl* Captured() const { return FCaptured; }
    TControl* Focused() const { return FFocused; }
    bool SetFocused(TControl* control);
    void SetCaptured(TControl* control);

    // The same handlers the native window calls; positions are absolute window
    // coordinates.
    void SendMouseDown(TMouseButton button, TShiftState shift, TPointF p);
    void SendMouseMove(TShiftState shift, TPointF p);
    void SendMouseUp(TMouseButton button, TShiftState shift, TPointF p);
    void SendMouseWheel(TShiftState shift, int32_t delta, TPointF p);
    // The pointer left the window.
    void SendMouseLeave();
    void SendKeyDown(uint16_t key, QChar keyChar, TShiftState shift);
    void SendKeyUp(uint16_t key, QChar keyChar, TShiftState shift);
    void SendInputMethod(const QString& commit, const QString& preedit);
    void SendTouch(const std::vector<TTouchPoint>& absolute, TTouchAction action);

private:
    friend class TControl;
    friend struct TControlHostAccess; // platform/qt/qt_access.h
    // A control of this tree goes away: drop every pointer to it and to its
    // descendants.
    void Forget(TControl* control);

    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    std::unique_ptr<TControl> FRoot;
    TControl* FHovered = nullptr;
    TControl* FCaptured = nullptr;
    TControl* FFocused = nullptr;
    TControl* FPressed = nullptr;
    float FPixelScale = 1;
    TAlphaColor FBackground = 0xFFFFFFFFu;
};

} // namespace mirelo
