#pragma once
// Forecast errors on rolling origins in time units: at each origin the method
// is fitted on the observations up to it and forecasts the observations that
// follow within the horizon, at their actual times.

#include <atomic>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Controls.h"

namespace karvo {

struct BacktestPlan {
    double horizon = 0;  // time units after an origin
    int windows = 3;     // origins at the end minus 1, 2, ... windows steps
    double step = 0;     // time between origins; 0: the horizon
    bool refit = true;   // false: every origin keeps the constants of the full fit
    int buckets = 5;     // lead-time buckets of equal width over the horizon

    double originStep() const { return step > 0 ? step : horizon; }
};

/// "HORIZON[,WINDOWS[,STEP]]" with a point as decimal separator; the message
/// names the fault.
struct BacktestPlanText {
    std::optional<BacktestPlan> plan;
    std::string error;
};
BacktestPlanText parseBacktestPlan(std::string_view text);

struct ForecastErrors {
    long long count = 0;
    double mae = 0;
    double rmse = 0;
    std::optional<double> mape;  // percent; only when no actual value is 0
};

struct LeadBucket {
    double from = 0, to = 0;  // lead times (from, to] after the origin
    ForecastErrors errors;
};

struct BacktestResult {
    std::vector<LeadBucket> buckets;
    ForecastErrors overall;
    int origins = 0;  // origins that forecast at least one observation
    double span = 0;  // last time minus first: what a plan with no origin is too long for
};

/// The constants of a fit, for a backtest that does not refit.
struct FittedConstants {
    double alpha = 0, gamma = 0, third = 0;
};

/// Backtests the method of `controls` on the series (times[k], values[k] is
/// observation k + 1). An origin with fewer than two observations before it is
/// skipped. A fit that stops throws std::runtime_error with its message;
/// `cancel` (may be null) is checked between and inside the fits.
BacktestResult backtest(const Controls& controls, std::span<const double> times,
                        std::span<const double> values, const BacktestPlan& plan,
                        const FittedConstants& full, const std::atomic<bool>* cancel = nullptr);

/// A warning when no origin forecast anything (every count 0), naming the
/// series' span; empty otherwise.
std::string emptyBacktestWarning(const BacktestResult& result, const BacktestPlan& plan);

/// The errors by lead time and overall as an aligned text table, with a
/// line saying how the origins were taken; numbers with `separator`.
std::string backtestTable(const BacktestResult& result, const BacktestPlan& plan, char separator);

/// Errors of forecasts against actual values, for the buckets and the overall row.
class ErrorSums {
public:
    void add(double actual, double forecast);
    ForecastErrors summary() const;

private:
    long long count_ = 0;
    long double absolute_ = 0, square_ = 0, relative_ = 0;
    bool zeroActual_ = false;
};

}  // namespace karvo
