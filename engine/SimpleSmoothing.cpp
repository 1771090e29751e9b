// Code 0: a level and a correction term that decays by the damping constant
// per time unit; separate irregular weights for the two components.

#include <algorithm>
#include <type_traits>

#include "engine/EngineCommon.h"
#include "engine/Forecasts.h"
#include "engine/Methods.h"
#include "engine/PlainSmoothing.h"

namespace karvo::engine {

namespace {

/// Above this a constant counts as 1 for the start of the correction term.
constexpr double nearlyOne = 0.9999999;
/// Below this gamma counts as 0 in the error variance.
constexpr double gammaNegligible = 1e-07;

}  // namespace

SimpleStart startSimpleSmoothing(const SeriesView& series, const FitParameters& params,
                                 EngineStates& state) {
    const LevelTrendArrays s = levelTrendArrays(series, params, state);
    const int m = params.initCount;
    const double alpha = params.alpha, gamma = params.gamma;
    const double q = series.meanSpacing;

    SimpleStart start{s, TimePower::discount(alpha), TimePower::discount(gamma), 0, 0, 0, 0};
    s.L[0] = static_cast<double>(weightedInitialMean(series, params, start.levelDiscount));
    if (m == 1 || std::max(alpha, gamma) > nearlyOne) {
        s.T[0] = s.y[1] - s.L[0];
    } else {
        // The correction term starts from the mean weighted by the combined
        // discount of both components.
        const long double a = alpha;
        TimePower combined = TimePower::ofBase(1 - a - (1 - a) * gamma);
        s.T[0] = static_cast<double>(weightedInitialMean(series, params, combined) - s.L[0]);
    }
    s.A[0] = 1 - start.levelDiscount(q);
    s.B[0] = 1 - start.trendDiscount(q);
    start.level = s.L[0];
    start.correction = s.T[0];
    start.levelWeight = s.A[0];
    start.trendWeight = s.B[0];
    return start;
}

void runSimpleSmoothing(const SeriesView& series, const FitParameters& params, EngineStates& state) {
    SimpleStart start = startSimpleSmoothing(series, params, state);
    if (isPlainSmoothing(params)) {
        plainSmoothingSteps<false>(series, start, [](int, double) {});
        return;
    }
    const int n = series.obsCount;
    const double phi = params.delta;
    const LevelTrendArrays s = start.arrays;
    TimePower levelDiscount = start.levelDiscount, trendDiscount = start.trendDiscount;
    TimePower decay = TimePower::ofBase(phi);
    WeightRecursion levelWeight(start.levelWeight), trendWeight(start.trendWeight);
    double level = start.level, correction = start.correction;
    auto steps = [&](auto withDecay) {
        constexpr bool Damped = decltype(withDecay)::value;
        for (int i = 1; i <= n; ++i) {
            const double d = s.t[i] - s.t[i - 1];
            const double a = levelWeight.next(levelDiscount(d));
            const double b = trendWeight.next(trendDiscount(d));
            // Undamped, the decay is 1 at every step, and 1 times a value is
            // the value: no power is taken.
            const double damp = Damped ? decay(d) : 1.0;
            auto damped = [damp](double x) { return Damped ? damp * x : x; };
            level = a * (s.y[i] - damped(correction)) + (1 - a) * level;
            // Without a trend weight the correction term only decays; the
            // product 0 (y - L) adds nothing.
            correction = b == 0 ? damped(correction) : damped(1 - b) * correction + b * (s.y[i] - level);
            s.store(i, a, b, level, correction);
        }
    };
    if (phi == 1)
        steps(std::false_type{});
    else
        steps(std::true_type{});
}

double forecastSimpleSmoothing(const FitParameters& params, const EngineStates& state, int i, double h) {
    return simpleForecast(stateAt(state.levels, i), stateAt(state.trends, i), std::pow(params.delta, h));
}

double smoothedSimpleSmoothing(const EngineStates& state, int i) {
    const long double L = stateAt(state.levels, i);
    return static_cast<double>(L + stateAt(state.trends, i));
}

double vareSimpleSmoothing(const FitParameters& params, const EngineStates& state, int i, double x) {
    const long double alpha = params.alpha, gamma = params.gamma, phi = params.delta;
    const long double h = x;
    const long double A = stateAt(state.levelWeights, i);
    long double v;
    if (gamma < gammaNegligible) {
        v = 1 + alpha * alpha * (h - 1) + (1 - alpha) * std::max(A - alpha, 0.0L);
    } else {
        const long double B = stateAt(state.trendWeights, i);
        const long double c = alpha + (1 - alpha) * gamma;
        const long double u = (1 - A) * B + A;
        if (phi > nearlyOne) {
            v = 1 + c * c * (h - 1) + (1 - c) * std::max(u - c, 0.0L);
        } else {
            const long double k = (alpha / c - 1) * (1 - phi) / phi;
            const long double ph = powerExtended(phi, h);
            const long double g = phi * (ph - 1) / (phi - 1) * c;
            v = dampedVarianceCore(c, k, phi, h, ph) + (1 + c) * std::max(u - c, 0.0L) +
                g * g * (1 + k) * std::max((A / u - 1) * (1 - phi) / phi - k, 0.0L);
        }
    }
    return nonNegative(v);
}

}  // namespace karvo::engine
