/*
 * Measures how well forecasts made from past origins match the observations that followed them.
 * backtest goes from the oldest origin to the newest, fits the observations up to each, forecasts
 * those within the horizon after it, and adds every error to the ErrorSums of its lead-time bucket
 * and to the overall one. The constants are either fitted again at each origin or held at those of
 * the full fit. parseBacktestPlan reads a plan from text, and backtestTable and
 * emptyBacktestWarning put a result into words.
 */
#include "pipeline/Backtest.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/CommandFrame.h"
#include "core/FpGuard.h"
#include "core/NumberText.h"
#include "input/MethodSettings.h"
#include "input/Transform.h"
#include "params/RecordFit.h"
#include "pipeline/QuietFit.h"
#include "pipeline/TextTable.h"

namespace karvo {

BacktestPlanText parseBacktestPlan(std::string_view text) {
    std::vector<std::string_view> parts;
    // Empty text still gives one part, so parts[0] exists below; a trailing comma gives an empty
    // last part, which goes through the same number check as the others.
    for (std::size_t at = 0;;) {
        const std::size_t comma = text.find(',', at);
        parts.push_back(text.substr(at, comma == std::string_view::npos ? comma : comma - at));
        if (comma == std::string_view::npos) break;
        at = comma + 1;
    }
    if (parts.size() > 3)
        return {std::nullopt, "expected HORIZON[,WINDOWS[,STEP]], got '" + std::string(text) + "'"};
    BacktestPlan plan;
    const std::optional<double> horizon = parseReal(parts[0], '.');
    // Written as a negated comparison so that NaN is refused along with zero and negative numbers.
    if (!horizon || !(*horizon > 0))
        return {std::nullopt, "the horizon must be a positive number of time units, got '" +
                                  std::string(parts[0]) + "'"};
    plan.horizon = *horizon;
    if (parts.size() > 1) {
        const std::optional<std::int32_t> windows = parseWholeNumber(parts[1]);
        if (!windows || *windows < 1 || *windows > 1000)
            return {std::nullopt, "the number of windows must be a whole number from 1 to 1000, got '" +
                                      std::string(parts[1]) + "'"};
        plan.windows = *windows;
    }
    if (parts.size() > 2) {
        const std::optional<double> step = parseReal(parts[2], '.');
        if (!step || !(*step > 0))
            return {std::nullopt,
                    "the step between origins must be a positive number of time units, got '" +
                        std::string(parts[2]) + "'"};
        plan.step = *step;
    }
    return {plan, {}};
}

// An actual of 50 forecast as 45 adds 5, 25 and 0.1 to the three sums. An actual of zero has no
// relative error, so it only sets the flag that withholds the percentage from the whole summary.
void ErrorSums::add(double actual, double forecast) {
    const long double e = static_cast<long double>(actual) - forecast;
    ++count_;
    absolute_ += std::fabs(e);
    square_ += e * e;
    if (actual == 0)
        zeroActual_ = true;
    else
        relative_ += std::fabs(e / actual);
}

// Errors of 3 and 4 give an MAE of 3.5 and an RMSE of about 3.54, the root of 12.5. Without errors
// only the count is set, which avoids dividing by zero.
ForecastErrors ErrorSums::summary() const {
    ForecastErrors out;
    out.count = count_;
    if (count_ == 0) return out;
    out.mae = static_cast<double>(absolute_ / count_);
    out.rmse = static_cast<double>(std::sqrt(square_ / count_));
    if (!zeroActual_) out.mape = static_cast<double>(100 * relative_ / count_);
    return out;
}

namespace {

/// The controls with the constants of the full fit typed in and nothing optimised.
Controls withFixedConstants(const Controls& controls, const FittedConstants& full) {
    Controls fixed = controls;
    // Seventeen significant digits tell any two doubles apart, so the constants are not rounded by
    // the trip through text.
    fixed.alfat = formatGeneral(full.alpha, 17, '.');
    fixed.gamat = formatGeneral(full.gamma, 17, '.');
    // Both edits are read into the state's delta, so whichever of them is enabled supplies the
    // same constant.
    fixed.dampt = fixed.deltat = formatGeneral(full.third, 17, '.');
    fixed.optalfa = fixed.optgama = fixed.optdamp = fixed.optdelta = false;
    prepareControls(fixed);
    return fixed;
}

/// The forecast of an observation at distance h after the last fitted one, on the observed scale.
double forecastAt(const ComputationState& state, const Controls& controls, double h) {
    FpScope scope;
    const double f = InvTrans(controls, forecast(state, controls, state.obsCount, h));
    // The exception ends the whole backtest, so no infinite or NaN forecast gets into the sums.
    if (fpFaultRaised() || !std::isfinite(f)) throw std::runtime_error(defaultStopMessage);
    return f;
}

}  // namespace

BacktestResult backtest(const Controls& controls, std::span<const double> times,
                        std::span<const double> values, const BacktestPlan& plan,
                        const FittedConstants& full, const std::atomic<bool>* cancel) {
    BacktestResult result;
    const int bucketCount = std::max(plan.buckets, 1);
    const double width = plan.horizon / bucketCount;
    std::vector<ErrorSums> buckets(static_cast<std::size_t>(bucketCount));
    ErrorSums overall;
    const Controls fitControls = plan.refit ? controls : withFixedConstants(controls, full);
    const std::size_t n = std::min(times.size(), values.size());
    if (n == 0 || !(plan.horizon > 0)) return result;
    const double end = times[n - 1];
    result.span = end - times[0];

    Computation fit;
    for (int k = plan.windows; k >= 1; --k) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            throw std::runtime_error(cancelledMessage);
        // With an end of 100, a step of 5 and three windows, the origins are 85, 90 and 95.
        const double origin = end - k * plan.originStep();
        const auto first = times.begin();
        // An observation exactly at the origin belongs to the fit. The search relies on ascending
        // times.
        const std::size_t m =
            static_cast<std::size_t>(std::upper_bound(first, first + n, origin) - first);
        // One exactly at the horizon's end is still checked: for times 1 to 100, origin 85 and
        // horizon 10, m is 85 and last is 95, so times 86 to 95 are forecast.
        const std::size_t last =
            static_cast<std::size_t>(std::upper_bound(first, first + n, origin + plan.horizon) - first);
        // An origin skipped here is left out of result.origins as well.
        if (m < 2 || last == m) continue;
        fitQuietly(fit, fitControls, times.first(m), values.first(m), false, cancel);
        if (!fit.data.ok) throw std::runtime_error(fit.data.message);
        for (std::size_t j = m; j < last; ++j) {
            const double actual = values[j];
            // The forecast distance runs from the last fitted observation, the bucket's lead time
            // from the origin. With an origin of 90.5, a last fitted time of 90 and an actual at
            // 92, they are 2 and 1.5.
            const double predicted = forecastAt(fit.state, fitControls, times[j] - times[m - 1]);
            const double lead = times[j] - origin;
            // Buckets include their upper edge: at width 3 a lead of 3 falls into bucket 0 and 3.5
            // into bucket 1. The clamp keeps a quotient rounded past an edge inside the vector.
            const int b = std::clamp(static_cast<int>(std::ceil(lead / width)) - 1, 0, bucketCount - 1);
            buckets[static_cast<std::size_t>(b)].add(actual, predicted);
            overall.add(actual, predicted);
        }
        ++result.origins;
    }
    // Buckets that received no error are listed too, with a count of 0.
    for (int b = 0; b < bucketCount; ++b)
        result.buckets.push_back({plan.horizon * b / bucketCount, plan.horizon * (b + 1) / bucketCount,
                                  buckets[static_cast<std::size_t>(b)].summary()});
    result.overall = overall.summary();
    return result;
}

std::string emptyBacktestWarning(const BacktestResult& result, const BacktestPlan& plan) {
    if (result.origins > 0) return {};
    auto g = [](double x) { return formatGeneral(x, 6, '.'); };
    return "warning: the backtest checked no forecast: no origin (the last time minus 1 to " +
           formatInteger(plan.windows) + " steps of " + g(plan.originStep()) +
           ") has two observations before it and one within the horizon " + g(plan.horizon) +
           " after it; the series spans " + g(result.span) + " time units";
}

std::string backtestTable(const BacktestResult& result, const BacktestPlan& plan, char separator) {
    auto g = [&](double x) { return formatGeneral(x, 6, separator); };
    std::string text = "Backtest: horizon " + g(plan.horizon) + ", " + formatInteger(result.origins) +
                       " of " + formatInteger(plan.windows) + " origins every " + g(plan.originStep()) +
                       (plan.refit ? ", refitted at each" : ", constants of the whole series") + "\n";
    std::vector<std::vector<std::string>> rows = {{"lead time", "count", "MAE", "RMSE", "MAPE %"}};
    auto row = [&](std::string label, const ForecastErrors& e) {
        // A dash marks a figure that does not exist; MAPE can lack one even in a filled row, when
        // an actual was zero.
        const bool any = e.count > 0;
        rows.push_back({std::move(label), formatInteger(e.count), any ? g(e.mae) : "-",
                        any ? g(e.rmse) : "-", e.mape ? g(*e.mape) : "-"});
    };
    for (const LeadBucket& b : result.buckets) row("(" + g(b.from) + ", " + g(b.to) + "]", b.errors);
    row("overall", result.overall);
    text += alignedRows(rows);
    return text;
}

}  // namespace karvo
