#pragma once
// A long series for the desktop program's timing tests and benchmarks: a
// slow trend, a period-12 wave and noise, one value a line.

#include <cmath>
#include <random>
#include <string>

#include "core/NumberText.h"

namespace karvo::testing {

inline std::string seasonalSeriesText(int n) {
    std::mt19937 random(12345);
    std::normal_distribution<double> noise(0, 2);
    std::string text;
    for (int i = 1; i <= n; ++i)
        text +=
            formatGeneral(100 + 0.05 * i + 10 * std::sin(2 * M_PI * i / 12) + noise(random), 10, '.') +
            '\n';
    return text;
}

}  // namespace karvo::testing
