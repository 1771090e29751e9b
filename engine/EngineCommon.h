#pragma once
// Building blocks shared by the method branches: powers of a fixed base over
// many time distances, the irregular weight recursion, the weighted initial
// mean and the size checks that let a branch index its arrays freely.

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "core/CommandFrame.h"
#include "core/ComputationState.h"

namespace karvo::engine {

/// b^d for one base b and many exponents d (time distances). The logarithm
/// of the base is taken once, in extended precision, and kept as a pair of
/// doubles; each power is exp of the product, corrected for the rounding of
/// that product, so the result is within about one unit in the last place.
/// The last exponent is remembered: regularly spaced data pays for one
/// exponential only.
class TimePower {
public:
    /// (1 - c)^d, the discount of the smoothing constant c over a step d.
    static TimePower discount(double c);
    /// b^d for a base given in extended precision.
    static TimePower ofBase(long double base);

    double operator()(double d) {
        if (d == lastExponent_) return lastValue_;
        lastExponent_ = d;
        lastValue_ = evaluate(d);
        return lastValue_;
    }

    /// The value without touching the remembered exponent.
    double evaluate(double d) const;

    /// b^d and b^d - 1, the latter without the cancellation of the plain
    /// difference when b^d is near 1 (geomsum of a damping constant near 1).
    void withMinusOne(double d, double& value, double& minusOne) const;

    bool isUnit() const { return kind_ == Kind::unit; }

private:
    enum class Kind { unit, zero, positive, general };
    Kind kind_ = Kind::unit;
    double base_ = 1;                 // the general kind only
    double logHigh_ = 0, logLow_ = 0; // ln b = logHigh_ + logLow_
    double lastExponent_ = std::numeric_limits<double>::quiet_NaN();
    double lastValue_ = 1;

    /// d * ln b as an unevaluated sum product + error.
    void exponent(double d, double& product, double& error) const;
};

/// phi^d and geomsum(d) = phi (phi^d - 1) / (phi - 1) for one damping
/// constant phi and many time distances; geomsum(d) = d when phi = 1.
class Damping {
public:
    explicit Damping(double phi) : phi_(phi), power_(TimePower::ofBase(phi)) {}

    void at(double d, double& power, double& sum) {
        if (d != lastDistance_) {
            lastDistance_ = d;
            if (phi_ == 1) {
                lastPower_ = 1;
                lastSum_ = d;
            } else {
                double minusOne;
                power_.withMinusOne(d, lastPower_, minusOne);
                lastSum_ = phi_ * minusOne / (phi_ - 1);
            }
        }
        power = lastPower_;
        sum = lastSum_;
    }

private:
    double phi_;
    TimePower power_;
    double lastDistance_ = std::numeric_limits<double>::quiet_NaN();
    double lastPower_ = 1, lastSum_ = 0;
};

/// W_i = W_{i-1} / (discount + W_{i-1}). Once the weight has settled (the
/// step gives back its own input) and the discount is unchanged, the next
/// step would give the same value again, so the division is skipped.
class WeightRecursion {
public:
    explicit WeightRecursion(double start) : weight_(start) {}

    double next(double discount) {
        if (settled_ && discount == lastDiscount_) return weight_;
        const double w = weight_ / (discount + weight_);
        settled_ = (w == weight_);
        lastDiscount_ = discount;
        weight_ = w;
        return w;
    }

    double value() const { return weight_; }

private:
    double weight_;
    double lastDiscount_ = std::numeric_limits<double>::quiet_NaN();
    bool settled_ = false;
};

/// (sum of w_j y_j) / (sum of w_j) over j = 1..m with w_j = weight(t[j] - t[1]),
/// accumulated in extended precision.
long double weightedInitialMean(const ComputationState& state, TimePower& weight);

/// h = max(x, 0): a negative distance counts as 0.
inline double distanceOf(double x) { return x > 0 ? x : 0; }

/// The inputs every branch reads: n >= 2, times and values for 0..n, 1 <= m <= n.
void requireRunInputs(const ComputationState& state);

/// An engine array the branch writes for states 0..n.
inline void requireStates(const ComputationState& state, const std::vector<double>& array) {
    require(array.size() > static_cast<std::size_t>(state.obsCount));
}

/// Element i of an array a query reads; a missing element stops the command.
inline double stateAt(const std::vector<double>& array, int i) {
    require(i >= 0 && static_cast<std::size_t>(i) < array.size());
    return array[static_cast<std::size_t>(i)];
}

/// Extended-precision power for the query formulas.
inline long double powerExtended(long double base, long double exponent) {
    return std::pow(base, exponent);
}

/// The part of the damped error variance shared by codes 0, 2 and 3:
/// c^2 R / ((phi - 1)^2 (phi^2 - 1)) + 1 with weight c and trend factor k,
/// given phiPowH = phi^h.
long double dampedVarianceCore(long double c, long double k, long double phi, long double h,
                               long double phiPowH);

/// The error variance of the undamped Holt methods (codes 2 and 3 with
/// phi = 1, and code 4), before the bound at 0.
long double undampedHoltVariance(long double alpha, long double gamma, long double A,
                                 long double B, long double h);

/// v bounded below by 0, as every variance query returns it.
inline double nonNegative(long double v) { return v > 0 ? static_cast<double>(v) : 0.0; }

}  // namespace karvo::engine
