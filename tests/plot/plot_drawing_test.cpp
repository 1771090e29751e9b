// The drawing, call by call, on a recording canvas. The windows are chosen so
// that one pixel column is one time unit and row r is value 100 - r.

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

#include "PlotTestSupport.h"
#include "core/CommandFrame.h"
#include "core/FpGuard.h"
#include "plot/Plot.h"
#include "plot/PlotDrawing.h"

namespace karvo {
namespace {

// The command frame clears the floating-point flags before a command; so does each test.
class plot_drawing : public ::testing::Test {
protected:
    void SetUp() override { clearFp(); }
};

using plottest::FakeCurves;
using plottest::RecordingCanvas;
using plottest::seriesState;
using Calls = std::vector<std::string>;

PlotStyle onlyLayers(bool actuals, bool forecasts) {
    PlotStyle style;
    style.PlotActual = actuals;
    style.PlotForecast = forecasts;
    style.ActualSize = 5;
    style.actualColor = 1;
    style.forecastColor = 2;
    style.intervalColor = 3;
    return style;
}

// Time window left..right on `width` columns, values 0..100 on 100 rows.
void window(ComputationState& state, double left, double right) {
    state.plotLeft = left;
    state.plotRight = right;
    state.plotBottom = 0;
    state.plotTop = 100;
}

TEST_F(plot_drawing, actuals_on_a_margin_are_drawn_and_just_outside_are_not) {
    // On the left and top margins, on the bottom, beyond the top, on the
    // right, just beyond the right.
    ComputationState state = seriesState({0, 10, 20, 40, 40.01}, {100, 0, 100.001, 50, 50});
    window(state, 0, 40);
    RecordingCanvas canvas(40, 100);
    drawPlot(state, onlyLayers(true, false), false, FakeCurves(), canvas);
    EXPECT_EQ(canvas.calls, (Calls{"pen 1 1", "ellipse -2 -2 3 3", "ellipse 8 98 13 103",
                                   "ellipse 38 48 43 53", "repaint"}));
}

TEST_F(plot_drawing, circle_box_and_outline_follow_the_diameter) {
    struct Case {
        int diameter;
        const char* pen;
        const char* box;
    };
    // Observation at column 10, row 50.
    const Case cases[] = {
        {3, "pen 1 1", "ellipse 9 49 12 52"},  {6, "pen 1 1", "ellipse 7 47 13 53"},
        {7, "pen 1 2", "ellipse 7 47 14 54"},  {14, "pen 1 3", "ellipse 3 43 17 57"},
        {15, "pen 1 3", "ellipse 3 43 18 58"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.diameter);
        ComputationState state = seriesState({10}, {50});
        window(state, 0, 40);
        PlotStyle style = onlyLayers(true, false);
        style.ActualSize = c.diameter;
        RecordingCanvas canvas(40, 100);
        drawPlot(state, style, false, FakeCurves(), canvas);
        EXPECT_EQ(canvas.calls, (Calls{c.pen, c.box, "repaint"}));
    }
}

TEST_F(plot_drawing, line_follows_each_forecast_and_steps_to_the_next_smoothed_value) {
    ComputationState state = seriesState({4, 7}, {0, 0});
    state.horizon = 2;
    window(state, 0, 40);
    RecordingCanvas canvas(40, 100);
    drawPlot(state, onlyLayers(false, true), false, FakeCurves(), canvas);
    EXPECT_EQ(canvas.calls,
              (Calls{"pen 2 1",
                     // gap 1: smoothed value 10, forecasts 10 + h, step to 20
                     "move 4 90", "line 4 90", "line 5 89", "line 6 88", "line 7 87", "line 7 80",
                     // future from t[2] = 7 to 7 + horizon
                     "move 7 80", "line 7 80", "line 8 79", "line 9 78", "repaint"}));
}

TEST_F(plot_drawing, gaps_crossing_the_window_edges) {
    // Window 10..16 on 6 columns: column c is time 10 + c.
    ComputationState state = seriesState({8, 10, 13, 16, 18}, {0, 0, 0, 0, 0});
    state.horizon = 5;
    window(state, 10, 16);
    RecordingCanvas canvas(6, 100);
    drawPlot(state, onlyLayers(false, true), false, FakeCurves(), canvas);
    EXPECT_EQ(canvas.calls,
              (Calls{"pen 2 1",
                     // gap 8..10 ends on the left edge: enters on the forecast
                     // 10 + 2, only its last column, then the step
                     "move 0 88", "line 0 88", "line 0 80",
                     // gap 10..13 starts on the edge: from the smoothed value
                     "move 0 80", "line 0 80", "line 1 79", "line 2 78", "line 3 77", "line 3 70",
                     // gap 13..16 ends on the right edge: step included
                     "move 3 70", "line 3 70", "line 4 69", "line 5 68", "line 6 67", "line 6 60",
                     // gap 16..18 starts on the right edge: skipped; the future
                     // lies beyond the window: a move, no line
                     "move 8 50", "repaint"}));
}

TEST_F(plot_drawing, line_leaving_on_the_right_has_no_step) {
    ComputationState state = seriesState({2, 9}, {0, 0});
    window(state, 0, 6);
    RecordingCanvas canvas(6, 100);
    drawPlot(state, onlyLayers(false, true), false, FakeCurves(), canvas);
    EXPECT_EQ(canvas.calls, (Calls{"pen 2 1", "move 2 90", "line 2 90", "line 3 89", "line 4 88",
                                   "line 5 87", "line 6 86", "move 9 80", "repaint"}));
}

TEST_F(plot_drawing, one_observation_draws_its_circle_future_and_intervals_in_layer_order) {
    ComputationState state = seriesState({3}, {50});
    state.horizon = 2;
    state.intervalQuantile = 2;
    state.meanSqNormError = 1;
    window(state, 0, 6);
    RecordingCanvas canvas(6, 100);
    // Half-width 2 (1 + h): upper 12 + 3h, lower 8 - h.
    drawPlot(state, onlyLayers(true, true), true, FakeCurves(), canvas);
    EXPECT_EQ(canvas.calls, (Calls{"pen 1 1", "ellipse 1 48 6 53", "repaint", "pen 2 1", "move 3 90",
                                   "line 3 90", "line 4 89", "line 5 88", "repaint", "pen 3 1",
                                   "move 3 88", "line 3 88", "line 4 85", "line 5 82", "move 3 92",
                                   "line 3 92", "line 4 93", "line 5 94", "repaint"}));
}

TEST_F(plot_drawing, horizon_zero_shrinks_the_future_to_the_last_column) {
    ComputationState state = seriesState({1, 4}, {0, 0});
    state.horizon = 0;
    state.intervalQuantile = 2;
    state.meanSqNormError = 1;
    window(state, 0, 6);
    RecordingCanvas canvas(6, 100);
    drawPlot(state, onlyLayers(false, true), true, FakeCurves(), canvas);
    Calls tail(canvas.calls.end() - 9, canvas.calls.end());
    EXPECT_EQ(tail, (Calls{"move 4 80", "line 4 80", "repaint", "pen 3 1", "move 4 78", "line 4 78",
                           "move 4 82", "line 4 82", "repaint"}));
}

TEST_F(plot_drawing, intervals_need_the_layer_and_a_confidence_level) {
    Controls controls;
    struct Case {
        bool layer;
        int percents;
        bool shown;
    };
    const Case cases[] = {{true, 0, false}, {true, 1, true}, {true, 5, true}, {false, 4, false}};
    for (const Case& c : cases) {
        controls.plot.PlotInterval = c.layer;
        controls.percents = c.percents;
        EXPECT_EQ(intervalsShown(controls), c.shown) << c.layer << " " << c.percents;
    }
}

TEST_F(plot_drawing, with_every_layer_off_nothing_is_drawn_but_the_mapping_is_renewed) {
    ComputationState state = seriesState({1, 4}, {0, 0});
    window(state, -4, 104);
    RecordingCanvas canvas(270, 100);
    drawPlot(state, onlyLayers(false, false), false, FakeCurves(), canvas);
    EXPECT_TRUE(canvas.calls.empty());
    EXPECT_DOUBLE_EQ(state.plotScaleX, 2.5);
    EXPECT_DOUBLE_EQ(state.plotOffsetX, 10);
}

TEST_F(plot_drawing, values_pass_through_the_inverse_transformation) {
    ComputationState state = seriesState({2}, {0});
    window(state, 0, 6);
    FakeCurves curves;
    curves.forecastOf = [](int, double) { return std::log(30.0); };
    curves.inverse = [](double z) { return std::exp(z); };
    RecordingCanvas canvas(6, 100);
    drawPlot(state, onlyLayers(false, true), false, curves, canvas);
    EXPECT_EQ(canvas.calls, (Calls{"pen 2 1", "move 2 70", "line 2 70", "repaint"}));
}

TEST_F(plot_drawing, a_coordinate_beyond_32_bits_ends_the_drawing_and_keeps_what_was_drawn) {
    ComputationState state = seriesState({1, 4}, {50, 50});
    window(state, 0, 6);
    FakeCurves curves;
    curves.forecastOf = [](int, double x) { return x > 1.5 ? 3e9 : 10.0; };
    RecordingCanvas canvas(6, 100);
    EXPECT_THROW(drawPlot(state, onlyLayers(true, true), false, curves, canvas), ComputationFault);
    EXPECT_EQ(canvas.calls, (Calls{"pen 1 1", "ellipse -1 48 4 53", "ellipse 2 48 7 53", "repaint",
                                   "pen 2 1", "move 1 90", "line 1 90", "line 2 90"}));

    curves.forecastOf = [](int, double) { return std::numeric_limits<double>::quiet_NaN(); };
    canvas.calls.clear();
    EXPECT_THROW(drawPlot(state, onlyLayers(false, true), false, curves, canvas), ComputationFault);
}

TEST_F(plot_drawing, a_floating_point_fault_of_the_curves_ends_the_drawing) {
    ComputationState state = seriesState({1, 4}, {50, 50});
    window(state, 0, 6);
    FakeCurves curves;
    curves.inverse = [](double z) {
        volatile double big = 1e308;
        volatile double overflowed = big * 10;  // raises the overflow flag only
        (void)overflowed;
        return z;
    };
    RecordingCanvas canvas(6, 100);
    EXPECT_THROW(drawPlot(state, onlyLayers(true, true), false, curves, canvas), FloatingPointFault);
    EXPECT_EQ(canvas.calls.back(), "line 4 80");  // the line layer was drawn, not shown

    // A window of no width fails before anything is drawn.
    window(state, 3, 3);
    canvas.calls.clear();
    EXPECT_THROW(drawPlot(state, onlyLayers(false, false), false, FakeCurves(), canvas),
                 FloatingPointFault);
    EXPECT_TRUE(canvas.calls.empty());
}

TEST_F(plot_drawing, faults_raised_before_the_drawing_are_not_its_own_and_stay_raised) {
    // A redraw after a resize runs outside any command.
    ComputationState state = seriesState({1, 4}, {50, 50});
    window(state, 0, 6);
    std::feraiseexcept(FE_DIVBYZERO);
    RecordingCanvas canvas(6, 100);
    EXPECT_NO_THROW(drawPlot(state, onlyLayers(true, true), false, FakeCurves(), canvas));
    EXPECT_TRUE(std::fetestexcept(FE_DIVBYZERO));
    clearFp();
}

TEST_F(plot_drawing, clearing_fills_with_the_background) {
    ComputationState state;
    Controls controls;
    controls.plot.backgroundColor = 0x123456;
    RecordingCanvas canvas(30, 30);
    DeletePlot(state, controls, canvas);
    EXPECT_EQ(canvas.calls, (Calls{"fill " + std::to_string(0x123456), "repaint"}));
}

}  // namespace
}  // namespace karvo
