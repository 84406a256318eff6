// Input routing: presses, hover, releases, capture, wheel and double click,
// touches, keys and characters, the key pass, focus and the scene's own
// input macros.

#include "graphics/vx_context.h"
#include "scene_probe.h"

#include <gtest/gtest.h>

namespace mirelo {

using testing::TProbeKind;
using testing::TReadyScene;

namespace {

// Tests share one ready scene with a probe log, a runner that records macro runs, and a 64 × 64
// context used when a frame runs.
class Input : public ::testing::Test {
protected:
    TReadyScene ready;
    TVXScene& scene = ready.scene;
    TVXDibContext context {64, 64};

    void SetUp() override { ASSERT_TRUE(ready.Loaded); }
    // Returns the probe log and clears it, so each case sees only its own entries.
    QStringList Take()
    {
        QStringList log = ready.log;
        ready.log.clear();
        return log;
    }
    // The scene macros run so far as "text@ev1,ev2", then forgotten.
    QStringList Macros()
    {
        QStringList runs;
        for (const auto& run : ready.runner.Runs)
            runs << QStringLiteral("%1@%2,%3").arg(run.Text).arg(run.EventValue1).arg(run.EventValue2);
        ready.runner.Runs.clear();
        return runs;
    }
    void SetPointerMacros()
    {
        ready.SetMacro(SceneMacro::OnMouseDown, QStringLiteral("mdown"));
        ready.SetMacro(SceneMacro::OnMouseMove, QStringLiteral("mmove"));
        ready.SetMacro(SceneMacro::OnMouseUp, QStringLiteral("mup"));
    }
};

} // namespace

TEST_F(Input, PressGoesTopDownAndReleaseFollowsIt)
{
    SetPointerMacros();
    // Objects added later are asked first: Upper before Lower. Hidden, disabled, and Idle,
    // inactive, never appear in any log, so neither is offered the press.
    TProbeKind* lower = ready.Add(QStringLiteral("Lower"));
    TProbeKind* upper = ready.Add(QStringLiteral("Upper"));
    TProbeKind* hidden = ready.Add(QStringLiteral("Hidden"));
    hidden->FEnabled = false;
    TProbeKind* idle = ready.Add(QStringLiteral("Idle"));
    idle->FActive = false;

    struct TCase {
        const char* Name;
        bool UpperTakes;
        bool LowerTakes;
        QStringList Log;
        QStringList Macros;
        TVXObjBase* Pressed;
    };
    const TCase cases[] = {
        {"upper takes", true, true, {"down:Upper@3,4", "up:Upper@5,6"}, {}, upper},
        {"lower takes", false, true, {"down:Upper@3,4", "down:Lower@3,4", "up:Lower@5,6"}, {}, lower},
        {"nobody", false, false, {"down:Upper@3,4", "down:Lower@3,4"}, {"mdown@3,4", "mup@5,6"}, nullptr},
    };
    for (const TCase& c : cases) {
        upper->AnswerDown = c.UpperTakes;
        lower->AnswerDown = c.LowerTakes;
        // MouseDown returns whether some object took the press, and that object becomes
        // MouseDownObj.
        EXPECT_EQ(scene.MouseDown(3, 4), c.Pressed != nullptr) << c.Name;
        EXPECT_EQ(scene.MouseDownObj.Get(), c.Pressed) << c.Name;
        TMouseGestureInfo gesture;
        gesture.JustTapped = true;
        scene.MouseUp(5, 6, &gesture);
        // The release copies the gesture flags into FLastGestureInfo.
        EXPECT_TRUE(scene.FLastGestureInfo.JustTapped);
        EXPECT_FALSE(scene.MouseDownObj) << c.Name;
        EXPECT_EQ(Take(), c.Log) << c.Name;
        // The scene's press and release macros run only when no object took the press, and no move
        // macro runs.
        EXPECT_EQ(Macros(), c.Macros) << c.Name;
    }
}

TEST_F(Input, CaptureTakesMovesAndTheRelease)
{
    SetPointerMacros();
    TProbeKind* pressed = ready.Add(QStringLiteral("Pressed"));
    TProbeKind* dragger = ready.Add(QStringLiteral("Dragger"));
    pressed->AnswerDown = true;
    dragger->FSensitive = true;
    scene.MouseDown(1, 1);
    Take();
    // The capture is set after the press went to `pressed`, so the moves and the release go to
    // `dragger` instead.
    scene.CaptureMouseObj = dragger;
    // Returns false even though the captured object received the move.
    EXPECT_FALSE(scene.MouseMove(7, 8));
    EXPECT_EQ(scene.HotObject.Get(), dragger);
    scene.MouseUp(9, 9, nullptr);
    // `pressed` gets no release.
    EXPECT_EQ(Take(), (QStringList {"move:Dragger@7,8", "up:Dragger@9,9"}));
    // No scene macro while captured, none for a release an object took.
    EXPECT_TRUE(Macros().isEmpty());
    EXPECT_FALSE(scene.CaptureMouseObj);
    EXPECT_FALSE(scene.MouseDownObj);
}

TEST_F(Input, HoverPicksTheHotObjectAndLetsTheRestGo)
{
    SetPointerMacros();
    TProbeKind* bottom = ready.Add(QStringLiteral("Bottom"));
    TProbeKind* middle = ready.Add(QStringLiteral("Middle"));
    TProbeKind* top = ready.Add(QStringLiteral("Top"));
    (void)bottom;
    top->AnswerMove = false;
    middle->AnswerMove = true;

    struct TCase {
        const char* Name;
        bool Sensitive;
        bool Float;
        uint8_t Kind;
        bool Hot;
    };
    const TCase cases[] = {
        {"sensitive", true, false, 200, true},
        {"floats when clicked", false, true, 200, true},
        {"neither", false, false, 200, false},
        {"sensitive group", true, false, kind::Group, false},
        {"sensitive scroll box", true, false, kind::Scrollbox, false},
    };
    // Both kinds count as group-like only for this loop's scope.
    const auto groups = testing::TScopedKind::Of(kind::Group, {.GroupLike = true});
    const auto boxes = testing::TScopedKind::Of(kind::Scrollbox, {.GroupLike = true});
    // The same move runs each time with Top hot first. Top declines, Middle answers, and the log
    // and scene macro are the same in every case. Middle becomes hot only when it is sensitive or
    // floats when clicked, and not group-like.
    for (const TCase& c : cases) {
        middle->FSensitive = c.Sensitive;
        middle->FFloatWhenClick = c.Float;
        middle->FStyle = c.Kind;
        scene.HotObject = top;
        EXPECT_TRUE(scene.MouseMove(2, 3)) << c.Name;
        EXPECT_EQ(scene.HotObject.Get(), c.Hot ? middle : nullptr) << c.Name;
        EXPECT_EQ(Take(), (QStringList {"move:Top@2,3", "move:Middle@2,3", "in0:Bottom"})) << c.Name;
        EXPECT_EQ(Macros(), (QStringList {"mmove@2,3"})) << c.Name;
    }
}

TEST_F(Input, ZoomMapsPointerPointsButNotWheelOrDoubleClick)
{
    TProbeKind* obj = ready.Add(QStringLiteral("O"));
    obj->AnswerDown = true;
    obj->AnswerOther = true;
    scene.SetZoom(2);
    scene.FZoomOrg = {-100, -50};
    // With zoom 2 and origin (-100, -50), a scene point is (screen − origin) / 2. (0, 0) maps to
    // (50, 25) and (300, 150) to (200, 100).
    scene.MouseDown(100, 50);
    scene.MouseMove(0, 0);
    scene.MouseUp(300, 150, nullptr);
    EXPECT_TRUE(scene.MouseWheel(120, 100, 50));
    EXPECT_TRUE(scene.DoubleClick(100, 50));
    EXPECT_EQ(Take(), (QStringList {"down:O@100,50", "move:O@50,25", "up:O@200,100", "wheel120:O@100,50",
                          "dbl:O@100,50"}));
}

TEST_F(Input, WheelAndDoubleClickReachInactiveButNotHiddenObjects)
{
    ready.SetMacro(SceneMacro::OnMouseDown, QStringLiteral("mdown"));
    TProbeKind* low = ready.Add(QStringLiteral("Low"));
    TProbeKind* idle = ready.Add(QStringLiteral("Idle"));
    TProbeKind* hidden = ready.Add(QStringLiteral("Hidden"));
    idle->FActive = false;
    hidden->FEnabled = false;
    hidden->AnswerOther = true;
    low->AnswerOther = true;
    EXPECT_TRUE(scene.MouseWheel(-1, 1, 2));
    EXPECT_TRUE(scene.DoubleClick(1, 2));
    // Inactive Idle is asked first and declines, then Low takes the event. Hidden is never asked
    // even though it would answer.
    EXPECT_EQ(Take(), (QStringList {"wheel-1:Idle@1,2", "wheel-1:Low@1,2", "dbl:Idle@1,2", "dbl:Low@1,2"}));
    low->AnswerOther = false;
    EXPECT_FALSE(scene.DoubleClick(1, 2));
    // Neither the wheel nor the double click runs the press macro.
    EXPECT_TRUE(Macros().isEmpty());
}

TEST_F(Input, TouchesKeepTheirObject)
{
    SetPointerMacros();
    TProbeKind* obj = ready.Add(QStringLiteral("O"));
    obj->AnswerDown = true;
    TVXObjRef control;
    // The touched object is stored in the caller's reference, and MouseDownObj stays untouched.
    EXPECT_TRUE(scene.TouchDown(control, {4, 5}));
    EXPECT_EQ(control.Get(), obj);
    EXPECT_FALSE(scene.MouseDownObj);
    EXPECT_TRUE(scene.TouchMove(control, {6, 7}));
    TMouseGestureInfo gesture;
    gesture.SwipingX = true;
    EXPECT_TRUE(scene.TouchUp(control, {8, 9}, &gesture));
    EXPECT_TRUE(scene.FLastGestureInfo.SwipingX);
    EXPECT_EQ(Take(), (QStringList {"down:O@4,5", "move:O@6,7", "up:O@8,9"}));
    // The move macro runs even though the object took the move.
    EXPECT_EQ(Macros(), (QStringList {"mmove@6,7"}));

    // A touch no object took: the press macro runs, the release none.
    obj->AnswerDown = false;
    TVXObjRef none;
    EXPECT_FALSE(scene.TouchDown(none, {1, 1}));
    EXPECT_FALSE(none);
    EXPECT_FALSE(scene.TouchMove(none, {2, 2}));
    EXPECT_FALSE(scene.TouchUp(none, {3, 3}, nullptr));
    EXPECT_EQ(Macros(), (QStringList {"mdown@1,1", "mmove@2,2"}));

    // The object of another scene, or one that went hidden, gets nothing.
    TReadyScene other;
    TProbeKind* foreign = other.Add(QStringLiteral("F"));
    TVXObjRef elsewhere(foreign);
    // A reference to another scene's object gets nothing, and the object's own scene sees nothing
    // either.
    EXPECT_FALSE(scene.TouchUp(elsewhere, {1, 1}, nullptr));
    TVXObjRef again(obj);
    obj->FEnabled = false;
    EXPECT_FALSE(scene.TouchUp(again, {1, 1}, nullptr));
    Take();
    EXPECT_TRUE(other.log.isEmpty());
}

TEST_F(Input, PausedSceneTakesNoPointerInput)
{
    SetPointerMacros();
    TProbeKind* obj = ready.Add(QStringLiteral("O"));
    obj->AnswerDown = obj->AnswerMove = obj->AnswerOther = true;
    // While paused, every pointer entry point returns false and delivers nothing.
    scene.SetPaused(true);
    TVXObjRef control;
    EXPECT_FALSE(scene.MouseDown(1, 1));
    EXPECT_FALSE(scene.MouseMove(1, 1));
    scene.MouseUp(1, 1, nullptr);
    EXPECT_FALSE(scene.MouseWheel(1, 1, 1));
    EXPECT_FALSE(scene.DoubleClick(1, 1));
    EXPECT_FALSE(scene.TouchDown(control, {1, 1}));
    EXPECT_TRUE(Take().isEmpty());
    EXPECT_TRUE(Macros().isEmpty());
}

TEST_F(Input, KeysGoToTheVisibleFocusedObject)
{
    TProbeKind* field = ready.Add(QStringLiteral("Field"));
    struct TCase {
        const char* Name;
        uint16_t Key;
        bool KeysNeeded;
        bool Visible;
        bool Consumed;
        bool Delivered;
    };
    const TCase cases[] = {
        {"letter", 65, true, true, true, true},
        {"enter", 13, true, true, false, true},
        {"escape", 27, true, true, false, true},
        {"no keys needed", 65, false, true, false, true},
        {"hidden", 65, true, false, false, false},
    };
    for (const TCase& c : cases) {
        // Made visible again before focusing, since a hidden object cannot take focus.
        field->FEnabled = true;
        scene.SetFocus(field);
        ASSERT_EQ(scene.FocusedObj(), field);
        field->FKeysNeeded = c.KeysNeeded;
        field->FEnabled = c.Visible;
        // A letter is consumed. Enter, Escape, and keys sent to a field that needs none are
        // delivered but not consumed. A hidden field gets nothing.
        EXPECT_EQ(scene.KeyDown(c.Key, 0), c.Consumed) << c.Name;
        EXPECT_EQ(Take().contains(QStringLiteral("key%1:Field").arg(c.Key)), c.Delivered) << c.Name;
    }
}

TEST_F(Input, CharactersGoToTheFocusOrTheSceneMacro)
{
    ready.SetMacro(SceneMacro::OnKeyPressed, QStringLiteral("typed"));
    TProbeKind* field = ready.Add(QStringLiteral("Field"));
    field->FKeysNeeded = true;
    scene.SetFocus(field);
    // A focused field that needs keys takes the character, and no macro runs.
    EXPECT_TRUE(scene.KeyPress(QChar(u'x')));
    EXPECT_EQ(Take(), (QStringList {"charx:Field"}));
    EXPECT_TRUE(ready.runner.Runs.empty());
    scene.SetFocus(nullptr);
    EXPECT_FALSE(scene.KeyPress(QChar(u'y')));
    ASSERT_EQ(ready.runner.Runs.size(), 1u);
    // Without focus, the OnKeyPressed macro gets the character both as its code and as text.
    EXPECT_EQ(ready.runner.Runs[0].EventValue1, double(u'y'));
    EXPECT_EQ(ready.runner.Runs[0].EventString, QStringLiteral("y"));
    EXPECT_EQ(ready.runner.Runs[0].Style, SceneMacro::OnKeyPressed);
    EXPECT_TRUE(Take().isEmpty());
}

TEST_F(Input, KeyPassRunsDownWhileHeldAndUpOnce)
{
    for (int k = 1; k <= 10; ++k) {
        // Macro codes 1–10 are key-down slots and 11–20 the matching key-up slots.
        ready.SetMacro(uint8_t(k), QStringLiteral("down%1").arg(k));
        ready.SetMacro(uint8_t(k + 10), QStringLiteral("up%1").arg(k));
    }
    scene.SetKeyState(1, true);
    // Keys 0 and 11 fall outside keys 1 to 10 and run nothing.
    scene.SetKeyState(0, true);
    scene.SetKeyState(11, true);
    for (int frame = 0; frame < 3; ++frame)
        scene.DoAction(&context);
    scene.SetKeyState(1, false);
    scene.DoAction(&context);
    scene.DoAction(&context);
    // A held key runs its down macro on every pass, here three times. Releasing it runs the up
    // macro once, and the following pass runs nothing.
    EXPECT_EQ(ready.runner.Texts(), (QStringList {"down1", "down1", "down1", "up1"}));
    EXPECT_EQ(ready.runner.Runs[0].Style, 0);
}

TEST_F(Input, KeyPassSeesATapOnce)
{
    for (int k = 1; k <= 3; ++k) {
        ready.SetMacro(uint8_t(k), QStringLiteral("down%1").arg(k));
        ready.SetMacro(uint8_t(k + 10), QStringLiteral("up%1").arg(k));
    }
    // Key 1 tapped and let go, key 2 tapped while held, key 3 tapped while
    // the scene takes no keys: its tap does not wait for a later pass.
    scene.TapKey(1);
    scene.SetKeyState(2, true);
    scene.TapKey(2);
    scene.TapKey(0);
    scene.TapKey(11);
    scene.DoAction(&context);
    scene.NoKeyboardProcess = true;
    scene.TapKey(3);
    scene.DoAction(&context);
    scene.NoKeyboardProcess = false;
    scene.SetKeyState(2, false);
    scene.DoAction(&context);
    scene.DoAction(&context);
    // Each tap in range gives one down and one up, and key 2's tap while held gives no extra down.
    // Key 3, tapped while the pass was off, never runs.
    EXPECT_EQ(ready.runner.Texts(), (QStringList {"down1", "down2", "up1", "up2"}));
    // All ten key flags are clear after the passes.
    EXPECT_EQ(scene.KeyBuffer, (std::array<bool, 10> {}));
}

TEST_F(Input, KeyPassRestrictions)
{
    struct TCase {
        const char* Name;
        bool SubScene;
        bool ControlKeys;
        bool NoKeyboard;
        QStringList Runs;
    };
    const TCase cases[] = {
        {"main scene", false, false, false, {"down1", "down6", "down7"}},
        {"sub scene", true, false, false, {"down6", "down7"}},
        {"focus takes control keys", false, true, false, {"down6", "down7"}},
        {"no keyboard", false, false, true, {}},
    };
    for (const TCase& c : cases) {
        TReadyScene s;
        ASSERT_TRUE(s.Loaded);
        for (int k : {1, 6, 7})
            s.SetMacro(uint8_t(k), QStringLiteral("down%1").arg(k));
        TProbeKind* focus = s.Add(QStringLiteral("F"));
        focus->ControlKeys = c.ControlKeys;
        s.scene.SetFocus(focus);
        s.scene.ThisIsSubScene = c.SubScene;
        s.scene.NoKeyboardProcess = c.NoKeyboard;
        for (int k : {1, 6, 7})
            s.scene.SetKeyState(k, true);
        s.scene.DoAction(&context);
        EXPECT_EQ(s.runner.Texts(), c.Runs) << c.Name;
        // A key event the host performs runs in every case.
        s.runner.Runs.clear();
        s.scene.PerformKeyEvent(1, true);
        s.scene.PerformKeyEvent(1, false);
        s.scene.PerformKeyEvent(12, true);
        // Only key-down macros are set here, so only down1 appears, even when the key pass itself
        // was restricted.
        EXPECT_EQ(s.runner.Texts(), (QStringList {"down1"})) << c.Name;
    }
}

TEST_F(Input, FocusTakesOnlyActiveVisibleObjects)
{
    int notices = 0;
    scene.OnSetFocus = [&](TObject* sender) {
        EXPECT_EQ(sender, &scene);
        ++notices;
    };
    TProbeKind* field = ready.Add(QStringLiteral("Field"));
    TProbeKind* idle = ready.Add(QStringLiteral("Idle"));
    TProbeKind* hidden = ready.Add(QStringLiteral("Hidden"));
    field->BlinkColor = 0x123456;
    idle->FActive = false;
    hidden->FEnabled = false;

    scene.SetFocus(field);
    EXPECT_EQ(scene.FocusedObj(), field);
    EXPECT_EQ(scene.CaretOwner(), field);
    EXPECT_EQ(scene.CaretColor, 0x123456u);
    scene.SetFocus(field);
    // OnSetFocus fires on every SetFocus call, including a repeat and refused ones.
    EXPECT_EQ(notices, 2);
    scene.SetFocus(idle);
    EXPECT_EQ(scene.FocusedObj(), nullptr);
    // A refused focus clears FocusedObj but leaves the caret with its previous owner.
    EXPECT_EQ(scene.CaretOwner(), field);
    scene.SetFocus(hidden);
    EXPECT_EQ(scene.FocusedObj(), nullptr);
    EXPECT_EQ(notices, 4);
}

TEST_F(Input, BackAndHostKeyboardMacros)
{
    ready.SetMacro(SceneMacro::OnGoBack, QStringLiteral("back"));
    ready.SetMacro(SceneMacro::OnKeyboardShown, QStringLiteral("shown"));
    ready.SetMacro(SceneMacro::OnKeyboardHidden, QStringLiteral("hidden"));
    scene.FEventValue1 = 9;
    scene.GoBack();
    scene.CustomKeyboardShown(250.5f);
    scene.CustomKeyboardHidden();
    // GoBack passes the current FEventValue1, and the shown keyboard's height arrives as the first
    // event value.
    EXPECT_EQ(Macros(), (QStringList {"back@9,0", "shown@250.5,0", "hidden@0,0"}));
}

TEST_F(Input, ObjectsDeletedByInputScriptsWaitForTheNextPass)
{
    ready.SetMacro(SceneMacro::OnMouseDown, QStringLiteral("delete O"));
    TProbeKind* obj = ready.Add(QStringLiteral("O"));
    TVXObjRef watch(obj);
    ready.runner.OnRun = [&](const testing::TLogRunner::TRun& run) {
        if (run.Text != u"delete O")
            return;
        // The object is only marked for deletion while the input script runs.
        scene.DeleteThis(obj);
        // A nested frame run by the script frees nothing.
        scene.DoAction(&context);
    };
    // Returns false because no object took the press; the press macro runs instead.
    EXPECT_FALSE(scene.MouseDown(1, 1));
    EXPECT_TRUE(watch);
    scene.DoAction(&context);
    // The next top-level frame frees the marked object.
    EXPECT_FALSE(watch);
}

} // namespace mirelo
