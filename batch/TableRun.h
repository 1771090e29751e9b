#pragma once
// Every series of a table in one call: read in long format, computed in
// parallel (each exactly as it would be alone), written as results tables
// and, when asked, as one report per series. Streamed: only the series being
// read or computed are held, a bounded number at a time.

#include <iosfwd>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/Controls.h"
#include "output/ResultsWriter.h"
#include "table/LongTable.h"

namespace karvo::batch {

struct TableRunOptions {
    std::string tableFile;  // "-": standard input
    table::TableOptions table;
    std::optional<std::string> output;  // results file, "-" standard output
    output::Format format = output::Format::csv;
    std::vector<double> levels = {80, 95};
    std::vector<std::string> at;        // forecast times: numbers or dates
    std::optional<std::string> atFile;  // the file they were read from, an input too
    bool fitted = false;
    bool forecastsOnly = false;
    std::optional<std::string> reportDir;  // DIR/<series id>.txt or .rtf
    bool rtf = false;
    std::optional<std::string> plotDir;  // DIR/<series id>.png, with axes
    std::pair<int, int> plotSize{640, 400};
    int jobs = 0;                     // 0: every core
    std::vector<std::string> inputs;  // files no report or plot may replace
};

/// The output format named by a file name: json for ".json", else csv.
output::Format formatOfFile(const std::string& path);

/// A file name for a series' report from its id: characters other than
/// letters, digits, '-', '_' and '.' become '_', and the name never starts
/// with '.', so an id cannot name a path outside the folder.
std::string reportName(const std::string& id);

/// reportName(id), made unique among the names in `used` (which it joins)
/// with "~2", "~3", ...
std::string uniqueName(const std::string& id, std::set<std::string>& used);

/// Runs the table; problems of single series go to `err` and into the
/// status of their results. Returns the exit status (1 when any series or
/// the table stopped).
int runTable(const TableRunOptions& options, const Controls& controls, std::istream& in,
             std::ostream& out, std::ostream& err);

}  // namespace karvo::batch
