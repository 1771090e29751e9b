// Code 0 and the engine frame: power, geomsum, runCount, the size checks.

#include <gtest/gtest.h>

#include <cmath>

#include "core/CommandFrame.h"
#include "engine/Methods.h"
#include "params/RecordFit.h"
#include "tests/engine/EngineTestSupport.h"

namespace karvo {
namespace {

using test::makeState;
using test::near;

// Checks code 0, a level plus a damped correction, against simpleReference and simpleVariance,
// which recompute the states and the variance factor in long double. The tests build a state with
// simpleState, call run, and then read its arrays or query it through forecast, SmoothVal and
// vare. Other tests cover the frame around the method: geometric sums, run counting, array sizes,
// index bounds and floating-point faults. Index 0 of the arrays is the starting state, and index i
// the state after observation i.
const Controls controls{};

/// The recursions of code 0 written out plainly, in extended precision.
struct SimpleReference {
    // Level, correction and their two weights, indexed like the state's own arrays.
    std::vector<long double> L, T, A, B;
};

SimpleReference simpleReference(const ComputationState& s) {
    const int n = s.obsCount, m = s.initCount;
    const long double a = s.alpha, g = s.gamma, phi = s.delta, q = s.meanSpacing;
    const auto& t = s.times;
    const auto& y = s.transValues;
    // Weighted mean of the first m values, where the first observation weighs 1 and later ones
    // base^distance: 1, 0.7, 0.49 for base 0.7 at unit spacing. Base 0 leaves y[1] alone, because
    // pow(0, 0) is 1.
    auto mean = [&](long double base) {
        long double sw = 0, swy = 0;
        for (int j = 1; j <= m; ++j) {
            const long double w = std::pow(base, static_cast<long double>(t[j] - t[1]));
            sw += w;
            swy += w * y[j];
        }
        return swy / sw;
    };
    SimpleReference r;
    r.L.push_back(mean(1 - a));
    // The base of the second mean is (1 - a)(1 - g). With one observation, or a constant at 1,
    // that mean comes down to y[1], which this branch uses directly.
    if (m == 1 || std::max(a, g) > 0.9999999L)
        r.T.push_back(y[1] - r.L[0]);
    else
        r.T.push_back(mean(1 - a - (1 - a) * g) - r.L[0]);
    // The starting weight is the one that the update in the loop keeps at spacing q: with A = 1 -
    // p and p = (1 - a)^q, A / (p + A) is A again. For q = 1 it is simply a.
    r.A.push_back(1 - std::pow(1 - a, q));
    r.B.push_back(1 - std::pow(1 - g, q));
    for (int i = 1; i <= n; ++i) {
        const long double d = t[i] - t[i - 1];
        // A longer gap makes the old data count less and raises the new weight: from A = 0.3 with
        // a = 0.3, a gap of 2 gives 0.3 / (0.49 + 0.3) = 0.38.
        const long double A = r.A.back() / (std::pow(1 - a, d) + r.A.back());
        const long double B = r.B.back() / (std::pow(1 - g, d) + r.B.back());
        const long double pd = std::pow(phi, d);
        // The damped correction is taken out of the observation before the level sees it.
        const long double L = A * (y[i] - pd * r.T.back()) + (1 - A) * r.L.back();
        // This needs the new L, so the level is computed first.
        const long double T = pd * (1 - B) * r.T.back() + B * (y[i] - L);
        r.A.push_back(A);
        r.B.push_back(B);
        r.L.push_back(L);
        r.T.push_back(T);
    }
    return r;
}

ComputationState simpleState(const std::vector<double>& t, int m, double alpha, double gamma,
                             double phi) {
    ComputationState s = makeState(0, t, test::wavyValues(t), m);
    s.alpha = alpha;
    s.gamma = gamma;
    // The damping constant of code 0 travels in delta.
    s.delta = phi;
    return s;
}

struct SimpleCase {
    bool irregular;
    int m;
    double alpha, gamma, phi;
};

void PrintTo(const SimpleCase& c, std::ostream* os) {
    *os << (c.irregular ? "irregular" : "regular") << " m=" << c.m << " alpha=" << c.alpha
        << " gamma=" << c.gamma << " phi=" << c.phi;
}

class SimpleSmoothingStates : public ::testing::TestWithParam<SimpleCase> {};
using simple_smoothing_states = SimpleSmoothingStates;

TEST_P(simple_smoothing_states, FollowTheRecursions) {
    const SimpleCase c = GetParam();
    const auto t = c.irregular ? test::irregularTimes(40) : test::unitTimes(40);
    ComputationState s = simpleState(t, c.m, c.alpha, c.gamma, c.phi);
    run(s, controls);
    const SimpleReference r = simpleReference(s);
    for (int i = 0; i <= s.obsCount; ++i) {
        EXPECT_TRUE(near(s.levels[i], static_cast<double>(r.L[i]), 1e-11)) << i;
        EXPECT_TRUE(near(s.trends[i], static_cast<double>(r.T[i]), 1e-11)) << i;
        // The weights depend on the times and constants, not on the data, and are held to a
        // tighter bound than the states.
        EXPECT_TRUE(near(s.levelWeights[i], static_cast<double>(r.A[i]), 1e-13)) << i;
        EXPECT_TRUE(near(s.trendWeights[i], static_cast<double>(r.B[i]), 1e-13)) << i;
    }
}

// The cases include both branches of the starting correction: m = 1, gamma = 1 and alpha = 1 take
// the short one. Gamma 0 keeps the correction weight at 0, and m = 40 starts from all
// observations.
INSTANTIATE_TEST_SUITE_P(
    Cases, simple_smoothing_states,
    ::testing::Values(SimpleCase{false, 10, 0.3, 0.2, 1.0}, SimpleCase{true, 10, 0.3, 0.2, 1.0},
                      SimpleCase{true, 10, 0.3, 0.2, 0.8}, SimpleCase{true, 1, 0.5, 0.1, 0.9},
                      SimpleCase{true, 40, 0.05, 0.6, 0.95}, SimpleCase{false, 5, 0.7, 0.0, 0.6},
                      SimpleCase{true, 8, 0.2, 1.0, 0.9}, SimpleCase{true, 8, 1.0, 0.3, 0.9}));

TEST(simple_smoothing, OneInitialObservationStartsAtTheFirstValue) {
    ComputationState s = simpleState(test::irregularTimes(12), 1, 0.4, 0.3, 0.9);
    run(s, controls);
    // Both starting means are y[1] here, so the level equals it exactly and their difference is 0.
    EXPECT_EQ(s.levels[0], s.transValues[1]);
    EXPECT_EQ(s.trends[0], 0.0);
}

TEST(simple_smoothing, AlphaOneReproducesTheData) {
    ComputationState s = simpleState(test::irregularTimes(15), 6, 1.0, 0.4, 0.8);
    run(s, controls);
    EXPECT_EQ(s.levels[0], s.transValues[1]);
    EXPECT_EQ(s.trends[0], 0.0);
    for (int i = 1; i <= s.obsCount; ++i) {
        // With 1 - alpha = 0 the update is A / (0 + A) = 1. The level then forgets its past, and
        // the correction stays at 0 because nothing is left over from y[i] - L.
        EXPECT_EQ(s.levelWeights[i], 1.0);
        EXPECT_EQ(s.levels[i], s.transValues[i]);
        EXPECT_EQ(s.trends[i], 0.0);
        EXPECT_EQ(SmoothVal(s, controls, i), s.transValues[i]);
    }
}

TEST(simple_smoothing, GammaZeroWithoutDampingKeepsTheStartingCorrection) {
    ComputationState s = simpleState(test::irregularTimes(15), 6, 0.3, 0.0, 1.0);
    run(s, controls);
    // A starting correction of 0 would satisfy the checks below without showing anything.
    ASSERT_NE(s.trends[0], 0.0);
    for (int i = 0; i <= s.obsCount; ++i) {
        EXPECT_EQ(s.trendWeights[i], 0.0);
        // With weight 0 and phi = 1 the update multiplies the correction by 1 and adds 0, so it
        // stays exact and the forecast is flat at every horizon.
        EXPECT_EQ(s.trends[i], s.trends[0]);
        for (double x : {0.0, 0.7, 3.0, 25.0})
            EXPECT_DOUBLE_EQ(forecast(s, controls, i, x), s.levels[i] + s.trends[0]);
    }
}

TEST(simple_smoothing, GammaZeroLetsTheCorrectionDecay) {
    ComputationState s = simpleState(test::irregularTimes(15), 6, 0.3, 0.0, 0.7);
    run(s, controls);
    for (int i = 1; i <= s.obsCount; ++i) {
        const double d = s.times[i] - s.times[i - 1];
        // Only the damping acts: a gap of 2 leaves 0.49 of the correction.
        EXPECT_TRUE(near(s.trends[i], std::pow(0.7, d) * s.trends[i - 1], 1e-14)) << i;
    }
}

TEST(simple_smoothing, ForecastDampsTheCorrection) {
    ComputationState s = simpleState(test::irregularTimes(15), 6, 0.3, 0.2, 0.7);
    run(s, controls);
    for (int i : {0, 4, 15}) {
        for (double x : {0.0, 0.5, 2.0, 7.25})
            EXPECT_TRUE(
                near(forecast(s, controls, i, x), s.levels[i] + std::pow(0.7, x) * s.trends[i], 1e-14));
        // A negative horizon counts as 0, here and in vare below.
        EXPECT_EQ(forecast(s, controls, i, -2.5), forecast(s, controls, i, 0));
        // The smoothed value of code 0 therefore includes the correction; it is not the level
        // alone.
        EXPECT_DOUBLE_EQ(forecast(s, controls, i, 0), SmoothVal(s, controls, i));
        EXPECT_EQ(vare(s, controls, i, -1), vare(s, controls, i, 0));
    }
}

TEST(simple_smoothing, VarianceWithoutGammaUsesTheLevelWeightOnly) {
    // The expected values do not contain phi: without gamma, damping must not change the variance.
    for (double phi : {1.0, 0.6}) {
        ComputationState s = simpleState(test::irregularTimes(20), 5, 0.3, 0.0, phi);
        run(s, controls);
        for (int i : {0, 1, 7, 20}) {
            const double A = s.levelWeights[i];
            // This is the surplus while the level weight lies above alpha, cut off at 0 below it:
            // A = 0.38 gives 0.7 * 0.08 = 0.056.
            const double bracket = 0.7 * std::max(A - 0.3, 0.0);
            EXPECT_TRUE(near(vare(s, controls, i, 0), 1 - 0.09 + bracket, 1e-14));
            EXPECT_TRUE(near(vare(s, controls, i, 1), 1 + bracket, 1e-14));
            EXPECT_TRUE(near(vare(s, controls, i, 3.5), 1 + 0.09 * 2.5 + bracket, 1e-14));
        }
    }
}

/// The variance factor exactly as written, each power taken on its own.
double simpleVariance(double alpha, double gamma, double phi, double A, double B, double h) {
    const long double a = alpha, g = gamma, f = phi;
    // c equals 1 - (1 - a)(1 - g), and u is the same combination of the actual weights A and B.
    // For a = 0.3 and g = 0.25, c is 0.475.
    const long double c = a + (1 - a) * g, u = (1 - A) * B + A;
    auto P = [&](long double e) { return std::pow(f, e); };
    long double v;
    // The damped form divides by f - 1 and P(2) - 1, which vanish at f = 1. The test's 0.99999999
    // also takes this branch.
    if (phi > 0.9999999) {
        v = 1 + c * c * (h - 1) + (1 - c) * std::max(u - c, 0.0L);
    } else {
        const long double k = (a / c - 1) * (1 - f) / f;
        const long double Pp = P(2 * h + 2) - 2 * P(h + 3) - 2 * P(h + 2) + 2 * P(3) + P(2);
        const long double Q = 2 * P(h + 3) - 2 * P(3) + 2 * f - 2 * P(h + 1);
        const long double R = std::pow(k * f - f + 1, 2.0L) * (P(2) - 1) * h + k * k * Pp + k * Q -
                              std::pow(f - 1, 3.0L) * (f + 1);
        // At h = 1 the terms of R cancel and core is 1, matching the undamped form without its
        // last term.
        const long double core = c * c * R / (std::pow(f - 1, 2.0L) * (P(2) - 1)) + 1;
        // For whole h this is f + f^2 + ... + f^h: f = 0.5 and h = 2 give 0.75.
        const long double gs = f * (P(h) - 1) / (f - 1);
        v = core + (1 + c) * std::max(u - c, 0.0L) +
            std::pow(gs * c, 2.0L) * (1 + k) * std::max((A / u - 1) * (1 - f) / f - k, 0.0L);
    }
    return static_cast<double>(std::max(v, 0.0L));
}

TEST(simple_smoothing, VarianceWithGammaFollowsTheFormulas) {
    for (double phi : {1.0, 0.99999999, 0.9, 0.5}) {
        ComputationState s = simpleState(test::irregularTimes(20), 5, 0.3, 0.25, phi);
        run(s, controls);
        for (int i : {0, 3, 20}) {
            for (double h : {0.0, 1.0, 2.5, 10.0}) {
                const double expected =
                    simpleVariance(0.3, 0.25, phi, s.levelWeights[i], s.trendWeights[i], h);
                EXPECT_TRUE(near(vare(s, controls, i, h), expected, 1e-12))
                    << phi << " " << i << " " << h;
                EXPECT_GE(vare(s, controls, i, h), 0.0);
            }
        }
    }
}

TEST(engine_frame, Geomsum) {
    auto geomsum = [](double phi, double x) {
        return static_cast<double>(engine::geomsumExtended(phi, x));
    };
    // The closed form is 0 / 0 at phi = 1, where the sum is x itself, also for fractional x.
    for (double x : {0.0, 0.3, 1.0, 17.5}) EXPECT_EQ(geomsum(1, x), x);
    EXPECT_EQ(geomsum(0.8, 0), 0.0);
    EXPECT_DOUBLE_EQ(geomsum(0.8, 1), 0.8);
    EXPECT_DOUBLE_EQ(geomsum(0.8, 3), 0.8 + 0.64 + 0.512);
    EXPECT_DOUBLE_EQ(geomsum(0.8, 0.5), 0.8 * (std::sqrt(0.8) - 1) / (0.8 - 1));
}

TEST(engine_frame, EveryRunCountsOnce) {
    ComputationState s = simpleState(test::unitTimes(10), 3, 0.3, 0.2, 1);
    // Starting from 5 tells an increment from a reset to 1.
    s.runCount = 5;
    run(s, controls);
    EXPECT_EQ(s.runCount, 6);
    run(s, controls);
    EXPECT_EQ(s.runCount, 7);
}

TEST(engine_frame, ArraysOfAnotherMethodStopTheRun) {
    // Read for code 1 (no trends, no weights), then switched to code 0.
    ComputationState s = makeState(1, test::unitTimes(10), test::wavyValues(test::unitTimes(10)), 3);
    s.methodCode = 0;
    s.alpha = 0.3;
    EXPECT_THROW(run(s, controls), ComputationFault);
    EXPECT_EQ(s.runCount, 1);
}

TEST(engine_frame, QueriesNeverReadOutsideTheArrays) {
    ComputationState s = simpleState(test::unitTimes(10), 3, 0.3, 0.2, 0.9);
    run(s, controls);
    // Ten observations make 0 to 10 the valid indices, so these are the nearest ones outside.
    for (int i : {-1, 11}) {
        EXPECT_THROW(forecast(s, controls, i, 1), ComputationFault);
        EXPECT_THROW(SmoothVal(s, controls, i), ComputationFault);
        EXPECT_THROW(vare(s, controls, i, 1), ComputationFault);
    }
    // The user switches to code 0 after a run of code 1: trends and weights are empty.
    s.trends.clear();
    s.levelWeights.clear();
    s.trendWeights.clear();
    // Index 2 is a valid observation, so checking the index alone would not be enough.
    EXPECT_THROW(forecast(s, controls, 2, 1), ComputationFault);
    EXPECT_THROW(SmoothVal(s, controls, 2), ComputationFault);
    EXPECT_THROW(vare(s, controls, 2, 1), ComputationFault);
}

TEST(engine_frame, FloatingPointFaultLeavesTheRun) {
    // A constant above 1 gives a negative discount base, and a fractional
    // step makes its power an invalid operation.
    ComputationState s = simpleState(test::irregularTimes(10), 3, 1.5, 0.2, 1);
    EXPECT_THROW(run(s, controls), FloatingPointFault);
    // Floating-point flags stay set until cleared, and later tests in this process would see them.
    clearFp();
}

}  // namespace
}  // namespace karvo
