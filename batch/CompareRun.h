#pragma once
// Choosing a method from the command line: --compare prints the comparison
// of every method, --select fits the best one and writes its report,
// --backtest gives the forecast errors on rolling origins.

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "core/Controls.h"
#include "output/ResultsWriter.h"
#include "pipeline/CompareMethods.h"

namespace karvo::batch {

struct CompareRunOptions {
    bool compare = false;
    std::optional<SelectBy> select;
    std::optional<BacktestPlan> backtest;  // with refit as --no-refit leaves it
    std::optional<output::Format> data;    // --compare as CSV or JSON

    bool any() const { return compare || select || backtest; }
};

/// --compare: the table on `out` (and the best method's backtest by lead
/// time). Returns the exit status.
int printComparison(const CompareRunOptions& options, const Controls& controls, std::string_view data,
                    std::ostream& out, std::ostream& err);

/// --select: the controls of the best method by the chosen measure, named on
/// `err`; nothing (and the reason on `err`) when no method could be ranked.
std::optional<Controls> selectMethod(const CompareRunOptions& options, const Controls& controls,
                                     std::string_view data, std::ostream& err);

}  // namespace karvo::batch
