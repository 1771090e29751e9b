#pragma once
// A canvas that records its calls as short texts, curves given by the test,
// and a state with a series and a window whose pixels are easy to name.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/ComputationState.h"
#include "plot/Canvas.h"
#include "plot/PlotCurves.h"

namespace karvo::plottest {

class RecordingCanvas : public Canvas {
public:
    RecordingCanvas(int width, int height) : width_(width), height_(height) {}
    int width() const override { return width_; }
    int height() const override { return height_; }
    void fill(std::uint32_t color) override { record("fill " + std::to_string(color)); }
    void setPen(std::uint32_t color, int width) override {
        record("pen " + std::to_string(color) + " " + std::to_string(width));
    }
    void moveTo(int x, int y) override { record("move " + point(x, y)); }
    void lineTo(int x, int y) override { record("line " + point(x, y)); }
    void ellipse(int left, int top, int right, int bottom) override {
        record("ellipse " + point(left, top) + " " + point(right, bottom));
    }
    void repaint() override { record("repaint"); }

    std::vector<std::string> calls;

private:
    static std::string point(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
    void record(std::string call) { calls.push_back(std::move(call)); }
    int width_, height_;
};

/// Curves of the test's choosing; by default forecasts that rise by 1 per
/// time unit from 10 i, smoothed values 10 i, variance factor (1 + h)^2 and
/// no transformation.
struct FakeCurves : PlotCurves {
    std::function<double(int, double)> forecastOf = [](int i, double x) {
        return 10.0 * i + std::max(x, 0.0);
    };
    std::function<double(int)> smoothOf = [](int i) { return 10.0 * i; };
    std::function<double(int, double)> vareOf = [](int, double x) {
        double h = std::max(x, 0.0);
        return (1 + h) * (1 + h);
    };
    std::function<double(double)> inverse = [](double z) { return z; };

    double forecast(int i, double x) const override { return forecastOf(i, x); }
    double SmoothVal(int i) const override { return smoothOf(i); }
    double vare(int i, double x) const override { return vareOf(i, x); }
    double InvTrans(double z) const override { return inverse(z); }
};

/// A series with observations (times[k], values[k]) as observations 1..n,
/// index 0 as the reader fills it, and transValues equal to values.
inline ComputationState seriesState(const std::vector<double>& times,
                                    const std::vector<double>& values) {
    ComputationState state;
    state.obsCount = static_cast<int>(times.size());
    double spacing = times.size() > 1 ? (times.back() - times.front()) / (times.size() - 1) : 1;
    state.meanSpacing = spacing;
    state.times = {times.front() - spacing};
    state.times.insert(state.times.end(), times.begin(), times.end());
    state.values = {0};
    state.values.insert(state.values.end(), values.begin(), values.end());
    state.transValues = state.values;
    state.valueVariance = 1;
    return state;
}

/// The window 0..width in time and 0..height in value on a width x height
/// image: column c is time c, row r is value height - r.
inline void unitWindow(ComputationState& state, int width, int height) {
    state.plotLeft = 0;
    state.plotRight = width;
    state.plotBottom = 0;
    state.plotTop = height;
}

}  // namespace karvo::plottest
