#include "batch/TableRun.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "batch/BatchOptions.h"
#include "batch/InputFiles.h"
#include "batch/ManySeries.h"
#include "core/AtomicFile.h"
#include "core/Cores.h"
#include "core/NumberText.h"
#include "report/ReportDocument.h"

#if KARVO_WITH_IMAGES
#include "batch/AxesPlot.h"
#include "plot/qt/ImageFile.h"
#endif

namespace karvo::batch {

namespace {

/// A series read and numbered, on its way to a worker.
struct Job {
    std::int64_t number = 0;
    table::TableSeries series;
    std::string plotPath;
};

/// What a worker gives back for the writer.
struct Done {
    output::SeriesLabel label;
    output::SeriesResults results;
    std::string report;                 // the report text, when reports are written
    std::string plotProblem;            // why the plot could not be drawn or written
    std::vector<std::string> lines;     // for standard error
    std::vector<std::size_t> atUnused;  // indices of the --at times that gave this series no forecast
};

/// The requested forecast times of one series: numbers for a series with
/// numeric times, dates for a dated one; the others are left out and counted.
/// `unused` also gets those at or before the last observation, which the
/// results count themselves.
std::vector<double> atTimes(const std::vector<std::string>& texts, const table::TableSeries& s,
                            std::int64_t& leftOut, std::vector<std::size_t>& unused) {
    std::vector<double> times;
    for (std::size_t k = 0; k < texts.size(); ++k) {
        std::string why;
        std::optional<double> time;
        if (!s.axis) {
            time = parseReal(texts[k], '.');
        } else if (auto moment = table::parseDateTime(texts[k], why)) {
            time = table::toUnitTime(moment->microseconds, s.axis->origin, s.axis->unit);
        }
        if (!time)
            ++leftOut;
        else
            times.push_back(*time);
        if (!time || (!s.times.empty() && !(*time > s.times.back()))) unused.push_back(k);
    }
    return times;
}

/// Forecasts of a dated series past the last writable date are removed, not
/// written as bare numbers in a column of dates; the count removed.
std::int64_t dropUndatable(std::vector<output::ForecastRow>& rows,
                           const std::optional<table::DateAxis>& axis) {
    if (!axis) return 0;
    return static_cast<std::int64_t>(std::erase_if(rows, [&](const output::ForecastRow& row) {
        return !table::fromUnitTime(row.time, axis->origin, axis->unit);
    }));
}

/// The line a table run adds under the report's title: where the series
/// came from and what its times count.
std::string originLine(const table::TableSeries& s, const std::string& file) {
    std::string line = "Series \"" + s.id + "\" of " + file;
    if (s.axis)
        line += "; times in " + std::string(table::timeUnitName(s.axis->unit)) + " from " +
                table::formatDateTime(s.axis->origin, s.axis->form);
    if (s.missing) line += "; " + formatInteger(s.missing) + " missing values left out";
    return line;
}

/// Labels of a dated time axis: the date, or month, day and clock time when
/// the unit is shorter than a day.
std::function<std::string(double)> dateLabels(const table::TableSeries& s) {
    if (!s.axis) return {};
    const bool days = s.axis->unit == table::TimeUnit::days || s.axis->unit == table::TimeUnit::weeks;
    return [axis = *s.axis, days](double t) {
        const std::string text = table::timeText(t, axis);
        if (text.size() < 16) return text;
        if (days) return text.substr(0, 10);
        std::string shortText = text.substr(5, 11);
        shortText[5] = ' ';
        return shortText;
    };
}

#if KARVO_WITH_IMAGES
/// The series' plot with axes, the dates on the time axis when it had dates.
void writePlot(Computation& computation, const Controls& controls, const table::TableSeries& s,
               const TableRunOptions& options, const std::string& path, std::string& problem) {
    // A series' name is the table's to choose: its plot must not land on an input.
    if (std::string input = inputAt(path, options.inputs); !input.empty()) {
        problem = "plot \"" + path + "\" would replace the input \"" + input + "\"";
        return;
    }
    auto image = plotWithAxes(computation, controls, options.plotSize.first, options.plotSize.second,
                              s.id, problem, dateLabels(s));
    std::string reason;
    if (image && !savePlotImage(*image, path, 100, reason))
        problem = "cannot write plot \"" + path + "\": " + reason;
}
#endif

Done compute(table::TableSeries&& s, const TableRunOptions& options, const Controls& controls,
             int searchThreads, const std::string& plotPath) {
    Done done;
    done.label = {s.id, s.axis, s.missing};
    if (!s.problem.empty()) {
        done.results.message = s.problem;
        done.lines.push_back(s.problem);
        return done;
    }
    Computation computation;
    prepareComputation(computation, controls);
    computation.searchThreads = searchThreads;
    computation.writesReport = options.reportDir.has_value();
    std::int64_t leftOut = 0;
    computation.dataRequest = output::OutputRequest{
        options.levels, atTimes(options.at, s, leftOut, done.atUnused), true, options.fitted};
    BatchHost host;
    const bool completed = computation.Execute(controls, s.times, s.values, host, nullptr);
    done.results = std::move(computation.data);
    done.results.atLeftOut += leftOut;
    const std::string where = options.tableFile + ": series \"" + s.id + "\": ";
    if (const std::int64_t late = dropUndatable(done.results.forecasts, s.axis))
        done.lines.push_back(
            where + "warning: " + formatInteger(late) +
            " forecasts fall after 9999-12-31, the last date that can be written, and are left out");
    for (const std::string& message : host.messages) done.lines.push_back(where + message);
    if (!completed) {
        done.lines.push_back(where + host.stopMessage);
        return done;
    }
    if (options.reportDir) {
        ReportDocument& report = computation.results;
        ReportParagraph origin;
        origin.runs.push_back(
            TextRun{originLine(s, options.tableFile), false, false, report.fontSize, report.fontColor});
        report.paragraphs.insert(
            report.paragraphs.begin() + std::min<std::size_t>(2, report.paragraphs.size()),
            std::move(origin));
        done.report = options.rtf ? toRtf(report) : toPlainText(report);
    }
#if KARVO_WITH_IMAGES
    if (options.plotDir) writePlot(computation, controls, s, options, plotPath, done.plotProblem);
#else
    (void)plotPath;
#endif
    if (!done.plotProblem.empty()) done.lines.push_back(where + done.plotProblem);
    return done;
}

/// Series in, results out in the order the series were read, with at most
/// `window` series between the reader and the writer.
class Pipeline {
public:
    Pipeline(const TableRunOptions& options, const Controls& controls, output::ResultsWriter* writer,
             std::ostream& err, int threads, int searchThreads)
        : options_(options),
          controls_(controls),
          writer_(writer),
          err_(err),
          window_(static_cast<std::size_t>(threads) * 4),
          searchThreads_(searchThreads) {
        for (int k = 0; k < threads; ++k) workers_.emplace_back([this] { work(); });
    }

    void push(table::TableSeries&& series) {
        std::string plotPath;
        if (options_.plotDir)
            plotPath = *options_.plotDir + "/" + uniqueName(series.id, plotNames_) + ".png";
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return read_ - written_ < static_cast<std::int64_t>(window_); });
        jobs_.push_back({read_++, std::move(series), std::move(plotPath)});
        ready_.notify_one();
    }

    /// Waits for every series; true when none stopped.
    bool finish() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        ready_.notify_all();
        for (std::thread& worker : workers_) worker.join();
        return !anyFailed_;
    }

    /// The --at times that gave some series no forecast, after finish().
    const std::set<std::size_t>& atUnused() const { return atUnused_; }

private:
    void work() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return closed_ || !jobs_.empty(); });
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            Done done =
                compute(std::move(job.series), options_, controls_, searchThreads_, job.plotPath);
            std::lock_guard lock(mutex_);
            finished_.emplace(job.number, std::move(done));
            // The writer's turn passes in order of reading.
            for (auto next = finished_.find(written_); next != finished_.end();
                 next = finished_.find(written_)) {
                write(next->second);
                finished_.erase(next);
                ++written_;
            }
            room_.notify_all();
        }
    }

    void write(Done& done) {
        for (const std::string& line : done.lines) err_ << "karvo-batch: " << line << '\n';
        if (done.results.ok) atUnused_.insert(done.atUnused.begin(), done.atUnused.end());
        if (!done.results.ok || !done.plotProblem.empty()) anyFailed_ = true;
        if (writer_) writer_->add(done.label, done.results);
        if (options_.reportDir && done.results.ok) {
            const std::string name = uniqueName(done.label.id, usedNames_);
            const std::string path = *options_.reportDir + "/" + name + (options_.rtf ? ".rtf" : ".txt");
            std::string reason;
            // A series' name is the table's to choose: its report must not land on an input.
            if (std::string input = inputAt(path, options_.inputs); !input.empty()) {
                err_ << "karvo-batch: report \"" << path << "\" would replace the input \"" << input
                     << "\"\n";
                anyFailed_ = true;
            } else if (!writeFileAtomically(path, done.report, reason)) {
                err_ << "karvo-batch: cannot write report \"" << path << "\": " << reason << '\n';
                anyFailed_ = true;
            }
        }
    }

    const TableRunOptions& options_;
    const Controls& controls_;
    output::ResultsWriter* writer_;
    std::ostream& err_;
    const std::size_t window_;
    const int searchThreads_;
    std::mutex mutex_;
    std::condition_variable ready_, room_;
    std::deque<Job> jobs_;
    std::map<std::int64_t, Done> finished_;
    std::set<std::string> usedNames_;  // of the reports, taken by the writer
    std::set<std::string> plotNames_;  // of the plots, taken by the reader
    std::set<std::size_t> atUnused_;
    std::int64_t read_ = 0, written_ = 0;
    bool closed_ = false;
    bool anyFailed_ = false;
    std::vector<std::thread> workers_;
};

/// Once per run, not once per series: a list of times meant for some series only
/// is common, but a mistyped one should not pass unseen.
void warnOfUnusedTimes(const std::vector<std::string>& texts, const std::set<std::size_t>& unused,
                       std::ostream& err) {
    if (unused.empty()) return;
    err << "karvo-batch: warning: --at gave no forecast at";
    for (std::size_t k : unused) err << (k == *unused.begin() ? " \"" : ", \"") << texts[k] << '"';
    err << " for one series or more (a number for a dated series or a date for a numeric one, or a time "
           "not after the last observation)\n";
}

}  // namespace

std::string uniqueName(const std::string& id, std::set<std::string>& used) {
    std::string name = reportName(id);
    // Ids that differ only in the characters replaced get their own files.
    for (int k = 2; !used.insert(name).second; ++k) name = reportName(id) + "~" + std::to_string(k);
    return name;
}

output::Format formatOfFile(const std::string& path) {
    return endsWith(path, ".json") ? output::Format::json : output::Format::csv;
}

std::string reportName(const std::string& id) {
    std::string name;
    for (char c : id) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.';
        name += plain ? c : '_';
    }
    if (name.size() > 200) name.resize(200);
    if (name.empty() || name.front() == '.') name.insert(0, "series");
    return name;
}

int runTable(const TableRunOptions& options, const Controls& controls, std::istream& in,
             std::ostream& out, std::ostream& err) {
    table::TableSource source;
    if (options.tableFile == "-") {
        std::string text, reason;
        if (!readInputStream(in, text, reason)) {
            err << "karvo-batch: standard input: " << reason << "\n";
            return exit_code::stopped;
        }
        source = table::textSource(std::make_shared<const std::string>(std::move(text)));
    } else {
        source = table::fileSource(options.tableFile);
    }
    table::LongTable table(source, options.tableFile, options.table);
    if (!table.open()) {
        err << "karvo-batch: " << table.problem() << '\n';
        return exit_code::stopped;
    }
    for (const auto& [folder, what] :
         {std::pair{options.reportDir, "report"}, std::pair{options.plotDir, "plot"}}) {
        std::error_code ec;
        if (folder && !std::filesystem::is_directory(*folder, ec)) {
            err << "karvo-batch: the " << what << " folder \"" << *folder << "\" does not exist\n";
            return exit_code::stopped;
        }
    }
#if KARVO_WITH_IMAGES
    if (options.plotDir) ensureFonts();
#else
    if (options.plotDir) {
        err << "karvo-batch: this build cannot write plot images\n";
        return exit_code::usage;
    }
#endif

    std::optional<output::ResultsWriter> writer;
    if (options.output) {
        writer.emplace(output::WriterOptions{options.format, options.levels, options.fitted,
                                             options.forecastsOnly});
        std::string reason;
        if (!writer->ready(reason)) {
            err << "karvo-batch: " << reason << '\n';
            return exit_code::stopped;
        }
    }

    const int cores = usableCores();
    const auto count = std::max<std::int64_t>(table.seriesCount(), 1);
    const int threads =
        static_cast<int>(std::clamp<std::int64_t>(options.jobs ? options.jobs : cores, 1, count));
    Pipeline pipeline(options, controls, writer ? &*writer : nullptr, err, threads,
                      std::max(1, cores / threads));
    const bool read = table.forEachSeries([&](table::TableSeries&& s) { pipeline.push(std::move(s)); });
    bool ok = pipeline.finish();
    warnOfUnusedTimes(options.at, pipeline.atUnused(), err);
    if (!read) {
        err << "karvo-batch: " << table.problem() << '\n';
        return exit_code::stopped;
    }
    if (writer) {
        std::string reason;
        const bool written = *options.output == "-" ? writer->finish(out, reason)
                                                    : writer->finish(*options.output, reason);
        if (!written) {
            err << "karvo-batch: cannot write the results: " << reason << '\n';
            return exit_code::stopped;
        }
    }
    return ok ? exit_code::ok : exit_code::stopped;
}

}  // namespace karvo::batch
