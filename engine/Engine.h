#pragma once
// The smoothing engine: run computes states 0..n of the method the
// parameters name into a workspace the caller owns; the queries work on the
// transformed scale and check every index against the array sizes (a
// workspace sized for another method finds an empty array and stops the
// command). The engine reads nothing but its arguments.

#include <vector>

#include "core/EngineStates.h"
#include "engine/FitParameters.h"
#include "engine/SeriesView.h"

namespace karvo {

/// Recomputes every state of the method. Ends with checkFp(): a
/// floating-point fault inside raises FloatingPointFault.
void run(const SeriesView& series, const FitParameters& params, EngineStates& states);

double forecast(const SeriesView& series, const FitParameters& params, const EngineStates& states, int i,
                double x);

/// forecast(i - 1, t[i] - t[i - 1]) for every observation i = 1..n into
/// out[1..n] (out[0] = 0): the same values as the query, in one pass.
void oneStepForecasts(const SeriesView& series, const FitParameters& params, const EngineStates& states,
                      std::vector<double>& out);

/// run, and where the method's pass gives them on the way (and raises no
/// flag for them), the values oneStepForecasts would give: true when
/// `forecasts` holds them, false when it is to be filled yet. When they are
/// given, the states are those of run except the seasonal rows, levels and
/// slopes of Holt-Winters, which may be left unwritten (its weights are
/// written): a caller that wants more of the states than the forecasts and
/// the variances calls completeStates first.
bool runGivingForecasts(const SeriesView& series, const FitParameters& params, EngineStates& states,
                        std::vector<double>& forecasts);

/// The states of the last run complete again after runGivingForecasts (the
/// same run once more).
void completeStates(const SeriesView& series, const FitParameters& params, EngineStates& states);

double SmoothVal(const SeriesView& series, const FitParameters& params, const EngineStates& states,
                 int i);

/// The variance reads only the constants and the states.
double vare(const FitParameters& params, const EngineStates& states, int i, double x);

}  // namespace karvo
