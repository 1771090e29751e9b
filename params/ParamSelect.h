#pragma once
// Smoothing constants: fixed values, start values, the criterion and the searches.

#include <functional>

#include "core/ComputationState.h"
#include "core/Controls.h"

namespace karvo {

/// Reads the fixed constants, sets the flags and start values, optimises the others.
void ParamSelect(ComputationState& state, const Controls& controls);

/// The objective: maps x onto the optimised constants, runs the engine and
/// returns the chosen criterion (runCount grows by 1).
double criterium(ComputationState& state, const Controls& controls, double x);

/// One-dimensional search on (0, 1) from x0.
double argmin(ComputationState& state, double x0, const std::function<double(double)>& f);

/// The several-constant search along the twelve directions.
void searchDirections(ComputationState& state, const Controls& controls);

}  // namespace karvo
