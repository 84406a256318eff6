// The harness checks itself: a pair whose sides do the same work passes, and
// the comparison fails when one side skips part of its work, when a side
// records nothing, when a side's rounds disagree, and when a target is missed.
// Quick enough to be a default test (bench.harness_selftest).

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <numeric>
#include <vector>

namespace {

using namespace mirelo;

// The work: a checksum over the values 0 .. count-1, and the count a lazy
// side uses.
constexpr int kValues = 20000;
constexpr int kLazyValues = kValues - 1;

uint64_t Work(int count)
{
    bench::TChecksum sum;
    for (int i = 0; i < count; ++i)
        sum.AddValue(i * 2654435761u);
    return sum.Value;
}

int gRound = 0;

void BM_Ours(benchmark::State& state)
{
    for (auto _ : state)
        bench::RecordResult("Ours", Work(kValues));
}
void BM_Reference(benchmark::State& state)
{
    for (auto _ : state)
        bench::RecordResult("Reference", Work(kValues));
}
// Skips the last value: a different checksum.
void BM_Lazy(benchmark::State& state)
{
    for (auto _ : state)
        bench::RecordResult("Lazy", Work(kLazyValues));
}
// Records nothing.
void BM_Silent(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Work(kValues));
}
// Does the whole work only in its first round.
void BM_Fading(benchmark::State& state)
{
    for (auto _ : state)
        bench::RecordResult("Fading", Work(gRound++ == 0 ? kValues : kLazyValues));
}

bool Check(bool answered, bool expected, const char* what)
{
    if (answered == expected)
        return true;
    std::printf("harness self-test: %s: the comparison answered %s\n", what, answered ? "passed" : "failed");
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const auto configure = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMicrosecond)->Iterations(2);
    };
    bench::RegisterAlternating("Ours", BM_Ours, "Reference", BM_Reference, 3, configure);
    bench::RegisterAlternating("Lazy", BM_Lazy, "Silent", BM_Silent, 3, configure);
    bench::RegisterAlternating("Fading", BM_Fading, "Reference2", BM_Reference, 3, configure);
    bench::TRoundsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    bool ok = true;
    ok &= Check(reporter.PrintComparison("selftest_same", "same work", "Ours", "Reference"), true, "same work");
    ok &= Check(reporter.PrintComparison("selftest_same", "skipped work", "Lazy", "Reference"), false, "skipped work");
    ok &= Check(reporter.PrintComparison("selftest_same", "no result", "Ours", "Silent"), false, "no result");
    ok &= Check(reporter.PrintComparison("selftest_same", "rounds disagree", "Fading", "Reference"), false,
        "rounds disagree");
    // The same work against a target no machine meets.
    ok &= Check(reporter.PrintComparison("selftest_unreachable", "missed target", "Ours", "Reference"), false,
        "missed target");
    ok &= Check(reporter.PrintTime("selftest_unreachable_time", "missed time", "Ours"), false, "missed time");
    std::printf(ok ? "harness self-test: every check answered as it should\n" : "harness self-test: FAILED\n");
    return ok ? 0 : 1;
}
