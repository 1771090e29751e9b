/*
 * Defines the options for comparing and choosing methods, refuses combinations that do not fit
 * together, and carries out the two kinds of run. The callbacks fill CompareRunOptions,
 * checkCompareOptions examines it once parsing is over, and then printComparison or selectMethod
 * passes it to compareMethods. Both runs rely on that check: a plan has a positive horizon by
 * then, and ranking by backtest comes with a plan. Failures and warnings go to err, which leaves
 * out for the table or the data.
 */
#include "batch/CompareRun.h"

#include <ostream>

#include <CLI/CLI.hpp>

#include "batch/ComparisonOutput.h"
#include "batch/OptionGroup.h"
#include "core/Lists.h"
#include "core/NumberText.h"

namespace karvo::batch {

namespace {

// The default branch covers aicc, the same measure compareOptions falls back to.
const char* measureName(SelectBy by) {
    switch (by) {
    case SelectBy::bic: return "BIC";
    case SelectBy::backtest: return "backtest RMSE";
    default: return "AICc";
    }
}

CompareOptions compareOptions(const CompareRunOptions& options) {
    CompareOptions c;
    c.by = options.select.value_or(SelectBy::aicc);
    c.backtest = options.backtest;
    return c;
}

}  // namespace

void addCompareOptions(CLI::App& parser, const std::string& title, BatchOptions& options) {
    parser
        .add_flag_callback(
            "--compare", [&options] { options.compareRun.compare = true; },
            "fit every method (its smoothing constants optimised by the\n"
            "criterion of the settings) and print a table of them instead of\n"
            "the report: constants, runs, MSE, MAE, MAPE, AICc, BIC and, with\n"
            "--backtest, the backtest RMSE; the best (by --select, default\n"
            "AICc) marked *; with --output-format csv|json as data on\n"
            "standard output")
        ->group(title);
    parser
        .add_option_function<std::string>(
            "--select",
            [&options](const std::string& text) {
                // The match is exact, case included, unlike the method names of the fit options,
                // which may be typed in capitals.
                if (text == "aicc")
                    options.compareRun.select = SelectBy::aicc;
                else if (text == "bic")
                    options.compareRun.select = SelectBy::bic;
                else if (text == "backtest")
                    options.compareRun.select = SelectBy::backtest;
                else
                    throw UsageProblem("--select wants aicc, bic or backtest, not \"" + text + "\"");
            },
            "fit the best method by this measure and write its report\n"
            "(\"backtest\" needs --backtest); with --compare, what marks the\n"
            "best row")
        ->type_name("aicc|bic|backtest")
        ->group(title);
    parser
        .add_option_function<std::string>(
            "--backtest",
            [&options](const std::string& text) {
                const BacktestPlanText parsed = parseBacktestPlan(text);
                if (!parsed.plan) throw UsageProblem("--backtest: " + parsed.error);
                // The new plan replaces the old one whole, so its refit value is saved first and
                // put back. If --no-refit was handled earlier, a plan with refit false is already
                // there and the false survives; with no plan yet, refit becomes true.
                const bool refit = !options.compareRun.backtest || options.compareRun.backtest->refit;
                options.compareRun.backtest = parsed.plan;
                options.compareRun.backtest->refit = refit;
            },
            "forecast errors on rolling origins, in time units: origins at\n"
            "the end of the series minus 1..WINDOWS (default 3) times STEP\n"
            "(default HORIZON); at each the method is fitted on the\n"
            "observations up to it and forecasts those within HORIZON after\n"
            "it; MAE, RMSE and MAPE by lead time and overall, printed after\n"
            "the report")
        ->type_name("HORIZON[,WINDOWS[,STEP]]")
        ->group(title);
    parser
        .add_flag_callback(
            "--no-refit",
            [&options] {
                // Makes a plan just to hold the flag when --backtest has not been handled. If no
                // horizon follows, checkCompareOptions recognises the plan by its horizon not
                // being above zero.
                if (!options.compareRun.backtest) options.compareRun.backtest = BacktestPlan{};
                options.compareRun.backtest->refit = false;
            },
            "with --backtest: keep the constants of the fit on the whole\n"
            "series at every origin")
        ->group(title);
}

// Returns the first objection, or an empty string. The horizon test comes first because a plan
// made by --no-refit alone would otherwise pass for a real backtest in the tests below it.
std::string checkCompareOptions(const BatchOptions& options) {
    const CompareRunOptions& c = options.compareRun;
    if (c.backtest && !(c.backtest->horizon > 0)) return "--no-refit needs --backtest";
    // An absent select is unequal to any measure, so a run without --select passes here.
    if (c.select == SelectBy::backtest && !c.backtest) return "--select backtest needs --backtest";
    // The message names one option from each side, --compare before --select before --backtest,
    // and --report-dir before --table. For example, "--compare --select bic --table f" is answered
    // with "--compare cannot be used with --table".
    if (c.any() && (options.reportDir || !options.tableRun.tableFile.empty()))
        return std::string(c.compare  ? "--compare"
                           : c.select ? "--select"
                                      : "--backtest") +
               " cannot be used with " + (options.reportDir ? "--report-dir" : "--table");
    // Only --compare is barred from these files, since --select still ends in an ordinary report.
    if (c.compare && (options.reportFile || options.plotFile))
        return std::string("--compare prints a table, not ") +
               (options.reportFile ? "--report" : "--plot");
    return {};
}

namespace {

// Without a plan there is nothing to warn of, and the early return also guards the dereference of
// options.backtest.
void warnOfEmptyBacktest(const Comparison& comparison, const CompareRunOptions& options,
                         std::ostream& err) {
    if (!options.backtest) return;
    if (std::string warning = emptyBacktestWarning(comparison, *options.backtest); !warning.empty())
        err << "karvo-batch: " << warning << '\n';
}

}  // namespace

int printComparison(const CompareRunOptions& options, const Controls& controls, std::string_view data,
                    std::ostream& out, std::ostream& err) {
    const Comparison comparison = compareMethods(controls, data, compareOptions(options));
    if (!comparison.ok) {
        err << comparison.message << ". Process stopped.\n";
        return exit_code::stopped;
    }
    warnOfEmptyBacktest(comparison, options, err);
    // Returns before the table and the "Best by" lines, so that out holds nothing but CSV or JSON.
    if (options.data) {
        out << comparisonData(comparison, *options.data);
        return exit_code::ok;
    }
    // Numbers as the report writes them.
    const char separator = separatorOf(controls.ResultsDecSep);
    out << comparisonTable(comparison, separator);
    // A negative index means that no method could be ranked. The table is then printed alone and
    // the status is still ok, whereas selectMethod treats the same case as a failure.
    if (comparison.best >= 0) {
        const MethodComparison& best = comparison.rows[static_cast<std::size_t>(comparison.best)];
        out << "\nBest by " << measureName(comparison.by) << ": "
            << itemText(methodItems, best.methodItem) << '\n';
        // The plan is read without a test of its own, which relies on a row having a backtest
        // result only when compareMethods was given a plan.
        if (best.backtest) out << '\n' << backtestTable(*best.backtest, *options.backtest, separator);
    }
    return exit_code::ok;
}

// Ranks the methods and hands back just the controls for the winner, not its fitted results. The
// choice is announced on err so that it does not mix with the report.
std::optional<Controls> selectMethod(const CompareRunOptions& options, const Controls& controls,
                                     std::string_view data, std::ostream& err) {
    const Comparison comparison = compareMethods(controls, data, compareOptions(options));
    if (!comparison.ok) {
        err << comparison.message << ". Process stopped.\n";
        return std::nullopt;
    }
    warnOfEmptyBacktest(comparison, options, err);
    if (comparison.best < 0) {
        err << "karvo-batch: no method could be ranked by " << measureName(comparison.by) << '\n';
        return std::nullopt;
    }
    const MethodComparison& best = comparison.rows[static_cast<std::size_t>(comparison.best)];
    // selectionValue is dereferenced directly: a row that was ranked best must have a value for
    // the measure it was ranked by.
    err << "selected by " << measureName(comparison.by) << ": " << itemText(methodItems, best.methodItem)
        << " ("
        << formatGeneral(*selectionValue(best, comparison.by), 6, separatorOf(controls.ResultsDecSep))
        << ")\n";
    return comparisonControls(controls, best.methodItem);
}

}  // namespace karvo::batch
