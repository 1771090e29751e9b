#include "params/Likelihood.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "core/FpGuard.h"
#include "engine/Engine.h"
#include "input/Transform.h"

namespace karvo {

int optimisedConstants(const ComputationState& state) {
    return state.optimizeAlpha + state.optimizeGamma + state.optimizeDelta;
}

namespace {

/// ln L = -n/2 (ln 2 pi + 1 + ln(S / n)) - 1/2 sum ln v_i + sum ln |dz/dy|,
/// S the sum of the scaled square errors. Logarithms are summed: a product
/// of n variance factors would leave the doubles on a long series.
std::optional<double> logLikelihood(const ComputationState& state, const Controls& controls) {
    const int n = state.obsCount;
    if (n < 1 || state.times.size() <= static_cast<std::size_t>(n) ||
        state.values.size() <= static_cast<std::size_t>(n) ||
        state.transValues.size() <= static_cast<std::size_t>(n))
        return std::nullopt;
    std::vector<double> F;
    oneStepForecasts(state, controls, F);
    long double S = 0, logVariances = 0, logSlopes = 0;
    for (int i = 1; i <= n; ++i) {
        const double v = vare(state, controls, i - 1, state.times[i] - state.times[i - 1]);
        if (!(v > 0)) return std::nullopt;
        S += scaledSquareError(state.transValues[i], F[i], v);
        logVariances += std::log(static_cast<long double>(v));
        logSlopes += logTransformSlope(controls, state.values[i]);
    }
    if (!(S > 0)) return std::nullopt;
    const long double half = 0.5L * n;
    const long double value =
        -half * (std::log(2 * std::numbers::pi_v<long double>) + 1 + std::log(S / n)) -
        logVariances / 2 + logSlopes;
    return static_cast<double>(value);
}

}  // namespace

std::optional<InformationCriteria> informationCriteria(const ComputationState& state,
                                                       const Controls& controls) {
    FpScope scope;
    std::optional<double> logL;
    try {
        logL = logLikelihood(state, controls);
    } catch (const std::exception&) {
        return std::nullopt;   // a query outside its arrays: nothing to report
    }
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

}  // namespace karvo
