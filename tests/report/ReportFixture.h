#pragma once
// A computation state built by hand: a series with the statistics the reader
// would give it, and "Simple exponential smoothing" states with alpha = 1,
// gamma = 0 and damping 1. Then every level is the last observation and the
// method is a random walk: F_i = y_(i-1) (F_1 = y_1) and vare(i, h) = h.

#include <cmath>
#include <vector>

#include "core/ComputationState.h"
#include "core/Controls.h"
#include "core/FpGuard.h"

namespace karvo::testing {

inline ComputationState randomWalkState(const std::vector<double>& t, const std::vector<double>& y) {
    ComputationState s;
    const int n = static_cast<int>(y.size());
    s.obsCount = n;
    s.times = {0};
    s.values = {0};
    s.times.insert(s.times.end(), t.begin(), t.end());
    s.values.insert(s.values.end(), y.begin(), y.end());
    s.transValues = s.values;
    s.normErrors.assign(n + 1, 0.0);

    long double sum = 0, squares = 0;
    bool positive = true;
    for (double v : y) sum += v, squares += static_cast<long double>(v) * v, positive &= v > 0;
    s.valueMean = static_cast<double>(sum / n);
    s.valueVariance = static_cast<double>(squares / n - (sum / n) * (sum / n));
    s.meanIncrement = (y[n - 1] - y[0]) / (n - 1);
    long double increments = 0;
    for (int i = 1; i < n; ++i) {
        long double d = y[i] - y[i - 1] - s.meanIncrement;
        increments += d * d;
    }
    s.incrementVariance = static_cast<double>(increments / (n - 1));
    s.meanSpacing = (t[n - 1] - t[0]) / (n - 1);
    s.allPositive = positive;
    s.times[0] = t[0] - s.meanSpacing;

    s.methodCode = 0;
    s.initCount = 1;
    s.alpha = 1;
    s.gamma = 0;
    s.delta = 1;
    s.levels = s.values;
    s.levels[0] = y[0];
    s.trends.assign(n + 1, 0.0);
    s.levelWeights.assign(n + 1, 1.0);
    s.trendWeights.assign(n + 1, 0.0);
    s.horizon = 2;
    s.forecastStep = 1;
    s.intervalQuantile = 1.9599639846;
    s.runCount = 1;
    s.resultDigits = 6;
    return s;
}

/// The data page as the fixture's run had it: all constants typed, nothing optimised.
inline Controls randomWalkControls() {
    Controls c;
    c.method = 0;
    c.transformation = 0;
    c.alfat = "1";
    c.gamat = "0";
    c.dampt = "1";
    c.alfatEnabled = c.gamatEnabled = c.damptEnabled = true;
    c.criterionEnabled = false;
    c.UseAll = false;
    c.initcount = "1";
    c.percents = 4;  // 95%
    c.writes = true;
    c.useformating = true;
    c.ResultsDecSep = 0;
    c.resultsFontName = "Arial";
    c.resultsFontSize = 10;
    return c;
}

/// Times 1, 2, 4, 5, 7 and values 10, 12, 11, 15, 14.
inline ComputationState smallSeries() { return randomWalkState({1, 2, 4, 5, 7}, {10, 12, 11, 15, 14}); }

}  // namespace karvo::testing
