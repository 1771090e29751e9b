#pragma once
// A table in long format (one row per observation: series id, time, value)
// split into series for the computation. Rows of a series may stand anywhere
// in the file; a series is handed on as soon as its last row has been read,
// so memory holds only the series still open (one at a time when the rows of
// each series stand together), not the whole table.

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "table/TableTime.h"

namespace karvo::table {

struct TableOptions {
    char delimiter = 0;                  // 0: detected from the header line
    std::string idColumn = "unique_id";  // empty: no id column, the table is one series
    std::string timeColumn = "ds";
    std::string valueColumn = "y";
    bool idColumnGiven = false;  // a missing id column is then an error, else one series
    TimeUnit unit = TimeUnit::automatic;
    bool decimalComma = false;  // numbers written with ',' as the decimal separator
};

/// How a series' numeric times map to moments, when its times were dates.
struct DateAxis {
    std::int64_t origin = 0;  // microseconds since 1970 UTC of the first time
    TimeUnit unit = TimeUnit::days;
    TimeForm form;  // of the series' first row in the file
};

/// A numeric time as text: in the form of the dates when the series had
/// dates, else the shortest text of the number.
std::string timeText(double time, const std::optional<DateAxis>& axis);

struct TableSeries {
    std::string id;
    std::vector<double> times;  // increasing; in `axis->unit` from the origin when dated
    std::vector<double> values;
    std::int64_t missing = 0;    // rows with an empty, NA, NaN or null value, left out
    std::int64_t firstLine = 0;  // of its first row in the file
    std::optional<DateAxis> axis;
    /// Not empty when the series cannot be computed: "FILE:LINE: series "ID": why".
    std::string problem;

    /// The time as text in the form the series' times came in.
    std::string timeText(double time) const { return table::timeText(time, axis); }
};

/// Opens the table's text anew for each pass over it.
using TableSource = std::function<std::unique_ptr<std::istream>()>;

/// A source over a file; over text held in memory (standard input).
TableSource fileSource(const std::string& path);
TableSource textSource(std::shared_ptr<const std::string> text);

class LongTable {
public:
    /// `name` names the table in messages (the file name, or "-").
    LongTable(TableSource source, std::string name, TableOptions options);

    /// Reads the header and indexes the rows. False with problem() naming
    /// the line when the table as a whole cannot be read.
    bool open();

    /// Hands every series to `take`, in the order their last rows stand in
    /// the file; false with problem() on a malformed table.
    bool forEachSeries(const std::function<void(TableSeries&&)>& take);

    const std::string& problem() const { return problem_; }
    std::int64_t seriesCount() const { return static_cast<std::int64_t>(lastRow_.size()); }
    /// The ids of the series, sorted.
    std::vector<std::string> seriesIds() const;
    /// The unit of dated series: given, or chosen once for the table.
    TimeUnit unit() const { return unit_; }
    char delimiter() const { return delimiter_; }

private:
    struct Columns {
        int id = -1, time = -1, value = -1;
        std::size_t count = 0;
    };
    bool readHeader(class DelimitedReader& reader, std::vector<std::string>& fields);
    bool fail(std::int64_t line, const std::string& why);
    bool chooseUnit();

    TableSource source_;
    std::string name_;
    TableOptions options_;
    Columns columns_;
    char delimiter_ = 0;
    std::unordered_map<std::string, std::int64_t> lastRow_;  // series id -> index of its last row
    bool anyDate_ = false;
    TimeUnit unit_ = TimeUnit::days;
    std::string problem_;
};

}  // namespace karvo::table
