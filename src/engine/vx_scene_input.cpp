// The scene's input routing: pointer, wheel, double-click and touch events go
// to the objects from the top of the drawing order down; keys and characters
// go to the focused object; the ten virtual keys run the scene's key macros
// in the key pass of every action step.
//
// Scripts run by the objects may change the list while it is walked, so the
// walks visit positions and look each one up again against the current list
// length; a walk counts as a script run, so nothing marked inside it is freed
// before the next safe point.

#include "engine/property_codes.h"
#include "engine/vx_scene.h"
#include "platform/arith.h"

namespace mirelo {

namespace {

// Routes pointer, wheel, double-click and touch input to the scene's objects from the top of the
// list down, and keys and characters to the focused object. Scene macros run for moves and for
// presses and releases that no object takes, with the event's point or value passed in
// FEventValue1, FEventValue2 and FEventString. Each entry point takes the scene lock, and the
// pointer, wheel, double-click and touch ones return early while paused. A press records its
// taker, in MouseDownObj or, for touches, in the caller's reference, and the matching release goes
// to that object. KeyPass turns held and tapped virtual keys into press and release macros.
constexpr uint16_t kEnterKey = 13;
constexpr uint16_t kEscapeKey = 27;

// Groups never become the hot object; other objects do only when sensitive or floating on click.
bool TakesHot(const TVXObjBase* obj)
{
    return !obj->IsGroupLike() && (obj->FSensitive || obj->FFloatWhenClick);
}

// Walks the scene list from the top down; fn answers true to stop.
template <typename Fn>
void WalkTopDown(const TVXObjList& list, Fn fn)
{
    // A list of 5 visits positions 4 down to 0. If a script shrinks it to 3 while position 4 runs,
    // position 3 fails the size check and is skipped, and 2, 1 and 0 are still visited; null
    // entries are passed over.
    for (int64_t i = int64_t(list.size()) - 1; i >= 0; --i) {
        if (size_t(i) >= list.size())
            continue;
        TVXObjBase* obj = list[size_t(i)].get();
        if (obj && fn(obj))
            return;
    }
}

} // namespace

TPointF TVXScene::MapPoint(TPointF pt) const
{
    // A zoom at or below 1 leaves points as they are. Above it, the point is taken relative to
    // FZoomOrg and divided: zoom 2, origin (100, 50) and point (300, 150) give (100, 50).
    if (FZoom <= 1)
        return pt;
    return {(pt.X - FZoomOrg.X) / FZoom, (pt.Y - FZoomOrg.Y) / FZoom};
}

bool TVXScene::MouseMove(float x, float y)
{
    TSceneLock lock(Monitor());
    if (FPaused)
        return false;
    const TPointF p = MapPoint({x, y});
    TRunScope run(*this);

    // While an object holds the mouse capture, it alone sees the move and the scene's move macro
    // does not run.
    if (TVXObjBase* capture = CaptureMouseObj.Get()) {
        // The reference is read again after the object's handler, since a script it runs may
        // change the list; only an object that still answers becomes hot.
        TVXObjRef ref(capture);
        const bool result = capture->MouseMove(p.X, p.Y);
        if (ref.Get() && TakesHot(capture))
            HotObject = capture;
        return result;
    }

    HotObject.Reset();
    bool result = false;
    bool taken = false;
    WalkTopDown(FObjects, [&](TVXObjBase* obj) {
        // Once an object has taken the move, every object below it is told the mouse is not over
        // it, whether or not it is enabled.
        if (taken) {
            obj->SetMouseIn(false);
            return false;
        }
        if (!obj->FEnabled || !obj->FActive)
            return false;
        TVXObjRef ref(obj);
        // result is overwritten by each object tried until one answers true, so it ends true only
        // when some object took the move.
        result = obj->MouseMove(p.X, p.Y);
        if (result) {
            taken = true;
            if (ref.Get() && TakesHot(obj))
                HotObject = obj;
        }
        return false;
    });

    // The scene macro runs after the walk whether or not an object took the move, and gets the
    // mapped point.
    FEventValue1 = p.X;
    FEventValue2 = p.Y;
    RunSceneMacro(SceneMacro::OnMouseMove);
    return result;
}

TVXObjBase* TVXScene::PressFromTop(TPointF p)
{
    TVXObjBase* taker = nullptr;
    // The first enabled, active object from the top whose MouseDown answers true takes the press
    // and stops the walk.
    WalkTopDown(FObjects, [&](TVXObjBase* obj) {
        if (!obj->FEnabled || !obj->FActive)
            return false;
        TVXObjRef ref(obj);
        if (obj->MouseDown(p.X, p.Y)) {
            taker = ref.Get();
            return true;
        }
        return false;
    });
    // The scene's own press macro runs only when no object took the press.
    if (!taker) {
        FEventValue1 = p.X;
        FEventValue2 = p.Y;
        RunSceneMacro(SceneMacro::OnMouseDown);
    }
    return taker;
}

bool TVXScene::MouseDown(float x, float y)
{
    TSceneLock lock(Monitor());
    if (FPaused)
        return false;
    const TPointF p = MapPoint({x, y});
    TRunScope run(*this);
    TVXObjBase* taker = PressFromTop(p);
    // This is overwritten on every press, with null when nothing took it, so a later release
    // without capture then falls back to the scene macro.
    MouseDownObj = taker;
    return taker != nullptr;
}

void TVXScene::MouseUp(float x, float y, TMouseGestureInfo* info)
{
    TSceneLock lock(Monitor());
    if (FPaused)
        return;
    const TPointF p = MapPoint({x, y});
    TMouseGestureInfo local;
    TMouseGestureInfo& gesture = info ? *info : local;
    // A null info is replaced by a default-constructed gesture, and that is what FLastGestureInfo
    // then keeps.
    FLastGestureInfo = gesture;
    TRunScope run(*this);

    // The release goes to the capturing object first, then to the object that took the press, and
    // to the scene macro only when neither exists.
    if (TVXObjBase* capture = CaptureMouseObj.Get()) {
        capture->MouseUp(p.X, p.Y, gesture);
    } else if (TVXObjBase* pressed = MouseDownObj.Get()) {
        pressed->MouseUp(p.X, p.Y, gesture);
    } else {
        FEventValue1 = p.X;
        FEventValue2 = p.Y;
        RunSceneMacro(SceneMacro::OnMouseUp);
    }
    // Both are cleared after every release, so the next press and move start with no holder.
    MouseDownObj.Reset();
    CaptureMouseObj.Reset();
}

bool TVXScene::MouseWheel(int32_t delta, float x, float y)
{
    TSceneLock lock(Monitor());
    if (FPaused)
        return false;
    TRunScope run(*this);
    bool taken = false;
    // The first enabled object from the top that answers true stops the walk; activity is not
    // checked here, and no scene macro runs for wheel or double-click.
    WalkTopDown(FObjects, [&](TVXObjBase* obj) {
        if (!obj->FEnabled)
            return false;
        taken = obj->MouseWheel(delta, x, y);
        return taken;
    });
    return taken;
}

bool TVXScene::DoubleClick(float x, float y)
{
    TSceneLock lock(Monitor());
    if (FPaused)
        return false;
    TRunScope run(*this);
    bool taken = false;
    WalkTopDown(FObjects, [&](TVXObjBase* obj) {
        if (!obj->FEnabled)
            return false;
        taken = obj->DoubleClick(x, y);
        return taken;
    });
    return taken;
}

bool TVXScene::TouchDown(TVXObjRef& control, TPointF pt)
{
    TSceneLock lock(Monitor());
    if (FPaused)
        return false;
    const TPointF p = MapPoint(pt);
    TRunScope run(*this);
    TVXObjBase* taker = PressFromTop(p);
    // The taker goes into the caller's reference instead of MouseDownObj, so each touch keeps its
    // own object.
    control = taker;
    return taker != nullptr;
}

bool TVXScene::TouchMove(TVXObjRef& control, TPointF pt)
{
    TSceneLock lock(Monitor());
    if (FPaused)
        return false;
    const TPointF p = MapPoint(pt);
    TRunScope run(*this);

    bool result = false;
    TVXObjBase* obj = control.Get();
    // The object must still belong to this scene and be enabled and active; the answer is then
    // true whatever its MouseMove returns.
    if (obj && obj->FParent == this && obj->FEnabled && obj->FActive) {
        obj->MouseMove(p.X, p.Y);
        result = true;
    }
    FEventValue1 = p.X;
    FEventValue2 = p.Y;
    RunSceneMacro(SceneMacro::OnMouseMove);
    return result;
}

bool TVXScene::TouchUp(TVXObjRef& control, TPointF pt, TMouseGestureInfo* info)
{
    TSceneLock lock(Monitor());
    if (FPaused)
        return false;
    const TPointF p = MapPoint(pt);
    TMouseGestureInfo local;
    TMouseGestureInfo& gesture = info ? *info : local;
    FLastGestureInfo = gesture;
    TRunScope run(*this);

    TVXObjBase* obj = control.Get();
    // With no valid object the release is dropped; unlike MouseUp, no scene macro runs.
    if (obj && obj->FParent == this && obj->FEnabled && obj->FActive) {
        obj->MouseUp(p.X, p.Y, gesture);
        return true;
    }
    return false;
}

// ---- Keys and focus ----

bool TVXScene::KeyDown(uint16_t key, TShiftState shift)
{
    TSceneLock lock(Monitor());
    TRunScope run(*this);
    TVXObjBase* focused = FocusedObj();
    if (focused && focused->GetObjectVisible())
        focused->KeyDown(key, shift);
    // Focus is read again because the object's handler may have moved or cleared it.
    focused = FocusedObj();
    // True means a visible focused object wants keys, which tells the caller the key was used;
    // Enter and Escape are reported as not used even then.
    return focused && focused->GetObjectVisible() && focused->GetKeyNeeded() && key != kEnterKey
        && key != kEscapeKey;
}

bool TVXScene::KeyPress(QChar key)
{
    TSceneLock lock(Monitor());
    TRunScope run(*this);
    TVXObjBase* focused = FocusedObj();
    if (focused && focused->GetObjectVisible()) {
        focused->KeyPress(key);
    } else if (SceneMacro(SceneMacro::OnKeyPressed)) {
        FEventValue1 = key.unicode();
        FEventString = QString(key);
        RunSceneMacro(SceneMacro::OnKeyPressed);
    }
    focused = FocusedObj();
    return focused && focused->GetObjectVisible() && focused->GetKeyNeeded();
}

void TVXScene::SetKeyState(int32_t keyId, bool down)
{
    TSceneLock lock(Monitor());
    // Ids run from 1 to 10 and are stored at 0 to 9; other ids are ignored.
    if (keyId < 1 || keyId > 10)
        return;
    KeyBuffer[size_t(keyId - 1)] = down;
}

void TVXScene::TapKey(int32_t keyId)
{
    TSceneLock lock(Monitor());
    if (keyId < 1 || keyId > 10)
        return;
    // A tap stays set until the next KeyPass reads it, so a key pressed and released between two
    // passes is still seen once.
    KeyTaps[size_t(keyId - 1)] = true;
}

void TVXScene::PerformKeyEvent(int32_t keyId, bool down)
{
    TSceneLock lock(Monitor());
    if (keyId < 1 || keyId > 10)
        return;
    // Press macros use codes 1 to 10 and release macros 11 to 20; releasing key 3, for example,
    // runs macro 13.
    const uint8_t code = uint8_t(down ? keyId : keyId + 10);
    if (!SceneMacro(code))
        return;
    FEventValue1 = 0;
    FEventValue2 = 0;
    RunSceneMacro(code);
}

void TVXScene::KeyPass()
{
    // A tap counts in this pass only; keys the pass skips drop theirs.
    const std::array<bool, 10> taps = KeyTaps;
    KeyTaps.fill(false);
    // Taps are cleared before this return, so taps made while keyboard processing is off are lost.
    if (NoKeyboardProcess)
        return;
    const TVXObjBase* focused = FocusedObj();
    // In a subscene, or when the visible focused object needs the control keys, only keys 6 and 7
    // are handled.
    const bool restricted
        = ThisIsSubScene || (focused && focused->GetObjectVisible() && focused->GetControlKeysNeeded());
    for (int32_t k = 1; k <= 10; ++k) {
        // Skipped keys keep their last state, so a key held when the restriction began and
        // released during it gets its release macro in the first pass after the restriction ends.
        if (restricted && k != 6 && k != 7)
            continue;
        const size_t at = size_t(k - 1);
        const bool down = KeyBuffer[at] || taps[at];
        // The release macro runs in the pass where a key goes from down to up, before the new
        // state is stored.
        if (!down && KeyStates[at] && SceneMacro(uint8_t(k + 10))) {
            FEventValue1 = 0;
            FEventValue2 = 0;
            RunSceneMacro(uint8_t(k + 10));
        }
        KeyStates[at] = down;
        // The press macro runs in every pass while the key is down, not only the first. A lone tap
        // of key 2 runs macro 2 in one pass and macro 12 in the next.
        if (KeyStates[at] && SceneMacro(uint8_t(k))) {
            FEventValue1 = 0;
            FEventValue2 = 0;
            RunSceneMacro(uint8_t(k));
        }
    }
}

void TVXScene::SetFocus(TVXObjBase* obj)
{
    TSceneLock lock(Monitor());
    // Setting the same object again changes nothing but still notifies the host.
    if (FFocusObj.Get() != obj) {
        FFocusObj = obj;
        // An inactive or invisible object cannot take focus; focus is cleared instead and the
        // caret stays with its last owner.
        if (obj && obj->FActive && obj->GetObjectVisible()) {
            // The caret goes over switched off and without the last owner's
            // place and height; the new owner shows it for itself.
            FCaretOwner = obj;
            FCaret.HandOver(obj);
            double number = 0;
            QString text;
            TVXObjBase* object = nullptr;
            // The caret colour comes from the object's pcBlinkColor value, rounded.
            obj->GetValue(pcBlinkColor, number, text, object);
            CaretColor = TColor(Round(number));
            obj->TakeCaret();
        } else {
            FFocusObj.Reset();
        }
    }
    if (OnSetFocus)
        ToHost([this] {
            if (OnSetFocus)
                OnSetFocus(this);
        }, QStringLiteral("a focus change"));
}

void TVXScene::FocusedObjMoved()
{
    if (OnFocusedObjMoved)
        ToHost([this] {
            if (OnFocusedObjMoved)
                OnFocusedObjMoved(this);
        }, QStringLiteral("a move of the focused object"));
}

void TVXScene::GoBack()
{
    TSceneLock lock(Monitor());
    RunSceneMacro(SceneMacro::OnGoBack);
}

void TVXScene::CustomKeyboardShown(float vky)
{
    TSceneLock lock(Monitor());
    // The keyboard's vky value reaches the macro in FEventValue1.
    FEventValue1 = vky;
    FEventValue2 = 0;
    RunSceneMacro(SceneMacro::OnKeyboardShown);
}

void TVXScene::CustomKeyboardHidden()
{
    TSceneLock lock(Monitor());
    FEventValue1 = 0;
    FEventValue2 = 0;
    RunSceneMacro(SceneMacro::OnKeyboardHidden);
}

} // namespace mirelo
