#pragma once
// The Gaussian likelihood of the one-step errors z_i - F_i with variances
// sigma^2 v_i: the "Maximal likelihood" criterion minimises it with sigma^2
// concentrated out, the information criteria report it.

#include <optional>
#include <span>

#include "core/ComputationState.h"
#include "core/Controls.h"

namespace karvo {

/// (z - F)^2 / v: a one-step error squared, in units of its variance factor.
inline long double scaledSquareError(long double z, double F, double v) {
    const long double e = z - F;
    return e * e / v;
}

struct InformationCriteria {
    double logLikelihood = 0;
    double aic = 0;
    std::optional<double> aicc;  // needs n > k + 1
    double bic = 0;
    int parameters = 0;  // k: the optimised constants and the variance
};

/// The constants the last ParamSelect optimised. The initial states come
/// from the start procedure, not from the search, and are not counted.
int optimisedConstants(const ComputationState& state);

/// The maximised log-likelihood on the observed scale (the transformation's
/// Jacobian added, so that models on different transformations compare) and
/// AIC, AICc, BIC, from the states of the last run. Every observation counts,
/// as in the criterion. Nothing when the likelihood is not defined: a zero
/// variance factor or error sum, or a numeric fault in a term. Leaves the
/// floating-point flags as it found them.
std::optional<InformationCriteria> informationCriteria(const ComputationState& state,
                                                       const Controls& controls);

/// The same from the one-step forecasts F[1..n] and variance factors
/// v[1..n] of the last run, where a caller has them already.
std::optional<InformationCriteria> informationCriteria(const ComputationState& state,
                                                       const Controls& controls,
                                                       std::span<const double> forecasts,
                                                       std::span<const double> variances);

}  // namespace karvo
