#pragma once
// The statistics of the report, computed from the one-step-ahead forecasts of
// the last engine run. Every observation counts, the initialisation period
// included; sums run over i = 1..n and use population forms.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/ComputationState.h"
#include "core/Controls.h"
#include "core/UnfilledAllocator.h"

namespace karvo {

/// One-step-ahead forecasts of the observations, index 1..n (slot 0 unused).
struct OneStepForecasts {
    std::vector<double> transformed;  // F_i = forecast(i - 1, t_i - t_(i-1))

    /// G_i = InvTrans(F_i): F itself when no transformation is used.
    const std::vector<double>& backTransformed() const { return identity ? transformed : inverted; }

    bool identity = false;
    std::vector<double> inverted;  // G when a transformation is used
};

OneStepForecasts oneStepForecasts(const ComputationState& state, const Controls& controls);

struct Accuracy {
    double mse = 0;
    double rmse = 0;
    double mae = 0;
    std::optional<double> mape;  // percent; only when every value is positive
};

/// Accuracy on the observed scale. Writes mse and mae into the state (mae
/// becomes the MAPE once the report has written its MAPE row).
Accuracy forecastingAccuracy(ComputationState& state, const OneStepForecasts& forecasts);

/// What computeNormErrors gives besides the errors: the variance factors
/// vare(i - 1, d_i) at [1..n] for the likelihood, and the mean of the
/// errors as meanNormError gives it (summed in the same pass as their squares).
struct NormErrors {
    /// Made without zeros: the parts that write the factors side by side
    /// are the first to touch their pages.
    std::vector<double, UnfilledAllocator<double>> variances;
    double mean = 0;
};

/// Normalized forecasting errors e_i = (z_i - F_i) / sqrt(vare(i - 1, d_i))
/// into normErrors[1..n], then meanSqNormError.
NormErrors computeNormErrors(ComputationState& state, const Controls& controls,
                             const OneStepForecasts& forecasts);

/// R-squared of the method against four benchmark models; a value below
/// 1e-06 in magnitude is exactly 0.
struct Efficiency {
    double againstMean = 0;
    double againstRandomWalk = 0;
    double againstRegression = 0;
    double againstExtrapolation = 0;
};

Efficiency forecastingEfficiency(const ComputationState& state, const Controls& controls,
                                 const OneStepForecasts& forecasts);

struct Adequacy {
    double unbiasednessPValue = 1;
    double autocorrelation = 1;  // lag 1
    double uncorrelationPValue = 1;
};

/// The mean of normErrors (meanNormError as methodAdequacy writes it).
double meanNormError(const ComputationState& state);

/// Writes meanNormError, then tests the normalized errors for bias and for
/// autocorrelation; meanError is their mean when it is known already.
Adequacy methodAdequacy(ComputationState& state);
Adequacy methodAdequacy(ComputationState& state, double meanError);

struct Normality {
    double skewness = 0;
    double kurtosis = 0;   // about 3 for normal errors
    double skewnessZ = 0;  // D'Agostino
    double kurtosisZ = 0;  // Anscombe-Glynn
};

/// The normality tests need at least 9 observations and normalized errors
/// that vary: all errors 0, or all equal, leave the moments undefined.
/// meanError is the mean of normErrors: the record's meanNormError unless given.
bool normalityTestable(const ComputationState& state);
bool normalityTestable(const ComputationState& state, double meanError);

/// Moments and test statistics of normErrors; only when normalityTestable.
Normality normalityStatistics(const ComputationState& state);
Normality normalityStatistics(const ComputationState& state, double meanError);

/// How the normalized errors fall against the band ± quantile * sqrt(meanSqNormError).
struct IntervalPerformance {
    std::int64_t above = 0;
    std::int64_t inside = 0;
    std::int64_t under = 0;
};

IntervalPerformance intervalPerformance(const ComputationState& state);

/// Half-width of the prediction interval `ahead` after the last observation,
/// on the transformed scale, for the standard normal quantile `quantile`.
double intervalHalfWidth(const ComputationState& state, const Controls& controls, double quantile,
                         double ahead);

/// Two-sided p-value of a standard normal statistic, rounded to 1e-05:
/// 1 below 1e-05, 0 above 4.
double normalPValue(double x);

/// R-squared results this small are shown as exactly 0.
inline constexpr double rSquaredZero = 1e-06;

}  // namespace karvo
