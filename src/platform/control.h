#pragma once

// TControl: one node of the retained tree of drawn controls that every window
// of the program shows. A control has a parent (the control it lies in and is
// drawn on) and children; it is also a component, so that an owner may own it
// and others may ask for its free notification. Destroying a control destroys
// its children and takes it off its parent's list and its host's pointers
// (hovered, captured, focused, pressed).
//
// Geometry: Position is the top-left in the parent's coordinates; the control
// is Width x Height in its own (local) coordinates. The local matrix maps a
// local point p to the parent as
//     Position + rotate(RotationAngle) about C of (p scaled by Scale),
// with C = (RotationCenter.X × Width × Scale.X, RotationCenter.Y × Height ×
// Scale.Y); the absolute matrix chains the local matrices up to the root,
// whose absolute coordinates are the window's (device-independent pixels).
//
// Painting: the host calls PaintTree on the root. A visible control is painted
// with the canvas's matrix set to its absolute matrix (times the host's pixel
// scale), then its children in list order, so later children lie on top.
// Controls draw with AbsoluteOpacity() themselves; the tree does not fade them.
//
// Input: the host finds the control under the pointer with ObjectAtPoint (from
// the last child down), tracks the hovered control (DoMouseEnter/DoMouseLeave,
// IsMouseOver), and while a button is held sends every move and the release to
// the control that took the press when it has AutoCapture. Coordinates handed
// to the mouse handlers are local to the control that receives them. A
// disabled control (or one under a disabled parent) is still found by the hit
// test, so it shields what lies beneath it, but it receives no mouse events and
// does not become the hovered one.
//
// Geometry setters refuse non-finite values: the call keeps the old value.

#include "platform/component.h"
#include "platform/matrix.h"
#include "platform/types.h"

#include <QChar>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace mirelo {

class TCanvas;
class TControl;
class TControlHost;

enum class TMouseButton { Left, Right, Middle };

// Pointer shapes a control may ask for while the pointer is over it.
enum class TCursor { Default, Arrow, HandPoint, IBeam, Cross, SizeAll, SizeNS, SizeWE, SizeNESW, SizeNWSE, Wait, No };

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, float X, float Y)>;
using TMouseWheelEvent = std::function<void(TObject* Sender, TShiftState Shift, int32_t WheelDelta, bool& Handled)>;
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, QChar& KeyChar, TShiftState Shift)>;
// ARect is the control's local rectangle.
using TOnPaintEvent = std::function<void(TObject* Sender, TCanvas& Canvas, const TRectF& ARect)>;

// One touch point of a touch event, in the receiving control's coordinates.
struct TTouchPoint {
    int32_t Id = 0;
    TPointF Location;
};
enum class TTouchAction { Down, Move, Up, Cancel };

// Virtual key codes passed as Key to the key handlers (the values the course
// content and the keyboards' key tables store).
namespace vk {
inline constexpr uint16_t Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11, Menu = 0x12,
                          Escape = 0x1B, Space = 0x20, Prior = 0x21, Next = 0x22, End = 0x23, Home = 0x24,
                          Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28, Insert = 0x2D, Delete = 0x2E,
                          F1 = 0x70;
}

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner = nullptr);
    ~TControl() override;

    // --- tree ---------------------------------------------------------------

    TControl* Parent() const { return FParent; }
    // Moves the control to the end of newParent's children (null: out of any
    // tree). A parent that is this control or one of its descendants is refused
    // (the call changes nothing and answers false).
    bool SetParent(TControl* newParent);
    const std::vector<TControl*>& Controls() const { return FControls; }
    // The position in the parent's list; -1 without a parent.
    int32_t ChildIndex() const;
    void BringToFront();
    void SendToBack();
    // The root of the tree this control is in (itself without a parent).
    TControl* Root();
    // The host showing this tree, or null.
    TControlHost* Host() const;
    // True when other is this control or lies in its subtree.
    bool IsAncestorOf(const TControl* other) const;
    // False for controls that take no children (SetParent onto them is refused).
    virtual bool AcceptsChildren() const { return true; }

    // --- geometry -----------------------------------------------------------

    TPointF Position() const { return FPosition; }
    // A change calls Move (after the outermost EndUpdate while updating).
    void SetPosition(TPointF p);
    float Width() const { return FWidth; }
    float Height() const { return FHeight; }
    void SetWidth(float w) { SetSize(w, FHeight); }
    void SetHeight(float h) { SetSize(FWidth, h); }
    // Negative sizes count as 0; a non-finite one is refused. A change calls
    // Resize (after the outermost EndUpdate while updating).
    void SetSize(float w, float h);
    void SetBounds(float x, float y, float w, float h);
    // (0, 0, Width, Height).
    TRectF LocalRect() const { return { 0, 0, FWidth, FHeight }; }
    // The local rectangle mapped into the parent (its bounding box).
    TRectF BoundsRect() const;
    TPointF Scale() const { return FScale; }
    void SetScale(TPointF scale);
    float RotationAngle() const { return FRotationAngle; }
    // Degrees, clockwise.
    void SetRotationAngle(float degrees);
    // Fractions of the size; (0.5, 0.5) at creation.
    TPointF RotationCenter() const { return FRotationCenter; }
    void SetRotationCenter(TPointF center);

    TMatrix LocalMatrix() const;
    TMatrix AbsoluteMatrix() const;
    TPointF LocalToAbsolute(TPointF p) const;
    // The inverse of LocalToAbsolute; a matrix that cannot be inverted maps
    // every point to (0, 0).
    TPointF AbsoluteToLocal(TPointF p) const;
    // The local rectangle in absolute coordinates (its bounding box).
    TRectF AbsoluteRect() const;

    // --- state --------------------------------------------------------------

    // Hiding or disabling a control takes the pointer, the capture, the press
    // and the focus from it and its children; the hovered one hears
    // DoMouseLeave and the focused one DoExit.
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);
    // False when this control or a parent is disabled.
    bool AbsoluteEnabled() const;
    // Whether the pointer can find this control. A control without HitTest is
    // transparent to the pointer, but its children can still be hit.
    bool HitTest() const { return FHitTest; }
    void SetHitTest(bool hitTest) { FHitTest = hitTest; }
    // Children are drawn and hit only inside this control's local rectangle.
    bool ClipChildren() const { return FClipChildren; }
    void SetClipChildren(bool clip);
    // 0..1.
    float Opacity() const { return FOpacity; }
    void SetOpacity(float opacity);
    // Opacity times the parents' opacities.
    float AbsoluteOpacity() const;
    // The control takes the pointer while a button pressed on it is held.
    bool AutoCapture() const { return FAutoCapture; }
    void SetAutoCapture(bool capture) { FAutoCapture = capture; }
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor cursor);
    bool CanFocus() const { return FCanFocus; }
    void SetCanFocus(bool canFocus) { FCanFocus = canFocus; }
    // Asks the host for the keyboard focus; false when the control cannot take it.
    bool SetFocus();
    bool IsFocused() const;

    // The pointer is over this control (it is the hovered one).
    bool IsMouseOver() const { return FIsMouseOver; }
    // The left button was pressed on this control and is still held.
    bool IsPressed() const { return FPressed; }
    // The host sets and clears the pressed state; a change repaints.
    virtual void SetPressed(bool pressed);
    // The control has the pointer captured.
    bool IsCaptured() const;
    void Capture();
    void ReleaseCapture();

    // Updates: while updating, Resize, Move and the repaints the control asks
    // for wait; EndUpdate of the outermost update runs each of them once
    // (Resize before Move) and repaints once.
    void BeginUpdate() { ++FUpdating; }
    void EndUpdate();
    // This control or one of its parents is between BeginUpdate and EndUpdate.
    bool IsUpdating() const;

    // Free for the owner's use.
    intptr_t Tag = 0;

    // --- painting -----------------------------------------------------------

    // Asks the host to paint the control's update rectangle again (nothing
    // without a host, nothing immediate while updating).
    void Repaint();
    // The update rectangles of the visible control and its visible descendants
    // in absolute coordinates, as one bounding box (empty when nothing shows).
    TRectF AbsoluteSubtreeRect() const;
    // The local rectangle that painting may cover; controls that draw outside
    // their bounds (grab handles) widen it.
    virtual TRectF LocalUpdateRect() const { return LocalRect(); }
    // Paints this control and its children (nothing when not visible). Called by
    // the host on the root; the canvas's matrix on entry maps absolute
    // coordinates to the canvas's pixels.
    void PaintTree(TCanvas& canvas);
    // The same, skipping the own painting of the controls whose absolute
    // update rectangle misses dirty (their children are still visited); counts
    // the controls whose DoPaint ran.
    int32_t PaintTree(TCanvas& canvas, const TRectF& dirty);

    // --- hit testing --------------------------------------------------------

    // True when the local point belongs to the control; the local rectangle by
    // default (right and bottom edges excluded).
    virtual bool PointInObjectLocal(float X, float Y) const;
    // The deepest visible control under the absolute point whose HitTest is on,
    // searching children from the last to the first before the control itself;
    // null when none.
    TControl* ObjectAtPoint(TPointF absolute);

    // --- events ---------------------------------------------------------------

    TNotifyEvent OnClick;
    TNotifyEvent OnResize;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TMouseWheelEvent OnMouseWheel;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    // Before and after Paint.
    TOnPaintEvent OnPainting;
    TOnPaintEvent OnPaint;

    // The handlers the host calls; each calls its event. Overrides call the base
    // where the framework's handling is wanted.
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y);
    virtual void MouseMove(TShiftState Shift, float X, float Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y);
    virtual void MouseWheel(TShiftState Shift, int32_t WheelDelta, bool& Handled);
    // A press and release of the left button on the control, the release with
    // the pointer still over it. Calls OnClick.
    virtual void Click();
    virtual void DoMouseEnter();
    virtual void DoMouseLeave();
    virtual void KeyDown(uint16_t& Key, QChar& KeyChar, TShiftState Shift);
    virtual void KeyUp(uint16_t& Key, QChar& KeyChar, TShiftState Shift);
    // Text composed by an input method (Vietnamese typing): commit is final
    // text, preedit the text still being composed.
    virtual void InputMethodText(const QString& commit, const QString& preedit) {}
    virtual void Touch(const std::vector<TTouchPoint>& Touches, TTouchAction Action) {}
    virtual void DoEnter() {} // took the focus
    virtual void DoExit() {} // lost the focus

protected:
    // Painting of the control itself: OnPainting, Paint, OnPaint. Controls that
    // replace painting by an event override this.
    virtual void DoPaint(TCanvas& canvas);
    // The control's own drawing, with the canvas matrix set to its absolute
    // matrix. Nothing by default. The tree restores the matrix afterwards; a
    // clip set here must be undone (SaveState/RestoreState) so that it does not
    // reach the next controls. Painting must not change the tree.
    virtual void Paint(TCanvas& canvas) {}
    // After a change of size; calls OnResize. Then the children hear
    // ParentResized.
    virtual void Resize();
    // After a change of position (in the parent); a change of size, scale or
    // rotation alone does not move the control. Nothing by default. A control
    // that moves itself here hears Move again inside this call.
    virtual void Move() {}
    // After the parent's size changed (its Resize ran): controls that lay
    // themselves out in their parent do it again. Nothing by default.
    virtual void ParentResized() {}
    virtual void ParentChanged() {}
    // After this control's Visible changed.
    virtual void VisibleChanged() {}
    // After the Visible of a control up the parent chain changed to visible
    // (this control's own Visible did not change); every descendant of the
    // changed control hears it, hidden ones too. Handlers must not change the
    // tree.
    virtual void AncestorVisibleChanged(bool visible) {}
    virtual void EnabledChanged() {}

private:
    friend class TControlHost;
    // Before and after a change of the local matrix: repaints where the subtree
    // was and where it is now.
    void MatrixChanged(const TRectF& before);
    void RemoveChild(TControl* child);
    // Resize, then ParentResized on every child.
    void Resized();
    void RunPendingResizes();
    // AncestorVisibleChanged on every descendant, parents before children.
    void NotifyDescendantsVisible(bool visible);
    void InvalidateAbsolute(const TRectF& r);
    TControl* HitLocal(TPointF local);
    void PaintLevel(TCanvas& canvas, const TMatrix& base, const TMatrix& absolute, const TRectF* dirty, int32_t& count);
    void SubtreeRect(const TMatrix& absolute, TRectF& into, bool& any) const;

    TControl* FParent = nullptr;
    std::vector<TControl*> FControls;
    TControlHost* FHost = nullptr; // set on the root by the host
    TPointF FPosition;
    float FWidth = 0;
    float FHeight = 0;
    TPointF FScale { 1, 1 };
    float FRotationAngle = 0;
    TPointF FRotationCenter { 0.5f, 0.5f };
    bool FVisible = true;
    bool FEnabled = true;
    bool FHitTest = true;
    bool FClipChildren = false;
    float FOpacity = 1;
    bool FAutoCapture = false;
    TCursor FCursor = TCursor::Default;
    bool FCanFocus = false;
    bool FIsMouseOver = false;
    bool FPressed = false;
    int FUpdating = 0;
    bool FResizePending = false;
    bool FMovePending = false;
    bool FDestroying = false;
};

} // namespace mirelo
