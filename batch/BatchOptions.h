#pragma once
// Command line of karvo-batch.

#include <optional>
#include <string>
#include <vector>

#include "batch/CompareRun.h"
#include "batch/TableRun.h"

namespace karvo::batch {

namespace exit_code {
inline constexpr int ok = 0;
inline constexpr int stopped = 1;  // the computation stopped, or a file could not be read or written
inline constexpr int usage = 2;
}  // namespace exit_code

struct BatchOptions {
    std::optional<std::string> settingsFile;
    /// SECTION.KEY=VALUE, applied in order: every --set and every option that
    /// stands for settings keys (--method, --alpha, ...), as they were given.
    std::vector<std::string> overrides;
    std::optional<std::string> reportFile;  // standard output when absent
    std::string dataFile;                   // "-" is standard input
    std::vector<std::string> dataFiles;     // every data file given (several with --report-dir)
    std::optional<std::string> reportDir;   // one report per data file in this folder
    bool rtf = false;                       // --report-dir writes rich text
    int jobs = 0;                           // series computed at once (0: every core)
    bool timing = false;                    // --timing: the time of "Run Computation" on stderr
    std::optional<std::string> plotFile;
    std::optional<std::pair<int, int>> plotSize;
    int jpegQuality = 100;
    bool plotAxes = false;         // --plot-axes
    TableRunOptions tableRun;      // --table and the results as data
    CompareRunOptions compareRun;  // --compare, --select, --backtest
    bool outputFormatGiven = false;
    bool help = false;
    bool version = false;
};

/// Parses argv[1..]; on a usage error returns nothing and sets `problem`.
std::optional<BatchOptions> parseArguments(const std::vector<std::string>& arguments,
                                           std::string& problem);

extern const char* const usageLine;

/// What --help prints after the usage line.
std::string helpText();

/// What --version prints.
std::string versionText();

}  // namespace karvo::batch
