#pragma once
// Plain simple smoothing (code 0 with gamma 0 and damping 1), the method a
// search runs most often on the longest series. Its pass can hand each
// one-step forecast to the caller as it goes, so a criterion needs neither
// a second pass over the states nor the forecasts stored.

#include <cfloat>
#include <cmath>

#include "core/EngineStates.h"
#include "engine/EngineCommon.h"
#include "engine/FitParameters.h"
#include "engine/Forecasts.h"

namespace karvo::engine {

/// State 0 of code 0, and what its pass carries on with.
struct SimpleStart {
    LevelTrendArrays arrays;
    TimePower levelDiscount, trendDiscount;
    double level, correction, levelWeight, trendWeight;
};

/// Checks the run's inputs and arrays and writes state 0.
SimpleStart startSimpleSmoothing(const SeriesView& series, const FitParameters& params,
                                 EngineStates& state);

/// Gamma 0 and damping 1: the trend weight is 0 at every step and the
/// correction term keeps its start.
inline bool isPlainSmoothing(const FitParameters& params) {
    return params.gamma == 0 && params.delta == 1;
}

/// States 1..n of plain smoothing. With forecasts, visit(i, F) gets
/// forecast(i - 1, t[i] - t[i - 1]) before state i is written: the same
/// double the forecast query gives. Returns false, with the pass left
/// unfinished, where a forecast is beyond the doubles (its rounding would
/// raise a fault that belongs to the criterion, not to the run). Without
/// StoreStates the pass only visits (for a caller that reads no state).
template <bool WithForecasts, bool StoreStates = true, class Visit>
bool plainSmoothingSteps(const SeriesView& series, SimpleStart& start, Visit&& visit) {
    const int n = series.obsCount;
    const LevelTrendArrays s = start.arrays;
    // A local copy: the stores into the arrays could otherwise reach it.
    TimePower levelDiscount = start.levelDiscount;
    WeightRecursion levelWeight(start.levelWeight);
    const double correction = start.correction;
    double level = start.level;
    // With both terms within a quarter of the largest double, the forecast
    // is within half of it (tested on the doubles: the x87 comparison would
    // cost more than the rest of the step).
    constexpr double quarter = DBL_MAX / 4;
    if (WithForecasts && !(std::fabs(correction) <= quarter)) return false;
    for (int i = 1; i <= n; ++i) {
        if constexpr (WithForecasts) {
            if (!(std::fabs(level) <= quarter)) return false;
            // The query's L + damping^h T with damping^h = 1.
            visit(i, simpleForecast(level, correction, 1.0));
        }
        const double a = levelWeight.next(levelDiscount(s.t[i] - s.t[i - 1]));
        level = a * (s.y[i] - correction) + (1 - a) * level;
        if constexpr (StoreStates) s.store(i, a, 0, level, correction);
    }
    return true;
}

}  // namespace karvo::engine
