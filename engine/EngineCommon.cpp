#include "engine/EngineCommon.h"

#include <algorithm>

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

long double dampedVarianceCore(long double c, long double k, long double phi, long double h,
                               long double phiPowH) {
    // phi^(h + j) is phi^h times a whole power of phi.
    const long double ph = phiPowH;
    const long double phi2 = phi * phi, phi3 = phi2 * phi;
    const long double P = ph * ph * phi2 - 2 * ph * phi3 - 2 * ph * phi2 + 2 * phi3 + phi2;
    const long double Q = 2 * ph * phi3 - 2 * phi3 + 2 * phi - 2 * ph * phi;
    const long double kphi = k * phi - phi + 1;
    const long double R = kphi * kphi * (phi2 - 1) * h + k * k * P + k * Q -
                          (phi - 1) * (phi - 1) * (phi - 1) * (phi + 1);
    return c * c * R / ((phi - 1) * (phi - 1) * (phi2 - 1)) + 1;
}

long double undampedHoltVariance(long double alpha, long double gamma, long double A,
                                 long double B, long double h) {
    const long double ah = alpha * h;
    return 1 + alpha * alpha * (h - 1) * (1 + gamma * h + gamma * gamma * h * (2 * h - 1) / 6) +
           (1 + alpha) * std::max(A - alpha, 0.0L) + ah * ah * (1 + gamma) * std::max(B - gamma, 0.0L);
}

void requireRunInputs(const ComputationState& state) {
    const int n = state.obsCount;
    require(n >= 2);
    const auto size = static_cast<std::size_t>(n);
    require(state.times.size() > size && state.transValues.size() > size);
    require(state.initCount >= 1 && state.initCount <= n);
}

}  // namespace karvo::engine
