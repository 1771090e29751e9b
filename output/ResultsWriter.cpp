/*
 * Turns each series into rows of up to three tables and later delivers these as CSV or JSON. A row
 * is formatted in full when it is added and appended to the table's scratch file, so finishing
 * only copies text and adds headers or JSON brackets around it. The output format and the columns
 * are therefore fixed at construction, and a row's cells must stand in the order of its table's
 * columns. Finishing leaves each scratch file positioned at its end, so adding and finishing can
 * be repeated.
 */
#include "output/ResultsWriter.h"

#include <variant>

#include <nlohmann/json.hpp>

#include "core/AtomicFile.h"
#include "core/NumberText.h"

namespace karvo::output {

namespace {

/// One cell of a row: empty, a number, a text, a flag or a count.
using Cell = std::variant<std::monostate, double, std::string, bool, std::int64_t>;

// These values index tableNames and tables_ alike, and the loops over 0 to 2 rely on the same
// order, so a change here must be made in all of them.
enum TableIndex { forecastsTable, fittedTable, paramsTable };
constexpr const char* tableNames[] = {"forecasts", "fitted", "params"};

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: a "b", c becomes "a ""b"", c", while plain text passes unchanged.
std::string csvText(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

struct CsvCell {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(double x) const { return formatRoundTrip(x); }
    std::string operator()(const std::string& s) const { return csvText(s); }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int64_t n) const { return formatInteger(n); }
};

nlohmann::ordered_json jsonCell(const Cell& cell) {
    return std::visit(
        [](const auto& v) -> nlohmann::ordered_json {
            // The test is made at compile time because nullptr and the held value have different
            // types. An empty cell thus becomes null, so every JSON row keeps its full set of
            // keys.
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
                return nullptr;
            else
                return v;
        },
        cell);
}

std::string levelText(double level) { return formatRoundTrip(level); }

/// A time as a cell: the date text when the series had dates, else the number.
Cell timeCell(double time, const SeriesLabel& label) {
    if (label.axis) return table::timeText(time, label.axis);
    return time;
}

template <typename T>
Cell optionalCell(const std::optional<T>& value) {
    if (!value) return std::monostate{};
    return Cell(*value);
}

// The positions in this list are the indices paramsCells writes to, 0 for unique_id up to 40 for
// at_left_out. Inserting a column shifts all the indices after it.
std::vector<std::string> paramsColumns() {
    return {"unique_id",
            "status",
            "method",
            "transformation",
            "observations",
            "missing",
            "time_unit",
            "time_origin",
            "alpha",
            "alpha_optimised",
            "gamma",
            "gamma_optimised",
            "damping",
            "damping_optimised",
            "delta",
            "delta_optimised",
            "criterion",
            "criterion_value",
            "runs",
            "mse",
            "rmse",
            "mae",
            "mape",
            "r2_mean",
            "r2_random_walk",
            "r2_regression",
            "r2_extrapolation",
            "mean_norm_error",
            "mean_sq_norm_error",
            "unbiasedness_p",
            "autocorrelation",
            "uncorrelation_p",
            "kurtosis",
            "kurtosis_p",
            "skewness",
            "skewness_p",
            "interval_level",
            "above",
            "inside",
            "under",
            "at_left_out"};
}

std::vector<Cell> paramsCells(const SeriesLabel& label, const SeriesResults& results) {
    // Every cell starts empty, since monostate is the first alternative, so whatever is not set
    // below is written as an empty field or null.
    std::vector<Cell> cells(paramsColumns().size());
    cells[0] = label.id;
    cells[1] = results.ok ? std::string("ok") : results.message;
    cells[5] = label.missing;
    if (label.axis) {
        cells[6] = std::string(table::timeUnitName(label.axis->unit));
        cells[7] = table::formatDateTime(label.axis->origin, label.axis->form);
    }
    // Set ahead of the early return, so that a series without parameters still reports its status,
    // missing count and this value.
    cells[40] = results.atLeftOut;
    if (!results.params) return cells;
    const ParamsRow& p = *results.params;
    cells[2] = p.method;
    cells[3] = p.transformation;
    cells[4] = std::int64_t{p.observations};
    for (const ConstantRow& c : p.constants) {
        // Each constant takes two neighbouring cells, its value and then whether it was optimised:
        // gamma fills 10 and 11. A name other than the first three goes to 14 and 15, and a
        // constant that is not in the list leaves its pair empty.
        const std::size_t at = c.name == "alpha"     ? 8
                               : c.name == "gamma"   ? 10
                               : c.name == "damping" ? 12
                                                     : 14;
        cells[at] = c.value;
        cells[at + 1] = c.optimised;
    }
    cells[16] = optionalCell(p.criterion);
    // The value is written only beside a criterion; without one both cells stay empty.
    if (p.criterion) cells[17] = p.criterionValue;
    cells[18] = std::int64_t{p.runs};
    const double figures[] = {p.mse, p.rmse, p.mae};
    for (std::size_t k = 0; k < 3; ++k) cells[19 + k] = figures[k];
    cells[22] = optionalCell(p.mape);
    const double more[] = {p.r2Mean,          p.r2RandomWalk,    p.r2Regression,
                           p.r2Extrapolation, p.meanNormError,   p.meanSqNormError,
                           p.unbiasednessP,   p.autocorrelation, p.uncorrelationP};
    // The nine figures fill cells 23 to 31, so their order in the array must follow the columns
    // from r2_mean to uncorrelation_p.
    for (std::size_t k = 0; k < std::size(more); ++k) cells[23 + k] = more[k];
    cells[32] = optionalCell(p.kurtosis);
    cells[33] = optionalCell(p.kurtosisP);
    cells[34] = optionalCell(p.skewness);
    cells[35] = optionalCell(p.skewnessP);
    // The level and the three counts belong together: either all four cells are filled or none is.
    if (p.intervalLevel) {
        cells[36] = *p.intervalLevel;
        cells[37] = p.above;
        cells[38] = p.inside;
        cells[39] = p.under;
    }
    return cells;
}

}  // namespace

/// One table: its columns and its rows so far, in a scratch file.
struct ResultsWriter::Table {
    std::vector<std::string> columns;
    std::FILE* scratch = std::tmpfile();
    std::int64_t rows = 0;
    ~Table() {
        if (scratch) std::fclose(scratch);
    }

    void add(const std::vector<Cell>& cells, Format format) {
        std::string text;
        if (format == Format::csv) {
            for (std::size_t k = 0; k < cells.size(); ++k) {
                if (k) text += ',';
                text += std::visit(CsvCell{}, cells[k]);
            }
            text += '\n';
        } else {
            nlohmann::ordered_json row;
            // The ordered object keeps the keys in column order. Each cell looks up its column
            // name, so a row must not have more cells than the table has columns.
            for (std::size_t k = 0; k < cells.size(); ++k) row[columns[k]] = jsonCell(cells[k]);
            // The separator goes before the row, not after it, so the last row needs no trimming:
            // the first starts with a line break, later ones with a comma and a line break.
            text = (rows ? ",\n" : "\n") + row.dump();
        }
        ++rows;
        if (scratch) std::fwrite(text.data(), 1, text.size(), scratch);
    }

    /// The header (CSV) and the rows.
    void produce(const std::function<void(std::string_view)>& write, Format format) const {
        if (format == Format::csv) {
            std::string header;
            for (const std::string& c : columns) header += (header.empty() ? "" : ",") + csvText(c);
            write(header + "\n");
        }
        // The stream was last written to, and C requires a repositioning between writing and
        // reading; rewinding also starts the copy at the first row.
        std::rewind(scratch);
        char buffer[1 << 16];
        // Pieces of up to 64 KiB are handed on as read and may end in the middle of a row, so the
        // receiver must simply append them.
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, scratch)) > 0;)
            write(std::string_view(buffer, got));
        // Back to the end, so that a later row is appended after the existing ones.
        std::fseek(scratch, 0, SEEK_END);
    }
};

ResultsWriter::ResultsWriter(WriterOptions options) : options_(std::move(options)) {
    // All three tables are made even when the fitted one is not wanted, which keeps the indices
    // fixed.
    for (int k = 0; k < 3; ++k) tables_.push_back(std::make_unique<Table>());
    auto& forecasts = tables_[forecastsTable]->columns;
    forecasts = {"unique_id", "ds", "method", "yhat"};
    // Each level adds a lo and a hi column after the four fixed ones: two levels give eight
    // columns. The bands of a forecast row must come in this same order, because add matches them
    // by position alone.
    for (double level : options_.levels) {
        forecasts.push_back("lo-" + levelText(level));
        forecasts.push_back("hi-" + levelText(level));
    }
    tables_[fittedTable]->columns = {"unique_id", "ds",    "y",         "smoothed",
                                     "forecast",  "error", "norm_error"};
    tables_[paramsTable]->columns = paramsColumns();
}

// Defined here because destroying the tables needs the complete Table type, which the header only
// declares.
ResultsWriter::~ResultsWriter() = default;

bool ResultsWriter::ready(std::string& reason) const {
    for (const auto& table : tables_)
        if (!table->scratch) return reason = "cannot make a scratch file for the results", false;
    return true;
}

void ResultsWriter::add(const SeriesLabel& label, const SeriesResults& results) {
    ++series_;
    const std::string method = results.params ? results.params->method : std::string{};
    for (const ForecastRow& row : results.forecasts) {
        std::vector<Cell> cells = {label.id, timeCell(row.time, label), method, row.yhat};
        for (const Band& band : row.bands) {
            cells.emplace_back(band.lo);
            cells.emplace_back(band.hi);
        }
        tables_[forecastsTable]->add(cells, options_.format);
    }
    if (options_.fitted)
        for (const FittedRow& row : results.fitted)
            tables_[fittedTable]->add({label.id, timeCell(row.time, label), row.observed, row.smoothed,
                                       row.forecast, row.error, row.normError},
                                      options_.format);
    // Written for each series, failed ones included, so the params table has exactly one row per
    // call.
    tables_[paramsTable]->add(paramsCells(label, results), options_.format);
}

std::vector<std::string> ResultsWriter::files(const std::string& path) const {
    if (options_.format == Format::json || options_.forecastsOnly) return {path};
    std::string stem = path;
    // Only a lower-case ending with something before it is cut: out.csv gives out.forecasts.csv,
    // while a path that is just .csv is kept whole as the stem.
    if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".csv") == 0) stem.resize(stem.size() - 4);
    std::vector<std::string> out = {stem + ".forecasts.csv"};
    if (options_.fitted) out.push_back(stem + ".fitted.csv");
    out.push_back(stem + ".params.csv");
    return out;
}

void ResultsWriter::produceDocument(const std::function<void(std::string_view)>& write) const {
    for (int k = 0; k < 3; ++k) {
        if (k == fittedTable && !options_.fitted) continue;
        // The forecasts table is never skipped, so the opening brace is always written. A table
        // without rows still comes out as an empty array.
        write(std::string(k == 0 ? "{" : ",\n") + "\"" + tableNames[k] + "\": [");
        tables_[k]->produce(write, options_.format);
        write("\n]");
    }
    write("}\n");
}

bool ResultsWriter::finish(const std::string& path, std::string& reason) {
    // Checked first because produce reads the scratch file without testing the pointer.
    if (!ready(reason)) return false;
    const std::vector<std::string> names = files(path);
    if (options_.format == Format::json)
        return writeFileAtomically(
            path, [&](const std::function<void(std::string_view)>& write) { produceDocument(write); },
            reason);
    // Must list the tables in the order in which files() names them, since names and tables are
    // paired by position below.
    std::vector<int> order = {forecastsTable};
    if (!options_.forecastsOnly) {
        if (options_.fitted) order.push_back(fittedTable);
        order.push_back(paramsTable);
    }
    for (std::size_t k = 0; k < order.size(); ++k) {
        const Table& table = *tables_[order[k]];
        if (!writeFileAtomically(
                names[k],
                [&](const std::function<void(std::string_view)>& write) {
                    table.produce(write, options_.format);
                },
                reason)) {
            reason = "\"" + names[k] + "\": " + reason;
            // Files before the failing one have already been put in place and stay there; those
            // after it are not attempted.
            return false;
        }
    }
    return true;
}

bool ResultsWriter::finish(std::ostream& out, std::string& reason) {
    if (!ready(reason)) return false;
    auto write = [&](std::string_view piece) {
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    };
    if (options_.format == Format::csv) {
        // A single stream can carry just one CSV table, so the fitted and params rows are not
        // written here.
        tables_[forecastsTable]->produce(write, options_.format);
    } else {
        produceDocument(write);
    }
    // Flushing before the test brings out errors in buffered data. A failed write leaves the
    // stream in a failed state, so one test covers all pieces.
    out.flush();
    if (!out) return reason = "cannot write the results", false;
    return true;
}

}  // namespace karvo::output
