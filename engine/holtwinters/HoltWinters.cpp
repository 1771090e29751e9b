// Code 4: level, slope and a seasonal component made of regressors whose
// coefficients are corrected at every observation. Seasonal indices
// interpolate between two phase positions of an integer period; harmonics
// are sine waves of a real period. The kind is additive, or multiplicative
// with the component as the logarithm of a factor. The initial state comes
// from running the step backwards over the first m observations.
//
// The recursion itself is in Recursion.h.

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "core/FpGuard.h"
#include "engine/EngineCommon.h"
#include "engine/Forecasts.h"
#include "engine/Methods.h"
#include "engine/holtwinters/Recursion.h"

namespace karvo::engine {

namespace {

using holtwinters::harmonicValue;
using holtwinters::Recursion;

/// The run; true when it also gave forecasts[1..n] (see Recursion::runChecked).
/// With `rowsOptional` a run that gives them may leave the rows of seasonal
/// indices, the levels and the slopes unwritten; one that does not give them
/// writes them.
template <bool Harmonic, bool Multiplicative>
bool runRecursion(const SeriesView& series, const FitParameters& params, EngineStates& state,
                  double* forecasts, bool rowsOptional) {
    // Only the additive seasonal indices give their forecasts on the way.
    bool withoutRows = rowsOptional && forecasts != nullptr && !Harmonic && !Multiplicative;
    for (;;) {
        Recursion<Harmonic, Multiplicative> recursion(series, params, state);
        recursion.keepRows(!withoutRows);
        bool given = false;
        const bool clean = tryFp([&] { given = recursion.runChecked(forecasts); });
        if (clean && (given || !withoutRows)) return given;
        if (!clean) {
            recursion.keepRows(true);
            recursion.runGuarded();
            return false;
        }
        // The forecasts stopped part way: the same run again, with its rows.
        withoutRows = false;
    }
}

/// The coefficient arrays and regressor tables a run or a query needs.
void requireSeasonal(const FitParameters& params, const EngineStates& state, bool harmonic,
                     std::size_t length) {
    const int K = params.seasonCount;
    require(K >= 1);
    const auto k = static_cast<std::size_t>(K);
    require(state.seasonStates.size() >= k);
    for (std::size_t c = 0; c < k; ++c) require(state.seasonStates[c].size() >= length);
    if (harmonic) require(params.harmPeriods.size() >= k && params.harmShifts.size() >= k);
}

/// The seasonal component of state i at time tt. A query checks only the
/// rows it reads: the plot asks for every observation, and a check of all
/// the rows each time cost more than the value.
long double seasonalTerm(const FitParameters& params, const EngineStates& state, int i, double tt) {
    const int K = params.seasonCount;
    require(K >= 1 && state.seasonStates.size() >= static_cast<std::size_t>(K));
    auto row = [&](int k) { return static_cast<long double>(stateAt(state.seasonStates[k], i)); };
    if (usesHarmonics(params.seasonality)) {
        require(params.harmPeriods.size() >= static_cast<std::size_t>(K) &&
                params.harmShifts.size() >= static_cast<std::size_t>(K));
        long double sum = 0;
        for (int k = 0; k < K; ++k)
            sum += static_cast<long double>(harmonicValue(params, k, tt)) * row(k);
        return sum;
    }
    const SeasonPhase p = PeriodPositions(K).of(tt);
    return (1 - static_cast<long double>(p.w)) * row(p.p1) + static_cast<long double>(p.w) * row(p.p2);
}

}  // namespace

bool runHoltWinters(const SeriesView& series, const FitParameters& params, EngineStates& state,
                    double* forecasts, bool rowsOptional) {
    requireRunInputs(series, params);
    requireStates(series, state.levels);
    requireStates(series, state.trends);
    requireStates(series, state.levelWeights);
    requireStates(series, state.trendWeights);
    const bool harmonic = usesHarmonics(params.seasonality),
               multiplicative = isMultiplicative(params.seasonality);
    requireSeasonal(params, state, harmonic, static_cast<std::size_t>(series.obsCount) + 1);
    require(params.seasonCount <= holtwinters::maxSeasonCount);
    const auto K = static_cast<std::size_t>(params.seasonCount);
    require(state.seasonSquareSums.size() >= K);
    if (harmonic) require(state.harmValues.size() >= K);

    if (harmonic) {
        if (multiplicative)
            return runRecursion<true, true>(series, params, state, forecasts, rowsOptional);
        return runRecursion<true, false>(series, params, state, forecasts, rowsOptional);
    }
    if (multiplicative) return runRecursion<false, true>(series, params, state, forecasts, rowsOptional);
    return runRecursion<false, false>(series, params, state, forecasts, rowsOptional);
}

double forecastHoltWinters(const SeriesView& series, const FitParameters& params,
                           const EngineStates& state, int i, double h) {
    const long double L = stateAt(state.levels, i);
    const long double T = stateAt(state.trends, i);
    const long double season = seasonalTerm(params, state, i, stateAt(series.times, i) + h);
    return seasonalForecast(L, T, h, season, isMultiplicative(params.seasonality));
}

double smoothedHoltWinters(const SeriesView& series, const FitParameters& params,
                           const EngineStates& state, int i) {
    const long double L = stateAt(state.levels, i);
    const long double season = seasonalTerm(params, state, i, stateAt(series.times, i));
    if (isMultiplicative(params.seasonality)) return static_cast<double>(L * std::exp(season));
    return static_cast<double>(L + season);
}

double vareHoltWinters(const FitParameters& params, const EngineStates& state, int i, double h) {
    return nonNegative(undampedHoltVariance(params.alpha, params.gamma, stateAt(state.levelWeights, i),
                                            stateAt(state.trendWeights, i), h));
}

}  // namespace karvo::engine
