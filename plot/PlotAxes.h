#pragma once
// Axes for a plot that must be read on its own (an image written by the batch
// tool has no mouse to show coordinates): the plot drawn in an inner area,
// and around it ticks and labels on both axes, a one-line legend of the
// layers and a title.

#include <functional>
#include <string>
#include <vector>

#include "core/ComputationState.h"
#include "core/Controls.h"
#include "plot/Canvas.h"

namespace karvo {

/// Room left around the plot for the axes, in pixels.
struct AxesInsets {
    int left = 64, top = 22, right = 14, bottom = 40;
};

/// The insets for an image of this size: the defaults, shrunk on an image too
/// small for them so the plot keeps at least minPlotSize pixels.
AxesInsets axesInsets(int width, int height);

/// About `count` round tick values (1, 2 or 5 times a power of ten apart, the
/// step nearest to the range over `count`)
/// within [low, high].
std::vector<double> tickValues(double low, double high, int count);

struct AxesText {
    std::string title;
    /// A time as its label; the number in general format when empty.
    std::function<std::string(double)> timeLabel;
};

/// Draws the frame, ticks, labels, legend and title on `canvas` around the
/// plot that was drawn with the view of `state` into the inner area.
void drawPlotAxes(const ComputationState& state, const Controls& controls, Canvas& canvas,
                  const AxesInsets& insets, const AxesText& text);

}  // namespace karvo
