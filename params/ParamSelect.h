#pragma once
// Smoothing constants: fixed values, start values, the criterion and the searches.

#include <array>
#include <functional>

#include "core/ComputationState.h"
#include "core/Controls.h"
#include "core/EngineStates.h"
#include "engine/FitParameters.h"
#include "engine/SeriesView.h"

namespace karvo {

/// The function a search minimises: the search variable x -> criterion value.
using Objective = std::function<double(double)>;

/// Reads the fixed constants, sets the flags and start values, optimises the
/// others. The search may evaluate ahead on up to `threads` threads (0: every
/// core; 1 or 2: none), with the same result and runCount as alone.
void ParamSelect(ComputationState& state, const Controls& controls, int threads = 0);

/// ParamSelect with another objective in place of criterium (the objective
/// must map x onto the constants itself, e.g. through applySearchVariable).
void ParamSelect(ComputationState& state, const Controls& controls, const Objective& objective);

/// The objective: maps x onto the optimised constants, runs the engine and
/// returns the chosen criterion (runCount grows by 1).
double criterium(ComputationState& state, const Controls& controls, double x);
/// criterium's value at the constants of `params` (the search variable
/// already mapped onto them), for a look-ahead worker: on a series shared
/// with the command, in a workspace of the worker's own whose states nobody
/// reads (where the value does not need them they are not all written), and
/// counted nowhere.
double criteriumValue(const SeriesView& series, const FitParameters& params, EngineStates& workspace,
                      const Controls& controls);

/// Every optimised constant of `line` := x * slope + offset, into `to`: the
/// record itself, or the constants of a point a worker evaluates.
template <class Line, class Constants>
void mapSearchVariable(const Line& line, double x, Constants& to) {
    if (line.optimizeAlpha) to.alpha = x * line.alphaSlope + line.alphaOffset;
    if (line.optimizeGamma) to.gamma = x * line.gammaSlope + line.gammaOffset;
    if (line.optimizeDelta) to.delta = x * line.deltaSlope + line.deltaOffset;
}

/// Step 1 of criterium: every optimised constant := x * slope + offset.
void applySearchVariable(ComputationState& state, double x);

/// One-dimensional search on (0, 1) from x0.
double argmin(ComputationState& state, double x0, const std::function<double(double)>& f);

/// The several-constant search along the twelve directions.
void searchDirections(ComputationState& state, const Controls& controls);

/// The same search minimising `objective` instead of criterium.
void searchDirections(ComputationState& state, const Objective& objective);

/// Search directions, components (alpha, gamma, delta), in the order used.
inline constexpr std::array<std::array<int, 3>, 12> searchDirectionTable = {{
    {1, 0, 0},
    {0, 1, 0},
    {0, 0, 1},
    {0, 1, 1},
    {1, 0, 1},
    {1, 1, 0},
    {-1, 1, 1},
    {1, -1, 1},
    {1, 1, -1},
    {0, -1, 1},
    {1, 0, -1},
    {-1, 1, 0},
}};

}  // namespace karvo
