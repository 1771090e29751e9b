/*
 * Checks how karvo-batch treats the files around a run: outputs that would replace an input,
 * inputs that cannot be read or are too large, plots that fail, and temporaries left by a run that
 * was cut off. Most tests go through runWith and then read the files back to see that they are
 * unchanged or complete. Tests that need a special stream or a second thread call runBatch with
 * their own streams. Where the process itself has to end, the test forks a child and judges it by
 * its wait status. Each test works in a scratch folder with a name of its own.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "BatchRun.h"
#include "batch/InputFiles.h"
#include "batch/Interrupts.h"
#include "core/AtomicFile.h"

using namespace karvo::batch;
using namespace karvo::batch::test;

TEST(batch_files, an_output_that_is_an_input_is_refused_before_anything_is_written) {
    const fs::path dir = scratch("over");
    const fs::path data = dir / "a.txt", ini = dir / "settings.ini", other = dir / "b.dat";
    writeText(data, series);
    writeText(other, series);
    writeText(ini, "[settings]\ndigits=6\n");
    // Creating a link fails if the name is taken, so links left by a run that stopped before its
    // cleanup are removed first.
    fs::remove(dir / "link.txt");
    fs::remove(dir / "hard.txt");
    fs::create_symlink(data, dir / "link.txt");
    fs::create_hard_link(data, dir / "hard.txt");
    fs::create_directories(dir / "out");
    writeText(dir / "c.dat", series);
    fs::remove(dir / "out" / "c.txt");
    fs::create_symlink(other, dir / "out" / "c.txt");

    struct Case {
        std::vector<std::string> arguments;
        std::string told;
    };
    // An output is matched to an input by the file it reaches, not by its spelling: the same path,
    // a symbolic link and a hard link all count. The two outputs are also compared with each
    // other, and dir/./r.txt is the same file as dir/r.txt. With --report-dir the derived name
    // matters, so a.txt reported into its own folder would land on itself.
    const std::vector<Case> cases = {
        {{"--report", data.string(), data.string()}, "report \"" + data.string()},
        {{"--report", (dir / "link.txt").string(), data.string()},
         "would replace the input \"" + data.string()},
        {{"--report", (dir / "hard.txt").string(), data.string()}, "would replace the input"},
        {{"--plot", data.string(), data.string()}, "plot \"" + data.string()},
        {{"--settings", ini.string(), "--report", ini.string(), data.string()},
         "the input \"" + ini.string()},
        {{"--report", (dir / "r.txt").string(), "--plot", (dir / "." / "r.txt").string(), data.string()},
         "--report and --plot name the same file"},
        {{"--report-dir", dir.string(), data.string(), other.string()}, "report \"" + data.string()},
        // The report of one file (out/c.txt, a link) would replace another file's data.
        {{"--report-dir", (dir / "out").string(), (dir / "c.dat").string(), other.string()},
         "report \"" + (dir / "out" / "c.txt").string() + "\" would replace the input \"" +
             other.string()},
    };
    for (const Case& c : cases) {
        const Outcome r = runWith(c.arguments);
        EXPECT_EQ(r.status, 2) << c.arguments[1];
        EXPECT_NE(r.err.find("karvo-batch: "), std::string::npos);
        EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
        EXPECT_EQ(fileText(data), series);
        EXPECT_EQ(fileText(other), series);
        EXPECT_EQ(fileText(ini), "[settings]\ndigits=6\n");
    }
    // Replacing the name instead of writing through it would have spared a.txt but turned the link
    // into a plain file, which the content checks alone would miss.
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    // A relative folder that is the inputs' own folder, as with "cd series; karvo-batch --report-dir . *.txt".
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    const Outcome relative = runWith({"--report-dir", ".", "a.txt"});
    // The working folder belongs to the whole process, so it is put back before the results are
    // judged.
    fs::current_path(here);
    EXPECT_EQ(relative.status, 2);
    EXPECT_EQ(fileText(data), series);
    fs::remove_all(dir);
}

TEST(batch_files, a_table_series_named_like_an_input_gets_no_report_over_it) {
    const fs::path dir = scratch("table_over");
    const fs::path table = dir / "t.txt", ini = dir / "cfg.txt";
    // The series names decide the report names: t would be written over the table itself, cfg over
    // the settings file, and ok over nothing. The clash concerns single series, so the run goes
    // on, writes ok.txt and ends with status 1 rather than 2.
    const std::string tableText =
        "unique_id,ds,y\nt,1,1\nt,2,2\nt,3,4\ncfg,1,1\ncfg,2,2\ncfg,3,4\nok,1,1\nok,2,2\nok,3,4\n";
    writeText(table, tableText);
    writeText(ini, "[settings]\ndigits=6\n");
    const Outcome r =
        runWith({"--settings", ini.string(), "--table", table.string(), "--report-dir", dir.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("report \"" + (dir / "t.txt").string() + "\" would replace the input"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("would replace the input \"" + ini.string() + "\""), std::string::npos)
        << r.err;
    EXPECT_EQ(fileText(table), tableText);
    EXPECT_EQ(fileText(ini), "[settings]\ndigits=6\n");
    EXPECT_TRUE(fs::exists(dir / "ok.txt"));
    fs::remove_all(dir);
}

TEST(batch_files, the_file_of_forecast_times_is_an_input_no_output_replaces) {
    const fs::path dir = scratch("at_over");
    const fs::path table = dir / "t.csv";
    writeText(table, "unique_id,ds,y\nat,1,1\nat,2,2\nat,3,4\n");
    struct Case {
        std::string atFile;
        std::vector<std::string> arguments;
        int status;
    };
    // The series in the table is called at, so its report at.txt, or its plot at.png, falls on the
    // file of times. Such a clash fails that series with status 1, while a single --output that
    // names the file is refused as a usage error with status 2.
    std::vector<Case> cases = {
        {"at.txt", {"--report-dir", dir.string()}, 1},
        {"times.json", {"--output", (dir / "times.json").string()}, 2},
    };
#if KARVO_WITH_IMAGES
    cases.push_back({"at.png", {"--plot-dir", dir.string()}, 1});
#endif
    for (const Case& c : cases) {
        const fs::path at = dir / c.atFile;
        writeText(at, "5\n6\n");
        std::vector<std::string> arguments = {"--table", table.string(), "--at", at.string()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Outcome r = runWith(arguments);
        EXPECT_EQ(r.status, c.status) << c.atFile << r.err;
        EXPECT_NE(r.err.find("would replace the input \"" + at.string() + "\""), std::string::npos)
            << r.err;
        EXPECT_EQ(fileText(at), "5\n6\n");
    }
    fs::remove_all(dir);
}

TEST(batch_files, a_file_that_cannot_be_read_is_named_with_the_reason) {
    const fs::path dir = scratch("unreadable");
    fs::create_directories(dir / "folder");
    fs::create_directories(dir / "program" / "settings.ini");  // the default settings, a folder
    const std::string folder = (dir / "folder").string();
    struct Case {
        std::vector<std::string> arguments;
        std::string programDir, told;
    };
    // The reason after the colon is the system's own text for the error. A settings.ini that
    // exists beside the program but is a folder must fail too, not quietly give way to the
    // defaults. With --report-dir the message also starts with the name of the data file, as
    // several could fail.
    const std::vector<Case> cases = {
        {{folder}, "/nonexistent/", "cannot read data file \"" + folder + "\": Is a directory"},
        {{"--settings", folder, "-"},
         "/nonexistent/",
         "cannot read settings file \"" + folder + "\": Is a directory"},
        {{"-"},
         (dir / "program").string() + "/",
         "cannot read settings file \"" + (dir / "program").string() +
             "/settings.ini\": Is a directory"},
        {{"--report-dir", (dir / "out").string(), folder},
         "/nonexistent/",
         folder + ": cannot read data file \"" + folder + "\": Is a directory"},
        {{"--settings", (dir / "none.ini").string(), "-"}, "/nonexistent/", "No such file or directory"},
    };
    for (const Case& c : cases) {
        const Outcome r = runWith(c.arguments, series, c.programDir);
        EXPECT_EQ(r.status, 1) << c.arguments[0];
        EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
    }
    // A settings file that does not exist beside the program just gives the defaults.
    EXPECT_EQ(runWith({"-"}, series, (dir / "folder").string() + "/").status, 0);
    fs::remove_all(dir);
}

namespace {

/// A stream that never ends.
struct EndlessZeros : std::streambuf {
    char block[4096] = {};
    int_type underflow() override {
        // Each refill offers the same 4096 zero bytes again. The return value 0 is the first of
        // them and not the end-of-file mark, so a reader without a limit would go on forever.
        setg(block, block, block + sizeof block);
        return 0;
    }
};

}  // namespace

TEST(batch_files, an_endless_input_stops_at_the_limit) {
    // A device such as /dev/zero states a size of 0, so a check of the size beforehand cannot
    // catch it; the limit has to hold while the bytes are read.
    const Outcome file = runWith({"/dev/zero"});
    EXPECT_EQ(file.status, 1);
    EXPECT_EQ(file.err, "karvo-batch: cannot read data file \"/dev/zero\": larger than " +
                            inputLimitText() + ", the limit of an input file\n");
    EXPECT_EQ(runWith({"--settings", "/dev/zero", "-"}, series).status, 1);

    EndlessZeros zeros;
    std::istream endless(&zeros);
    std::ostringstream out, err;
    EXPECT_EQ(runBatch({"-"}, "/nonexistent/", {endless, out, err}), 1);
    EXPECT_NE(err.str().find("cannot read standard input: larger than"), std::string::npos) << err.str();

    // A file that states a size over the limit is refused before it is read.
    const fs::path dir = scratch("oversized");
    const fs::path sparse = dir / "sparse.txt";
    writeText(sparse, series);
    // The file grows to one byte over the limit without that much data being written, so the test
    // stays quick.
    fs::resize_file(sparse, inputLimit + 1);
    const Outcome over = runWith({sparse.string()});
    EXPECT_EQ(over.status, 1);
    EXPECT_EQ(over.err, "karvo-batch: cannot read data file \"" + sparse.string() + "\": larger than " +
                            inputLimitText() + ", the limit of an input file\n");
    fs::remove_all(dir);

    // Just below the limit is read whole.
    std::istringstream under(std::string(1000, '7'));
    std::string text, reason;
    EXPECT_TRUE(readInputStream(under, text, reason));
    EXPECT_EQ(text.size(), 1000u);
}

#if KARVO_WITH_IMAGES
TEST(batch_files, a_plot_that_fails_leaves_the_report_and_is_named_alone) {
    const fs::path dir = scratch("plot");
    // These are the largest finite doubles: the report can still be computed from them, but the
    // plot cannot be drawn.
    const std::string huge =
        "1\t1.7976931348623157e308\n2\t1.7976931348623157e308\n3\t1.7976931348623157e308\n";
    const fs::path report = dir / "r.txt", plot = dir / "p.png";
    const Outcome toFile = runWith({"--report", report.string(), "--plot", plot.string(), "-"}, huge);
    EXPECT_EQ(toFile.status, 1);
    EXPECT_EQ(toFile.err, "karvo-batch: cannot draw plot \"" + plot.string() +
                              "\": Unspecified error ocured. Process stopped.\n");
    EXPECT_EQ(fileText(report).rfind("FORECASTING AND SMOOTHING RESULTS", 0), 0u);
    EXPECT_FALSE(fs::exists(plot));

    const Outcome toOutput = runWith({"--plot", plot.string(), "-"}, huge);
    EXPECT_EQ(toOutput.status, 1);
    EXPECT_EQ(withoutDate(toOutput.out), withoutDate(fileText(report) + "\n"));

    // A plot that draws is the one drawn with the computation.
    ASSERT_EQ(runWith({"--plot", plot.string(), "--plot-size", "120x90", "-"}, series).status, 0);
    EXPECT_EQ(fileText(plot).rfind("\x89PNG", 0), 0u);
    fs::remove_all(dir);
}
#endif

namespace {

/// Standard error that a test may read while the run writes it (no buffer,
/// so every character passes the lock).
class SharedText : public std::streambuf {
public:
    // Returns a copy made under the lock; a reference would be read while the run is still
    // appending to the text.
    std::string text() {
        std::lock_guard lock(mutex_);
        return text_;
    }

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        std::lock_guard lock(mutex_);
        text_.append(s, static_cast<std::size_t>(n));
        return n;
    }
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) {
            std::lock_guard lock(mutex_);
            text_ += static_cast<char>(c);
        }
        return c;
    }

private:
    std::mutex mutex_;
    std::string text_;
};

}  // namespace

TEST(batch_files, several_files_name_a_failure_when_it_happens) {
    const fs::path dir = scratch("streamed");
    const fs::path broken = dir / "broken.txt", waiting = dir / "waiting.txt";
    writeText(broken, "1\nx\n3\n");
    fs::remove(waiting);
    ASSERT_EQ(::mkfifo(waiting.c_str(), 0600), 0);  // its series comes only when the test sends it

    SharedText errText;
    std::ostream err(&errText);
    std::istringstream in;
    std::ostringstream out;
    int status = -1;
    // Opening the pipe for reading blocks until the test writes to it, so one job hangs on
    // waiting.txt, which comes first. The second job is needed to reach broken.txt meanwhile. The
    // status is read only after join, so it needs no lock.
    std::thread run([&] {
        status = runBatch(
            {"--report-dir", (dir / "out").string(), "--jobs", "2", waiting.string(), broken.string()},
            "/nonexistent/", {in, out, err});
    });
    const std::string failure = broken.string() + ": \"x\" is not a valid observation value";
    bool toldInTime = false;
    // Polls up to 200 times with pauses of 50 ms, about 10 seconds at most.
    for (int i = 0; i < 200 && !toldInTime; ++i) {
        toldInTime = errText.text().find(failure) != std::string::npos;
        if (!toldInTime) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The series is sent even when the message did not come, because the run would otherwise wait
    // on the pipe and join would never return.
    writeText(waiting, series);
    run.join();
    EXPECT_TRUE(toldInTime) << "the failure was told only when every file was done";
    EXPECT_EQ(status, 1);
    EXPECT_EQ(withoutDate(fileText(dir / "out" / "waiting.txt")),
              withoutDate(runWith({"-"}, series).out));
    fs::remove_all(dir);
}

namespace {

int temporariesIn(const fs::path& folder) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        count += karvo::isAtomicTemporaryName(entry.path().filename().string());
    return count;
}

// Raised inside the write that hit the size limit, so SIGTERM arrives while the temporary file
// exists.
void interruptNow(int) { ::raise(SIGTERM); }
void dieNow(int) { ::_exit(9); }  // as SIGKILL would: no handler runs

/// Runs --report-dir on `data` in a child whose report write is interrupted
/// midway: file sizes are limited, so the write raises SIGXFSZ and that
/// handler ends the child. Returns the child's wait status.
int interruptedRun(const fs::path& data, const fs::path& reports, void (*onTooLarge)(int),
                   bool cleanup) {
    const pid_t child = ::fork();
    // The child must leave through _exit on every path; returning would run the remaining tests a
    // second time in the copied process.
    if (child == 0) {
        if (cleanup) removeTemporariesOnInterrupt();
        ::signal(SIGXFSZ, onTooLarge);
        // Only the soft limit is lowered, to 64 bytes, less than a report needs. The handler is
        // already in place by then, since the default action of SIGXFSZ would end the child
        // without calling it.
        const rlimit limit{64, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::istringstream in;
        std::ostringstream out, err;
        runBatch({"--report-dir", reports.string(), data.string()}, "/nonexistent/", {in, out, err});
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

}  // namespace

TEST(batch_files, an_interrupted_run_leaves_no_temporary_and_a_killed_one_is_cleaned_later) {
    const fs::path dir = scratch("interrupted");
    const fs::path data = dir / "a.txt", reports = dir / "out";
    writeText(data, series);
    fs::create_directories(reports);

    const int interrupted = interruptedRun(data, reports, interruptNow, true);
    ASSERT_TRUE(WIFSIGNALED(interrupted));
    // The child has to die of the signal itself rather than exit with a code, so that its parent
    // can still see the interruption after the cleanup.
    EXPECT_EQ(WTERMSIG(interrupted), SIGTERM);
    EXPECT_EQ(temporariesIn(reports), 0);

    const int killed = interruptedRun(data, reports, dieNow, true);
    ASSERT_TRUE(WIFEXITED(killed));
    ASSERT_EQ(temporariesIn(reports), 1);  // nothing could remove it
    writeText(reports / "notes.karvo-1-x", "not ours");
    // A later run into the same folder clears the leftover temporary. The notes file merely
    // resembles one: isAtomicTemporaryName does not count it, and it must survive.
    EXPECT_EQ(runWith({"--report-dir", reports.string(), data.string()}).status, 0);
    EXPECT_EQ(temporariesIn(reports), 0);
    EXPECT_TRUE(fs::exists(reports / "notes.karvo-1-x"));
    EXPECT_EQ(fileText(reports / "a.txt").rfind("FORECASTING AND SMOOTHING RESULTS", 0), 0u);
    fs::remove_all(dir);
}

TEST(batch_files, a_data_file_cut_short_while_it_is_read_stops_with_a_message) {
    const fs::path dir = scratch("shrunk");
    const fs::path data = dir / "a.txt";
    // One mebibyte spans many memory pages, so cutting the file to nothing also takes away the
    // page that holds its last byte.
    writeText(data, std::string(std::size_t{1} << 20, '7') + "\n");
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipe[1], STDERR_FILENO);
        // Has to be set up before the file shrinks. The child's exit codes tell the steps apart: 3
        // if reading failed, 4 if cutting failed, 0 if the last byte could still be read, and 1
        // for the expected stop.
        stopWhenAnInputShrinks();
        SeriesText text;
        std::string reason;
        if (!readEditorFile(data.string(), text, reason)) ::_exit(3);
        if (::truncate(data.c_str(), 0) != 0) ::_exit(4);
        // Being volatile keeps the compiler from dropping a read whose value is not used; without
        // the read nothing would touch the lost part of the file.
        [[maybe_unused]] volatile char last = text.view().back();  // past the file's end now
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string told;
    char buffer[256];
    // The loop ends when read returns 0, which needs every write end closed: the parent has just
    // closed its own, and the child's go when it exits.
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        told.append(buffer, static_cast<std::size_t>(got));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(told, "karvo-batch: a data file was cut short while it was read\n");
    fs::remove_all(dir);
}
