// The results as data carry the report's numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "OutputTestSupport.h"
#include "core/NumberText.h"
#include "output/ResultsData.h"

using namespace karvo;
using namespace karvo::test;
using output::OutputRequest;

namespace {

// Runs whole computations on example series and reads the printed report back into numbers, so
// that figures and rows in the data can be checked against what the report shows. A Computation
// gets its dataRequest before Execute, which then fills data and, unless writesReport is off, the
// results document. Report text goes from a paragraph through the tab splitter to the number
// parser and into the comparisons. The later tests leave the report's text aside and check extra
// forecast times, the status after a stop, and that the computed state does not depend on the
// report.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // Empty fields are kept so that column positions hold: "\t3" gives "" and "3", and n tabs give
    // n + 1 fields.
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        out.push_back(line.substr(start, tab - start));
    out.push_back(line.substr(start));
    return out;
}

double number(const std::string& text) {
    // Parsing ends at the first space, which drops a unit after the number: "12.5 %" gives 12.5.
    // Without a space, find returns npos and substr takes the whole text.
    auto value = parseReal(text.substr(0, text.find(' ')), '.');
    EXPECT_TRUE(value.has_value()) << text;
    return value.value_or(NAN);
}

/// The number after the label of a report line.
double reportFigure(const ReportDocument& doc, const std::string& label) {
    for (const auto& p : doc.paragraphs) {
        const std::string text = p.text();
        // The tab is part of the match: without it a label would also match a longer one that
        // starts the same way. It also guarantees a second field, so at(1) cannot throw.
        if (text.rfind(label + "\t", 0) == 0) return number(fields(text).at(1));
    }
    ADD_FAILURE() << "no report line " << label;
    return NAN;
}

/// Rows of the report's table under `heading`: its lines of numbers.
std::vector<std::vector<double>> reportTable(const ReportDocument& doc, const std::string& heading) {
    std::vector<std::vector<double>> rows;
    bool inside = false;
    for (const auto& p : doc.paragraphs) {
        const std::string text = p.text();
        if (text.rfind(heading, 0) == 0)
            inside = true;
        else if (inside && !text.empty() && text[0] != '\t') {
            // A line that starts with a tab is passed over, and so are blank lines before the
            // first row; the first blank line after a row ends the table.
            std::vector<double> row;
            for (const std::string& f : fields(text)) row.push_back(number(f));
            rows.push_back(row);
        } else if (inside && text.empty() && !rows.empty())
            break;
    }
    return rows;
}

void expectNear(double expected, double actual, double relative) {
    // The tolerance is relative above 1 and absolute below it: with 1e-13, an expected 200 allows
    // 2e-11 and an expected 0.03 allows 1e-13.
    EXPECT_NEAR(actual, expected, relative * std::max(1.0, std::fabs(expected)));
}

}  // namespace

TEST(results_data, quantiles_are_computed_for_any_level) {
    const std::pair<double, double> cases[] = {
        {50, 0.6744897501960817}, {80, 1.2815515655446004},   {95, 1.959963984540054},
        {99, 2.5758293035489008}, {99.9, 3.2905267314919108}, {62.5, 0.887146559018876},
    };
    // The level is a two-sided percentage, so z is the normal quantile at (1 + level / 100) / 2:
    // level 95 asks for 0.975 and gives 1.95996.
    for (auto [level, z] : cases) EXPECT_NEAR(output::levelQuantile(level), z, 1e-15 * z) << level;
    EXPECT_TRUE(output::validLevel(50));
    EXPECT_TRUE(output::validLevel(99.9));
    EXPECT_FALSE(output::validLevel(49.99));
    EXPECT_FALSE(output::validLevel(99.95));
    EXPECT_FALSE(output::validLevel(NAN));
}

TEST(results_data, rows_and_figures_are_the_reports) {
    for (const auto& [file, controls] :
         {std::pair{"sensor_irregular.txt", controlsFor(0, true)},
          std::pair{"monthly_sales.txt", controlsFor(6, true, true, true)},
          std::pair{"lab_marker.txt", controlsFor(7, true)}}) {
        SCOPED_TRACE(file);
        Computation computation;
        prepare(computation, controls);
        // The bands come in the order of these levels, so bands[0] below is the 95 % band that the
        // report also prints and bands[1] the 80 % one.
        computation.dataRequest = OutputRequest{{95, 80}, {}, true, true};
        Host host;
        ASSERT_TRUE(computation.Execute(controls, exampleSeries(file), host, nullptr));
        const output::SeriesResults& data = computation.data;
        const ReportDocument& report = computation.results;
        ASSERT_TRUE(data.ok);
        ASSERT_TRUE(data.params);
        const output::ParamsRow& p = *data.params;

        EXPECT_EQ(p.observations, computation.state.obsCount);
        EXPECT_EQ(p.runs, computation.state.runCount);
        expectNear(reportFigure(report, "Mean square error (MSE)"), p.mse, 1e-13);
        expectNear(reportFigure(report, "Root mean square error (RMSE)"), p.rmse, 1e-13);
        expectNear(reportFigure(report, "Mean absolute error (MAE)"), p.mae, 1e-13);
        ASSERT_TRUE(p.mape);
        expectNear(reportFigure(report, "Mean absolute percentage error (MAPE)"), *p.mape, 1e-4);
        expectNear(reportFigure(report, "R-Squared against random walk model"), p.r2RandomWalk, 1e-6);
        expectNear(reportFigure(report, "Mean square normalized forecasting error"), p.meanSqNormError,
                   1e-13);
        expectNear(reportFigure(report, "Autocorrelation of normalized forecasting errors"),
                   p.autocorrelation, 1e-6);
        ASSERT_TRUE(p.skewnessP);
        expectNear(reportFigure(report, "Skewness normality test p-value"), *p.skewnessP, 1e-6);
        EXPECT_EQ(p.intervalLevel, 95);
        EXPECT_EQ(p.above + p.inside + p.under, p.observations);
        EXPECT_EQ(reportFigure(report, "Inside"), p.inside);
        expectNear(reportFigure(report, "Alpha smoothing constant"), p.constants.at(0).value, 1e-6);
        EXPECT_TRUE(p.constants.at(0).optimised);

        const auto history = reportTable(report, "Historical forecasts and smoothed values");
        ASSERT_EQ(history.size(), data.fitted.size());
        for (std::size_t i = 0; i < history.size(); ++i) {
            const output::FittedRow& row = data.fitted[i];
            expectNear(history[i][1], row.time, 1e-13);
            expectNear(history[i][2], row.observed, 1e-13);
            expectNear(history[i][3], row.smoothed, 1e-13);
            expectNear(history[i][4], row.forecast, 1e-13);
            EXPECT_EQ(row.error, row.observed - row.forecast);
            // The state's arrays count observations from 1, the rows from 0: row 0 belongs to
            // normErrors[1].
            EXPECT_EQ(row.normError, computation.state.normErrors[i + 1]);
        }

        const auto future = reportTable(report, "Future forecasts");
        ASSERT_EQ(future.size(), 4u);  // horizon 6, step 1.5
        ASSERT_EQ(data.forecasts.size(), future.size());
        for (std::size_t k = 0; k < future.size(); ++k) {
            const output::ForecastRow& row = data.forecasts[k];
            // From index 1 on, the report's columns are time, lower limit, forecast and upper
            // limit, hence index 3 for yhat.
            expectNear(future[k][1], row.time, 1e-13);
            expectNear(future[k][3], row.yhat, 1e-13);
            ASSERT_EQ(row.bands.size(), 2u);
            // The report's 95 % quantile has ten decimals; ours is exact.
            expectNear(future[k][2], row.bands[0].lo, 1e-9);
            expectNear(future[k][4], row.bands[0].hi, 1e-9);
            // The 95 % band must enclose the 80 % band on both sides, as its quantile is 1.96
            // against 1.28.
            EXPECT_LT(row.bands[0].lo, row.bands[1].lo);
            EXPECT_GT(row.bands[0].hi, row.bands[1].hi);
        }
    }
}

TEST(results_data, forecasts_at_given_times_follow_the_horizon_rows) {
    Controls controls = controlsFor(4, true, true);
    Computation computation;
    prepare(computation, controls);
    computation.dataRequest = OutputRequest{{}, {80, 90.25, 3, 76.5}, true, false};
    Host host;
    ASSERT_TRUE(computation.Execute(controls, exampleSeries("sensor_irregular.txt"), host, nullptr));
    const double last = computation.state.times[computation.state.obsCount];
    ASSERT_LT(last, 76.5);
    const auto& rows = computation.data.forecasts;
    ASSERT_EQ(rows.size(), 4u + 3u);
    // Time 3 is the one dropped, as it does not lie beyond the end of the series; the other three
    // requested times remain.
    EXPECT_EQ(computation.data.atLeftOut, 1);
    EXPECT_FALSE(rows[3].requested);
    EXPECT_TRUE(rows[4].requested);
    // Requested times keep the order of the request and are not sorted: 76.5 stays behind 90.25.
    EXPECT_EQ(rows[4].time, 80);
    EXPECT_EQ(rows[5].time, 90.25);
    EXPECT_EQ(rows[6].time, 76.5);
    EXPECT_TRUE(computation.data.fitted.empty());
    // A time the horizon rows also reach gets the same forecast.
    computation.dataRequest->at = {last + 3};
    // A second Execute replaces the earlier data, so index 4 is now the single requested row;
    // index 1 is the second horizon row, at last + 2 x 1.5.
    ASSERT_TRUE(computation.Execute(controls, exampleSeries("sensor_irregular.txt"), host, nullptr));
    EXPECT_EQ(computation.data.forecasts[1].yhat, computation.data.forecasts[4].yhat);
}

TEST(results_data, a_stop_gives_the_message_as_status) {
    struct Case {
        std::string series, horizon, message;
    };
    // The first series repeats time 1, which is not an increase; the second can be read, but its
    // horizon of 2000000 goes past the limit on rows.
    for (const Case& c :
         {Case{"1\t5\n1\t6\n", "10", "Times must form an increasing sequence"},
          Case{"5\n6\n6\n7\n8\n7\n", "2000000", "Forecasting horizon gives more than 1000000 rows"}}) {
        Controls controls = controlsFor(0);
        controls.horizt = c.horizon;
        controls.initcount = "2";
        Computation computation;
        computation.dataRequest = OutputRequest{};
        computation.writesReport = false;
        Host host;
        ASSERT_FALSE(computation.Execute(controls, c.series, host, nullptr));
        EXPECT_FALSE(computation.data.ok);
        EXPECT_EQ(computation.data.message, c.message);
        EXPECT_FALSE(computation.data.params);
    }
}

TEST(results_data, without_the_report_the_state_is_the_same) {
    Controls controls = controlsFor(0, true);
    Computation withReport, without;
    prepare(withReport, controls);
    prepare(without, controls);
    withReport.dataRequest = without.dataRequest = OutputRequest{{90}, {}, true, true};
    without.writesReport = false;
    Host host;
    ASSERT_TRUE(withReport.Execute(controls, exampleSeries("sensor_irregular.txt"), host, nullptr));
    ASSERT_TRUE(without.Execute(controls, exampleSeries("sensor_irregular.txt"), host, nullptr));
    EXPECT_TRUE(without.results.paragraphs.empty());
    // Compared exactly: writing the report must not touch the computation, so not even a last bit
    // may differ.
    EXPECT_EQ(withReport.state.normErrors, without.state.normErrors);
    EXPECT_EQ(withReport.state.mae, without.state.mae);
    EXPECT_EQ(withReport.data.forecasts.at(0).bands.at(0).lo,
              without.data.forecasts.at(0).bands.at(0).lo);
}
