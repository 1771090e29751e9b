#pragma once
// The window of data coordinates shown on the plot image and its mapping onto
// pixels, and the rules that size the plot: the frame fitted to the page, the
// limits of a handle drag, the places of the handles.

#include <cstdint>

#include "core/ComputationState.h"

namespace karvo {

/// The smallest plot width and height. Fitting leaves 10 pixels free on every
/// side, so the image must be wider and higher than 20 pixels: at 20 the inset
/// would divide by zero, below it the window would turn inside out.
inline constexpr int minPlotSize = 21;

/// A pixel coordinate: rounded to nearest, halves to even. A value that does
/// not fit 32 bits (or is not a number) stops the drawing with the default
/// message (ComputationFault).
std::int32_t toPixel(double coordinate);

/// Renews plotScaleX, plotOffsetX, plotScaleY, plotOffsetY from the margins
/// for an image of width x height pixels.
void setViewMapping(ComputationState& state, int width, int height);

/// Pixel column of time t.
std::int32_t pixelColumn(const ComputationState& state, double t);
/// Pixel row of an untransformed value v.
std::int32_t pixelRow(const ComputationState& state, double v);

/// Time of pixel column c (the inverse of the mapping, not rounded).
double plotTime(const ComputationState& state, double c);
/// Untransformed value of pixel row r.
double plotValue(const ComputationState& state, double r);

/// Outline width of the actuals circles for diameter D: round(D / 7 + 0.6),
/// halves to even; 1 for 3..6, 2 for 7..13, 3 for 14 and 15.
int actualsOutlineWidth(int diameter);

struct FrameSize {
    int width = 0;
    int height = 0;
    bool operator==(const FrameSize&) const = default;
};

/// "Fit plot to window": 12 pixels narrower and lower than the plot page,
/// never below minPlotSize.
FrameSize fitFrameToPage(int pageWidth, int pageHeight);

/// One side of the frame during a handle drag: the mouse position plus the
/// offset taken at the press, at most the page side less 12 pixels and never
/// below minPlotSize.
int dragFrameLength(int mouse, int offset, int pageLength);

struct HandlePlace {
    int left = 0;
    int top = 0;
    bool operator==(const HandlePlace&) const = default;
};

/// Where EndResize puts the three handles: dir1 at the middle of the right
/// edge, dir2 at the middle of the bottom edge, dir3 at the corner.
struct HandlePlaces {
    HandlePlace dir1, dir2, dir3;
};
HandlePlaces handlePlaces(FrameSize frame, int handleWidth, int handleHeight);

}  // namespace karvo
