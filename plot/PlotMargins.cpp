#include <algorithm>
#include <cmath>
#include <utility>

#include "core/CommandFrame.h"
#include "core/FpGuard.h"
#include "plot/CurveSamples.h"
#include "plot/PlotDrawing.h"
#include "plot/PlotView.h"

namespace karvo {

namespace {

// Lead times of the future part that the value range takes in: 0, horizon/50, ..., horizon.
constexpr int futureSamples = 50;

double halfWidth(const ComputationState& state, const PlotCurves& curves, int n, double tau) {
    return state.intervalQuantile * std::sqrt(curves.vare(n, tau) * state.meanSqNormError);
}

}  // namespace

bool intervalsShown(const Controls& controls) {
    return controls.plot.PlotInterval && controls.percents > 0;
}

void fitPlotMargins(ComputationState& state, bool intervals, const PlotCurves& curves, int width,
                    int height, CurveSamples* samplesOut) {
    require(width >= minPlotSize && height >= minPlotSize);
    FpScope faults;
    const int n = state.obsCount;
    require(n >= 1);
    const std::vector<double>& t = state.times;
    std::vector<double>& x = state.transValues;

    state.plotLeft = t.at(1);
    state.plotRight = t.at(n) + state.horizon;

    CurveSamples samples = sampleCurves(state, curves);
    ValueRange range{x.at(1), x.at(1)};
    if (samples.range) range.widen(*samples.range);  // the one-step forecasts and smoothed values
    range.widen(curves.forecast(n, state.horizon));
    range.widen(samples.smoothed[n]);

    x.at(0) = x.at(1);
    for (int i = 0; i <= n; ++i) range.widen(x.at(i));

    auto leadTime = [&](int j) { return j * state.horizon / futureSamples; };
    auto halfWidthAt = [&](double tau) { return halfWidth(state, curves, n, tau); };
    if (intervals) {
        // Upper bounds first, then the lower ones.
        for (int j = 0; j <= futureSamples; ++j)
            range.widenUp(curves.forecast(n, leadTime(j)) + halfWidthAt(leadTime(j)));
        for (int j = 0; j <= futureSamples; ++j)
            range.widenDown(curves.forecast(n, leadTime(j)) - halfWidthAt(leadTime(j)));
        double h0 = halfWidthAt(0);
        range.widenUp(curves.SmoothVal(n) + h0);
        range.widenDown(curves.SmoothVal(n) - h0);
    } else {
        for (int j = 0; j <= futureSamples; ++j) range.widen(curves.forecast(n, leadTime(j)));
    }

    // Every inverse transformation is increasing, so hi stays at or above lo.
    double hi = curves.InvTrans(range.hi);
    double lo = curves.InvTrans(range.lo);
    // A fault in the curves stops here, before the value range is written.
    checkFp();
    if (lo == hi || state.valueVariance == 0) {
        hi += 0.5;
        lo -= 0.5;
    }
    state.plotTop = hi;
    state.plotBottom = lo;

    // Ten pixels free on every side.
    double d = (state.plotRight - state.plotLeft) / (width - 20);
    state.plotRight += 10 * d;
    state.plotLeft -= 10 * d;
    d = (state.plotTop - state.plotBottom) / (height - 20);
    state.plotTop += 10 * d;
    state.plotBottom -= 10 * d;
    checkFp();
    if (samplesOut) *samplesOut = std::move(samples);
}

}  // namespace karvo
