#pragma once
// Compare Methods: every method the data allows, each with its smoothing
// constants optimised by the chosen criterion, on the current transformation,
// seasonality and initialisation; fitted side by side, cancellable.

#include <atomic>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Controls.h"
#include "output/ResultsData.h"
#include "params/Likelihood.h"
#include "pipeline/Backtest.h"

namespace karvo {

/// What marks the best row.
enum class SelectBy { aicc, bic, backtest };

struct CompareOptions {
    SelectBy by = SelectBy::aicc;
    std::optional<BacktestPlan> backtest;
    int threads = 0;  // 0: every core
    const std::atomic<bool>* cancel = nullptr;
    /// Called from the worker threads after each method, with the number done.
    std::function<void(int done, int total)> progress;
};

struct MethodComparison {
    int methodItem = 0;  // index of the method list
    bool ok = false;
    std::string message;       // why the method stopped
    output::ParamsRow params;  // constants, runs, accuracy (when ok)
    std::optional<InformationCriteria> criteria;
    std::optional<BacktestResult> backtest;
    std::string backtestMessage;  // why the backtest stopped, when it did
};

struct Comparison {
    bool ok = false;  // false: the series could not be read (message)
    std::string message;
    bool cancelled = false;
    std::vector<MethodComparison> rows;  // in the order of the method list
    int best = -1;                       // index into rows
    SelectBy by = SelectBy::aicc;
};

/// The controls for one method of the comparison: that method, its alpha,
/// gamma and delta optimised; the damping, the transformation, seasonality
/// and initialisation as given.
Controls comparisonControls(const Controls& controls, int methodItem);

/// Reads the series text as "Run Computation" does, then compares.
Comparison compareMethods(const Controls& controls, std::string_view dataText,
                          const CompareOptions& options);

/// Compares on a series held as arrays (times[k], values[k] is observation k + 1).
Comparison compareMethods(const Controls& controls, std::span<const double> times,
                          std::span<const double> values, const CompareOptions& options);

/// The value the best row is chosen by; nothing when the row has none.
std::optional<double> selectionValue(const MethodComparison& row, SelectBy by);

/// The warning of a backtest that checked no forecast: every method backtests
/// on the same times, so the first backtest speaks for all. Empty otherwise.
std::string emptyBacktestWarning(const Comparison& comparison, const BacktestPlan& plan);

/// The comparison as an aligned text table, the best row marked with '*',
/// stopped methods with their message; numbers with `separator`.
std::string comparisonTable(const Comparison& comparison, char separator);

}  // namespace karvo
