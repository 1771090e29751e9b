#include "engine/EngineCommon.h"

namespace karvo::engine {

namespace {

/// Veltkamp's split of a double into two halves of 26 bits each.
void split(double a, double& high, double& low) {
    const double c = 134217729.0 * a;   // 2^27 + 1
    high = c - (c - a);
    low = a - high;
}

/// Past this size of the product d ln b the power is 0 or overflows: no
/// correction is worth computing.
constexpr double largeExponent = 700;
/// Below this the split of d cannot overflow.
constexpr double largeDistance = 1e280;
/// Inside this band b^d - 1 is taken from expm1, outside it from b^d.
constexpr double nearOne = 0.35;

}  // namespace

TimePower TimePower::discount(double c) {
    TimePower p;
    if (c == 0) {
        p.kind_ = Kind::unit;
    } else if (c == 1) {
        p.kind_ = Kind::zero;
    } else if (c > 0 && c < 1) {
        p.kind_ = Kind::positive;
        const long double ln = std::log1p(-static_cast<long double>(c));
        p.logHigh_ = static_cast<double>(ln);
        p.logLow_ = static_cast<double>(ln - p.logHigh_);
    } else {
        p.kind_ = Kind::general;
        p.base_ = static_cast<double>(1.0L - c);
    }
    return p;
}

TimePower TimePower::ofBase(long double base) {
    TimePower p;
    if (base == 1) {
        p.kind_ = Kind::unit;
    } else if (base == 0) {
        p.kind_ = Kind::zero;
    } else if (base > 0 && std::isfinite(base)) {
        p.kind_ = Kind::positive;
        const long double ln = std::log(base);
        p.logHigh_ = static_cast<double>(ln);
        p.logLow_ = static_cast<double>(ln - p.logHigh_);
    } else {
        p.kind_ = Kind::general;
        p.base_ = static_cast<double>(base);
    }
    return p;
}

void TimePower::exponent(double d, double& product, double& error) const {
    product = d * logHigh_;
    error = 0;
    if (!(std::fabs(product) < largeExponent) || !(std::fabs(d) < largeDistance)) return;
    double dh, dl, lh, ll;
    split(d, dh, dl);
    split(logHigh_, lh, ll);
    error = ((dh * lh - product) + dh * ll + dl * lh) + dl * ll + d * logLow_;
}

double TimePower::evaluate(double d) const {
    switch (kind_) {
    case Kind::unit:
        return 1;
    case Kind::zero:
        if (d == 0) return 1;
        return d > 0 ? 0.0 : std::pow(0.0, d);
    case Kind::positive: {
        double product, error;
        exponent(d, product, error);
        const double value = std::exp(product);
        return value + value * error;
    }
    case Kind::general:
        break;
    }
    return std::pow(base_, d);
}

void TimePower::withMinusOne(double d, double& value, double& minusOne) const {
    if (kind_ == Kind::positive) {
        double product, error;
        exponent(d, product, error);
        if (product > -nearOne && product < nearOne) {
            const double m = std::expm1(product);
            minusOne = m + error * (1 + m);
            value = 1 + minusOne;
            return;
        }
    }
    value = evaluate(d);
    minusOne = value - 1;
}

long double weightedInitialMean(const ComputationState& state, TimePower& weight) {
    const double* t = state.times.data();
    const double* y = state.transValues.data();
    long double sumW = 0, sumWY = 0;
    for (int j = 1; j <= state.initCount; ++j) {
        const long double w = weight.evaluate(t[j] - t[1]);
        sumW += w;
        sumWY += w * y[j];
    }
    return sumWY / sumW;
}

void requireRunInputs(const ComputationState& state) {
    const int n = state.obsCount;
    require(n >= 2);
    const auto size = static_cast<std::size_t>(n);
    require(state.times.size() > size && state.transValues.size() > size);
    require(state.initCount >= 1 && state.initCount <= n);
}

}  // namespace karvo::engine
