// The powers of a fixed base over many time distances, against the extended
// power function.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/FpGuard.h"
#include "engine/EngineCommon.h"

namespace karvo::engine {
namespace {

/// Distance between a and b in units in the last place of b.
double ulps(double a, long double b) {
    const double nearest = static_cast<double>(b);
    const double unit = std::nextafter(std::fabs(nearest), INFINITY) - std::fabs(nearest);
    return static_cast<double>(std::fabs(a - b) / unit);
}

TEST(time_power, WithinTwoUnitsInTheLastPlace) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> constant(1e-6, 1 - 1e-6), distance(0, 40);
    double worst = 0;
    for (int n = 0; n < 20000; ++n) {
        const double c = constant(random);
        TimePower p = TimePower::discount(c);
        const double d = n % 4 == 0 ? std::floor(distance(random)) : distance(random);
        const long double exact = std::pow(1 - static_cast<long double>(c), static_cast<long double>(d));
        if (exact < 1e-300L) continue;
        worst = std::max(worst, ulps(p(d), exact));
    }
    EXPECT_LT(worst, 2.0);
}

TEST(time_power, KeepsTheConventionsOfThePower) {
    TimePower unit = TimePower::discount(0), zero = TimePower::discount(1);
    EXPECT_EQ(unit(3.7), 1.0);
    EXPECT_EQ(zero(0), 1.0);
    EXPECT_EQ(zero(2.5), 0.0);
    TimePower half = TimePower::ofBase(0.5L);
    EXPECT_EQ(half(0), 1.0);
    EXPECT_EQ(half(1), 0.5);
    EXPECT_EQ(half(10), 1.0 / 1024);
    EXPECT_EQ(half(-2), 4.0);
    // A constant so small that its discount is 1 to the last digit, over an endless distance.
    clearFp();
    EXPECT_NEAR(TimePower::discount(1e-300)(1e295), std::exp(-1e-5), 1e-15);
    EXPECT_FALSE(fpFaultRaised());
    // Far beyond the normal range: 0 without a fault, or an overflow that is one.
    clearFp();
    EXPECT_EQ(half(5000), 0.0);
    EXPECT_FALSE(fpFaultRaised());
    half(-5000);
    EXPECT_TRUE(fpFaultRaised());
    clearFp();
    // A negative base has a power only for whole exponents.
    TimePower negative = TimePower::discount(1.5);
    EXPECT_EQ(negative(3), -0.125);
    negative(0.5);
    EXPECT_TRUE(fpFaultRaised());
    clearFp();
}

TEST(time_power, MinusOneKeepsItsDigitsNearOne) {
    TimePower p = TimePower::ofBase(0.999999L);
    double value, minusOne;
    p.withMinusOne(0.001, value, minusOne);
    const long double exact = std::expm1(0.001L * std::log(0.999999L));
    EXPECT_LT(std::fabs(minusOne - exact) / std::fabs(exact), 1e-15L);
    EXPECT_EQ(value, 1 + minusOne);
}

}  // namespace
}  // namespace karvo::engine
