/*
 * Converts between data coordinates and image pixels with a scale and an offset per axis, and
 * sizes the plot's frame. setViewMapping must run again after the margins or image size change,
 * because the conversions read the stored factors, not the margins.
 */
#include "plot/PlotView.h"

#include <algorithm>
#include <cmath>

#include "core/CommandFrame.h"

namespace karvo {

std::int32_t toPixel(double coordinate) {
    // nearbyint rounds in the current mode, which the program never leaves:
    // to nearest, halves to even. The negated test also catches a NaN.
    double rounded = std::nearbyint(coordinate);
    // Casting a value outside 32 bits would be undefined, so it throws instead.
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) throw ComputationFault();
    return static_cast<std::int32_t>(rounded);
}

void setViewMapping(ComputationState& state, int width, int height) {
    // With margins 10 to 20 and width 500 the scale is 50 and the offset -500, so 12 lands on
    // column 100. The vertical scale is negative because rows grow downwards: plotTop maps to row
    // 0.
    state.plotScaleX = width / (state.plotRight - state.plotLeft);
    state.plotOffsetX = -state.plotLeft * state.plotScaleX;
    state.plotScaleY = -height / (state.plotTop - state.plotBottom);
    state.plotOffsetY = -state.plotTop * state.plotScaleY;
}

std::int32_t pixelColumn(const ComputationState& state, double t) {
    return toPixel(t * state.plotScaleX + state.plotOffsetX);
}

std::int32_t pixelRow(const ComputationState& state, double v) {
    return toPixel(v * state.plotScaleY + state.plotOffsetY);
}

double plotTime(const ComputationState& state, double c) {
    return (c - state.plotOffsetX) / state.plotScaleX;
}

double plotValue(const ComputationState& state, double r) {
    return (r - state.plotOffsetY) / state.plotScaleY;
}

int actualsOutlineWidth(int diameter) { return static_cast<int>(std::nearbyint(diameter / 7.0 + 0.6)); }

FrameSize fitFrameToPage(int pageWidth, int pageHeight) {
    return {std::max(minPlotSize, pageWidth - 12), std::max(minPlotSize, pageHeight - 12)};
}

int dragFrameLength(int mouse, int offset, int pageLength) {
    // The sum is taken in 64 bits so that it cannot overflow. The minimum is applied last and wins
    // on a small page.
    long long wanted = static_cast<long long>(mouse) + offset;
    long long limited = std::min<long long>(wanted, static_cast<long long>(pageLength) - 12);
    return static_cast<int>(std::max<long long>(minPlotSize, limited));
}

HandlePlaces handlePlaces(FrameSize frame, int handleWidth, int handleHeight) {
    HandlePlaces places;
    places.dir1 = {frame.width, (frame.height - handleHeight) / 2};
    places.dir2 = {(frame.width - handleWidth) / 2, frame.height};
    places.dir3 = {frame.width, frame.height};
    return places;
}

}  // namespace karvo
