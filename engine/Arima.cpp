// Code 1: a level whose weight comes from the variance of its own estimate,
// so that a long gap raises the weight of the next observation.

#include <cmath>

#include "engine/EngineCommon.h"
#include "engine/Methods.h"

namespace karvo::engine {

namespace {

/// Above this alpha counts as 1: the steady-state weight would divide by alpha - 1.
constexpr double nearlyOne = 0.9999999;

}  // namespace

void runArima(const SeriesView& series, const FitParameters& params, EngineStates& state) {
    requireRunInputs(series, params);
    requireStates(series, state.levels);
    requireStates(series, state.arimaVariances);

    const int n = series.obsCount;
    const double alpha = params.alpha;
    const double q = series.meanSpacing;
    const double* t = series.times.data();
    const double* y = series.transValues.data();
    double* L = state.levels.data();
    double* V = state.arimaVariances.data();

    if (alpha > nearlyOne) {
        L[0] = y[1];
        V[0] = 0;
    } else {
        TimePower discount = TimePower::discount(alpha);
        L[0] = static_cast<double>(weightedInitialMean(series, params, discount));
        const long double a = alpha, a2 = a * a;
        const long double s = (a2 * q - std::sqrt(4 * a2 * (1 - a) * q + a2 * a2 * q * q)) / 2 / (a - 1);
        state.stepWeight = static_cast<double>(s);
        const long double sw = state.stepWeight;
        V[0] = static_cast<double>(((sw - a) * (sw - a) + a2 * (1 - sw) * (1 - sw) * (q - 1)) /
                                   (2 * sw - sw * sw));
    }

    const double a2 = alpha * alpha;
    double level = L[0], variance = V[0], s = state.stepWeight;
    for (int i = 1; i <= n; ++i) {
        const double d = t[i] - t[i - 1];
        const double v = a2 * (d - 1) + variance;  // before observation i is taken in
        s = (v + alpha) / (v + 1);
        variance = (s - alpha) * (s - alpha) + (1 - s) * (1 - s) * v;
        level = s * y[i] + (1 - s) * level;
        V[i] = variance;
        L[i] = level;
    }
    state.stepWeight = s;
}

double forecastArima(const FitParameters&, const EngineStates& state, int i, double) {
    return stateAt(state.levels, i);
}

double vareArima(const FitParameters& params, const EngineStates& state, int i, double x) {
    const long double a = params.alpha, h = x;
    const long double v = a * a * (h - 1) + stateAt(state.arimaVariances, i) + 1;
    return nonNegative(v);
}

}  // namespace karvo::engine
