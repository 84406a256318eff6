// A macro loop against the same loop in Lua 5.4, in the same run.
//
// One round runs a compiled macro list: a While loop of 1,000,000 passes over
// local variables with arithmetic, an If and a text function; the Lua side
// runs the same loop as a Lua programmer would write it (a numeric for, the
// library function in a local). Both sides hand back their
// results, compared at the end, so that neither side can skip work.

#include "bench_support.h"
#include "lua_loop.h"

#include "engine/vx_scene.h"
#include "script/macro_list.h"
#include "script/macro_runner.h"
#include "script/scene_script_state.h"
#include "script/script_variables.h"


#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace mirelo;

constexpr int kIterations = 1000000;

constexpr const char* kMacro = R"(Var $i Number
Var $sum Number
Var $len Number
While $i < 1000000
  $i := $i + 1
  $sum := $sum + (($i * 3 + 7) / 2)
  If $i % 7 = 0
    $len := $len + LEN(LEFT("abcdef", 3) + "x")
  EndIf
EndWhile)";

// Idiomatic Lua: the library function held in a local, a numeric for.
constexpr const char* kLuaLoop = R"(
local sub = string.sub
local n, sum, len = ...
for i = 1, n do
  sum = sum + (i*3+7)/2
  if i % 7 == 0 then
    len = len + #(sub("abcdef", 1, 3) .. "x")
  end
end
return sum, len
)";

struct TLoopResult {
    double Sum = 0;
    double Length = 0;

    uint64_t Checksum() const { return uint64_t(std::llround(Sum)) * 31 + uint64_t(Length); }
};

struct TMacroBench {
    TVXScene Scene;
    std::unique_ptr<TMacroList> List;
    TMacroBench()
    {
        Scene.EnableExecuteCode = true;
        List = DefaultMacroRunner().ParseMacroText(QString::fromLatin1(kMacro), false);
        if (!dynamic_cast<TMacroItemList*>(List.get()))
            std::abort();
        DefaultMacroRunner().AnalyzeMacroList(&Scene, nullptr, *List);
    }
};

TLoopResult RunMacro()
{
    static TMacroBench bench;
    TVariableList locals;
    ExecuteCustom(*bench.List, nullptr, locals);
    TLoopResult r;
    r.Sum = locals.GetVar(QStringLiteral("$sum"))->Value;
    r.Length = locals.GetVar(QStringLiteral("$len"))->Value;
    return r;
}

TLoopResult RunLua()
{
    static bench::TLuaLoop loop(kLuaLoop);
    const std::vector<double> out = loop.Run(kIterations, 1, 2);
    TLoopResult r;
    r.Sum = out[0];
    r.Length = out[1];
    return r;
}

void BM_Macro(benchmark::State& state)
{
    for (auto _ : state) {
        const TLoopResult r = RunMacro();
        bench::RecordResult("Macro", r.Checksum());
        benchmark::DoNotOptimize(r);
    }
}

void BM_Lua(benchmark::State& state)
{
    for (auto _ : state) {
        const TLoopResult r = RunLua();
        bench::RecordResult("Lua", r.Checksum());
        benchmark::DoNotOptimize(r);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::RegisterAlternating("Macro", BM_Macro, "Lua", BM_Lua, 5,
        [](auto* b) { b->Unit(benchmark::kMillisecond)->Iterations(1); });
    bench::TRoundsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (std::getenv("MIRELO_BENCH_SHOW")) {
        const TLoopResult a = RunMacro(), b = RunLua();
        std::printf("macro %.3f %.0f  lua %.3f %.0f\n", a.Sum, a.Length, b.Sum, b.Length);
    }
    const bool ok = reporter.PrintComparison("macro_loop",
        "macro loop (1,000,000 x variables, arithmetic, If, text function)", "Macro", "Lua");
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
