#include "params/ParamSelect.h"

#include <cmath>
#include <optional>
#include <string>

#include "core/CommandFrame.h"
#include "core/CommandWatch.h"
#include "core/FpGuard.h"
#include "core/NumberText.h"
#include "params/ParallelCriterion.h"
#include "params/PointSource.h"
#include "params/RepeatedPoints.h"

namespace karvo {

namespace {

/// An edit box holding a fixed constant, its two messages and the constant.
struct ConstantEdit {
    const std::string& text;
    bool enabled;
    bool zeroAllowed;  // [0, 1] rather than (0, 1]
    const char* invalidMessage;
    const char* rangeMessage;
    double& into;
};

/// The edit's value when it is enabled; stops on text that is not a number
/// or lies outside the constant's range.
std::optional<double> readConstant(ComputationState& state, const ConstantEdit& edit) {
    if (!edit.enabled) return std::nullopt;
    auto value = parseEditReal(des(edit.text));
    if (!value) error(state, edit.invalidMessage);
    const bool inRange = (edit.zeroAllowed ? *value >= 0 : *value > 0) && *value <= 1;
    if (!inRange) error(state, edit.rangeMessage);
    return value;
}

/// Sets the optimise flags and the start values; false when nothing is optimised.
bool setFlagsAndStartValues(ComputationState& state, const Controls& controls);
/// The one-constant search or the several-constant search, by the flags.
void optimise(ComputationState& state, PointSource& points);

void readFixedConstants(ComputationState& state, const Controls& controls) {
    // In this order: the damping constant, read last, takes delta's place.
    const ConstantEdit edits[] = {
        {controls.alfat, controls.alfatEnabled, false, "Invalid alpha smoothing constant value",
         "Alpha smoothing constant must be a number from (0, 1]", state.alpha},
        {controls.gamat, controls.gamatEnabled, true, "Invalid gamma smoothing constant value",
         "Gamma smoothing constant must be a number from [0, 1]", state.gamma},
        {controls.deltat, controls.deltatEnabled, true, "Invalid delta smoothing constant value",
         "Delta smoothing constant must be a number from [0, 1]", state.delta},
        {controls.dampt, controls.damptEnabled, false, "Invalid damping constant value",
         "Damping constant must be a number from (0, 1]", state.delta},
    };
    for (const ConstantEdit& edit : edits)
        if (auto v = readConstant(state, edit)) edit.into = *v;
}

}  // namespace

void ParamSelect(ComputationState& state, const Controls& controls, int threads) {
    readFixedConstants(state, controls);
    if (!setFlagsAndStartValues(state, controls)) return;
    // A fault already in the flags stops the first run of the plain search;
    // that search is left to show it.
    const int workers = fpFaultRaised() ? 0 : searchWorkers(state, threads);
    if (workers == 0) {
        const Objective objective = [&](double x) { return criterium(state, controls, x); };
        FunctionPoints points(objective);
        RepeatedPoints once(points, state);
        optimise(state, once);
        return;
    }
    ParallelCriterion points(state, controls, workers);
    RepeatedPoints once(points, state);
    optimise(state, once);
}

void ParamSelect(ComputationState& state, const Controls& controls, const Objective& objective) {
    readFixedConstants(state, controls);
    if (!setFlagsAndStartValues(state, controls)) return;
    FunctionPoints points(objective);
    optimise(state, points);
}

namespace {

bool setFlagsAndStartValues(ComputationState& state, const Controls& controls) {
    state.optimizeAlpha = controls.optalfaEnabled && controls.optalfa;
    state.optimizeGamma = controls.optgamaEnabled && controls.optgama;
    state.optimizeDelta =
        (controls.optdampEnabled && controls.optdamp) || (controls.optdeltaEnabled && controls.optdelta);

    // Start values of the optimised constants (their edits are disabled).
    if (state.optimizeAlpha) state.alpha = 0.4;
    if (state.optimizeGamma) state.gamma = 0.05;
    if (state.optimizeDelta) state.delta = 0.1;

    return state.optimizeAlpha || state.optimizeGamma || state.optimizeDelta;
}

/// A search's points as a front end watches them: the runs so far go to it
/// after each run, and a stop it asked for ends the search before the next.
class WatchedPoints final : public PointSource {
public:
    WatchedPoints(PointSource& points, ComputationState& state) : points_(points), state_(state) {}
    void beginSearch(const ComputationState& s) override { points_.beginSearch(s); }
    double value(double x) override {
        state_.watch->checkStop();
        const double f = points_.value(x);
        state_.watch->runs.store(state_.runCount, std::memory_order_relaxed);
        return f;
    }
    int spareEvaluations() const override { return points_.spareEvaluations(); }
    void expect(const std::vector<double>& xs) override { points_.expect(xs); }

private:
    PointSource& points_;
    ComputationState& state_;
};

void search(ComputationState& state, PointSource& points);

void optimise(ComputationState& state, PointSource& points) {
    if (!state.watch) return search(state, points);
    WatchedPoints watched(points, state);
    search(state, watched);
}

void search(ComputationState& state, PointSource& points) {
    const int flags = state.optimizeAlpha + state.optimizeGamma + state.optimizeDelta;
    state.searchTolerance = 1e-07;
    if (flags > 1) {
        searchDirections(state, points);
    } else if (state.optimizeAlpha) {
        state.alphaSlope = 1;
        state.alphaOffset = 0;
        state.alpha = argmin(state, 0.4, points);
    } else if (state.optimizeGamma) {
        state.gammaSlope = 1;
        state.gammaOffset = 0;
        state.gamma = argmin(state, 0.05, points);
    } else {
        state.deltaSlope = 1;
        state.deltaOffset = 0;
        state.delta = argmin(state, 0.1, points);
    }
    // Failed trials count as an infinite criterion where they are passed
    // over; a search that found nothing better has no result.
    if (std::isinf(state.criterionValue)) throw FloatingPointFault();
}

}  // namespace

}  // namespace karvo
