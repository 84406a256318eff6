// Paths and animations acting on scene objects: positions, events and the
// scroll offset, through a recording script runner.

#include "engine/property_codes.h"
#include "engine/script_runner.h"
#include "engine/vx_animation.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_obj_events.h"
#include "engine/vx_path.h"
#include "engine/vx_scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace mirelo {
namespace {

// Record of one script run: the style passed to Execute plus the scene's three event values and
// event string, copied at the moment of the call so that later events cannot overwrite what the
// test reads.
struct TRun {
    int32_t style;
    double value1, value2, value3;
    QString text;
};

// Script runner that executes nothing: each Execute appends a TRun to Runs and then calls OnRun,
// if one is set, so a test can act from inside a running script, for example by clearing
// animations.
class TRecordingRunner final : public TScriptRunner {
public:
    // An empty text parses to no list at all, so an empty script leaves its slot without a macro;
    // any other text is wrapped unchanged.
    std::unique_ptr<TMacroList> ParseMacroText(const QString& text, bool) override
    {
        return text.isEmpty() ? nullptr : std::make_unique<TMacroList>(text);
    }
    void AnalyzeMacroList(TVXScene*, TVXObjBase*, TMacroList&) override {}
    // Reads the event values from the object's parent scene, so the object must already belong to
    // a scene when an event reaches here.
    void Execute(TMacroList&, TVXObjBase* obj, int32_t style) override
    {
        TVXScene* scene = obj->Parent();
        // The record is pushed before OnRun runs, so whatever OnRun changes in the scene does not
        // show in this run's own values.
        Runs.push_back({ style, scene->FEventValue1, scene->FEventValue2, scene->FEventValue3, scene->FEventString });
        if (OnRun)
            OnRun(obj, style);
    }
    std::vector<TRun> Runs;
    std::function<void(TVXObjBase*, int32_t)> OnRun;

    // Number of recorded runs with the given style, such as ecMove or ecAnimationEnd; zero when
    // nothing ran.
    int32_t Count(int32_t style) const
    {
        int32_t n = 0;
        for (const TRun& run : Runs)
            n += run.style == style ? 1 : 0;
        return n;
    }
};

// A test kind that records the values written through SetValue and keeps the
// angle the base does not hold.
class TTestObj : public TVXObjBase {
public:
    // Each call is recorded as a (code, number) pair before the base handles it, so a test sees
    // the sequence of values an animation or path wrote, frame by frame.
    void SetValue(uint16_t code, double number, const QString& text, TVXObjBase* object) override
    {
        Written.push_back({ code, number });
        if (code == pcAngle)
            Angle = float(number);
        TVXObjBase::SetValue(code, number, text, object);
    }
    std::vector<std::pair<uint16_t, double>> Written;
    float Angle = 0;
};

// Each test gets a scene wired to the recording runner, with one TTestObj in it that has Move and
// AnimationEnd scripts, so those two events show up as runs.
struct TSceneFixture : testing::Test {
    TVXScene scene;
    TRecordingRunner runner;
    // Points into the scene's own object list; it stays valid for as long as the fixture's scene
    // lives.
    TTestObj* obj = nullptr;

    void SetUp() override
    {
        // The runner is attached before any event can be raised, so no event of the test is
        // missed.
        scene.SetScriptRunner(&runner);
        // The cast holds because the object just added is a TTestObj; AddObject returns the
        // pointer the scene keeps.
        obj = static_cast<TTestObj*>(scene.AddObject(std::make_unique<TTestObj>()));
        // Non-empty texts, so ParseMacroText gives real lists and these two slots reach Execute.
        obj->SetEventMacro(int32_t(TVXEventSlot::Move), std::make_unique<TMacroList>(QStringLiteral("move")));
        obj->SetEventMacro(
            int32_t(TVXEventSlot::AnimationEnd), std::make_unique<TMacroList>(QStringLiteral("ended")));
    }
};

using PathObject = TSceneFixture;

TEST_F(PathObject, SteppingToTheEndStopsOnTheLastPointWithOneMoveEvent)
{
    // Scroll offset of (-100, -10): path points are stored on the object with it added, so point i
    // lands at x = i - 100.
    scene.PositionX = -100;
    scene.PositionY = -10;
    TVXPathObject path;
    // From x 0 to 3 in steps of 1, the last point sits at 3, which shows later as x -97.
    path.CreateLinear(0, 0, 3, 0, 1);
    // With EnableRotating on, every step writes the angle through SetValue, which TTestObj keeps
    // in Angle.
    path.SetAngle(90);
    path.EnableRotating = true;
    path.StartPathMoving(*obj);
    EXPECT_TRUE(obj->FPathMoving);
    EXPECT_EQ(obj->XPos(), -100.0f);
    EXPECT_EQ(obj->YPos(), -10.0f);
    // Starting places the object on point 0, which raises a Move of its own; clearing keeps only
    // the end-of-path Move for the checks below.
    runner.Runs.clear(); // placing on point 0 is a move of its own

    // Steps 1 and 2 put the object at x -99 and -98 without raising any event.
    for (int32_t i = 1; i <= 2; ++i) {
        path.PathStep(*obj);
        EXPECT_EQ(obj->XPos(), float(i) - 100) << "stored directly, with the scroll offset";
        EXPECT_EQ(obj->Angle, 90.0f);
        EXPECT_TRUE(obj->FPathMoving);
    }
    EXPECT_TRUE(runner.Runs.empty()) << "intermediate steps run no Move event";
    // The third step reaches the last point (x -97); moving stays on, and stopping takes one more
    // step.
    path.PathStep(*obj); // on the last point
    EXPECT_TRUE(obj->FPathMoving);
    // The fourth step finds no point left: moving turns off, the path is emptied (MaxPoint 0) and
    // exactly one Move runs, with 1 in EventValue3.
    path.PathStep(*obj);
    EXPECT_FALSE(obj->FPathMoving);
    EXPECT_EQ(obj->XPos(), -97.0f);
    EXPECT_EQ(path.MaxPoint(), 0);
    ASSERT_EQ(runner.Runs.size(), 1u);
    EXPECT_EQ(runner.Runs[0].style, ecMove);
    EXPECT_EQ(runner.Runs[0].value1, 0);
    EXPECT_EQ(runner.Runs[0].value3, 1) << "path ended";
}

// A locked object takes the path point as it is: point 1 at x 6 stays 6 rather than 6 - 100.
TEST_F(PathObject, LockedObjectsIgnoreTheScroll)
{
    scene.PositionX = -100;
    obj->FLocked = true;
    TVXPathObject path;
    path.CreateLinear(5, 5, 6, 5, 1);
    path.StartPathMoving(*obj);
    path.PathStep(*obj);
    EXPECT_EQ(obj->XPos(), 6.0f);
}

// Once the points are gone while moving is still on, the next step stops the object where it
// stands (x 1, reached by the first step) and, unlike a normal path end, raises no Move.
TEST_F(PathObject, AMovingObjectWhosePathWasEmptiedStopsInPlace)
{
    TVXPathObject path;
    path.CreateLinear(0, 0, 5, 0, 1);
    path.StartPathMoving(*obj);
    path.PathStep(*obj);
    runner.Runs.clear();
    path.CreateFromPathMover(nullptr, TPointF {}); // clears the path, moving stays on
    ASSERT_TRUE(obj->FPathMoving);
    path.PathStep(*obj);
    EXPECT_FALSE(obj->FPathMoving);
    EXPECT_EQ(obj->XPos(), 1.0f);
    EXPECT_TRUE(runner.Runs.empty());
}

// On an empty path neither way of starting turns moving on.
TEST_F(PathObject, SwitchingMovingOnNeedsPoints)
{
    TVXPathObject path;
    path.SetPathMoving(*obj, true);
    EXPECT_FALSE(obj->FPathMoving);
    path.StartPathMoving(*obj);
    EXPECT_FALSE(obj->FPathMoving);

    path.CreateLinear(0, 0, 2, 0, 1);
    // An index past the end is clamped onto the last point when moving is switched on: 2 for a
    // path with points at 0, 1 and 2.
    path.SetIndex(9);
    path.SetPathMoving(*obj, true);
    EXPECT_TRUE(obj->FPathMoving);
    EXPECT_EQ(path.Index(), 2) << "clamped onto the path";
    // Switching moving off also empties the path.
    path.SetPathMoving(*obj, false);
    EXPECT_FALSE(obj->FPathMoving);
    EXPECT_EQ(path.MaxPoint(), 0);
}

// Each row gives the asked index, the index it is clamped to, the resulting x (index plus the
// scroll offset of -10) and how many Move runs the jump raises.
TEST_F(PathObject, SetPathIndexJumpsWithOneMove)
{
    scene.PositionX = -10;
    TVXPathObject path;
    path.CreateLinear(0, 0, 4, 0, 1);
    const struct {
        int32_t asked;
        int32_t index;
        float x;
        int32_t moves;
    } steps[] = {
        { 2, 2, -8, 1 },
        { 2, 2, -8, 0 }, // the same index: nothing
        { 99, 4, -6, 1 },
        { -5, 0, -10, 1 },
    };
    // Runs are cleared per row, so each count covers only that jump: asking again for the current
    // index raises nothing, while clamped jumps (99 to 4, -5 to 0) raise one Move each.
    for (const auto& step : steps) {
        runner.Runs.clear();
        path.SetPathIndex(*obj, step.asked);
        EXPECT_EQ(path.Index(), step.index) << step.asked;
        EXPECT_EQ(obj->XPos(), step.x) << step.asked;
        EXPECT_EQ(runner.Count(ecMove), step.moves) << step.asked;
    }
    // On an empty path the index becomes -1 and the object is put at the origin with the offset
    // added.
    path.Clear();
    path.SetPathIndex(*obj, 3);
    EXPECT_EQ(path.Index(), -1);
    EXPECT_EQ(obj->XPos(), -10.0f) << "the origin plus the scroll offset";
}

// PathFrom replaces the nine-step linear path with the mover's two points, shifted so that the
// first one lands on the object.
TEST_F(PathObject, PathFromAMoverStartsOnTheObject)
{
    scene.PositionX = -50;
    // With the offset at -50, the unscrolled start is x 20 - (-50) = 70 and y 30 - 0 = 30, which
    // is why the first item reads (70, 30).
    obj->SetPosition(20, 30);
    TPathItemList mover;
    mover.Add(TPathItem::Create(0, 0, 10));
    mover.Add(TPathItem::Create(5, 5, 20));
    TVXPathObject path;
    path.CreateLinear(0, 0, 9, 0, 1);
    // Moving is set on here only to show that PathFrom switches it off.
    obj->FPathMoving = true;
    // Passing true leaves EnableRotating on, which the next checks read.
    path.PathFrom(*obj, &mover, true);
    EXPECT_FALSE(obj->FPathMoving);
    EXPECT_TRUE(path.EnableRotating);
    EXPECT_EQ(path.Index(), 0);
    ASSERT_EQ(path.MaxPoint(), 2);
    // (20, 30) less the scroll offset is where the first point goes.
    EXPECT_EQ(path.Path().Items()[0], TPathItem::Create(70, 30, 10));
    EXPECT_EQ(path.Path().Items()[1], TPathItem::Create(75, 35, 20));
}

// Only a focused object with FKeysNeeded reports its moves through the scene's OnFocusedObjMoved.
TEST_F(PathObject, FocusedKeyObjectsReportTheirSteps)
{
    int32_t notices = 0;
    scene.OnFocusedObjMoved = [&](TVXScene*) { ++notices; };
    obj->FKeysNeeded = true;
    scene.SetFocus(obj);
    ASSERT_EQ(scene.FocusedObj(), obj);
    TVXPathObject path;
    path.CreateLinear(0, 0, 2, 0, 1);
    // Three points, one start and three steps, the last of which ends the path; the test expects
    // three notices in all.
    path.StartPathMoving(*obj);
    for (int32_t i = 0; i < 3; ++i)
        path.PathStep(*obj);
    EXPECT_EQ(notices, 2 + 1);
}

using Animator = TSceneFixture;

TEST_F(Animator, DataTextRoundTrips)
{
    // The list belongs to obj, which its animators write to.
    TVXAnimationList list(obj);
    TVXAnimator* a = list.AddAnimation();
    // A new animator is named "Nonamed" until data text sets a name.
    EXPECT_EQ(a->AnimationName(), QStringLiteral("Nonamed"));
    // Fields are separated by ';' and each one ends with it, including the last.
    a->SetDataString(QStringLiteral("fade;Opacity;1;0.00;100.00;0;30;0;0;0;0;"));
    EXPECT_EQ(a->GetDataString(), QStringLiteral("fade;Opacity;1;0.00;100.00;0;30;0;0;0;0;"));
    // The list text puts "Animation:" before each data string and ends each entry with '\r'.
    EXPECT_EQ(list.AnimationsToText(), QStringLiteral("Animation:fade;Opacity;1;0.00;100.00;0;30;0;0;0;0;\r"));
    // A comma counts as the decimal point when reading ("2,25" gives 2.25), and numbers are
    // written back with two decimals and a point.
    a->SetDataString(QStringLiteral("b;XPos;0;-1.5;2,25;1;7;1;1;2;10;"));
    EXPECT_EQ(a->GetDataString(), QStringLiteral("b;XPos;0;-1.50;2.25;1;7;1;1;2;10;"));
}

TEST_F(Animator, DataTextFieldsTable)
{
    // Pairs of text read with SetDataString and the text GetDataString writes back, showing the
    // default and the clamping of each field.
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        // Only the first three fields: the rest keep their defaults.
        { "move;XPos;1", "move;XPos;1;0.00;0.00;0;10;0;0;0;0;" },
        { "", "Nonamed;;0;0.00;0.00;0;10;0;0;0;0;" },
        // Duration below 5 raised; text that is no integer gives 10; indexes out of range ignored.
        { "a;b;;x;1;0;3;0;0;3;11;", "a;b;1;0.00;1.00;0;5;0;0;0;0;" },
        { "a;b;0;0;0;0;abc;0;0;1;9;", "a;b;0;0.00;0.00;0;10;0;0;1;9;" },
        { "a;b;0;0;0;0;-20;0;0;0;0;", "a;b;0;0.00;0.00;0;5;0;0;0;0;" },
        // Extra fields are not read.
        { "a;b;0;1;2;1;40;1;1;2;3;junk;more", "a;b;0;1.00;2.00;1;40;1;1;2;3;" },
    };
    for (const auto& c : cases) {
        // A new animator for each row, so no row inherits fields from the one before.
        TVXAnimator a(obj);
        a.SetDataString(QString::fromLatin1(c.text));
        EXPECT_EQ(a.GetDataString(), QString::fromLatin1(c.written)) << c.text;
        EXPECT_FALSE(a.Model().Running()) << "reading starts nothing";
    }
    // Unlike an empty SetDataString, which gives "Nonamed", an empty first field here leaves the
    // name empty.
    auto made = TVXAnimator::CreateFromDataText(obj, QStringLiteral(";Opacity"));
    EXPECT_EQ(made->AnimationName(), QString());
}

// Animation names and setting names are both matched without regard to case: "TWO" finds "two",
// and "STOP" or "duration" select their settings.
TEST_F(Animator, SettingsByName)
{
    TVXAnimationList list(obj);
    list.AddAnimationFromText(QStringLiteral("one;Opacity;0"));
    list.AddAnimationFromText(QStringLiteral("two;Opacity;0"));
    // Each row writes a value and gives what reading it back returns: StartFromCurrent 2 reads 1,
    // Duration 2.5 is raised to 5, 12.5 reads 12, AutoReverse 0.1 reads 1, Type 1.6 reads 2, and
    // Interpolation 11 keeps the earlier 7.
    const struct {
        const char* setting;
        float value;
        float read;
    } cases[] = {
        { "start", 3.5f, 3.5f }, { "STOP", -2, -2 }, { "StartFromCurrent", 2, 1 }, { "Duration", 2.5f, 5 },
        { "duration", 12.5f, 12 }, { "AutoReverse", 0.1f, 1 }, { "Loop", 0, 0 }, { "Type", 1.6f, 2 },
        { "Interpolation", 7, 7 }, { "Interpolation", 11, 7 },
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(list.SetAnimationValue(QStringLiteral("TWO"), QString::fromLatin1(c.setting), c.value));
        EXPECT_EQ(list.GetAnimationValue(QStringLiteral("two"), QString::fromLatin1(c.setting)), c.read) << c.setting;
    }
    // An unknown setting or an unknown animation makes the setter return false and the getter -1;
    // an empty name also reads -1.
    EXPECT_FALSE(list.SetAnimationValue(QStringLiteral("two"), QStringLiteral("Speed"), 1));
    EXPECT_EQ(list.GetAnimationValue(QStringLiteral("two"), QStringLiteral("Speed")), -1.0f);
    EXPECT_FALSE(list.SetAnimationValue(QStringLiteral("three"), QStringLiteral("Start"), 1));
    EXPECT_EQ(list.GetAnimationValue(QStringLiteral("three"), QStringLiteral("Start")), -1.0f);
    EXPECT_EQ(list.GetAnimationValue(QString(), QStringLiteral("Start")), -1.0f);
    // An empty name sets every animation.
    EXPECT_TRUE(list.SetAnimationValue(QString(), QStringLiteral("Start"), 9));
    EXPECT_EQ(list.GetAnimations(0)->Model().StartValue(), 9.0f);
    EXPECT_EQ(list.GetAnimations(1)->Model().StartValue(), 9.0f);
    // A NaN still counts as done (true), but the stored start stays at 9.
    EXPECT_TRUE(list.SetAnimationValue(QString(), QStringLiteral("Start"), std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(list.GetAnimations(0)->Model().StartValue(), 9.0f) << "no number: not stored";
    // With no animations the empty name matches nothing, so the setter returns false.
    TVXAnimationList empty(obj);
    EXPECT_FALSE(empty.SetAnimationValue(QString(), QStringLiteral("Start"), 1));
}

TEST_F(Animator, OpacityTweenWritesEveryFrame)
{
    TVXAnimationList list(obj);
    // Opacity from 0 to 100 over a duration of 10, with the third field 1 so that BeforePlay
    // starts it.
    list.AddAnimationFromText(QStringLiteral("fade;Opacity;1;0.00;100.00;0;10;0;0;0;0;"));
    list.BeforePlay();
    TVXAnimator* a = list.GetAnimations(0);
    EXPECT_TRUE(a->Model().Running());
    EXPECT_EQ(a->PropertyCode(), pcOpacity);
    // Twelve frames, two more than the duration, to show that the tween stops writing once it is
    // done.
    for (int32_t i = 0; i < 12; ++i)
        list.AutoAnimations();
    // Only opacity writes are kept, as SetValue records every code that is written.
    std::vector<double> written;
    for (auto [code, value] : obj->Written) {
        if (code == pcOpacity)
            written.push_back(value);
    }
    // Eleven writes, 0, 10, ... 100, one per frame from 0 to 10, so frame 3 writes 30; after the
    // last write the animator turns inactive and a single AnimationEnd run carries its name in the
    // event string.
    ASSERT_EQ(written.size(), 11u);
    EXPECT_EQ(written.front(), 0);
    EXPECT_NEAR(written[3], 30, 1e-4);
    EXPECT_EQ(written.back(), 100);
    EXPECT_FALSE(a->Active());
    ASSERT_EQ(runner.Count(ecAnimationEnd), 1);
    EXPECT_EQ(runner.Runs.back().text, QStringLiteral("fade"));
}

TEST_F(Animator, PropertyNamesResolveWhenTheAnimationStarts)
{
    // An unknown property name resolves to code 0 at BeforePlay, yet the animation still runs.
    TVXAnimator unknown(obj);
    unknown.SetDataString(QStringLiteral("u;NoSuchProperty;1"));
    unknown.BeforePlay();
    EXPECT_EQ(unknown.PropertyCode(), 0);
    EXPECT_TRUE(unknown.Active()) << "runs without visible effect";
    EXPECT_TRUE(unknown.Model().Running());

    // An empty property name keeps the animation from starting at all.
    TVXAnimator empty(obj);
    empty.SetDataString(QStringLiteral("e;;1"));
    empty.BeforePlay();
    EXPECT_FALSE(empty.Active());
    EXPECT_FALSE(empty.Model().Running());

    // With no object there is no scene: the animator stays inactive, and even when forced active
    // it does not run.
    TVXAnimator orphan(nullptr);
    orphan.SetDataString(QStringLiteral("o;XPos;1"));
    orphan.BeforePlay();
    EXPECT_FALSE(orphan.Active());
    orphan.SetActive(true);
    EXPECT_FALSE(orphan.Model().Running()) << "no object: no scene, designing";
}

TEST_F(Animator, PositionsAnimateInStepWithTheScroll)
{
    scene.PositionX = -100;
    // On screen at x 50 with the offset at -100, the unscrolled position is 150, which replaces
    // the 0 given as start in the text.
    obj->SetPosition(50, 0);
    TVXAnimationList list(obj);
    // From 150 to 160 over 10 frames the unscrolled x rises by 1 per frame, so frame 1 gives 151,
    // shown on screen as 51.
    list.AddAnimationFromText(QStringLiteral("slide;XPos;1;0;160;1;10;0;0;0;0;"));
    list.BeforePlay();
    TVXAnimator* a = list.GetAnimations(0);
    EXPECT_EQ(a->Model().StartValue(), 150.0f) << "start from the unscrolled position";
    EXPECT_EQ(obj->XPos(), 50.0f);
    list.AutoAnimations();
    EXPECT_EQ(obj->XPos(), 51.0f);
    // The scene scrolls by 10 more: the object moves with it and the tween
    // keeps writing in unscrolled coordinates.
    scene.PositionX = -110;
    // The scroll moves the object by -10 to 41; the next frame writes an unscrolled 152, shown as
    // 152 - 110 = 42.
    obj->ChangePosition(TPointF { -10, 0 });
    list.AutoAnimations();
    EXPECT_EQ(obj->XPos(), 42.0f);

    // When locked, no offset is applied, so frame 3 writes 153 as it is.
    obj->FLocked = true;
    list.AutoAnimations();
    EXPECT_EQ(obj->XPos(), 153.0f) << "locked objects ignore the scroll";
}

TEST_F(Animator, TurningOffRunsAnimationEndWithTheName)
{
    TVXAnimationList list(obj);
    list.AddAnimationFromText(QStringLiteral("spin;Opacity;0;0;100;0;10;0;0;0;0;"));
    // Turning on by name ignores case and starts the animation at once when the scene is not
    // designing.
    list.TurnAnimation(QStringLiteral("SPIN"), true);
    TVXAnimator* a = list.GetAnimations(0);
    EXPECT_TRUE(a->Active());
    EXPECT_TRUE(a->Model().Running());
    list.AutoAnimations();
    // Turning off stops it and runs AnimationEnd once, with the animation's name as the event
    // string.
    list.TurnAnimation(QStringLiteral("spin"), false);
    EXPECT_FALSE(a->Active());
    EXPECT_FALSE(a->Model().Running());
    ASSERT_EQ(runner.Count(ecAnimationEnd), 1);
    EXPECT_EQ(runner.Runs.back().text, QStringLiteral("spin"));
    // Turned on again, it restarts from its start.
    list.TurnAnimation(QString(), true);
    EXPECT_EQ(a->Model().CurrentTime(), 0.0f);
    // A name that matches no animation changes nothing.
    list.TurnAnimation(QStringLiteral("other"), false);
    EXPECT_TRUE(a->Active());
}

TEST_F(Animator, DesigningScenesDoNotStartAnimations)
{
    // While designing, turning on marks an animation active but does not start it.
    scene.Designing = true;
    TVXAnimationList list(obj);
    list.AddAnimationFromText(QStringLiteral("spin;Opacity;0"));
    list.TurnAnimation(QString(), true);
    EXPECT_TRUE(list.GetAnimations(0)->Active());
    EXPECT_FALSE(list.GetAnimations(0)->Model().Running());

    TVXAnimationList copy(obj);
    // Copies made while designing do not run either.
    copy.CopyAnimationsFrom(list);
    ASSERT_EQ(copy.AnimationsCount(), 1);
    EXPECT_FALSE(copy.GetAnimations(0)->Model().Running());
    scene.Designing = false;
    TVXAnimationList played(obj);
    // This extra animation is dropped by the copy, which replaces the list's contents; copies made
    // after designing ends start running.
    played.AddAnimation();
    played.CopyAnimationsFrom(list);
    ASSERT_EQ(played.AnimationsCount(), 1) << "the copies replace the list";
    EXPECT_EQ(played.GetAnimations(0)->AnimationName(), QStringLiteral("spin"));
    EXPECT_TRUE(played.GetAnimations(0)->Model().Running());
}

TEST_F(Animator, ListOperations)
{
    TVXAnimationList list(obj);
    EXPECT_EQ(list.AnimationsCount(), 0);
    // "B" and "b" are the same name ignoring case; the lookup returns the first of them, which
    // animates XPos.
    list.AddAnimationFromText(QStringLiteral("a;Opacity"));
    list.AddAnimationFromText(QStringLiteral("B;XPos"));
    list.AddAnimationFromText(QStringLiteral("b;YPos"));
    EXPECT_EQ(list.AnimationOfName(QStringLiteral("b"))->PropertyName(), QStringLiteral("XPos"));
    EXPECT_EQ(list.AnimationOfName(QStringLiteral("c")), nullptr);
    EXPECT_EQ(list.GetAnimations(3), nullptr);
    EXPECT_EQ(list.GetAnimations(-1), nullptr);
    // The reset finds "a" through "A" and renames it "z", so a second reset by "a" finds nothing
    // and returns false.
    EXPECT_TRUE(list.ResetAnimationFromText(QStringLiteral("A"), QStringLiteral("z;Width")));
    EXPECT_FALSE(list.ResetAnimationFromText(QStringLiteral("a"), QStringLiteral("z;Width")));
    // An index out of range removes nothing; index 1 removes "B", leaving z and b.
    list.RemoveAnimation(5);
    list.RemoveAnimation(1);
    ASSERT_EQ(list.AnimationsCount(), 2);
    EXPECT_EQ(list.GetAnimations(1)->PropertyName(), QStringLiteral("YPos"));

    TVXAnimator target(obj);
    list.GetAnimations(1)->Model().SetDuration(33);
    // CopyTo carries the property and the duration but not the name: the target keeps "Nonamed".
    list.GetAnimations(1)->CopyTo(&target);
    EXPECT_EQ(target.PropertyName(), QStringLiteral("YPos"));
    EXPECT_EQ(target.AnimationName(), QStringLiteral("Nonamed"));
    EXPECT_EQ(target.Model().Duration(), 33u);
    list.ClearAnimations();
    EXPECT_EQ(list.AnimationsCount(), 0);
}

// An AnimationEnd script that removes animations runs while the finishing
// animator is still in its own call: it must stay alive until that returns.
TEST_F(Animator, AnEndScriptMayClearTheAnimations)
{
    TVXAnimationList list(obj);
    // Two opacity animations of duration 5 that start at BeforePlay; six frames take both past
    // their end.
    list.AddAnimationFromText(QStringLiteral("one;Opacity;1;0;1;0;5;0;0;0;0;"));
    list.AddAnimationFromText(QStringLiteral("two;Opacity;1;0;1;0;5;0;0;0;0;"));
    list.BeforePlay();
    // The end script clears the whole list on the first AnimationEnd, so "two" is freed before it
    // can end and only one end runs.
    runner.OnRun = [&](TVXObjBase*, int32_t style) {
        if (style == ecAnimationEnd)
            list.ClearAnimations();
    };
    for (int32_t i = 0; i < 6; ++i)
        list.AutoAnimations();
    EXPECT_EQ(list.AnimationsCount(), 0);
    EXPECT_EQ(runner.Count(ecAnimationEnd), 1);

    // Third field 0: these are added without starting and are then turned on together.
    list.AddAnimationFromText(QStringLiteral("three;Opacity;0;0;1;0;5;0;0;0;0;"));
    list.AddAnimationFromText(QStringLiteral("four;Opacity;0;0;1;0;5;0;0;0;0;"));
    list.TurnAnimation(QString(), true);
    // Each AnimationEnd now removes the first animation; after turning all off, the test expects
    // one animation left.
    runner.OnRun = [&](TVXObjBase*, int32_t style) {
        if (style == ecAnimationEnd)
            list.RemoveAnimation(0);
    };
    list.TurnAnimation(QString(), false); // "three" ends and removes itself
    EXPECT_EQ(list.AnimationsCount(), 1);
}

// The same through the object that owns its path and animations.
TEST_F(Animator, TheObjectsOwnListSurvivesAnEndScriptThatClearsIt)
{
    obj->AddAnimationFromText(QStringLiteral("one;Opacity;1;0;1;0;5;0;0;0;0;"));
    obj->AddAnimationFromText(QStringLiteral("two;Width;1;0;9;0;5;0;0;0;0;"));
    // Both animations start here, through the object's own list.
    obj->BeforePlay();
    // The script clears through the sender, which is the object owning the list being advanced.
    runner.OnRun = [&](TVXObjBase* sender, int32_t style) {
        if (style == ecAnimationEnd)
            sender->ClearAnimations();
    };
    for (int32_t i = 0; i < 6; ++i)
        obj->AutoAnimations();
    EXPECT_EQ(obj->AnimationsCount(), 0);
    EXPECT_EQ(runner.Count(ecAnimationEnd), 1);
    // "one" ends first in the last frame and its script frees "two" before
    // that one's last frame: the width stays at frame 4 (7.2).
    EXPECT_EQ(obj->Width(), 7);

    // The object's own path has points at 0, 1 and 2, with no scroll offset.
    obj->PathObject().CreateLinear(0, 0, 2, 0, 1);
    obj->StartPathMoving();
    runner.Runs.clear();
    // Stepping stops by itself once the path ends; the object ends up at the last point with a
    // single Move run.
    while (obj->FPathMoving)
        obj->PathStep();
    EXPECT_EQ(obj->XPos(), 2.0f);
    EXPECT_EQ(runner.Count(ecMove), 1);
}

} // namespace
} // namespace mirelo
