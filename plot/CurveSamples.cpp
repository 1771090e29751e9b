/*
 * Evaluates both curves once per observation, in parts that may run side by side, and merges the
 * parts' value ranges afterwards. Parts write to separate elements of the sample vectors, so only
 * the list of ranges needs the lock.
 */
#include "plot/CurveSamples.h"

#include <mutex>
#include <utility>

#include "core/ParallelParts.h"

namespace karvo {

CurveSamples sampleCurves(const ComputationState& state, const PlotCurves& curves) {
    const int n = state.obsCount;
    const std::vector<double>& t = state.times;
    CurveSamples samples;
    samples.smoothed.assign(static_cast<std::size_t>(n) + 1, 0.0);
    samples.oneStep.assign(static_cast<std::size_t>(n) + 1, 0.0);
    // The parts' ranges, widened in the order of the parts.
    std::mutex partsDone;
    std::vector<std::pair<int, ValueRange>> ranges;
    forEachInParts(n, [&](int first, int last) {
        std::optional<ValueRange> range;
        for (int i = first; i <= last; ++i) {
            if (i < n) samples.oneStep[i] = curves.forecast(i, t.at(i + 1) - t.at(i));
            samples.smoothed[i] = curves.SmoothVal(i);
            // The last observation has no successor to forecast, so its smoothed value is stored
            // but does not widen the range.
            if (i == n) continue;
            if (!range) range = ValueRange{samples.oneStep[i], samples.oneStep[i]};
            range->widen(samples.oneStep[i]);
            range->widen(samples.smoothed[i]);
        }
        if (!range) return;
        std::lock_guard lock(partsDone);
        ranges.emplace_back(first, *range);
    });
    // Parts can finish in any order; sorting by first index keeps ties between +0 and -0
    // independent of thread timing.
    std::sort(ranges.begin(), ranges.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [first, range] : ranges) {
        if (samples.range)
            samples.range->widen(range);
        else
            samples.range = range;
    }
    return samples;
}

}  // namespace karvo
