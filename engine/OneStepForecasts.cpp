// The one-step forecasts of a whole run in one pass: the criterion needs
// forecast(i - 1, t[i] - t[i - 1]) for every observation, and asking the
// query n times costs a dispatch, index checks and a power per observation.
// Each value here is computed by the same expression, in the same precision,
// as the query computes it; powers of a step length are taken once for a run
// of equal steps.

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/MethodList.h"
#include "engine/Engine.h"
#include "engine/EngineCommon.h"
#include "engine/Forecasts.h"
#include "engine/Methods.h"
#include "engine/holtwinters/Recursion.h"

namespace karvo {

namespace {

using engine::distanceOf;

/// f(h) for the last distance asked for, computed again only when it changes.
template <class Value, class Function>
class LastDistance {
public:
    explicit LastDistance(Function f) : f_(f) {}
    Value operator()(double h) {
        if (!(h == h_)) {
            h_ = h;
            value_ = f_(h);
        }
        return value_;
    }

private:
    Function f_;
    double h_ = std::numeric_limits<double>::quiet_NaN();
    Value value_{};
};

template <class Value, class Function>
LastDistance<Value, Function> lastDistance(Function f) {
    return LastDistance<Value, Function>(f);
}

/// The states i - 1 = 0..n-1 of `array` exist.
void requireStatesBeforeLast(const SeriesView& series, const std::vector<double>& array) {
    require(array.size() >= static_cast<std::size_t>(series.obsCount));
}

template <class Forecast>
void fill(const SeriesView& series, std::vector<double>& out, Forecast&& forecastFrom) {
    const int n = series.obsCount;
    const double* t = series.times.data();
    double* F = out.data();
    F[0] = 0;
    for (int i = 1; i <= n; ++i) F[i] = forecastFrom(i - 1, distanceOf(t[i] - t[i - 1]));
}

void seasonalForecasts(const SeriesView& series, const FitParameters& params, const EngineStates& state,
                       std::vector<double>& out) {
    const int K = params.seasonCount;
    require(K >= 1 && state.seasonStates.size() >= static_cast<std::size_t>(K));
    for (int k = 0; k < K; ++k)
        requireStatesBeforeLast(series, state.seasonStates[static_cast<std::size_t>(k)]);
    const double* L = state.levels.data();
    const double* T = state.trends.data();
    const double* t = series.times.data();
    const bool multiplicative = isMultiplicative(params.seasonality);
    auto finish = [&](int i, double h, long double season) {
        return engine::seasonalForecast(L[i], T[i], h, season, multiplicative);
    };
    if (usesHarmonics(params.seasonality)) {
        require(params.harmPeriods.size() >= static_cast<std::size_t>(K) &&
                params.harmShifts.size() >= static_cast<std::size_t>(K));
        fill(series, out, [&](int i, double h) {
            const double tt = t[i] + h;
            long double season = 0;
            for (int k = 0; k < K; ++k)
                season += static_cast<long double>(engine::holtwinters::harmonicValue(params, k, tt)) *
                          state.seasonStates[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)];
            return finish(i, h, season);
        });
        return;
    }
    engine::PhaseWalk positions(engine::PeriodPositions(K), K);
    // The rows' storage, looked up once rather than twice per observation.
    require(K <= engine::holtwinters::maxSeasonCount);
    const double* rows[engine::holtwinters::maxSeasonCount];
    for (int k = 0; k < K; ++k) rows[k] = state.seasonStates[static_cast<std::size_t>(k)].data();
    fill(series, out, [&](int i, double h) {
        const engine::SeasonPhase p = positions.of(t[i] + h);
        const long double season = (1 - static_cast<long double>(p.w)) * rows[p.p1][i] +
                                   static_cast<long double>(p.w) * rows[p.p2][i];
        return finish(i, h, season);
    });
}

}  // namespace

void oneStepForecasts(const SeriesView& series, const FitParameters& params, const EngineStates& state,
                      std::vector<double>& out) {
    const int n = series.obsCount;
    require(n >= 1 && series.times.size() > static_cast<std::size_t>(n));
    out.resize(static_cast<std::size_t>(n) + 1);
    requireStatesBeforeLast(series, state.levels);
    const double* L = state.levels.data();
    const Method method = params.method;
    if (traitsOf(method).trends) requireStatesBeforeLast(series, state.trends);
    const double* T = state.trends.data();

    switch (method) {
    case Method::simpleSmoothing: {
        // pow(1, h) is 1 for every h: plain smoothing on irregular times
        // needs no power per observation.
        const bool undamped = params.delta == 1;
        auto damp =
            lastDistance<double>([&](double h) { return undamped ? 1.0 : std::pow(params.delta, h); });
        fill(series, out, [&](int i, double h) { return engine::simpleForecast(L[i], T[i], damp(h)); });
        return;
    }
    case Method::arima: fill(series, out, [&](int i, double) { return L[i]; }); return;
    case Method::holt:
    case Method::modifiedHolt: {
        auto sum = lastDistance<long double>(
            [&](double h) { return engine::geomsumExtended(params.delta, h); });
        fill(series, out, [&](int i, double h) { return engine::holtForecast(L[i], sum(h), T[i]); });
        return;
    }
    case Method::holtWinters: seasonalForecasts(series, params, state, out); return;
    case Method::doubleSmoothing:
    case Method::dlsLinear:
        fill(series, out, [&](int i, double h) { return engine::linearForecast(L[i], T[i], h); });
        return;
    case Method::tripleSmoothing:
    case Method::dlsQuadratic: {
        requireStatesBeforeLast(series, state.quadTerms);
        const double* C = state.quadTerms.data();
        fill(series, out,
             [&](int i, double h) { return engine::quadraticForecast(L[i], T[i], C[i], h); });
        return;
    }
    }
}

}  // namespace karvo
