// PlotPlot through the engine's own queries, on states of simple exponential
// smoothing filled by hand: forecast(i, h) = L_i + 0.5^h T_i.

#include <gtest/gtest.h>

#include "PlotTestSupport.h"
#include "plot/Plot.h"

namespace karvo {
namespace {

// The fake curves of the other plot tests are absent here, so the expected pixels check the
// forecast and variance formulas themselves.
TEST(plot_engine, plot_draws_the_forecast_functions_of_the_states) {
    ComputationState state = plottest::seriesState({1, 4}, {50, 50});
    state.methodCode = 0;
    state.alpha = 0.5;
    state.gamma = 0;
    state.delta = 0.5;
    // Slot 0 lies before the first observation. For observation 1, forecasts at h = 0 to 3 are 18,
    // 14, 12 and 11, rows 82 to 89; the line then steps to 20 + 4 = 24, row 76.
    state.levels = {0, 10, 20};
    state.trends = {0, 8, 4};
    state.levelWeights = {0.5, 0.5, 0.5};
    state.trendWeights = {0, 0, 0};
    state.horizon = 2;
    // Both ones leave the half-width as the bare root of the variance factor: at h = 0 that is
    // sqrt(0.75) = 0.866, so the upper bound 24.866 lands on row 75.
    state.intervalQuantile = 1;
    state.meanSqNormError = 1;
    state.resultsValid = true;
    plottest::unitWindow(state, 6, 100);

    Controls controls;
    controls.method = 0;
    controls.transformation = 0;
    controls.percents = 4;
    // Without this layer the observed 50s leave no ellipse among the calls.
    controls.plot.PlotActual = false;
    controls.plot.forecastColor = 2;
    controls.plot.intervalColor = 3;
    plottest::RecordingCanvas canvas(6, 100);
    PlotPlot(state, controls, canvas);
    // Error variance factor 1 + 0.25 (h - 1): half-widths 0.866, 1, 1.118.
    EXPECT_EQ(canvas.calls,
              (std::vector<std::string>{"pen 2 1",   "move 1 82", "line 1 82", "line 2 86", "line 3 88",
                                        "line 4 89", "line 4 76", "move 4 76", "line 4 76", "line 5 78",
                                        "line 6 79", "repaint",   "pen 3 1",   "move 4 75", "line 4 75",
                                        "line 5 77", "line 6 78", "move 4 77", "line 4 77", "line 5 79",
                                        "line 6 80", "repaint"}));
}

}  // namespace
}  // namespace karvo
