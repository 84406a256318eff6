// What keeps one run of scripts within bounds: the depth cap that ends the
// whole run, the per-run limit of log lines, the time budget beside the line
// budget, the budget of background runs, what background runs ask of the host,
// the scene's script memory, the file-write quota and contained allocation
// failures.

#include "engine/property_codes.h"
#include "engine/vx_procedures.h"
#include "engine/vx_scene.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "script/handle_table.h"
#include "script/macro_list.h"
#include "script/macro_runner.h"
#include "script/scene_script_state.h"
#include "script/scene_threads.h"
#include "script/script_caps.h"
#include "script/script_procedures.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>

#include <chrono>
#include <functional>
#include <new>
#include <thread>

namespace mirelo {
namespace {

bool WaitFor(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class ScriptLimits : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene.EnableExecuteCode = true;
        scene.Debugging = true;
        scene.SetScriptRunner(&DefaultMacroRunner());
        scene.OnLog = [this](TObject*, const QString& line) { log.append(line); };
        // As the local list of an event run.
        locals.SetMemory(&state.Memory);
    }

    void Define(const QString& declaration, const QString& body)
    {
        TProcedureInfo* proc = scene.ProcList().AddProcedure(declaration);
        ASSERT_NE(proc, nullptr);
        proc->piMacro = DefaultMacroRunner().ParseMacroText(body, false);
        ASSERT_NE(proc->piMacro, nullptr);
    }
    void Analyze()
    {
        for (const auto& proc : scene.ProcList().Items())
            if (proc->piMacro)
                DefaultMacroRunner().AnalyzeMacroList(&scene, nullptr, *proc->piMacro);
    }
    void Run(const QString& text)
    {
        auto list = DefaultMacroRunner().ParseMacroText(text, false);
        ASSERT_NE(list, nullptr);
        DefaultMacroRunner().AnalyzeMacroList(&scene, nullptr, *list);
        ExecuteCustom(*list, nullptr, locals);
    }
    double Number(const char* name)
    {
        TSceneLock lock(scene.Monitor());
        TVariableItem* v = FindVariable(&locals, &state.GlobalVarList, nullptr, QString::fromLatin1(name));
        return v ? v->Value : -1;
    }
    int32_t Count(const QString& part) const
    {
        int32_t n = 0;
        for (const QString& line : log)
            n += line.contains(part) ? 1 : 0;
        return n;
    }

    TVXScene scene;
    TSceneScriptState& state = TSceneScriptState::Of(scene);
    TVariableList locals;
    QStringList log;
};

TEST_F(ScriptLimits, ARefusedCallAtTheDepthCapEndsTheWholeRun)
{
    // Each call makes two more: without the end at the first refusal the run
    // would go on refusing calls for minutes.
    state.GlobalVarList.AddVar(QStringLiteral("$after"), 2, 0);
    Define(QStringLiteral("Sub Grow"), QStringLiteral("Do Grow\nDo Grow\n$after := $after + 1"));
    Analyze();
    const auto start = std::chrono::steady_clock::now();
    Run(QStringLiteral("Do Grow\n$after := $after + 100"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(Count(QStringLiteral("nested deeper than %1").arg(kMaxScriptCallDepth)), 1);
    EXPECT_EQ(log.size(), 1);
    EXPECT_EQ(Number("$after"), 0); // no line ran after the refusal, at any depth

    // The next run starts afresh.
    log.clear();
    Run(QStringLiteral("$after := 7"));
    EXPECT_EQ(Number("$after"), 7);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(ScriptLimits, LogLinesOfOneRunAreLimited)
{
    Run(QStringLiteral("For $i = 1 to 1000\nLog \"x\"\nVar $v Number\nIf $nosuch.X = 0\nEndIf\nEndFor"));
    ASSERT_EQ(log.size(), kMaxRunLogLines + 1);
    EXPECT_TRUE(log.last().contains(QStringLiteral("left out")));
    // Another run writes again.
    log.clear();
    Run(QStringLiteral("Log \"again\""));
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QStringLiteral("again")));
}

TEST_F(ScriptLimits, ATimeBudgetStopsLinesThatTakeLong)
{
    // Every reading of the clock finds 5 ms gone: a few lines use a budget of
    // 100 ms up, however many lines the line budget allows.
    int64_t now = 1000;
    platform::SetMonotonicClockForTesting([&now] { return now += 5; });
    state.TimeBudget = 100;
    for (const bool planned : {false, true}) {
        SCOPED_TRACE(planned);
        SetLoopPlansEnabled(planned);
        log.clear();
        Run(QStringLiteral("Var $n Number\nWhile 1\n$n := $n + 1\nEndWhile"));
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log[0].contains(QStringLiteral("longer than 100 ms")));
        EXPECT_LT(Number("$n"), 1000);
    }
    SetLoopPlansEnabled(true);
    platform::SetMonotonicClockForTesting({});
}

TEST_F(ScriptLimits, FramesRefillTheBudgetOnceAPlayerDrivesThem)
{
    state.StepBudget = 100;
    state.NewFrame();
    Run(QStringLiteral("For $i = 1 to 80\nEndFor"));
    Run(QStringLiteral("For $i = 1 to 80\nEndFor")); // the same frame: spent
    EXPECT_EQ(Count(QStringLiteral("more than 100 lines")), 1);
    log.clear();
    Run(QStringLiteral("$x := 1")); // still spent, and not logged again
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(Number("$x"), -1);
    state.NewFrame();
    Run(QStringLiteral("$x := 1"));
    EXPECT_EQ(Number("$x"), 1);
}

TEST_F(ScriptLimits, ABackgroundRunHasABudgetOfItsOwn)
{
    state.GlobalVarList.AddVar(QStringLiteral("$n"), 2, 0);
    state.BackgroundStepBudget = 3000;
    Define(QStringLiteral("Sub Spin"), QStringLiteral("While 1\n$n := $n + 1\nEndWhile"));
    Analyze();
    const int64_t uiSteps = state.StepsLeft;
    Run(QStringLiteral("DoThread Spin"));
    // Frames refilling the scene's budget do not keep it going.
    ASSERT_TRUE(WaitFor([&] {
        state.NewFrame();
        return state.Threads().Running() == 0;
    }));
    EXPECT_GT(Number("$n"), 100);
    EXPECT_LT(Number("$n"), 3000);
    // It spent none of the scene's own budget, and its log line waits for the
    // frame loop.
    EXPECT_EQ(state.StepsLeft, state.StepBudget);
    (void)uiSteps;
    EXPECT_EQ(Count(QStringLiteral("more than 3000 lines")), 0);
    scene.RunHostRequests();
    EXPECT_EQ(Count(QStringLiteral("more than 3000 lines")), 1);
}

TEST_F(ScriptLimits, ABackgroundRunAsksTheHostThroughTheRequestQueue)
{
    std::thread::id raisedOn;
    int32_t raised = 0;
    scene.OnUserEvent = [&](TObject*, TVXObjBase*, int32_t a, int32_t b) {
        raisedOn = std::this_thread::get_id();
        raised += a + b;
    };
    Define(QStringLiteral("Sub Tell"), QStringLiteral("RaiseEvent NULL 7, 8\nLog \"told\""));
    Analyze();
    Run(QStringLiteral("DoThread Tell"));
    ASSERT_TRUE(WaitFor([&] { return state.Threads().Running() == 0; }));
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(scene.RunHostRequests(), 2);
    EXPECT_EQ(raised, 15);
    EXPECT_EQ(raisedOn, std::this_thread::get_id());
    EXPECT_EQ(Count(QStringLiteral("told")), 1);

    // A flood waits in a bounded queue; what does not fit is dropped.
    state.BackgroundStepBudget = 5000;
    Define(QStringLiteral("Sub Flood"), QStringLiteral("While 1\nRaiseEvent NULL 1, 1\nEndWhile"));
    Analyze();
    Run(QStringLiteral("DoThread Flood"));
    ASSERT_TRUE(WaitFor([&] { return state.Threads().Running() == 0; }));
    EXPECT_EQ(scene.HostRequests().Count(), THostRequests::MaxQueued);
    EXPECT_GT(scene.HostRequests().Dropped(), 0);
    // Emptying the scene drops what its background work asked.
    scene.Empty();
    EXPECT_EQ(scene.HostRequests().Count(), 0);
}

TEST_F(ScriptLimits, ArraysBuffersAndVariableTextsShareTheScenesMemory)
{
    state.Memory.SetLimit(1 << 20);
    Run(QStringLiteral("$a := NEWBYTEARRAY(600000)\n$b := NEWINTARRAY(150000)\n$s := REPLICATE(\"x\", 300000)"));
    EXPECT_GT(Number("$a"), 0);
    EXPECT_EQ(Number("$b"), 0); // 600,000 bytes more do not fit
    // The text did not fit either; one log line for the run.
    EXPECT_EQ(locals.GetVar(QStringLiteral("$s"))->StValue, QString());
    EXPECT_EQ(Count(QStringLiteral("refused")), 1);
    // Freed, the array makes room again.
    log.clear();
    Run(QStringLiteral("FreeArray $a\n$b := NEWINTARRAY(150000)\n$s := REPLICATE(\"x\", 10000)"));
    EXPECT_GT(Number("$b"), 0);
    EXPECT_EQ(locals.GetVar(QStringLiteral("$s"))->StValue.size(), 10000);
    EXPECT_TRUE(log.isEmpty());
    // Declarations in a loop stop adding variables when the memory is held.
    Run(QStringLiteral("$c := NEWBYTEARRAY(420000)\nFor $i = 1 to 100000\nVar $v Number\nEndFor"));
    EXPECT_LT(locals.Count(), 100000);
    EXPECT_GE(state.Memory.Limit(), state.Memory.Used() - 200);
    // Everything held goes back when the scene is emptied.
    locals.FreeAll();
    scene.Empty();
    EXPECT_EQ(state.Memory.Used(), 0);
}

TEST_F(ScriptLimits, AnAllocationFailureEndsTheRunNotTheProgram)
{
    // An object whose move runs out of memory, reached by a command's handler.
    class TGreedy final : public TVXObjBase {
    public:
        void SetXPos(float) override { throw std::bad_alloc(); }
    };
    auto greedy = std::make_unique<TGreedy>();
    greedy->SetObjName(QStringLiteral("Greedy"));
    scene.AddObject(std::move(greedy));
    Run(QStringLiteral("$x := 1\nSetXPos Greedy 5\n$x := 2"));
    EXPECT_EQ(Number("$x"), 1);
    EXPECT_EQ(Count(QStringLiteral("out of memory")), 1);
    Run(QStringLiteral("$x := 3"));
    EXPECT_EQ(Number("$x"), 3);
}

TEST(ScriptFileQuota, WritesBeyondTheQuotaAreRefusedUntilTheTableIsCleared)
{
    platform::TTempFolder temp;
    ASSERT_TRUE(temp.Valid());
    const QStringList roots { temp.Path() };
    TVXObjectManager table;
    table.SetWriteQuota(100);
    const int32_t h = table.CreateFile(QStringLiteral("notes.txt"), roots);
    ASSERT_NE(h, 0);
    EXPECT_TRUE(table.FileWriteText(h, QStringLiteral("a"), 60));
    QStringList lines = test::LinesOf([&] {
        EXPECT_FALSE(table.FileWriteText(h, QStringLiteral("b"), 60));
        EXPECT_FALSE(table.FileWriteLn(h, QString(60, u'c')));
    });
    EXPECT_EQ(lines.size(), 1);
    EXPECT_TRUE(table.FileWriteValue(h, 1, 4));
    // A write past the end counts the gap it leaves.
    table.FileSetPosition(h, 1000);
    EXPECT_FALSE(table.FileWriteValue(h, 1, 1));
    EXPECT_EQ(table.FileSize(h), 64);
    table.Clear();
    const int32_t again = table.OpenFile(QStringLiteral("notes.txt"), true, roots);
    ASSERT_NE(again, 0);
    EXPECT_TRUE(table.FileWriteText(again, QStringLiteral("d"), 60));
}

} // namespace
} // namespace mirelo
