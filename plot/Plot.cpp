#include "plot/Plot.h"

namespace karvo {

// Placeholders until the drawing lands: the commands already call them.
void DeletePlot(ComputationState&, const Controls&, Canvas&) {}
void AdjustPlotMargins(ComputationState&, const Controls&, const Canvas&) {}
void PlotPlot(ComputationState&, const Controls&, Canvas&) {}

}  // namespace karvo
