// Codes 6 and 8: the two quadratic-trend methods in the age.

#include <gtest/gtest.h>

#include <cmath>

#include "params/RecordFit.h"
#include "tests/engine/EngineTestSupport.h"

namespace karvo {
namespace {

using test::makeState;
using test::near;

// Checks codes 6 and 8 on data lying exactly on a parabola, on their starting fit and on their
// variance factor, and compares code 6 with a separate long double calculation. The tests build a
// state, set alpha, call run and then read levels, trends and quadTerms, which hold L, T and C of
// the parabola L + T a + C a^2 in the age a. Index 0 is the starting state, before the first
// observation.
const Controls controls{};

double parabola(double t) { return 2 + 0.5 * t - 0.04 * t * t; }

struct ParabolaCase {
    int code;
    bool irregular;
    int m;
    double alpha;
};

// GoogleTest finds this overload through the argument's namespace and uses it to describe the
// parameter.
void PrintTo(const ParabolaCase& c, std::ostream* os) {
    *os << "code " << c.code << (c.irregular ? " irregular" : " regular") << " m=" << c.m
        << " alpha=" << c.alpha;
}

class Parabola : public ::testing::TestWithParam<ParabolaCase> {};
using quadratic_trend_states = Parabola;

TEST_P(quadratic_trend_states, IsReproducedInEveryState) {
    const ParabolaCase c = GetParam();
    const auto t = c.irregular ? test::irregularTimes(30) : test::unitTimes(30);
    std::vector<double> y;
    for (double ti : t) y.push_back(parabola(ti));
    ComputationState s = makeState(c.code, t, y, c.m);
    s.alpha = c.alpha;
    run(s, controls);
    for (int i = 0; i <= s.obsCount; ++i) {
        const double ti = s.times[i];
        // In the age a: value(ti - a) = L + T a + C a^2.
        EXPECT_TRUE(near(s.levels[i], parabola(ti), 1e-9)) << i;
        // Age runs backwards in time, so the trend is the negated slope: at ti = 5 the slope is
        // 0.5 - 0.4 = 0.1 and the trend is -0.1.
        EXPECT_TRUE(near(s.trends[i], -(0.5 - 0.08 * ti), 1e-9)) << i;
        EXPECT_TRUE(near(s.quadTerms[i], -0.04, 1e-9)) << i;
        // A horizon of 1.5 is the age -1.5.
        EXPECT_TRUE(near(forecast(s, controls, i, 1.5), parabola(ti + 1.5), 1e-9)) << i;
    }
}

// Three initial observations determine the parabola exactly; twelve are more than it needs, but
// the fit must still return it because the data lie on it.
INSTANTIATE_TEST_SUITE_P(Cases, quadratic_trend_states,
                         ::testing::Values(ParabolaCase{6, false, 3, 0.3}, ParabolaCase{6, true, 3, 0.3},
                                           ParabolaCase{6, true, 12, 0.2},
                                           ParabolaCase{6, true, 12, 0.6},
                                           ParabolaCase{8, false, 3, 0.3}, ParabolaCase{8, true, 3, 0.3},
                                           ParabolaCase{8, true, 12, 0.2},
                                           ParabolaCase{8, true, 12, 0.6}));

TEST(quadratic_trend, ThreeInitialObservationsFixTheStartingParabola) {
    const auto t = test::irregularTimes(10);
    for (int code : {6, 8}) {
        ComputationState s = makeState(code, t, test::wavyValues(t), 3);
        s.alpha = 0.4;
        run(s, controls);
        for (int j = 1; j <= 3; ++j) {
            // An observation later than index 0 has a negative age there.
            const double a = s.times[0] - s.times[j];
            EXPECT_TRUE(
                near(s.levels[0] + s.trends[0] * a + s.quadTerms[0] * a * a, s.transValues[j], 1e-10));
        }
    }
}

/// Code 6 written out plainly.
TEST(triple_smoothing, FollowsTheCascadedSmoothings) {
    const auto t = test::irregularTimes(30);
    ComputationState s = makeState(6, t, test::wavyValues(t), 10);
    s.alpha = 0.3;
    run(s, controls);
    // g is the sum beta + beta^2 + ..., so q * g is the mean age of endless data at spacing q.
    // With q = 1, beta is 0.7, g is 2.333 and the three ages start at 2.333, 4.667 and 7.
    const long double k = 0.7L, q = s.meanSpacing, beta = std::pow(k, q), g = beta / (1 - beta);
    const long double L0 = s.levels[0], T0 = s.trends[0], C0 = s.quadTerms[0];
    long double a[3] = {q * g, 2 * q * g, 3 * q * g}, b[3], m[3];
    // These are the values that the update of b in the loop leaves unchanged at spacing q with w =
    // 1 - beta.
    b[0] = (q * q + 2 * q * a[0]) * g;
    b[1] = (q * q + 2 * q * a[1]) * g + b[0];
    b[2] = (q * q + 2 * q * a[2]) * g + b[1];
    // The smoothed values start where the starting parabola puts them, so solving for L, T and C
    // at this point would give L0, T0 and C0 back.
    for (int j = 0; j < 3; ++j) m[j] = L0 + T0 * a[j] + C0 * b[j];
    long double w = 1 - beta;
    for (int i = 1; i <= s.obsCount; ++i) {
        const long double d = s.times[i] - s.times[i - 1];
        w = w / (std::pow(k, d) + w);
        // b needs the ages from before this step, so it is updated ahead of a. Within each loop,
        // stage j reads stage j - 1 already updated.
        for (int j = 0; j < 3; ++j)
            b[j] = (d * d + b[j] + 2 * d * a[j]) * (1 - w) + (j ? w * b[j - 1] : 0);
        for (int j = 0; j < 3; ++j) a[j] = (1 - w) * (a[j] + d) + (j ? w * a[j - 1] : 0);
        for (int j = 0; j < 3; ++j) m[j] = (1 - w) * m[j] + w * (j ? m[j - 1] : s.transValues[i]);
        // m_j = L + T a_j + C b_j: subtract the first equation from the others.
        const long double a21 = a[1] - a[0], a31 = a[2] - a[0], b21 = b[1] - b[0], b31 = b[2] - b[0];
        const long double m21 = m[1] - m[0], m31 = m[2] - m[0];
        // With L gone, two equations in T and C remain; eliminating T gives C, and substitution
        // gives T and then L.
        const long double C = (m31 * a21 - m21 * a31) / (b31 * a21 - b21 * a31);
        const long double T = (m21 - C * b21) / a21;
        const long double L = m[0] - T * a[0] - C * b[0];
        EXPECT_TRUE(near(s.levels[i], static_cast<double>(L), 1e-8)) << i;
        EXPECT_TRUE(near(s.trends[i], static_cast<double>(T), 1e-8)) << i;
        EXPECT_TRUE(near(s.quadTerms[i], static_cast<double>(C), 1e-8)) << i;
    }
    // The last stage is compared without the solve, whose differences and divisions magnify
    // rounding, so a tighter bound holds.
    EXPECT_TRUE(near(s.smoothAgeSq3, static_cast<double>(b[2]), 1e-12));
    EXPECT_TRUE(near(s.smooth3, static_cast<double>(m[2]), 1e-12));
}

TEST(quadratic_trend, Variance) {
    const auto t = test::irregularTimes(10);
    for (int code : {6, 8}) {
        ComputationState s = makeState(code, t, test::wavyValues(t), 4);
        s.alpha = 0.3;
        run(s, controls);
        for (int i : {0, 10}) {
            // The expected values follow 1 + alpha^2 (h^4 - 1), whatever i and the code: h = 0
            // gives 0.91 and h = 2 gives 2.35.
            EXPECT_DOUBLE_EQ(vare(s, controls, i, 1), 1.0);
            EXPECT_DOUBLE_EQ(vare(s, controls, i, 0), 1 - 0.09);
            EXPECT_DOUBLE_EQ(vare(s, controls, i, 2), 0.09 * 15 + 1);
            EXPECT_EQ(SmoothVal(s, controls, i), s.levels[i]);
        }
    }
    // alpha = 1 runs with 0.99999, the variance keeps alpha itself.
    const auto u = test::unitTimes(10);
    for (int code : {6, 8}) {
        ComputationState s = makeState(code, u, test::wavyValues(u), 4);
        s.alpha = 1;
        run(s, controls);
        // With alpha = 1 the factor is h^4, so 0 at h = 0; 0.99999 would leave about 0.00002
        // there.
        for (double h : {0.0, 1.0, 2.5}) EXPECT_DOUBLE_EQ(vare(s, controls, 3, h), h * h * h * h);
    }
}

}  // namespace
}  // namespace karvo
