// The per-scene script state: the scene as formulas see it (system values,
// names, table fields, the log), its life cycle, and background runs.

#include "engine/kind_services.h"
#include "engine/vx_obj_base.h"
#include "engine/vx_scene.h"
#include "script/formula_eval.h"
#include "script/formula_functions.h"
#include "script/formula_names.h"
#include "script/formula_scanner.h"
#include "script/handle_table.h"
#include "script/scene_script_state.h"
#include "script/scene_threads.h"
#include "script/script_caps.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace mirelo {
namespace {

class TTableObject final : public TVXObjBase, public IVXTableKind {
public:
    TODFObj* TableFile() const override { return nullptr; }
    uint8_t GetField(const QString& name, double& number, QString& text) override
    {
        if (name == QLatin1String("Name")) {
            text = QStringLiteral("Lan");
            return 3;
        }
        if (name == QLatin1String("Score")) {
            number = 9.5;
            return 2;
        }
        return 0;
    }
    void SetField(const QString&, double, const QString&) override {}
    bool CreateNewODF(const QString&) override { return false; }
};

// Sets the name before the move, because `obj` is empty once it is handed to `AddObject`. Returns
// the pointer that `AddObject` gives back, which the tests then compare against formula results.
TVXObjBase* AddNamed(TVXScene& scene, std::unique_ptr<TVXObjBase> obj, const QString& name)
{
    obj->SetObjName(name);
    return scene.AddObject(std::move(obj));
}

// Pairs the kind code returned by `EvaluateFormula` with the value it filled. The tests read kind
// 2 as a number, 3 as text and 6 as an object. Kind 0 comes back when there is no value.
struct TEvaluated {
    uint8_t Kind = 0;
    TFormulaValue Value;
};

// Parses the text and prepares it against the scene's formula host, which `Of` makes on first use.
// Preparing must come before evaluating. It then evaluates with no object, the optional local list
// and the built-in function table.
TEvaluated Evaluate(TVXScene& scene, const QString& text, TVariableList* locals = nullptr)
{
    auto formula = ParseFormula(text);
    TFormulaScene& host = TSceneScriptState::Of(scene).Formulas();
    formula->Prepare(&host);
    TEvaluated result;
    result.Kind = EvaluateFormula(&host, nullptr, locals, *formula, result.Value, &BuiltinFormulaFunctions());
    return result;
}

TEST(SceneState, MadeOnceAndKeptByTheScene)
{
    TVXScene scene;
    // The script state does not exist until the first `Of` call creates it and stores it in
    // `ScriptData`.
    EXPECT_EQ(scene.ScriptData, nullptr);
    TSceneScriptState& state = TSceneScriptState::Of(scene);
    EXPECT_EQ(&TSceneScriptState::Of(scene), &state);
    EXPECT_EQ(scene.ScriptData.get(), &state);
    EXPECT_EQ(&state.Scene(), &scene);
}

TEST(SceneState, SystemValuesReadTheSceneFields)
{
    TVXScene scene;
    // Sizes first: they reset the scroll position and raise OnResize.
    scene.SetDibAttr(1200, 900);
    scene.SetViewTo(800, 600);
    scene.GlobalValue1 = -7;
    scene.GlobalValue2 = 8;
    scene.GlobalValue3 = 9;
    scene.FEventValue1 = 1.5;
    scene.FEventValue2 = -2.5;
    scene.FEventString = QStringLiteral("chào");
    scene.DataPath = QStringLiteral("/data/");
    scene.CharacterPath = QStringLiteral("/chars/");
    scene.ScenePath = QStringLiteral("/scenes/");
    // The negative positions let the `@PositionX` and `@PositionY` cases show the sign dropped, so
    // -40 reads as 40 and -12.5 as 12.5.
    scene.PositionX = -40;
    scene.PositionY = -12.5f;
    scene.GraphX = 3;
    scene.GraphY = 4;
    scene.ThisIsSubScene = true;
    scene.EnableSizeX = true;
    scene.EnableSizeY = false;
    scene.IsPhone = true;
    // The rectangle's four numbers come back as `@BoundLeft`, `@BoundTop`, `@BoundRight` and
    // `@BoundBottom` in that order, as the cases below check.
    scene.SetVisibleBounds(TRectF{10, 20, 30, 40});
    // The object is needed only so that the `Ball.@Value2` case has a name to resolve.
    AddNamed(scene, std::make_unique<TVXObjBase>(), QStringLiteral("Ball"));

    // `Number` is ignored for kind 3 and `Text` for kind 2, matching the check in the loop below.
    struct TCase {
        const char* Formula;
        uint8_t Kind;
        double Number;
        QString Text;
    };
    const TCase cases[] = {
        {"@Value1", 2, -7, {}},
        {"@Value2", 2, 8, {}},
        {"@Value3", 2, 9, {}},
        {"Ball.@Value2", 2, 8, {}}, // the scene's value, whatever the object
        {"@EventValue1", 2, 1.5, {}},
        {"@EventValue2", 2, -2.5, {}},
        {"@EventString", 3, 0, QStringLiteral("chào")},
        {"@DataPath", 3, 0, QStringLiteral("/data/")},
        {"@CharPath", 3, 0, QStringLiteral("/chars/")},
        {"@ScenePath", 3, 0, QStringLiteral("/scenes/")},
        {"@PositionX", 2, 40, {}}, // never negative
        {"@PositionY", 2, 12.5, {}},
        {"@CurrentX", 2, 3, {}},
        {"@CurrentY", 2, 4, {}},
        {"@ThisIsSubScene", 2, 1, {}},
        {"@ViewWidth", 2, 800, {}},
        {"@ViewHeight", 2, 600, {}},
        {"@EnableSizeX", 2, 1, {}},
        {"@EnableSizeY", 2, 0, {}},
        {"@BoundLeft", 2, 10, {}},
        {"@BoundTop", 2, 20, {}},
        {"@BoundRight", 2, 30, {}},
        {"@BoundBottom", 2, 40, {}},
        {"@IsPhone", 2, 1, {}},
        {"@SceneWidth", 2, 1200, {}},
        {"@SceneHeight", 2, 900, {}},
        {"@Testing", 2, 0, {}},
        {"@Designing", 2, 0, {}},
        {"@Result", 2, 0, {}},
    };
    for (const TCase& c : cases) {
        // Tags any failure with the formula text, so one broken case among the table can be found.
        SCOPED_TRACE(c.Formula);
        TEvaluated r = Evaluate(scene, QString::fromLatin1(c.Formula));
        EXPECT_EQ(r.Kind, c.Kind);
        // Only text results compare text; every other kind is compared by number.
        if (c.Kind == 3)
            EXPECT_EQ(r.Value.FText, c.Text);
        else
            EXPECT_DOUBLE_EQ(r.Value.FNumber, c.Number);
    }
}

TEST(SceneState, NamesFieldsAndLog)
{
    TVXScene scene;
    TVXObjBase* ball = AddNamed(scene, std::make_unique<TVXObjBase>(), QStringLiteral("Ball"));
    AddNamed(scene, std::make_unique<TTableObject>(), QStringLiteral("Pupils"));
    QStringList log;
    // Catches each log line so the missing-variable message can be counted later.
    scene.OnLog = [&log](TObject*, const QString& line) { log.append(line); };

    // A bare object name evaluates to kind 6, holding the object itself.
    TEvaluated r = Evaluate(scene, QStringLiteral("Ball"));
    EXPECT_EQ(r.Kind, 6);
    EXPECT_EQ(r.Value.FObject.Get(), ball);

    // `CURRENT` resolves to whatever object `CurrentObj` holds when the formula runs.
    scene.CurrentObj = TVXObjRef(ball);
    r = Evaluate(scene, QStringLiteral("CURRENT"));
    EXPECT_EQ(r.Value.FObject.Get(), ball);

    // A `$` name after an object reads a table field through `GetField`. The field's kind passes
    // through unchanged: 3 with text for Name, 2 with 9.5 for Score.
    r = Evaluate(scene, QStringLiteral("Pupils.$Name"));
    EXPECT_EQ(r.Kind, 3);
    EXPECT_EQ(r.Value.FText, QStringLiteral("Lan"));
    r = Evaluate(scene, QStringLiteral("Pupils.$Score"));
    EXPECT_EQ(r.Kind, 2);
    EXPECT_DOUBLE_EQ(r.Value.FNumber, 9.5);
    // A table field of an object that is no table: no value.
    r = Evaluate(scene, QStringLiteral("Ball.$Score"));
    EXPECT_EQ(r.Kind, 0);
    EXPECT_DOUBLE_EQ(r.Value.FNumber, 0);

    TVariableList locals;
    // A missing variable reads 0 and writes exactly one log line naming it.
    r = Evaluate(scene, QStringLiteral("$missing"), &locals);
    EXPECT_DOUBLE_EQ(r.Value.FNumber, 0);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QStringLiteral("Variable not found: $missing"))) << log[0].toStdString();
}

TEST(SceneState, VariableScopesLocalThenGlobalThenApplication)
{
    TVXScene scene;
    TSceneScriptState& state = TSceneScriptState::Of(scene);
    TVariableList app;
    // The application list is attached by pointer and is not owned by the state.
    state.AppVarList = &app;
    app.AddVar(QStringLiteral("$a"), 2, 1);
    app.AddVar(QStringLiteral("$b"), 2, 2);
    // `$b` exists both here and in the application list, and `$c` again in the locals. This lets
    // each lookup below show which scope wins.
    state.GlobalVarList.AddVar(QStringLiteral("$b"), 2, 20);
    state.GlobalVarList.AddVar(QStringLiteral("$c"), 2, 30);
    TVariableList locals;
    locals.AddVar(QStringLiteral("$c"), 2, 300);

    EXPECT_DOUBLE_EQ(Evaluate(scene, QStringLiteral("$a"), &locals).Value.FNumber, 1);
    // Upper-case `$B` finds `$b`, so names match regardless of case. The global 20 hides the
    // application's 2.
    EXPECT_DOUBLE_EQ(Evaluate(scene, QStringLiteral("$B"), &locals).Value.FNumber, 20);
    EXPECT_DOUBLE_EQ(Evaluate(scene, QStringLiteral("$c"), &locals).Value.FNumber, 300);
    // Without a local list a variable reads 0, globals included.
    EXPECT_DOUBLE_EQ(Evaluate(scene, QStringLiteral("$b")).Value.FNumber, 0);
}

TEST(SceneState, ClearAndBeforePlayEmptyWhatTheyOwn)
{
    TVXScene scene;
    TSceneScriptState& state = TSceneScriptState::Of(scene);
    state.GlobalVarList.AddVar(QStringLiteral("$g"), 2, 1);
    // An empty entry is enough to make `NewestResult` non-null.
    state.UserFunctionResultList.push_back({});
    ASSERT_NE(state.NewestResult(), nullptr);
    // `BeforePlay` drops the function results but keeps global variables, so the count stays 1.
    scene.BeforePlay();
    EXPECT_EQ(state.NewestResult(), nullptr);
    EXPECT_EQ(state.GlobalVarList.Count(), 1);
    state.UserFunctionResultList.push_back({});
    // `Empty` clears both lists yet keeps the same state object, which is checked by address.
    scene.Empty();
    EXPECT_EQ(&TSceneScriptState::Of(scene), &state);
    EXPECT_EQ(state.GlobalVarList.Count(), 0);
    EXPECT_TRUE(state.UserFunctionResultList.empty());
}

// A background body as the interpreter runs one: a line at a time, each
// inside a TScriptLineGuard, until the run must stop.
void LoopingBody(std::atomic<int64_t>& lines, int64_t* sceneValue = nullptr, TVXScene* scene = nullptr)
{
    for (;;) {
        // One guard per line. When `Allowed` is false the run has been asked to stop, and
        // returning ends the body.
        TScriptLineGuard guard;
        if (!guard.Allowed())
            return;
        lines.fetch_add(1);
        // The scene counter moves only when both pointers are given. The plain tests pass neither.
        if (sceneValue && scene)
            ++scene->GlobalValue1; // scene state, touched only under the monitor
        // Yields between lines so that other threads, including the one holding the monitor, get
        // to run.
        std::this_thread::yield();
    }
}

bool WaitFor(const std::function<bool()>& done)
{
    // Polls every millisecond for up to 10 seconds. It returns false on timeout, so an `ASSERT`
    // fails instead of the test hanging.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(SceneThreads, LineGuardDoesNothingOnTheCallingThread)
{
    // The test thread has no line gate, so a guard made there always allows the line.
    EXPECT_EQ(CurrentLineGate(), nullptr);
    TScriptLineGuard guard;
    EXPECT_TRUE(guard.Allowed());
}

TEST(SceneThreads, BodiesHoldTheMonitorPerLineAndStopWhenAsked)
{
    TVXScene scene;
    TSceneThreads& threads = TSceneScriptState::Of(scene).Threads();
    std::atomic<int64_t> lines{0};
    // `Start` takes the body and an owning object (none here) and returns false when it refuses to
    // start.
    ASSERT_TRUE(threads.Start([&] { LoopingBody(lines); }, nullptr));
    ASSERT_TRUE(WaitFor([&] { return lines.load() > 10; }));
    EXPECT_EQ(threads.Running(), 1);
    {
        // While the frame loop holds the monitor, no line runs.
        TSceneLock lock(scene.Monitor());
        std::this_thread::sleep_for(std::chrono::milliseconds(5)); // a line already inside ends
        int64_t before = lines.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // An unchanged count shows that every line's guard waits for the monitor held by this
        // scope.
        EXPECT_EQ(lines.load(), before);
        // Stopping while holding the monitor does not deadlock.
        threads.StopAll();
    }
    EXPECT_EQ(threads.Running(), 0);
    // A later body starts again.
    std::atomic<int64_t> more{0};
    ASSERT_TRUE(threads.Start([&] { LoopingBody(more); }, nullptr));
    ASSERT_TRUE(WaitFor([&] { return more.load() > 0; }));
    // `Empty` stops a running body; it leaves `Running` at 0.
    scene.Empty();
    EXPECT_EQ(threads.Running(), 0);
}

TEST(SceneThreads, AtMostTheCapRunAtOnce)
{
    TVXScene scene;
    TSceneThreads& threads = TSceneScriptState::Of(scene).Threads();
    std::atomic<int64_t> lines{0};
    // Fills every slot up to `kMaxSceneThreads`, so the next `Start` must be refused.
    for (int32_t i = 0; i < kMaxSceneThreads; ++i)
        ASSERT_TRUE(threads.Start([&] { LoopingBody(lines); }, nullptr));
    EXPECT_FALSE(threads.Start([&] { LoopingBody(lines); }, nullptr));
    // After `StopAll`, even the capped slots are free again.
    threads.StopAll();
    // Ended bodies make room.
    std::atomic<bool> ran{false};
    // This body returns at once, so `Running` falls back to 0 as soon as it ends.
    EXPECT_TRUE(threads.Start([&] { ran = true; }, nullptr));
    ASSERT_TRUE(WaitFor([&] { return threads.Running() == 0; }));
    EXPECT_TRUE(ran.load());
}

TEST(SceneThreads, FreeingTheSceneStopsAndJoinsItsBodies)
{
    // The scene is on the heap so it can be freed while bodies still run. The raw pointer lets
    // each body bump `GlobalValue1`.
    auto scene = std::make_unique<TVXScene>();
    TVXScene* raw = scene.get();
    // Serves only as the non-null flag that makes `LoopingBody` touch the scene.
    int64_t unused = 0;
    std::atomic<int64_t> lines{0};
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(TSceneScriptState::Of(*scene).Threads().Start([&lines, &unused, raw] {
            LoopingBody(lines, &unused, raw);
        }, nullptr));
    ASSERT_TRUE(WaitFor([&] { return lines.load() > 100; }));
    scene.reset(); // the sanitizer build catches a body that outlives it
    int64_t after = lines.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // No new lines after the reset shows every body was stopped and joined before the scene went
    // away.
    EXPECT_EQ(lines.load(), after);
}

TEST(SceneThreads, BodyStopsWhenItsObjectGoes)
{
    TVXScene scene;
    TVXObjBase* ball = AddNamed(scene, std::make_unique<TVXObjBase>(), QStringLiteral("Ball"));
    TSceneThreads& threads = TSceneScriptState::Of(scene).Threads();
    std::atomic<int64_t> lines{0};
    // The ball is the body's owner, and its removal by `Empty` must end the body.
    ASSERT_TRUE(threads.Start([&] { LoopingBody(lines); }, ball));
    ASSERT_TRUE(WaitFor([&] { return lines.load() > 0; }));
    {
        TSceneLock lock(scene.Monitor());
        scene.Empty(); // stops the bodies first, then frees the objects
    }
    EXPECT_EQ(threads.Running(), 0);

    // An object freed under the monitor while the body runs ends the body.
    auto own = std::make_unique<TVXObjBase>();
    std::atomic<int64_t> more{0};
    // This object belongs to no scene. Freeing it while holding the monitor must still end the
    // body it owns.
    ASSERT_TRUE(threads.Start([&] { LoopingBody(more); }, own.get()));
    ASSERT_TRUE(WaitFor([&] { return more.load() > 0; }));
    {
        TSceneLock lock(scene.Monitor());
        own.reset();
    }
    EXPECT_TRUE(WaitFor([&] { return threads.Running() == 0; }));
}

} // namespace
} // namespace mirelo

namespace mirelo {

TEST(SceneState, ScriptFilesLiveInTheScenesDataFolder)
{
    // A temporary folder gives the script a real data path to write into.
    platform::TTempFolder data;
    ASSERT_TRUE(data.Valid());
    TVXScene scene;
    // Without a data folder scripts reach no files.
    EXPECT_EQ(Evaluate(scene, QStringLiteral("FILECREATE(\"notes.txt\")")).Value.FNumber, 0);

    // The trailing slash lets the file name be appended directly when checking that the file
    // exists.
    scene.DataPath = data.Path() + QLatin1Char('/');
    scene.ScenePath = scene.DataPath;
    // The script's file roots hold just the scene's data folder.
    EXPECT_EQ(TSceneScriptState::Of(scene).Formulas().ScriptFileRoots(), QStringList {scene.DataPath});
    TVariableList locals;
    // `FILECREATE` returns a handle number, non-zero on success. It is stored in a local so later
    // formulas can pass it as `$h`.
    locals.AddVar(QStringLiteral("$h"), 2, Evaluate(scene, QStringLiteral("FILECREATE(\"notes.txt\")")).Value.FNumber);
    EXPECT_NE(locals.GetVar(QStringLiteral("$h"))->Value, 0);
    // The open file takes one entry in the scene's handle table.
    EXPECT_EQ(TSceneScriptState::Of(scene).ObjectManager().Count(), 1);
    // `FILEWRITELN` and `FILECLOSE` each answer 1 when they succeed.
    EXPECT_EQ(Evaluate(scene, QStringLiteral("FILEWRITELN($h, \"Xin chào\")"), &locals).Value.FNumber, 1);
    EXPECT_EQ(Evaluate(scene, QStringLiteral("FILECLOSE($h)"), &locals).Value.FNumber, 1);
    EXPECT_TRUE(QFile::exists(scene.DataPath + QStringLiteral("notes.txt")));
    // A path leaving the data folder is refused with 0.
    EXPECT_EQ(Evaluate(scene, QStringLiteral("FILECREATE(\"../outside.txt\")")).Value.FNumber, 0);
}

} // namespace mirelo
