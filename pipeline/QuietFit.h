#pragma once
// "Run Computation" without report, plot or messages: the fit that the
// comparison of methods and the backtest repeat many times.

#include <atomic>
#include <span>

#include "core/Controls.h"
#include "pipeline/Computation.h"

namespace karvo {

/// Fits the method of `controls` to the series (times[k], values[k] is
/// observation k + 1) on the calling thread. With `collect`, the report's
/// statistics are in `data`. `data.ok` and `data.message` tell how it went.
void fitQuietly(Computation& fit, const Controls& controls, std::span<const double> times,
                std::span<const double> values, bool collect, const std::atomic<bool>* cancel);

}  // namespace karvo
