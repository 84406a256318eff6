#pragma once

// Shared by the benchmark programs. Every comparison runs our side and the
// reference side alternately in rounds (so a machine that slows down part way
// hurts both alike), keeps each round's time, and prints the ratio of the
// medians beside the ratio of the minimums (ours / reference: below 1 we are
// faster). It warns when a side's wall time exceeds its CPU time by 20 % or
// more (the machine was busy) and fails the program when the two sides did not
// produce the same result.
//
//   RegisterAlternating("Context", BM_Context, "QPainter", BM_QPainter, 7,
//                       [](auto* b) { b->Unit(benchmark::kMillisecond)->MinTime(0.3); });
//   TRoundsReporter reporter;
//   benchmark::RunSpecifiedBenchmarks(&reporter);
//   ok &= reporter.PrintComparison("context draw", "Context", "QPainter", "target <= 1.15");
//
// A side records what it produced with RecordResult(name, checksum) (the
// same value in every round); PrintComparison compares the two.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace mirelo::bench {

// The result of a side, by the side's name (up to the first '/').
inline std::map<std::string, uint64_t>& Results()
{
    static std::map<std::string, uint64_t> results;
    return results;
}

inline void RecordResult(const std::string& side, uint64_t checksum)
{
    Results()[side.substr(0, side.find('/'))] = checksum;
}

// A small checksum for results (FNV-1a over bytes, then folded values).
struct TChecksum {
    uint64_t Value = 1469598103934665603ull;
    void Add(const void* data, size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            Value = (Value ^ p[i]) * 1099511628211ull;
    }
    template<typename T>
    void AddValue(const T& v) { Add(&v, sizeof v); }
};

// The record count of a table benchmark: --records=N (taken out of the
// arguments, before Google Benchmark reads them), else MIRELO_BENCH_RECORDS,
// else fallback.
inline int TakeRecordCount(int& argc, char** argv, int fallback)
{
    int records = fallback;
    if (const char* env = std::getenv("MIRELO_BENCH_RECORDS"); env && std::atoi(env) > 0)
        records = std::atoi(env);
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--records=", 10) == 0 && std::atoi(argv[i] + 10) > 0)
            records = std::atoi(argv[i] + 10);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return records;
}

// Registers `rounds` rounds of the two sides in alternation, named
// "<name>/round:<i>"; configure sets units, times and arguments of each.
template<typename Fn, typename Configure>
void RegisterAlternating(const std::string& oursName, Fn ours, const std::string& refName, Fn reference, int rounds,
    Configure configure)
{
    for (int round = 0; round < rounds; ++round) {
        const std::string suffix = "/round:" + std::to_string(round);
        configure(benchmark::RegisterBenchmark((oursName + suffix).c_str(), ours));
        configure(benchmark::RegisterBenchmark((refName + suffix).c_str(), reference));
    }
}

class TRoundsReporter : public benchmark::ConsoleReporter {
public:
    struct TTimes {
        std::vector<double> Cpu; // per round, in the benchmark's time unit
        std::vector<double> Real;
        std::string Unit;
        bool Valid() const { return !Cpu.empty() && !Real.empty(); }
        double MedianCpu() const { return Median(Cpu); }
        double MedianReal() const { return Median(Real); }
        double MinCpu() const { return *std::min_element(Cpu.begin(), Cpu.end()); }
        double MinReal() const { return *std::min_element(Real.begin(), Real.end()); }
        // Wall time over CPU time of the median round.
        double Busy() const { return MedianCpu() > 0 ? MedianReal() / MedianCpu() : 1; }
    };

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            TTimes& t = FTimes[BaseName(r.benchmark_name())];
            t.Cpu.push_back(r.GetAdjustedCPUTime());
            t.Real.push_back(r.GetAdjustedRealTime());
            t.Unit = benchmark::GetTimeUnitString(r.time_unit);
        }
    }

    // The rounds of a benchmark, by its name up to the first '/'.
    TTimes Times(const std::string& name) const
    {
        auto it = FTimes.find(name);
        return it == FTimes.end() ? TTimes {} : it->second;
    }

    // Prints the comparison of ours with reference; false when either side is
    // missing or their recorded results differ. Wall times are compared when
    // wallTime is true (work that waits on the disk), CPU times otherwise.
    bool PrintComparison(const char* title, const std::string& ours, const std::string& reference, const char* target,
        bool wallTime = false) const
    {
        const TTimes a = Times(ours);
        const TTimes b = Times(reference);
        if (!a.Valid() || !b.Valid()) {
            std::printf("%s: missing measurements\n", title);
            return false;
        }
        const auto median = [&](const TTimes& t) { return wallTime ? t.MedianReal() : t.MedianCpu(); };
        const auto minimum = [&](const TTimes& t) { return wallTime ? t.MinReal() : t.MinCpu(); };
        std::printf("%s (%s time, %zu rounds): %s median %.4g %s, %s median %.4g %s\n", title, wallTime ? "wall" : "CPU",
            a.Cpu.size(), ours.c_str(), median(a), a.Unit.c_str(), reference.c_str(), median(b), b.Unit.c_str());
        std::printf("%s ratio to %s: %.3f of medians, %.3f of minimums (%s)\n", title, reference.c_str(),
            median(a) / median(b), minimum(a) / minimum(b), target);
        for (const auto* t : { &a, &b }) {
            if (!wallTime && t->Busy() >= 1.2)
                std::printf("warning: %s: wall time is %.0f %% above CPU time; the machine was busy, the ratio is "
                            "unreliable\n",
                    t == &a ? ours.c_str() : reference.c_str(), (t->Busy() - 1) * 100);
        }
        const auto& results = Results();
        const auto ra = results.find(ours);
        const auto rb = results.find(reference);
        if (ra != results.end() && rb != results.end() && ra->second != rb->second) {
            std::printf("error: %s: %s and %s produced different results (%016llx, %016llx)\n", title, ours.c_str(),
                reference.c_str(), static_cast<unsigned long long>(ra->second),
                static_cast<unsigned long long>(rb->second));
            return false;
        }
        return true;
    }

private:
    static std::string BaseName(const std::string& name) { return name.substr(0, name.find('/')); }
    static double Median(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
    }

    std::map<std::string, TTimes> FTimes;
};

} // namespace mirelo::bench
