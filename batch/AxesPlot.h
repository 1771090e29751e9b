#pragma once
// The batch tool's plot image with axes: the plot of the last run drawn into
// an inner area, the axes, the legend and the title around it.

#include <QImage>
#include <functional>
#include <optional>
#include <string>

#include "core/Controls.h"
#include "pipeline/Computation.h"

namespace karvo::batch {

/// Nothing with `problem` set when the plot stops. `timeLabel` writes the
/// times of the horizontal axis (numbers when empty).
std::optional<QImage> plotWithAxes(Computation& computation, const Controls& controls, int width,
                                   int height, const std::string& title, std::string& problem,
                                   const std::function<std::string(double)>& timeLabel = {});

/// Text needs the fonts of a QGuiApplication: made once, on the offscreen
/// platform, in the thread that starts the drawing (before any worker).
void ensureFonts();

}  // namespace karvo::batch
