#pragma once
// The read-only series a run smooths: times, observed and transformed
// values of observations 0..n. The command's state holds them; a run takes
// them apart from the states it writes, so that runs on other threads can
// share one series.

#include <span>

#include "core/ComputationState.h"

namespace karvo {

struct SeriesView {
    std::span<const double> times, values, transValues;
};

inline SeriesView seriesOf(const ComputationState& state) { return {state.times, state.values, state.transValues}; }

}  // namespace karvo
