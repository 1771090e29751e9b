#include "plot/CurveSamples.h"

#include "core/ParallelParts.h"

namespace karvo {

CurveSamples sampleCurves(const ComputationState& state, const PlotCurves& curves) {
    const int n = state.obsCount;
    const std::vector<double>& t = state.times;
    CurveSamples samples;
    samples.smoothed.assign(static_cast<std::size_t>(n) + 1, 0.0);
    samples.oneStep.assign(static_cast<std::size_t>(n) + 1, 0.0);
    forEachInParts(n, [&](int first, int last) {
        for (int i = first; i <= last; ++i) {
            if (i < n) samples.oneStep[i] = curves.forecast(i, t.at(i + 1) - t.at(i));
            samples.smoothed[i] = curves.SmoothVal(i);
        }
    });
    return samples;
}

}  // namespace karvo
