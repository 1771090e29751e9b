// A step's division by its length: the reciprocal is used only where it
// gives the quotient itself.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/HoltWintersIndexSteps.h"

namespace karvo {
namespace {

TEST(Divisor, GivesTheQuotientForEveryStepLength) {
    const double lengths[] = {1, 2, 0.5, 0.25, 1024, 3, 0.1, 1.5, 7, std::ldexp(1.0, -1030),
                              std::ldexp(1.0, 1010), std::ldexp(1.0, -1000), -4, 1e-300};
    const double values[] = {1, -2.5, 1e-308, 4.9e-324, 1.7e308, 0.3, 1e300, -7e-310};
    engine::holtwinters::Divisor divisor;
    for (double d : lengths) {
        divisor.set(d);
        for (double x : values) {
            const double q = x / d;
            EXPECT_EQ(std::signbit(divisor.divide(x)), std::signbit(q)) << x << " / " << d;
            if (std::isnan(q))
                EXPECT_TRUE(std::isnan(divisor.divide(x)));
            else
                EXPECT_EQ(divisor.divide(x), q) << x << " / " << d;
        }
    }
}

}  // namespace
}  // namespace karvo
