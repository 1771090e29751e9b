#include "batch/Batch.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "batch/BatchOptions.h"
#include "batch/ManySeries.h"
#include "core/AtomicFile.h"
#include "core/NumberText.h"
#include "core/Settings.h"
#include "core/SettingsLocation.h"
#include "input/MethodSettings.h"
#include "pipeline/Computation.h"
#include "report/ReportDocument.h"

#if KARVO_WITH_IMAGES
#include "plot/qt/ImageCanvas.h"
#include "plot/qt/ImageFile.h"
#endif

namespace karvo::batch {

namespace {

bool readDataFile(const BatchOptions& options, std::istream& stdinStream, std::string& text,
                  std::string& reason) {
    if (options.dataFile == "-") {
        if (readAll(stdinStream, text)) return true;
        reason = "cannot read standard input";
        return false;
    }
    return readSeriesFile(options.dataFile, text, reason);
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
    if (options->help) {
        streams.out << usageLine << '\n' << helpText;
        return exit_code::ok;
    }

    decimalSeparator = systemDecimalSeparator();
    // The same settings file the desktop program would read at its start.
    IniFile ini = IniFile::load(options->settingsFile.value_or(
        locateSettings(programDir, userConfigDirectory()).readPath));
    if (options->settingsFile && !std::ifstream(*options->settingsFile)) {
        streams.err << "karvo-batch: cannot read settings file \"" << *options->settingsFile
                    << "\": " << std::strerror(errno) << '\n';
        return exit_code::stopped;
    }
    for (const std::string& assignment : options->overrides)
        if (!applyOverride(ini, assignment)) {
            streams.err << "karvo-batch: --set wants SECTION.KEY=VALUE, not \"" << assignment
                        << "\"\n" << usageLine;
            return exit_code::usage;
        }
    Settings settings = readSettings(ini, programDir);
    Controls controls = controlsFrom(settings);

    if (options->reportDir)
        return runManySeries(*options, controls, systemDecimalSeparator(), streams.err);

    std::string data;
    std::string reason;
    if (!readDataFile(*options, streams.in, data, reason)) {
        streams.err << "karvo-batch: " << reason << '\n';
        return exit_code::stopped;
    }

    Computation computation;
    prepareComputation(computation, controls);
    BatchHost host;

    std::unique_ptr<Canvas> canvas;
#if KARVO_WITH_IMAGES
    if (options->plotFile) {
        auto [width, height] = options->plotSize.value_or(std::pair{settings.plotWidth, settings.plotHeight});
        canvas = std::make_unique<ImageCanvas>(width, height);
    }
#else
    if (options->plotFile) {
        streams.err << "karvo-batch: this build cannot write plot images\n";
        return exit_code::usage;
    }
#endif

    const auto started = std::chrono::steady_clock::now();
    bool completed = computation.Execute(controls, data, host, canvas.get());
    if (options->timing)
        streams.err << "run_seconds " << secondsText(std::chrono::steady_clock::now() - started)
                    << " fit_seconds " << formatFixedPlain(computation.fitSeconds, 6, '.') << " runs "
                    << formatInteger(computation.state.runCount) << '\n';
    for (const std::string& message : host.messages) streams.err << message << '\n';
    if (!completed) {
        streams.err << host.stopMessage << '\n';
        return exit_code::stopped;
    }

    if (options->reportFile) {
        bool rich = endsWith(*options->reportFile, ".rtf");
        std::string contents = rich ? toRtf(computation.results) : toPlainText(computation.results);
        if (!writeFileAtomically(*options->reportFile, contents, reason)) {
            streams.err << "karvo-batch: cannot write report \"" << *options->reportFile << "\": " << reason << '\n';
            return exit_code::stopped;
        }
    } else {
        streams.out << toPlainText(computation.results) << '\n';
    }

#if KARVO_WITH_IMAGES
    if (options->plotFile) {
        auto& image = static_cast<ImageCanvas&>(*canvas).image();
        if (!savePlotImage(image, *options->plotFile, options->jpegQuality, reason)) {
            streams.err << "karvo-batch: cannot write plot \"" << *options->plotFile << "\": " << reason << '\n';
            return exit_code::stopped;
        }
    }
#endif
    return exit_code::ok;
}

}  // namespace karvo::batch
