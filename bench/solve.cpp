// bench_solve: the worst-case projection solve, a rate search over a long monthly
// term for a target that no rate meets within one unit, so the search narrows
// until the rate cannot move by a smaller float step (each evaluation walking
// every period in 32-bit floats). The reference is a bisection of 30 halvings
// over the textbook closed form of the relation in doubles, which costs no walk
// over the periods; the ratio shows what the period-by-period series costs.
#include "projections/projrec.h"
#include "projections/solver.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace {

// A target no rate meets within one unit (the balances are far larger than a
// float resolves), so the search never stops early.
const float TARGET_END = 1e8f;

void BM_SolveRate(benchmark::State &state) {
    const float periods = (float)state.range(0);
    for (auto _ : state) {
        float start = 10000, periodic = 250, rate = proj_blank(), d = periods, end = TARGET_END;
        const int16_t outcome = proj_solve_savings(&start, &periodic, &rate, &d, &end, 0, 0);
        benchmark::DoNotOptimize(outcome);
        benchmark::DoNotOptimize(rate);
    }
}

// (1 + r)^n A + B (1 + r) ((1 + r)^n - 1) / r, bisection with the same bracket
// and tolerance, at most 30 halvings.
double closed_form_rate(double start, double periodic, double n, double end) {
    auto value = [&](double r) {
        const double g = std::pow(1 + r, n);
        return g * start + (r == 0 ? periodic * n : periodic * (1 + r) * (g - 1) / r);
    };
    double low = 0, high = 1;
    if (end > value(high)) return high;
    if (end < value(low)) return low;
    double x = (low + high) / 2;
    for (int i = 0; i < 30; i++) {
        const double v = value(x);
        if (std::fabs(v - end) < 1.0) break;
        (v < end ? low : high) = x;
        x = (low + high) / 2;
    }
    return x;
}

void BM_SolveRateClosedForm(benchmark::State &state) {
    const double periods = (double)state.range(0);
    for (auto _ : state) {
        double rate = closed_form_rate(10000, 250, periods, TARGET_END);
        benchmark::DoNotOptimize(rate);
    }
}

BENCHMARK(BM_SolveRate)->Arg(360)->Arg(1200)->Arg(9999);
BENCHMARK(BM_SolveRateClosedForm)->Arg(360)->Arg(1200)->Arg(9999);

// Keeps each benchmark's time per solve (ns) for the summary.
class Collector : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> ns;
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs)
            ns[r.benchmark_name()] = r.GetAdjustedRealTime() *
                                     benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                                     benchmark::GetTimeUnitMultiplier(r.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    printf("\nTime per solve (rate unknown, monthly term):\n");
    for (const char *n : {"360", "1200", "9999"}) {
        const auto ours = collector.ns.find(std::string("BM_SolveRate/") + n);
        const auto ref = collector.ns.find(std::string("BM_SolveRateClosedForm/") + n);
        if (ours == collector.ns.end() || ref == collector.ns.end()) continue;
        printf("  %5s periods: solver %10.1f us, double closed form %8.3f us, ratio %.1f\n", n,
               ours->second / 1000, ref->second / 1000, ours->second / ref->second);
    }
    benchmark::Shutdown();
    return 0;
}
