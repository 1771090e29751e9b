#pragma once
// The plot of a run: margins fitted to the data, the image cleared, the
// layers drawn onto a canvas.

#include "core/ComputationState.h"
#include "core/Controls.h"
#include "plot/Canvas.h"

namespace karvo {

/// Clears the plot image to the background; the background becomes the fill
/// colour of the circles drawn until the next clearing.
void DeletePlot(ComputationState& state, const Controls& controls, Canvas& canvas);

/// Fits the plot margins to the data and forecasts of the last run, for the
/// canvas's size. A canvas smaller than minPlotSize (plot/PlotView.h) stops
/// the command with the default message and leaves the margins alone.
void AdjustPlotMargins(ComputationState& state, const Controls& controls, const Canvas& canvas);

/// Draws actuals, smoothed values and forecasts, and prediction intervals,
/// over what the canvas holds. Needs a completed run.
void PlotPlot(ComputationState& state, const Controls& controls, Canvas& canvas);

/// A new plot of the last run: clears, fits the margins and draws, as
/// DeletePlot, AdjustPlotMargins and PlotPlot in turn would, with the curves
/// at the observations evaluated once for both.
void PlotAnew(ComputationState& state, const Controls& controls, Canvas& canvas);

/// The redraw after a resize or new margins: clear, then draw when the last
/// run completed. The margins stay.
void redrawPlot(ComputationState& state, const Controls& controls, Canvas& canvas);

}  // namespace karvo
