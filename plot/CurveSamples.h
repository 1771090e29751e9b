#pragma once
// The curves of a run at every observation, evaluated once: the value range
// of the margins and the drawing's steps to the smoothed values read the
// same doubles the curves give.

#include <algorithm>
#include <optional>
#include <vector>

#include "core/ComputationState.h"
#include "plot/PlotCurves.h"

namespace karvo {

/// The range of values seen so far, on the transformed scale. A value that
/// ties the bound becomes it (+0 and -0 tie): the bounds are those of the
/// values widened in turn, also when the values of parts are widened by
/// the parts' ranges in turn.
struct ValueRange {
    double hi, lo;
    void widenUp(double v) { hi = std::max(v, hi); }
    void widenDown(double v) { lo = std::min(v, lo); }
    void widen(double v) {
        widenUp(v);
        widenDown(v);
    }
    void widen(const ValueRange& part) {
        widenUp(part.hi);
        widenDown(part.lo);
    }
};

struct CurveSamples {
    /// [i] = SmoothVal(i) for i = 1..n; [0] unused.
    std::vector<double> smoothed;
    /// [i] = forecast(i, t[i + 1] - t[i]), the one-step forecast of
    /// observation i + 1, for i = 1..n - 1; [0] and [n] unused.
    std::vector<double> oneStep;
    /// The range of oneStep[i] and smoothed[i] widened in turn for
    /// i = 1..n - 1; none when n is 1.
    std::optional<ValueRange> range;
};

/// Evaluates the samples of the observations of `state`, in parts side by
/// side for a long series (the curves answer from several threads at once).
/// As a loop over i = 1..n would: the forecast of observation i before its
/// smoothed value, the floating-point flags raised, the earliest throw thrown.
CurveSamples sampleCurves(const ComputationState& state, const PlotCurves& curves);

}  // namespace karvo
