#pragma once
// The plot tool bar's moves of the margins: panning a fifth of a span, zooming
// a span to 2/3 or 3/2 about its centre, zooming to a selected rectangle.

#include "core/ComputationState.h"

namespace karvo {

/// A pan or zoom button, by the fifth letter of its name ("MoveLeft" ... "ZoomOut").
enum class PlotMove : char {
    left = 'L',  // the picture slides left
    right = 'R',
    down = 'D',
    up = 'U',  // the picture slides up
    zoomIn = 'I',
    zoomOut = 'O',
};

/// Applies `move` to the margins; the zooms change only the directions whose
/// toggle is down. False when nothing changed (a zoom with both toggles up),
/// so that nothing is to be drawn again.
bool movePlotMargins(ComputationState& state, PlotMove move, bool horizontal, bool vertical);

/// A rectangle in image pixels.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

/// Zoom to Selection: the margins become the data coordinates of the
/// rectangle's edges through the current view mapping.
void zoomToSelection(ComputationState& state, PixelRect selection);

}  // namespace karvo
