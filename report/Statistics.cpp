/*
 * Computes the report's accuracy, benchmark, residual and interval figures from one set of
 * one-step-ahead forecasts. The forecasts are made first and passed on; later steps also exchange
 * results through the ComputationState, so order matters. The accuracy step stores the mean
 * squared error that the benchmark comparison reads. The normalized errors and their mean square
 * must be in place before the adequacy, normality and interval figures, and the adequacy step
 * stores the mean error that the shorter normality overloads use. Series are indexed 1..n, with
 * slot 0 of the times serving as the start of the first spacing.
 */
#include "report/Statistics.h"

#include <cmath>
#include <utility>

#include "core/CommandFrame.h"
#include "core/ParallelParts.h"
#include "input/Transform.h"
#include "params/RecordFit.h"

namespace karvo {

namespace {

/// Sums run in extended precision; results are stored as doubles.
using Sum = long double;

double square(double x) { return x * x; }

// Compares the magnitude, so a slightly negative R-squared such as -4e-07 also becomes 0, while
// exactly 1e-06 is kept.
double zeroIfTiny(double r2) { return std::fabs(r2) < rSquaredZero ? 0.0 : r2; }

/// The series arrays every statistic reads, checked once so the loops can
/// index freely.
void requireSeries(const ComputationState& state) {
    const auto size = static_cast<std::size_t>(state.obsCount) + 1;
    // Two observations are the least the benchmarks can work with: forecastingEfficiency divides
    // by n - 1 and reads y[2].
    require(state.obsCount >= 2);
    require(state.times.size() >= size && state.values.size() >= size &&
            state.transValues.size() >= size);
}

// Checks that the slots exist, not that they are filled: computeNormErrors must have run before
// their values mean anything. It calls this check too, so normErrors has to be sized beforehand.
void requireErrors(const ComputationState& state) {
    requireSeries(state);
    require(state.normErrors.size() >= static_cast<std::size_t>(state.obsCount) + 1);
}

}  // namespace

OneStepForecasts oneStepForecasts(const ComputationState& state, const Controls& controls) {
    requireSeries(state);
    const int n = state.obsCount;
    OneStepForecasts result;
    // The engine's one pass gives the forecast query's values without a
    // query's work per observation.
    karvo::oneStepForecasts(state, controls, result.transformed);
    result.identity = transformationOf(controls) == Transformation::none;
    // inverted stays empty here, because backTransformed() then hands out transformed itself.
    if (result.identity) return result;
    result.inverted.assign(n + 1, 0.0);
    for (int i = 1; i <= n; ++i) result.inverted[i] = InvTrans(controls, result.transformed[i]);
    return result;
}

Accuracy forecastingAccuracy(ComputationState& state, const OneStepForecasts& forecasts) {
    requireSeries(state);
    const int n = state.obsCount;
    const auto& y = state.values;
    const auto& g = forecasts.backTransformed();
    require(g.size() >= static_cast<std::size_t>(n) + 1);
    Sum squares = 0, absolutes = 0, percents = 0;
    for (int i = 1; i <= n; ++i) {
        double e = y[i] - g[i];
        squares += e * e;
        absolutes += std::fabs(e);
        // The guard keeps zero and negative values out of the division. With y = 50 and g = 45 the
        // term is |1 - 0.9| = 0.1, which counts as 10 percent.
        if (state.allPositive) percents += std::fabs(1 - g[i] / y[i]);
    }
    Accuracy a;
    a.mse = static_cast<double>(squares / n);
    a.rmse = std::sqrt(a.mse);
    a.mae = static_cast<double>(absolutes / n);
    if (state.allPositive) a.mape = static_cast<double>(100 * (percents / n));
    // forecastingEfficiency takes its mean squared error from here, so this function has to run
    // first, on the same forecasts.
    state.mse = a.mse;
    state.mae = a.mae;
    return a;
}

NormErrors computeNormErrors(ComputationState& state, const Controls& controls,
                             const OneStepForecasts& forecasts) {
    requireErrors(state);
    const int n = state.obsCount;
    const auto& t = state.times;
    const auto& z = state.transValues;
    const auto& f = forecasts.transformed;
    require(f.size() >= static_cast<std::size_t>(n) + 1);
    NormErrors errors{decltype(NormErrors::variances)(static_cast<std::size_t>(n) + 1), 0};
    auto& variances = errors.variances;
    // The vector's memory starts unfilled and the loop begins at 1, so slot 0 is set by hand.
    variances[0] = 0;
    std::vector<double>& e = state.normErrors;
    const FitParameters params = fitParametersOf(state, controls);
    // An observation's variance factor and error depend on nothing else.
    forEachInParts(n, [&](int first, int last) {
        for (int i = first; i <= last; ++i) {
            // For i = 1 this reads t[0], so slot 0 of times must hold a real starting time.
            const double v = vare(params, state, i - 1, t[i] - t[i - 1]);
            variances[i] = v;
            // Dividing by the root of the factor puts errors made over different spacings on one
            // scale: a miss of 3 with a factor of 2.25 becomes 3 / 1.5 = 2.
            e[i] = (z[i] - f[i]) / std::sqrt(v);
        }
    });
    // Two sums, each in its own order, in one pass.
    Sum squares = 0, sum = 0;
    for (int i = 1; i <= n; ++i) {
        squares += static_cast<Sum>(e[i]) * e[i];
        sum += e[i];
    }
    // The mean square is taken about 0, not about the mean; methodAdequacy and the normality
    // functions subtract the squared mean themselves to get a variance.
    state.meanSqNormError = static_cast<double>(squares / n);
    errors.mean = static_cast<double>(sum / n);
    return errors;
}

Efficiency forecastingEfficiency(const ComputationState& state, const Controls& controls,
                                 const OneStepForecasts& forecasts) {
    requireSeries(state);
    const int n = state.obsCount;
    const auto& t = state.times;
    const auto& y = state.values;
    const auto& g = forecasts.backTransformed();
    require(g.size() >= static_cast<std::size_t>(n) + 1);
    const double mse = state.mse;
    const double variance = state.valueVariance;
    Efficiency r;

    // Constant mean model.
    r.againstMean = variance > 0 ? zeroIfTiny(1 - mse / variance) : 0;

    // Random walk: the method's errors over observations 2..n against the
    // mean square increment.
    double firstError =
        square(y[1] - InvTrans(controls, forecast(state, controls, 0, state.meanSpacing)));
    // n * mse restores the total squared error, from which the first observation's share is
    // removed because a random walk has no forecast for it. With n = 5, mse = 2 and firstError = 2
    // this gives (10 - 2) / 4 = 2.
    double laterMse = (n * mse - firstError) / (n - 1);
    // A mean square is the squared mean plus the population variance: a mean increment of 1 with
    // variance 3 gives 4.
    double increments = square(state.meanIncrement) + state.incrementVariance;
    r.againstRandomWalk = increments > 0 ? zeroIfTiny(1 - laterMse / increments) : 0;

    // Global linear regression of y on t; r2 is the squared correlation.
    // The pass of the time sum also sums the 2-point linear extrapolation's
    // squares, observations 3..n.
    Sum timeSum = 0, extrapolation = 0;
    for (int i = 1; i <= n; ++i) {
        timeSum += t[i];
        // The extrapolated line needs two earlier points. For times 1, 2, 4 and values 3, 5, 8 the
        // slope is 2, and the miss d is 3 - 2 * 2 = -1.
        if (i < 3) continue;
        double slope = (y[i - 1] - y[i - 2]) / (t[i - 1] - t[i - 2]);
        double d = (y[i] - y[i - 1]) - slope * (t[i] - t[i - 1]);
        extrapolation += static_cast<Sum>(d) * d;
    }
    const Sum tm = timeSum / n;
    Sum cross = 0, timeSquares = 0;
    for (int i = 1; i <= n; ++i) {
        cross += (t[i] - tm) * (y[i] - static_cast<Sum>(state.valueMean));
        timeSquares += static_cast<Sum>(t[i]) * t[i];
    }
    double r2 = 0;
    if (variance > 0) {
        double vt = static_cast<double>(timeSquares / n - tm * tm);
        // Squared covariance over the product of both variances: a covariance of 6 with variances
        // 9 and 5 gives 36 / 45 = 0.8.
        r2 = square(static_cast<double>(cross / n)) / (variance * vt);
    }
    double regression;
    // (1 - r2) * variance is the line's own mean squared residual. With r2 = 0.8 and variance 9 it
    // is 1.8, so an mse of 0.9 scores 0.5. Rounding may lift r2 to 1 or above, where this division
    // would fail or change sign.
    if (r2 < 1)
        regression = variance > 0 ? 1 - mse / ((1 - r2) * variance) : 0;
    else
        regression = r2;  // the points lie exactly on a line
    r.againstRegression = zeroIfTiny(regression);

    // 2-point linear extrapolation.
    double sse2 = static_cast<double>(extrapolation);
    if (sse2 > 0) {
        // Observations 1 and 2 are taken out so that both sums of squares cover 3..n. When the
        // extrapolation is perfect, sse2 is 0 and the result keeps its default of 0.
        double methodSse = n * mse - firstError - square(y[2] - g[2]);
        r.againstExtrapolation = zeroIfTiny(1 - methodSse / sse2);
    }
    return r;
}

double meanNormError(const ComputationState& state) {
    requireErrors(state);
    const int n = state.obsCount;
    const auto& e = state.normErrors;
    Sum sum = 0;
    for (int i = 1; i <= n; ++i) sum += e[i];
    return static_cast<double>(sum / n);
}

Adequacy methodAdequacy(ComputationState& state) { return methodAdequacy(state, meanNormError(state)); }

// meanError must be the mean of the same errors that meanSqNormError was formed from, since the
// variance below combines the two.
Adequacy methodAdequacy(ComputationState& state, double meanError) {
    requireErrors(state);
    const double m = meanError;
    state.meanNormError = m;
    const int n = state.obsCount;
    const auto& e = state.normErrors;

    Adequacy a;
    const double s2 = state.meanSqNormError - m * m;
    const double rootN = std::sqrt(static_cast<double>(n));
    // The mean measured in its standard errors. With n = 25, m = 0.2 and a mean square of 1.04, s2
    // is 1 and u is 5 * 0.2 = 1. Without spread u is 0, which gives a p-value of 1.
    double u = s2 > 0 ? rootN * m / std::sqrt(s2) : 0;
    a.unbiasednessPValue = normalPValue(u);
    if (s2 > 0) {
        Sum lagged = 0;
        for (int i = 1; i < n; ++i) lagged += static_cast<Sum>(e[i] - m) * (e[i + 1] - m);
        // The n - 1 products are divided by n, as the variance is, which keeps the ratio within -1
        // and 1. Errors 1, -1, 1, -1 give -3 / 4 = -0.75.
        a.autocorrelation = static_cast<double>(lagged / n) / s2;
    } else {
        a.autocorrelation = 1;
    }
    // For uncorrelated errors the lag 1 autocorrelation has a standard deviation of about 1 /
    // sqrt(n), so this product is roughly standard normal.
    a.uncorrelationPValue = normalPValue(rootN * a.autocorrelation);
    return a;
}

bool normalityTestable(const ComputationState& state) {
    return normalityTestable(state, state.meanNormError);
}

bool normalityTestable(const ComputationState& state, double meanError) {
    const int n = state.obsCount;
    // Tested ahead of requireErrors, so a short series answers false instead of failing the check.
    // The negated comparison also turns away NaN.
    if (n < 9 || !(state.meanSqNormError > 0)) return false;
    requireErrors(state);
    // Errors without spread have no skewness or kurtosis; report them like
    // errors that are all 0.
    const double m2 = state.meanSqNormError - meanError * meanError;
    if (!(m2 > 0)) return false;
    const auto& e = state.normErrors;
    // Rounding can leave m2 slightly above 0 even for equal errors, so the values themselves are
    // compared.
    for (int i = 2; i <= n; ++i)
        if (e[i] != e[1]) return true;
    return false;
}

Normality normalityStatistics(const ComputationState& state) {
    return normalityStatistics(state, state.meanNormError);
}

// Call it only after normalityTestable has returned true for the same mean; otherwise m2 may be 0
// or negative and the standardising below breaks down.
Normality normalityStatistics(const ComputationState& state, double meanError) {
    requireErrors(state);
    const int count = state.obsCount;
    const double n = count;
    const double m = meanError;
    const auto& e = state.normErrors;
    // m3 / m2^1.5 and m4 / m2^2 are unitless: formed on the standardised
    // errors, they neither overflow nor underflow with the data's units.
    const double m2 = state.meanSqNormError - m * m;
    const Sum deviation = std::sqrt(static_cast<Sum>(m2));
    Sum cubes = 0, fourths = 0;
    for (int i = 1; i <= count; ++i) {
        const Sum z = (e[i] - static_cast<Sum>(m)) / deviation;
        cubes += z * z * z;
        fourths += z * z * z * z;
    }

    Normality s;
    s.skewness = static_cast<double>(cubes / n);
    s.kurtosis = static_cast<double>(fourths / n);

    // D'Agostino's transformation of the skewness.
    const double y = s.skewness * std::sqrt((n + 1) * (n + 3) / (6 * (n - 2)));
    const double b =
        3 * (n * n + 27 * n - 70) * (n + 1) * (n + 3) / ((n - 2) * (n + 5) * (n + 7) * (n + 9));
    // w2 has to exceed 1 for the logarithm in k1 and the root in k2 to work. At the smallest
    // permitted n, 9, b is about 3.24 and w2 about 1.117.
    const double w2 = std::sqrt(2 * (b - 1)) - 1;
    const double k1 = 1 / std::sqrt(std::log(std::sqrt(w2)));
    const double k2 = std::sqrt(2 / (w2 - 1));
    const double ratio = y / k2;
    s.skewnessZ = k1 * std::log(ratio + std::sqrt(ratio * ratio + 1));

    // Anscombe-Glynn transformation of the kurtosis.
    const double x = (s.kurtosis - 3 + 6 / (n + 1)) /
                     std::sqrt(24 * n * (n - 2) * (n - 3) / ((n + 1) * (n + 1) * (n + 3) * (n + 5)));
    const double b1 = 6 * (n * n - 5 * n + 2) / ((n + 7) * (n + 9)) *
                      std::sqrt(6 * (n + 3) * (n + 5) / (n * (n - 2) * (n - 3)));
    // b1 is positive from n = 9 on, so a is above 6 and the root of 2 / (a - 4) below is defined.
    const double a = 6 + (8 / b1) * (2 / b1 + std::sqrt(1 + 4 / (b1 * b1)));
    const double q = (1 - 2 / a) / (1 + x * std::sqrt(2 / (a - 4)));
    // cbrt accepts a negative q, where a power of 1/3 would give NaN.
    s.kurtosisZ = (1 - 2 / (9 * a) - std::cbrt(q)) / std::sqrt(2 / (9 * a));
    return s;
}

IntervalPerformance intervalPerformance(const ComputationState& state) {
    requireErrors(state);
    const int n = state.obsCount;
    // The half-width uses the root mean square about 0, so biased errors widen the band. A
    // quantile of 1.96 and a mean square of 4 give 3.92.
    const double band = state.intervalQuantile * std::sqrt(state.meanSqNormError);
    IntervalPerformance p;
    for (int i = 1; i <= n; ++i) {
        double e = state.normErrors[i];
        if (e < -band)
            ++p.under;
        else if (e > band)
            ++p.above;
        else
            ++p.inside;  // on the band counts as inside
    }
    return p;
}

double intervalHalfWidth(const ComputationState& state, const Controls& controls, double quantile,
                         double ahead) {
    // The variance factor scales the mean square to the chosen distance: quantile 2, factor 2.25
    // and mean square 4 give 2 * sqrt(9) = 6.
    return quantile * std::sqrt(vare(state, controls, state.obsCount, ahead) * state.meanSqNormError);
}

double normalPValue(double x) {
    const double a = std::fabs(x);
    // The fit below covers [0, 4] only, so p drops here from about 0.00006 to 0.
    if (a > 4) return 0;
    if (a < 1e-05) return 1;
    // The normal distribution function as a weighted sum of eight logistic
    // functions; its error is below 1.4e-06 on [0, 4].
    struct Term {
        double c, w;
    };
    static constexpr Term terms[] = {
        {0.5, 9.33873495}, {0.6, -37.67570631}, {0.7, 45.18797549}, {1.0, -73.36392003},
        {1.1, 65.9222657}, {1.4, -10.15124278}, {1.7, 1.87018152},  {2.2, -0.09907424},
    };
    // The constant completes the fit: at a = 0 each logistic term is one half, the weighted terms
    // add up to 0.51460715, and phi becomes 0.50000137.
    Sum phi = -0.01460578L;
    for (const Term& term : terms) {
        Sum growth = std::exp(static_cast<Sum>(term.c) * a);
        phi += term.w * growth / (growth + 1);
    }
    // phi belongs to |x|, so doubling the upper tail covers both sides: for x = 1.96, phi is about
    // 0.975 and p about 0.05.
    Sum p = 2 * (1 - phi);
    // Nearest multiple of 1e-05, ties to even.
    return static_cast<double>(std::nearbyint(p * 100000)) / 100000.0;
}

}  // namespace karvo
