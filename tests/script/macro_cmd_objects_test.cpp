// The object commands: flags, motion, z-order, clones and deletion, calls of
// event scripts, host events and variable handles, run as script lines
// against scenes built in code.

#include "engine/kind_services.h"
#include "engine/property_codes.h"
#include "engine/vx_animation.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_path.h"
#include "engine/vx_factory.h"
#include "engine/vx_scene.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "script/handle_table.h"
#include "script/macro_list.h"
#include "script/macro_runner.h"
#include "script/scene_script_state.h"
#include "script/script_variables.h"

#include <QDir>
#include <QStringList>

#include <gtest/gtest.h>

namespace mirelo {
namespace {

// A kind code no real kind uses, for cloning test objects.
constexpr uint8_t kTestKind = 254;

// Counts the visibility and activity changes it is asked for.
class TRecObj : public TVXObjBase {
public:
    // Counts every call the scene makes and then forwards it. The visibility table expects zero
    // calls when the state already matches, so the count shows whether a command actually changed
    // anything.
    void SetVisible(bool value) override
    {
        ++VisibleCalls;
        // Forwarding to the base keeps the real state moving, so Visible() reads back the new
        // value.
        TVXObjBase::SetVisible(value);
    }
    // Counts in the same way for activity, and forwards so Active() reflects the command.
    void SetActive(bool value) override
    {
        ++ActiveCalls;
        TVXObjBase::SetActive(value);
    }
    // The test resets both counters before each case, so they hold the calls of a single script
    // run.
    int VisibleCalls = 0;
    int ActiveCalls = 0;
};

// Fake sprite kind that writes each movement, frame-range and reset call as a text line into a
// shared list. Tests compare the exact sequence of calls.
class TFakeSprite : public TVXObjBase, public IVXSpriteKind {
public:
    // Holds a reference to the caller's list, so that list must outlive the sprite.
    explicit TFakeSprite(QStringList& log)
        : FLog(log)
    {
    }
    void MoveTo(float x, float y) override { FLog << QStringLiteral("MoveTo %1 %2").arg(x).arg(y); }
    void PathTo(float x, float y) override { FLog << QStringLiteral("PathTo %1 %2").arg(x).arg(y); }
    void SetPlayFrom(int32_t v) override { FLog << QStringLiteral("From %1").arg(v); }
    void SetPlayTo(int32_t v) override { FLog << QStringLiteral("To %1").arg(v); }
    // The current frame is fixed at 3, so only SourceFrame varies between cases.
    int32_t CurrentFrame() const override { return 3; }
    // With Source set to 10, PlayFramesEx 2, 4 leads to frames 11 and 13 in the log. With Source
    // left at 0, PlayFrames asks for the given frames directly.
    int32_t SourceFrame() const override { return Source; }
    void Reset() override { FLog << QStringLiteral("Reset"); }
    int32_t Source = 0;

private:
    QStringList& FLog;
};

// Fake path mover whose path is the public Points list. PathTo and Clear do nothing, so only the
// points matter to PathFrom.
class TFakeMover : public TVXObjBase, public IVXPathMoverKind {
public:
    void PathTo(float, float) override {}
    void Clear() override {}
    const TPathItemList* PathPoints() const override { return &Points; }
    TPathItemList Points;
};

class MacroObjects : public ::testing::Test {
protected:
    // Builds a scene that may run code, uses the default runner and sends each log line into FLog.
    // It then adds Ball, Box and Cat in that order, which the z-order table relies on as its
    // starting order.
    MacroObjects()
    {
        FScene.EnableExecuteCode = true;
        FScene.SetScriptRunner(&DefaultMacroRunner());
        // The nesting-cap test reads the last line captured here.
        FScene.OnLog = [this](TObject*, const QString& line) { FLog << line; };
        FBall = Add<TRecObj>(QStringLiteral("Ball"));
        FBox = Add<TRecObj>(QStringLiteral("Box"));
        FCat = Add<TRecObj>(QStringLiteral("Cat"));
    }

    // Builds a T from the forwarded arguments, names it and hands ownership to the scene. The
    // returned pointer stays valid only while the scene keeps the object.
    template<typename T, typename... A>
    T* Add(const QString& name, A&&... args)
    {
        auto obj = std::make_unique<T>(std::forward<A>(args)...);
        obj->SetObjName(name);
        return static_cast<T*>(FScene.AddObject(std::move(obj)));
    }
    // The self argument is what THIS resolves to inside the script. It defaults to none.
    void Run(const QString& text, TVXObjBase* self = nullptr) { ExecuteMacroText(FScene, self, text); }
    // Gives an object an event script (bound to the scene for that object).
    void SetScript(TVXObjBase* obj, TVXEventSlot slot, const QString& text)
    {
        // Parses, then analyzes against the scene with obj as the owner so that names resolve.
        // ASSERT_TRUE returns early from this void helper on a parse failure, leaving the slot
        // untouched.
        std::unique_ptr<TMacroList> list = DefaultMacroRunner().ParseMacroText(text, false);
        ASSERT_TRUE(list);
        DefaultMacroRunner().AnalyzeMacroList(&FScene, obj, *list);
        // The object takes over the list for that slot. Setting the slot to nullptr later removes
        // the script again.
        obj->SetEventMacro(int32_t(slot), std::move(list));
    }
    // Object names in the scene's list order: MoveFront Ball yields Ball last, so the last name is
    // the front-most object.
    QStringList Names() const
    {
        QStringList names;
        for (const auto& obj : FScene.Objects())
            names << obj->ObjName();
        return names;
    }

    TVXScene FScene;
    TRecObj* FBall = nullptr;
    TRecObj* FBox = nullptr;
    TRecObj* FCat = nullptr;
    QStringList FLog;
};

TEST_F(MacroObjects, VisibilityAndActivityChangeOnlyWhenNeeded)
{
    // Each case gives the starting visibility and activity, the states expected afterwards, and
    // how many setter calls the command should cause.
    const struct {
        const char* Text;
        bool Visible0, Active0;
        bool Visible, Active;
        int VisibleCalls, ActiveCalls;
    } cases[] = {
        {"Show Ball", true, true, true, true, 0, 0},
        {"Show Ball", false, true, true, true, 1, 0},
        {"Hide Ball", true, true, false, true, 1, 0},
        {"Hide Ball", false, true, false, true, 0, 0},
        {"SwapVisible Ball", true, true, false, true, 1, 0},
        {"SwapVisible Ball", false, true, true, true, 1, 0},
        {"Active Ball", true, true, true, true, 0, 0},
        {"Active Ball", true, false, true, true, 0, 1},
        {"Deactive Ball", true, true, true, false, 0, 1},
        {"Deactive Ball", true, false, true, false, 0, 0},
        {"SwapActive Ball", true, false, true, true, 0, 1},
        {"ShowAndActive Ball", false, false, true, true, 1, 1},
        {"ShowAndActive Ball", true, true, true, true, 0, 1},
        {"Die Ball", true, true, false, true, 1, 0},
        {"Hide NoSuch", true, true, true, true, 0, 0},
        {"Hide THIS", true, true, false, true, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // Writing the fields directly bypasses the counting overrides, so setting up a case adds
        // no calls.
        FBall->FEnabled = c.Visible0;
        FBall->FActive = c.Active0;
        FBall->VisibleCalls = FBall->ActiveCalls = 0;
        // Ball is passed as the caller, which makes the case with THIS hit Ball. The case with an
        // unknown name changes nothing and calls nothing.
        Run(QString::fromUtf8(c.Text), FBall);
        EXPECT_EQ(FBall->Visible(), c.Visible);
        EXPECT_EQ(FBall->Active(), c.Active);
        EXPECT_EQ(FBall->VisibleCalls, c.VisibleCalls);
        EXPECT_EQ(FBall->ActiveCalls, c.ActiveCalls);
    }
}

TEST_F(MacroObjects, FlagCommands)
{
    Run(QStringLiteral("MakeFloat Ball 1"));
    EXPECT_TRUE(FBall->FFloatWhenClick);
    EXPECT_FALSE(FBall->FIgnoreClick);
    // With ignore-click set, SwapFloat turns floating off and ignore-click on. The next swap
    // reverses both, so the two flags always end up opposite.
    FBall->FIgnoreClick = true;
    Run(QStringLiteral("SwapFloat Ball"));
    EXPECT_FALSE(FBall->FFloatWhenClick);
    EXPECT_TRUE(FBall->FIgnoreClick);
    Run(QStringLiteral("SwapFloat Ball"));
    EXPECT_TRUE(FBall->FFloatWhenClick);
    EXPECT_FALSE(FBall->FIgnoreClick);

    // A zero parameter disables each event. SwapCollide flips FCollide, so here it becomes true.
    Run(QStringLiteral("EnableEndEvent Ball 0\nEnableOnClick Ball 0\nEnableCollide Ball 0\nSwapCollide Ball"));
    EXPECT_FALSE(FBall->EnableEndEvent);
    EXPECT_FALSE(FBall->EnableClickEvent);
    EXPECT_FALSE(FBall->EnableCollideEvent);
    EXPECT_TRUE(FBall->FCollide);
    // Any nonzero parameter enables, including -1 and 0.5. The second SwapCollide flips FCollide
    // back to false.
    Run(QStringLiteral("EnableEndEvent Ball 2\nEnableOnClick Ball -1\nEnableCollide Ball 0.5\nSwapCollide Ball"));
    EXPECT_TRUE(FBall->EnableEndEvent);
    EXPECT_TRUE(FBall->EnableClickEvent);
    EXPECT_TRUE(FBall->EnableCollideEvent);
    EXPECT_FALSE(FBall->FCollide);

    // Float picks the object up at its centre as the capture object.
    FBox->SetSize(40, 20);
    // Box does not float yet, so Float captures nothing.
    Run(QStringLiteral("Float Box"));
    EXPECT_FALSE(FScene.CaptureMouseObj);
    // Once floating, Float makes Box the capture object with the left button down. It grips Box at
    // half its 40 by 20 size, which gives the offset 20, 10.
    Run(QStringLiteral("MakeFloat Box 1\nFloat Box"));
    EXPECT_EQ(FScene.CaptureMouseObj.Get(), FBox);
    EXPECT_TRUE(FBox->FLeftDown);
    EXPECT_EQ(FBox->FOx, 20);
    EXPECT_EQ(FBox->FOy, 10);

    Run(QStringLiteral("SetFocus Cat"));
    EXPECT_EQ(FScene.FocusedObj(), FCat);
    // An unknown name clears the focus rather than keeping Cat.
    Run(QStringLiteral("SetFocus NoSuch"));
    EXPECT_EQ(FScene.FocusedObj(), nullptr);
}

TEST_F(MacroObjects, PositionFramesAndPaths)
{
    // Parameters are expressions: 10 + 2.5 gives 12.5.
    Run(QStringLiteral("SetXPos Ball 10 + 2.5\nSetYPos Ball -4"));
    EXPECT_FLOAT_EQ(FBall->XPos(), 12.5f);
    EXPECT_FLOAT_EQ(FBall->YPos(), -4.0f);

    QStringList calls;
    TFakeSprite* sprite = Add<TFakeSprite>(QStringLiteral("Spr"), calls);
    // Frame numbers are rounded (2.4 to 2, 5.6 to 6) and followed by a reset, in that order.
    Run(QStringLiteral("PlayFrames Spr 2.4, 5.6"));
    EXPECT_EQ(calls, (QStringList{"From 2", "To 6", "Reset"}));
    calls.clear();
    sprite->Source = 10;
    Run(QStringLiteral("PlayFramesEx Spr 2, 4"));
    EXPECT_EQ(calls, (QStringList{"From 11", "To 13", "Reset"}));
    calls.clear();
    // On a sprite, PathTo reaches the kind and also moves the scene pen to the same point.
    Run(QStringLiteral("PathTo Spr 30, 40"));
    EXPECT_EQ(calls, (QStringList{"PathTo 30 40"}));
    EXPECT_EQ(FScene.GraphX, 30);
    EXPECT_EQ(FScene.GraphY, 40);
    // A plain object does not move, but the pen does.
    Run(QStringLiteral("PathTo Ball 7, 8"));
    EXPECT_FLOAT_EQ(FBall->XPos(), 12.5f);
    EXPECT_EQ(FScene.GraphX, 7);

    // PathFrom copies a mover's points, shifted to start on the target.
    TFakeMover* mover = Add<TFakeMover>(QStringLiteral("Mover"));
    // The mover's points are (100, 100) and (110, 105). Shifted so that the first lands on Box at
    // (0, 0), they become (0, 0) and (10, 5). The trailing 1 leaves rotating enabled.
    mover->Points.Add(TPathItem::Create(100, 100, 0));
    mover->Points.Add(TPathItem::Create(110, 105, 90));
    Run(QStringLiteral("SetXPos Box 0\nSetYPos Box 0\nPathFrom Box Mover, 1"));
    const TPathItemList& path = FBox->PathObject().Path();
    ASSERT_EQ(path.Count(), 2);
    EXPECT_EQ(path.GetItem(0)->X, 0);
    EXPECT_EQ(path.GetItem(1)->X, 10);
    EXPECT_EQ(path.GetItem(1)->Y, 5);
    EXPECT_TRUE(FBox->PathObject().EnableRotating);
    // Not a mover: no points are taken.
    Run(QStringLiteral("PathFrom Box Ball, 0"));
    EXPECT_EQ(FBox->PathObject().Path().Count(), 2);
}

TEST_F(MacroObjects, ZOrderMovesWaitForTheActionPass)
{
    // A worked case: MoveBelow Ball Box lowers Box from the middle to the bottom, giving
    // Box,Ball,Cat. Lifting Cat, which is already on top, or lowering Ball, which is already at
    // the bottom, leaves the order as it was. An unknown name also leaves it unchanged.
    const struct {
        const char* Text;
        const char* Order;
    } cases[] = {
        {"MoveFront Ball", "Box,Cat,Ball"},
        {"MoveBack Cat", "Cat,Ball,Box"},
        // The queued move lifts (or lowers) the parameter's object by one
        // place within the target's list.
        {"MoveAbove Cat Box", "Ball,Cat,Box"},
        {"MoveBelow Ball Box", "Box,Ball,Cat"},
        {"MoveAbove Ball Cat", "Ball,Box,Cat"},
        {"MoveBelow Cat Ball", "Ball,Box,Cat"},
        {"MoveAbove Ball NoSuch", "Ball,Box,Cat"},
        {"MoveFront NoSuch", "Ball,Box,Cat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // Back to Ball, Box, Cat.
        FScene.SendToBack(FCat);
        FScene.SendToBack(FBox);
        FScene.SendToBack(FBall);
        ASSERT_EQ(Names().join(u','), QStringLiteral("Ball,Box,Cat"));
        Run(QString::fromUtf8(c.Text));
        // The command only queues the move, so the order is unchanged until the queued moves are
        // performed.
        EXPECT_EQ(Names().join(u','), QStringLiteral("Ball,Box,Cat"));
        FScene.PerformQueuedMoves();
        EXPECT_EQ(Names().join(u','), QString::fromUtf8(c.Order));
    }
}

TEST_F(MacroObjects, CloneDeleteAndCurrent)
{
    // Registering a kind for the test code lets NewFrom build a TRecObj for Box, whose FStyle is
    // set to that code. The kind is unregistered right after, once the clone exists.
    VXKinds::Register(VXKinds::KindOf<TRecObj>(kTestKind, QStringLiteral("TRecObj")));
    FBox->FStyle = kTestKind;
    FBox->SetXPos(17);
    Run(QStringLiteral("NewFrom Box"));
    VXKinds::Unregister(kTestKind);
    // The clone is placed at index 2, right after Box, copies its x position of 17 and becomes the
    // current object.
    ASSERT_EQ(FScene.ObjectCount(), 4);
    TVXObjBase* clone = FScene.GetObject(2);
    EXPECT_NE(clone, FBox);
    EXPECT_NE(dynamic_cast<TRecObj*>(clone), nullptr);
    EXPECT_FLOAT_EQ(clone->XPos(), 17.0f);
    EXPECT_EQ(FScene.CurrentObj.Get(), clone);

    // While designing, NewFrom adds nothing, so the count stays at 4.
    FScene.Designing = true;
    Run(QStringLiteral("NewFrom Box"));
    FScene.Designing = false;
    EXPECT_EQ(FScene.ObjectCount(), 4);

    Run(QStringLiteral("SetCurrent Cat"));
    EXPECT_EQ(FScene.CurrentObj.Get(), FCat);
    // CURRENT resolves to the object chosen by SetCurrent.
    Run(QStringLiteral("Hide CURRENT"));
    EXPECT_FALSE(FCat->Visible());
    // An unknown name clears the current object.
    Run(QStringLiteral("SetCurrent NoSuch"));
    EXPECT_FALSE(FScene.CurrentObj);

    // Bury marks; the object goes at the next deletion step, and references
    // held by scripts then read as none.
    Run(QStringLiteral("@Value3 := Cat\nBury Cat"));
    EXPECT_EQ(FScene.ObjectCount(), 4);
    EXPECT_EQ(FScene.GlobalObject3.Get(), FCat);
    FScene.FreeMarkedObjects();
    EXPECT_EQ(FScene.ObjectCount(), 3);
    EXPECT_FALSE(FScene.GlobalObject3);
    // Every command on the freed reference does nothing: no object is added or removed, even after
    // the queued moves run.
    Run(QStringLiteral("Show @Value3\nHide @Value3\nMoveFront @Value3\nCallOnClick @Value3"));
    FScene.PerformQueuedMoves();
    EXPECT_EQ(FScene.ObjectCount(), 3);
}

TEST_F(MacroObjects, GlobalValueObjectIsATarget)
{
    FBox->FEnabled = false;
    // A global value holding an object works as a command target just like a name.
    Run(QStringLiteral("@Value3 := Box\nShow @Value3"));
    EXPECT_TRUE(FBox->Visible());
    Run(QStringLiteral("@Value1 := Ball\nSetXPos @Value1 9"));
    EXPECT_FLOAT_EQ(FBall->XPos(), 9.0f);
}

TEST_F(MacroObjects, CallsRunTheTargetsScriptWithTheCallersThis)
{
    const struct {
        const char* Command;
        TVXEventSlot Slot;
    } cases[] = {
        {"CallProc", TVXEventSlot::Proc},         {"CallOnClick", TVXEventSlot::Click},
        {"CallOnAction", TVXEventSlot::Action},   {"CallMouseDown", TVXEventSlot::MouseDown},
        {"CallMouseUp", TVXEventSlot::MouseUp},   {"CallDrop", TVXEventSlot::Drop},
        {"CallOnMove", TVXEventSlot::Move},       {"CallOnEnd", TVXEventSlot::End},
        {"CallOnCollide", TVXEventSlot::Collide}, {"CallOnSoundEnd", TVXEventSlot::SoundEnd},
        {"CallOnUser", TVXEventSlot::User},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Command);
        // Both objects are made visible again before each case, so every case starts from the same
        // state.
        FBall->FEnabled = true;
        FBox->FEnabled = true;
        SetScript(FBox, c.Slot, QStringLiteral("Hide THIS"));
        // The script runs in Box's slot, but its THIS is the caller Ball. So Ball hides and Box
        // stays visible.
        Run(QString::fromUtf8(c.Command) + QStringLiteral(" Box"), FBall);
        EXPECT_FALSE(FBall->Visible());
        EXPECT_TRUE(FBox->Visible());
        // Clearing the slot makes sure the next case runs only its own slot's script.
        FBox->SetEventMacro(int32_t(c.Slot), nullptr);
    }
    // A target without that script, or no target: nothing.
    Run(QStringLiteral("CallOnClick Cat\nCallOnClick NoSuch"), FBall);

    // The event variables come from the scene's event values.
    SetScript(FBox, TVXEventSlot::MouseDown, QStringLiteral("SetXPos THIS $MouseX"));
    // FEventValue1 is read as $MouseX inside the called script. THIS is the caller Cat, so Cat's x
    // position becomes 33.
    FScene.FEventValue1 = 33;
    Run(QStringLiteral("CallMouseDown Box"), FCat);
    EXPECT_FLOAT_EQ(FCat->XPos(), 33.0f);

    // A scene-level proc script is analyzed with no owner. CallMainProc runs it with the caller
    // Cat as THIS, so Cat hides.
    std::unique_ptr<TMacroList> main = DefaultMacroRunner().ParseMacroText(QStringLiteral("Hide THIS"), false);
    DefaultMacroRunner().AnalyzeMacroList(&FScene, nullptr, *main);
    FScene.SetSceneMacro(SceneMacro::OnProc, std::move(main));
    FCat->FEnabled = true;
    Run(QStringLiteral("CallMainProc NULL"), FCat);
    EXPECT_FALSE(FCat->Visible());
}

TEST_F(MacroObjects, CalledScriptThatBuriesItsObjectLeavesNoDanglingTarget)
{
    // The click script buries Box and then still names it on the next line.
    SetScript(FBox, TVXEventSlot::Click, QStringLiteral("Bury Box\nHide Box"));
    // Bury only marks Box, so both the called script and the outer SetXPos run while Box is still
    // in the scene (3 objects).
    Run(QStringLiteral("CallOnClick Box\nSetXPos Box 5"), FBall);
    EXPECT_EQ(FScene.ObjectCount(), 3);
    FScene.FreeMarkedObjects();
    EXPECT_EQ(FScene.ObjectCount(), 2);
    // After the deletion step Box is gone (2 objects). Both lines naming it then do nothing, and
    // the test passes if the run does not fail.
    Run(QStringLiteral("CallOnClick Box\nHide Box"), FBall);
}

TEST_F(MacroObjects, ACallOfItselfStopsAtTheNestingCap)
{
    // The click script adds one to Ball's x position and calls itself again, so it repeats until
    // the runner's nesting cap stops it.
    SetScript(FBox, TVXEventSlot::Click, QStringLiteral("SetXPos Ball Ball.XPos + 1\nCallOnClick Box"));
    Run(QStringLiteral("CallOnClick Box"), FBall);
    ASSERT_FALSE(FLog.isEmpty());
    EXPECT_TRUE(FLog.last().contains(QStringLiteral("nested deeper")));
    // Ball starts at 0, so an x position above 1 shows the script ran at least twice before the
    // cap.
    EXPECT_GT(FBall->XPos(), 1.0f);
}

TEST_F(MacroObjects, EventsReachTheHost)
{
    QStringList seen;
    // No handlers are set yet, so these events reach nobody, and the run must still go through
    // without them.
    Run(QStringLiteral("RaiseEvent Ball 1, 2\nRaiseString Ball 3, \"x\"\nRaiseError NULL 4, \"y\""));
    FScene.OnUserEvent = [&](TObject* sender, TVXObjBase* obj, int32_t a, int32_t b) {
        seen << QStringLiteral("user %1 %2 %3 %4").arg(sender == &FScene).arg(obj ? obj->ObjName() : "-").arg(a).arg(b);
    };
    FScene.OnStringEvent = [&](TObject* sender, TVXObjBase* obj, int32_t a, const QString& text) {
        seen << QStringLiteral("string %1 %2 %3 %4")
                    .arg(sender == &FScene)
                    .arg(obj ? obj->ObjName() : "-")
                    .arg(a)
                    .arg(text);
    };
    FScene.OnError = [&](TObject* sender, int32_t code, const QString& text) {
        seen << QStringLiteral("error %1 %2 %3").arg(sender == &FScene).arg(code).arg(text);
    };
    // 1.6 arrives as 2 and a NULL target arrives as no object (shown as a dash). The texts "a" +
    // "b" join to "ab". Every handler receives the scene as its sender.
    Run(QStringLiteral("RaiseEvent Ball 1.6, 2\nRaiseEvent NULL -1, 0\nRaiseString Box 3, \"a\" + \"b\"\n"
                       "RaiseError NULL 4, \"bad\""));
    EXPECT_EQ(seen, (QStringList{"user 1 Ball 2 2", "user 1 - -1 0", "string 1 Box 3 ab", "error 1 4 bad"}));
    // A second pass whose text parameter gives a number sends an empty text.
    seen.clear();
    // On the first pass IIF gives "one". On the second it gives the number 2, which sends an empty
    // text rather than the older one.
    Run(QStringLiteral("For $i = 1 to 2\nRaiseString Ball 5, IIF($i = 1, \"one\", 2)\nEndFor"));
    EXPECT_EQ(seen, (QStringList{"string 1 Ball 5 one", "string 1 Ball 5 "}));
}

TEST_F(MacroObjects, ArrayAndDataHandlesOfVariables)
{
    // The handles live in the scene's script state, the same table the script commands use.
    TVXObjectManager& handles = TSceneScriptState::Of(FScene).ObjectManager();
    const int32_t bytes = handles.NewByteArray(4);
    const int32_t data = handles.AddDataFromBuffer(QByteArray("abc"));
    ASSERT_GT(bytes, 0);
    ASSERT_GT(data, 0);
    // A byte array keeps only the low byte, so 300 becomes 44. The index 2.6 becomes 3 and the
    // value 7.4 becomes 7.
    Run(QStringLiteral("$a := %1\nSetArray $a 1, 300\nSetArray $a 2.6, 7.4\nSetArray $a 9, 1").arg(bytes));
    EXPECT_EQ(handles.GetArrayValue(bytes, 1), 300 & 0xFF);
    EXPECT_EQ(handles.GetArrayValue(bytes, 3), 7);

    // A variable holding text, or no variable target: nothing.
    Run(QStringLiteral("$s := \"%1\"\nFreeArray $s\nFreeArray Ball\nFreeData $s").arg(bytes));
    // The array still has its length of 4, so none of the three lines freed it.
    EXPECT_EQ(handles.GetArrayLength(bytes), 4);
    // The wrong kind of handle: nothing.
    Run(QStringLiteral("$a := %1\nFreeData $a").arg(bytes));
    EXPECT_EQ(handles.GetArrayLength(bytes), 4);
    // Numeric variables holding the right kinds of handle free them. The array length then reads
    // -1 and the data lookup gives null.
    Run(QStringLiteral("$a := %1\nFreeArray $a\n$d := %2\nFreeData $d").arg(bytes).arg(data));
    EXPECT_EQ(handles.GetArrayLength(bytes), -1);
    EXPECT_EQ(handles.GetData(data), nullptr);
}

TEST_F(MacroObjects, TurnAnimationSwitchesByNameOrAll)
{
    ASSERT_TRUE(FBall->AddAnimationFromText(QStringLiteral("one;Opacity;0")));
    ASSERT_TRUE(FBall->AddAnimationFromText(QStringLiteral("two;Opacity;0")));
    // Names are matched without regard to case, so "TWO" turns on only the animation named two.
    Run(QStringLiteral("TurnAnimation Ball \"TWO\", 1"));
    EXPECT_FALSE(FBall->AnimationOfName(QStringLiteral("one"))->Active());
    EXPECT_TRUE(FBall->AnimationOfName(QStringLiteral("two"))->Active());
    // An empty name applies to all animations of the object.
    Run(QStringLiteral("TurnAnimation Ball \"\", 1"));
    EXPECT_TRUE(FBall->AnimationOfName(QStringLiteral("one"))->Active());
    // An empty name with 0 turns all of them off. An unknown target changes nothing, so one stays
    // off.
    Run(QStringLiteral("TurnAnimation Ball \"\", 0\nTurnAnimation NoSuch \"one\", 1"));
    EXPECT_FALSE(FBall->AnimationOfName(QStringLiteral("one"))->Active());
    EXPECT_FALSE(FBall->AnimationOfName(QStringLiteral("two"))->Active());
}

TEST_F(MacroObjects, ScenePathGoesThroughTheSceneWhichRefusesEscapes)
{
    platform::TTempFolder folder;
    ASSERT_TRUE(folder.Valid());
    ASSERT_TRUE(QDir(folder.Path()).mkdir(QStringLiteral("lesson")));
    // The test saves the old content roots and restores them at the end, so later tests see the
    // same roots.
    const QStringList oldRoots = platform::ContentRoots();
    platform::SetContentRoots({folder.Path()});
    FScene.DataPath = folder.Path() + u'/';
    FScene.ScenePath = QStringLiteral("keep/");
    // A path leaving the folder and a folder that does not exist are both refused, so ScenePath
    // keeps "keep/".
    Run(QStringLiteral("@ScenePath := \"../outside\"\n@ScenePath := \"missing\""));
    EXPECT_EQ(FScene.ScenePath, QStringLiteral("keep/"));
    // An existing folder under DataPath is accepted and stored as its full path with a trailing
    // slash.
    Run(QStringLiteral("@ScenePath := \"lesson\""));
    EXPECT_EQ(FScene.ScenePath, folder.FilePath(QStringLiteral("lesson/")));
    platform::SetContentRoots(oldRoots);
}

TEST_F(MacroObjects, SetDibOutsideThePictureListShowsNone)
{
    // No picture entries: the object shows none.
    Run(QStringLiteral("SetDib Ball 3"));
    // The scene has no pictures, so index 3 leaves the object with ID -1 and no picture.
    EXPECT_EQ(FBall->ID(), -1);
    EXPECT_EQ(FBall->DibObject(), nullptr);
}

} // namespace
} // namespace mirelo
