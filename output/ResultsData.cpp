/*
 * Turns the state left by an engine run into plain rows: forecasts with interval bands, in-sample
 * values and one row of statistics. collectResults drives the work and computes the one-step
 * forecasts once, so that accuracy, normalised errors, statistics and fitted rows share the same
 * numbers. The state is also working storage between steps, which makes the call order part of the
 * contract: normErrors must be filled before the parameter row and the fitted rows are built.
 * Forecast bands are formed on the transformed scale and brought back through InvTrans. The ok
 * flag is set last, after the floating-point check.
 */
#include "output/ResultsData.h"

#include <cmath>
#include <numbers>

#include "core/CommandFrame.h"
#include "core/FpGuard.h"
#include "core/Lists.h"
#include "core/NumberText.h"
#include "input/MethodSettings.h"
#include "input/Transform.h"
#include "params/RecordFit.h"
#include "report/Statistics.h"

namespace karvo::output {

namespace {

/// More future forecasts than this would exhaust memory; the report stops at
/// the same count.
constexpr double maxFutureRows = 1e6;

/// Inverse of the standard normal distribution function for 0 < p < 1:
/// Acklam's rational approximation (relative error 1.2e-9), then one Halley
/// step on erfc, which brings it to the precision of a double.
double normalInverse(double p) {
    // Coefficients run from the highest power down, as the nested Horner products below consume
    // them; a and b serve the centre, c and d both tails.
    static constexpr double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,
                                   -2.759285104469687e+02, 1.383577518672690e+02,
                                   -3.066479806614716e+01, 2.506628277459239e+00};
    static constexpr double b[] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                                   6.680131188771972e+01, -1.328068155288572e+01};
    static constexpr double c[] = {-7.784894002430293e-03, -3.223964580411365e-01,
                                   -2.400758277161838e+00, -2.549732539343734e+00,
                                   4.374664141464968e+00,  2.938163982698783e+00};
    static constexpr double d[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                                   3.754408661907416e+00};
    // The centre is used for p from 0.02425 to 0.97575. A 95 percent level arrives as p = 0.025
    // and just falls in the centre, while 99 percent arrives as 0.005 and takes the lower tail.
    constexpr double tail = 0.02425;
    double x;
    if (p < tail) {
        const double q = std::sqrt(-2 * std::log(p));
        x = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
            ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    } else if (p <= 1 - tail) {
        const double q = p - 0.5, r = q * q;
        x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
            (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
    } else {
        const double q = std::sqrt(-2 * std::log(1 - p));
        // By symmetry this is the lower-tail formula at 1 - p with its sign turned.
        x = -(((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
            ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    }
    // e is the distribution function at x minus the wanted p. Writing it with erfc(-x / sqrt 2)
    // keeps relative precision for large negative x, where 1 + erf would cancel.
    const double e = 0.5 * std::erfc(-x / std::numbers::sqrt2) - p;
    // Dividing e by the normal density at x gives the Newton step u; the denominator in the return
    // adds the curvature term that makes it Halley's.
    const double u = e * std::sqrt(2 * std::numbers::pi) * std::exp(x * x / 2);
    return x - u / (1 + x * u / 2);
}

// Requires quantiles[k] to belong to request.levels[k], since the two are paired by index.
ForecastRow forecastRow(const ComputationState& state, const Controls& controls,
                        const std::vector<double>& quantiles, const OutputRequest& request, double ahead,
                        bool requested) {
    const int n = state.obsCount;
    const double f = forecast(state, controls, n, ahead);
    ForecastRow row;
    row.time = state.times[n] + ahead;
    row.ahead = ahead;
    row.requested = requested;
    row.yhat = InvTrans(controls, f);
    row.bands.reserve(quantiles.size());
    for (std::size_t k = 0; k < quantiles.size(); ++k) {
        const double w = intervalHalfWidth(state, controls, quantiles[k], ahead);
        // The band is symmetric about f only before the inverse transformation. With logarithms, f
        // = 0 and w = 1 give a forecast of 1 between about 0.37 and 2.72, so the half-width must
        // not be applied to yhat.
        row.bands.push_back({request.levels[k], InvTrans(controls, f - w), InvTrans(controls, f + w)});
    }
    return row;
}

// Horizon rows come first, then requested times in the order given. Nothing is sorted or merged,
// so a requested time that equals a horizon time yields a second row.
void collectForecasts(ComputationState& state, const Controls& controls, const OutputRequest& request,
                      SeriesResults& results) {
    std::vector<double> quantiles;
    for (double level : request.levels) {
        // Every level is checked and its quantile computed once, before the first row is built.
        require(validLevel(level));
        quantiles.push_back(levelQuantile(level));
    }
    if (request.horizonRows && state.horizon >= state.forecastStep) {
        // A horizon of 10 with step 3 gives 3 rows, at 3, 6 and 9 ahead. The count stays a double
        // until it passes the limit, and the negated comparison also stops an infinite or NaN
        // quotient before the cast to an integer.
        const double count = std::floor(state.horizon / state.forecastStep);
        // The limit is the program's own: its stop says so, with the report or without it.
        if (!(count <= maxFutureRows)) error(state, "Forecasting horizon gives more than 1000000 rows");
        // Multiplying k by the step avoids the rounding that repeated addition would build up.
        for (long long k = 1; k <= static_cast<long long>(count); ++k)
            results.forecasts.push_back(
                forecastRow(state, controls, quantiles, request, k * state.forecastStep, false));
    }
    const double last = state.times[state.obsCount];
    for (double time : request.at) {
        // A time at or before the last observation has no forecast of its own.
        if (!(time > last)) {
            // The negated test sends a NaN time here as well.
            ++results.atLeftOut;
            continue;
        }
        results.forecasts.push_back(forecastRow(state, controls, quantiles, request, time - last, true));
    }
}

// Observations are numbered from 1, so the loop runs from 1 to n inclusive. The error is on the
// observed scale, whereas normErrors must already hold the normalised ones.
void collectFitted(const ComputationState& state, const Controls& controls,
                   const OneStepForecasts& forecasts, SeriesResults& results) {
    const int n = state.obsCount;
    results.fitted.reserve(static_cast<std::size_t>(n));
    const SeriesView series = seriesOf(state);
    const FitParameters params = fitParametersOf(state, controls);
    for (int i = 1; i <= n; ++i) {
        FittedRow row;
        row.time = state.times[i];
        row.observed = state.values[i];
        row.smoothed = InvTrans(controls, SmoothVal(series, params, state, i));
        row.forecast = forecasts.backTransformed()[i];
        row.error = row.observed - row.forecast;
        row.normError = state.normErrors[i];
        results.fitted.push_back(row);
    }
}

std::vector<ConstantRow> constantRows(const ComputationState& state, const Controls& controls) {
    const MethodControlStates uses = methodControlStates(controls, state.methodCode);
    std::vector<ConstantRow> rows{{"alpha", state.alpha, state.optimizeAlpha}};
    if (uses.optgama) rows.push_back({"gamma", state.gamma, state.optimizeGamma});
    // Damping and delta share the field state.delta; the method's flags decide under which name it
    // is shown.
    if (uses.optdamp) rows.push_back({"damping", state.delta, state.optimizeDelta});
    if (uses.optdelta) rows.push_back({"delta", state.delta, state.optimizeDelta});
    return rows;
}

/// The statistics in the order the report computes them: each may rely on
/// what the one before it wrote into the state.
ParamsRow paramsRow(ComputationState& state, const Controls& controls, const OneStepForecasts& forecasts,
                    const Accuracy& accuracy) {
    ParamsRow p;
    p.method = std::string(itemText(methodKeys, controls.method));
    p.methodName = std::string(itemText(methodItems, controls.method));
    p.transformation = std::string(itemText(transformationItems, controls.transformation));
    p.constants = constantRows(state, controls);
    if (controls.criterionEnabled)
        p.criterion = std::string(itemText(criterionItems, controls.criterion));
    p.criterionValue = state.criterionValue;
    p.runs = state.runCount;
    p.observations = state.obsCount;
    p.meanSpacing = state.meanSpacing;
    p.mse = accuracy.mse;
    p.rmse = accuracy.rmse;
    p.mae = accuracy.mae;
    p.mape = accuracy.mape;

    const Efficiency r2 = forecastingEfficiency(state, controls, forecasts);
    p.r2Mean = r2.againstMean;
    p.r2RandomWalk = r2.againstRandomWalk;
    p.r2Regression = r2.againstRegression;
    p.r2Extrapolation = r2.againstExtrapolation;

    // The two means below are read from the state after this call, so keep them behind it.
    const Adequacy adequacy = methodAdequacy(state);
    p.meanNormError = state.meanNormError;
    p.meanSqNormError = state.meanSqNormError;
    p.unbiasednessP = adequacy.unbiasednessPValue;
    p.autocorrelation = adequacy.autocorrelation;
    p.uncorrelationP = adequacy.uncorrelationPValue;

    // When the test does not apply, the four optionals stay empty rather than reading as zero.
    if (normalityTestable(state)) {
        const Normality s = normalityStatistics(state);
        p.kurtosis = s.kurtosis;
        p.kurtosisP = normalPValue(s.kurtosisZ);
        p.skewness = s.skewness;
        p.skewnessP = normalPValue(s.skewnessZ);
    }
    const std::string_view level = itemText(confidenceItems, controls.percents);
    if (!level.empty() && level != "none") {
        const IntervalPerformance performance = intervalPerformance(state);
        // Drops the last character, so "95%" becomes 95. The emptiness test above keeps size() - 1
        // from wrapping around.
        p.intervalLevel = parseWholeNumber(level.substr(0, level.size() - 1)).value_or(0);
        p.above = performance.above;
        p.inside = performance.inside;
        p.under = performance.under;
    }
    return p;
}

}  // namespace

// Both ends are allowed, and NaN fails the comparisons.
bool validLevel(double percent) { return percent >= minLevel && percent <= maxLevel; }

// Through the upper tail, whose probability is small and exact enough to
// keep every digit of the quantile.
double levelQuantile(double percent) { return -normalInverse((100 - percent) / 200); }

SeriesResults collectResults(ComputationState& state, const Controls& controls,
                             const OutputRequest& request) {
    SeriesResults results;
    const OneStepForecasts forecasts = oneStepForecasts(state, controls);
    const Accuracy accuracy = forecastingAccuracy(state, forecasts);
    // The parameter row takes its mae from accuracy, so overwriting the state's field here does
    // not alter it.
    if (accuracy.mape) state.mae = *accuracy.mape;  // as the report leaves it
    computeNormErrors(state, controls, forecasts);
    results.params = paramsRow(state, controls, forecasts, accuracy);
    collectForecasts(state, controls, request, results);
    if (request.fitted) collectFitted(state, controls, forecasts, results);
    checkFp();
    results.ok = true;
    return results;
}

}  // namespace karvo::output
