// One engine run over n observations for every method, on regularly and
// irregularly spaced series; Holt-Winters also with 12 seasonal indices and
// with 20 harmonics. Reports ns_per_obs.

#include <benchmark/benchmark.h>

#include <cmath>
#include <exception>
#include <random>
#include <vector>

#include "bench/BenchSeries.h"
#include "core/ComputationState.h"
#include "core/Controls.h"
#include "core/FpGuard.h"
#include "params/RecordFit.h"

namespace {

using karvo::ComputationState;
using karvo::Controls;
using namespace karvo::bench;

void runEngine(benchmark::State& bench, ComputationState& s, const Controls& controls) {
    karvo::clearFp();
    const karvo::SeriesView series = karvo::seriesOf(s);
    const karvo::FitParameters params = karvo::fitParametersOf(s, controls);
    for (auto _ : bench) {
        try {
            karvo::run(series, params, s);
        } catch (const std::exception& fault) {
            bench.SkipWithError(fault.what());
            break;
        }
        benchmark::DoNotOptimize(s.levels.data());
        benchmark::ClobberMemory();
    }
    perObservation(bench, s.obsCount);
}

/// Arguments: method code, irregular (0/1), n.
void BM_Method(benchmark::State& bench) {
    const int code = static_cast<int>(bench.range(0));
    ComputationState s = makeSeries(code, bench.range(1) != 0, static_cast<int>(bench.range(2)),
                                    code == 4 ? indices12 : none);
    runEngine(bench, s, Controls{});
}

/// Code 4 with 20 harmonics. Arguments: irregular (0/1), n.
void BM_HoltWintersHarmonics(benchmark::State& bench) {
    ComputationState s =
        makeSeries(4, bench.range(0) != 0, static_cast<int>(bench.range(1)), harmonics20);
    // With 40 regressors a quick trend makes the coefficients of this series
    // grow without bound over a long run; a slow one keeps them finite.
    s.gamma = 0.02;
    Controls controls;
    controls.UseHarm = true;
    runEngine(bench, s, controls);
}

/// Code 4, multiplicative seasonal indices. Arguments: irregular (0/1), n.
void BM_HoltWintersMultiplicative(benchmark::State& bench) {
    ComputationState s = makeSeries(4, bench.range(0) != 0, static_cast<int>(bench.range(1)), indices12);
    Controls controls;
    controls.UseMult = true;
    runEngine(bench, s, controls);
}

/// Code 0 with gamma 0 and no damping, the plain exponential smoothing.
void BM_SimplePlain(benchmark::State& bench) {
    ComputationState s = makeSeries(0, bench.range(0) != 0, static_cast<int>(bench.range(1)), none);
    s.gamma = 0;
    s.delta = 1;
    runEngine(bench, s, Controls{});
}

void methodArguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"code", "irregular", "n"});
    for (int code = 0; code <= 8; ++code)
        for (int irregular : {0, 1})
            for (int n : {1000, 10000, 100000, 1000000}) b->Args({code, irregular, n});
}

void seasonArguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"irregular", "n"});
    for (int irregular : {0, 1})
        for (int n : {1000, 10000, 100000, 1000000}) b->Args({irregular, n});
}

}  // namespace

BENCHMARK(BM_Method)->Apply(methodArguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SimplePlain)->Apply(seasonArguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HoltWintersHarmonics)->Apply(seasonArguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HoltWintersMultiplicative)->Apply(seasonArguments)->Unit(benchmark::kMicrosecond);
