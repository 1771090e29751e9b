#pragma once
// The engine on the command's record: what a run reads is taken from the
// record and the window's settings by one conversion (fitParametersOf, the
// seasonality settings read when the call is made) and handed to the
// engine's flat entry points, with the record's own states as the
// workspace. The record counts its runs here.

#include <cstdint>
#include <vector>

#include "core/ComputationState.h"
#include "core/Controls.h"
#include "core/MethodList.h"
#include "engine/Engine.h"

namespace karvo {

inline SeriesView seriesOf(const ComputationState& state) {
    return {state.times, state.values, state.transValues, state.obsCount, state.meanSpacing};
}

inline FitParameters fitParametersOf(const ComputationState& state, const Controls& controls) {
    return {methodOfCode(state.methodCode),
            state.alpha,
            state.gamma,
            state.delta,
            state.initCount,
            seasonalityOf(controls.UseHarm, controls.UseMult),
            state.seasonCount,
            state.harmPeriods,
            state.harmShifts};
}

/// One more run in a count of runs (the record's runCount).
void countRun(std::int32_t& runCount);

/// After a run into the record's own states: the start the run put in place
/// of observation 0, into the record's series.
inline void takeStartAsObservationZero(ComputationState& state) {
    if (state.startIsObservationZero && !state.transValues.empty())
        state.transValues[0] = state.levels[0];
}

/// Adds 1 to runCount and recomputes every state of the current method.
void run(ComputationState& state, const Controls& controls);

inline double forecast(const ComputationState& state, const Controls& controls, int i, double x) {
    return forecast(seriesOf(state), fitParametersOf(state, controls), state, i, x);
}

inline void oneStepForecasts(const ComputationState& state, const Controls& controls,
                             std::vector<double>& out) {
    oneStepForecasts(seriesOf(state), fitParametersOf(state, controls), state, out);
}

inline double SmoothVal(const ComputationState& state, const Controls& controls, int i) {
    return SmoothVal(seriesOf(state), fitParametersOf(state, controls), state, i);
}

inline double vare(const ComputationState& state, const Controls& controls, int i, double x) {
    return vare(fitParametersOf(state, controls), state, i, x);
}

}  // namespace karvo
