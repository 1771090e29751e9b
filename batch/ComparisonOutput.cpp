/*
 * Writes a Comparison as CSV or JSON, building both from the same row objects so that the shared
 * fields have the same names and values. rowObject stores null where a value is missing, and
 * csvCell turns null into an empty cell. JSON adds the ranking measure, the cancelled flag and the
 * errors by lead time. The ordered JSON type matters: the CSV header and cells are both read in
 * the order in which rowObject inserts its keys.
 */
#include "batch/ComparisonOutput.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "core/Lists.h"
#include "core/NumberText.h"

namespace karvo::batch {

namespace {

using Json = nlohmann::ordered_json;

// A missing value becomes null rather than 0, which would read as a real result.
Json value(const std::optional<double>& x) { return x ? Json(*x) : Json(nullptr); }

// Returns nothing when the row has no constant of that name, so a method without gamma gets null
// in that column.
std::optional<double> constant(const MethodComparison& row, const char* name) {
    for (const output::ConstantRow& c : row.params.constants)
        if (c.name == name) return c.value;
    return std::nullopt;
}

// These are both the names looked up in params.constants and the output keys, so changing one
// affects the lookup as well as the column title.
const char* const constantNames[] = {"alpha", "gamma", "damping", "delta"};

/// One row's fields, in the column order of the CSV.
Json rowObject(const Comparison& comparison, std::size_t i) {
    const MethodComparison& row = comparison.rows[i];
    Json o;
    // Each key is set on every row, stopped ones included, because the CSV header is taken from
    // the first row alone and the cells are matched to it by position.
    o["method"] = std::string(itemText(methodKeys, row.methodItem));
    o["method_name"] = std::string(itemText(methodItems, row.methodItem));
    // The index is compared as a signed number, so a negative best marks no row.
    o["best"] = static_cast<int>(i) == comparison.best;
    o["status"] = row.ok ? "ok" : "stopped";
    o["message"] = row.message;
    for (const char* name : constantNames) o[name] = row.ok ? value(constant(row, name)) : Json(nullptr);
    o["runs"] = row.ok ? Json(row.params.runs) : Json(nullptr);
    o["mse"] = row.ok ? Json(row.params.mse) : Json(nullptr);
    o["mae"] = row.ok ? Json(row.params.mae) : Json(nullptr);
    o["mape"] = row.ok ? value(row.params.mape) : Json(nullptr);
    // The criteria can be missing as a whole, and aicc can also be missing by itself while the
    // others are present.
    const InformationCriteria* ic = row.criteria ? &*row.criteria : nullptr;
    o["parameters"] = ic ? Json(ic->parameters) : Json(nullptr);
    o["loglik"] = ic ? Json(ic->logLikelihood) : Json(nullptr);
    o["aic"] = ic ? Json(ic->aic) : Json(nullptr);
    o["aicc"] = ic ? value(ic->aicc) : Json(nullptr);
    o["bic"] = ic ? Json(ic->bic) : Json(nullptr);
    // A backtest may have compared no forecasts at all. Its count is then written as 0 and its
    // error measures as null, since there is nothing to average.
    const bool tested = row.backtest && row.backtest->overall.count > 0;
    o["backtest_count"] = row.backtest ? Json(row.backtest->overall.count) : Json(nullptr);
    o["backtest_mae"] = tested ? Json(row.backtest->overall.mae) : Json(nullptr);
    o["backtest_rmse"] = tested ? Json(row.backtest->overall.rmse) : Json(nullptr);
    o["backtest_mape"] = tested ? value(row.backtest->overall.mape) : Json(nullptr);
    o["backtest_message"] = row.backtestMessage;
    return o;
}

// The order of the tests matters: is_number is also true for floating-point values, so these are
// taken out first to control their digits. Anything left must be text. Text with a comma, quote or
// line feed is quoted and its quotes doubled, so a "b", c becomes "a ""b"", c". A null and an
// empty message both give an empty cell.
std::string csvCell(const Json& cell) {
    if (cell.is_null()) return {};
    if (cell.is_boolean()) return cell.get<bool>() ? "true" : "false";
    // Data always uses a point, whatever decimal separator the settings choose, and 17 digits are
    // enough to restore a double exactly.
    if (cell.is_number_float()) return formatGeneral(cell.get<double>(), 17, '.');
    if (cell.is_number()) return cell.dump();
    std::string text = cell.get<std::string>(), quoted = "\"";
    if (text.find_first_of(",\"\n") == std::string::npos) return text;
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

}  // namespace

std::string comparisonData(const Comparison& comparison, output::Format format) {
    std::vector<Json> rows;
    for (std::size_t i = 0; i < comparison.rows.size(); ++i) rows.push_back(rowObject(comparison, i));
    if (format == output::Format::csv) {
        std::string text;
        // The header needs a first row to read its keys from, so an empty comparison gives empty
        // text without a header.
        if (rows.empty()) return text;
        bool first = true;
        for (const auto& [key, cell] : rows.front().items())
            text += (first ? "" : ",") + key, first = false;
        text += "\n";
        for (const Json& row : rows) {
            first = true;
            for (const auto& [key, cell] : row.items())
                text += (first ? "" : ",") + csvCell(cell), first = false;
            text += "\n";
        }
        return text;
    }
    Json document;
    document["select_by"] = comparison.by == SelectBy::bic        ? "bic"
                            : comparison.by == SelectBy::backtest ? "backtest"
                                                                  : "aicc";
    document["cancelled"] = comparison.cancelled;
    // Starting from an array makes an empty comparison print [], where a default Json value would
    // print null.
    Json methods = Json::array();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Json row = rows[i];
        const MethodComparison& r = comparison.rows[i];
        if (r.backtest) {
            Json buckets = Json::array();
            // The list of key and value pairs becomes one JSON object per bucket. A bucket without
            // forecasts keeps its lead range and a count of 0, with null for mae and rmse.
            for (const LeadBucket& b : r.backtest->buckets)
                buckets.push_back({{"lead_from", b.from},
                                   {"lead_to", b.to},
                                   {"count", b.errors.count},
                                   {"mae", b.errors.count ? Json(b.errors.mae) : Json(nullptr)},
                                   {"rmse", b.errors.count ? Json(b.errors.rmse) : Json(nullptr)},
                                   {"mape", value(b.errors.mape)}});
            row["backtest_by_lead_time"] = buckets;
        }
        methods.push_back(row);
    }
    document["methods"] = methods;
    return document.dump(2) + "\n";
}

}  // namespace karvo::batch
