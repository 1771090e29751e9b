#include "params/Likelihood.h"

#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "core/FpGuard.h"
#include "input/Transform.h"
#include "params/RecordFit.h"

namespace karvo {

int optimisedConstants(const ComputationState& state) {
    return state.optimizeAlpha + state.optimizeGamma + state.optimizeDelta;
}

namespace {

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
        product = std::frexp(product * factor, &exponent);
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

/// ln L = -n/2 (ln 2 pi + 1 + ln(S / n)) - 1/2 sum ln v_i + sum ln |dz/dy|,
/// S the sum of the scaled square errors.
std::optional<double> logLikelihood(const ComputationState& state, const Controls& controls,
                                    std::span<const double> F, std::span<const double> v) {
    const int n = state.obsCount;
    const auto size = static_cast<std::size_t>(n) + 1;
    if (n < 1 || state.values.size() < size || state.transValues.size() < size || F.size() < size ||
        v.size() < size)
        return std::nullopt;
    long double S = 0, logSlopes = 0;
    for (int i = 1; i <= n; ++i) {
        if (!(v[i] > 0)) return std::nullopt;
        S += scaledSquareError(state.transValues[i], F[i], v[i]);
    }
    // Without a transformation every slope is 1.
    if (transformationOf(controls) != Transformation::none)
        for (int i = 1; i <= n; ++i) logSlopes += logTransformSlope(controls, state.values[i]);
    if (!(S > 0)) return std::nullopt;
    const long double logVariances = logOfProduct(v, 1, n);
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
