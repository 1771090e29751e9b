#pragma once
// The results of one "Run Computation" as data rather than a report to read:
// forecasts with prediction intervals at any levels, the fitted in-sample
// values, one row of parameters and statistics, and a status. Every number is
// taken from the same engine queries and report statistics as the report, so
// a table, a JSON document or a DataFrame shows exactly what the report shows.
//
// Times here are the numeric times of the series as the computation saw them;
// table/ maps them back to dates.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ComputationState.h"
#include "core/Controls.h"

namespace karvo::output {

/// Interval levels in percent outside [minLevel, maxLevel] are refused.
inline constexpr double minLevel = 50;
inline constexpr double maxLevel = 99.9;
bool validLevel(double percent);

/// Two-sided standard normal quantile of a central probability in percent:
/// 1.959963984540054 for 95. Computed, not taken from a table.
double levelQuantile(double percent);

/// What to collect after the final engine run.
struct OutputRequest {
    std::vector<double> levels;  // percent, each validLevel; may be empty
    std::vector<double> at;      // forecast times; those not after the last observation are left out
    bool horizonRows = true;     // rows at step, 2 step, ... up to the horizon of the settings
    bool fitted = false;         // the in-sample rows
};

struct Band {
    double level = 0;  // percent
    double lo = 0;
    double hi = 0;
};

struct ForecastRow {
    double time = 0;
    double ahead = 0;        // time - last observation time
    bool requested = false;  // from OutputRequest::at rather than the horizon
    double yhat = 0;
    std::vector<Band> bands;  // one per requested level, in its order
};

struct FittedRow {
    double time = 0;
    double observed = 0;
    double smoothed = 0;
    double forecast = 0;   // one step ahead, from the state before the observation
    double error = 0;      // observed - forecast
    double normError = 0;  // error on the transformed scale over its standard deviation
};

struct ConstantRow {
    std::string name;  // "alpha", "gamma", "damping" or "delta"
    double value = 0;
    bool optimised = false;
};

/// The report's figures of one run.
struct ParamsRow {
    std::string method;                    // method key ("ses", "holt-winters", ...)
    std::string methodName;                // as the report names it
    std::string transformation;            // as the report names it
    std::vector<ConstantRow> constants;    // those the method uses, in report order
    std::optional<std::string> criterion;  // when a constant was optimised
    double criterionValue = 0;
    std::int32_t runs = 0;
    std::int32_t observations = 0;
    double meanSpacing = 0;
    double mse = 0, rmse = 0, mae = 0;
    std::optional<double> mape;  // percent; only when every value is positive
    double r2Mean = 0, r2RandomWalk = 0, r2Regression = 0, r2Extrapolation = 0;
    double meanNormError = 0, meanSqNormError = 0;
    double unbiasednessP = 0, autocorrelation = 0, uncorrelationP = 0;
    // Only with at least 9 observations whose errors vary.
    std::optional<double> kurtosis, kurtosisP, skewness, skewnessP;
    // Interval performance at the confidence level of the settings, when one is chosen.
    std::optional<double> intervalLevel;
    std::int64_t above = 0, inside = 0, under = 0;
};

struct SeriesResults {
    bool ok = false;
    std::string message;  // the stop message when not ok
    std::vector<ForecastRow> forecasts;
    std::vector<FittedRow> fitted;    // when asked
    std::optional<ParamsRow> params;  // when ok
    std::int64_t atLeftOut = 0;       // requested times not after the last observation
};

/// Collects the results of the last final engine run. Computes the report's
/// statistics in the report's order and leaves the state as the report does
/// (normErrors, meanSqNormError, mse, mae). Raises like the report on a
/// fault; the caller runs it inside the command frame.
SeriesResults collectResults(ComputationState& state, const Controls& controls,
                             const OutputRequest& request);

}  // namespace karvo::output
