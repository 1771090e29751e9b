// The options of a table run: the table and its columns, the results as data.

#include <CLI/CLI.hpp>

#include <algorithm>

#include "batch/InputFiles.h"
#include "batch/OptionGroup.h"
#include "core/NumberText.h"
#include "output/ResultsData.h"

namespace karvo::batch {

namespace {

// Splits at every comma, trims each item and drops the empty ones, so " 80, ,95" gives "80" and
// "95", and an empty text gives an empty list.
std::vector<std::string> commaList(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    // `start` always points just past the last comma found; what follows the final comma is added
    // after the loop.
    for (std::size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        items.push_back(text.substr(start, comma - start));
    items.push_back(text.substr(start));
    for (std::string& item : items) {
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.erase(0, 1);
        // A CR is trimmed at the end only. It is what remains of a CR LF line end once `atList`
        // has turned the LF into a comma.
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t' || item.back() == '\r'))
            item.pop_back();
    }
    // Done after trimming, so items of blanks alone go too, as do the blank lines and the last
    // line end of a file of times.
    std::erase(items, std::string{});
    return items;
}

// Keeps the order given and drops repeats by value: "95,80,80.0" gives 95 and 80. One bad item
// refuses the whole list.
std::vector<double> levelList(const std::string& text) {
    std::vector<double> levels;
    for (const std::string& item : commaList(text)) {
        // The decimal separator is a point even with --decimal-comma, because here the comma
        // already parts the items.
        auto level = parseReal(item, '.');
        if (!level || !output::validLevel(*level))
            throw UsageProblem("--level wants levels in percent from 50 to 99.9, not \"" + item + "\"");
        // A level given twice would name two columns alike (80 and 80.0 alike).
        if (std::find(levels.begin(), levels.end(), *level) == levels.end()) levels.push_back(*level);
    }
    return levels;
}

/// A file of times (one a line, or comma lists) when one is named, else the list
/// itself; the file is kept in `file` so that no output may replace it.
std::vector<std::string> atList(const std::string& text, std::optional<std::string>& file) {
    // The text is tried as a path first, so an existing file wins over a list that reads the same.
    std::string contents, reason;
    bool missing = false;
    // Cleared first, so a file named by an earlier --at is not kept when this one is a plain list.
    file.reset();
    if (!readInputFile(text, contents, reason, &missing)) {
        // Only a name that does not exist is taken for a list. A file that exists but cannot be
        // read is an error, as its name would otherwise be read as times.
        if (!missing) throw UsageProblem("--at: cannot read \"" + text + "\": " + reason);
        return commaList(text);
    }
    file = text;
    // Line ends become commas so that one splitter serves both forms: "1\n2,3\n" turns into
    // "1,2,3," and gives 1, 2 and 3.
    for (char& c : contents)
        if (c == '\n') c = ',';
    return commaList(contents);
}

// Accepts a real tab, the word, or a backslash followed by `t`, which is what arrives when the
// shell does not expand it. Anything else throws, so no default is ever returned from here.
char delimiterNamed(const std::string& text) {
    if (text == "," || text == ";" || text == "\t") return text[0];
    if (text == "tab" || text == "\\t") return '\t';
    throw UsageProblem("--delimiter wants \",\", \";\" or \"tab\", not \"" + text + "\"");
}

}  // namespace

void addTableOptions(CLI::App& parser, const std::string& title, BatchOptions& options) {
    // The callbacks run during parsing, after this function has returned, and write through `run`
    // into `options`, which must therefore live until parsing ends.
    TableRunOptions& run = options.tableRun;
    // Registers one option that takes a text value. `set` is `auto` because each callback is a
    // lambda of its own type.
    auto text = [&](const char* name, auto set, const char* help, const char* type) {
        parser.add_option_function<std::string>(name, set, help)->type_name(type)->group(title);
    };
    text(
        "--table", [&run](const std::string& file) { run.tableFile = file; },
        "many series in one delimited table in long format, one row per\n"
        "observation (\"-\": standard input); every series is computed,\n"
        "in parallel, exactly as it would be alone",
        "FILE");
    text(
        "--delimiter", [&run](const std::string& d) { run.table.delimiter = delimiterNamed(d); },
        "\",\", \";\" or \"tab\" (default: found in the header row)", "C");
    // The flag records that the name was chosen by the user; the name alone could not show it when
    // the default `unique_id` is typed out.
    text(
        "--id-col",
        [&run](const std::string& name) { run.table.idColumn = name, run.table.idColumnGiven = true; },
        "the series id column (default unique_id; without it the\n"
        "table is one series)",
        "NAME");
    text(
        "--time-col", [&run](const std::string& name) { run.table.timeColumn = name; },
        "the time column: numbers or ISO 8601 dates (default ds)", "NAME");
    text(
        "--value-col", [&run](const std::string& name) { run.table.valueColumn = name; },
        "the value column (default y); empty, NA, NaN and null are\n"
        "missing values, left out and counted",
        "NAME");
    text(
        "--time-unit",
        [&run](const std::string& name) {
            // An unknown name gives an empty result, so `run.table.unit` is only written once the
            // name has been recognised.
            auto unit = table::timeUnitNamed(name);
            if (!unit)
                throw UsageProblem("--time-unit wants auto, s, min, h, d or w, not \"" + name + "\"");
            run.table.unit = *unit;
        },
        "auto|s|min|h|d|w: the unit dates become numbers in, from each\n"
        "series' first time (auto: the unit of the table in which the\n"
        "median spacing is closest to 1)",
        "UNIT");
    parser
        .add_flag_callback(
            "--decimal-comma", [&run] { run.table.decimalComma = true; },
            "numbers of the table have ',' as the decimal separator")
        ->group(title);
    text(
        "--output", [&run](const std::string& file) { run.output = file; },
        "the results as data: FILE.csv gives FILE.forecasts.csv,\n"
        "FILE.params.csv (and FILE.fitted.csv), FILE.json one document;\n"
        "\"-\" standard output",
        "FILE");
    // `outputFormatGiven` tells a csv that was asked for from the default. It lies in `options`
    // rather than in `run`, so this callback captures both.
    text(
        "--output-format",
        [&run, &options](const std::string& name) {
            if (name != "csv" && name != "json")
                throw UsageProblem("--output-format wants csv or json, not \"" + name + "\"");
            run.format = name == "json" ? output::Format::json : output::Format::csv;
            options.outputFormatGiven = true;
        },
        "csv|json for --output - (default csv: the forecasts only)", "F");
    // The new list replaces the old one and is not merged with it: --level 90 leaves 90 alone,
    // without 80 and 95.
    text(
        "--level", [&run](const std::string& list) { run.levels = levelList(list); },
        "prediction interval levels in percent, 50 to 99.9 (default\n"
        "80,95)",
        "L,...");
    // The call also fills `run.atFile`, and a file of times is read here, while the arguments are
    // still being parsed.
    text(
        "--at", [&run](const std::string& list) { run.at = atList(list, run.atFile); },
        "forecasts also at these times (a comma list or a file of them):\n"
        "numbers for series with numeric times, dates for dated ones",
        "TIMES");
    text(
        "--plot-dir", [&run](const std::string& dir) { run.plotDir = dir; },
        "with --table: each series' plot with axes, dates on the time\n"
        "axis when the times were dates, in DIR/<id>.png (size: --plot-size,\n"
        "default 640x400)",
        "DIR");
    parser
        .add_flag_callback(
            "--fitted", [&run] { run.fitted = true; }, "with --output: the fitted values too")
        ->group(title);
    parser
        .add_flag_callback(
            "--forecasts-only", [&run] { run.forecastsOnly = true; },
            "with --output FILE.csv: only the forecasts, in FILE.csv")
        ->group(title);
}

// The rules fall in two halves: with no table, options that only make sense for one are refused;
// with a table, its inputs and outputs must fit together. The first problem found is the one
// returned.
std::string checkTableOptions(const BatchOptions& options) {
    const TableRunOptions& run = options.tableRun;
    if (run.tableFile.empty()) {
        if (run.output || !run.at.empty() || run.fitted || run.forecastsOnly || run.plotDir)
            return "--output, --at, --fitted, --forecasts-only and --plot-dir need --table";
        return {};
    }
    if (!options.dataFiles.empty()) return "--table and a DATA_FILE cannot both be given";
    if (options.reportFile || options.plotFile)
        return std::string(options.reportFile ? "--report" : "--plot") +
               " cannot be used with --table (use --report-dir)";
    // Any one of the three is enough; with none of them the results would have nowhere to go.
    if (!run.output && !options.reportDir && !run.plotDir)
        return "--table needs --output, --report-dir or --plot-dir";
    // CSV on standard output carries the forecasts only, so fitted values have no place in it.
    // `--output - --fitted` is refused under csv but passes with --output-format json, and
    // `--output r.csv --fitted` passes because the fitted values get a file of their own.
    if (run.output && *run.output == "-" && run.fitted && run.format == output::Format::csv)
        return "--fitted with --output - needs --output-format json";
    return {};
}

}  // namespace karvo::batch
