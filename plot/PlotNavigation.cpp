#include "plot/PlotNavigation.h"

#include "plot/PlotView.h"

namespace karvo {

bool movePlotMargins(ComputationState& state, PlotMove move, bool horizontal, bool vertical) {
    // The spans only where a move uses them: margins too wide for a span
    // must not keep Adjust from fitting them again.
    auto spanX = [&] { return state.plotRight - state.plotLeft; };
    auto spanY = [&] { return state.plotTop - state.plotBottom; };
    auto shiftTime = [&](double by) {
        state.plotLeft += by;
        state.plotRight += by;
    };
    auto shiftValue = [&](double by) {
        state.plotTop += by;
        state.plotBottom += by;
    };
    switch (move) {
    case PlotMove::left: shiftTime(spanX() / 5); return true;
    case PlotMove::right: shiftTime(-spanX() / 5); return true;
    case PlotMove::up: shiftValue(-spanY() / 5); return true;
    case PlotMove::down: shiftValue(spanY() / 5); return true;
    case PlotMove::zoomIn:
    case PlotMove::zoomOut: break;
    }
    if (!horizontal && !vertical) return false;
    // In: a sixth off each side; out: a quarter more on each side. Both spans
    // before any change.
    const bool in = move == PlotMove::zoomIn;
    const double sign = in ? -1 : 1, divisor = in ? 6 : 4;
    const double growX = horizontal ? sign * spanX() / divisor : 0;
    const double growY = vertical ? sign * spanY() / divisor : 0;
    if (horizontal) {
        state.plotLeft -= growX;
        state.plotRight += growX;
    }
    if (vertical) {
        state.plotTop += growY;
        state.plotBottom -= growY;
    }
    return true;
}

void zoomToSelection(ComputationState& state, PixelRect s) {
    const double left = plotTime(state, s.x);
    const double top = plotValue(state, s.y);
    const double right = plotTime(state, s.x + s.width);
    const double bottom = plotValue(state, s.y + s.height);
    state.plotLeft = left;
    state.plotTop = top;
    state.plotRight = right;
    state.plotBottom = bottom;
}

}  // namespace karvo
