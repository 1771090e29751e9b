// --compare, --select and --backtest of karvo-batch.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "BatchRun.h"

using namespace karvo::batch::test;

namespace {

const std::string sales = std::string(KARVO_SOURCE_DIR) + "/data/monthly_sales.txt";
// Prefix of the keys given to --set: m + "method=6" becomes method_specification.method=6.
const std::string m = "method_specification.";

}  // namespace

TEST(compare_run, compare_prints_every_method_and_marks_the_best) {
    const Outcome r = runWith({"--compare", sales});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("FORECASTING AND SMOOTHING RESULTS"), std::string::npos);
    // The star stands in the first of three leading columns, which are blank for the other
    // methods. Without --select or --backtest the ranking is by AICc.
    EXPECT_NE(r.out.find("*  Holt-Winters method"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("   Simple exponential smoothing"), std::string::npos);
    EXPECT_NE(r.out.find("Best by AICc: Holt-Winters method\n"), std::string::npos);
    EXPECT_EQ(r.out.find("Backtest RMSE"), std::string::npos);  // none asked for
}

// The report of --select is the report of the chosen method run as such.
TEST(compare_run, select_writes_the_report_of_the_best_method) {
    const Outcome selected = runWith({"--select", "aicc", sales});
    ASSERT_EQ(selected.status, 0) << selected.err;
    EXPECT_EQ(selected.err.rfind("selected by AICc: Holt-Winters method (", 0), 0u) << selected.err;
    // Naming the winner by hand takes method 6 and an optimized alpha, gamma and delta, so equal
    // reports show that --select optimizes these constants too.
    const Outcome direct = runWith({"--set", m + "method=6", "--set", m + "optim_alpha=1", "--set",
                                    m + "optim_gamma=1", "--set", m + "optim_delta=1", sales});
    ASSERT_EQ(direct.status, 0) << direct.err;
    EXPECT_EQ(withoutDate(selected.out), withoutDate(direct.out));
}

TEST(compare_run, backtest_follows_the_report_and_ranks_with_select) {
    // The three numbers are the horizon, the number of origins and the step between them. With
    // --no-refit the constants are those of the whole series, as the heading of the table says.
    const Outcome r = runWith({"--backtest", "6,3,2", "--no-refit", sales});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto report = r.out.find("FORECASTING AND SMOOTHING RESULTS");
    const auto table =
        r.out.find("Backtest: horizon 6, 3 of 3 origins every 2, constants of the whole series\n");
    // This has to stop the test when the table is missing: npos is the largest value of its type,
    // so the order check below would pass for a report followed by no table.
    ASSERT_NE(table, std::string::npos) << r.out;
    EXPECT_LT(report, table);
    EXPECT_NE(r.out.find("\noverall "), std::string::npos);

    const Outcome ranked = runWith({"--compare", "--select", "backtest", "--backtest", "6", sales});
    ASSERT_EQ(ranked.status, 0) << ranked.err;
    EXPECT_NE(ranked.out.find("Backtest RMSE"), std::string::npos);
    EXPECT_NE(ranked.out.find("Best by backtest RMSE: "), std::string::npos);
}

TEST(compare_run, a_backtest_longer_than_the_series_says_so) {
    // With only a horizon of 50 given, there are three origins and the step equals the horizon.
    // They would lie 50, 100 and 150 before the last time, all ahead of a series that spans only
    // 9. That is worth a warning, not a failure, so the status stays 0.
    const std::string warning =
        "karvo-batch: warning: the backtest checked no forecast: no origin (the last time minus 1 to 3 "
        "steps of "
        "50) has two observations before it and one within the horizon 50 after it; the series spans 9 "
        "time units\n";
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"--backtest", "50", "-"}, {"--compare", "--backtest", "50", "-"}}) {
        const Outcome r = runWith(arguments, series);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, warning) << arguments[0];
    }
    // A long horizon with short steps between origins still checks forecasts.
    EXPECT_EQ(runWith({"--backtest", "50,3,1", "-"}, series).err, "");
}

TEST(compare_run, usage_errors_name_the_mistake) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--select", "aic", sales}, "--select wants aicc, bic or backtest, not \"aic\""},
        {{"--select", "backtest", sales}, "--select backtest needs --backtest"},
        {{"--no-refit", sales}, "--no-refit needs --backtest"},
        {{"--backtest", "0", sales}, "--backtest: the horizon must be a positive number"},
        {{"--backtest", "5,x", sales}, "--backtest: the number of windows must be a whole number"},
        {{"--compare", "--report-dir", "/tmp", sales}, "--compare cannot be used with --report-dir"},
        {{"--compare", "--report", "out.txt", sales}, "--compare prints a table, not --report"},
    };
    for (const auto& c : cases) {
        const Outcome r = runWith(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST(compare_run, compare_as_data) {
    const Outcome csv = runWith({"--compare", "--output-format", "csv", sales});
    ASSERT_EQ(csv.status, 0) << csv.err;
    std::istringstream lines(csv.out);
    std::string header, line;
    std::getline(lines, header);
    EXPECT_EQ(
        header.rfind("method,method_name,best,status,message,alpha,gamma,damping,delta,runs,mse,", 0),
        0u);
    int rows = 0, best = 0;
    while (std::getline(lines, line)) {
        ++rows;
        // A best row adds 1 if it is Holt-Winters and 100 if it is another method. A sum of 1
        // therefore proves both that exactly one row is marked and that it is the right one.
        if (line.find(",true,") != std::string::npos)
            best += line.rfind("holt-winters,", 0) == 0 ? 1 : 100;
    }
    EXPECT_EQ(rows, 9);
    EXPECT_EQ(best, 1);

    const Outcome json = runWith({"--compare", "--output-format", "json", "--backtest", "12,2", sales});
    ASSERT_EQ(json.status, 0) << json.err;
    const auto document = nlohmann::json::parse(json.out);
    // Stops the test before the index 6 below, because operator[] on a const array does not check
    // its range.
    ASSERT_EQ(document["methods"].size(), 9u);
    const auto& hw = document["methods"][6];
    EXPECT_EQ(hw["method"], "holt-winters");
    EXPECT_EQ(hw["best"], true);
    // The 12 lead times are gathered into 5 entries, while the count below covers each forecast: 2
    // origins times a horizon of 12 gives 24.
    EXPECT_EQ(hw["backtest_by_lead_time"].size(), 5u);
    EXPECT_EQ(hw["backtest_count"], 24);  // two years of months
}
