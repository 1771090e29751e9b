#pragma once
// Hand-built computation states for the engine tests: the series arrays and
// the engine arrays sized as the series reader and readmethod size them.

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/ComputationState.h"
#include "core/Controls.h"
#include "core/FpGuard.h"
#include "input/SeriesReader.h"

namespace karvo::test {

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
    sizeEngineArrays(s);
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
