// Codes 2 and 3: level and slope with a damped trend. The modified method
// corrects the trend weight for the ratio of the damped lengths of the
// previous and the current step.

#include <algorithm>
#include <cmath>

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
/// underflow, while these keep the fit's digits.
void fitAboutFirst(const SeriesView& series, ComputationState& state, Damping& damping) {
    const double* t = series.times.data();
    const double* y = series.transValues.data();
    // Extended range: the weights of later observations fall below the doubles.
    const long double base = 1 - std::sqrt(static_cast<long double>(state.alpha) * state.gamma);
    double power, firstSum;
    damping.at(t[1] - t[0], power, firstSum);
    const long double G1 = firstSum, y1 = y[1];
    long double Sw = 0, Sg = 0, Sgg = 0, Sy = 0, Sgy = 0;
    for (int j = 1; j <= state.initCount; ++j) {
        const long double w = std::pow(base, static_cast<long double>(t[j] - t[1]));
        double sum;
        damping.at(t[j] - t[0], power, sum);
        const long double G = sum - G1, dy = y[j] - y1;
        Sw += w;
        Sg += w * G;
        Sgg += w * G * G;
        Sy += w * dy;
        Sgy += w * G * dy;
    }
    const long double D = Sw * Sgg - Sg * Sg;
    const long double slope = (Sgy * Sw - Sy * Sg) / D;
    state.levels[0] = static_cast<double>(y1 + (Sy * Sgg - Sgy * Sg) / D - slope * G1);
    state.trends[0] = static_cast<double>(slope);
}

/// State 0 of both methods: the line through the first two observations, or
/// the weighted least-squares fit y_j = L_0 + T_0 geomsum(t[j] - t[0]).
void holtStart(const SeriesView& series, ComputationState& state, Damping& damping) {
    const double* t = series.times.data();
    const double* y = series.transValues.data();
    const double q = state.meanSpacing;
    const double alpha = state.alpha, gamma = state.gamma;
    if (state.initCount == 2 || alpha * gamma > nearlyOne) {
        state.trends[0] = (y[2] - y[1]) / (t[2] - t[1]);
        state.levels[0] = y[1] - q * state.trends[0];
        return;
    }
    TimePower weight = TimePower::ofBase(1 - std::sqrt(static_cast<long double>(alpha) * gamma));
    long double Sw = 0, Sg = 0, Sgg = 0, Sy = 0, Sgy = 0;
    for (int j = 1; j <= state.initCount; ++j) {
        const double tau = t[j] - t[0];
        const long double w = weight.evaluate(tau);
        double power, sum;
        damping.at(tau, power, sum);
        const long double G = sum;
        Sw += w;
        Sg += w * G;
        Sgg += w * G * G;
        Sy += w * y[j];
        Sgy += w * G * y[j];
    }
    const long double D = Sw * Sgg - Sg * Sg;
    // A determinant that is not positive is what is left after cancellation
    // (or underflow of every weight): the fit itself is still there.
    if (D <= 0) return fitAboutFirst(series, state, damping);
    state.levels[0] = static_cast<double>((Sy * Sgg - Sgy * Sg) / D);
    state.trends[0] = static_cast<double>((Sgy * Sw - Sy * Sg) / D);
}

}  // namespace

void runHolt(const SeriesView& series, ComputationState& state, bool modified) {
    requireRunInputs(series, state);
    requireStates(state, state.levels);
    requireStates(state, state.trends);
    requireStates(state, state.levelWeights);
    requireStates(state, state.trendWeights);

    const int n = state.obsCount;
    const double q = state.meanSpacing;
    const double* t = series.times.data();
    const double* y = series.transValues.data();
    double* L = state.levels.data();
    double* T = state.trends.data();
    double* A = state.levelWeights.data();
    double* B = state.trendWeights.data();

    TimePower levelDiscount = TimePower::discount(state.alpha);
    TimePower trendDiscount = TimePower::discount(state.gamma);
    Damping damping(state.delta);

    A[0] = 1 - levelDiscount(q);
    B[0] = 1 - trendDiscount(q);
    holtStart(series, state, damping);

    double power, previousSum;   // geomsum of the previous step, prevDt = q at the start
    damping.at(q, power, previousSum);
    WeightRecursion levelWeight(A[0]), trendWeight(B[0]);
    double level = L[0], slope = T[0];
    if (state.delta == 1) {
        // Undamped: the decay is 1 at every step. A damped length of 1
        // multiplies and divides exactly, so the slope's chain from step to
        // step loses its multiplications by 1 and its division.
        for (int i = 1; i <= n; ++i) {
            const double d = t[i] - t[i - 1];
            double decay, sum;
            damping.at(d, decay, sum);
            const double a = levelWeight.next(levelDiscount(d));
            const double b = modified ? trendWeight.next(trendDiscount(d) * previousSum / sum)
                                      : trendWeight.next(trendDiscount(d));
            const double previousLevel = level;
            if (sum == 1) {
                level = (1 - a) * (level + slope) + a * y[i];
                slope = b * (level - previousLevel) + (1 - b) * slope;
            } else {
                level = (1 - a) * (level + sum * slope) + a * y[i];
                slope = b * (level - previousLevel) / sum + (1 - b) * slope;
            }
            previousSum = sum;
            A[i] = a;
            B[i] = b;
            L[i] = level;
            T[i] = slope;
        }
        return;
    }
    for (int i = 1; i <= n; ++i) {
        const double d = t[i] - t[i - 1];
        double decay, sum;
        damping.at(d, decay, sum);
        const double a = levelWeight.next(levelDiscount(d));
        const double b = modified ? trendWeight.next(trendDiscount(d) * previousSum / sum)
                                  : trendWeight.next(trendDiscount(d));
        const double previousLevel = level;
        level = (1 - a) * (level + sum * slope) + a * y[i];
        slope = decay * (b * (level - previousLevel) / sum + (1 - b) * slope);
        previousSum = sum;
        A[i] = a;
        B[i] = b;
        L[i] = level;
        T[i] = slope;
    }
}

double forecastHolt(const ComputationState& state, int i, double h) {
    return holtForecast(stateAt(state.levels, i), geomsumExtended(state.delta, h), stateAt(state.trends, i));
}

double vareHolt(const ComputationState& state, int i, double x) {
    const long double alpha = state.alpha, gamma = state.gamma, phi = state.delta, h = x;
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
