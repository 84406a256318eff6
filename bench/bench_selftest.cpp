// The harness checks itself: a pair whose sides do the same work passes, and
// the comparison fails when one side skips part of its work, when a side
// records nothing, when a side's rounds disagree, and when a target is missed.
// In a short run (MIRELO_BENCH_SHORT=1, bench.harness_selftest_short) each
// side runs one iteration once, the results are checked as always, and a
// target is not judged. Quick enough to be a default test
// (bench.harness_selftest).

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
int gOursIterations = 0;

void BM_Ours(benchmark::State& state)
{
    for (auto _ : state) {
        bench::RecordResult("Ours", Work(kValues));
        ++gOursIterations;
    }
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

    const bool shortRun = bench::ShortRun();
    bool ok = true;
    if (gOursIterations != (shortRun ? 1 : 3 * 2)) {
        std::printf("harness self-test: a side ran %d iterations\n", gOursIterations);
        ok = false;
    }
    ok &= Check(reporter.PrintComparison("selftest_same", "same work", "Ours", "Reference"), true, "same work");
    ok &= Check(reporter.PrintComparison("selftest_same", "skipped work", "Lazy", "Reference"), false, "skipped work");
    ok &= Check(reporter.PrintComparison("selftest_same", "no result", "Ours", "Silent"), false, "no result");
    // (one round cannot disagree with itself)
    ok &= Check(reporter.PrintComparison("selftest_same", "rounds disagree", "Fading", "Reference"), shortRun,
        "rounds disagree");
    // The same work against a target no machine meets: a short run does not
    // judge times.
    ok &= Check(reporter.PrintComparison("selftest_unreachable", "missed target", "Ours", "Reference"), shortRun,
        "missed target");
    ok &= Check(reporter.PrintTime("selftest_unreachable_time", "missed time", "Ours"), shortRun, "missed time");
    ok &= Check(bench::TRoundsReporter::PrintValue("selftest_unreachable", "missed value", 1, 1, nullptr), shortRun,
        "missed value");
    ok &= Check(bench::TRoundsReporter::PrintValue("selftest_same", "failed value", 1, 1, "a side failed"), false,
        "failed value");
    std::printf(ok ? "harness self-test: every check answered as it should\n" : "harness self-test: FAILED\n");
    return ok ? 0 : 1;
}
