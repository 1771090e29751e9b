#include "batch/BatchOptions.h"

#include "core/NumberText.h"
#include "plot/PlotView.h"

namespace karvo::batch {

const char* const usageLine =
    "usage: karvo-batch [--settings FILE] [--set SECTION.KEY=VALUE]... [--report FILE]\n"
    "                   [--plot FILE [--plot-size WxH] [--jpeg-quality Q]] [--timing] DATA_FILE|-\n"
    "       karvo-batch [--settings FILE] [--set SECTION.KEY=VALUE]... --report-dir DIR\n"
    "                   [--rtf] [--jobs N] [--timing] DATA_FILE...\n";

const char* const helpText =
    "karvo-batch runs \"Run Computation\" of KARVO on one series and writes its report.\n"
    "\n"
    "  DATA_FILE            the series, as typed into the data editor (\"-\": standard input)\n"
    "  --settings FILE      settings file to read (default: the desktop program's, that is\n"
    "                       ~/.config/KARVO/settings.ini once it exists, else settings.ini\n"
    "                       beside the program; missing keys take their defaults)\n"
    "  --set SECTION.KEY=VALUE\n"
    "                       override one key of the settings file, e.g.\n"
    "                       --set method_specification.optim_alpha=1; repeatable, in order\n"
    "  --report FILE        write the report to FILE: rich text when FILE ends in \".rtf\",\n"
    "                       plain text otherwise (default: plain text on standard output)\n"
    "  --plot FILE          also draw the plot: JPEG when FILE ends in \".jpg\", PNG when it\n"
    "                       ends in \".png\", Windows bitmap otherwise\n"
    "  --plot-size WxH      plot image size in pixels (default: the settings' plot width\n"
    "                       and height)\n"
    "  --jpeg-quality Q     JPEG quality 1..100 (default 100)\n"
    "  --report-dir DIR     several series: run each DATA_FILE and write its report to\n"
    "                       DIR/NAME.txt (NAME: the file name without its extension),\n"
    "                       each exactly the report it would get alone; the files are\n"
    "                       computed in parallel\n"
    "  --rtf                with --report-dir: rich-text reports DIR/NAME.rtf\n"
    "  --jobs N             with --report-dir: series computed at once (default: one per\n"
    "                       core)\n"
    "  --timing             the time \"Run Computation\" took, on standard error:\n"
    "                       \"run_seconds S fit_seconds F runs R\", F the part spent\n"
    "                       choosing the constants and running the smoothing, R the\n"
    "                       engine runs; with --report-dir the whole batch:\n"
    "                       \"batch_seconds S series N\"\n"
    "  --help               this text\n"
    "\n"
    "Exit status: 0 success; 1 the computation stopped (its message goes to standard\n"
    "error) or a file could not be read or written; 2 a usage error. With --report-dir\n"
    "every failing file is named on standard error, the others still get their reports,\n"
    "and the status is 1 when any file failed.\n";

namespace {

std::optional<std::pair<int, int>> parseSize(const std::string& text) {
    auto x = text.find_first_of("xX");
    if (x == std::string::npos) return std::nullopt;
    auto width = parseWholeNumber(text.substr(0, x));
    auto height = parseWholeNumber(text.substr(x + 1));
    if (!width || !height || *width < minPlotSize || *height < minPlotSize || *width > 30000 ||
        *height > 30000)
        return std::nullopt;
    return std::pair{*width, *height};
}

}  // namespace

std::optional<BatchOptions> parseArguments(const std::vector<std::string>& arguments,
                                           std::string& problem) {
    BatchOptions options;
    bool haveData = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        auto value = [&]() -> const std::string* {
            if (i + 1 >= arguments.size()) {
                problem = "option " + a + " needs a value";
                return nullptr;
            }
            return &arguments[++i];
        };
        if (a == "--help" || a == "-h") {
            options.help = true;
            return options;
        } else if (a == "--settings") {
            auto v = value();
            if (!v) return std::nullopt;
            options.settingsFile = *v;
        } else if (a == "--set") {
            auto v = value();
            if (!v) return std::nullopt;
            options.overrides.push_back(*v);
        } else if (a == "--report") {
            auto v = value();
            if (!v) return std::nullopt;
            options.reportFile = *v;
        } else if (a == "--plot") {
            auto v = value();
            if (!v) return std::nullopt;
            options.plotFile = *v;
        } else if (a == "--plot-size") {
            auto v = value();
            if (!v) return std::nullopt;
            options.plotSize = parseSize(*v);
            if (!options.plotSize) {
                problem = "--plot-size wants WIDTHxHEIGHT in pixels from " + std::to_string(minPlotSize) +
                          " to 30000, for example 800x600";
                return std::nullopt;
            }
        } else if (a == "--jpeg-quality") {
            auto v = value();
            if (!v) return std::nullopt;
            auto q = parseWholeNumber(*v);
            if (!q) {
                problem = "--jpeg-quality wants a whole number from 1 to 100";
                return std::nullopt;
            }
            options.jpegQuality = *q;
        } else if (a == "--report-dir") {
            auto v = value();
            if (!v) return std::nullopt;
            options.reportDir = *v;
        } else if (a == "--rtf") {
            options.rtf = true;
        } else if (a == "--timing") {
            options.timing = true;
        } else if (a == "--jobs") {
            auto v = value();
            if (!v) return std::nullopt;
            auto jobs = parseWholeNumber(*v);
            if (!jobs || *jobs < 1 || *jobs > 4096) {
                problem = "--jobs wants a whole number from 1 to 4096";
                return std::nullopt;
            }
            options.jobs = *jobs;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            problem = "unknown option " + a;
            return std::nullopt;
        } else {
            options.dataFiles.push_back(a);
            options.dataFile = options.dataFiles.front();
            haveData = true;
        }
    }
    if (!haveData) {
        problem = "no data file given";
        return std::nullopt;
    }
    if (!options.reportDir) {
        if (options.dataFiles.size() > 1) {
            problem = "only one data file can be given (several need --report-dir)";
            return std::nullopt;
        }
        if (options.rtf || options.jobs) {
            problem = std::string(options.rtf ? "--rtf" : "--jobs") + " needs --report-dir";
            return std::nullopt;
        }
        return options;
    }
    if (options.reportFile || options.plotFile) {
        problem = std::string(options.reportFile ? "--report" : "--plot") + " cannot be used with --report-dir";
        return std::nullopt;
    }
    for (const std::string& file : options.dataFiles)
        if (file == "-") {
            problem = "--report-dir reads data files only, not standard input";
            return std::nullopt;
        }
    return options;
}

}  // namespace karvo::batch
