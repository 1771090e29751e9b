// The checked Holt-Winters steps of seasonal indices and their shortcuts (a
// step's division by its length, the phase of a time, repeating square sums,
// the forecasts given on the way): each the same number as the long way.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/Controls.h"
#include "engine/holtwinters/Recursion.h"
#include "params/RecordFit.h"
#include "tests/engine/EngineTestSupport.h"

namespace karvo {
namespace {

TEST(divisor, GivesTheQuotientForEveryStepLength) {
    const double lengths[] = {1,
                              2,
                              0.5,
                              0.25,
                              1024,
                              3,
                              0.1,
                              1.5,
                              7,
                              std::ldexp(1.0, -1030),
                              std::ldexp(1.0, 1010),
                              std::ldexp(1.0, -1000),
                              -4,
                              1e-300};
    const double values[] = {1, -2.5, 1e-308, 4.9e-324, 1.7e308, 0.3, 1e300, -7e-310};
    engine::holtwinters::Divisor divisor;
    for (double d : lengths) {
        divisor.set(d);
        for (double x : values) {
            const double q = x / d;
            EXPECT_EQ(std::signbit(divisor.divide(x)), std::signbit(q)) << x << " / " << d;
            if (std::isnan(q))
                EXPECT_TRUE(std::isnan(divisor.divide(x)));
            else
                EXPECT_EQ(divisor.divide(x), q) << x << " / " << d;
        }
    }
}

TEST(phase_walk, GivesThePhaseOfEveryTimeAsThePeriodPositionsDo) {
    const double big = 4503599627370496.0;  // 2^52
    const std::vector<std::vector<double>> walks = {
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
        {14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, -1, -2, -13},
        {-3, -2, -1, 0, 1, 2.5, 3.5, 4, 5, 5, 6},
        {big - 3, big - 2, big - 1, big, big + 1, big + 2},
        {2147483645, 2147483646, 2147483647, 2147483648.0, 2147483649.0},
        {1e-300, 1, 2, -1, 0, 1e-17, 1},
    };
    for (int period : {1, 2, 7, 12}) {
        const engine::PeriodPositions positions(period);
        for (const auto& walk : walks) {
            engine::PhaseWalk phases(positions, period);
            for (double t : walk) {
                const engine::SeasonPhase expected = positions.of(t), got = phases.of(t);
                EXPECT_EQ(got.p1, expected.p1) << period << " " << t;
                EXPECT_EQ(got.p2, expected.p2) << period << " " << t;
                EXPECT_EQ(got.w, expected.w) << period << " " << t;
            }
        }
    }
}

/// The run as the engine takes it, and the same run with every correction
/// protected on its own, which takes every step the long way.
void expectTheLongWay(ComputationState s, bool multiplicative) {
    ComputationState longWay = s;
    Controls controls;
    controls.UseMult = multiplicative;
    run(s, controls);
    const SeriesView series = seriesOf(longWay);
    const FitParameters params = fitParametersOf(longWay, controls);
    if (multiplicative)
        engine::holtwinters::Recursion<false, true>(series, params, longWay).runGuarded();
    else
        engine::holtwinters::Recursion<false, false>(series, params, longWay).runGuarded();
    EXPECT_EQ(s.levels, longWay.levels);
    EXPECT_EQ(s.trends, longWay.trends);
    EXPECT_EQ(s.levelWeights, longWay.levelWeights);
    EXPECT_EQ(s.trendWeights, longWay.trendWeights);
    EXPECT_EQ(s.seasonStates, longWay.seasonStates);
    EXPECT_EQ(s.seasonSquareSums, longWay.seasonSquareSums);

    // The forecasts a run gives on the way are the query's.
    ComputationState giving = s;
    for (std::vector<double>* weights : {&giving.levelWeights, &giving.trendWeights})
        std::fill(weights->begin(), weights->end(), -1.0);
    std::vector<double> given, queried;
    EXPECT_EQ(runGivingForecasts(seriesOf(giving), fitParametersOf(giving, controls), giving, given),
              !multiplicative);
    oneStepForecasts(s, controls, queried);
    if (!multiplicative) {
        EXPECT_EQ(given, queried);
    }
    // The weights are written either way: the variances of the likelihood read them.
    EXPECT_EQ(giving.levelWeights, s.levelWeights);
    EXPECT_EQ(giving.trendWeights, s.trendWeights);
}

/// Every run of a table of series and constants the long way.
void expectEveryRunTheLongWay() {
    // Whole times long enough for the square sums to repeat, broken by a
    // gap, a fractional stretch and a step back in phase; and delta near 0
    // (slow to repeat) and 1 (square sums forgotten).
    std::vector<double> t;
    for (int i = 1; i <= 1500; ++i) t.push_back(i);
    for (int i = 1502; i <= 2500; ++i) t.push_back(i);
    for (int i = 0; i < 40; ++i) t.push_back(2500.25 + i);
    for (int i = 2541; i <= 3600; ++i) t.push_back(i);
    const std::vector<double> irregular = test::irregularTimes(1500);
    const std::vector<double>* const timeSets[] = {&t, &irregular};
    for (const std::vector<double>* times : timeSets) {
        // 7: a part of a product of square sums; 16: the longest short
        // period; 24: past them.
        for (int period : {4, 7, 12, 16, 24}) {
            for (double delta : {0.3, 0.001, 1.0}) {
                for (bool multiplicative : {false, true}) {
                    // The backward pass from every observation, or from two periods.
                    const int m = times == &t && delta == 0.3 ? static_cast<int>(t.size()) : 2 * period;
                    ComputationState s = test::makeState(4, *times, test::wavyValues(*times), m);
                    test::prepareSeasonalIndices(s, period);
                    s.alpha = 0.2;
                    s.gamma = 0.05;
                    s.delta = delta;
                    SCOPED_TRACE(testing::Message()
                                 << period << " " << delta << " " << multiplicative << " " << m);
                    expectTheLongWay(s, multiplicative);
                }
            }
        }
    }
}

TEST(holt_winters_steps, AreTheLongWayBitForBit) {
    expectEveryRunTheLongWay();
#if defined(__x86_64__)
    // Where the processor decays four square sums in one product, also with two.
    bool& wide = engine::holtwinters::wideSquareSums();
    if (!wide) return;
    wide = false;
    SCOPED_TRACE("two square sums to a product");
    expectEveryRunTheLongWay();
    wide = true;
#endif
}

}  // namespace
}  // namespace karvo
