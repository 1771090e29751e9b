#pragma once
// The smoothing engine: run computes states 0..n of the method given by
// methodCode; the queries work on the transformed scale and check every
// index against the array sizes (a method changed after the last run finds
// an empty array and stops the command).

#include <vector>

#include "core/ComputationState.h"
#include "core/Controls.h"
#include "engine/SeriesView.h"

namespace karvo {


// Every run and query takes the series apart from the states it reads and
// writes (SeriesView.h); the forms without it use the state's own series.

/// Adds 1 to runCount and recomputes every state of the current method.
/// Ends with checkFp(): a floating-point fault inside raises FloatingPointFault.
void run(const SeriesView& series, ComputationState& state, const Controls& controls);
inline void run(ComputationState& state, const Controls& controls) { run(seriesOf(state), state, controls); }

double forecast(const SeriesView& series, const ComputationState& state, const Controls& controls, int i, double x);
inline double forecast(const ComputationState& state, const Controls& controls, int i, double x) {
    return forecast(seriesOf(state), state, controls, i, x);
}

/// forecast(i - 1, t[i] - t[i - 1]) for every observation i = 1..n into
/// out[1..n] (out[0] = 0): the same values as the query, in one pass.
void oneStepForecasts(const SeriesView& series, const ComputationState& state, const Controls& controls,
                      std::vector<double>& out);
inline void oneStepForecasts(const ComputationState& state, const Controls& controls, std::vector<double>& out) {
    oneStepForecasts(seriesOf(state), state, controls, out);
}
/// run, and where the method's pass gives them on the way (and raises no
/// flag for them), the values oneStepForecasts would give: true when
/// `forecasts` holds them, false when it is to be filled yet. When they are
/// given, the states are those of run except the seasonal rows of
/// Holt-Winters, which may be left unwritten: a caller that wants more of
/// the states than the forecasts calls completeStates first.
bool runGivingForecasts(const SeriesView& series, ComputationState& state, const Controls& controls,
                        std::vector<double>& forecasts);
inline bool runGivingForecasts(ComputationState& state, const Controls& controls, std::vector<double>& forecasts) {
    return runGivingForecasts(seriesOf(state), state, controls, forecasts);
}
/// The states of the last run complete again after runGivingForecasts (the
/// same run once more, not counted in runCount).
void completeStates(const SeriesView& series, ComputationState& state, const Controls& controls);
inline void completeStates(ComputationState& state, const Controls& controls) {
    completeStates(seriesOf(state), state, controls);
}

double SmoothVal(const SeriesView& series, const ComputationState& state, const Controls& controls, int i);
inline double SmoothVal(const ComputationState& state, const Controls& controls, int i) {
    return SmoothVal(seriesOf(state), state, controls, i);
}
/// The variance reads only the states.
double vare(const ComputationState& state, const Controls& controls, int i, double x);

/// Damped-trend multiplier: x when delta = 1, else delta (delta^x - 1) / (delta - 1).
double geomsum(const ComputationState& state, double x);

}  // namespace karvo
