#pragma once
// The synthetic series of the engine and criterion benchmarks: a level that
// wanders around 50 plus a period-12 wave and noise, on unit or irregular
// steps, with the engine arrays sized as the reader and readmethod size them.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/ComputationState.h"

namespace karvo::bench {

enum Seasonality { none, indices12, harmonics20 };

/// A series read for `code`, with the engine arrays sized as the reader
/// and readmethod size them.
inline ComputationState makeSeries(int code, bool irregular, int n, Seasonality seasonality) {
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
        level = 50 + 0.98 * (level - 50) + 0.5 * noise(random);  // stays well above 0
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
    s.delta = code == 4 ? 0.1 : 0.9;  // damped trend for codes 0, 2, 3
    return s;
}

/// Reports ns_per_obs for runs over n observations.
inline void perObservation(benchmark::State& bench, int n) {
    bench.SetItemsProcessed(bench.iterations() * n);
    bench.counters["ns_per_obs"] = benchmark::Counter(
        n * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace karvo::bench
