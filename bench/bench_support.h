#pragma once

// Shared by the benchmark programs: a console reporter that keeps, for every
// benchmark, the best time per iteration, so that a program can print its
// ratios to the reference after the run.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace mirelo::bench {

class TBestTimeReporter : public benchmark::ConsoleReporter {
public:
    struct TBest {
        double Cpu = 0; // in the benchmark's time unit
        double Real = 0;
        bool Valid() const { return Cpu > 0 && Real > 0; }
    };

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            TBest& best = FBest[BaseName(r.benchmark_name())];
            const double cpu = r.GetAdjustedCPUTime();
            const double real = r.GetAdjustedRealTime();
            if (best.Cpu == 0 || cpu < best.Cpu)
                best.Cpu = cpu;
            if (best.Real == 0 || real < best.Real)
                best.Real = real;
        }
    }

    // The best times of a benchmark, by its name up to the first '/' (so the
    // rounds "X/round:0", "X/round:1" and "X/real_time" all count as "X").
    TBest Best(const std::string& name) const
    {
        auto it = FBest.find(name);
        return it == FBest.end() ? TBest {} : it->second;
    }

private:
    static std::string BaseName(const std::string& name) { return name.substr(0, name.find('/')); }

    std::map<std::string, TBest> FBest;
};

} // namespace mirelo::bench
