#pragma once
// The batch tool's plot image with axes: the plot of the last run drawn into
// an inner area, the axes, the legend and the title around it.

#include <QImage>
#include <optional>
#include <string>

#include "core/Controls.h"
#include "pipeline/Computation.h"

namespace karvo::batch {

/// Nothing with `problem` set when the plot stops.
std::optional<QImage> plotWithAxes(Computation& computation, const Controls& controls, int width, int height,
                                   const std::string& title, std::string& problem);

}  // namespace karvo::batch
