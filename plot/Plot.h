#pragma once
// The plot of a run: margins fitted to the data, the image cleared, the
// layers drawn onto a canvas.

#include "core/ComputationState.h"
#include "core/Controls.h"
#include "plot/Canvas.h"

namespace karvo {

/// Clears the plot image to the background.
void DeletePlot(ComputationState& state, const Controls& controls, Canvas& canvas);

/// Fits the plot margins to the data and forecasts of the last run.
void AdjustPlotMargins(ComputationState& state, const Controls& controls, const Canvas& canvas);

/// Draws actuals, smoothed values and forecasts, and prediction intervals.
void PlotPlot(ComputationState& state, const Controls& controls, Canvas& canvas);

}  // namespace karvo
