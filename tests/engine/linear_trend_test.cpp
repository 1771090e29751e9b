// Codes 5 and 7: the two linear-trend methods in the age.

#include <gtest/gtest.h>

#include <cmath>

#include "params/RecordFit.h"
#include "tests/engine/EngineTestSupport.h"

namespace karvo {
namespace {

using test::makeState;
using test::near;

// Checks two ways of fitting a line to a discounted past, method codes 5 and 7, against formulas
// written out in long double. A test builds a state with lineState, calls run, and compares
// levels, trends and the final running sums. Both methods take the same weighted least-squares
// start and differ in what they carry from step to step. The stored trend is a change per unit of
// age, so its sign is opposite to the slope in time and a forecast subtracts it. These default
// settings are shared by all the tests here and never changed.
const Controls controls{};

ComputationState lineState(int code, const std::vector<double>& t, const std::vector<double>& y, int m,
                           double alpha) {
    ComputationState s = makeState(code, t, y, m);
    s.alpha = alpha;
    return s;
}

struct LineCase {
    int code;
    bool irregular;
    int m;
    double alpha;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << "code " << c.code << (c.irregular ? " irregular" : " regular") << " m=" << c.m
        << " alpha=" << c.alpha;
}

class StraightLine : public ::testing::TestWithParam<LineCase> {};
using linear_trend_states = StraightLine;

// A straight line leaves no error to correct, so each state must return it whatever the weights,
// spacing or start. The line falls by 0.75 per time unit, yet the expected trend is +0.75 because
// values grow with age.
TEST_P(linear_trend_states, IsReproducedInEveryState) {
    const LineCase c = GetParam();
    const auto t = c.irregular ? test::irregularTimes(30) : test::unitTimes(30);
    std::vector<double> y;
    for (double ti : t) y.push_back(4 - 0.75 * ti);
    ComputationState s = lineState(c.code, t, y, c.m, c.alpha);
    run(s, controls);
    for (int i = 0; i <= s.obsCount; ++i) {
        EXPECT_TRUE(near(s.levels[i], 4 - 0.75 * s.times[i], 1e-11)) << i;
        EXPECT_TRUE(near(s.trends[i], 0.75, 1e-11)) << i;
        EXPECT_TRUE(near(forecast(s, controls, i, 2.5), 4 - 0.75 * (s.times[i] + 2.5), 1e-11));
    }
}

// Starts from two observations, from ten and from the whole series of 30 are covered. The entries
// with alpha = 1 leave no weight on older observations, which the discounted formulas cannot
// handle.
INSTANTIATE_TEST_SUITE_P(BothStarts, linear_trend_states,
                         ::testing::Values(LineCase{5, false, 2, 0.3}, LineCase{5, true, 2, 0.3},
                                           LineCase{5, false, 10, 0.3}, LineCase{5, true, 10, 0.2},
                                           LineCase{5, true, 10, 1.0}, LineCase{7, false, 2, 0.3},
                                           LineCase{7, true, 2, 0.3}, LineCase{7, false, 10, 0.3},
                                           LineCase{7, true, 10, 0.2}, LineCase{7, true, 30, 0.05},
                                           LineCase{7, true, 10, 1.0}));

/// The least-squares start over the first m observations, written out.
void leastSquaresStart(const ComputationState& s, long double& L0, long double& T0) {
    // Needs alpha below 1 and at least two initial observations at different times; otherwise the
    // denominator is 0.
    const long double a1 = 1 - static_cast<long double>(s.alpha);
    long double Sw = 0, Sa = 0, Saa = 0, Sy = 0, Say = 0;
    for (int j = 1; j <= s.initCount; ++j) {
        // Ages are measured from times[0], so L0 is the line's value there. Later observations
        // have negative ages and smaller weights, which favours those nearest the start.
        const long double age = static_cast<long double>(s.times[0]) - s.times[j];
        const long double w = std::pow(a1, static_cast<long double>(s.times[j] - s.times[0]));
        Sw += w;
        Sa += w * age;
        Saa += w * age * age;
        Sy += w * s.transValues[j];
        Say += w * age * s.transValues[j];
    }
    L0 = (Sy * Saa - Say * Sa) / (Sw * Saa - Sa * Sa);
    T0 = (Say * Sw - Sy * Sa) / (Sw * Saa - Sa * Sa);
}

TEST(double_smoothing, FollowsTheCascadedSmoothings) {
    const auto t = test::irregularTimes(30);
    ComputationState s = lineState(5, t, test::wavyValues(t), 8, 0.25);
    run(s, controls);
    long double L0, T0;
    leastSquaresStart(s, L0, T0);
    EXPECT_TRUE(near(s.levels[0], static_cast<double>(L0)));
    EXPECT_TRUE(near(s.trends[0], static_cast<double>(T0)));
    const long double a1 = 0.75L, q = s.meanSpacing, beta = std::pow(a1, q);
    // These are the settled mean ages of the two smoothings at even spacing q. For q = 1 and beta
    // = 0.75 they are 3 and 6. Each smoothed value then starts as the initial line read at its own
    // mean age.
    long double age1 = q * beta / (1 - beta), age2 = 2 * age1;
    long double s1 = T0 * age1 + L0, s2 = T0 * age2 + L0, w = 1 - beta;
    for (int i = 1; i <= s.obsCount; ++i) {
        const long double d = s.times[i] - s.times[i - 1];
        // The order of the updates matters: the second smoothing takes in the new first one, so
        // age2 needs the new age1 and s2 the new s1.
        w = w / (std::pow(a1, d) + w);
        age1 = (1 - w) * (age1 + d);
        age2 = (1 - w) * (age2 + d) + w * age1;
        s1 = (1 - w) * s1 + w * s.transValues[i];
        s2 = (1 - w) * s2 + w * s1;
        EXPECT_TRUE(
            near(s.levels[i], static_cast<double>((s1 * age2 - s2 * age1) / (age2 - age1)), 1e-11))
            << i;
        EXPECT_TRUE(near(s.trends[i], static_cast<double>((s2 - s1) / (age2 - age1)), 1e-11)) << i;
    }
    EXPECT_TRUE(near(s.smoothAge2, static_cast<double>(age2), 1e-12));
    EXPECT_TRUE(near(s.stepWeight, static_cast<double>(w), 1e-12));
}

TEST(dls_linear_trend, FollowsTheDiscountedSums) {
    const auto t = test::irregularTimes(30);
    ComputationState s = lineState(7, t, test::wavyValues(t), 8, 0.25);
    run(s, controls);
    long double L0, T0;
    leastSquaresStart(s, L0, T0);
    EXPECT_TRUE(near(s.levels[0], static_cast<double>(L0)));
    const long double a1 = 0.75L, q = s.meanSpacing, beta = std::pow(a1, q);
    // Sums of weight, weight times age and weight times squared age over an endless even past. For
    // q = 1 and beta = 0.75 they are 4, 12 and 84. U0 and U1 fill that past with values lying on
    // the initial line.
    long double S0 = 1 / (1 - beta), S1 = beta / (1 - beta) * S0 * q;
    long double S2 = (q * q * S0 + 2 * S1 * q) * beta / (1 - beta);
    long double U0 = L0 * S0 + T0 * S1, U1 = L0 * S1 + T0 * S2;
    for (int i = 1; i <= s.obsCount; ++i) {
        const long double d = s.times[i] - s.times[i - 1], r = std::pow(a1, d);
        // Shifting all ages by d uses the old lower sums, so S2 goes before S1 and S1 before S0,
        // and likewise U1 before U0. The new observation has age 0 and adds only to S0 and U0.
        S2 = (d * d * S0 + 2 * d * S1 + S2) * r;
        S1 = (d * S0 + S1) * r;
        S0 = r * S0 + 1;
        U1 = (d * U0 + U1) * r;
        U0 = r * U0 + s.transValues[i];
        // Determinant of the two normal equations; level and trend below are their solution.
        const long double D = S0 * S2 - S1 * S1;
        EXPECT_TRUE(near(s.levels[i], static_cast<double>((U0 * S2 - U1 * S1) / D), 1e-11)) << i;
        EXPECT_TRUE(near(s.trends[i], static_cast<double>((U1 * S0 - U0 * S1) / D), 1e-11)) << i;
    }
    EXPECT_TRUE(near(s.dlsAgeSum0, static_cast<double>(S0), 1e-12));
    EXPECT_TRUE(near(s.dlsValueSum1, static_cast<double>(U1), 1e-11));
}

// At alpha = 1 the discounted sums keep only the newest observation and their determinant is 0, so
// a line must come from the last two points instead.
TEST(linear_trend, AlphaOneTakesTwoPointDifferences) {
    for (int code : {5, 7}) {
        const auto t = test::irregularTimes(12);
        ComputationState s = lineState(code, t, test::wavyValues(t), 6, 1.0);
        run(s, controls);
        const double* y = s.transValues.data();
        const double L0 = y[1] - s.meanSpacing * (y[2] - y[1]) / (s.times[2] - s.times[1]);
        EXPECT_DOUBLE_EQ(s.levels[0], L0);
        // The run stores the starting level as value 0, so the slope at i = 1 can be formed like
        // the others. The values must therefore be read after run.
        EXPECT_EQ(s.transValues[0], s.levels[0]);
        for (int i = 1; i <= s.obsCount; ++i) {
            const double slope = (y[i] - y[i - 1]) / (s.times[i] - s.times[i - 1]);
            EXPECT_EQ(s.levels[i], y[i]);
            EXPECT_DOUBLE_EQ(forecast(s, controls, i, 1.5), y[i] + 1.5 * slope) << code << " " << i;
        }
    }
}

// Two points fix a line whatever their weights, so alpha = 0.4 gives the same start as alpha = 1.
TEST(linear_trend, TwoInitialObservationsStartOnTheirLine) {
    const auto t = test::irregularTimes(12);
    ComputationState s = lineState(7, t, test::wavyValues(t), 2, 0.4);
    run(s, controls);
    const double* y = s.transValues.data();
    EXPECT_DOUBLE_EQ(s.levels[0], y[1] - s.meanSpacing * (y[2] - y[1]) / (s.times[2] - s.times[1]));
    EXPECT_EQ(s.transValues[0], s.levels[0]);
}

TEST(linear_trend, VarianceDependsOnAlphaAndDistanceOnly) {
    for (int code : {5, 7}) {
        const auto t = test::irregularTimes(12);
        ComputationState s = lineState(code, t, test::wavyValues(t), 4, 0.3);
        run(s, controls);
        // With alpha = 0.3, c is alpha * (2 - alpha) = 0.51 and k is alpha / (2 - alpha). At
        // distance 0 the variance is 1 - 0.2601 = 0.7399, and negative distances count as 0.
        const double c = 1.7 * 0.3, k = 0.3 / 1.7;
        for (int i : {0, 5, 12}) {
            EXPECT_DOUBLE_EQ(vare(s, controls, i, 1), 1.0);
            EXPECT_DOUBLE_EQ(vare(s, controls, i, 0), 1 - c * c);
            EXPECT_DOUBLE_EQ(vare(s, controls, i, -3), 1 - c * c);
            const double h = 3.5;
            EXPECT_DOUBLE_EQ(vare(s, controls, i, h),
                             (k * k * h * (2 * h - 1) / 6 + k * h + 1) * c * c * (h - 1) + 1);
            EXPECT_EQ(SmoothVal(s, controls, i), s.levels[i]);
        }
    }
}

}  // namespace
}  // namespace karvo
