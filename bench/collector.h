// collector: the times of a bench program's runs, per benchmark, so each pair
// of ours and SQLite can print its ratio.
//
// The time of a run is the processor time it took per operation (one thread:
// its wall time less the time other programs held the processor). With
// --benchmark_repetitions=N each benchmark runs N times and the fastest run
// counts: on a shared machine other programs only ever add time, so the least
// is the one least disturbed, for both sides alike.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench_collect {

class Collector : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> ms;
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration) continue;
            double t =
                r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1000;
            std::string name = r.run_name.str();
            if (!ms.count(name) || t < ms[name]) ms[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void ratio(const char *what, const std::string &ours, const std::string &theirs) {
        if (!ms.count(ours) || !ms.count(theirs)) return;
        printf("%s: ours %.3f ms, SQLite %.3f ms, ratio %.2f\n", what, ms[ours], ms[theirs],
               ms[ours] / ms[theirs]);
    }
};

} // namespace bench_collect
