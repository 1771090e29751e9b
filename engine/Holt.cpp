// Codes 2 and 3: level and slope with a damped trend. The modified method
// corrects the trend weight for the ratio of the damped lengths of the
// previous and the current step.

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "engine/EngineCommon.h"
#include "engine/Forecasts.h"
#include "engine/Methods.h"

namespace karvo::engine {

namespace {

/// Above this alpha * gamma the least-squares weights vanish: two-point start.
constexpr double nearlyOne = 0.999999;

/// The weighted least-squares start taken about the first observation, which
/// weighs most, and with its weight as unit. Far-apart observations make the
/// weights tiny and lopsided; the plain sums then cancel to nothing or
/// underflow, while these keep the fit's digits. Out of line and cold, so
/// that the plain start, which every other run takes, is compiled as before.
[[gnu::cold, gnu::noinline]] void fitAboutFirst(const SeriesView& series, const FitParameters& params,
                                                EngineStates& state, Damping& damping) {
    const double* t = series.times.data();
    const double* y = series.transValues.data();
    // Extended range: the weights of later observations fall below the doubles.
    const long double base = 1 - std::sqrt(static_cast<long double>(params.alpha) * params.gamma);
    double power, firstSum;
    damping.at(t[1] - t[0], power, firstSum);
    const long double G1 = firstSum, y1 = y[1];
    WeightedLine line;
    for (int j = 1; j <= params.initCount; ++j) {
        const long double w = std::pow(base, static_cast<long double>(t[j] - t[1]));
        double sum;
        damping.at(t[j] - t[0], power, sum);
        line.add(w, sum - G1, y[j] - y1);
    }
    const long double D = line.determinant();
    const long double slope = line.slope(D);
    state.levels[0] = static_cast<double>(y1 + line.intercept(D) - slope * G1);
    state.trends[0] = static_cast<double>(slope);
}

/// State 0 of both methods: the line through the first two observations, or
/// the weighted least-squares fit y_j = L_0 + T_0 geomsum(t[j] - t[0]).
void holtStart(const SeriesView& series, const FitParameters& params, EngineStates& state,
               Damping& damping) {
    const double* t = series.times.data();
    const double* y = series.transValues.data();
    const double q = series.meanSpacing;
    const double alpha = params.alpha, gamma = params.gamma;
    if (params.initCount == 2 || alpha * gamma > nearlyOne) {
        state.trends[0] = (y[2] - y[1]) / (t[2] - t[1]);
        state.levels[0] = y[1] - q * state.trends[0];
        return;
    }
    TimePower weight = TimePower::ofBase(1 - std::sqrt(static_cast<long double>(alpha) * gamma));
    WeightedLine line;
    for (int j = 1; j <= params.initCount; ++j) {
        const double tau = t[j] - t[0];
        const long double w = weight.evaluate(tau);
        double power, sum;
        damping.at(tau, power, sum);
        line.add(w, sum, y[j]);
    }
    const long double D = line.determinant();
    // A determinant that is not positive is what is left after cancellation
    // (or underflow of every weight): the fit itself is still there.
    if (D <= 0) return fitAboutFirst(series, params, state, damping);
    state.levels[0] = static_cast<double>(line.intercept(D));
    state.trends[0] = static_cast<double>(line.slope(D));
}

}  // namespace

void runHolt(const SeriesView& series, const FitParameters& params, EngineStates& state, bool modified) {
    const LevelTrendArrays s = levelTrendArrays(series, params, state);
    const int n = series.obsCount;
    const double q = series.meanSpacing;

    TimePower levelDiscount = TimePower::discount(params.alpha);
    TimePower trendDiscount = TimePower::discount(params.gamma);
    Damping damping(params.delta);

    s.A[0] = 1 - levelDiscount(q);
    s.B[0] = 1 - trendDiscount(q);
    holtStart(series, params, state, damping);

    double power, previousSum;  // geomsum of the previous step, prevDt = q at the start
    damping.at(q, power, previousSum);
    WeightRecursion levelWeight(s.A[0]), trendWeight(s.B[0]);
    double level = s.L[0], slope = s.T[0];
    auto steps = [&](auto withDecay) {
        constexpr bool Undamped = !decltype(withDecay)::value;
        for (int i = 1; i <= n; ++i) {
            const double d = s.t[i] - s.t[i - 1];
            double decay, sum;
            damping.at(d, decay, sum);
            const double a = levelWeight.next(levelDiscount(d));
            const double b = modified ? trendWeight.next(trendDiscount(d) * previousSum / sum)
                                      : trendWeight.next(trendDiscount(d));
            const double previousLevel = level;
            if (Undamped && sum == 1) {
                // Undamped, the decay is 1 at every step; a damped length of 1
                // multiplies and divides exactly, so the slope's chain from
                // step to step loses its multiplications by 1 and its division.
                level = (1 - a) * (level + slope) + a * s.y[i];
                slope = b * (level - previousLevel) + (1 - b) * slope;
            } else {
                level = (1 - a) * (level + sum * slope) + a * s.y[i];
                const double corrected = b * (level - previousLevel) / sum + (1 - b) * slope;
                slope = Undamped ? corrected : decay * corrected;
            }
            previousSum = sum;
            s.store(i, a, b, level, slope);
        }
    };
    if (params.delta == 1)
        steps(std::false_type{});
    else
        steps(std::true_type{});
}

double forecastHolt(const FitParameters& params, const EngineStates& state, int i, double h) {
    return holtForecast(stateAt(state.levels, i), geomsumExtended(params.delta, h),
                        stateAt(state.trends, i));
}

double vareHolt(const FitParameters& params, const EngineStates& state, int i, double x) {
    const long double alpha = params.alpha, gamma = params.gamma, phi = params.delta, h = x;
    const long double A = stateAt(state.levelWeights, i);
    const long double B = stateAt(state.trendWeights, i);
    if (phi == 1) return nonNegative(undampedHoltVariance(alpha, gamma, A, B, h));
    const long double ph = powerExtended(phi, h);
    const long double g = phi * (ph - 1) / (phi - 1) * alpha;
    return nonNegative(dampedVarianceCore(alpha, gamma, phi, h, ph) +
                       (1 + alpha) * std::max(A - alpha, 0.0L) +
                       g * g * (1 + gamma) * std::max(B - gamma, 0.0L));
}

}  // namespace karvo::engine
