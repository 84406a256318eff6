// Events of the object base through the recording runner, the scripts' copy
// and rename rules, and the life cycle with weak references.

#include "base/data_string_list.h"
#include "engine/testing/recording_runner.h"
#include "engine/testing/test_kind.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_scene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mirelo {

using testing::TRecordingRunner;
using testing::TTestKind;

namespace {

// Each test gets a scene wired to the shared recording runner, with helpers to add named objects
// and set their scripts.
class ObjEvents : public ::testing::Test {
protected:
    TRecordingRunner runner;
    TVXScene scene;

    void SetUp() override { scene.SetScriptRunner(&runner); }

    // The object is named before it is added; the returned pointer is the one the scene keeps,
    // valid until the scene frees the object.
    TTestKind* Add(const QString& name)
    {
        auto obj = std::make_unique<TTestKind>();
        obj->FName = name;
        return static_cast<TTestKind*>(scene.AddObject(std::move(obj)));
    }
    static void Script(TVXObjBase* obj, TVXEventSlot slot, const QString& text)
    {
        obj->SetEventMacro(int32_t(slot), std::make_unique<TMacroList>(text));
    }
    // Every event script present, each named after its slot.
    static void ScriptAll(TVXObjBase* obj)
    {
        for (int32_t slot = 0; slot < EventSlotCount; ++slot)
            obj->SetEventMacro(slot, std::make_unique<TMacroList>(QStringLiteral("slot %1").arg(slot)));
    }
    // Event values left over from earlier events, to see which ones are set.
    void Dirty()
    {
        scene.FEventValue1 = 91;
        scene.FEventValue2 = 92;
        scene.FEventValue3 = 93;
        scene.FEventString = QStringLiteral("old");
    }
    // Only meaningful once at least one run has been recorded.
    const TRecordingRunner::TRun& Last() const { return runner.Runs.back(); }
};

} // namespace

// For each event, the table gives the style it runs with and the values it leaves; Dirty's 91, 92,
// 93 and "old" show which values an event keeps instead of setting them.
TEST_F(ObjEvents, EachRunnerSetsItsEventValuesAndStyle)
{
    TTestKind* obj = Add(QStringLiteral("ball"));
    TTestKind* other = Add(QStringLiteral("wall"));
    ScriptAll(obj);
    struct TCase {
        const char* name;
        std::function<void()> raise;
        int32_t style;
        double v1, v2, v3;
        const char* string;
        TVXObjBase* object;
    };
    // The object counts as pressed, so the MouseDown and MouseUp rows below reach their scripts.
    obj->FLeftDown = true;
    // Collide puts the two side flags OR-ed together in EventValue2 (5 and 10 here), MouseWheel
    // puts its delta in the string as text, DblClk empties the string, and User runs with the
    // number it is given as its style.
    const std::vector<TCase> cases = {
        {"Click", [&] { obj->DoOnClick(); }, 1, 0, 0, 93, "old", nullptr},
        {"Move", [&] { obj->DoOnMove(2, -3, true); }, 2, 2, -3, 1, "old", nullptr},
        {"End", [&] { obj->DoOnEnd(); }, 3, 0, 0, 93, "old", nullptr},
        {"MouseDown", [&] { obj->DoOnMouseDown(4, 5); }, 4, 4, 5, 93, "old", nullptr},
        {"MouseUp", [&] { obj->DoOnMouseUp(6, 7); }, 5, 6, 7, 93, "old", nullptr},
        {"Collide", [&] { obj->DoOnCollide(other, ceLeft | ceTop); }, 6, 91, 5, 93, "old", other},
        {"Collide2", [&] { obj->DoOnCollide(other, ceRight | ceBottom); }, 6, 91, 10, 93, "old", other},
        {"Action", [&] { obj->DoOnAction(); }, 7, 0, 0, 93, "old", nullptr},
        {"Drop", [&] { obj->DoOnDrop(other); }, 8, 91, 0, 93, "old", other},
        {"SoundEnd", [&] { obj->SoundEnded(12); }, 9, 12, 92, 93, "old", nullptr},
        {"User", [&] { obj->DoOnUser(17); }, 17, 91, 92, 93, "old", nullptr},
        {"Proc", [&] { obj->DoOnProc(); }, 11, 91, 92, 93, "old", nullptr},
        {"Show", [&] { obj->DoOnShow(); }, 12, 0, 0, 93, "old", nullptr},
        {"Hide", [&] { obj->DoOnHide(); }, 13, 0, 0, 93, "old", nullptr},
        {"Draw", [&] { obj->DoOnDraw(); }, 14, 91, 92, 93, "old", nullptr},
        {"BeforeDraw", [&] { obj->DoOnBeforeDraw(); }, 23, 91, 92, 93, "old", nullptr},
        {"MouseOver", [&] { obj->DoOnMouseOver(); }, 19, 91, 92, 93, "old", nullptr},
        {"MouseLeave", [&] { obj->DoOnMouseLeave(); }, 20, 91, 92, 93, "old", nullptr},
        {"MouseWheel", [&] { obj->DoOnMouseWheel(1, 2, -120); }, 21, 1, 2, 93, "-120", nullptr},
        {"DblClk", [&] { obj->DoOnDblClk(3, 4); }, 24, 3, 4, 93, "", nullptr},
        {"Transform", [&] { obj->DoOnTransform(); }, 26, 0, 0, 93, "old", nullptr},
        {"AnimationEnd", [&] { obj->AnimationFinished(QStringLiteral("spin")); }, 27, 0, 0, 93, "spin", nullptr},
    };
    // Values, event object and runs are reset before each row, so nothing left by the row before
    // can pass for a value set by this one.
    for (const TCase& c : cases) {
        Dirty();
        scene.EventObject = nullptr;
        runner.Runs.clear();
        c.raise();
        ASSERT_EQ(runner.Runs.size(), 1u) << c.name;
        const auto& run = Last();
        EXPECT_EQ(run.Style, c.style) << c.name;
        EXPECT_EQ(run.Obj, obj) << c.name;
        EXPECT_EQ(run.EventValue1, c.v1) << c.name;
        EXPECT_EQ(run.EventValue2, c.v2) << c.name;
        EXPECT_EQ(run.EventValue3, c.v3) << c.name;
        EXPECT_EQ(run.EventString, QLatin1String(c.string)) << c.name;
        EXPECT_EQ(run.EventObject, c.object) << c.name;
    }
}

// With these three values written as 0, Click, Collide and End run nothing, and MouseDown runs
// only while the object is pressed.
TEST_F(ObjEvents, GatesAndPressedStateHoldBackTheirEvents)
{
    TTestKind* obj = Add(QStringLiteral("ball"));
    ScriptAll(obj);
    obj->SetValue(116, 0, QString(), nullptr); // EnableClickEvent off
    obj->SetValue(117, 0, QString(), nullptr);
    obj->SetValue(118, 0, QString(), nullptr);
    obj->DoOnClick();
    obj->DoOnCollide(obj, ceLeft);
    obj->DoOnEnd();
    obj->DoOnMouseDown(1, 1); // not pressed
    EXPECT_TRUE(runner.Runs.empty());
    obj->FLeftDown = true;
    obj->DoOnMouseDown(1, 1);
    obj->DoOnMouseUp(1, 1);
    EXPECT_EQ(runner.Runs.size(), 2u);
}

// With no scripts nothing runs; with scripts, a designing scene still runs nothing and leaves the
// swipe gesture as it was.
TEST_F(ObjEvents, NothingRunsWhileDesigningOrWithoutAScript)
{
    TTestKind* obj = Add(QStringLiteral("ball"));
    obj->DoOnClick();
    obj->SetXPos(5);
    EXPECT_TRUE(runner.Runs.empty());
    ScriptAll(obj);
    scene.Designing = true;
    obj->DoOnClick();
    obj->SetXPos(6);
    TMouseGestureInfo gesture{true, true, 1, 1, false};
    obj->DoOnSwipe(10, 10, gesture);
    EXPECT_TRUE(runner.Runs.empty());
    EXPECT_TRUE(gesture.SwipingX);

    // A slot emptied again runs nothing; the others keep their scripts.
    scene.Designing = false;
    // A null macro empties the slot, so Click runs nothing while Draw still runs.
    obj->SetEventMacro(int32_t(TVXEventSlot::Click), nullptr);
    EXPECT_EQ(obj->EventMacro(int32_t(TVXEventSlot::Click)), nullptr);
    obj->DoOnClick();
    EXPECT_TRUE(runner.Runs.empty());
    obj->DoOnDraw();
    ASSERT_EQ(runner.Runs.size(), 1u);
    // ClearMacros empties every slot.
    obj->ClearMacros();
    for (int32_t slot = 0; slot < EventSlotCount; ++slot)
        EXPECT_EQ(obj->EventMacro(slot), nullptr) << slot;
}

// A swipe runs style 25 with its two numbers in EventValue1 and 2; the gesture is cleared only
// when the script leaves 1 in EventValue1, and kept when it leaves 0.
TEST_F(ObjEvents, SwipeClearsTheGestureOnlyWhenHandled)
{
    TTestKind* obj = Add(QStringLiteral("ball"));
    Script(obj, TVXEventSlot::Swipe, QStringLiteral("swipe"));
    // The script leaves "$Handled" (0) in EventValue1.
    runner.OnRun = [](TVXScene& s, const TRecordingRunner::TRun&) { s.FEventValue1 = 0; };
    TMouseGestureInfo gesture{true, false, 300, 0, false};
    obj->DoOnSwipe(40, 50, gesture);
    ASSERT_EQ(runner.Runs.size(), 1u);
    EXPECT_EQ(Last().Style, 25);
    EXPECT_EQ(Last().EventValue1, 40);
    EXPECT_EQ(Last().EventValue2, 50);
    EXPECT_TRUE(gesture.SwipingX);
    runner.OnRun = [](TVXScene& s, const TRecordingRunner::TRun&) { s.FEventValue1 = 1; };
    obj->DoOnSwipe(40, 50, gesture);
    EXPECT_FALSE(gesture.SwipingX);
    EXPECT_FALSE(gesture.SwipingY);
}

// Clicks, moves, visibility, pointer, mouse and sound events leave a Proc script alone; only
// DoOnProc runs it.
TEST_F(ObjEvents, ProcNeverRunsByItself)
{
    TTestKind* obj = Add(QStringLiteral("ball"));
    Script(obj, TVXEventSlot::Proc, QStringLiteral("proc"));
    obj->FLeftDown = true;
    obj->DoOnClick();
    obj->SetXPos(3);
    obj->SetVisible(false);
    obj->SetVisible(true);
    obj->SetMouseIn(true);
    obj->DoOnMouseDown(0, 0);
    obj->SoundEnded(1);
    EXPECT_TRUE(runner.Runs.empty());
    obj->DoOnProc();
    EXPECT_EQ(runner.Runs.size(), 1u);
}

// Moving the parent moves its children by the same amount, first on x and then on y; each child
// step raises the child's Move (grandchild first) before the parent's own single Move.
TEST_F(ObjEvents, MovingRunsChildrenFirstThenMoveThenOnMoved)
{
    TTestKind* parent = Add(QStringLiteral("parent"));
    TTestKind* child = Add(QStringLiteral("child"));
    TTestKind* grandchild = Add(QStringLiteral("grandchild"));
    parent->FChildren.push_back(child);
    child->FChildren.push_back(grandchild);
    Script(parent, TVXEventSlot::Move, QStringLiteral("parent move"));
    Script(child, TVXEventSlot::Move, QStringLiteral("child move"));
    Script(grandchild, TVXEventSlot::Move, QStringLiteral("grandchild move"));
    std::vector<QString> moved;
    parent->FOnMoved = [&](TVXObjBase* o) { moved.push_back(o->ObjName()); };
    child->FOnMoved = [&](TVXObjBase* o) { moved.push_back(o->ObjName()); };
    parent->SetSize(10, 10);

    parent->SetPosition(5, 7);
    // Each child moves on x, then on y; the parent's own Move follows.
    const std::vector<QString> expected = {QStringLiteral("grandchild move"), QStringLiteral("child move"),
                                           QStringLiteral("grandchild move"), QStringLiteral("child move"),
                                           QStringLiteral("parent move")};
    EXPECT_EQ(runner.RunTexts(), expected);
    // The parent's Move carries its new x and y, with 0 in EventValue3.
    EXPECT_EQ(runner.Runs.back().EventValue1, 5);
    EXPECT_EQ(runner.Runs.back().EventValue2, 7);
    EXPECT_EQ(runner.Runs.back().EventValue3, 0);
    // The grandchild has no FOnMoved, so only the child (once per axis) and the parent report.
    EXPECT_EQ(moved, (std::vector<QString>{QStringLiteral("child"), QStringLiteral("child"), QStringLiteral("parent")}));
    EXPECT_EQ(grandchild->XPos(), 5);
    EXPECT_EQ(grandchild->YPos(), 7);
    EXPECT_TRUE(child->FParentSetPos);
    // The cached rectangle is the position plus the size: (5, 7) to (15, 17).
    EXPECT_EQ(parent->FLocalRect, (TRectF{5, 7, 15, 17}));
}

// Setting a position equal to the current one raises no Move, asks for no redraw and calls no
// FOnMoved.
TEST_F(ObjEvents, AnUnchangedPositionChangesNothing)
{
    TTestKind* obj = Add(QStringLiteral("ball"));
    Script(obj, TVXEventSlot::Move, QStringLiteral("move"));
    obj->SetXPos(4);
    runner.Runs.clear();
    scene.NeedDrawNow = false;
    int moved = 0;
    obj->FOnMoved = [&](TVXObjBase*) { ++moved; };
    obj->SetXPos(4);
    obj->SetPosition(4, 0);
    obj->Moved(1, 1, 1, 1);
    EXPECT_TRUE(runner.Runs.empty());
    EXPECT_FALSE(scene.NeedDrawNow);
    EXPECT_EQ(moved, 0);
}

// Hiding runs the children's Hide scripts before its own, hides the children, drops the focus and
// the pressed state, and resets the cursor.
TEST_F(ObjEvents, HidingRunsHideAfterChildrenAndTakesTheFocus)
{
    TTestKind* obj = Add(QStringLiteral("box"));
    TTestKind* child = Add(QStringLiteral("lid"));
    obj->FChildren.push_back(child);
    Script(obj, TVXEventSlot::Hide, QStringLiteral("box hide"));
    Script(child, TVXEventSlot::Hide, QStringLiteral("lid hide"));
    Script(obj, TVXEventSlot::Show, QStringLiteral("box show"));
    obj->SetFocus();
    obj->FLeftDown = true;
    const int32_t resets = scene.CursorResetCount();
    obj->SetVisible(false);
    EXPECT_EQ(runner.RunTexts(), (std::vector<QString>{QStringLiteral("lid hide"), QStringLiteral("box hide")}));
    EXPECT_FALSE(child->Visible());
    EXPECT_EQ(scene.FocusedObj(), nullptr);
    EXPECT_FALSE(obj->FLeftDown);
    EXPECT_GT(scene.CursorResetCount(), resets);
    // Setting the same visibility again runs nothing; showing again runs the Show script.
    obj->SetVisible(false); // unchanged: nothing
    EXPECT_EQ(runner.Runs.size(), 2u);
    obj->SetVisible(true);
    EXPECT_EQ(runner.Runs.back().Text, u"box show");

    // Deactivating the focused object takes the focus too.
    obj->SetFocus();
    obj->SetActive(false);
    EXPECT_EQ(scene.FocusedObj(), nullptr);
}

// Two ins in a row run MouseOver once; going out runs MouseLeave.
TEST_F(ObjEvents, PointerInAndOutRunOnlyOnChange)
{
    TTestKind* obj = Add(QStringLiteral("ball"));
    Script(obj, TVXEventSlot::MouseOver, QStringLiteral("over"));
    Script(obj, TVXEventSlot::MouseLeave, QStringLiteral("leave"));
    obj->SetMouseIn(true);
    obj->SetMouseIn(true);
    obj->SetMouseIn(false);
    EXPECT_EQ(runner.RunTexts(), (std::vector<QString>{QStringLiteral("over"), QStringLiteral("leave")}));
}

// The old name is matched without regard to case, also inside longer names such as "Ball1"; in
// each script the case of its first mention decides how the new name is written, so "Ball1" turns
// every mention into "Pear" and "ball1" into "pear".
TEST_F(ObjEvents, RenameFollowsTheCaseOfTheFirstMention)
{
    TTestKind* obj = Add(QStringLiteral("basket"));
    Script(obj, TVXEventSlot::Click, QStringLiteral("Ball1.XPos := BALL.XPos + 1"));
    Script(obj, TVXEventSlot::Move, QStringLiteral("ball1.Visible := 0\r\nBALL.Visible := 1"));
    Script(obj, TVXEventSlot::Drop, QStringLiteral("nothing here"));
    Script(obj, TVXEventSlot::Proc, QStringLiteral("ball.X := 1"));
    obj->RenameMacros(QStringLiteral("ball"), QStringLiteral("pear"));
    EXPECT_EQ(obj->EventMacro(int32_t(TVXEventSlot::Click))->Decode(), u"Pear1.XPos := Pear.XPos + 1");
    EXPECT_EQ(obj->EventMacro(int32_t(TVXEventSlot::Move))->Decode(), u"pear1.Visible := 0\r\npear.Visible := 1");
    EXPECT_EQ(obj->EventMacro(int32_t(TVXEventSlot::Drop))->Decode(), u"nothing here");
    // The Proc script is not renamed.
    EXPECT_EQ(obj->EventMacro(int32_t(TVXEventSlot::Proc))->Decode(), u"ball.X := 1"); // Proc is left alone

    // A text that no longer compiles leaves the event without a script.
    obj->RenameMacros(QStringLiteral("pear"), QStringLiteral("!fail"));
    EXPECT_EQ(obj->EventMacro(int32_t(TVXEventSlot::Click)), nullptr);
    EXPECT_NE(obj->EventMacro(int32_t(TVXEventSlot::Drop)), nullptr);
    // An empty old name changes nothing.
    obj->RenameMacros(QString(), QStringLiteral("x"));
    EXPECT_EQ(obj->EventMacro(int32_t(TVXEventSlot::Drop))->Decode(), u"nothing here");
}

// CopyFrom gives the clone the source's name with "_copy" added, keeps some settings (tag, object
// tag, hot delta, FExtra) and drops others (tag string, store, internal data); with FID -1 the
// picture is not shared.
TEST_F(ObjEvents, ClonesCopyScriptsAndSettingsAsTheRulesSay)
{
    TTestKind* source = Add(QStringLiteral("ball"));
    TTestKind* target = Add(QStringLiteral("target"));
    source->FID = -1;
    TDibObject* outside = reinterpret_cast<TDibObject*>(source); // never drawn: only compared
    source->FDib = outside;
    source->Fx = 3;
    source->FWidth = 20;
    source->FHeight = 10;
    source->FTag = 4;
    source->FObjTag = target;
    source->FTagString = QStringLiteral("not copied");
    source->FStore1 = 2;
    source->FEnabled = false;
    source->FHotDelta = 9;
    source->FInternalData = 8;
    source->FExtra = QStringLiteral("own");
    Script(source, TVXEventSlot::Click, QStringLiteral("click"));
    source->SetCustomMacro(2, std::make_unique<TMacroList>(QStringLiteral("custom")));

    // The clone is not added to the scene, yet it takes the source's scene as its parent.
    auto clone = std::make_unique<TTestKind>();
    clone->CopyFrom(*source);
    EXPECT_EQ(clone->ObjName(), u"ball_copy");
    EXPECT_EQ(clone->FDib, nullptr);
    EXPECT_TRUE(clone->Visible());
    EXPECT_TRUE(clone->DesignVisible);
    EXPECT_EQ(clone->Parent(), &scene);
    EXPECT_EQ(clone->FTag, 4);
    EXPECT_EQ(clone->FObjTag.Get(), target);
    EXPECT_TRUE(clone->FTagString.isEmpty());
    EXPECT_EQ(clone->FStore1, 0);
    EXPECT_EQ(clone->FHotDelta, 9);
    EXPECT_EQ(clone->FInternalData, 0);
    EXPECT_EQ(clone->FExtra, u"own");
    // The rectangle is rebuilt from x 3 and the size 20 x 10: (3, 0) to (23, 10).
    EXPECT_EQ(clone->FLocalRect, (TRectF{3, 0, 23, 10}));
    ASSERT_NE(clone->EventMacro(int32_t(TVXEventSlot::Click)), nullptr);
    // Scripts are copied as separate lists with the same text, and the runner analyses each of
    // them for the clone.
    EXPECT_NE(clone->EventMacro(int32_t(TVXEventSlot::Click)), source->EventMacro(int32_t(TVXEventSlot::Click)));
    EXPECT_EQ(clone->EventMacro(int32_t(TVXEventSlot::Click))->Decode(), u"click");
    ASSERT_NE(clone->GetCustomMacroIndex(2), nullptr);
    EXPECT_EQ(clone->GetCustomMacroIndex(2)->Decode(), u"custom");
    // The copied scripts are analysed for the clone.
    ASSERT_EQ(runner.Analyses.size(), 2u);
    EXPECT_EQ(runner.Analyses[0].Obj, clone.get());
    EXPECT_EQ(runner.Analyses[1].Text, u"custom");

    // A clone of a clone gets "_copy" again, even though the name is in use.
    auto second = std::make_unique<TTestKind>();
    second->CopyFrom(*clone);
    EXPECT_EQ(second->ObjName(), u"ball_copy_copy");

    // With a scene picture, the picture is shared.
    source->FID = 2;
    auto third = std::make_unique<TTestKind>();
    third->CopyFrom(*source);
    EXPECT_EQ(third->FDib, outside);
}

// BeforePlay analyses the Proc, AnimationEnd and custom scripts in that order, ties each of them
// to the scene, finds the collision target by name ignoring case ("wall" finds "Wall") and stores
// the position as FOrgPos.
TEST_F(ObjEvents, BeforePlayAnalysesScriptsResolvesTheTargetAndTakesHome)
{
    TTestKind* obj = Add(QStringLiteral("ball"));
    TTestKind* wall = Add(QStringLiteral("Wall"));
    Script(obj, TVXEventSlot::Proc, QStringLiteral("p"));
    Script(obj, TVXEventSlot::AnimationEnd, QStringLiteral("a"));
    obj->SetCustomMacro(1, std::make_unique<TMacroList>(QStringLiteral("c")));
    obj->FWillCollideObjName = QStringLiteral("wall");
    obj->Fx = 4;
    obj->Fy = 6;
    obj->BeforePlay();
    std::vector<QString> analysed;
    for (const auto& a : runner.Analyses)
        analysed.push_back(a.Text);
    EXPECT_EQ(analysed, (std::vector<QString>{QStringLiteral("p"), QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(obj->EventMacro(int32_t(TVXEventSlot::Proc))->Scene(), &scene);
    EXPECT_EQ(obj->FWillCollideObj.Get(), wall);
    EXPECT_EQ(obj->FOrgPos, (TPointF{4, 6}));
}

// Name lookup ignores case, and an object marked for deletion is no longer found, even before it
// is freed.
TEST_F(ObjEvents, ObjectsByNameIgnoreCaseButNotMarkedObjects)
{
    TTestKind* obj = Add(QStringLiteral("Ball"));
    EXPECT_EQ(scene.GetObjectName(QStringLiteral("bALL")), obj);
    scene.DeleteThis(obj);
    EXPECT_EQ(scene.GetObjectName(QStringLiteral("ball")), nullptr);
}

TEST(ObjectNames, SameNameAgreesWithQtCaseInsensitiveComparison)
{
    // The quick answers (length, letters of the ASCII range) against Qt's
    // case folding, including letters outside that range which fold onto
    // ASCII ones and letters beyond the 16-bit range.
    const QString names[] = {
        QStringLiteral(""), QStringLiteral("Star_particle"), QStringLiteral("star_PARTICLE"),
        QStringLiteral("Star_particle12"), QStringLiteral("Star_particle13"), QStringLiteral("Star_particlf12"),
        QStringLiteral("[a]"), QStringLiteral("{a}"), QStringLiteral("k"), QStringLiteral("K"),
        QString(QChar(0x212A)), // Kelvin sign: folds to k
        QStringLiteral("s"), QString(QChar(0x017F)), // long s: folds to s
        QString::fromUtf8("Đường"), QString::fromUtf8("đƯỜNG"), QString::fromUtf8("đường2"),
        QString::fromUtf8("\xF0\x90\x90\x80x"), QString::fromUtf8("\xF0\x90\x90\xA8X"), // Deseret capital and small long i
    };
    // Every ordered pair is compared, each name with itself included, the empty name too.
    for (const QString& a : names) {
        for (const QString& b : names)
            EXPECT_EQ(SameObjectName(a, b), a.compare(b, Qt::CaseInsensitive) == 0) << a.toStdString() << " / " << b.toStdString();
    }
}

// Deleting only marks the object; the free afterwards calls FOnDeleted once and empties every
// reference to it: refs, guards, the holder's links, the event object, the focus and the parent's
// child list.
TEST_F(ObjEvents, FreedObjectsLeaveEmptyReferences)
{
    TTestKind* holder = Add(QStringLiteral("holder"));
    TTestKind* doomed = Add(QStringLiteral("doomed"));
    TTestKind* parent = Add(QStringLiteral("parent"));
    doomed->FParentName = QStringLiteral("parent");
    parent->FChildren.push_back(doomed);
    // The holder takes the doomed object through two value codes, so the free must empty what it
    // holds there as well.
    holder->SetValue(82, 0, QString(), doomed);
    holder->SetValue(157, doomed->ObjectValue(), QString(), doomed);
    holder->FWillCollideObj = doomed;
    scene.EventObject = doomed;
    scene.SetFocus(doomed);
    TVXObjRef ref(doomed);
    int deleted = 0;
    doomed->FOnDeleted = [&](TVXObjBase* o) {
        EXPECT_EQ(o, doomed);
        ++deleted;
    };

    // The passes' guards, nested as passes and scripts nest them.
    const TVXObjGuard outer(doomed);
    const TVXObjGuard other(holder);
    const TVXObjGuard inner(doomed);

    scene.DeleteThis(doomed);
    EXPECT_EQ(ref.Get(), doomed); // marked, not yet freed
    EXPECT_EQ(inner.Get(), doomed);
    scene.FreeMarkedObjects();
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(ref.IsEmpty());
    EXPECT_TRUE(inner.IsEmpty());
    EXPECT_TRUE(outer.IsEmpty());
    EXPECT_EQ(other.Get(), holder);
    EXPECT_TRUE(holder->FObjTag.IsEmpty());
    EXPECT_TRUE(holder->FWillCollideObj.IsEmpty());
    EXPECT_EQ(scene.EventObject.Get(), nullptr);
    EXPECT_EQ(scene.FocusedObj(), nullptr);
    EXPECT_TRUE(parent->FChildren.empty());
    EXPECT_EQ(scene.Objects().size(), 2u);

    double n = 0;
    QString t;
    TVXObjBase* o = nullptr;
    // After the free the value still reads as a number, with no object attached.
    EXPECT_EQ(holder->GetValue(82, n, t, o), TValueKind::Number);
    EXPECT_EQ(o, nullptr);
    EXPECT_EQ(holder->GetValue(157, n, t, o), TValueKind::Number);
}

// Inside a run, freeing the marked objects waits: the running object stays alive with its name
// until the run returns, and the next free outside the run removes it.
TEST_F(ObjEvents, ObjectsRemovedByARunningScriptAreFreedAfterIt)
{
    TTestKind* obj = Add(QStringLiteral("self"));
    Script(obj, TVXEventSlot::Click, QStringLiteral("delete me"));
    TVXObjRef ref(obj);
    runner.OnRun = [&](TVXScene& s, const TRecordingRunner::TRun& run) {
        s.DeleteThis(run.Obj);
        s.FreeMarkedObjects(); // inside a run: must wait
        EXPECT_FALSE(ref.IsEmpty());
        EXPECT_EQ(run.Obj->ObjName(), u"self");
    };
    obj->DoOnClick();
    EXPECT_FALSE(ref.IsEmpty());
    scene.FreeMarkedObjects();
    EXPECT_TRUE(ref.IsEmpty());
    EXPECT_TRUE(scene.Objects().empty());
}

// Origins are clamped to the size: with width 0 origin x becomes -1; at 10 x 4, -3 becomes 0 and 9
// becomes 3. Flip 0 becomes -1 and 5 becomes 1.
TEST_F(ObjEvents, SettersKeepTheirRanges)
{
    TTestKind* obj = Add(QStringLiteral("ball"));
    obj->SetOriginX(5); // width 0
    EXPECT_EQ(obj->FOriginX, -1);
    obj->SetSize(10, 4);
    obj->SetOriginX(-3);
    EXPECT_EQ(obj->FOriginX, 0);
    obj->SetOriginY(9);
    EXPECT_EQ(obj->FOriginY, 3);
    obj->SetFlipX(0);
    EXPECT_EQ(obj->FFlipX, -1);
    obj->SetFlipX(5);
    EXPECT_EQ(obj->FFlipX, 1);
    // SetWidth does not refresh the cached rectangle; SetSize does.
    obj->SetWidth(30);
    EXPECT_EQ(obj->FLocalRect.Right, 10);
    obj->SetSize(30, 8);
    EXPECT_EQ(obj->FLocalRect.Right, 30);
    // A negative width is stored as 0.
    obj->SetWidth(-4);
    EXPECT_EQ(obj->Width(), 0);
    // A locked object does not scroll.
    obj->ChangePosition({5, 5});
    EXPECT_EQ(obj->XPos(), 5);
    obj->FLocked = true;
    obj->ChangePosition({5, 5});
    EXPECT_EQ(obj->XPos(), 5);
}

// Clean on an object with no picture leaves the focus and the pressed state alone.
TEST_F(ObjEvents, CleanWithoutAPictureKeepsFocusAndPress)
{
    TTestKind* obj = Add(QStringLiteral("ball"));
    obj->SetFocus();
    obj->FLeftDown = true;
    obj->Clean();
    EXPECT_EQ(scene.FocusedObj(), obj);
    EXPECT_TRUE(obj->FLeftDown);
}

// Collide is on, but with no target object moving runs no Collide script.
TEST_F(ObjEvents, WithNegCollideAndNoTargetNothingCollides)
{
    TTestKind* obj = Add(QStringLiteral("ball"));
    Script(obj, TVXEventSlot::Collide, QStringLiteral("hit"));
    obj->FCollide = true;
    obj->SetXPos(10);
    obj->SetXPos(20);
    EXPECT_TRUE(runner.Runs.empty());
}

} // namespace mirelo

namespace mirelo {

// A script that renames its own text and empties its slot while it runs still ends with the list
// it started with intact; the slot is empty afterwards.
TEST_F(ObjEvents, AScriptThatReplacesItsOwnListKeepsRunning)
{
    TTestKind* obj = Add(QStringLiteral("ball"));
    Script(obj, TVXEventSlot::Click, QStringLiteral("ball.X := 1"));
    runner.OnRun = [&](TVXScene&, const TRecordingRunner::TRun&) {
        obj->RenameMacros(QStringLiteral("ball"), QStringLiteral("pear"));
        obj->SetEventMacro(int32_t(TVXEventSlot::Click), nullptr);
    };
    obj->DoOnClick();
    ASSERT_EQ(runner.Runs.size(), 1u);
    EXPECT_EQ(runner.Runs[0].TextAfterRun, u"ball.X := 1");
    EXPECT_EQ(obj->EventMacro(int32_t(TVXEventSlot::Click)), nullptr);
}

// Children linked in a loop, one of them to itself: moving a still returns, b follows to x 5, and
// a's x stays finite.
TEST_F(ObjEvents, AParentLinkLoopDoesNotMoveForever)
{
    TTestKind* a = Add(QStringLiteral("a"));
    TTestKind* b = Add(QStringLiteral("b"));
    a->FChildren.push_back(b);
    b->FChildren.push_back(a);
    a->FChildren.push_back(a); // itself, too
    a->SetXPos(5);
    EXPECT_EQ(b->XPos(), 5);
    EXPECT_TRUE(std::isfinite(a->XPos()));
}

} // namespace mirelo

namespace mirelo {

// The object's name is added when it contains the asked text or the asked text contains it,
// ignoring case; "cat" matches neither way, so two items are added.
TEST_F(ObjEvents, NameLists)
{
    TTestKind* obj = Add(QStringLiteral("Ball"));
    TDataStringList list;
    obj->GetObjNamesToList(QStringLiteral("bigball"), list); // the asked name contains the object's
    obj->GetObjNamesToList(QStringLiteral("al"), list);      // the object's name contains the asked one
    obj->GetObjNamesToList(QStringLiteral("cat"), list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItems(0), u"Ball");
    EXPECT_EQ(list.GetData(0), 200);
}

} // namespace mirelo
