// Code 1: the variance-driven weight of the irregularly observed ARIMA(0, 1, 1).

#include <gtest/gtest.h>

#include <cmath>

#include "core/CommandFrame.h"
#include "params/RecordFit.h"
#include "tests/engine/EngineTestSupport.h"

namespace karvo {
namespace {

using test::makeState;
using test::near;

const Controls controls{};

// Only the first m observations shape the starting level. alpha is set afterwards because
// makeState leaves the smoothing constants alone.
ComputationState arimaState(const std::vector<double>& t, int m, double alpha) {
    ComputationState s = makeState(1, t, test::wavyValues(t), m);
    s.alpha = alpha;
    return s;
}

TEST(arima, FollowsTheVarianceRecursion) {
    ComputationState s = arimaState(test::irregularTimes(30), 7, 0.35);
    run(s, controls);
    // The reference is computed in long double, so that its own rounding stays well below the
    // tolerance of near.
    const long double a = 0.35L, q = s.meanSpacing;
    long double sw = 0, swy = 0;
    for (int j = 1; j <= 7; ++j) {
        // The starting level is a weighted mean of the first 7 observations: the first has weight
        // 1, and the later ones lose a factor 1 - a per time unit.
        const long double w = std::pow(1 - a, static_cast<long double>(s.times[j] - s.times[1]));
        sw += w;
        swy += w * s.transValues[j];
    }
    long double L = swy / sw;
    // The steady weight for steps of the mean length q. For q = 1 the root is a * (2 - a), and the
    // whole expression reduces to a.
    const long double star =
        (a * a * q - std::sqrt(4 * a * a * (1 - a) * q + a * a * a * a * q * q)) / 2 / (a - 1);
    // The variance that the loop's recursion leaves unchanged at weight star and step q. For q = 1
    // both terms of the numerator vanish and V is 0.
    long double V =
        ((star - a) * (star - a) + a * a * (1 - star) * (1 - star) * (q - 1)) / (2 * star - star * star);
    EXPECT_TRUE(near(s.levels[0], static_cast<double>(L)));
    EXPECT_TRUE(near(s.arimaVariances[0], static_cast<double>(V)));
    long double weight = 0;
    for (int i = 1; i <= s.obsCount; ++i) {
        // The order matters: v uses the variance of the previous step, the weight comes from v,
        // and only then is V replaced.
        const long double v = a * a * (s.times[i] - s.times[i - 1] - 1) + V;
        weight = (v + a) / (v + 1);
        V = (weight - a) * (weight - a) + (1 - weight) * (1 - weight) * v;
        L = weight * s.transValues[i] + (1 - weight) * L;
        EXPECT_TRUE(near(s.levels[i], static_cast<double>(L))) << i;
        EXPECT_TRUE(near(s.arimaVariances[i], static_cast<double>(V))) << i;
    }
    EXPECT_TRUE(near(s.stepWeight, static_cast<double>(weight)));
}

// The closed form for the steady weight divides by a - 1 and has no value here. In the recursion v
// is d - 1 for a step d, so the weight is d / d = 1, the variance stays 0 and each level is its
// observation. The variance at horizon h is then 1 + (h - 1) = h.
TEST(arima, AlphaOneReproducesTheData) {
    ComputationState s = arimaState(test::irregularTimes(12), 5, 1.0);
    run(s, controls);
    EXPECT_EQ(s.levels[0], s.transValues[1]);
    EXPECT_EQ(s.arimaVariances[0], 0.0);
    for (int i = 1; i <= s.obsCount; ++i) {
        EXPECT_EQ(s.levels[i], s.transValues[i]);
        EXPECT_EQ(s.arimaVariances[i], 0.0);
        EXPECT_DOUBLE_EQ(vare(s, controls, i, 0), 0.0);
        EXPECT_DOUBLE_EQ(vare(s, controls, i, 1), 1.0);
        EXPECT_DOUBLE_EQ(vare(s, controls, i, 2.5), 2.5);
    }
    EXPECT_EQ(s.stepWeight, 1.0);
}

TEST(arima, UnitSpacingIsOrdinaryExponentialSmoothing) {
    ComputationState s = arimaState(test::unitTimes(40), 6, 0.3);
    run(s, controls);
    // A unit step adds nothing to a variance of 0, so the weight is (0 + a) / (0 + 1) = a.
    EXPECT_NEAR(s.stepWeight, 0.3, 1e-15);
    double L = s.levels[0];
    for (int i = 1; i <= s.obsCount; ++i) {
        L = 0.3 * s.transValues[i] + 0.7 * L;
        EXPECT_TRUE(near(s.levels[i], L, 1e-13)) << i;
        EXPECT_NEAR(s.arimaVariances[i], 0.0, 1e-15);
        EXPECT_EQ(forecast(s, controls, i, 3.7), s.levels[i]);
        EXPECT_EQ(SmoothVal(s, controls, i), s.levels[i]);
    }
}

TEST(arima, RegularSpacingBelowOneKeepsANegativeSteadyVariance) {
    // Spacing 0.5: the steady weight and variance repeat in every step.
    std::vector<double> t(30);
    for (int i = 0; i < 30; ++i) t[i] = 0.5 * (i + 1);
    ComputationState s = arimaState(t, 4, 0.1);
    run(s, controls);
    EXPECT_NEAR(s.arimaVariances[0], -0.0254, 1e-4);
    for (int i = 1; i <= s.obsCount; ++i) {
        EXPECT_TRUE(near(s.arimaVariances[i], s.arimaVariances[0], 1e-12)) << i;
        // Horizon 0 lies one unit below 1, which takes off alpha squared, 0.01. With the variance
        // of about -0.0254 some 0.965 remains.
        EXPECT_TRUE(near(vare(s, controls, i, 0), 1 - 0.01 + s.arimaVariances[i], 1e-14));
    }
}

TEST(arima, VarianceIsNeverNegative) {
    ComputationState s = arimaState(test::unitTimes(10), 4, 0.5);
    run(s, controls);
    // Forces the sum below zero: 1 + 0.25 * (0.5 - 1) - 5 = -4.125, which must come back as 0.
    s.arimaVariances[3] = -5;
    EXPECT_EQ(vare(s, controls, 3, 0.5), 0.0);
    EXPECT_EQ(vare(s, controls, 3, -4), vare(s, controls, 3, 0));
}

TEST(arima, LongGapRaisesTheWeightOfTheNextObservation) {
    std::vector<double> t = test::unitTimes(20);
    for (std::size_t i = 10; i < t.size(); ++i) t[i] += 6;  // a gap of 7 before observation 11
    ComputationState s = arimaState(t, 4, 0.3);
    run(s, controls);
    const double before = s.transValues[11] - s.levels[10];
    // Solves the level update L11 = L10 + w * (y11 - L10) for the weight. The variance has almost
    // died out over the unit steps, so v is about 0.54 and w about 0.84 / 1.54 = 0.545.
    const double weight = (s.levels[11] - s.levels[10]) / before;
    const double v = 0.09 * 6 + s.arimaVariances[10];
    EXPECT_NEAR(weight, (v + 0.3) / (v + 1), 1e-12);
    EXPECT_GT(weight, 0.54);  // 0.3 after a unit step
}

}  // namespace
}  // namespace karvo
