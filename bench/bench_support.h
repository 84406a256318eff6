#pragma once

// Shared by the benchmark programs. Every comparison runs our side and the
// reference side alternately in rounds (so a machine that slows down part way
// hurts both alike), keeps each round's wall time and the processor time of
// every thread of the process, and prints the ratio of the wall-time medians
// beside the ratio of the minimums (ours / reference: below 1 we are faster),
// with the processor times beside them. Work handed to other threads (Qt's
// painting helpers, the disk) is inside the wall time, so wall time is what
// is compared.
//
//   RegisterAlternating("Context", BM_Context, "QPainter", BM_QPainter, 7,
//                       [](auto* b) { b->Unit(benchmark::kMillisecond)->MinTime(0.3); });
//   TRoundsReporter reporter;
//   benchmark::RunSpecifiedBenchmarks(&reporter);
//   ok &= reporter.PrintComparison("context_draw", "context draw", "Context", "QPainter");
//
// Each side records what it produced with RecordResult(name, checksum) in
// every round; the checksum must cover the work itself (the pixels, every
// value read, the order of the keys), so that a side that skips work differs.
// A comparison fails when a side recorded nothing, when a side's rounds
// disagree, or when the two sides differ. Its key names its target in
// bench/targets ("<key> <= <ratio>", or "<key> <= <n> ms" for a wall time of
// our side alone); a missed target fails the program too. When
// MIRELO_BENCH_RESULTS names a file, every comparison appends one line to it
// (key, ratio or time, target, verdict) for scripts/bench's table.
//
// The machine's idle share is sampled from /proc/stat around every round: a
// comparison warns when fewer cores stood idle than the benchmark used, since
// then its threads waited for the processor and the wall times are too long.
//
// A short run (MIRELO_BENCH_SHORT=1 in the environment: the test command runs
// every benchmark so) only shows that a benchmark runs and that its sides
// agree: one round of one iteration a side (Rounds, Configured), tables of
// fewer records, the results checked as always, and no verdict on the times,
// which one iteration on a busy machine does not tell: a comparison whose
// sides ran and agree is "ran", and passes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef MIRELO_BENCH_TARGETS
#define MIRELO_BENCH_TARGETS ""
#endif

namespace mirelo::bench {

// True in a short run (MIRELO_BENCH_SHORT set and not "0").
inline bool ShortRun()
{
    static const bool shortRun = [] {
        const char* value = std::getenv("MIRELO_BENCH_SHORT");
        return value && *value && std::strcmp(value, "0") != 0;
    }();
    return shortRun;
}

// How many rounds a benchmark runs: rounds, or one in a short run.
inline int Rounds(int rounds) { return ShortRun() ? 1 : rounds; }

// A registered benchmark given configure's units, times and arguments, or in
// a short run one iteration in milliseconds.
template<typename Configure>
benchmark::internal::Benchmark* Configured(benchmark::internal::Benchmark* b, Configure configure)
{
    if (ShortRun())
        b->Unit(benchmark::kMillisecond)->Iterations(1);
    else
        configure(b);
    return b;
}

// The results of a side, by the side's name (up to the first '/'): every
// distinct checksum its rounds recorded.
inline std::map<std::string, std::set<uint64_t>>& Results()
{
    static std::map<std::string, std::set<uint64_t>> results;
    return results;
}

inline void RecordResult(const std::string& side, uint64_t checksum)
{
    Results()[side.substr(0, side.find('/'))].insert(checksum);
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
    void AddText(const std::string& text) { Add(text.data(), text.size()); }
};

// The record count of a table benchmark: --records=N (taken out of the
// arguments, before Google Benchmark reads them), else MIRELO_BENCH_RECORDS,
// else fallback (at most 10,000 in a short run).
inline int TakeRecordCount(int& argc, char** argv, int fallback)
{
    int records = ShortRun() ? std::min(fallback, 10000) : fallback;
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
// "<name>/round:<i>"; configure sets units, times and arguments of each (one
// round of one iteration in a short run). Every round measures wall time and
// the processor time of the whole process.
template<typename Fn, typename Configure>
void RegisterAlternating(const std::string& oursName, Fn ours, const std::string& refName, Fn reference, int rounds,
    Configure configure)
{
    for (int round = 0; round < Rounds(rounds); ++round) {
        const std::string suffix = "/round:" + std::to_string(round);
        for (const auto& [name, fn] : { std::pair { oursName, ours }, std::pair { refName, reference } }) {
            auto* b = Configured(benchmark::RegisterBenchmark((name + suffix).c_str(), fn), configure);
            b->UseRealTime()->MeasureProcessCPUTime();
        }
    }
}

// The target of a key in bench/targets: "<key> <= <value> [ms]" ("none" for
// a comparison that is only printed).
struct TTarget {
    bool Found = false;
    bool None = false;
    bool Milliseconds = false; // our side's median wall time, not a ratio
    double Limit = 0;
    std::string Text() const
    {
        if (!Found)
            return "no entry in bench/targets";
        if (None)
            return "none";
        char text[64];
        std::snprintf(text, sizeof text, "<= %g%s", Limit, Milliseconds ? " ms" : "");
        return text;
    }
};

// A key "<name>@<variant>" (a run at another size) takes the target of
// "<name>@<variant>" when the file lists one, else that of "<name>".
inline TTarget FindTarget(const std::string& key, const char* file = MIRELO_BENCH_TARGETS)
{
    TTarget target;
    if (const size_t at = key.find('@'); at != std::string::npos)
        target = FindTarget(key.substr(0, at), file);
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name, op, value, unit;
        if (!(words >> name) || name[0] == '#' || name != key)
            continue;
        words >> op >> value >> unit;
        target = TTarget {};
        target.Found = true;
        if (op == "none" || value.empty()) {
            target.None = true;
        } else {
            target.Limit = std::atof(value.c_str());
            target.Milliseconds = unit == "ms";
        }
    }
    return target;
}

// Jiffies of the whole machine, all cores, from /proc/stat.
struct TMachineTimes {
    uint64_t Total = 0;
    uint64_t Idle = 0; // idle and waiting for the disk

    static TMachineTimes Now()
    {
        TMachineTimes t;
        std::ifstream in("/proc/stat");
        std::string cpu;
        uint64_t v[10] = {};
        if (in >> cpu && cpu == "cpu") {
            for (uint64_t& x : v)
                in >> x;
            for (uint64_t x : v)
                t.Total += x;
            t.Idle = v[3] + v[4];
        }
        return t;
    }
};

class TRoundsReporter : public benchmark::ConsoleReporter {
public:
    struct TTimes {
        std::vector<double> Cpu; // per round, processor time of all threads, in the benchmark's time unit
        std::vector<double> Real; // per round, wall time
        std::vector<double> IdleCores; // per round, cores that stood idle on average
        std::string Unit;
        double ToMilliseconds = 1;
        bool Valid() const { return !Cpu.empty() && !Real.empty(); }
        double MedianCpu() const { return Median(Cpu); }
        double MedianReal() const { return Median(Real); }
        double MinReal() const { return *std::min_element(Real.begin(), Real.end()); }
        // -1 when no round was long enough to tell
        double MedianIdle() const
        {
            std::vector<double> known;
            std::copy_if(IdleCores.begin(), IdleCores.end(), std::back_inserter(known), [](double v) { return v >= 0; });
            return known.empty() ? -1 : Median(known);
        }
        // True when fewer cores stood idle than the benchmark kept busy.
        bool Busy() const { return MedianIdle() >= 0 && MedianIdle() + 0.05 < CoresUsed(); }
        // Cores the benchmark kept busy: processor time over wall time.
        double CoresUsed() const { return MedianReal() > 0 ? MedianCpu() / MedianReal() : 1; }
    };

    bool ReportContext(const Context& context) override
    {
        FLast = TMachineTimes::Now();
        return ConsoleReporter::ReportContext(context);
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        const TMachineTimes now = TMachineTimes::Now();
        // Rounds shorter than a few ticks of /proc/stat tell nothing (-1).
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const uint64_t total = now.Total - FLast.Total;
        const double idleCores = total >= 5 * cores ? double(now.Idle - FLast.Idle) / double(total) * cores : -1;
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            TTimes& t = FTimes[BaseName(r.benchmark_name())];
            t.Cpu.push_back(r.GetAdjustedCPUTime());
            t.Real.push_back(r.GetAdjustedRealTime());
            t.IdleCores.push_back(idleCores);
            t.Unit = benchmark::GetTimeUnitString(r.time_unit);
            t.ToMilliseconds = 1e3 / benchmark::GetTimeUnitMultiplier(r.time_unit);
        }
        FLast = TMachineTimes::Now();
    }

    // The rounds of a benchmark, by its name up to the first '/'.
    TTimes Times(const std::string& name) const
    {
        auto it = FTimes.find(name);
        return it == FTimes.end() ? TTimes {} : it->second;
    }

    // Prints the comparison of ours with reference under its key and judges
    // it against the key's target. False when either side is missing, a side
    // recorded no result or disagreeing ones, the two sides' results differ,
    // or the target is missed.
    bool PrintComparison(const std::string& key, const char* title, const std::string& ours,
        const std::string& reference) const
    {
        const TTarget target = FindTarget(key);
        const TTimes a = Times(ours);
        const TTimes b = Times(reference);
        if (!a.Valid() || !b.Valid()) {
            std::printf("%s: missing measurements\n", title);
            Publish(key, 0, 0, target, "missing");
            return false;
        }
        std::printf("%s (%zu rounds): %s median %.4g %s wall (%.4g %s processor), %s median %.4g %s wall (%.4g %s "
                    "processor)\n",
            title, a.Real.size(), ours.c_str(), a.MedianReal(), a.Unit.c_str(), a.MedianCpu(), a.Unit.c_str(),
            reference.c_str(), b.MedianReal(), b.Unit.c_str(), b.MedianCpu(), b.Unit.c_str());
        const double ratio = a.MedianReal() / b.MedianReal();
        const double minRatio = a.MinReal() / b.MinReal();
        std::printf("%s ratio to %s: %.3f of wall-time medians, %.3f of minimums; processor time %.3f\n", title,
            reference.c_str(), ratio, minRatio, a.MedianCpu() / b.MedianCpu());
        for (const auto* t : { &a, &b }) {
            if (t->Busy())
                std::printf("warning: %s: %.1f cores stood idle while it used %.1f; the machine was busy, the "
                            "times are too long\n",
                    t == &a ? ours.c_str() : reference.c_str(), t->MedianIdle(), t->CoresUsed());
        }
        const double measured = target.Milliseconds ? a.MedianReal() * a.ToMilliseconds : ratio;
        const char* verdict = Verdict(ResultFailure(title, ours, reference), target, measured);
        std::printf("%s: %s %.3f%s, target %s: %s\n", key.c_str(), target.Milliseconds ? "time" : "ratio", measured,
            target.Milliseconds ? " ms" : "", target.Text().c_str(), verdict);
        Publish(key, measured, target.Milliseconds ? a.MinReal() * a.ToMilliseconds : minRatio, target, verdict);
        return Passed(verdict);
    }

    // Prints our side's median wall time against an absolute target (a key
    // with "ms"), for a benchmark without a reference; fails as above.
    bool PrintTime(const std::string& key, const char* title, const std::string& ours) const
    {
        const TTarget target = FindTarget(key);
        const TTimes a = Times(ours);
        if (!a.Valid() || Results().count(ours) == 0) {
            std::printf("%s: missing measurements or results\n", title);
            Publish(key, 0, 0, target, "missing");
            return false;
        }
        const double ms = a.MedianReal() * a.ToMilliseconds;
        std::printf("%s (%zu rounds): median %.3f ms wall, minimum %.3f ms, %.3f ms processor\n", title,
            a.Real.size(), ms, a.MinReal() * a.ToMilliseconds, a.MedianCpu() * a.ToMilliseconds);
        if (a.Busy())
            std::printf("warning: %s: %.1f cores stood idle while it used %.1f; the machine was busy\n", ours.c_str(),
                a.MedianIdle(), a.CoresUsed());
        const char* verdict
            = Verdict(Results().at(ours).size() != 1 ? "results differ between rounds" : nullptr, target, ms);
        std::printf("%s: time %.3f ms, target %s: %s\n", key.c_str(), ms, target.Text().c_str(), verdict);
        Publish(key, ms, a.MinReal() * a.ToMilliseconds, target, verdict);
        return Passed(verdict);
    }

    // Prints a value measured outside Google Benchmark (a ratio, or a time in
    // milliseconds for a key whose target has "ms") against the key's target;
    // failure (or null) says why the measurement does not count.
    static bool PrintValue(const std::string& key, const char* title, double value, double minimum,
        const char* failure)
    {
        const TTarget target = FindTarget(key);
        const char* verdict = Verdict(failure, target, value);
        std::printf("%s: %s\n%s: %s %.3f%s, target %s: %s\n", key.c_str(), title, key.c_str(),
            target.Milliseconds ? "time" : "ratio", value, target.Milliseconds ? " ms" : "", target.Text().c_str(),
            verdict);
        Publish(key, value, minimum, target, verdict);
        return Passed(verdict);
    }

private:
    static std::string BaseName(const std::string& name) { return name.substr(0, name.find('/')); }
    static double Median(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
    }

    // "met", "printed" (no target), "ran" (a short run), or why the
    // comparison fails.
    static const char* Verdict(const char* failure, const TTarget& target, double measured)
    {
        if (failure)
            return failure;
        if (!target.Found)
            return "no target";
        if (ShortRun())
            return "ran";
        if (target.None)
            return "printed";
        return measured > target.Limit ? "missed" : "met";
    }
    static bool Passed(const char* verdict)
    {
        return std::strcmp(verdict, "met") == 0 || std::strcmp(verdict, "printed") == 0
            || std::strcmp(verdict, "ran") == 0;
    }

    // Why the recorded results of the two sides fail the comparison, or null.
    static const char* ResultFailure(const char* title, const std::string& ours, const std::string& reference)
    {
        const auto& results = Results();
        const auto ra = results.find(ours);
        const auto rb = results.find(reference);
        if (ra == results.end() || rb == results.end()) {
            std::printf("error: %s: a side recorded no result\n", title);
            return "no result";
        }
        if (ra->second.size() != 1 || rb->second.size() != 1) {
            std::printf("error: %s: the rounds of a side recorded different results\n", title);
            return "results differ between rounds";
        }
        if (*ra->second.begin() != *rb->second.begin()) {
            std::printf("error: %s: %s and %s produced different results (%016llx, %016llx)\n", title, ours.c_str(),
                reference.c_str(), static_cast<unsigned long long>(*ra->second.begin()),
                static_cast<unsigned long long>(*rb->second.begin()));
            return "results differ";
        }
        return nullptr;
    }

    static void Publish(const std::string& key, double value, double minimum, const TTarget& target,
        const char* verdict)
    {
        const char* file = std::getenv("MIRELO_BENCH_RESULTS");
        if (!file || !*file)
            return;
        if (FILE* out = std::fopen(file, "a")) {
            std::fprintf(out, "%s\t%.3f%s\t%.3f\t%s\t%s\n", key.c_str(), value, target.Milliseconds ? " ms" : "",
                minimum, target.Text().c_str(), verdict);
            std::fclose(out);
        }
    }

    std::map<std::string, TTimes> FTimes;
    TMachineTimes FLast;
};

} // namespace mirelo::bench
