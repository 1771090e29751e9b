/*
 * Clears the canvas, fits the plot range kept in the state and draws the curves, in the
 * combination each command needs. A new plot fits the range before drawing, while drawing over an
 * old image or redrawing keeps the range already there.
 */
#include "plot/Plot.h"

#include "plot/CurveSamples.h"
#include "plot/PlotCurves.h"
#include "plot/PlotDrawing.h"

namespace karvo {

void DeletePlot(ComputationState&, const Controls& controls, Canvas& canvas) {
    canvas.fill(controls.plot.backgroundColor);
    canvas.repaint();
}

void AdjustPlotMargins(ComputationState& state, const Controls& controls, const Canvas& canvas) {
    fitPlotMargins(state, intervalsShown(controls), EngineCurves(state, controls), canvas.width(),
                   canvas.height());
}

void PlotPlot(ComputationState& state, const Controls& controls, Canvas& canvas) {
    drawPlot(state, controls.plot, intervalsShown(controls), EngineCurves(state, controls), canvas);
}

void PlotAnew(ComputationState& state, const Controls& controls, Canvas& canvas) {
    DeletePlot(state, controls, canvas);
    const EngineCurves curves(state, controls);
    // Filled while the margins are fitted and read again by the drawing, which saves evaluating
    // the curves twice.
    CurveSamples samples;
    fitPlotMargins(state, intervalsShown(controls), curves, canvas.width(), canvas.height(), &samples);
    drawPlot(state, controls.plot, intervalsShown(controls), curves, canvas, &samples);
}

void redrawPlot(ComputationState& state, const Controls& controls, Canvas& canvas) {
    DeletePlot(state, controls, canvas);
    // Without valid results the canvas stays blank.
    if (state.resultsValid) PlotPlot(state, controls, canvas);
}

}  // namespace karvo
