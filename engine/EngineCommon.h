#pragma once
// Building blocks shared by the method branches: powers of a fixed base over
// many time distances, the irregular weight recursion, the weighted initial
// mean and the size checks that let a branch index its arrays freely.

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "core/CommandFrame.h"
#include "core/EngineStates.h"
#include "engine/FitParameters.h"
#include "engine/SeriesView.h"

namespace karvo::engine {

/// 2^(j/128) for j = 0..127 as a pair of doubles (high + low).
struct ExpTable {
    double high[128], low[128];
};
extern const ExpTable expTable;

/// b^d for one base b and many exponents d (time distances). The logarithm
/// of the base is taken once, in extended precision, and kept as a pair of
/// doubles in units of ln 2 / 128. Each power is then 2^(k/128) from a table
/// times a short polynomial of the remainder: within about one unit in the
/// last place, and without a call. The last exponent is remembered, so
/// regularly spaced data pays for one power only.
class TimePower {
public:
    /// (1 - c)^d, the discount of the smoothing constant c over a step d.
    static TimePower discount(double c);
    /// b^d for a base given in extended precision.
    static TimePower ofBase(long double base);

    // Inline in the step loops, which call it for every irregular step: a
    // call would spill what the loop keeps in registers.
    [[gnu::always_inline]] double operator()(double d) {
        if (d == lastExponent_) return lastValue_;
        lastExponent_ = d;
        lastValue_ = evaluate(d);
        return lastValue_;
    }

    /// The value without touching the remembered exponent.
    [[gnu::always_inline]] double evaluate(double d) const {
        if (kind_ == Kind::unit) return 1;
        if (kind_ == Kind::positive) {
            const double scaled = d * scaledHigh_;
            const double size = std::fabs(scaled);
            // A small product is rounded by less than a unit of the result.
            if (size < exactProductBelow) return fromScaled(scaled, d * scaledLow_);
            if (size < scaledLimit && std::fabs(d) < distanceLimit)
                return fromScaled(scaled, productError(d, scaled));
        }
        return evaluateSlowly(d);
    }

    /// b < 1: the power only falls as d grows, and once it is 0 it stays 0.
    bool fallsWithDistance() const {
        return kind_ == Kind::zero || (kind_ == Kind::positive && logHigh_ < 0);
    }

    /// b^d and b^d - 1, the latter without the cancellation of the plain
    /// difference when b^d is near 1 (geomsum of a damping constant near 1).
    void withMinusOne(double d, double& value, double& minusOne) const;

private:
    enum class Kind { unit, zero, positive, general };
    Kind kind_ = Kind::unit;
    double base_ = 1;                        // the general kind only
    double logHigh_ = 0, logLow_ = 0;        // ln b = logHigh_ + logLow_
    double scaledHigh_ = 0, scaledLow_ = 0;  // 128 log2 b = scaledHigh_ + scaledLow_
    double splitHigh_ = 0, splitLow_ = 0;    // scaledHigh_ in two halves of 26 bits
    double lastExponent_ = std::numeric_limits<double>::quiet_NaN();
    double lastValue_ = 1;

    /// Inside this bound of 128 d log2 b the result is a normal number
    /// (|d ln b| < 700) and the table form applies.
    static constexpr double scaledLimit = 129000;
    /// Below this size of 128 d log2 b (|d ln b| < 0.35) the rounding of the
    /// product moves the power by less than half a unit in the last place.
    static constexpr double exactProductBelow = 64;
    /// Below this the split of d cannot overflow.
    static constexpr double distanceLimit = 1e290;

    void setLogarithm(long double ln);

    /// Veltkamp's split of a double into two halves of 26 bits.
    static void split(double a, double& high, double& low) {
        const double c = 134217729.0 * a;  // 2^27 + 1
        high = c - (c - a);
        low = a - high;
    }

    /// d * (scaledHigh_ + scaledLow_) - product, where product is d * scaledHigh_
    /// rounded (Dekker's exact product; |d| stays far below the split's overflow).
    double productError(double d, double product) const {
        double dh, dl;
        split(d, dh, dl);
        return ((dh * splitHigh_ - product) + dh * splitLow_ + dl * splitHigh_) + dl * splitLow_ +
               d * scaledLow_;
    }
    double evaluateSlowly(double d) const;

    /// 2^(x/128) for x = scaled + correction, |scaled| < scaledLimit.
    [[gnu::always_inline]] static double fromScaled(double scaled, double correction) {
        constexpr double shifter = 6755399441055744.0;  // 1.5 * 2^52: rounds to a whole number
        constexpr double ln2Over128 = 0.0054152123481245725;
        const double whole = (scaled + shifter) - shifter;
        const double r = ((scaled - whole) + correction) * ln2Over128;  // |r| <= ln 2 / 256
        // e^r - 1 in Estrin's form; the next term r^6 / 720 is below 1e-18.
        // (The coefficients are written out: 1.0 / 6 would be divided at run
        // time, as the build keeps the rounding mode dynamic.)
        const double r2 = r * r;
        const double tail = (r + r2 * (0.5 + r * 0.16666666666666666)) +
                            (r2 * r2) * (0.041666666666666664 + r * 0.008333333333333333);
        const long long k = static_cast<long long>(whole);
        const int j = static_cast<int>(k & 127);
        const double mantissa = expTable.high[j] + (expTable.low[j] + expTable.high[j] * tail);
        // 2^(k div 128), built from its bits: |k div 128| <= 1010.
        const long long bits = ((k >> 7) + 1023) << 52;
        double scale;
        static_assert(sizeof(scale) == sizeof(bits));
        __builtin_memcpy(&scale, &bits, sizeof(scale));
        return mantissa * scale;
    }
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
    /// next(discount) gives value() from now on.
    bool settledAt(double discount) const { return settled_ && discount == lastDiscount_; }

private:
    double weight_;
    double lastDiscount_ = std::numeric_limits<double>::quiet_NaN();
    bool settled_ = false;
};

/// (sum of w_j y_j) / (sum of w_j) over j = 1..m with w_j = weight(t[j] - t[1]),
/// accumulated in extended precision.
long double weightedInitialMean(const SeriesView& series, const FitParameters& params,
                                TimePower& weight);

/// The weighted least-squares line y = intercept + slope x through the
/// points added, in extended precision.
struct WeightedLine {
    long double Sw = 0, Sx = 0, Sxx = 0, Sy = 0, Sxy = 0;

    void add(long double w, long double x, long double y) {
        Sw += w;
        Sx += w * x;
        Sxx += w * x * x;
        Sy += w * y;
        Sxy += w * x * y;
    }
    long double determinant() const { return Sw * Sxx - Sx * Sx; }
    long double intercept(long double D) const { return (Sy * Sxx - Sxy * Sx) / D; }
    long double slope(long double D) const { return (Sxy * Sw - Sy * Sx) / D; }
};

/// h = max(x, 0): a negative distance counts as 0.
inline double distanceOf(double x) { return x > 0 ? x : 0; }

/// The inputs every branch reads: n >= 2, times and values for 0..n, 1 <= m <= n.
void requireRunInputs(const SeriesView& series, const FitParameters& params);

/// The series and the four state arrays of the methods with a level, a
/// trend and their weights (codes 0, 2, 3 and 4) as their step loops index
/// them; a loop takes them apart into locals (auto [t, y, L, T, A, B]).
struct LevelTrendArrays {
    const double* t;        // times
    const double* y;        // transformed values
    double *L, *T, *A, *B;  // levels, trends, level and trend weights

    [[gnu::always_inline]] void store(int i, double a, double b, double level, double trend) const {
        A[i] = a;
        B[i] = b;
        L[i] = level;
        T[i] = trend;
    }
};

/// The arrays of a run of codes 0, 2, 3 or 4, its inputs and the four
/// arrays checked.
LevelTrendArrays levelTrendArrays(const SeriesView& series, const FitParameters& params,
                                  EngineStates& state);

/// An engine array the branch writes for states 0..n.
inline void requireStates(const SeriesView& series, const std::vector<double>& array) {
    require(array.size() > static_cast<std::size_t>(series.obsCount));
}

/// Element i of an array a query reads; a missing element stops the command.
inline double stateAt(std::span<const double> array, int i) {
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
long double undampedHoltVariance(long double alpha, long double gamma, long double A, long double B,
                                 long double h);

/// v bounded below by 0, as every variance query returns it.
inline double nonNegative(long double v) { return v > 0 ? static_cast<double>(v) : 0.0; }

}  // namespace karvo::engine
