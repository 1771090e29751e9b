#include "plot/PlotDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/CommandFrame.h"
#include "core/FpGuard.h"
#include "plot/PlotView.h"

namespace karvo {

namespace {

struct Drawing {
    const ComputationState& state;
    const PlotCurves& curves;
    Canvas& canvas;

    // Row of a transformed-scale value.
    std::int32_t pixelY(double x) const { return pixelRow(state, curves.InvTrans(x)); }

    // Time since t, at pixel column c.
    double leadAt(std::int64_t c, double t) const { return plotTime(state, static_cast<double>(c)) - t; }

    // The smoothed value of observation i: the end of one gap is the start
    // of the next, so the last one asked for is kept.
    int smoothedIndex = -1;
    double smoothedValue = 0;
    double smoothed(int i) {
        if (i != smoothedIndex) {
            smoothedValue = curves.SmoothVal(i);
            smoothedIndex = i;
        }
        return smoothedValue;
    }

    void actuals(const PlotStyle& style);
    void gap(int i);
    void futureLine(std::int32_t p, std::int32_t q);
    void intervalLine(std::int32_t p, std::int32_t q, double sign);
};

// The columns of the future part: from t[n] (or the left edge) to t[n] +
// horizon (or the right edge). Empty (p > q) when the future lies outside.
struct Columns {
    std::int32_t p, q;
};

Columns futureColumns(const ComputationState& state) {
    double tn = state.times.at(state.obsCount);
    return {pixelColumn(state, std::max(state.plotLeft, tn)),
            pixelColumn(state, std::min(state.plotRight, tn + state.horizon))};
}

void Drawing::actuals(const PlotStyle& style) {
    const int d = style.ActualSize;
    canvas.setPen(style.actualColor, actualsOutlineWidth(d));
    for (int i = 1; i <= state.obsCount; ++i) {
        double t = state.times.at(i);
        double y = state.values.at(i);
        // Only observations inside the window, bounds included, even when the
        // circle of one just outside would reach into the image.
        if (!(state.plotLeft <= t && t <= state.plotRight && state.plotBottom <= y &&
              y <= state.plotTop))
            continue;
        std::int32_t x = pixelColumn(state, t);
        std::int32_t row = pixelRow(state, y);
        canvas.ellipse(x - d / 2, row - d / 2, x + (d + 1) / 2, row + (d + 1) / 2);
    }
}

// From the smoothed value of observation i along its forecast function, one
// point per column, to the next observation; there the step to its smoothed value.
void Drawing::gap(int i) {
    const double t0 = state.times.at(i);
    const double t1 = state.times.at(i + 1);
    if (t1 < state.plotLeft || t0 >= state.plotRight) return;
    std::int32_t p = pixelColumn(state, std::max(state.plotLeft, t0));
    std::int32_t q = pixelColumn(state, std::min(state.plotRight, t1));
    // A gap that begins left of the window enters it on its forecast.
    double start = t0 >= state.plotLeft ? smoothed(i) : curves.forecast(i, leadAt(p, t0));
    canvas.moveTo(p, pixelY(start));
    for (std::int64_t c = p; c <= q; ++c)
        canvas.lineTo(static_cast<int>(c), pixelY(curves.forecast(i, leadAt(c, t0))));
    if (t1 <= state.plotRight) canvas.lineTo(q, pixelY(smoothed(i + 1)));
}

void Drawing::futureLine(std::int32_t p, std::int32_t q) {
    const int n = state.obsCount;
    const double tn = state.times.at(n);
    canvas.moveTo(p, pixelY(curves.forecast(n, leadAt(p, tn))));
    for (std::int64_t c = p; c <= q; ++c)
        canvas.lineTo(static_cast<int>(c), pixelY(curves.forecast(n, leadAt(c, tn))));
}

// The upper (sign +1) or lower (sign -1) bound of the prediction interval.
void Drawing::intervalLine(std::int32_t p, std::int32_t q, double sign) {
    const int n = state.obsCount;
    const double tn = state.times.at(n);
    auto bound = [&](std::int64_t c) {
        double tau = leadAt(c, tn);
        double h = state.intervalQuantile * std::sqrt(curves.vare(n, tau) * state.meanSqNormError);
        return pixelY(curves.forecast(n, tau) + sign * h);
    };
    canvas.moveTo(p, bound(p));
    for (std::int64_t c = p; c <= q; ++c) canvas.lineTo(static_cast<int>(c), bound(c));
}

}  // namespace

void drawPlot(ComputationState& state, const PlotStyle& style, bool intervals, const PlotCurves& curves,
              Canvas& canvas) {
    require(state.obsCount >= 1);
    FpScope faults;
    setViewMapping(state, canvas.width(), canvas.height());
    checkFp();  // a window of no width or height
    Drawing drawing{state, curves, canvas};

    // Layers in this order, so lines cover circles.
    if (style.PlotActual) {
        drawing.actuals(style);
        checkFp();
        canvas.repaint();
    }
    if (style.PlotForecast) {
        canvas.setPen(style.forecastColor, style.ForecastWidth);
        for (int i = 1; i <= state.obsCount - 1; ++i) drawing.gap(i);
        Columns future = futureColumns(state);
        drawing.futureLine(future.p, future.q);
        checkFp();
        canvas.repaint();
    }
    if (intervals) {
        canvas.setPen(style.intervalColor, style.IntervalWidth);
        Columns future = futureColumns(state);
        drawing.intervalLine(future.p, future.q, +1);
        drawing.intervalLine(future.p, future.q, -1);
        checkFp();
        canvas.repaint();
    }
}

}  // namespace karvo
