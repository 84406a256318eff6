// The scene's life cycle, object list, queues, z-order, parents and scene
// macros.

#include "base/data_string_list.h"
#include "engine/testing/recording_runner.h"
#include "engine/testing/recording_sound_manager.h"
#include "engine/testing/test_kind.h"
#include "engine/vx_factory.h"
#include "engine/vx_group.h"
#include "engine/vx_procedures.h"
#include "engine/vx_scene.h"

#include <gtest/gtest.h>

namespace mirelo {

using testing::TTestKind;

namespace {

// An object that drops a stated rectangle as a drop target.
class TTargetKind : public TTestKind {
public:
    // Exercises the scene outside its passes: queued additions and insertions, marked deletion and
    // the freeing step, z-order moves, the drop-target search, parent links, scene macros, view
    // size, emptying, destruction, scaling and list queries. The Scene fixture wires a recording
    // runner into a fresh scene; its Add helper creates test kinds with a name and rectangle and
    // returns the typed pointer the scene hands back, and Names lists a list's object names in
    // order. This target answers with itself or null according to Accepts and ignores the dragged
    // object and the rectangle, so the ranking by overlap is the scene's own. Tests call the
    // queue-serving steps by hand, in the order a pass would.
    TVXObjBase* IntersectWith(TVXObjBase* dragged, const TRect& rect) override
    {
        (void)dragged, (void)rect;
        return Accepts ? this : nullptr;
    }
    // False makes the target refuse every drag.
    bool Accepts = true;
};

class Scene : public ::testing::Test {
protected:
    testing::TRecordingRunner runner;
    TVXScene scene;

    // The runner is declared before the scene, so the scene is destroyed first and never outlives
    // the runner it uses.
    void SetUp() override { scene.SetScriptRunner(&runner); }

    template<typename T = TTestKind>
    T* Add(const QString& name, float x = 0, float y = 0, int32_t w = 10, int32_t h = 10)
    {
        auto obj = std::make_unique<T>();
        obj->FName = name;
        obj->Fx = x;
        obj->Fy = y;
        obj->FWidth = w;
        obj->FHeight = h;
        // The returned pointer is valid even when the scene only queues the object, as it does
        // while playing.
        return static_cast<T*>(scene.AddObject(std::move(obj)));
    }

    QStringList Names(const TVXObjList& list) const
    {
        QStringList names;
        for (const auto& obj : list)
            names << obj->FName;
        return names;
    }
    QStringList Names() const { return Names(scene.Objects()); }
};

} // namespace

TEST_F(Scene, AddWhilePlayingWaitsForTheAdditionStep)
{
    Add(QStringLiteral("A"));
    scene.SetPlaying(true);
    TVXObjBase* b = Add(QStringLiteral("B"));
    // B is queued, yet its parent is already the scene.
    EXPECT_EQ(scene.ObjectCount(), 1);
    EXPECT_EQ(b->Parent(), &scene);
    scene.AddQueuedObjects();
    EXPECT_EQ(Names(), (QStringList {"A", "B"}));
}

TEST_F(Scene, InsertAboveAndDroppedPosition)
{
    TVXObjBase* a = Add(QStringLiteral("A"));
    TVXObjBase* c = Add(QStringLiteral("C"));
    // Insertion above an anchor is queued even when the scene is not playing, so the count stays 2
    // until the addition step.
    scene.InsertObjectAbove(a, std::make_unique<TTestKind>())->FName = QStringLiteral("B");
    auto doomed = std::make_unique<TTestKind>();
    TVXObjRef watch(doomed.get());
    scene.InsertObjectAbove(c, std::move(doomed));
    EXPECT_EQ(scene.ObjectCount(), 2);
    // The position object goes before the step: its queued object is dropped and freed.
    scene.DeleteThis(c);
    scene.FreeMarkedObjects();
    scene.AddQueuedObjects();
    EXPECT_EQ(Names(), (QStringList {"A", "B"}));
    EXPECT_FALSE(watch);
}

TEST_F(Scene, DeleteOnceClearsReferencesAndFrees)
{
    testing::TRecordingSoundManager* sounds = nullptr;
    {
        auto manager = std::make_unique<testing::TRecordingSoundManager>();
        sounds = manager.get();
        scene.SetSoundManager(std::move(manager));
    }
    TVXObjBase* a = Add(QStringLiteral("A"));
    Add(QStringLiteral("B"));
    int freed = 0;
    a->FOnDeleted = [&](TVXObjBase*) { ++freed; };
    scene.SetFocus(a);
    scene.HotObject = a;
    scene.CaptureMouseObj = a;
    scene.DeleteThis(a);
    // A second deletion is ignored, so FOnDeleted runs once.
    scene.DeleteThis(a);
    // Focus is cleared at deletion time, before any freeing.
    EXPECT_EQ(scene.FocusedObj(), nullptr);
    EXPECT_TRUE(a->FWillDeleted);
    // Nothing is freed inside a pass.
    scene.EnterRun();
    scene.FreeMarkedObjects();
    EXPECT_EQ(scene.ObjectCount(), 2);
    scene.LeaveRun();
    scene.FreeMarkedObjects();
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(Names(), (QStringList {"B"}));
    // Set by the step that freed A; the next step, which frees nothing, clears it.
    EXPECT_TRUE(scene.HasDeletedObjects);
    EXPECT_FALSE(scene.HotObject);
    EXPECT_FALSE(scene.CaptureMouseObj);
    bool invalidated = false;
    for (const auto& call : sounds->Calls)
        invalidated = invalidated || call.Kind == testing::TRecordingSoundManager::TCallKind::ObjectInvalid;
    // The sound manager is told that the freed object is no longer valid.
    EXPECT_TRUE(invalidated);
    scene.FreeMarkedObjects();
    EXPECT_FALSE(scene.HasDeletedObjects);
}

TEST_F(Scene, DeletionThatMarksMoreFreesThemInTheSameStep)
{
    TVXObjBase* a = Add(QStringLiteral("A"));
    TVXObjBase* b = Add(QStringLiteral("B"));
    Add(QStringLiteral("C"));
    // B is marked from inside A's deletion callback and is still freed by the same call.
    a->FOnDeleted = [&](TVXObjBase*) { scene.DeleteThis(b); };
    scene.DeleteThis(a);
    scene.FreeMarkedObjects();
    EXPECT_EQ(Names(), (QStringList {"C"}));
}

TEST_F(Scene, ZOrderMoves)
{
    struct TCase {
        const char* Name;
        std::function<void(TVXScene&, TVXObjBase*, TVXObjBase*, TVXObjBase*)> Act;
        QStringList Expected;
    };
    // Each expected list is the bottom-to-top order after one call on A,B,C; "above top" and
    // "below bottom" leave the order unchanged.
    const std::vector<TCase> cases = {
        {"front", [](TVXScene& s, TVXObjBase* a, TVXObjBase*, TVXObjBase*) { s.BringToFront(a); }, {"B", "C", "A"}},
        {"back", [](TVXScene& s, TVXObjBase*, TVXObjBase*, TVXObjBase* c) { s.SendToBack(c); }, {"C", "A", "B"}},
        {"above", [](TVXScene& s, TVXObjBase* a, TVXObjBase*, TVXObjBase*) { s.MoveAbove(a, a); }, {"B", "A", "C"}},
        {"above top", [](TVXScene& s, TVXObjBase* a, TVXObjBase*, TVXObjBase* c) { s.MoveAbove(a, c); },
         {"A", "B", "C"}},
        {"below", [](TVXScene& s, TVXObjBase* a, TVXObjBase*, TVXObjBase* c) { s.MoveBelow(a, c); }, {"A", "C", "B"}},
        {"below bottom", [](TVXScene& s, TVXObjBase* a, TVXObjBase* b, TVXObjBase*) { s.MoveBelow(b, a); },
         {"A", "B", "C"}},
        {"designing", [](TVXScene& s, TVXObjBase* a, TVXObjBase*, TVXObjBase*) {
             // While Designing is set, the move is ignored.
             s.Designing = true;
             s.BringToFront(a);
             s.Designing = false;
         }, {"A", "B", "C"}},
    };
    for (const TCase& c : cases) {
        // Each case uses its own scene, so one move never affects the next case.
        TVXScene s;
        std::array<TVXObjBase*, 3> objs {};
        int i = 0;
        for (const char* name : {"A", "B", "C"}) {
            auto obj = std::make_unique<TTestKind>();
            obj->FName = QString::fromLatin1(name);
            objs[size_t(i++)] = s.AddObject(std::move(obj));
        }
        c.Act(s, objs[0], objs[1], objs[2]);
        EXPECT_EQ(Names(s.Objects()), c.Expected) << c.Name;
    }
}

TEST_F(Scene, QueuedMovesSkipFreedObjects)
{
    TVXObjBase* a = Add(QStringLiteral("A"));
    TVXObjBase* b = Add(QStringLiteral("B"));
    Add(QStringLiteral("C"));
    scene.PrepareMove(TObjMoveInfo::BringToFront, a, nullptr);
    scene.PrepareMove(TObjMoveInfo::SendToBack, b, nullptr);
    scene.DeleteThis(a);
    scene.FreeMarkedObjects();
    // The queue still names A after A is freed; performing it leaves B,C, and a second call
    // changes nothing.
    scene.PerformQueuedMoves();
    EXPECT_EQ(Names(), (QStringList {"B", "C"}));
    scene.PerformQueuedMoves();
    EXPECT_EQ(Names(), (QStringList {"B", "C"}));
}

TEST_F(Scene, MovesInsideAGroupReorderTheGroup)
{
    RegisterEngineKinds();
    auto group = std::make_unique<TVXObjGroup>();
    group->FName = QStringLiteral("G");
    TVXObjGroup* g = group.get();
    scene.AddObject(std::move(group));
    Add(QStringLiteral("Top"));
    auto m1 = std::make_unique<TTestKind>();
    m1->FName = QStringLiteral("M1");
    TVXObjBase* first = g->AddObject(std::move(m1));
    auto m2 = std::make_unique<TTestKind>();
    m2->FName = QStringLiteral("M2");
    g->AddObject(std::move(m2));
    // Bringing a member to the front reorders the group's member list and leaves the scene list as
    // it was.
    scene.BringToFront(first);
    EXPECT_EQ(Names(g->Members()), (QStringList {"M2", "M1"}));
    EXPECT_EQ(Names(), (QStringList {"G", "Top"}));
    // A queued insertion above a member goes into the group.
    auto m3 = std::make_unique<TTestKind>();
    m3->FName = QStringLiteral("M3");
    scene.InsertObjectAbove(first, std::move(m3));
    scene.AddQueuedObjects();
    EXPECT_EQ(Names(g->Members()), (QStringList {"M2", "M1", "M3"}));
    // The lookup ignores case and reaches group members, which is how M3 is found.
    EXPECT_EQ(scene.GetObjectName(QStringLiteral("m3"))->Group(), g);
}

TEST_F(Scene, SearchObjBelowPrefersLargestThenNearest)
{
    auto* far = Add<TTargetKind>(QStringLiteral("Far"), 0, 0, 10, 10);
    auto* near = Add<TTargetKind>(QStringLiteral("Near"), 0, 0, 10, 10);
    // The list holds Far, then Near, then Dragged, so Near is the nearer candidate below.
    auto* dragged = Add(QStringLiteral("Dragged"), 5, 5, 10, 10);
    // Equal overlaps: the nearer one below wins.
    EXPECT_EQ(scene.SearchObjBelow(dragged), near);
    // A larger overlap wins even further down.
    far->FWidth = 20;
    far->FHeight = 20;
    EXPECT_EQ(scene.SearchObjBelow(dragged), far);
    far->Accepts = false;
    near->Accepts = false;
    EXPECT_EQ(scene.SearchObjBelow(dragged), nullptr);
    // Far is at the bottom, so nothing lies below it.
    EXPECT_EQ(scene.SearchObjBelow(far), nullptr);
    // A candidate touching only along an edge (area 0) never wins.
    near->Accepts = true;
    // Near now spans x 15..25 and touches Dragged's right edge at 15, so the overlap is 0 wide.
    near->Fx = 15;
    near->Fy = 5;
    EXPECT_EQ(scene.SearchObjBelow(dragged), nullptr);
}

TEST_F(Scene, ParentLinksAndCycles)
{
    TVXObjBase* a = Add(QStringLiteral("A"));
    TVXObjBase* b = Add(QStringLiteral("B"));
    TVXObjBase* c = Add(QStringLiteral("C"));
    // Parent names match without regard to case, and C naming itself is rejected.
    b->FParentName = QStringLiteral("a");
    c->FParentName = QStringLiteral("C");
    a->FParentName = QStringLiteral("B"); // would close A -> B -> A
    scene.ResetParents();
    // Only one of the two links that form the A-B cycle survives.
    ASSERT_EQ(a->FChildren.size() + b->FChildren.size(), 1u);
    EXPECT_TRUE(c->FChildren.empty());
    // Running it again rebuilds the lists instead of growing them.
    scene.ResetParents();
    EXPECT_EQ(a->FChildren.size() + b->FChildren.size(), 1u);
}

TEST_F(Scene, BeforePlayBindsMacrosNumbersObjectsAndRunsOnInitLast)
{
    scene.SetSceneMacro(SceneMacro::OnInit, std::make_unique<TMacroList>(QStringLiteral("init")));
    scene.SetSceneMacro(3, std::make_unique<TMacroList>(QStringLiteral("down3")));
    auto proc = std::make_unique<TProcedureInfo>();
    proc->piName = QStringLiteral("P");
    proc->piMacro = std::make_unique<TMacroList>(QStringLiteral("body"));
    scene.ProcList().Add(std::move(proc));
    TVXObjBase* a = Add(QStringLiteral("A"));
    TVXObjBase* b = Add(QStringLiteral("B"));
    scene.FEventValue1 = 5;
    scene.BeforePlay();
    // Objects are numbered from 1, starting at the bottom.
    EXPECT_EQ(a->FIndex, 1);
    EXPECT_EQ(b->FIndex, 2);
    QStringList analysed;
    for (const auto& an : runner.Analyses) {
        // Analyses with no object are the scene's own macros and procedures.
        if (!an.Obj) {
            analysed << an.Text;
            EXPECT_EQ(an.Scene, &scene);
        }
    }
    // Both scene macros are analysed, then the procedure body.
    EXPECT_EQ(analysed, (QStringList {"down3", "init", "body"}));
    // Only OnInit runs, after the analyses.
    ASSERT_EQ(runner.Runs.size(), 1u);
    EXPECT_EQ(runner.Runs[0].Text, QStringLiteral("init"));
    EXPECT_EQ(runner.Runs[0].Style, SceneMacro::OnInit);
    // The procedure is not counted as a scene macro.
    EXPECT_EQ(scene.SceneMacroCount(), 2);
}

TEST_F(Scene, SceneMacroSlotsAndKeyStyle)
{
    for (int code = 0; code < 256; ++code) {
        const bool macro = SceneMacro::IsMacroCode(uint8_t(code));
        scene.SetSceneMacro(uint8_t(code), std::make_unique<TMacroList>(QStringLiteral("m")));
        // A code not accepted by IsMacroCode keeps no macro.
        EXPECT_EQ(scene.SceneMacro(uint8_t(code)) != nullptr, macro) << code;
    }
    EXPECT_EQ(scene.SceneMacroCount(), 34);
    scene.RunSceneMacro(12);
    scene.RunSceneMacro(SceneMacro::OnApp);
    ASSERT_EQ(runner.Runs.size(), 2u);
    // Code 12 runs with style 0, while OnApp runs with its own code as its style.
    EXPECT_EQ(runner.Runs[0].Style, 0);
    EXPECT_EQ(runner.Runs[1].Style, SceneMacro::OnApp);
    scene.FreeMacros();
    EXPECT_EQ(scene.SceneMacroCount(), 0);
}

TEST_F(Scene, SceneMacroReplacedWhileItRunsStaysAlive)
{
    scene.SetSceneMacro(SceneMacro::OnApp, std::make_unique<TMacroList>(QStringLiteral("old")));
    runner.OnRun = [](TVXScene&, const testing::TRecordingRunner::TRun&) {};
    // The recording runner reaches the scene through the object; the scene
    // macro runs without one, so the replacement is done by hand around a run.
    scene.EnterRun();
    TMacroList* old = scene.SceneMacro(SceneMacro::OnApp);
    scene.SetSceneMacro(SceneMacro::OnApp, std::make_unique<TMacroList>(QStringLiteral("new")));
    EXPECT_EQ(old->Decode(), QStringLiteral("old"));
    scene.LeaveRun();
    // After LeaveRun, the slot holds the new macro.
    EXPECT_EQ(scene.SceneMacro(SceneMacro::OnApp)->Decode(), QStringLiteral("new"));
}

TEST_F(Scene, ViewSizeRunsOnResizeOnlyOnChange)
{
    scene.SetSceneMacro(SceneMacro::OnResize, std::make_unique<TMacroList>(QStringLiteral("resize")));
    scene.SetViewTo(800, 600);
    scene.SetViewTo(800, 600);
    // Setting the same size a second time runs no further OnResize.
    EXPECT_EQ(runner.Runs.size(), 1u);
    EXPECT_EQ(scene.VisibleBounds().Right, 800);
    scene.ResetVisibleBounding({0, 0, 10, 10});
    EXPECT_EQ(runner.Runs.size(), 2u);
    scene.SetDataPath(QStringLiteral("/data"));
    // A trailing slash is appended to the data path.
    EXPECT_EQ(scene.DataPath, QStringLiteral("/data/"));
}

TEST_F(Scene, EmptyAndCloseScene)
{
    TVXObjRef kept(Add(QStringLiteral("A")));
    scene.SetPlaying(true);
    auto queued = std::make_unique<TTestKind>();
    TVXObjRef queuedRef(queued.get());
    scene.AddObject(std::move(queued));
    scene.SceneFilename = QStringLiteral("/x/s.gmf");
    scene.ScenePath = QStringLiteral("/x/");
    scene.Notes = QByteArray("notes");
    int closed = 0;
    scene.OnClose = [&](TObject*) { ++closed; };
    // Empty frees both the listed and the queued objects, clears Notes and calls OnClose once, but
    // keeps the file name.
    scene.Empty();
    EXPECT_FALSE(kept);
    EXPECT_FALSE(queuedRef);
    EXPECT_TRUE(scene.Notes.isEmpty());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(scene.SceneFilename, QStringLiteral("/x/s.gmf"));
    scene.CloseScene();
    // Only CloseScene clears the file name and the path.
    EXPECT_TRUE(scene.SceneFilename.isEmpty());
    EXPECT_TRUE(scene.ScenePath.isEmpty());
}

TEST_F(Scene, DestructorGivesEveryObjectBeforeFreeIncludingMembers)
{
    RegisterEngineKinds();
    int freed = 0;
    {
        TVXScene s;
        auto group = std::make_unique<TVXObjGroup>();
        auto member = std::make_unique<TTestKind>();
        member->FOnDeleted = [&](TVXObjBase*) { ++freed; };
        group->AddObject(std::move(member));
        group->FOnDeleted = [&](TVXObjBase*) { ++freed; };
        s.AddObject(std::move(group));
        auto plain = std::make_unique<TTestKind>();
        plain->FOnDeleted = [&](TVXObjBase*) { ++freed; };
        s.AddObject(std::move(plain));
    }
    // The group, its member and the plain object each get FOnDeleted once.
    EXPECT_EQ(freed, 3);
}

namespace {

class TFontKind : public TTestKind {
public:
    // Counts the font notifications each object receives.
    void DibFontChanged() override { ++FontChanges; }
    int FontChanges = 0;
};

} // namespace

TEST_F(Scene, ScaleSceneAndFontChanges)
{
    RegisterEngineKinds();
    auto* plain = Add<TFontKind>(QStringLiteral("Plain"), 10, 20, 11, 5);
    auto group = std::make_unique<TVXObjGroup>();
    auto member = std::make_unique<TFontKind>();
    member->Fx = 4;
    member->FWidth = 8;
    auto* inGroup = static_cast<TFontKind*>(group->AddObject(std::move(member)));
    scene.AddObject(std::move(group));
    auto* fontObject = Add<TFontKind>(QStringLiteral("Font"));
    fontObject->FStyle = 40;
    scene.SetDibAttr(100, 50);
    scene.SetViewTo(80, 40);

    scene.ScaleScene(1.5f);
    // Positions are multiplied by 1.5: 10 becomes 15 and 20 becomes 30.
    EXPECT_FLOAT_EQ(plain->XPos(), 15);
    EXPECT_FLOAT_EQ(plain->YPos(), 30);
    EXPECT_EQ(plain->Width(), 16); // 16.5 rounds to even
    // A member's width is scaled too: 8 becomes 12.
    EXPECT_EQ(inGroup->Width(), 12);
    EXPECT_EQ(scene.Width(), 150);
    // The scene size and view size scale by the same factor: 100 becomes 150 and 40 becomes 60.
    EXPECT_EQ(scene.ViewHeight(), 60);

    // Bitmap-font objects (kind 40) are skipped; members are reached.
    scene.DibFontChanged();
    EXPECT_EQ(plain->FontChanges, 1);
    EXPECT_EQ(inGroup->FontChanges, 1);
    EXPECT_EQ(fontObject->FontChanges, 0);
}

TEST_F(Scene, ListQueriesOutsideTheRange)
{
    Add(QStringLiteral("Ball"));
    Add(QStringLiteral("Bat"));
    EXPECT_EQ(scene.GetObject(-1), nullptr);
    EXPECT_EQ(scene.GetObject(2), nullptr);
    // An index outside the list reads as disabled, and setting one is ignored.
    EXPECT_FALSE(scene.GetEnable(5));
    scene.SetEnable(5, false);
    scene.SetEnable(1, false);
    EXPECT_FALSE(scene.GetEnable(1));
    EXPECT_TRUE(scene.GetEnable(0));
    auto names = scene.GetListOfObjectNames(QStringLiteral("b"));
    // The lower-case "b" matches both names.
    ASSERT_EQ(names->Count(), 2);
    EXPECT_EQ(names->GetItems(0), QStringLiteral("Ball"));
}

} // namespace mirelo
