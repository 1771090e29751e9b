/*
 * Splits a long table into series in separate passes over the same source. open() comes first: it
 * checks the shape of the rows, records in lastRow_ where each id occurs last and, for dated
 * tables with an automatic unit, runs an extra pass to pick the unit. forEachSeries() reads the
 * text again, gathers rows per id in an OpenSeries and, at the recorded last row, has finish()
 * sort and check the series before handing it on. Faults in the table's structure end a pass
 * through fail(); faults in one series stay in its own problem text and the others go on.
 */
#include "table/LongTable.h"

#include <algorithm>
#include <fstream>
#include <numeric>
#include <sstream>

#include "core/NumberText.h"
#include "table/DelimitedReader.h"

namespace karvo::table {

namespace {

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Folds ASCII letters only, so the result does not depend on the locale.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
           });
}

bool isMissing(std::string_view text) {
    return text.empty() || equalsIgnoringCase(text, "NA") || equalsIgnoringCase(text, "NaN") ||
           equalsIgnoringCase(text, "null");
}

/// Dates start with four digits and a dash; numbers never do.
bool looksLikeDate(std::string_view text) { return text.size() >= 5 && text[4] == '-'; }

/// A message quotes a field; a field of a million bytes is cut short, and a
/// control byte (a NUL, an escape) is shown as \xNN, never sent to the terminal.
std::string quote(std::string_view text) {
    constexpr std::size_t shown = 40;
    constexpr char digits[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : text.substr(0, shown)) {
        // Where plain char is signed, bytes from 0x80 up are negative: without the cast they would
        // count as control bytes and index digits out of range. An escape, 0x1b, gives digits[1]
        // and digits[11], shown as \x1b.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            out += {'\\', 'x', digits[byte >> 4], digits[byte & 15]};
        else
            out += c;
    }
    if (text.size() > shown) out += "...";
    return out + "\"";
}

/// A series while its rows are being read.
struct OpenSeries {
    TableSeries series;
    // Whether the series has dates or numbers is settled by its first row with a value and a
    // readable time; dated means nothing before that.
    bool kindKnown = false;
    bool dated = false;
    // In a series without a problem, entry i of lines, timeTexts, values and either moments or
    // times comes from the same row. A row of the wrong kind breaks this, but it also sets the
    // problem, and finish() then drops the data.
    std::vector<std::int64_t> lines;
    std::vector<std::int64_t> moments;   // dated: microseconds
    std::vector<std::string> timeTexts;  // for the message about equal times
};

/// Puts the rows in time order, checks that no time repeats and gives dated
/// times their numbers from the first time.
void finish(OpenSeries& o, const std::string& name, TimeUnit unit) {
    TableSeries& s = o.series;
    const std::size_t n = s.values.size();
    // Row indexes are sorted instead of the rows, so the parallel vectors stay matched and can
    // still be looked up by their place in the file.
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    auto before = [&](std::size_t a, std::size_t b) {
        return o.dated ? o.moments[a] < o.moments[b] : s.times[a] < s.times[b];
    };
    if (s.problem.empty()) {
        std::stable_sort(order.begin(), order.end(), before);
        for (std::size_t k = 1; k < n; ++k) {
            const std::size_t a = order[k - 1], b = order[k];
            // After sorting, a neighbour that is not before the next one is equal to it, so
            // comparing neighbours finds any repeated time.
            if (before(a, b)) continue;
            const auto [first, second] = std::minmax(o.lines[a], o.lines[b]);
            s.problem = name + ":" + std::to_string(second) + ": series " + quote(s.id) + ": the time " +
                        quote(o.timeTexts[o.lines[a] == second ? a : b]) + " is also on line " +
                        std::to_string(first);
            break;
        }
    }
    if (!s.problem.empty()) {
        s.times.clear();
        s.values.clear();
        return;
    }
    std::vector<double> times(n), values(n);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = order[k];
        values[k] = s.values[i];
        // order[0] is the earliest row, so the first dated time becomes 0 and the others count up
        // from it. Number times are copied as they stand.
        times[k] = o.dated ? toUnitTime(o.moments[i], o.moments[order[0]], unit) : s.times[i];
    }
    // dated is set only together with a stored row, so order[0] exists here. A series with nothing
    // but missing values has n 0 and is not dated.
    if (o.dated) s.axis->origin = o.moments[order[0]], s.axis->unit = unit;
    s.times = std::move(times);
    s.values = std::move(values);
}

}  // namespace

std::string timeText(double time, const std::optional<DateAxis>& axis) {
    if (!axis) return formatRoundTrip(time);
    // A time that falls outside the years a date can show is written as a plain number instead.
    auto moment = fromUnitTime(time, axis->origin, axis->unit);
    return moment ? formatDateTime(*moment, axis->form) : formatRoundTrip(time);
}

TableSource fileSource(const std::string& path) {
    // The path is captured by value, because the source is called again for each pass, after the
    // argument may be gone.
    return [path]() -> std::unique_ptr<std::istream> {
        auto in = std::make_unique<std::ifstream>(path, std::ios::binary);
        if (!*in) return nullptr;
        return in;
    };
}

TableSource textSource(std::shared_ptr<const std::string> text) {
    // The captured pointer keeps the text alive as long as the source, and each call starts a new
    // stream at its beginning.
    return [text]() -> std::unique_ptr<std::istream> {
        return std::make_unique<std::istringstream>(*text);
    };
}

LongTable::LongTable(TableSource source, std::string name, TableOptions options)
    : source_(std::move(source)), name_(std::move(name)), options_(std::move(options)) {}

bool LongTable::fail(std::int64_t line, const std::string& why) {
    problem_ = name_ + (line > 0 ? ":" + std::to_string(line) : std::string{}) + ": " + why;
    return false;
}

// Both passes go through here, so the column indexes are worked out afresh from the header that
// was just read.
bool LongTable::readHeader(DelimitedReader& reader, std::vector<std::string>& fields) {
    if (!reader.next(fields))
        return fail(reader.line(), reader.problem().empty()
                                       ? "the table is empty: a header row is needed"
                                       : reader.problem());
    delimiter_ = reader.delimiter();
    columns_ = {};
    columns_.count = fields.size();
    auto find = [&](const std::string& name) {
        // The first match wins when a name occurs twice. Blanks around the header's names are
        // ignored, but case counts.
        for (std::size_t k = 0; k < fields.size(); ++k)
            if (trimBlanks(fields[k]) == name) return static_cast<int>(k);
        return -1;
    };
    // An index of -1 makes the whole table one series. That also happens when the id column is not
    // found, unless the check below finds that it was asked for explicitly.
    columns_.id = options_.idColumn.empty() ? -1 : find(options_.idColumn);
    columns_.time = find(options_.timeColumn);
    columns_.value = find(options_.valueColumn);
    std::string names;
    for (const std::string& f : fields) names += (names.empty() ? "" : ", ") + quote(f);
    for (auto [index, name] : {std::pair{columns_.time, &options_.timeColumn},
                               std::pair{columns_.value, &options_.valueColumn}})
        if (index < 0)
            return fail(reader.line(),
                        "the header has no column " + quote(*name) + " (it has " + names + ")");
    if (columns_.id < 0 && options_.idColumnGiven)
        return fail(reader.line(),
                    "the header has no column " + quote(options_.idColumn) + " (it has " + names + ")");
    return true;
}

bool LongTable::open() {
    auto in = source_();
    if (!in) return fail(0, "cannot be read");
    DelimitedReader reader(*in, options_.delimiter);
    std::vector<std::string> fields;
    if (!readHeader(reader, fields)) return false;
    lastRow_.clear();
    anyDate_ = false;
    std::int64_t row = 0;
    std::string previous;
    std::int64_t* current = nullptr;
    while (reader.next(fields)) {
        if (fields.size() == 1 && fields[0].empty()) continue;
        // Equal field counts are what make the column indexes valid for fields further down.
        if (fields.size() != columns_.count)
            return fail(reader.line(), std::to_string(fields.size()) + " fields where the header has " +
                                           std::to_string(columns_.count));
        // Rows of one series usually stand together: the id of the row before
        // is looked up once.
        if (!current || (columns_.id >= 0 && fields[columns_.id] != previous)) {
            if (columns_.id >= 0) previous = fields[columns_.id];
            // The pointer stays good while other ids are added, since unordered_map keeps its
            // elements in place when it grows. Each row overwrites the index, so the last one
            // remains: ids A, B, A leave A at 2 and B at 1, and B is handed on before A.
            current = &lastRow_[previous];
        }
        *current = row++;
        // One date anywhere is enough to make an automatic unit worth the extra pass.
        if (!anyDate_ && looksLikeDate(trimBlanks(fields[columns_.time]))) anyDate_ = true;
    }
    // next() also returns false at a malformed record, so only an empty problem means the end was
    // reached.
    if (!reader.problem().empty()) return fail(0, reader.problem());
    return chooseUnit();
}

std::vector<std::string> LongTable::seriesIds() const {
    std::vector<std::string> ids;
    ids.reserve(lastRow_.size());
    for (const auto& entry : lastRow_) ids.push_back(entry.first);
    std::sort(ids.begin(), ids.end());
    return ids;
}

bool LongTable::chooseUnit() {
    // A unit that was given needs no pass over the spacings.
    if (options_.unit != TimeUnit::automatic) {
        unit_ = options_.unit;
        return true;
    }
    unit_ = TimeUnit::days;
    if (!anyDate_) return true;
    // Spacings in seconds, over every series that can be computed.
    unit_ = TimeUnit::seconds;
    // forEachSeries() converts dated times with unit_, so it must already be seconds here for the
    // differences to be what the tally expects. It also needs lastRow_, which open() has filled by
    // now.
    SpacingTally tally;
    const bool read = forEachSeries([&](TableSeries&& s) {
        if (!s.problem.empty() || !s.axis) return;
        // finish() rejects repeated times, so these differences are above zero, as the logarithm
        // behind add() needs.
        for (std::size_t i = 1; i < s.times.size(); ++i) tally.add(s.times[i] - s.times[i - 1]);
    });
    unit_ = tally.medianUnit();
    return read;
}

// Series are handed on while reading goes on, so take may already have received some when a later
// row makes this return false.
bool LongTable::forEachSeries(const std::function<void(TableSeries&&)>& take) {
    auto in = source_();
    if (!in) return fail(0, "cannot be read");
    // Uses the delimiter found by open(), not the option, so both passes split the rows alike.
    DelimitedReader reader(*in, delimiter_);
    std::vector<std::string> fields;
    if (!readHeader(reader, fields)) return false;
    const char separator = options_.decimalComma ? ',' : '.';
    std::unordered_map<std::string, OpenSeries> open;
    const std::string noId;
    OpenSeries* cached = nullptr;  // the series of the row before
    std::int64_t cachedLast = 0;
    std::int64_t row = 0;
    std::string why;
    while (reader.next(fields)) {
        // Blank lines must be skipped just as in open(), without counting: row is compared with
        // the indexes recorded there.
        if (fields.size() == 1 && fields[0].empty()) continue;
        if (fields.size() != columns_.count)
            return fail(reader.line(), std::to_string(fields.size()) + " fields where the header has " +
                                           std::to_string(columns_.count));
        const std::int64_t line = reader.line();
        const std::string& id = columns_.id >= 0 ? fields[columns_.id] : noId;
        if (!cached || cached->series.id != id) {
            const auto last = lastRow_.find(id);
            // An id that open() did not see means the source gave different text this time.
            if (last == lastRow_.end()) return fail(line, "the table changed while it was read");
            cached = &open[id];
            cached->series.id = id;
            cachedLast = last->second;
        }
        OpenSeries& o = *cached;
        TableSeries& s = o.series;
        // Set before the value is looked at, so a row with a missing value counts as the first row
        // too.
        if (s.firstLine == 0) s.firstLine = line;
        auto stop = [&](const std::string& message) {
            s.problem = name_ + ":" + std::to_string(line) + ": series " + quote(id) + ": " + message;
        };
        const std::string_view valueText = trimBlanks(fields[columns_.value]);
        const std::string_view timeText = trimBlanks(fields[columns_.time]);
        // A series with a problem keeps its first message and ignores its further rows, but they
        // are still counted below, so it is handed on at its last row.
        if (!s.problem.empty()) {
        } else if (isMissing(valueText)) {
            // Missing values are dealt with before the time is parsed, so an unreadable time on
            // such a row is not reported.
            ++s.missing;
        } else if (auto value = parseReal(valueText, separator); !value) {
            stop(quote(valueText) + " is not a valid value");
        } else if (auto number = looksLikeDate(timeText) ? std::nullopt : parseReal(timeText, separator);
                   number) {
            if (o.kindKnown && o.dated)
                stop("the time " + quote(timeText) + " is a number where the series has dates");
            o.kindKnown = true;
            s.times.push_back(*number);
            s.values.push_back(*value);
            o.lines.push_back(line);
            o.timeTexts.emplace_back(timeText);
        } else if (auto moment = parseDateTime(timeText, why); moment) {
            if (o.kindKnown && !o.dated)
                stop("the time " + quote(timeText) + " is a date where the series has numbers");
            // The origin 0 is a placeholder; finish() sets the real one once the earliest moment
            // is known. The form stays that of this first dated row.
            if (!o.kindKnown) s.axis = DateAxis{0, unit_, moment->form};
            o.kindKnown = o.dated = true;
            o.moments.push_back(moment->microseconds);
            s.values.push_back(*value);
            o.lines.push_back(line);
            o.timeTexts.emplace_back(timeText);
        } else {
            stop(quote(timeText) + " is not a valid time: " +
                 (looksLikeDate(timeText) ? why : "a time is a number or an ISO 8601 date"));
        }
        // row advances for every row that gets here, whether it was stored, missing or faulty, to
        // keep step with open().
        if (cachedLast == row++) {
            finish(o, name_, unit_);
            const std::string done = id;
            take(std::move(s));
            open.erase(done);
            // The erase ends the life of the entry that cached, o and s refer to, so the next row
            // has to look its series up again.
            cached = nullptr;
        }
    }
    if (!reader.problem().empty()) return fail(0, reader.problem());
    return true;
}

}  // namespace karvo::table
