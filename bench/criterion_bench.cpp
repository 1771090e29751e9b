// One evaluation of the search's criterion (the run and the minimal-MSE
// sum over its one-step forecasts) as a search point costs it, for plain
// simple smoothing, damped simple smoothing and Holt-Winters with 12
// seasonal indices. Reports ns_per_obs.

#include <benchmark/benchmark.h>

#include <exception>

#include "bench/BenchSeries.h"
#include "core/Controls.h"
#include "core/FpGuard.h"
#include "params/ParamSelect.h"

namespace {

using karvo::ComputationState;
using karvo::Controls;
using namespace karvo::bench;

void evaluate(benchmark::State& bench, ComputationState& s) {
    const Controls controls;  // minimal MSE, no transformation
    s.optimizeAlpha = true;   // the point is alpha itself
    s.alphaSlope = 1;
    s.alphaOffset = 0;
    karvo::clearFp();
    double f = 0;
    for (auto _ : bench) {
        try {
            f = karvo::criterium(s, controls, 0.3);
        } catch (const std::exception& fault) {
            bench.SkipWithError(fault.what());
            break;
        }
        benchmark::DoNotOptimize(f);
    }
    perObservation(bench, s.obsCount);
}

/// Arguments: irregular (0/1), n.
void BM_CriterionPlainSimple(benchmark::State& bench) {
    ComputationState s = makeSeries(0, bench.range(0) != 0, static_cast<int>(bench.range(1)), none);
    s.gamma = 0;
    s.delta = 1;
    evaluate(bench, s);
}

void BM_CriterionDampedSimple(benchmark::State& bench) {
    ComputationState s = makeSeries(0, bench.range(0) != 0, static_cast<int>(bench.range(1)), none);
    evaluate(bench, s);
}

void BM_CriterionHoltWinters(benchmark::State& bench) {
    ComputationState s = makeSeries(4, bench.range(0) != 0, static_cast<int>(bench.range(1)), indices12);
    evaluate(bench, s);
}

void arguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"irregular", "n"});
    for (int irregular : {0, 1})
        for (int n : {10000, 100000}) b->Args({irregular, n});
    b->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(BM_CriterionPlainSimple)->Apply(arguments);
BENCHMARK(BM_CriterionDampedSimple)->Apply(arguments);
BENCHMARK(BM_CriterionHoltWinters)->Apply(arguments);
