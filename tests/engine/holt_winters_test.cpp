// Code 4: Holt-Winters with seasonal indices or harmonics, additive or
// multiplicative, and the absorbed faults of the seasonal corrections.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "core/CommandFrame.h"
#include "core/FpGuard.h"
#include "engine/Methods.h"
#include "params/RecordFit.h"
#include "tests/engine/EngineTestSupport.h"

namespace karvo {
namespace {

using test::makeState;
using test::near;

// Runs the seasonal trend recursion on synthetic series and compares the stored states with an
// independent version written out in full. A test builds a state with makeState and a seasonal
// table, adjusts its constants, calls run, and then reads the state arrays or queries forecast,
// SmoothVal and vare. The reference takes its inputs from the same state object but keeps its
// results apart, so it can be computed after the run. Other tests pin down exact properties:
// phases of a time, steps with zero error, clamped forecasts, corrections that fail on a zero
// divisor, and queries on tables that do not fit the settings.
Controls seasonality(bool harmonics, bool multiplicative) {
    Controls c;
    c.UseHarm = harmonics;
    c.UseMult = multiplicative;
    return c;
}

// The cosine depends on the index, not on the time, so it acts as a disturbance that trend and
// season cannot fully absorb. Without it the errors could shrink until a wrong correction went
// unnoticed.
std::vector<double> seasonalValues(const std::vector<double>& t, double period) {
    std::vector<double> y;
    for (std::size_t i = 0; i < t.size(); ++i)
        y.push_back(20 + 0.2 * t[i] + 3 * std::sin(6.283185307179586 * t[i] / period) +
                    0.5 * std::cos(3.1 * i));
    return y;
}

// Harmonics are set up as two waves, which gives four coefficient rows; indices get one row per
// whole position of the period, so a fractional period would be cut off. Tests that need other
// constants change them after this call and before run.
ComputationState seasonalState(const std::vector<double>& t, const std::vector<double>& y, int m,
                               bool harmonics, double period) {
    ComputationState s = makeState(4, t, y, m);
    s.alpha = 0.3;
    s.gamma = 0.1;
    s.delta = 0.2;
    if (harmonics)
        test::prepareHarmonics(s, 2, period);
    else
        test::prepareSeasonalIndices(s, static_cast<int>(period));
    return s;
}

/// Holt-Winters written out step by step, each protected correction under tryFp.
struct Reference {
    std::vector<double> L, T, A, B;
    std::vector<std::vector<double>> S;
    std::vector<double> N;
};

// Indices 1 to n of the result are observations and index 0 is the start. The backward pass
// borrows slots 1 to m - 1 for its own steps, and the forward pass later overwrites them.
Reference holtWintersReference(const ComputationState& s, bool harm, bool mult) {
    const int n = s.obsCount, m = s.initCount, K = s.seasonCount;
    const double a = s.alpha, g = s.gamma, dl = s.delta, q = s.meanSpacing;
    const auto& t = s.times;
    const auto& y = s.transValues;
    Reference r;
    r.L.assign(n + 1, 0);
    r.T.assign(n + 1, 0);
    r.A.assign(n + 1, 0);
    r.B.assign(n + 1, 0);
    r.S.assign(K, std::vector<double>(n + 1, 0));
    r.N.assign(K, 0);
    // Starting weights are the fixed points of the recursions at the mean spacing. With alpha 0.3
    // and q = 1, A[0] = 0.3 and the next weight is 0.3 / (0.7 + 0.3) = 0.3 again; only uneven
    // steps move it.
    r.A[0] = 1 - std::pow(1 - a, q);
    r.B[0] = 1 - std::pow(1 - g, q);
    // The floor keeps the starting square sums finite when delta is 0. It is used for the start
    // only; the decay inside a step takes delta itself.
    const double dm = std::max(dl, 1e-06);
    for (int k = 0; k < K; ++k) r.N[k] = harm ? 1 / dm / 2 : 1 / (1 - std::pow(1 - dm, K)) / q;
    double prevDt = q;
    std::vector<double> x(K);
    // One step from state i - 1 to state i. The state index i and the observation index j are
    // separate because the backward pass visits observation m - i at its step i. The distance d
    // must be positive in both directions.
    auto step = [&](int i, int j, double d) {
        r.A[i] = r.A[i - 1] / (std::pow(1 - a, d) + r.A[i - 1]);
        // The trend weight also depends on the ratio of the previous step length to this one,
        // which is why prevDt is saved at the end of each step and reset between the passes.
        r.B[i] = r.B[i - 1] / (std::pow(1 - g, d) * prevDt / d + r.B[i - 1]);
        int p1 = 0, p2 = 0;
        double w = 0, season = 0;
        if (harm) {
            for (int k = 0; k < K; ++k) {
                x[k] = std::sin((t[j] - s.harmShifts[k]) * 6.283185307179586 / s.harmPeriods[k]);
                season += r.S[k][i - 1] * x[k];
            }
        } else {
            const double f = std::floor(t[j]);
            p1 = static_cast<int>(std::fmod(f, K));
            // fmod keeps the sign of its argument, so a negative time needs the shift. For t =
            // -0.5 and K = 12 the floor is -1, p1 becomes 11, p2 wraps to 0 and w is 0.5.
            if (p1 < 0) p1 += K;
            p2 = p1 == K - 1 ? 0 : p1 + 1;
            w = t[j] - f;
            season = (1 - w) * r.S[p1][i - 1] + w * r.S[p2][i - 1];
        }
        // The multiplicative forecast cuts level plus trend off at 0. The level update below still
        // uses the uncut sum, so a level can stay negative while its forecasts are 0.
        const double f = mult ? std::exp(season) * std::max(0.0, d * r.T[i - 1] + r.L[i - 1])
                              : r.L[i - 1] + d * r.T[i - 1] + season;
        const double e = y[j] - f;
        r.L[i] = r.L[i - 1] + d * r.T[i - 1] + r.A[i] * e;
        r.T[i] = r.T[i - 1] + r.B[i] * r.A[i] * e / d;
        const double decay = std::pow(1 - dl, d);
        // The old sums decay before the squares of this observation are added, so the corrections
        // below divide by sums that already include it. For indices only the two neighbouring
        // positions gain anything.
        for (int k = 0; k < K; ++k) r.N[k] = harm ? x[k] * x[k] + decay * r.N[k] : decay * r.N[k];
        if (!harm) {
            r.N[p1] += (1 - w) * (1 - w);
            r.N[p2] += w * w;
        }
        // Copying first makes the previous value the default: whatever correction fails further
        // down, the row still holds a valid state i.
        for (int k = 0; k < K; ++k) r.S[k][i] = r.S[k][i - 1];
        double prod = 1, sum = 0;
        if (harm) {
            // A regressor whose square sum is 0 is left out here, since its quotient would be 0 /
            // 0. If all are left out, prod is 1 and sum is 0, and the correction below fails in
            // its own division.
            for (int k = 0; k < K; ++k)
                if (r.N[k] > 0) {
                    prod *= 1 - x[k] * x[k] / r.N[k];
                    sum += x[k] * x[k] / r.N[k];
                }
        } else {
            // The fallbacks 0 and 1 turn the correction into the plain (1 - A) * e. With delta = 1
            // and a whole time, N[p1] = 1 and N[p2] = 0, so w * w / N[p2] is 0 / 0; position p1 is
            // still corrected in full.
            prod = tryFp([&] {
                       return (1 - (1 - w) * (1 - w) / r.N[p1]) * (1 - w * w / r.N[p2]);
                   }).value_or(0);
            sum = tryFp([&] { return (1 - w) * (1 - w) / r.N[p1] + w * w / r.N[p2]; }).value_or(1);
        }
        const double A = r.A[i];
        // An empty result means that no seasonal row changes in this step. Level and trend are
        // already updated and keep their new values.
        auto corr = tryFp([&] {
            if (!mult) return (1 - A) * e * (1 - prod) / sum;
            // The bound of -1 keeps the logarithm's argument from going negative. With e / f = -3,
            // A = 0.3 and prod = 0 it is 1 - 0.7 = 0.3, where the unbounded ratio would give -1.1.
            // A forecast of 0 fails earlier, in e / f.
            if (harm) return std::log(std::max(e / f, -1.0) * (1 - A) * (1 - prod) + 1) / sum;
            return std::log(std::max(e / f, -1.0) * (1 - A) + 1) * (1 - prod) / sum;
        });
        if (corr) {
            if (harm) {
                for (int k = 0; k < K; ++k) {
                    auto v = tryFp([&] { return r.S[k][i] + *corr * x[k] / r.N[k]; });
                    // The first coefficient that fails ends the loop. Coefficients before it keep
                    // their correction, and those after it keep their previous value even if their
                    // own division would succeed.
                    if (!v) break;
                    r.S[k][i] = *v;
                }
            } else {
                auto v1 = tryFp([&] { return r.S[p1][i] + (1 - w) * *corr / r.N[p1]; });
                if (v1) {
                    r.S[p1][i] = *v1;
                    // The second position is tried only after the first succeeded, and its failure
                    // does not undo the first.
                    auto v2 = tryFp([&] { return r.S[p2][i] + w * *corr / r.N[p2]; });
                    if (v2) r.S[p2][i] = *v2;
                }
            }
        }
        prevDt = d;
    };
    // The backward pass starts on observation m and runs down to observation 1 to find starting
    // values. With m = 1 its loop is empty, so the start is y[1] with no trend and no season.
    r.L[0] = y[m];
    for (int i = 1; i <= m - 1; ++i) step(i, m - i, t[m - i + 1] - t[m - i]);
    for (int k = 0; k < K; ++k) r.S[k][0] = r.S[k][m - 1];
    // The backward trend runs against time, so its sign is turned. The level is then moved one
    // mean spacing further back from observation 1.
    r.T[0] = -r.T[m - 1];
    r.L[0] = r.L[m - 1] - q * r.T[0];
    // The square sums N are not reset, so the forward pass goes on from what the backward pass
    // gathered. The weights do restart, because step 1 reads A[0] and B[0], which no step
    // overwrites.
    prevDt = q;
    for (int i = 1; i <= n; ++i) step(i, i, t[i] - t[i - 1]);
    return r;
}

// Square sums have no history, so only their final values can be compared. A failed ASSERT leaves
// this helper but not the calling test.
void expectStatesMatch(const ComputationState& s, const Reference& r, double tolerance) {
    for (int i = 0; i <= s.obsCount; ++i) {
        ASSERT_TRUE(near(s.levels[i], r.L[i], tolerance)) << i;
        ASSERT_TRUE(near(s.trends[i], r.T[i], tolerance)) << i;
        ASSERT_TRUE(near(s.levelWeights[i], r.A[i], tolerance)) << i;
        ASSERT_TRUE(near(s.trendWeights[i], r.B[i], tolerance)) << i;
        for (int k = 0; k < s.seasonCount; ++k)
            ASSERT_TRUE(near(s.seasonStates[k][i], r.S[k][i], tolerance)) << k << " " << i;
    }
    for (int k = 0; k < s.seasonCount; ++k)
        ASSERT_TRUE(near(s.seasonSquareSums[k], r.N[k], tolerance)) << k;
}

struct SeasonalCase {
    bool harmonics, multiplicative, irregular;
    int m;
};

// GoogleTest finds this overload through the argument's namespace and uses it to describe a
// failing case, instead of printing its raw bytes.
void PrintTo(const SeasonalCase& c, std::ostream* os) {
    *os << (c.harmonics ? "harmonics" : "indices")
        << (c.multiplicative ? " multiplicative" : " additive")
        << (c.irregular ? " irregular" : " regular") << " m=" << c.m;
}

class HoltWintersStates : public ::testing::TestWithParam<SeasonalCase> {};
using holt_winters_states = HoltWintersStates;

TEST_P(holt_winters_states, FollowTheRecursions) {
    const SeasonalCase c = GetParam();
    const auto t = c.irregular ? test::irregularTimes(60) : test::unitTimes(60);
    ComputationState s = seasonalState(t, seasonalValues(t, 12), c.m, c.harmonics, 12);
    const Controls controls = seasonality(c.harmonics, c.multiplicative);
    run(s, controls);
    // The reference reads times, values and constants from s after the run, so it sees the same
    // prepared inputs as the engine.
    expectStatesMatch(s, holtWintersReference(s, c.harmonics, c.multiplicative), 1e-10);
}

// m = 13 is one more than the period, so the backward pass takes 12 steps; m = 1 skips it, and m =
// 60 sends it through the whole series.
INSTANTIATE_TEST_SUITE_P(
    Cases, holt_winters_states,
    ::testing::Values(SeasonalCase{false, false, false, 13}, SeasonalCase{false, false, true, 13},
                      SeasonalCase{false, true, true, 13}, SeasonalCase{true, false, false, 13},
                      SeasonalCase{true, false, true, 13}, SeasonalCase{true, true, true, 13},
                      SeasonalCase{false, false, true, 1}, SeasonalCase{true, true, true, 1},
                      SeasonalCase{false, true, false, 60}));

TEST(holt_winters, TwentyHarmonicsFollowTheRecursions) {
    const auto t = test::unitTimes(1500);
    ComputationState s = seasonalState(t, seasonalValues(t, 12), 10, true, 48);
    // This second call replaces the two harmonics set up by seasonalState and must come before
    // run. The tolerance is wider than elsewhere because rounding differences add up over 1500
    // steps.
    test::prepareHarmonics(s, 20, 48);
    s.delta = 0.1;
    run(s, seasonality(true, false));
    expectStatesMatch(s, holtWintersReference(s, true, false), 1e-9);
}

// The fractions are exact in binary, so w is compared without tolerance. The last time lies far
// beyond the range of int: 1e12 leaves 4 modulo 12, plus 3 gives position 7, which fails if the
// time is converted to int before the remainder is taken.
TEST(holt_winters, PhaseOfATime) {
    struct Case {
        double t;
        int p1, p2;
        double w;
    };
    for (const Case c : {Case{25.5, 1, 2, 0.5}, Case{11.25, 11, 0, 0.25}, Case{-0.5, 11, 0, 0.5},
                         Case{-12, 0, 1, 0}, Case{24, 0, 1, 0}, Case{1e12 + 3.75, 7, 8, 0.75}}) {
        const engine::SeasonPhase p = engine::PeriodPositions(12).of(c.t);
        EXPECT_EQ(p.p1, c.p1) << c.t;
        EXPECT_EQ(p.p2, c.p2) << c.t;
        EXPECT_EQ(p.w, c.w) << c.t;
    }
}

TEST(holt_winters, SeasonalTermInterpolatesBetweenTwoPositions) {
    const auto t = test::unitTimes(30);
    ComputationState s = seasonalState(t, seasonalValues(t, 12), 13, false, 12);
    const Controls additive = seasonality(false, false);
    run(s, additive);
    const int i = 10;       // t[10] = 10
    const double h = 15.5;  // 25.5: positions 1 and 2, halfway
    const double season = 0.5 * s.seasonStates[1][i] + 0.5 * s.seasonStates[2][i];
    EXPECT_TRUE(near(forecast(s, additive, i, h), s.levels[i] + h * s.trends[i] + season, 1e-14));
    EXPECT_TRUE(near(SmoothVal(s, additive, i), s.levels[i] + s.seasonStates[10][i], 1e-14));
    EXPECT_TRUE(near(forecast(s, additive, i, 0), SmoothVal(s, additive, i), 1e-14));
    // A negative distance gives the same answer as distance 0.
    EXPECT_EQ(forecast(s, additive, i, -2), forecast(s, additive, i, 0));
}

TEST(holt_winters, MultiplicativeForecastIsNeverNegative) {
    const auto t = test::unitTimes(30);
    ComputationState s = seasonalState(t, seasonalValues(t, 12), 13, false, 12);
    const Controls mult = seasonality(false, true);
    run(s, mult);
    // The state is altered after the run, so the queries read these two numbers directly and no
    // recursion has to produce them.
    s.levels[5] = -1;
    s.trends[5] = 0.1;
    EXPECT_EQ(forecast(s, mult, 5, 3), 0.0);   // -1 + 0.3 < 0
    EXPECT_GT(forecast(s, mult, 5, 20), 0.0);  // -1 + 2 > 0
    EXPECT_EQ(forecast(s, mult, 5, 0), 0.0);
    // SmoothVal does not cut off at 0 as the forecast does, so the two agree at distance 0 only
    // while the level is not negative.
    EXPECT_TRUE(near(SmoothVal(s, mult, 5), -std::exp(s.seasonStates[5][5]), 1e-14));
    for (int i : {3, 20}) EXPECT_TRUE(near(forecast(s, mult, i, 0), SmoothVal(s, mult, i), 1e-14));
}

// Comparisons are exact because a zero error must add exactly 0 to each state. Observation 25 lies
// after the 13 initial ones, so changing it cannot alter the states up to 24, and the second run
// reaches the same step.
TEST(holt_winters, AnObservationOnItsForecastLeavesTheStateUnchanged) {
    const auto t = test::irregularTimes(40);
    auto y = seasonalValues(t, 12);
    ComputationState s = seasonalState(t, y, 13, false, 12);
    const Controls additive = seasonality(false, false);
    run(s, additive);
    // Put observation 25 exactly on the one-step forecast of the step, as the step computes it.
    const int i = 25;
    const double d = s.times[i] - s.times[i - 1];
    const engine::SeasonPhase p = engine::PeriodPositions(12).of(s.times[i]);
    const double season = (1 - p.w) * s.seasonStates[p.p1][i - 1] + p.w * s.seasonStates[p.p2][i - 1];
    // The order of the operations matters: a sum rounded differently would leave a tiny error
    // instead of 0 and break the exact comparisons.
    s.transValues[i] = s.levels[i - 1] + d * s.trends[i - 1] + season;
    run(s, additive);
    EXPECT_EQ(s.levels[i], s.levels[i - 1] + d * s.trends[i - 1]);
    EXPECT_EQ(s.trends[i], s.trends[i - 1]);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(s.seasonStates[k][i], s.seasonStates[k][i - 1]) << k;
}

// At a whole time w is 0, so the correction of position p2 is multiplied by 0 while p1 takes all
// of it.
TEST(holt_winters, WholeTimeActsOnOnePositionOnly) {
    const auto t = test::unitTimes(30);
    ComputationState s = seasonalState(t, seasonalValues(t, 12), 5, false, 12);
    const Controls additive = seasonality(false, false);
    run(s, additive);
    for (int i = 1; i <= 30; ++i) {
        const int p1 = i % 12, p2 = (i + 1) % 12;
        EXPECT_EQ(s.seasonStates[p2][i], s.seasonStates[p2][i - 1]) << i;
        EXPECT_NE(s.seasonStates[p1][i], s.seasonStates[p1][i - 1]) << i;
    }
}

TEST(holt_winters, OneInitialObservationStartsFromIt) {
    const auto t = test::irregularTimes(20);
    ComputationState s = seasonalState(t, seasonalValues(t, 6), 1, true, 6);
    run(s, seasonality(true, false));
    EXPECT_EQ(s.levels[0], s.transValues[1]);
    EXPECT_EQ(s.trends[0], 0.0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(s.seasonStates[k][0], 0.0);
}

// With delta = 0 the decay factor is 1 and each step only adds its squared regressor. The start is
// 1 / (2 * 1e-06) = 500000, from the floor on delta.
TEST(holt_winters, WithoutDeltaTheSquareSumsOnlyGrow) {
    const auto t = test::irregularTimes(20);
    ComputationState s = seasonalState(t, seasonalValues(t, 6), 5, true, 6);
    s.delta = 0;
    run(s, seasonality(true, false));
    for (int k = 0; k < 4; ++k) {
        long double expected = 1 / (2 * 1e-06);
        auto add = [&](int j) {
            const double x =
                std::sin((s.times[j] - s.harmShifts[k]) * 6.283185307179586 / s.harmPeriods[k]);
            expected += x * x;
        };
        // With m = 5 the backward pass visits observations 4 down to 1, so these count twice in
        // the total and observation 5 only once.
        for (int i = 1; i <= 4; ++i) add(5 - i);  // backward pass
        for (int i = 1; i <= 20; ++i) add(i);
        EXPECT_TRUE(near(s.seasonSquareSums[k], static_cast<double>(expected), 1e-14)) << k;
        EXPECT_TRUE(near(
            s.harmValues[k],
            std::sin((s.times[20] - s.harmShifts[k]) * 6.283185307179586 / s.harmPeriods[k]), 1e-15));
    }
}

TEST(holt_winters, ZeroSquareSumsEndTheCorrectionQuietly) {
    // delta = 1 forgets the square sums: a regressor that is 0 at the time of
    // a step leaves a zero sum, and its correction divides 0 by 0.
    std::vector<double> t;
    for (int i = -10; i <= 20; ++i) t.push_back(i);
    for (bool harmonics : {true, false}) {
        ComputationState s = seasonalState(t, seasonalValues(t, 4), 3, harmonics, 4);
        s.delta = 1;
        const Controls controls = seasonality(harmonics, false);
        run(s, controls);
        // An absorbed fault must leave no raised flag behind, or later code would take it for a
        // fault of its own.
        EXPECT_FALSE(fpFaultRaised());
        expectStatesMatch(s, holtWintersReference(s, harmonics, false), 1e-12);
        if (harmonics) {
            // t = 0 is observation 11: every coefficient keeps its previous value.
            for (int k = 0; k < 4; ++k) EXPECT_EQ(s.seasonStates[k][11], s.seasonStates[k][10]) << k;
        }
    }
}

TEST(holt_winters, ManyAbsorbedFaultsInALongSeries) {
    // Failing corrections far apart and in every step, across many checkpoints.
    std::vector<double> t;
    for (int i = -700; i <= 900; ++i) t.push_back(i);
    for (bool harmonics : {true, false}) {
        ComputationState s = seasonalState(t, seasonalValues(t, 8), 20, harmonics, 8);
        s.delta = 1;
        run(s, seasonality(harmonics, false));
        EXPECT_FALSE(fpFaultRaised());
        expectStatesMatch(s, holtWintersReference(s, harmonics, false), 1e-12);
    }
    // Rare failures: a zero square sum only at t = 0 and t = 1000.
    std::vector<double> u;
    // Only i = 0 and i = 1000 give whole times; the shift of 0.37 keeps the others away from them.
    // It also makes the steps next to these two uneven.
    for (int i = -600; i <= 1200; ++i) u.push_back(i + (i % 1000 == 0 ? 0.0 : 0.37));
    ComputationState s = seasonalState(u, seasonalValues(u, 8), 20, true, 8);
    s.delta = 1;
    run(s, seasonality(true, false));
    EXPECT_FALSE(fpFaultRaised());
    expectStatesMatch(s, holtWintersReference(s, true, false), 1e-12);
}

TEST(holt_winters, ZeroForecastEndsTheMultiplicativeCorrection) {
    // A level far below 0 makes level plus trend negative: the forecast is 0
    // and the correction of that step fails without stopping the run.
    const auto t = test::unitTimes(30);
    auto y = seasonalValues(t, 12);
    // The vector starts at observation 1, so y[13] is observation 14 and this loop fills
    // observations 15 to 30.
    for (int i = 14; i < 30; ++i) y[i] = 1e-3;
    y[13] = 1e-9;
    for (bool harmonics : {false, true}) {
        ComputationState s = seasonalState(t, y, 13, harmonics, 12);
        // With both constants at 1 the level lands on observation 14, almost 0, and the trend
        // takes the whole drop of about 24.5 from observation 13. At observation 15 level plus
        // trend is therefore about -24.5 and the forecast is 0.
        s.alpha = 1;
        s.gamma = 1;
        const Controls controls = seasonality(harmonics, true);
        run(s, controls);
        expectStatesMatch(s, holtWintersReference(s, harmonics, true), 1e-12);
    }
}

TEST(holt_winters, VarianceIsTheUndampedHoltOne) {
    const auto t = test::irregularTimes(20);
    ComputationState s = seasonalState(t, seasonalValues(t, 12), 13, false, 12);
    s.delta = 0.7;  // plays no part in the variance
    run(s, seasonality(false, false));
    // The first part is 1 + 0.09 * 1.5 * 1.26667, about 1.171. The other two count only the excess
    // of the stored weights over alpha and gamma, so they vanish once the weights have settled.
    const double a = 0.3, g = 0.1, h = 2.5;
    for (int i : {0, 20}) {
        const double A = s.levelWeights[i], B = s.trendWeights[i];
        EXPECT_TRUE(near(vare(s, seasonality(false, false), i, h),
                         1 + a * a * (h - 1) * (1 + g * h + g * g * h * (2 * h - 1) / 6) +
                             (1 + a) * std::max(A - a, 0.0) +
                             a * a * h * h * (1 + g) * std::max(B - g, 0.0),
                         1e-14));
    }
}

TEST(holt_winters, SeasonalityChangedAfterTheRunNeverReadsOutside) {
    const auto t = test::unitTimes(20);
    ComputationState s = seasonalState(t, seasonalValues(t, 12), 13, false, 12);
    run(s, seasonality(false, false));
    // Harmonics chosen afterwards: no regressor tables.
    EXPECT_THROW(forecast(s, seasonality(true, false), 5, 1), ComputationFault);
    EXPECT_THROW(SmoothVal(s, seasonality(true, false), 5), ComputationFault);
    EXPECT_THROW(run(s, seasonality(true, false)), ComputationFault);
    // A method switched to 4 after a series read for code 1 has no weights.
    ComputationState other = makeState(1, t, seasonalValues(t, 12), 5);
    // The seasonal rows are supplied, which leaves the missing weights as the reason for the
    // faults below.
    test::prepareSeasonalIndices(other, 12);
    other.methodCode = 4;
    EXPECT_THROW(run(other, seasonality(false, false)), ComputationFault);
    EXPECT_THROW(vare(other, seasonality(false, false), 3, 1), ComputationFault);
}

TEST(holt_winters, AQueryChecksTheSeasonalRowsItReads) {
    const auto t = test::unitTimes(20);
    ComputationState s = seasonalState(t, seasonalValues(t, 12), 13, false, 12);
    const Controls additive = seasonality(false, false);
    run(s, additive);
    const int i = 5;
    const engine::SeasonPhase p = engine::PeriodPositions(12).of(s.times[i]);
    const double smoothed = SmoothVal(s, additive, i);
    // A row the query does not read, too short for i: the same answer.
    const int unread = (std::max(p.p1, p.p2) + 1) % 12;
    ASSERT_NE(unread, p.p1);
    ASSERT_NE(unread, p.p2);
    // Length i makes index i the first one outside the row. This row is cut before p1's because
    // the state cannot answer the query once p1's is short.
    s.seasonStates[unread].resize(i);
    EXPECT_EQ(SmoothVal(s, additive, i), smoothed);
    // A row it reads, too short: the command stops.
    s.seasonStates[p.p1].resize(i);
    EXPECT_THROW(SmoothVal(s, additive, i), ComputationFault);
    EXPECT_THROW(forecast(s, additive, i, 0), ComputationFault);
}

}  // namespace
}  // namespace karvo
