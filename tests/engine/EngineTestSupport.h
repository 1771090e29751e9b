#pragma once
// Hand-built computation states for the engine tests: the series arrays and
// the engine arrays sized as the series reader and readmethod size them.

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/ComputationState.h"
#include "core/Controls.h"
#include "core/FpGuard.h"

namespace karvo::test {

/// Which engine arrays a method code gets n + 1 elements for.
inline bool usesTrends(int code) { return code != 1; }
inline bool usesWeights(int code) { return code == 0 || code == 2 || code == 3 || code == 4; }
inline bool usesArimaVariances(int code) { return code == 1; }
inline bool usesQuadTerms(int code) { return code == 6 || code == 8; }

/// Gives the engine arrays the lengths the series reader gives them for `code`.
inline void sizeEngineArraysFor(ComputationState& s, int code) {
    const std::size_t length = static_cast<std::size_t>(s.obsCount) + 1;
    auto size = [&](std::vector<double>& a, bool used) { a.assign(used ? length : 0, 0.0); };
    size(s.levels, true);
    size(s.trends, usesTrends(code));
    size(s.levelWeights, usesWeights(code));
    size(s.trendWeights, usesWeights(code));
    size(s.arimaVariances, usesArimaVariances(code));
    size(s.quadTerms, usesQuadTerms(code));
}

/// A series read for method `code`, initialised from the first `initCount`
/// observations; values are taken as already transformed. Clears the
/// floating-point flags as a command would.
inline ComputationState makeState(int code, const std::vector<double>& times,
                                  const std::vector<double>& values, int initCount) {
    ComputationState s;
    const int n = static_cast<int>(times.size());
    s.obsCount = n;
    s.methodCode = static_cast<std::uint8_t>(code);
    s.initCount = initCount;
    s.meanSpacing = (times.back() - times.front()) / (n - 1);
    s.times.assign(1, times.front() - s.meanSpacing);
    s.times.insert(s.times.end(), times.begin(), times.end());
    s.values.assign(1, 0.0);
    s.values.insert(s.values.end(), values.begin(), values.end());
    s.transValues = s.values;
    s.normErrors.assign(static_cast<std::size_t>(n) + 1, 0.0);
    sizeEngineArraysFor(s, code);
    clearFp();
    return s;
}

/// Times 1, 2, ..., n.
inline std::vector<double> unitTimes(int n) {
    std::vector<double> t(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) t[static_cast<std::size_t>(i)] = i + 1;
    return t;
}

/// A fixed irregular design: steps between 0.3 and 2.6 time units.
inline std::vector<double> irregularTimes(int n) {
    std::vector<double> t(static_cast<std::size_t>(n));
    double now = 2.5;
    for (int i = 0; i < n; ++i) {
        t[static_cast<std::size_t>(i)] = now;
        now += 0.3 + 2.3 * (0.5 + 0.5 * std::sin(1.7 * i + 0.4));
    }
    return t;
}

/// A wavy series with some noise-like structure, for any times.
inline std::vector<double> wavyValues(const std::vector<double>& t) {
    std::vector<double> y(t.size());
    for (std::size_t i = 0; i < t.size(); ++i)
        y[i] = 10 + 0.3 * t[i] + 2 * std::sin(0.9 * t[i]) + 0.7 * std::cos(5.3 * i);
    return y;
}

/// Seasonal indices of period P, as readmethod prepares them.
inline void prepareSeasonalIndices(ComputationState& s, int period) {
    const std::size_t length = static_cast<std::size_t>(s.obsCount) + 1;
    s.seasonCount = period;
    s.seasonStates.assign(static_cast<std::size_t>(period), std::vector<double>(length, 0.0));
    s.seasonSquareSums.assign(static_cast<std::size_t>(period), 0.0);
}

/// H harmonics of the given period, as readmethod prepares them.
inline void prepareHarmonics(ComputationState& s, int harmonics, double periodLength) {
    const std::size_t K = static_cast<std::size_t>(2 * harmonics);
    const std::size_t length = static_cast<std::size_t>(s.obsCount) + 1;
    s.seasonCount = 2 * harmonics;
    s.periodLength = periodLength;
    s.harmPeriods.assign(K, 0.0);
    s.harmShifts.assign(K, 0.0);
    s.harmValues.assign(K, 0.0);
    s.seasonSquareSums.assign(K, 0.0);
    s.seasonStates.assign(K, std::vector<double>(length, 0.0));
    for (std::size_t j = 0; j < K; ++j) {
        s.harmPeriods[j] = periodLength / static_cast<double>(j / 2 + 1);
        s.harmShifts[j] = s.harmPeriods[j] / 4 * static_cast<double>(j % 2);
    }
}

/// Relative closeness for values that may be large or near 0.
inline bool near(double a, double b, double tolerance = 1e-12) {
    return std::fabs(a - b) <= tolerance * std::max({1.0, std::fabs(a), std::fabs(b)});
}

}  // namespace karvo::test
