/*
 * Holds the numeric groundwork the smoothing methods share: powers b^d for real time distances,
 * the weighted starting mean, variance formulas and input checks. A TimePower is built once per
 * base by discount or ofBase, which sort the base into a kind and store its logarithm in high and
 * low parts; evaluations then reuse these for each distance. Long double is used where rounding
 * would otherwise build up, and results are cut to double when stored.
 */
#include "engine/EngineCommon.h"

#include <algorithm>

namespace karvo::engine {

namespace {

/// Inside this band b^d - 1 is taken from expm1, outside it from b^d.
constexpr double nearOne = 0.35;

// Entry j is 2^(j/128) kept as two doubles: high is the rounded value and low the remainder that
// rounding lost. Entry 0 is 1 and 0; entry 64 is the square root of 2.
ExpTable makeExpTable() {
    ExpTable table{};
    for (int j = 0; j < 128; ++j) {
        const long double value = std::exp2(static_cast<long double>(j) / 128);
        table.high[j] = static_cast<double>(value);
        table.low[j] = static_cast<double>(value - table.high[j]);
    }
    return table;
}

}  // namespace

const ExpTable expTable = makeExpTable();

void TimePower::setLogarithm(long double ln) {
    kind_ = Kind::positive;
    logHigh_ = static_cast<double>(ln);
    logLow_ = static_cast<double>(ln - logHigh_);
    // The logarithm counted in steps of 1/128 of a power of two, matching expTable's spacing: base
    // 0.5 gives -128, so each unit of distance moves one whole power of two down.
    const long double scaled = ln * 128 / 0.693147180559945309417232121458176568L;
    scaledHigh_ = static_cast<double>(scaled);
    scaledLow_ = static_cast<double>(scaled - scaledHigh_);
    split(scaledHigh_, splitHigh_, splitLow_);
}

// The base is 1 - c. For c inside (0, 1) log1p takes the logarithm without forming 1 - c, which
// would lose the digits of a small c. Anything else goes to pow: c = 1.5 means base -0.5, and a
// NaN also ends up there.
TimePower TimePower::discount(double c) {
    TimePower p;
    if (c == 0) {
        p.kind_ = Kind::unit;
    } else if (c == 1) {
        p.kind_ = Kind::zero;
    } else if (c > 0 && c < 1) {
        p.setLogarithm(std::log1p(-static_cast<long double>(c)));
    } else {
        p.kind_ = Kind::general;
        p.base_ = static_cast<double>(1.0L - c);
    }
    return p;
}

// Unlike discount, a finite base above 1 also gets a logarithm here. Negative, infinite and NaN
// bases are left to pow.
TimePower TimePower::ofBase(long double base) {
    TimePower p;
    if (base == 1) {
        p.kind_ = Kind::unit;
    } else if (base == 0) {
        p.kind_ = Kind::zero;
    } else if (base > 0 && std::isfinite(base)) {
        p.setLogarithm(std::log(base));
    } else {
        p.kind_ = Kind::general;
        p.base_ = static_cast<double>(base);
    }
    return p;
}

double TimePower::evaluateSlowly(double d) const {
    switch (kind_) {
    case Kind::unit: return 1;
    case Kind::zero:
        // 0^0 counts as 1, so an observation at distance 0 keeps its full weight. A negative
        // distance goes to pow for its infinity and its divide-by-zero flag.
        if (d == 0) return 1;
        return d > 0 ? 0.0 : std::pow(0.0, d);
    case Kind::positive:
        // Far below the smallest normal number, or an overflow that stops the command.
        return std::exp(d * logHigh_);
    case Kind::general: break;
    }
    return std::pow(base_, d);
}

// Near b^d = 1, subtracting 1 would cancel the leading digits, so expm1 gives the difference first
// and the value follows from it. Base 0.99 with d = 1 has product -0.01005 and takes this way; d =
// 100 gives -1.005 and uses the plain subtraction.
void TimePower::withMinusOne(double d, double& value, double& minusOne) const {
    if (kind_ == Kind::positive) {
        const double product = d * logHigh_;
        if (product > -nearOne && product < nearOne) {
            const double m = std::expm1(product + d * logLow_);
            minusOne = m;
            value = 1 + m;
            return;
        }
    }
    value = evaluate(d);
    minusOne = value - 1;
}

// Weights are b^(t[j] - t[1]), so the first observation weighs most when b < 1. With b = 0.5,
// times 1 and 2 and values 4 and 10, the mean is (4 + 5) / 1.5 = 6. initCount must be at least 1,
// or this is 0/0.
long double weightedInitialMean(const SeriesView& series, const FitParameters& params,
                                TimePower& weight) {
    const double* t = series.times.data();
    const double* y = series.transValues.data();
    long double sumW = 0, sumWY = 0;
    const bool falls = weight.fallsWithDistance();
    for (int j = 1; j <= params.initCount; ++j) {
        const long double w = weight.evaluate(t[j] - t[1]);
        // Past the first weight of 0 every weight is 0 and adds nothing
        // (times increase); a long initialisation stops there.
        if (w == 0 && falls) break;
        sumW += w;
        sumWY += w * y[j];
    }
    return sumWY / sumW;
}

long double dampedVarianceCore(long double c, long double k, long double phi, long double h,
                               long double phiPowH) {
    // phi^(h + j) is phi^h times a whole power of phi.
    const long double ph = phiPowH;
    // Closed form, for whole h, of 1 + c^2 times the sum over j = 1..h-1 of (1 + k(phi + ... +
    // phi^j))^2. With phi = 0.5, k = 1 and h = 2, R is -0.421875 and its divisor -0.1875, giving 1
    // + 2.25c^2. The divisor is 0 at phi = 1 and -1, so neither may be passed.
    const long double phi2 = phi * phi, phi3 = phi2 * phi;
    const long double P = ph * ph * phi2 - 2 * ph * phi3 - 2 * ph * phi2 + 2 * phi3 + phi2;
    const long double Q = 2 * ph * phi3 - 2 * phi3 + 2 * phi - 2 * ph * phi;
    const long double kphi = k * phi - phi + 1;
    const long double R =
        kphi * kphi * (phi2 - 1) * h + k * k * P + k * Q - (phi - 1) * (phi - 1) * (phi - 1) * (phi + 1);
    return c * c * R / ((phi - 1) * (phi - 1) * (phi2 - 1)) + 1;
}

long double undampedHoltVariance(long double alpha, long double gamma, long double A, long double B,
                                 long double h) {
    const long double ah = alpha * h;
    // The first part is 1 + alpha^2 times the sum of (1 + gamma*j)^2 for j = 1..h-1: alpha 0.5,
    // gamma 0.2 and h = 2 give 1 + 0.25 * 1.44 = 1.36. A and B add to it only by their excess over
    // alpha and gamma; the clamp keeps a smaller one from lowering the variance.
    return 1 + alpha * alpha * (h - 1) * (1 + gamma * h + gamma * gamma * h * (2 * h - 1) / 6) +
           (1 + alpha) * std::max(A - alpha, 0.0L) + ah * ah * (1 + gamma) * std::max(B - gamma, 0.0L);
}

LevelTrendArrays levelTrendArrays(const SeriesView& series, const FitParameters& params,
                                  EngineStates& state) {
    // The checks come before the raw pointers are taken, as nothing checks an index afterwards.
    // The pointers hold only while the vectors are not resized.
    requireRunInputs(series, params);
    requireStates(series, state.levels);
    requireStates(series, state.trends);
    requireStates(series, state.levelWeights);
    requireStates(series, state.trendWeights);
    return {series.times.data(), series.transValues.data(), state.levels.data(),
            state.trends.data(), state.levelWeights.data(), state.trendWeights.data()};
}

void requireRunInputs(const SeriesView& series, const FitParameters& params) {
    const int n = series.obsCount;
    // Tested before the cast below, where a negative count would turn into a huge size.
    require(n >= 2);
    const auto size = static_cast<std::size_t>(n);
    // Element 0 is kept besides observations 1..n, so n = 2 needs at least three elements in each
    // array.
    require(series.times.size() > size && series.transValues.size() > size);
    require(params.initCount >= 1 && params.initCount <= n);
}

}  // namespace karvo::engine
