#pragma once
// The read-only series a run smooths: times, observed and transformed
// values of observations 0..n, and the mean spacing that places observation
// 0. The command's record holds them; a run takes them apart from the states
// it writes, so that runs on other threads can share one series.

#include <span>

namespace karvo {

struct SeriesView {
    std::span<const double> times, values, transValues;
    int obsCount = 0;
    double meanSpacing = 0;
};

}  // namespace karvo
