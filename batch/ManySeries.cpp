#include "batch/ManySeries.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <thread>

#include "core/AtomicFile.h"
#include "core/Cores.h"
#include "core/NumberText.h"
#include "input/MethodSettings.h"
#include "report/ReportDocument.h"

namespace karvo::batch {

namespace fs = std::filesystem;

bool endsWith(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool readAll(std::istream& in, std::string& text) {
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = std::move(buffer).str();
    return !in.bad();
}

bool readSeriesFile(const std::string& path, std::string& text, std::string& reason) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        reason = "cannot read data file \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    if (readAll(file, text)) return true;
    reason = "cannot read data file \"" + path + "\"";
    return false;
}

Controls controlsFrom(const Settings& settings) {
    Controls controls = settings.controls;
    applyMethodControlStates(controls, methodControlStates(controls, 0));
    return controls;
}

void prepareComputation(Computation& computation, const Controls& controls) {
    computation.state.methodCode = methodControlStates(controls, 0).methodCode;
    computation.state.resultDigits = static_cast<std::uint8_t>(controls.digits);
}

std::string secondsText(std::chrono::steady_clock::duration elapsed) {
    return formatFixedPlain(std::chrono::duration<double>(elapsed).count(), 6, '.');
}

std::vector<std::string> reportFiles(const std::string& dir, const std::vector<std::string>& dataFiles,
                                     bool rtf, std::string& problem) {
    std::vector<std::string> reports;
    std::set<std::string> taken;
    for (const std::string& data : dataFiles) {
        fs::path name = fs::path(data).filename();
        std::string stem = name.stem().string();
        if (stem.empty()) stem = name.string();
        std::string report = (fs::path(dir) / (stem + (rtf ? ".rtf" : ".txt"))).string();
        if (!taken.insert(report).second) {
            problem = "two data files would write the same report \"" + report + "\"";
            return {};
        }
        reports.push_back(std::move(report));
    }
    return reports;
}

namespace {

/// What one series left for standard error, and whether it failed.
struct SeriesOutcome {
    bool failed = false;
    std::vector<std::string> lines;
};

SeriesOutcome runOne(const std::string& dataFile, const std::string& reportFile, const Controls& controls,
                     bool rtf, int searchThreads) {
    SeriesOutcome outcome;
    auto fail = [&](const std::string& text) {
        outcome.failed = true;
        outcome.lines.push_back(dataFile + ": " + text);
    };
    std::string data, reason;
    if (!readSeriesFile(dataFile, data, reason)) {
        fail(reason);
        return outcome;
    }
    Computation computation;
    prepareComputation(computation, controls);
    computation.searchThreads = searchThreads;
    BatchHost host;
    const bool completed = computation.Execute(controls, data, host, nullptr);
    for (const std::string& message : host.messages) outcome.lines.push_back(dataFile + ": " + message);
    if (!completed) {
        fail(host.stopMessage);
        return outcome;
    }
    const std::string contents = rtf ? toRtf(computation.results) : toPlainText(computation.results);
    if (!writeFileAtomically(reportFile, contents, reason))
        fail("cannot write report \"" + reportFile + "\": " + reason);
    return outcome;
}

}  // namespace

int runManySeries(const BatchOptions& options, const Controls& controls, char separator, std::ostream& err) {
    const auto started = std::chrono::steady_clock::now();
    std::string problem;
    const std::vector<std::string> reports = reportFiles(*options.reportDir, options.dataFiles, options.rtf, problem);
    if (reports.empty()) {
        err << "karvo-batch: " << problem << '\n';
        return exit_code::usage;
    }
    std::error_code failed;
    fs::create_directories(*options.reportDir, failed);
    if (failed || !fs::is_directory(*options.reportDir)) {
        err << "karvo-batch: cannot create report folder \"" << *options.reportDir
            << "\": " << (failed ? failed.message() : "not a folder") << '\n';
        return exit_code::stopped;
    }

    const int count = static_cast<int>(options.dataFiles.size());
    const int cores = usableCores();
    const int threads = std::clamp(options.jobs ? options.jobs : cores, 1, count);
    // Cores the series leave free go to the searches of the constants.
    const int searchThreads = std::max(1, cores / threads);

    std::vector<SeriesOutcome> outcomes(static_cast<std::size_t>(count));
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i = next++; i < count; i = next++) {
            decimalSeparator = separator;   // as a fresh command finds it
            const auto k = static_cast<std::size_t>(i);
            try {
                outcomes[k] = runOne(options.dataFiles[k], reports[k], controls, options.rtf, searchThreads);
            } catch (const std::exception& e) {   // memory, most likely
                outcomes[k] = {true, {options.dataFiles[k] + ": " + e.what()}};
            }
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();

    bool anyFailed = false;
    for (const SeriesOutcome& outcome : outcomes) {
        for (const std::string& line : outcome.lines) err << line << '\n';
        anyFailed = anyFailed || outcome.failed;
    }
    if (options.timing)
        err << "batch_seconds " << secondsText(std::chrono::steady_clock::now() - started) << " series "
            << formatInteger(count) << '\n';
    return anyFailed ? exit_code::stopped : exit_code::ok;
}

}  // namespace karvo::batch
