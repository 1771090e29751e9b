/*
 * Takes one command line from parsing to exit code. Settings come from a file, then the overrides,
 * and become the Controls that the runs share. The command then goes to a table run, a run of many
 * series, a comparison, or a single series. The single run keeps one Computation through fit,
 * report, backtest and plot, in that order, because the later steps read what the fit left in it.
 * Results go to the output stream or to files, and diagnostics to the error stream.
 */
#include "batch/Batch.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <span>
#include <sstream>

#include "batch/BatchOptions.h"
#include "batch/CompareRun.h"
#include "batch/InputFiles.h"
#include "batch/ManySeries.h"
#include "core/AtomicFile.h"
#include "core/Lists.h"
#include "core/NumberText.h"
#include "core/Settings.h"
#include "core/SettingsLocation.h"
#include "input/EditorText.h"
#include "input/MethodSettings.h"
#include "pipeline/Computation.h"
#include "report/ReportDocument.h"

#if KARVO_WITH_IMAGES
#include "batch/AxesPlot.h"
#include "plot/qt/ImageCanvas.h"
#include "plot/qt/ImageFile.h"
#endif

namespace karvo::batch {

namespace {

// The name "-" selects the stream; any other name is opened as a file, whose failure reason is
// passed on unchanged.
bool readDataFile(const BatchOptions& options, std::istream& stdinStream, SeriesText& text,
                  std::string& reason) {
    if (options.dataFile != "-") return readSeriesFile(options.dataFile, text, reason);
    if (std::string bytes; readInputStream(stdinStream, bytes, reason)) {
        // Converts the bytes in place, so it has to come before they are moved into the series
        // text.
        toEditorText(bytes);
        text.hold(std::move(bytes));
        return true;
    }
    reason = "cannot read standard input: " + reason;
    return false;
}

/// The settings file given, which must be readable, or the one beside the
/// program, which may be missing (every key then takes its default).
bool loadSettings(const BatchOptions& options, const std::string& defaultFile, IniFile& ini,
                  std::string& problem) {
    // value_or returns a new string, which this const reference keeps alive until the function
    // ends.
    const std::string& file = options.settingsFile.value_or(defaultFile);
    std::string text, reason;
    bool missing = false;
    if (readInputFile(file, text, reason, &missing)) {
        ini = IniFile::parse(text);
        return true;
    }
    // Only a missing default file passes, and ini is then left as the caller gave it. A settings
    // file named by the user must exist, and a default file that exists but cannot be read is
    // still an error.
    if (missing && !options.settingsFile) return true;
    problem = "cannot read settings file \"" + file + "\": " + reason;
    return false;
}

// Compares resolved paths, so two spellings that reach one existing file through a link count as
// the same. The weak form also accepts a file that does not exist yet, as an output often does
// not.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code failed;
    return std::filesystem::weakly_canonical(a, failed) == std::filesystem::weakly_canonical(b, failed);
}

/// An output that would replace an input is refused before anything is written.
std::string outputOverInput(const BatchOptions& options, const std::vector<std::string>& inputs) {
    // Returns the text of the first conflict, or an empty string when there is none. The report is
    // checked before the plot, so its message wins when both collide.
    for (const auto& [what, output] :
         {std::pair{"report", options.reportFile}, std::pair{"plot", options.plotFile}})
        if (output)
            if (std::string input = inputAt(*output, inputs); !input.empty()) {
                // The caller lists standard input under this device path; the message gives it the
                // name the user knows.
                if (input == "/dev/stdin") input = "standard input";
                return std::string(what) + " \"" + *output + "\" would replace the input \"" + input +
                       "\"";
            }
    // Two outputs on one path would leave only the one written last.
    if (options.reportFile && options.plotFile && sameFile(*options.reportFile, *options.plotFile))
        return "--report and --plot name the same file \"" + *options.plotFile + "\"";
    return {};
}

// "out/r.txt" gives "out". A bare "r.txt" has an empty parent path, which becomes "." for the
// current folder.
std::string folderOf(const std::string& file) {
    const std::string folder = std::filesystem::path(file).parent_path().string();
    return folder.empty() ? "." : folder;
}

/// The table run with the several-series options it shares.
int runTableCommand(const BatchOptions& options, const Controls& controls,
                    std::vector<std::string> inputs, BatchStreams streams) {
    TableRunOptions run = options.tableRun;
    run.reportDir = options.reportDir;
    run.rtf = options.rtf;
    run.jobs = options.jobs;
    if (options.plotSize) run.plotSize = *options.plotSize;
    // An explicit format wins; otherwise the name of the results file decides.
    if (run.output && !options.outputFormatGiven) run.format = formatOfFile(*run.output);
    // The table and the optional second file are read too, so they join the inputs before the
    // results are checked against them.
    inputs.push_back(run.tableFile);
    if (run.atFile) inputs.push_back(*run.atFile);
    run.inputs = inputs;
    // The name "-" is no file to protect against. For a real name, the writer lists the files it
    // would produce with these options, and one match with an input stops the run before it
    // starts.
    if (run.output && *run.output != "-")
        for (const std::string& file :
             output::ResultsWriter({run.format, {}, run.fitted, run.forecastsOnly}).files(*run.output))
            if (std::string input = inputAt(file, inputs); !input.empty()) {
                streams.err << "karvo-batch: the results \"" << file << "\" would replace the input \""
                            << input << "\"\n";
                return exit_code::usage;
            }
    return runTable(run, controls, streams.in, streams.out, streams.err);
}

/// The backtest of the method just fitted, after its report.
bool printBacktest(const BacktestPlan& plan, const Controls& controls, const ComputationState& fitted,
                   BatchStreams streams) {
    const auto n = static_cast<std::size_t>(fitted.obsCount);
    // The fitted arrays keep their first observation at index 1, so the spans skip element 0: with
    // 3 observations they cover indexes 1 to 3.
    const std::span<const double> times(fitted.times.data() + 1, n), values(fitted.values.data() + 1, n);
    try {
        const BacktestResult result =
            backtest(controls, times, values, plan, {fitted.alpha, fitted.gamma, fitted.delta});
        // A warning does not stop the backtest; the table is still printed.
        if (std::string warning = emptyBacktestWarning(result, plan); !warning.empty())
            streams.err << "karvo-batch: " << warning << '\n';
        streams.out << '\n' << backtestTable(result, plan, separatorOf(controls.ResultsDecSep));
        return true;
    } catch (const std::exception& e) {
        // An exception ends here as a message and a false result, which the caller turns into its
        // exit code. The report is already out by then.
        streams.err << "karvo-batch: the backtest stopped: " << e.what() << '\n';
        return false;
    }
}

}  // namespace

int runBatch(const std::vector<std::string>& arguments, const std::string& programDir,
             BatchStreams streams) {
    std::string problem;
    auto options = parseArguments(arguments, problem);
    if (!options) {
        streams.err << "karvo-batch: " << problem << '\n' << usageLine;
        return exit_code::usage;
    }
    // Help and version are answered before settings or data are read, so they work even when those
    // files are broken.
    if (options->help) {
        streams.out << usageLine << '\n' << helpText();
        return exit_code::ok;
    }
    if (options->version) {
        streams.out << versionText();
        return exit_code::ok;
    }

    decimalSeparator = systemDecimalSeparator();
    // The same settings file the desktop program would read at its start.
    const std::string defaultSettings = locateSettings(programDir, userConfigDirectory()).readPath;
    IniFile ini;
    if (!loadSettings(*options, defaultSettings, ini, problem)) {
        streams.err << "karvo-batch: " << problem << '\n';
        return exit_code::stopped;
    }
    // Overrides change the parsed keys before readSettings converts them, so they win over the
    // file and go through the same conversion.
    for (const std::string& assignment : options->overrides)
        applyOverride(ini, assignment);  // checked when parsed
    Settings settings = readSettings(ini, programDir);
    Controls controls = controlsFrom(settings);

    // Collects what the run reads, for the checks that keep outputs off inputs. The default
    // settings file is listed even if it turned out to be missing.
    std::vector<std::string> inputs = options->dataFiles;
    inputs.push_back(options->settingsFile.value_or(defaultSettings));
    if (options->dataFile == "-") inputs.push_back("/dev/stdin");  // a file given as standard input
    // The table run comes first, then the report folder; the rest of the function serves the other
    // commands.
    if (!options->tableRun.tableFile.empty())
        return runTableCommand(*options, controls, inputs, streams);
    if (options->reportDir)
        return runManySeries(*options, controls, systemDecimalSeparator(), inputs, streams.err);
    // Has to stay ahead of the removal of temporaries and of every write below.
    if (problem = outputOverInput(*options, inputs); !problem.empty()) {
        streams.err << "karvo-batch: " << problem << '\n';
        return exit_code::usage;
    }

    // Temporaries that an earlier run left when it was killed.
    for (const auto& output : {options->reportFile, options->plotFile})
        if (output) removeStaleTemporaries(folderOf(*output));

    SeriesText data;
    std::string reason;
    if (!readDataFile(*options, streams.in, data, reason)) {
        streams.err << "karvo-batch: " << reason << '\n';
        return exit_code::stopped;
    }

    CompareRunOptions choice = options->compareRun;
    // The format option is stored with the table run's options, but a comparison or selection uses
    // it as well.
    if (options->outputFormatGiven) choice.data = options->tableRun.format;
    // A comparison ends the command here, without the report, backtest or plot of a single run.
    if (choice.compare) return printComparison(choice, controls, data, streams.out, streams.err);
    if (choice.select) {
        const std::optional<Controls> selected = selectMethod(choice, controls, data, streams.err);
        if (!selected) return exit_code::stopped;
        // The selected method replaces the controls, so the fit, the backtest and the plot below
        // all use it.
        controls = *selected;
    }

    Computation computation;
    prepareComputation(computation, controls);
    BatchHost host;

#if !KARVO_WITH_IMAGES
    // Refused before the fit, so no report is written for a command that cannot be completed.
    if (options->plotFile) {
        streams.err << "karvo-batch: this build cannot write plot images\n";
        return exit_code::usage;
    }
#endif

    const auto started = std::chrono::steady_clock::now();
    bool completed = computation.Execute(controls, data, host, nullptr);
    // Printed even when the run stopped. The first figure is the time around Execute, without
    // reading the data or preparing the computation.
    if (options->timing)
        streams.err << "run_seconds " << secondsText(std::chrono::steady_clock::now() - started)
                    << " fit_seconds " << formatFixedPlain(computation.fitSeconds, 6, '.') << " runs "
                    << formatInteger(computation.state.runCount) << '\n';
    // Messages come out for completed and stopped runs alike, ahead of the stop message.
    for (const std::string& message : host.messages) streams.err << message << '\n';
    if (!completed) {
        streams.err << host.stopMessage << '\n';
        return exit_code::stopped;
    }

    if (options->reportFile) {
        // "r.rtf" gets rich text; a name with another ending gets plain text.
        bool rich = endsWith(*options->reportFile, ".rtf");
        std::string contents = rich ? toRtf(computation.results) : toPlainText(computation.results);
        if (!writeFileAtomically(*options->reportFile, contents, reason)) {
            streams.err << "karvo-batch: cannot write report \"" << *options->reportFile
                        << "\": " << reason << '\n';
            return exit_code::stopped;
        }
    } else {
        streams.out << toPlainText(computation.results) << '\n';
    }
    // Follows the report because its table continues that output. A failed backtest ends the
    // command before the plot is drawn.
    if (choice.backtest && !printBacktest(*choice.backtest, controls, computation.state, streams))
        return exit_code::stopped;

#if KARVO_WITH_IMAGES
    // The plot comes after the report is out, so a plot that faults costs only itself.
    if (options->plotFile) {
        // A size from the command line wins over the one in the settings.
        auto [width, height] =
            options->plotSize.value_or(std::pair{settings.plotWidth, settings.plotHeight});
        ImageCanvas canvas(width, height);
        // A host of its own keeps the plot's stop message apart from those of the fit.
        BatchHost plotHost;
        std::optional<QImage> withAxes;
        if (options->plotAxes) {
            // The title is the file name without folder and last extension: "data/sales.csv" gives
            // "sales".
            const std::string title = options->dataFile == "-"
                                          ? "standard input"
                                          : std::filesystem::path(options->dataFile).stem().string();
            withAxes = plotWithAxes(computation, controls, width, height, title, plotHost.stopMessage);
        }
        // With axes the drawing is already done and only its result is tested; without them
        // APlotExecute draws on the canvas right here, inside the condition.
        if (options->plotAxes ? !withAxes : !computation.APlotExecute(controls, plotHost, &canvas)) {
            streams.err << "karvo-batch: cannot draw plot \"" << *options->plotFile
                        << "\": " << plotHost.stopMessage << '\n';
            return exit_code::stopped;
        }
        // The canvas stays unused when the image with axes exists.
        if (!savePlotImage(withAxes ? *withAxes : canvas.image(), *options->plotFile,
                           options->jpegQuality, reason)) {
            streams.err << "karvo-batch: cannot write plot \"" << *options->plotFile << "\": " << reason
                        << '\n';
            return exit_code::stopped;
        }
    }
#endif
    return exit_code::ok;
}

}  // namespace karvo::batch
