// A formula loop against the same loop in Lua 5.4, in the same run.
//
// Formulas fold from left to right, so the comparison's sides are grouped to
// mean what the Lua expression means.
//
// One round evaluates three pre-scanned formulas (arithmetic, text, comparison)
// for i = 1 .. kIterations, with the loop variable and a text held in local
// variables; the Lua side runs the same three expressions in a numeric for
// loop, written as a Lua programmer would (library functions in locals). Both sides fold their results into a checksum,
// compared at the end, so that neither side can skip work.

#include "bench_support.h"
#include "lua_loop.h"

#include "script/formula_eval.h"
#include "script/formula_functions.h"
#include "script/formula_scanner.h"
#include "script/script_variables.h"


#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace mirelo;

constexpr int kIterations = 1000000;

// The three formulas, and what they compute in Lua.
constexpr const char* kArithmetic = "($i*3+7)/2-$i/4";
constexpr const char* kText = "LEFT($s+\"abc\",4)+UPPER(\"xy\")";
constexpr const char* kCompare = "($i*2)>=($i+10)";

// Idiomatic Lua: library functions held in locals, a numeric for.
constexpr const char* kLuaLoop = R"(
local sub, upper = string.sub, string.upper
local s = "text"
local n, sum, len, yes = ...
for i = 1, n do
  sum = sum + ((i*3+7)/2 - i/4)
  local t = sub(s .. "abc", 1, 4) .. upper("xy")
  len = len + #t
  if i*2 >= i+10 then yes = yes + 1 end
end
return sum, len, yes
)";

struct TLoopResult {
    double Sum = 0;
    double Length = 0;
    double Yes = 0;

    uint64_t Checksum() const { return uint64_t(std::llround(Sum)) * 31 + uint64_t(Length) * 7 + uint64_t(Yes); }
};

TLoopResult RunFormulas()
{
    static const auto arithmetic = ParseFormula(QString::fromLatin1(kArithmetic));
    static const auto text = ParseFormula(QString::fromLatin1(kText));
    static const auto compare = ParseFormula(QString::fromLatin1(kCompare));
    const TFormulaFunctionTable& functions = BuiltinFormulaFunctions();
    TVariableList locals;
    TVariableItem* i = locals.AddVar(QStringLiteral("$i"), vk::kNumber, 0);
    locals.AddVar(QStringLiteral("$s"), vk::kText, 0, QStringLiteral("text"));

    TLoopResult r;
    TFormulaValue value;
    for (int n = 1; n <= kIterations; ++n) {
        i->Value = n;
        value.Clear();
        EvaluateFormula(nullptr, nullptr, &locals, *arithmetic, value, &functions);
        r.Sum += value.FNumber;
        value.Clear();
        EvaluateFormula(nullptr, nullptr, &locals, *text, value, &functions);
        r.Length += double(value.FText.size());
        value.Clear();
        if (EvaluateFormula(nullptr, nullptr, &locals, *compare, value, &functions) == vk::kBoolean && value.FNumber != 0)
            r.Yes += 1;
    }
    return r;
}

TLoopResult RunLua()
{
    static bench::TLuaLoop loop(kLuaLoop);
    const std::vector<double> out = loop.Run(kIterations, 2, 3);
    TLoopResult r;
    r.Sum = out[0];
    r.Length = out[1];
    r.Yes = out[2];
    return r;
}

void BM_Formulas(benchmark::State& state)
{
    for (auto _ : state) {
        const TLoopResult r = RunFormulas();
        bench::RecordResult("Formulas", r.Checksum());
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
    bench::RegisterAlternating("Formulas", BM_Formulas, "Lua", BM_Lua, 5,
        [](auto* b) { b->Unit(benchmark::kMillisecond)->Iterations(1); });
    bench::TRoundsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (std::getenv("MIRELO_BENCH_SHOW")) {
        const TLoopResult a = RunFormulas(), b = RunLua();
        std::printf("formulas %.3f %.0f %.0f  lua %.3f %.0f %.0f\n", a.Sum, a.Length, a.Yes, b.Sum, b.Length, b.Yes);
    }
    const bool ok = reporter.PrintComparison("formula_loop", "formula loop (1,000,000 x arithmetic, text, comparison)",
        "Formulas", "Lua");
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
