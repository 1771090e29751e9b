#include "params/Likelihood.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <span>
#include <vector>

#include "core/FpGuard.h"
#include "core/ParallelParts.h"
#include "input/Transform.h"
#include "params/RecordFit.h"

namespace karvo {

int optimisedConstants(const ComputationState& state) {
    return state.optimizeAlpha + state.optimizeGamma + state.optimizeDelta;
}

namespace {

/// frexp of an extended-precision number: the fraction in [1/2, 1) and the
/// power of two apart. A normal number's are read off its exponent field (a
/// call to the library for each block cost more than the block); zero,
/// subnormals, infinities and NaN go to frexp.
long double splitPowerOfTwo(long double x, int& exponent) {
    if constexpr (std::numeric_limits<long double>::digits == 64) {
        struct Extended {
            std::uint64_t significand;
            std::uint16_t signAndExponent;
        };
        Extended bits{};
        std::memcpy(&bits, &x, sizeof bits);
        const int field = bits.signAndExponent & 0x7FFF;
        if (field != 0 && field != 0x7FFF) {
            constexpr int half = 0x3FFE;  // the field of a number in [1/2, 1)
            exponent = field - half;
            bits.signAndExponent = static_cast<std::uint16_t>((bits.signAndExponent & 0x8000) | half);
            std::memcpy(&x, &bits, sizeof bits);
            return x;
        }
    }
    return std::frexp(x, &exponent);
}

/// sum ln v_i as the logarithm of their product: blocks of eight factors
/// multiplied in extended precision (eight doubles stay far inside its
/// range), the running product brought back to [1/2, 1) after each block
/// with its powers of two counted apart. One logarithm instead of n.
long double logOfProduct(std::span<const double> v, int first, int last) {
    long double product = 1;
    long long twos = 0;
    int i = first;
    auto rescale = [&](long double factor) {
        int exponent = 0;
        product = splitPowerOfTwo(product * factor, exponent);
        twos += exponent;
    };
    for (; i + 8 <= last + 1; i += 8) {
        const long double a = static_cast<long double>(v[i]) * v[i + 1];
        const long double b = static_cast<long double>(v[i + 2]) * v[i + 3];
        const long double c = static_cast<long double>(v[i + 4]) * v[i + 5];
        const long double d = static_cast<long double>(v[i + 6]) * v[i + 7];
        rescale((a * b) * (c * d));
    }
    for (; i <= last; ++i) rescale(v[i]);
    return std::log(product) + twos * std::numbers::ln2_v<long double>;
}

/// S, the sum of the scaled square errors at 1..n. Four terms a step, added
/// one after another as in a step each: the sum stays in a register across
/// the four instead of going to memory each time.
long double sumOfScaledSquares(std::span<const double> z, std::span<const double> F,
                               std::span<const double> v, int n) {
    long double S = 0;
    int i = 1;
    for (; i + 3 <= n; i += 4) {
        const long double a = scaledSquareError(z[i], F[i], v[i]);
        const long double b = scaledSquareError(z[i + 1], F[i + 1], v[i + 1]);
        const long double c = scaledSquareError(z[i + 2], F[i + 2], v[i + 2]);
        const long double d = scaledSquareError(z[i + 3], F[i + 3], v[i + 3]);
        S = S + a + b + c + d;
    }
    for (; i <= n; ++i) S += scaledSquareError(z[i], F[i], v[i]);
    return S;
}

/// ln L = -n/2 (ln 2 pi + 1 + ln(S / n)) - 1/2 sum ln v_i + sum ln |dz/dy|,
/// S the sum of the scaled square errors.
std::optional<double> logLikelihood(const ComputationState& state, const Controls& controls,
                                    std::span<const double> F, std::span<const double> v) {
    const int n = state.obsCount;
    const auto size = static_cast<std::size_t>(n) + 1;
    if (n < 1 || state.values.size() < size || state.transValues.size() < size || F.size() < size ||
        v.size() < size)
        return std::nullopt;
    for (int i = 1; i <= n; ++i)
        if (!(v[i] > 0)) return std::nullopt;
    // The two long sums side by side on a long series.
    long double S = 0, logVariances = 0;
    const std::function<void()> sums[] = {[&] { S = sumOfScaledSquares(state.transValues, F, v, n); },
                                          [&] { logVariances = logOfProduct(v, 1, n); }};
    runTogether(n >= partedSteps, sums);
    long double logSlopes = 0;
    // Without a transformation every slope is 1.
    if (transformationOf(controls) != Transformation::none)
        for (int i = 1; i <= n; ++i) logSlopes += logTransformSlope(controls, state.values[i]);
    if (!(S > 0)) return std::nullopt;
    const long double half = 0.5L * n;
    const long double value =
        -half * (std::log(2 * std::numbers::pi_v<long double>) + 1 + std::log(S / n)) -
        logVariances / 2 + logSlopes;
    return static_cast<double>(value);
}

/// The criteria from the log-likelihood, or nothing when it is not defined.
std::optional<InformationCriteria> criteriaOf(const ComputationState& state,
                                              std::optional<double> logL) {
    if (!logL || fpFaultRaised() || !std::isfinite(*logL)) return std::nullopt;
    InformationCriteria ic;
    const double n = state.obsCount;
    const int k = optimisedConstants(state) + 1;
    ic.parameters = k;
    ic.logLikelihood = *logL;
    ic.aic = -2 * *logL + 2 * k;
    ic.bic = -2 * *logL + k * std::log(n);
    if (n - k - 1 > 0) ic.aicc = ic.aic + 2.0 * k * (k + 1) / (n - k - 1);
    if (fpFaultRaised()) return std::nullopt;
    return ic;
}

}  // namespace

std::optional<InformationCriteria> informationCriteria(const ComputationState& state,
                                                       const Controls& controls) {
    FpScope scope;
    std::optional<double> logL;
    try {
        const int n = state.obsCount;
        if (n < 1 || state.times.size() <= static_cast<std::size_t>(n)) return std::nullopt;
        std::vector<double> F;
        oneStepForecasts(state, controls, F);
        std::vector<double> v(static_cast<std::size_t>(n) + 1, 0.0);
        for (int i = 1; i <= n; ++i) {
            v[i] = vare(state, controls, i - 1, state.times[i] - state.times[i - 1]);
            if (!(v[i] > 0)) return std::nullopt;
        }
        logL = logLikelihood(state, controls, F, v);
    } catch (const std::exception&) {
        return std::nullopt;  // a query outside its arrays: nothing to report
    }
    return criteriaOf(state, logL);
}

std::optional<InformationCriteria> informationCriteria(const ComputationState& state,
                                                       const Controls& controls,
                                                       std::span<const double> forecasts,
                                                       std::span<const double> variances) {
    FpScope scope;
    return criteriaOf(state, logLikelihood(state, controls, forecasts, variances));
}

}  // namespace karvo
