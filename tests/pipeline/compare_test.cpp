// Compare Methods and the backtest on irregular times.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Lists.h"
#include "core/MethodList.h"
#include "input/MethodSettings.h"
#include "params/RecordFit.h"
#include "pipeline/CompareMethods.h"
#include "pipeline/Computation.h"

using namespace karvo;

namespace {

// Parallel vectors: times[k] belongs to values[k]. irregularTrend appends to both in the same
// pass, so they have equal length and the times ascend, which the origin loop in the backtest test
// relies on.
struct Series {
    std::vector<double> times, values;
};

/// A straight trend sampled at uneven times with a little noise.
Series irregularTrend(int n) {
    Series s;
    double t = 0;
    for (int i = 0; i < n; ++i) {
        // The sine term keeps the step between 0.4 and 1.6, so the times strictly increase and
        // stay uneven. At i = 0 the step is 0.4 + 0.6, so the first time is 1 and its value is 5 +
        // 2 + 0 + 0.3 = 7.3.
        t += 0.4 + 1.2 * (0.5 + 0.5 * std::sin(3.7 * i));
        s.times.push_back(t);
        s.values.push_back(5 + 2 * t + 0.6 * std::sin(1.9 * i) + 0.3 * std::cos(4.3 * i));
    }
    return s;
}

// The fields are set before prepareControls runs. A test that edits the constants' texts
// afterwards prepares the controls again, as the direct backtest loop does.
Controls baseControls() {
    Controls c;
    c.method = 0;
    c.initcount = "5";
    prepareControls(c);
    return c;
}

// Rows are indexed by method item. at() throws for an item outside the table, and a negative item
// becomes a huge index and throws too, so a wrong item fails the test instead of reading foreign
// memory.
const MethodComparison& rowOf(const Comparison& comparison, int item) {
    return comparison.rows.at(static_cast<std::size_t>(item));
}

}  // namespace

TEST(compare_methods, each_row_equals_a_plain_run_of_that_method) {
    const Series s = irregularTrend(80);
    const Controls controls = baseControls();
    const Comparison comparison = compareMethods(controls, s.times, s.values, {});
    ASSERT_TRUE(comparison.ok);
    ASSERT_EQ(comparison.rows.size(), methodItems.size());
    for (int item : {0, 4, 7}) {
        Computation native;
        PipelineHost host;
        native.searchThreads = 1;
        // comparisonControls turns the shared controls into those for one item, and the method
        // code comes from the parallel list methodCodeOfItem. Item and code differ: Holt is item 4
        // but code 2. Both must be in place before Execute.
        const Controls c = comparisonControls(controls, item);
        native.state.methodCode = methodCodeOfItem[static_cast<std::size_t>(item)];
        ASSERT_TRUE(native.Execute(c, s.times, s.values, host, nullptr))
            << item << native.state.errorText;
        const MethodComparison& row = rowOf(comparison, item);
        ASSERT_TRUE(row.ok) << row.message;
        // Compared for exact equality, with no tolerance: the row and the plain run must do the
        // same arithmetic in the same order, down to the number of runs.
        EXPECT_EQ(row.params.mse, native.state.mse) << item;
        EXPECT_EQ(row.params.runs, native.state.runCount) << item;
        EXPECT_EQ(row.params.constants.front().value, native.state.alpha) << item;
        ASSERT_TRUE(row.criteria);
        EXPECT_EQ(row.criteria->logLikelihood, informationCriteria(native.state, c)->logLikelihood);
        // Every smoothing constant is optimised and counted; the damping stays fixed.
        int optimised = 0;
        for (const auto& constant : row.params.constants) optimised += constant.optimised;
        // Items 0 and 4 count two optimised constants and item 7 one, so the criteria must report
        // 3, 3 and 2 parameters: one more than the optimised constants.
        EXPECT_EQ(optimised, item == 0 || item == 4 ? 2 : 1) << item;
        EXPECT_EQ(row.criteria->parameters, optimised + 1) << item;
    }
}

TEST(compare_methods, lists_methods_that_stop_with_their_message) {
    Series s = irregularTrend(12);
    Controls controls = baseControls();
    // The two settings stop different methods. Two initial observations are too few for item 7,
    // which needs 3, and a period of 100 lies just past the limit of 99 for item 6. Item 4 is
    // stopped by neither, so one comparison holds failed and finished rows side by side.
    controls.initcount = "2";
    controls.periodt = "100";  // not a period of seasonal indices
    const Comparison comparison = compareMethods(controls, s.times, s.values, {});
    EXPECT_FALSE(rowOf(comparison, 7).ok);
    EXPECT_EQ(rowOf(comparison, 7).message, "Must use at least 3 observations for inicialization");
    EXPECT_EQ(rowOf(comparison, 6).message,
              "Period length must be an integer number from [2, 99] when using seasonal indeces");
    EXPECT_TRUE(rowOf(comparison, 4).ok);
    const std::string table = comparisonTable(comparison, '.');
    EXPECT_NE(table.find("Triple exponential smoothing: stopped: Must use at least 3"),
              std::string::npos)
        << table;
    EXPECT_NE(comparison.best, 7);
}

TEST(compare_methods, a_text_that_cannot_be_read_fails_the_whole_comparison) {
    // The text holds a single observation, so the failure belongs to the comparison itself and its
    // message is read there, not from a row.
    const Comparison comparison = compareMethods(baseControls(), std::string_view("1\t5\n"), {});
    EXPECT_FALSE(comparison.ok);
    EXPECT_EQ(comparison.message, "Number of observations must be at least 2");
}

TEST(compare_methods, a_cancelled_comparison_marks_no_best_row) {
    const Series s = irregularTrend(50);
    // The flag is already set when the comparison starts, so no row gets to finish. The options
    // hold a pointer to it, so the flag has to outlive the call.
    std::atomic<bool> cancel{true};
    CompareOptions options;
    options.cancel = &cancel;
    const Comparison comparison = compareMethods(baseControls(), s.times, s.values, options);
    EXPECT_TRUE(comparison.cancelled);
    EXPECT_EQ(comparison.best, -1);
    for (const MethodComparison& row : comparison.rows) {
        EXPECT_FALSE(row.ok);
        EXPECT_EQ(row.message, cancelledMessage);
    }
}

// A trend sampled irregularly: a level-only method lags the trend at every
// lead time, so its backtest errors are many times those of Holt.
TEST(backtest, trend_methods_beat_level_only_methods_by_a_wide_margin) {
    const Series s = irregularTrend(120);
    CompareOptions options;
    options.by = SelectBy::backtest;
    options.backtest = BacktestPlan{6, 4, 5};
    const Comparison comparison = compareMethods(baseControls(), s.times, s.values, options);
    const auto rmse = [&](int item) {
        const MethodComparison& row = rowOf(comparison, item);
        EXPECT_TRUE(row.backtest) << item << " " << row.message << row.backtestMessage;
        // EXPECT_TRUE records a failure but goes on, so the fallback 0 keeps a row without a
        // backtest from being dereferenced.
        return row.backtest ? row.backtest->overall.rmse : 0;
    };
    // The trend climbs 2 per time unit, so a flat forecast is off by about 12 at the horizon of 6,
    // while the added noise stays within 0.9. That gap leaves ample room for a factor of 4.
    EXPECT_GT(rmse(0), 4 * rmse(4));  // simple smoothing against Holt
    EXPECT_GT(rmse(1), 4 * rmse(4));  // ARIMA(0, 1, 1) against Holt
    // Checked first because a best of -1, meaning no winner, would pass both inequality checks
    // below without proving anything.
    ASSERT_GE(comparison.best, 0) << comparisonTable(comparison, '.');
    EXPECT_NE(comparison.best, 0);
    EXPECT_NE(comparison.best, 1);
    // The information criteria see the same.
    EXPECT_LT(*rowOf(comparison, 4).criteria->aicc, *rowOf(comparison, 0).criteria->aicc - 20);
}

TEST(backtest, equals_a_direct_loop_over_origins) {
    const Series s = irregularTrend(30);
    Controls controls = baseControls();
    controls.method = 4;
    controls.alfat = "0.5";
    controls.gamat = "0.2";
    // The texts for the constants were changed after baseControls had prepared them, so they are
    // prepared once more before use.
    prepareControls(controls);
    for (bool refit : {true, false}) {
        // With refit the constants are searched anew at each origin; without it the fixed 0.5 and
        // 0.2 apply. The same c goes to backtest and to the fits in the loop, so both sides work
        // under equal settings.
        Controls c = refit ? comparisonControls(controls, 4) : controls;
        BacktestPlan plan{4, 3, 3, refit, 2};
        const BacktestResult result = backtest(c, s.times, s.values, plan, {0.5, 0.2, 1});

        // Origins at end - 3k; forecasts of the observations within 4 after each.
        double absSum = 0, sqSum = 0, firstBucketAbs = 0;
        int count = 0, firstBucketCount = 0, origins = 0;
        const double end = s.times.back();
        for (int k = 3; k >= 1; --k) {
            const double origin = end - 3 * k;
            std::vector<double> t, y;
            // An observation exactly at the origin belongs to the fit. The forecast loop then
            // starts at t.size(), so no observation is both fitted and forecast.
            for (std::size_t j = 0; j < s.times.size() && s.times[j] <= origin; ++j) {
                t.push_back(s.times[j]);
                y.push_back(s.values[j]);
            }
            Computation fit;
            PipelineHost host;
            fit.state.methodCode = 2;  // Holt
            ASSERT_TRUE(fit.Execute(c, t, y, host, nullptr)) << refit << k << fit.state.errorText;
            bool any = false;
            // The last origin is end - 3 while the horizon is 4, so that window is cut short by
            // the end of the series.
            for (std::size_t j = t.size(); j < s.times.size() && s.times[j] <= origin + 4; ++j) {
                const double e =
                    s.values[j] - forecast(fit.state, c, fit.state.obsCount, s.times[j] - t.back());
                absSum += std::fabs(e);
                sqSum += e * e;
                ++count;
                any = true;
                // Two buckets split the horizon of 4, so the first takes distances up to and
                // including 2. Gaps in the series are at most 1.6, so it is not empty for an
                // origin inside the series.
                if (s.times[j] - origin <= 2) {
                    firstBucketAbs += std::fabs(e);
                    ++firstBucketCount;
                }
            }
            // Adds 1 when the origin gave at least one forecast; an origin with nothing to
            // forecast is not counted.
            origins += any;
        }
        ASSERT_GT(count, 3);
        EXPECT_EQ(result.origins, origins);
        EXPECT_EQ(result.overall.count, count);
        EXPECT_NEAR(result.overall.mae, absSum / count, 1e-12) << refit;
        EXPECT_NEAR(result.overall.rmse, std::sqrt(sqSum / count), 1e-12) << refit;
        ASSERT_EQ(result.buckets.size(), 2u);
        EXPECT_EQ(result.buckets[0].errors.count, firstBucketCount);
        EXPECT_NEAR(result.buckets[0].errors.mae, firstBucketAbs / firstBucketCount, 1e-12);
        EXPECT_EQ(result.buckets[0].errors.count + result.buckets[1].errors.count, count);
    }
}

TEST(backtest, plan_text) {
    struct Case {
        const char* text;
        bool ok;
        double horizon;
        int windows;
        double step;
    };
    // The fields are horizon, windows and step, with 3 windows and step 0 when left out. Rejected
    // are a zero horizon, a word, zero windows, a negative step, a fourth field and a fractional
    // window count.
    const Case cases[] = {
        {"10", true, 10, 3, 0},     {"2.5,4", true, 2.5, 4, 0},  {"7,2,1.5", true, 7, 2, 1.5},
        {"0", false, 0, 0, 0},      {"x", false, 0, 0, 0},       {"5,0", false, 0, 0, 0},
        {"5,2,-1", false, 0, 0, 0}, {"5,2,1,1", false, 0, 0, 0}, {"5,2.5", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const BacktestPlanText parsed = parseBacktestPlan(c.text);
        // Must be an assertion that ends the test, since the accepted cases dereference the plan
        // below.
        ASSERT_EQ(parsed.plan.has_value(), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_FALSE(parsed.error.empty());
            continue;
        }
        EXPECT_EQ(parsed.plan->horizon, c.horizon);
        EXPECT_EQ(parsed.plan->windows, c.windows);
        EXPECT_EQ(parsed.plan->step, c.step);
    }
}
