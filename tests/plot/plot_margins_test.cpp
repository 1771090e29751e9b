// Fitting the plot margins to a run, with curves of the test's choosing
// (forecast(i, h) = 10 i + h, SmoothVal(i) = 10 i unless a case says otherwise).

#include <gtest/gtest.h>

#include <cmath>

#include "PlotTestSupport.h"
#include "core/CommandFrame.h"
#include "core/FpGuard.h"
#include "plot/PlotDrawing.h"

namespace karvo {
namespace {

// The command frame clears the floating-point flags before a command; so does each test.
class plot_margins : public ::testing::Test {
protected:
    void SetUp() override { clearFp(); }
};

using plottest::FakeCurves;
using plottest::seriesState;

TEST_F(plot_margins, ten_pixels_are_left_free_on_every_side) {
    // 270 x 220 pixels, times 0 .. 100, horizon 0: 10 of 250 pixels are 4 time units.
    ComputationState state = seriesState({0, 50, 100}, {5, 7, 6});
    fitPlotMargins(state, false, FakeCurves(), 270, 220);
    EXPECT_DOUBLE_EQ(state.plotLeft, -4);
    EXPECT_DOUBLE_EQ(state.plotRight, 104);
    // Values 5 .. 70 (the one-step forecast of observation 3 is 20 + 50):
    // 10 of 200 pixels are 3.25.
    EXPECT_DOUBLE_EQ(state.plotTop, 73.25);
    EXPECT_DOUBLE_EQ(state.plotBottom, 1.75);
}

TEST_F(plot_margins, first_value_fills_slot_zero_and_the_range_holds_every_value) {
    ComputationState state = seriesState({0, 1, 2}, {5, -7, 60});
    state.transValues[0] = -1000;
    fitPlotMargins(state, false, FakeCurves(), 220, 220);
    EXPECT_EQ(state.transValues[0], 5);
    // -7 .. 60 on 200 pixels, inset by 10.
    EXPECT_DOUBLE_EQ(state.plotBottom, -7 - 67.0 / 20);
    EXPECT_DOUBLE_EQ(state.plotTop, 60 + 67.0 / 20);
}

TEST_F(plot_margins, future_intervals_widen_the_range_only_when_shown) {
    // Horizon 10 after t[2] = 10; forecast(2, h) = 20 + h, half-width 2 (1 + h):
    // upper bounds reach 52, lower ones 8. Without them: 10 .. 30.
    ComputationState state = seriesState({0, 10}, {15, 25});
    state.horizon = 10;
    state.intervalQuantile = 2;
    state.meanSqNormError = 1;

    fitPlotMargins(state, true, FakeCurves(), 220, 220);
    EXPECT_DOUBLE_EQ(state.plotTop, 52 + 44.0 / 20);
    EXPECT_DOUBLE_EQ(state.plotBottom, 8 - 44.0 / 20);
    EXPECT_DOUBLE_EQ(state.plotRight, 20 + 20.0 / 20);

    fitPlotMargins(state, false, FakeCurves(), 220, 220);
    EXPECT_DOUBLE_EQ(state.plotTop, 30 + 1);
    EXPECT_DOUBLE_EQ(state.plotBottom, 10 - 1);
}

TEST_F(plot_margins, interval_around_the_last_smoothed_value_counts) {
    // The future forecasts stay at 20 while the last smoothed value is 40.
    ComputationState state = seriesState({0, 10}, {15, 25});
    state.horizon = 5;
    state.intervalQuantile = 1;
    state.meanSqNormError = 4;
    FakeCurves curves;
    curves.forecastOf = [](int i, double) { return 10.0 * i; };
    curves.smoothOf = [](int i) { return i == 2 ? 40.0 : 10.0 * i; };
    curves.vareOf = [](int, double) { return 1.0; };
    fitPlotMargins(state, true, curves, 220, 220);
    // 40 + 2 at the top, 10 (the first smoothed value) at the bottom.
    EXPECT_DOUBLE_EQ(state.plotTop, 42 + 32.0 / 20);
    EXPECT_DOUBLE_EQ(state.plotBottom, 10 - 32.0 / 20);
}

TEST_F(plot_margins, equal_extremes_or_a_constant_series_widen_by_a_half) {
    FakeCurves flat;
    flat.forecastOf = [](int, double) { return 3.0; };
    flat.smoothOf = [](int) { return 3.0; };
    ComputationState equal = seriesState({0, 1}, {3, 3});
    fitPlotMargins(equal, false, flat, 220, 220);
    EXPECT_DOUBLE_EQ(equal.plotTop, 3.5 + 0.05);
    EXPECT_DOUBLE_EQ(equal.plotBottom, 2.5 - 0.05);

    // Constant values, forecasts that spread: widened all the same.
    ComputationState constant = seriesState({0, 1}, {3, 3});
    constant.valueVariance = 0;
    FakeCurves spread;
    spread.forecastOf = [](int, double) { return 4.0; };
    spread.smoothOf = [](int) { return 3.0; };
    fitPlotMargins(constant, false, spread, 220, 220);
    EXPECT_DOUBLE_EQ(constant.plotTop, 4.5 + 0.1);
    EXPECT_DOUBLE_EQ(constant.plotBottom, 2.5 - 0.1);
}

TEST_F(plot_margins, value_range_is_back_transformed) {
    ComputationState state = seriesState({0, 1}, {0, 1});
    FakeCurves curves;
    curves.forecastOf = [](int, double) { return 0.5; };
    curves.smoothOf = [](int) { return 0.5; };
    curves.inverse = [](double z) { return std::exp(z); };
    fitPlotMargins(state, false, curves, 220, 220);
    const double range = std::exp(1.0) - 1;
    EXPECT_DOUBLE_EQ(state.plotTop, std::exp(1.0) + range / 20);
    EXPECT_DOUBLE_EQ(state.plotBottom, 1 - range / 20);
}

TEST_F(plot_margins, a_fault_in_the_back_transformation_keeps_the_old_value_range) {
    ComputationState state = seriesState({0, 10}, {1, 2});
    FakeCurves curves;
    curves.inverse = [](double z) {
        volatile double big = 1e308;
        return z + big * 10;  // exp of a huge forecast, say
    };
    EXPECT_THROW(fitPlotMargins(state, false, curves, 220, 220), FloatingPointFault);
    EXPECT_EQ(state.plotLeft, 0);  // written before the fault
    EXPECT_EQ(state.plotRight, 10);
    EXPECT_EQ(state.plotTop, 1);  // not yet
    EXPECT_EQ(state.plotBottom, 0);
}

TEST_F(plot_margins, an_image_of_20_pixels_or_less_stops_and_keeps_the_margins) {
    for (auto [width, height] : {std::pair{20, 100}, std::pair{100, 20}, std::pair{5, 5}}) {
        ComputationState state = seriesState({0, 10}, {1, 2});
        EXPECT_THROW(fitPlotMargins(state, false, FakeCurves(), width, height), ComputationFault);
        EXPECT_EQ(state.plotLeft, 0);
        EXPECT_EQ(state.plotRight, 1);
        EXPECT_EQ(state.plotTop, 1);
        EXPECT_EQ(state.plotBottom, 0);
    }
    ComputationState state = seriesState({0, 10}, {1, 2});
    fitPlotMargins(state, false, FakeCurves(), 21, 21);
    EXPECT_DOUBLE_EQ(state.plotLeft, -100);
    EXPECT_DOUBLE_EQ(state.plotRight, 110);
}

}  // namespace
}  // namespace karvo
