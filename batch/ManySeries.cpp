/*
 * Runs every data file of a batch through its own computation on a pool of threads and writes one
 * report for each. `runManySeries` settles the report names first, refuses any that clash with one
 * another or with an input, and only then creates the folder and starts the workers. The workers
 * share the controls and the report names, which they only read, an atomic counter that deals out
 * the files, and `ErrorLines`, which keeps their messages apart. A series that fails is named and
 * changes the exit status, but the others still run.
 */
#include "batch/ManySeries.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <set>
#include <thread>

#include "batch/InputFiles.h"
#include "core/AtomicFile.h"
#include "core/Cores.h"
#include "core/NumberText.h"
#include "input/MethodSettings.h"
#include "report/ReportDocument.h"

namespace karvo::batch {

namespace fs = std::filesystem;

// The sizes are compared first because their difference is unsigned: with a suffix longer than the
// text it would wrap, and `compare` would throw `out_of_range`.
bool endsWith(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// `reason` is filled by `readEditorFile` and then wrapped, so the final message holds both the
// path and the system's own words.
bool readSeriesFile(const std::string& path, SeriesText& text, std::string& reason) {
    if (readEditorFile(path, text, reason)) return true;
    reason = "cannot read data file \"" + path + "\": " + reason;
    return false;
}

// Works on a copy, so `settings` keeps its controls as they were before `prepareControls` changed
// them.
Controls controlsFrom(const Settings& settings) {
    Controls controls = settings.controls;
    prepareControls(controls);
    return controls;
}

// The point is passed in rather than taken from `decimalSeparator`, so the timing line reads the
// same whatever separator the run uses.
std::string secondsText(std::chrono::steady_clock::duration elapsed) {
    return formatFixedPlain(std::chrono::duration<double>(elapsed).count(), 6, '.');
}

// The result has one report for each data file at the same index, which the workers rely on when
// they pair them. Folders of the data files are dropped, so `a/x.csv` and `b/x.dat` both become
// `x.txt` in `dir` and count as a clash.
std::vector<std::string> reportFiles(const std::string& dir, const std::vector<std::string>& dataFiles,
                                     bool rtf, std::string& problem) {
    std::vector<std::string> reports;
    std::set<std::string> taken;
    for (const std::string& data : dataFiles) {
        fs::path name = fs::path(data).filename();
        std::string stem = name.stem().string();
        if (stem.empty()) stem = name.string();
        std::string report = (fs::path(dir) / (stem + (rtf ? ".rtf" : ".txt"))).string();
        // `insert` reports false for a name already taken. The names gathered so far are then
        // dropped, as the caller takes an empty list for failure.
        if (!taken.insert(report).second) {
            problem = "two data files would write the same report \"" + report + "\"";
            return {};
        }
        reports.push_back(std::move(report));
    }
    return reports;
}

namespace {

/// Lines for standard error as each series ends, whole lines at a time.
class ErrorLines {
public:
    explicit ErrorLines(std::ostream& err) : err_(err) {}
    void write(const std::vector<std::string>& lines) {
        // The lock covers the whole group and the flush, so lines of two series never mix.
        std::lock_guard lock(mutex_);
        for (const std::string& line : lines) err_ << line << '\n';
        err_.flush();
    }

private:
    std::mutex mutex_;
    std::ostream& err_;
};

/// What one series left for standard error, and whether it failed.
struct SeriesOutcome {
    // Kept apart from `lines`, since a series that completes may still leave messages.
    bool failed = false;
    std::vector<std::string> lines;
};

// Expected failures come back in the outcome; exceptions pass through to the worker loop. The
// report is written only after the computation completes, so a series that stops leaves an earlier
// report of the same name untouched.
SeriesOutcome runOne(const std::string& dataFile, const std::string& reportFile,
                     const Controls& controls, bool rtf, int searchThreads) {
    SeriesOutcome outcome;
    auto fail = [&](const std::string& text) {
        outcome.failed = true;
        outcome.lines.push_back(dataFile + ": " + text);
    };
    SeriesText data;
    std::string reason;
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

/// A report that would replace one of the inputs, named; empty when none does.
std::string reportOverInput(const std::vector<std::string>& reports,
                            const std::vector<std::string>& inputs) {
    // `inputAt` compares device and inode, so a report path that is a link to an input is caught
    // too. A report that does not exist yet matches nothing.
    for (const std::string& report : reports)
        if (std::string input = inputAt(report, inputs); !input.empty())
            return "report \"" + report + "\" would replace the input \"" + input + "\"";
    return {};
}

}  // namespace

// `options.reportDir` must be set, as it is dereferenced without a test.
int runManySeries(const BatchOptions& options, const Controls& controls, char separator,
                  const std::vector<std::string>& inputs, std::ostream& err) {
    const auto started = std::chrono::steady_clock::now();
    std::string problem;
    const std::vector<std::string> reports =
        reportFiles(*options.reportDir, options.dataFiles, options.rtf, problem);
    // The order matters: when `reports` is empty the second test is skipped and `problem` keeps
    // the text from `reportFiles`.
    if (reports.empty() || !(problem = reportOverInput(reports, inputs)).empty()) {
        err << "karvo-batch: " << problem << '\n';
        return exit_code::usage;
    }
    std::error_code failed;
    // The return value is not used because it is also false when the folder already exists; the
    // error code and `is_directory` decide instead.
    fs::create_directories(*options.reportDir, failed);
    if (failed || !fs::is_directory(*options.reportDir)) {
        err << "karvo-batch: cannot create report folder \"" << *options.reportDir
            << "\": " << (failed ? failed.message() : "not a folder") << '\n';
        return exit_code::stopped;
    }
    removeStaleTemporaries(*options.reportDir);  // left by an earlier run that was killed

    const int count = static_cast<int>(options.dataFiles.size());
    const int cores = usableCores();
    // `clamp` needs `count` to be at least 1, which holds because `reports` is not empty. With 16
    // cores, 3 files and no --jobs this gives 3 threads and 16 / 3 = 5 search threads each; with
    // --jobs 8 on 4 cores and 10 files it gives 8 threads, and 4 / 8 = 0 is raised to 1.
    const int threads = std::clamp(options.jobs ? options.jobs : cores, 1, count);
    // Cores the series leave free go to the searches of the constants.
    const int searchThreads = std::max(1, cores / threads);

    ErrorLines errorLines(err);
    std::atomic<bool> anyFailed{false};
    // Each increment hands one index to one worker, so no file is run twice and a worker that
    // finishes early takes the next.
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i = next++; i < count; i = next++) {
            decimalSeparator = separator;  // as a fresh command finds it
            const auto k = static_cast<std::size_t>(i);
            SeriesOutcome outcome;
            // An exception that left a thread's function would end the whole program, so it
            // becomes a failure of this one series.
            try {
                outcome = runOne(options.dataFiles[k], reports[k], controls, options.rtf, searchThreads);
            } catch (const std::exception& e) {  // memory, most likely
                outcome = {true, {options.dataFiles[k] + ": " + e.what()}};
            }
            // Said when it happens, so a run cut short has named what already failed.
            errorLines.write(outcome.lines);
            if (outcome.failed) anyFailed = true;
        }
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread is a worker as well; with one thread no other is
    // created.
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    // The workers use this function's locals by reference, so all must end before it returns and
    // before `anyFailed` is read for the status.
    for (std::thread& t : pool) t.join();

    if (options.timing)
        err << "batch_seconds " << secondsText(std::chrono::steady_clock::now() - started) << " series "
            << formatInteger(count) << '\n';
    return anyFailed ? exit_code::stopped : exit_code::ok;
}

}  // namespace karvo::batch
