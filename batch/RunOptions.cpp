// The options of a run as such: input, settings, report and plot, several
// series, and the program's own.

#include <CLI/CLI.hpp>

#include "batch/OptionGroup.h"
#include "core/NumberText.h"
#include "core/Settings.h"
#include "plot/PlotView.h"

namespace karvo::batch {

namespace {

// Used by both the check in `parseSize` and the message of --plot-size, which keeps the two in
// step.
constexpr int maxPlotSize = 30000;

// Splits at the first `x` or `X`, so `800x600` and `800X600` both give 800 and 600. Every kind of
// bad text gives the same empty result, and the caller words the one message for all of them.
std::optional<std::pair<int, int>> parseSize(const std::string& text) {
    auto x = text.find_first_of("xX");
    if (x == std::string::npos) return std::nullopt;
    auto width = parseWholeNumber(text.substr(0, x));
    auto height = parseWholeNumber(text.substr(x + 1));
    // The tests for a missing number come first, so the comparisons after them may dereference.
    // Both bounds are inclusive and hold for each side on its own: a width of 30000 passes, 30001
    // does not.
    if (!width || !height || *width < minPlotSize || *height < minPlotSize || *width > maxPlotSize ||
        *height > maxPlotSize)
        return std::nullopt;
    return std::pair{*width, *height};
}

/// A whole number from `low` to `high`, else the problem named after `option`.
int wholeIn(const std::string& text, int low, int high, const char* option) {
    // Both bounds are inclusive, and the message quotes the text as the user typed it. As --jobs
    // starts at 1, a zero in `options.jobs` is free to mean that no number was given, which is how
    // `runManySeries` reads it.
    auto value = parseWholeNumber(text);
    if (!value || *value < low || *value > high)
        throw UsageProblem(std::string(option) + " wants a whole number from " + std::to_string(low) +
                           " to " + std::to_string(high) + ", not \"" + text + "\"");
    return *value;
}

}  // namespace

void addInputOptions(CLI::App& parser, const std::string& title, BatchOptions& options) {
    parser
        .add_option_function<std::vector<std::string>>(
            "DATA_FILE",
            [&options](const std::vector<std::string>& files) {
                // Appended rather than assigned, so files from an earlier call of this callback
                // stay.
                options.dataFiles.insert(options.dataFiles.end(), files.begin(), files.end());
                // Taken from the whole list, not from `files`, so it remains the very first file
                // given.
                options.dataFile = options.dataFiles.front();
            },
            "the series, as typed into the data editor (\"-\": standard input)")
        ->group(title);
    // Only the path is kept here; this callback does not open the file.
    parser
        .add_option_function<std::string>(
            "--settings", [&options](const std::string& file) { options.settingsFile = file; },
            "settings file to read (default: the desktop program's, that is\n"
            "~/.config/KARVO/settings.ini once it exists, else settings.ini\n"
            "beside the program; missing keys take their defaults)")
        ->type_name("FILE")
        ->group(title);
}

// Runs after parsing, when it no longer matters in which order the options came. A table counts as
// input, so a table run passes with no data file; giving both is left to `checkTableOptions`.
// `a.txt b.txt` passes with --report-dir and is refused without it.
std::string checkInputOptions(const BatchOptions& options) {
    if (options.dataFiles.empty() && options.tableRun.tableFile.empty()) return "no data file given";
    if (!options.reportDir && options.dataFiles.size() > 1)
        return "only one data file can be given (several need --report-dir)";
    return {};
}

void addSettingsOptions(CLI::App& parser, const std::string& title, BatchOptions& options) {
    // `inOrder` is needed because method options write to the same settings: without it the order
    // between them and --set would be lost, and with it which one wins.
    inOrder(parser.add_option_function<std::string>(
                "--set",
                [&options](const std::string& assignment) {
                    // Checked while parsing, so a bad assignment stops the command here and
                    // `overrides` holds only accepted ones.
                    if (std::string problem = overrideProblem(assignment); !problem.empty())
                        throw UsageProblem("--set " + assignment + ": " + problem);
                    // A key given twice is kept twice, in order, so that the later one can win
                    // when they are applied.
                    options.overrides.push_back(assignment);
                },
                "override one key of the settings file, e.g.\n"
                "--set method_specification.optim_alpha=1; repeatable; it\n"
                "and the method options apply in the order given, a later\n"
                "one winning"))
        ->type_name("SECTION.KEY=VALUE")
        ->group(title);
}

// These callbacks only store what was given. Whether --report or --plot fits with --report-dir or
// --table is checked after parsing, since the other option may still follow on the command line.
void addReportOptions(CLI::App& parser, const std::string& title, BatchOptions& options) {
    parser
        .add_option_function<std::string>(
            "--report", [&options](const std::string& file) { options.reportFile = file; },
            "write the report to FILE: rich text when FILE ends in \".rtf\",\n"
            "plain text otherwise (default: plain text on standard output)")
        ->type_name("FILE")
        ->group(title);
    parser
        .add_option_function<std::string>(
            "--plot", [&options](const std::string& file) { options.plotFile = file; },
            "also draw the plot: JPEG when FILE ends in \".jpg\", PNG when it\n"
            "ends in \".png\", Windows bitmap otherwise")
        ->type_name("FILE")
        ->group(title);
    parser
        .add_option_function<std::string>(
            "--plot-size",
            [&options](const std::string& text) {
                // The result is stored before it is tested; a text such as `800by600` has no `x`,
                // leaves the optional empty and ends in the exception below.
                options.plotSize = parseSize(text);
                if (!options.plotSize)
                    throw UsageProblem("--plot-size wants WIDTHxHEIGHT in pixels from " +
                                       std::to_string(minPlotSize) + " to " +
                                       std::to_string(maxPlotSize) + ", for example 800x600");
            },
            "plot image size in pixels (default: the settings' plot width\n"
            "and height)")
        ->type_name("WxH")
        ->group(title);
    parser
        .add_option_function<std::string>(
            "--jpeg-quality",
            [&options](const std::string& text) {
                // The value is taken as text and parsed by `wholeIn`, so a bad one gets this
                // program's message. 0 and 101 are both refused.
                options.jpegQuality = wholeIn(text, 1, 100, "--jpeg-quality");
            },
            "JPEG quality 1..100 (default 100)")
        ->type_name("Q")
        ->group(title);
    parser
        .add_flag_callback(
            "--plot-axes", [&options] { options.plotAxes = true; },
            "with --plot: ticks and labels on both axes, a legend line and\n"
            "the series as title, the plot inset to make room for them")
        ->group(title);
    parser
        .add_flag_callback(
            "--timing", [&options] { options.timing = true; },
            "the time \"Run Computation\" took, on standard error:\n"
            "\"run_seconds S fit_seconds F runs R\", F the part spent\n"
            "choosing the constants and running the smoothing, R the\n"
            "engine runs; with --report-dir the whole batch:\n"
            "\"batch_seconds S series N\"")
        ->group(title);
}

void addManySeriesOptions(CLI::App& parser, const std::string& title, BatchOptions& options) {
    // Whether `reportDir` is set is what the checks go by: it permits several data files and rules
    // out --report and --plot.
    parser
        .add_option_function<std::string>(
            "--report-dir", [&options](const std::string& dir) { options.reportDir = dir; },
            "several series: run each DATA_FILE and write its report to\n"
            "DIR/NAME.txt (NAME: the file name without its extension),\n"
            "each exactly the report it would get alone; the files are\n"
            "computed in parallel")
        ->type_name("DIR")
        ->group(title);
    // The one flag picks both the extension in `reportFiles` and the contents in `runOne`, so the
    // two agree.
    parser
        .add_flag_callback(
            "--rtf", [&options] { options.rtf = true; },
            "with --report-dir: rich-text reports DIR/NAME.rtf")
        ->group(title);
    // The number is an upper limit, not a promise: `runManySeries` never starts more threads than
    // there are files, so --jobs 100 with 3 files runs 3.
    parser
        .add_option_function<std::string>(
            "--jobs",
            [&options](const std::string& text) { options.jobs = wholeIn(text, 1, 4096, "--jobs"); },
            "with --report-dir: series computed at once (default: one per\n"
            "core)")
        ->type_name("N")
        ->group(title);
}

// Without a report folder, --jobs is still accepted for a table, which is computed in parallel
// too, while --rtf is not. So `--jobs 4 --table t.csv` passes here and `--jobs 4 a.txt` does not.
// When both options are wrong, the message names --rtf.
std::string checkManySeriesOptions(const BatchOptions& options) {
    if (!options.reportDir) {
        if (options.rtf || (options.jobs && options.tableRun.tableFile.empty()))
            return std::string(options.rtf ? "--rtf" : "--jobs") + " needs --report-dir";
        return {};
    }
    if (options.reportFile || options.plotFile)
        return std::string(options.reportFile ? "--report" : "--plot") +
               " cannot be used with --report-dir";
    // In such a run each name is opened as a path, so "-" would be looked up as a file of that
    // name.
    for (const std::string& file : options.dataFiles)
        if (file == "-") return "--report-dir reads data files only, not standard input";
    return {};
}

// The callbacks are empty and the options parameter has no name because nothing is stored: the two
// flags are registered so that the parser knows them and lists them with their group.
void addProgramOptions(CLI::App& parser, const std::string& title, BatchOptions&) {
    // Both are answered before the other options are read.
    parser
        .add_flag_callback(
            "-h,--help", [] {}, "this text")
        ->group(title);
    parser
        .add_flag_callback(
            "--version", [] {}, "the program's version")
        ->group(title);
}

}  // namespace karvo::batch
