/*
 * Feeds small tables held in memory to LongTable and checks the series, the time unit and the
 * exact problem texts that come out. readTable opens the table, gathers the series that
 * forEachSeries hands over, and then copies the table's problem and unit. A fault in the table's
 * structure makes the whole read fail, while a bad row stays with its own series and lets the
 * others through. Delimiter detection and the conversion of a series to editor text are checked
 * directly.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "table/DelimitedReader.h"
#include "table/LongTable.h"

using namespace karvo::table;
using namespace std::string_literals;

namespace {

// The map sorts by id and so loses the order in which the series arrived, which is why that order
// is kept apart.
struct Read {
    bool ok = false;
    std::string problem;
    TimeUnit unit{};
    std::map<std::string, TableSeries> series;
    std::vector<std::string> order;
};

// The name t.csv given to the table is the one that the expected problem texts begin with.
Read readTable(const std::string& text, TableOptions options = {}) {
    LongTable table(textSource(std::make_shared<std::string>(text)), "t.csv", options);
    Read r;
    // Series are read only after open has succeeded. The id is copied into the order list before
    // the series is moved away.
    r.ok = table.open() && table.forEachSeries([&](TableSeries&& s) {
        r.order.push_back(s.id);
        r.series[s.id] = std::move(s);
    });
    r.problem = table.problem();
    r.unit = table.unit();
    return r;
}

}  // namespace

TEST(long_table, splits_series_in_any_row_order_and_leaves_missing_values_out) {
    const Read r = readTable(
        "unique_id,ds,y\n"
        "b,2026-03-01T00:00:00,5\n"
        "a,3,1.5\n"
        "b,2026-03-01T06:00:00,NA\n"
        "a,1,2.5\n"
        "b,2026-03-01T12:00:00,\n"
        "b,2026-03-01T02:00:00,7\n"
        "a,2,null\n"
        "b,2026-03-02T00:00:00,9e-1\n");
    ASSERT_TRUE(r.ok) << r.problem;
    // The series come out sorted by id, although b stands first in the table.
    EXPECT_EQ(r.order, (std::vector<std::string>{"a", "b"}));
    const TableSeries& a = r.series.at("a");
    // The rows arrive as 3, 1, 2 and come out by time. The null at time 2 leaves no gap entry; it
    // is just counted as missing.
    EXPECT_EQ(a.times, (std::vector<double>{1, 3}));
    EXPECT_EQ(a.values, (std::vector<double>{2.5, 1.5}));
    EXPECT_EQ(a.missing, 1);
    // Plain numbers serve as times as they are, so there is no axis to turn them back into dates.
    EXPECT_FALSE(a.axis);
    const TableSeries& b = r.series.at("b");
    EXPECT_EQ(r.unit, TimeUnit::hours);  // spacings 2 h and 22 h
    ASSERT_TRUE(b.axis);
    // Times count in hours from the first one. The rows at 06:00 and 12:00 have no value, so
    // midnight of the next day follows as 24.
    EXPECT_EQ(b.times, (std::vector<double>{0, 2, 24}));
    EXPECT_EQ(b.values, (std::vector<double>{5, 7, 0.9}));
    EXPECT_EQ(b.missing, 2);
    EXPECT_EQ(b.timeText(2), "2026-03-01T02:00:00");
    // 25.5 hours after the origin, a time between the observations, as a forecast could have.
    EXPECT_EQ(b.timeText(24 + 1.5), "2026-03-02T01:30:00");
}

TEST(long_table, a_bad_series_stops_alone_with_file_line_and_series) {
    const Read r = readTable(
        "unique_id,ds,y\n"
        "ok,1,1\n"
        "dup,1,1\n"
        "bad,1,1\n"
        "mix,1,1\n"
        "dup,2,1\n"
        "dup,1,3\n"
        "bad,2,1.5.1\n"
        "mix,2026-03-01,2\n"
        "date,2026-02-30,2\n"
        "ok,2,2\n"
        "ctl,1,x\0\x1b[2J\x7f\n"s);
    // Five series carry a problem, yet the table as a whole is read.
    ASSERT_TRUE(r.ok) << r.problem;
    // Control bytes are escaped, never sent to the terminal.
    EXPECT_EQ(r.series.at("ctl").problem,
              "t.csv:12: series \"ctl\": \"x\\x00\\x1b[2J\\x7f\" is not a valid value");
    // Lines count from the header as 1, and both places of the repeated time are named. Time 1 in
    // other series is no conflict, since times have to differ only within a series.
    EXPECT_EQ(r.series.at("dup").problem, "t.csv:7: series \"dup\": the time \"1\" is also on line 3");
    EXPECT_EQ(r.series.at("bad").problem, "t.csv:8: series \"bad\": \"1.5.1\" is not a valid value");
    EXPECT_EQ(r.series.at("mix").problem,
              "t.csv:9: series \"mix\": the time \"2026-03-01\" is a date where the series has numbers");
    EXPECT_EQ(r.series.at("date").problem,
              "t.csv:10: series \"date\": \"2026-02-30\" is not a valid time: there is no such date");
    EXPECT_TRUE(r.series.at("ok").problem.empty());
    EXPECT_EQ(r.series.at("ok").times.size(), 2u);
}

TEST(long_table, reads_quotes_delimiters_bom_crlf_and_decimal_commas) {
    // The byte order mark must go before the header is matched, or the id column wouldn't be
    // found. The id holds the delimiter and doubled quotes, and the empty line between the rows is
    // skipped.
    const Read r = readTable(
        "\xEF\xBB\xBF\"id\";\"when\";\"value\"\r\n"
        "\"x;\"\"1\"\"\";1;\"2,5\"\r\n"
        "\r\n"
        "\"x;\"\"1\"\"\";2;3\r\n",
        TableOptions{0, "id", "when", "value", true, TimeUnit::automatic, true});
    ASSERT_TRUE(r.ok) << r.problem;
    const TableSeries& x = r.series.at("x;\"1\"");
    EXPECT_EQ(x.values, (std::vector<double>{2.5, 3}));
    EXPECT_EQ(x.firstLine, 2);
    // Two tabs outweigh one comma. In the next line the semicolons are inside quotes and don't
    // count, so the comma wins.
    EXPECT_EQ(detectDelimiter("a\tb\tc,d"), '\t');
    EXPECT_EQ(detectDelimiter("\"a;b;c\",d"), ',');
}

TEST(long_table, without_an_id_column_the_table_is_one_series) {
    // The default id column may be absent as long as nobody asked for it by name.
    const Read r = readTable("ds\ty\n1\t4\n2\t5\n");
    ASSERT_TRUE(r.ok) << r.problem;
    ASSERT_EQ(r.series.size(), 1u);
    EXPECT_EQ(r.series.begin()->second.values, (std::vector<double>{4, 5}));
}

TEST(long_table, malformed_tables_name_the_line) {
    // Faults of structure end the whole table, because the fields of a row can't be told apart
    // reliably. An open quote is reported by the line where it begins, since its end is never
    // found.
    const std::pair<std::string, std::string> cases[] = {
        {"", "t.csv: the table is empty: a header row is needed"},
        {"1,2\n3,4\n", "t.csv:1: the header has no column \"ds\" (it has \"1\", \"2\")"},
        {"unique_id,ds,y\na,1,2\na,2\n", "t.csv:3: 2 fields where the header has 3"},
        {"unique_id,ds,y\na,1,2\na,\"2,3\n", "t.csv: a quoted field beginning on line 3 is not closed"},
        {"unique_id,ds,y\na,\"1\"x,2\n", "t.csv: line 2: text after the closing quote of a field"},
    };
    for (const auto& [text, problem] : cases) {
        const Read r = readTable(text);
        EXPECT_FALSE(r.ok) << text;
        EXPECT_EQ(r.problem, problem);
    }
    TableOptions named;
    named.idColumn = "series";
    // Marks the id column as asked for, which turns its absence into an error.
    named.idColumnGiven = true;
    EXPECT_EQ(readTable("ds,y\n1,2\n", named).problem,
              "t.csv:1: the header has no column \"series\" (it has \"ds\", \"y\")");
}

TEST(long_table, the_unit_is_chosen_once_for_the_table) {
    // Most spacings are days; the series in minutes follows the table's unit.
    const Read r = readTable(
        "unique_id,ds,y\n"
        "d,2026-01-01,1\nd,2026-01-02,2\nd,2026-01-04,3\nd,2026-01-05,3\n"
        "m,2026-01-01T00:00,1\nm,2026-01-01T00:30,2\n");
    ASSERT_TRUE(r.ok) << r.problem;
    EXPECT_EQ(r.unit, TimeUnit::days);
    // Half an hour is 30 of the 1440 minutes of a day, about 0.0208.
    EXPECT_EQ(r.series.at("m").times, (std::vector<double>{0, 30.0 / 1440}));
    TableOptions weeks;
    // A given unit replaces the choice by spacing: 14 days become 2 weeks.
    weeks.unit = TimeUnit::weeks;
    EXPECT_EQ(readTable("ds,y\n2026-01-01,1\n2026-01-15,2\n", weeks).series.begin()->second.times,
              (std::vector<double>{0, 2}));
}

#include "table/EditorText.h"

TEST(long_table, a_series_goes_to_the_editor_format_with_its_origin) {
    const Read r =
        readTable("unique_id,ds,y\ns,2026-03-01T10:00:00+02:00,1.5\ns,2026-03-01T10:00:30+02:00,0.1\n",
                  TableOptions{0, "unique_id", "ds", "y", false, TimeUnit::seconds, false});
    ASSERT_TRUE(r.ok) << r.problem;
    // The comma passed in becomes the decimal separator of the values, so 1.5 turns into 1,5. The
    // origin goes into a comment line with its zone offset kept, and the times are seconds from
    // it.
    EXPECT_EQ(editorText(r.series.at("s"), "t.csv", ','),
              "/ Imported from t.csv, series \"s\": times in s from "
              "2026-03-01T10:00:00+02:00\n0\t1,5\n30\t0,1\n");
}

TEST(long_table, a_first_id_that_is_empty_is_a_series_like_any) {
    // A row that begins with the delimiter has an empty id. Its two rows must form one series,
    // separate from b.
    const Read r = readTable("unique_id,ds,y\n,1,2\n,2,3\nb,1,1\n");
    ASSERT_TRUE(r.ok) << r.problem;
    EXPECT_EQ(r.series.at("").values, (std::vector<double>{2, 3}));
    EXPECT_EQ(r.series.at("b").values, (std::vector<double>{1}));
}
