/*
 * Fits every method of the method list to one series, side by side, and ranks the fits. The text
 * overload of compareMethods only reads the series into arrays and hands them to the array
 * overload. There the workers draw method indexes from a shared counter, and each stores what
 * compareOne returns in the row of that index. The best row is chosen only after all workers have
 * joined, and comparisonTable later turns the rows into text.
 */
#include "pipeline/CompareMethods.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "core/CommandFrame.h"
#include "core/Cores.h"
#include "core/Lists.h"
#include "core/NumberText.h"
#include "input/MethodSettings.h"
#include "input/SeriesReader.h"
#include "pipeline/QuietFit.h"
#include "pipeline/TextTable.h"

namespace karvo {

// Works on a copy, so the workers can all start from the same `controls` without changing it.
Controls comparisonControls(const Controls& controls, int methodItem) {
    Controls c = controls;
    c.method = methodItem;
    // The damping constant stays as the user set it: a damped trend is a
    // choice of model, and a search of the damping from its start value
    // often leaves the trend methods' range.
    c.optalfa = c.optgama = c.optdelta = true;
    // Comes last so that it sees the method and the search flags this fit will use.
    prepareControls(c);
    return c;
}

namespace {

// The fields are filled by position: delta goes into `third`.
FittedConstants constantsOf(const ComputationState& state) {
    return {state.alpha, state.gamma, state.delta};
}

// A fit that stops leaves the row not ok with its message and skips the backtest. A backtest that
// stops leaves the row ok, with its constants and criteria still usable.
MethodComparison compareOne(const Controls& controls, int item, std::span<const double> times,
                            std::span<const double> values, const CompareOptions& options) {
    MethodComparison row;
    row.methodItem = item;
    const Controls c = comparisonControls(controls, item);
    Computation fit;
    // Collecting is switched on because the row copies data.params, which is filled only when
    // results are requested as data.
    fitQuietly(fit, c, times, values, true, options.cancel);
    if (!fit.data.ok || !fit.data.params) {
        row.message = fit.data.message;
        return row;
    }
    row.ok = true;
    row.params = *fit.data.params;
    row.criteria = informationCriteria(fit.state, c);
    if (options.backtest) {
        // compareOne also runs on pool threads, where an exception that escaped would end the
        // whole program, so the stop is kept as text in the row.
        try {
            row.backtest =
                backtest(c, times, values, *options.backtest, constantsOf(fit.state), options.cancel);
        } catch (const std::exception& e) {
            row.backtestMessage = e.what();
        }
    }
    return row;
}

// Relaxed order is enough, since the flag is read by itself and no other data depends on it.
bool cancelled(const CompareOptions& options) {
    return options.cancel && options.cancel->load(std::memory_order_relaxed);
}

// Takes the smallest value; on a tie the earlier row stays, because the comparison is strict. Rows
// without a value are passed over, and best stays -1 when no row has one. With the values 12.5,
// none, 11.0, 11.0 the best index is 2.
void markBest(Comparison& comparison) {
    std::optional<double> bestValue;
    for (std::size_t i = 0; i < comparison.rows.size(); ++i) {
        const std::optional<double> v = selectionValue(comparison.rows[i], comparison.by);
        if (v && (!bestValue || *v < *bestValue)) {
            bestValue = v;
            comparison.best = static_cast<int>(i);
        }
    }
}

}  // namespace

// Smaller is better for each criterion, so markBest can compare the values without knowing which
// one was chosen.
std::optional<double> selectionValue(const MethodComparison& row, SelectBy by) {
    if (!row.ok) return std::nullopt;
    switch (by) {
    case SelectBy::aicc: return row.criteria ? row.criteria->aicc : std::nullopt;
    case SelectBy::bic: return row.criteria ? std::optional<double>(row.criteria->bic) : std::nullopt;
    case SelectBy::backtest:
        // With a count of 0 the rmse rests on no forecast and must not compete with real errors.
        if (row.backtest && row.backtest->overall.count > 0) return row.backtest->overall.rmse;
        return std::nullopt;
    }
    return std::nullopt;
}

Comparison compareMethods(const Controls& controls, std::span<const double> times,
                          std::span<const double> values, const CompareOptions& options) {
    Comparison comparison;
    comparison.ok = true;
    comparison.by = options.by;
    const int total = static_cast<int>(methodItems.size());
    // Sized before the threads start: each worker then writes only its own elements, so the rows
    // need no lock and never move in memory.
    comparison.rows.resize(static_cast<std::size_t>(total));
    const char separator = decimalSeparator;
    std::atomic<int> next{0}, done{0};
    auto work = [&] {
        decimalSeparator = separator;  // as the caller's command finds it
        // Each index is handed out once, so a slow method holds up only its own worker. With 3
        // methods and 2 threads, the workers take 0 and 1, whoever finishes first takes 2, and
        // later draws of 3 and above end the loops. The loop does not test for a cancel itself;
        // the flag goes into each fit.
        for (int item = next++; item < total; item = next++) {
            comparison.rows[static_cast<std::size_t>(item)] =
                compareOne(controls, item, times, values, options);
            // Each count is reported once, but calls from different threads may arrive out of
            // order or overlap, so the callback must cope with both.
            const int count = ++done;
            if (options.progress) options.progress(count, total);
        }
    };
    // More threads than methods would find no work: 8 threads for 5 methods become 5. std::clamp
    // needs total to be at least 1, so the method list must not be empty.
    const int threads = std::clamp(options.threads > 0 ? options.threads : usableCores(), 1, total);
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works too: 4 threads mean 3 in the pool.
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    comparison.cancelled = cancelled(options);
    // After a cancel some methods may have no finished fit, so no row is marked best and best
    // stays -1.
    if (!comparison.cancelled) markBest(comparison);
    return comparison;
}

Comparison compareMethods(const Controls& controls, std::string_view dataText,
                          const CompareOptions& options) {
    // The series as "Run Computation" reads it; the method-specific checks
    // come with each method's own fit.
    ComputationState state;
    PipelineHost silent;
    Controls reading = controls;
    reading.method = 0;
    const bool read =
        runCommandFrame(state, silent, [&] { readdata(state, reading, dataText, silent); });
    if (!read) {
        Comparison failed;
        failed.by = options.by;
        failed.message = state.errorText;
        return failed;
    }
    // The state counts observations from 1, so the spans skip element 0. They point into `state`,
    // which outlives the comparison because the call below returns only after its workers have
    // joined.
    const std::span<const double> times(state.times.data() + 1,
                                        static_cast<std::size_t>(state.obsCount));
    const std::span<const double> values(state.values.data() + 1,
                                         static_cast<std::size_t>(state.obsCount));
    return compareMethods(controls, times, values, options);
}

namespace {

std::string number(const std::optional<double>& x, char separator) {
    return x ? formatGeneral(*x, 6, separator) : std::string("-");
}

std::string constantsText(const output::ParamsRow& params, char separator) {
    std::string text;
    for (const output::ConstantRow& c : params.constants) {
        if (!text.empty()) text += ' ';
        text += c.name + "=" + formatFixed(c.value, 4, 5, separator);
    }
    return text;
}

}  // namespace

std::string emptyBacktestWarning(const Comparison& comparison, const BacktestPlan& plan) {
    // The argument is a BacktestResult, so this calls the overload for a single backtest and not
    // this function again.
    for (const MethodComparison& row : comparison.rows)
        if (row.backtest) return emptyBacktestWarning(*row.backtest, plan);
    return {};
}

std::string comparisonTable(const Comparison& comparison, char separator) {
    if (!comparison.ok) return comparison.message + "\n";
    // A stopped backtest counts as well, so the column appears with "-" even when no method
    // finished one.
    const bool withBacktest = std::any_of(comparison.rows.begin(), comparison.rows.end(), [](auto& r) {
        return r.backtest.has_value() || !r.backtestMessage.empty();
    });
    std::vector<std::vector<std::string>> cells;
    std::vector<std::string> heading = {"",    "Method", "Constants", "Runs", "MSE",
                                        "MAE", "MAPE %", "AICc",      "BIC"};
    if (withBacktest) heading.push_back("Backtest RMSE");
    cells.push_back(heading);
    std::vector<std::string> notes;
    for (std::size_t i = 0; i < comparison.rows.size(); ++i) {
        const MethodComparison& row = comparison.rows[i];
        std::string name(itemText(methodItems, row.methodItem));
        if (!row.ok) {
            notes.push_back("  " + name + ": stopped: " + row.message);
            // Stopped methods get a note but no table line, so from here on a line's place in the
            // table can differ from its index in rows; the '*' is therefore decided by the index.
            continue;
        }
        const auto& p = row.params;
        std::vector<std::string> line = {
            static_cast<int>(i) == comparison.best ? "*" : "",
            name,
            constantsText(p, separator),
            formatInteger(p.runs),
            number(p.mse, separator),
            number(p.mae, separator),
            number(p.mape, separator),
            number(row.criteria ? row.criteria->aicc : std::nullopt, separator),
            number(row.criteria ? std::optional<double>(row.criteria->bic) : std::nullopt, separator)};
        if (withBacktest) {
            const bool has = row.backtest && row.backtest->overall.count > 0;
            line.push_back(has ? number(row.backtest->overall.rmse, separator) : "-");
            if (!row.backtestMessage.empty())
                notes.push_back("  " + name + ": backtest stopped: " + row.backtestMessage);
        }
        cells.push_back(line);
    }
    std::string text = alignedRows(cells);
    if (comparison.cancelled) text += "Comparison cancelled\n";
    if (!notes.empty()) text += "Stopped:\n";
    for (const std::string& note : notes) text += note + "\n";
    return text;
}

}  // namespace karvo
