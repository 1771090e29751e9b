// One engine run over n observations for every method, on regularly and
// irregularly spaced series; Holt-Winters also with 12 seasonal indices and
// with 20 harmonics. Reports ns_per_obs.

#include <benchmark/benchmark.h>

#include <cmath>
#include <exception>
#include <random>
#include <vector>

#include "core/ComputationState.h"
#include "core/Controls.h"
#include "core/FpGuard.h"
#include "engine/Engine.h"

namespace {

using karvo::ComputationState;
using karvo::Controls;

enum Seasonality { none, indices12, harmonics20 };

/// A series read for `code`, with the engine arrays sized as the reader
/// and readmethod size them.
ComputationState makeSeries(int code, bool irregular, int n, Seasonality seasonality) {
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> step(0.2, 2.8), noise(-1, 1);
    ComputationState s;
    s.obsCount = n;
    s.methodCode = static_cast<std::uint8_t>(code);
    s.initCount = 10;
    s.times.assign(n + 1, 0);
    s.values.assign(n + 1, 0);
    double t = 1, level = 50;
    for (int i = 1; i <= n; ++i) {
        s.times[i] = t;
        level = 50 + 0.98 * (level - 50) + 0.5 * noise(random);   // stays well above 0
        s.values[i] = level + 5 * std::sin(t * 6.283185307179586 / 12) + noise(random);
        t += irregular ? step(random) : 1.0;
    }
    s.meanSpacing = (s.times[n] - s.times[1]) / (n - 1);
    s.times[0] = s.times[1] - s.meanSpacing;
    s.transValues = s.values;
    const auto length = static_cast<std::size_t>(n) + 1;
    auto size = [&](std::vector<double>& a, bool used) { a.assign(used ? length : 0, 0.0); };
    size(s.levels, true);
    size(s.trends, code != 1);
    size(s.levelWeights, code == 0 || code == 2 || code == 3 || code == 4);
    size(s.trendWeights, code == 0 || code == 2 || code == 3 || code == 4);
    size(s.arimaVariances, code == 1);
    size(s.quadTerms, code == 6 || code == 8);
    if (seasonality == indices12) {
        s.seasonCount = 12;
        s.seasonStates.assign(12, std::vector<double>(length, 0.0));
        s.seasonSquareSums.assign(12, 0.0);
    } else if (seasonality == harmonics20) {
        const int K = 40;
        s.seasonCount = K;
        s.periodLength = 2.0 * 20 * s.meanSpacing + 8;
        s.seasonStates.assign(K, std::vector<double>(length, 0.0));
        s.seasonSquareSums.assign(K, 0.0);
        s.harmValues.assign(K, 0.0);
        s.harmPeriods.assign(K, 0.0);
        s.harmShifts.assign(K, 0.0);
        for (int j = 0; j < K; ++j) {
            s.harmPeriods[j] = s.periodLength / (j / 2 + 1);
            s.harmShifts[j] = s.harmPeriods[j] / 4 * (j % 2);
        }
    }
    s.alpha = 0.3;
    s.gamma = 0.2;
    s.delta = code == 4 ? 0.1 : 0.9;   // damped trend for codes 0, 2, 3
    return s;
}

void runEngine(benchmark::State& bench, ComputationState& s, const Controls& controls) {
    karvo::clearFp();
    for (auto _ : bench) {
        s.runCount = 0;
        try {
            karvo::run(s, controls);
        } catch (const std::exception& fault) {
            bench.SkipWithError(fault.what());
            break;
        }
        benchmark::DoNotOptimize(s.levels.data());
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(bench.iterations() * s.obsCount);
    bench.counters["ns_per_obs"] = benchmark::Counter(
        s.obsCount * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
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
    ComputationState s = makeSeries(4, bench.range(0) != 0, static_cast<int>(bench.range(1)), harmonics20);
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
