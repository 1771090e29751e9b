#pragma once
// Fitting the margins and drawing the layers, against any source of curves
// (the engine in the program, hand-made curves in tests). Plot.h wraps these
// with the engine's curves and the settings of the controls.

#include "core/ComputationState.h"
#include "core/Controls.h"
#include "plot/Canvas.h"
#include "plot/CurveSamples.h"
#include "plot/PlotCurves.h"

namespace karvo {

/// The prediction intervals take part: "Intervals" is checked and a
/// confidence level other than "none" is chosen.
bool intervalsShown(const Controls& controls);

/// Fits plotLeft, plotRight, plotTop and plotBottom to the observations, the
/// one-step forecasts, the smoothed values and the future forecasts (with
/// their intervals when `intervals`), then insets them by 10 pixels of a
/// width x height image. Sets slot 0 of transValues to the first value.
/// An image smaller than minPlotSize stops the command (ComputationFault)
/// before any margin changes. The curves at the observations are evaluated
/// once; `samples`, when given, receives them once the margins are fitted.
void fitPlotMargins(ComputationState& state, bool intervals, const PlotCurves& curves, int width,
                    int height, CurveSamples* samples = nullptr);

/// Renews the view mapping for the canvas and draws, in this order, the
/// actuals, the line of smoothed values and forecasts, and (when `intervals`)
/// the prediction intervals of the future part. Draws over what the canvas
/// holds. A pixel coordinate beyond 32 bits or a fault of the curves ends
/// the drawing; what was drawn stays. `samples`, when given, are those the
/// margins were just fitted with from the same curves: the drawing reads its
/// smoothed values there.
void drawPlot(ComputationState& state, const PlotStyle& style, bool intervals, const PlotCurves& curves,
              Canvas& canvas, const CurveSamples* samples = nullptr);

}  // namespace karvo
