#pragma once
// What a run is asked for besides the series: the method, its constants,
// the seasonality and the number of observations its start is formed from.

#include <span>

#include "core/MethodList.h"

namespace karvo {

struct FitParameters {
    Method method = Method::simpleSmoothing;
    double alpha = 0, gamma = 0;
    double delta = 0;  // delta of Holt-Winters, the damping constant of codes 0, 2 and 3
    int initCount = 0;
    // Holt-Winters only: the season's form and size, and for harmonics their
    // periods and shifts.
    Seasonality seasonality = Seasonality::additiveIndices;
    int seasonCount = 0;
    std::span<const double> harmPeriods, harmShifts;
};

}  // namespace karvo
