/*
 * Checks the statistics of the report against values worked out by hand or recomputed in the test.
 * Most of the later tests build a random walk state, make its one-step forecasts and pass both on
 * to the accuracy, efficiency or normalised error functions. These share the state: errors and
 * means stored there by one step are what later steps and the expectations read, so the order of
 * calls matters. Floating-point flags are cleared before the calculations and examined after them,
 * so that a hidden overflow or division by zero also fails a test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ReportFixture.h"
#include "core/FpGuard.h"
#include "core/NumberText.h"
#include "params/RecordFit.h"
#include "report/Results.h"
#include "report/Statistics.h"

using namespace karvo;
using namespace karvo::testing;

// The p-value is two-sided, so x and -x agree. Both ends are cut off, not just rounded: 9.9e-06
// would round to 0.99999 but gives 1, and 4.0 still gives 6e-05 while 4.0000001 gives 0.
TEST(report_statistics, normal_p_value) {
    struct Case {
        double x, p;
    };
    const Case cases[] = {
        {1.959964, 0.05}, {2.5758293, 0.01}, {1.6448536, 0.1}, {1.0, 0.31731}, {-1.0, 0.31731},
        {0.0, 1},         {9.9e-06, 1},      {-9.9e-06, 1},    {4.0, 6e-05},   {-4.0, 6e-05},
        {4.0000001, 0},   {-7, 0},           {1e300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(normalPValue(c.x), c.p);  // rounded to a multiple of 1e-05: exact
    }
}

// The limits 0.01, 0.05 and 0.1 are exclusive: a p-value equal to a limit gets the weaker mark, so
// 0.01 has two marks and 0.1 has none.
TEST(report_statistics, significance_marks) {
    struct Case {
        double p;
        const char* marks;
    };
    const Case cases[] = {
        {0, "\t! ! !"}, {0.00999, "\t! ! !"}, {0.01, "\t! !"}, {0.04999, "\t! !"},
        {0.05, "\t!"},  {0.09999, "\t!"},     {0.1, ""},       {0.5, ""},
        {1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p);
        EXPECT_EQ(significanceMarks(c.p), c.marks);
    }
}

TEST(report_statistics, constant_text_fixed_or_optimized) {
    ComputationState state;
    Controls controls;
    controls.alfat = "0,2";
    controls.gamat = "0.05";
    controls.dampt = "0,9";
    controls.deltat = "0.3";
    state.alpha = 0.4;
    state.delta = 0.123456789;
    for (char separator : {'.', ','}) {
        decimalSeparator = separator;
        state.optimizeAlpha = false;
        // A fixed constant is shown as it was typed, whatever the decimal separator is; an
        // optimised one is formatted from the state and follows the separator.
        EXPECT_EQ(constantText(state, controls, Constant::alpha), "0,2\t (fixed)");
        state.optimizeAlpha = true;
        EXPECT_EQ(constantText(state, controls, Constant::alpha),
                  separator == '.' ? "0.400000\t (optimized)" : "0,400000\t (optimized)");
    }
    // The separator is global and the loop leaves it at a comma. The optimised text below and
    // tests run later in this process need the point again.
    decimalSeparator = '.';
    EXPECT_EQ(constantText(state, controls, Constant::gamma), "0.05\t (fixed)");
    // The third constant shows the damping edit when it is enabled, else delta's.
    controls.damptEnabled = true;
    EXPECT_EQ(constantText(state, controls, Constant::third), "0,9\t (fixed)");
    controls.damptEnabled = false;
    EXPECT_EQ(constantText(state, controls, Constant::third), "0.3\t (fixed)");
    state.optimizeDelta = true;
    EXPECT_EQ(constantText(state, controls, Constant::third), "0.123457\t (optimized)");
}

// y = 2t + 1 at unit spacing, forecast as a random walk: every error but the
// first is 2, so mse = 16/5; the regression line fits exactly.
TEST(report_statistics, efficiency_on_a_straight_line) {
    ComputationState state = randomWalkState({1, 2, 3, 4, 5}, {3, 5, 7, 9, 11});
    Controls controls = randomWalkControls();
    clearFp();
    OneStepForecasts forecasts = oneStepForecasts(state, controls);
    forecastingAccuracy(state, forecasts);
    Efficiency r = forecastingEfficiency(state, controls, forecasts);
    checkFp();
    EXPECT_DOUBLE_EQ(state.mse, 3.2);
    // The values have mean 7 and squared deviations 16, 4, 0, 4 and 16, so their variance is 40 /
    // 5 = 8 and the efficiency is 1 - 3.2 / 8 = 0.6.
    EXPECT_DOUBLE_EQ(r.againstMean, 1 - 3.2 / 8);
    EXPECT_EQ(r.againstRandomWalk, 0);     // the method is the random walk
    EXPECT_EQ(r.againstRegression, 1);     // r2 = 1: the points lie on a line
    EXPECT_EQ(r.againstExtrapolation, 0);  // the 2-point line makes no error
}

TEST(report_statistics, efficiency_guards) {
    Controls controls = randomWalkControls();
    clearFp();
    // Two observations: no observation for the 2-point extrapolation.
    ComputationState two = randomWalkState({1, 3}, {4, 1});
    OneStepForecasts forecasts = oneStepForecasts(two, controls);
    forecastingAccuracy(two, forecasts);
    EXPECT_EQ(forecastingEfficiency(two, controls, forecasts).againstExtrapolation, 0);

    // Irregular fractional data: the random walk benchmark equals the method
    // up to rounding, which is shown as exactly 0.
    ComputationState state = randomWalkState({0.1, 0.35, 0.4, 1.7, 2.05}, {0.1, 0.7, 0.3, 0.55, 0.9});
    forecasts = oneStepForecasts(state, controls);
    forecastingAccuracy(state, forecasts);
    EXPECT_EQ(forecastingEfficiency(state, controls, forecasts).againstRandomWalk, 0.0);
    checkFp();
}

// Equal values make every error 0, so ratios such as the autocorrelation would be 0 / 0. The
// functions must return set values instead, without raising a floating-point fault.
TEST(report_statistics, adequacy_of_errors_without_spread) {
    ComputationState state = randomWalkState({1, 2, 3}, {5, 5, 5});
    clearFp();
    computeNormErrors(state, randomWalkControls(), oneStepForecasts(state, randomWalkControls()));
    Adequacy a = methodAdequacy(state);
    checkFp();
    EXPECT_EQ(state.meanSqNormError, 0);
    EXPECT_EQ(state.meanNormError, 0);
    EXPECT_EQ(a.unbiasednessPValue, 1);
    EXPECT_EQ(a.autocorrelation, 1);
    // With autocorrelation 1 and three observations the test value is the square root of 3, a
    // p-value of about 0.083.
    EXPECT_EQ(a.uncorrelationPValue, normalPValue(std::sqrt(3.0)));
    EXPECT_FALSE(normalityTestable(state));
}

// Skewness and kurtosis have no unit, so scaling the data must not change them. The units strain
// the powers: at 1e80 a fourth power would overflow a double and at 1e150 a cube already would,
// while 1e-100 and 1e-140 underflow in the same way.
TEST(report_statistics, normality_is_the_same_in_any_unit_of_the_data) {
    const std::vector<double> t = {1, 2, 3.5, 4, 6, 7, 7.5, 9, 10, 12, 13, 15};
    const std::vector<double> base = {3.1, 4.7, 2.2, 5.9, 6.3, 4.1, 8.8, 7.2, 9.9, 6.6, 11.4, 10.2};
    auto normalityIn = [&](double unit) {
        std::vector<double> y = base;
        for (double& v : y) v *= unit;
        ComputationState state = randomWalkState(t, y);
        clearFp();
        computeNormErrors(state, randomWalkControls(), oneStepForecasts(state, randomWalkControls()));
        methodAdequacy(state);
        EXPECT_TRUE(normalityTestable(state)) << unit;
        const Normality s = normalityStatistics(state);
        EXPECT_FALSE(fpFaultRaised()) << unit;
        // Flags raised for one unit must not be counted against the next.
        clearFp();
        return s;
    };
    const Normality plain = normalityIn(1);
    for (double unit : {1e80, 1e-100, 1e150, 1e-140}) {
        const Normality scaled = normalityIn(unit);
        EXPECT_NEAR(scaled.skewness, plain.skewness, 1e-12 * std::fabs(plain.skewness)) << unit;
        EXPECT_NEAR(scaled.kurtosis, plain.kurtosis, 1e-12 * plain.kurtosis) << unit;
    }
}

TEST(report_statistics, interval_classes_add_up) {
    ComputationState state = smallSeries();
    // Slot 0 is no observation. Counting its 0 would make four values inside the band; the classes
    // must add up to the five observations, 1 + 3 + 1.
    state.normErrors = {0, -3, -1, 1, 1, 3};
    state.meanSqNormError = 1;
    state.intervalQuantile = 1;  // band ±1: values on it are inside
    IntervalPerformance p = intervalPerformance(state);
    EXPECT_EQ(p.under, 1);
    EXPECT_EQ(p.inside, 3);
    EXPECT_EQ(p.above, 1);
}

TEST(report_statistics, errors_of_a_long_series_equal_those_taken_one_by_one) {
    // Long enough for the variance factors and errors to be taken in parts side by side.
    std::vector<double> t, y;
    for (int i = 1; i <= 100000; ++i) {
        // The sine changes by less than 0.96 from one i to the next, so each step of 1.3 stays
        // positive and the times keep rising while their spacing varies.
        t.push_back(i * 1.3 + std::sin(i));
        y.push_back(20 + 5 * std::sin(i / 9.0) + std::cos(i * 1.7));
    }
    ComputationState state = randomWalkState(t, y);
    const Controls controls = randomWalkControls();
    const OneStepForecasts forecasts = oneStepForecasts(state, controls);
    // Cleared after the forecasts, so the check below covers computeNormErrors alone.
    clearFp();
    const NormErrors errors = computeNormErrors(state, controls, forecasts);
    const auto& variances = errors.variances;
    EXPECT_FALSE(fpFaultRaised());
    long double squares = 0;
    for (int i = 1; i <= state.obsCount; ++i) {
        // The variance is taken from the state at i - 1 over the gap to observation i. For i = 1
        // the gap is the mean spacing, because the fixture puts times[0] that far before the first
        // time.
        const double v = vare(state, controls, i - 1, state.times[i] - state.times[i - 1]);
        const double e = (state.transValues[i] - forecasts.transformed[i]) / std::sqrt(v);
        // Exact equality is meant: splitting the work must not change a single bit. ASSERT stops
        // at the first difference instead of reporting thousands.
        ASSERT_EQ(variances[i], v) << i;
        ASSERT_EQ(state.normErrors[i], e) << i;
        squares += static_cast<long double>(e) * e;
    }
    EXPECT_EQ(state.meanSqNormError, static_cast<double>(squares / state.obsCount));
    EXPECT_EQ(errors.mean, meanNormError(state));
}
