#include "engine/Engine.h"

#include <cmath>
#include <limits>

#include "core/CommandFrame.h"
#include "core/FpGuard.h"
#include "engine/EngineCommon.h"
#include "engine/Methods.h"

namespace karvo {

double power(double base, double exponent) {
    // pow already keeps every convention: b^0 = 1 (0^0 too), 0^e = 0 for
    // e > 0, integral exponents also for a negative base, and an invalid
    // operation for a negative base with a fractional exponent.
    return std::pow(base, exponent);
}

namespace engine {

long double geomsumExtended(long double phi, long double x) {
    if (phi == 1) return x;
    return phi * (powerExtended(phi, x) - 1) / (phi - 1);
}

}  // namespace engine

double geomsum(const ComputationState& state, double x) {
    return static_cast<double>(engine::geomsumExtended(state.delta, x));
}

namespace {

/// One more run, and the method's states; for Holt-Winters with `forecasts`,
/// true when its pass gave them too (the seasonal rows then perhaps unwritten).
bool runMethod(ComputationState& state, const Controls& controls, double* forecasts) {
    require(state.runCount < std::numeric_limits<std::int32_t>::max());
    state.runCount += 1;
    bool given = false;
    switch (state.methodCode) {
    case 0: engine::runSimpleSmoothing(state); break;
    case 1: engine::runArima(state); break;
    case 2: engine::runHolt(state, false); break;
    case 3: engine::runHolt(state, true); break;
    case 4: given = engine::runHoltWinters(state, controls, forecasts, forecasts != nullptr); break;
    case 5: engine::runDoubleSmoothing(state); break;
    case 6: engine::runTripleSmoothing(state); break;
    case 7: engine::runDlsLinear(state); break;
    case 8: engine::runDlsQuadratic(state); break;
    default: require(false);
    }
    checkFp();
    return given;
}

}  // namespace

void run(ComputationState& state, const Controls& controls) { runMethod(state, controls, nullptr); }

bool runGivingForecasts(ComputationState& state, const Controls& controls, std::vector<double>& forecasts) {
    if (state.methodCode != 4 || state.obsCount < 1) return runMethod(state, controls, nullptr);
    forecasts.resize(static_cast<std::size_t>(state.obsCount) + 1);
    const bool given = runMethod(state, controls, forecasts.data());
    forecasts[0] = 0;
    return given;
}

void completeStates(ComputationState& state, const Controls& controls) {
    if (state.methodCode != 4) return;
    engine::runHoltWinters(state, controls);
    checkFp();
}

double forecast(const ComputationState& state, const Controls& controls, int i, double x) {
    const double h = engine::distanceOf(x);
    switch (state.methodCode) {
    case 0: return engine::forecastSimpleSmoothing(state, i, h);
    case 1: return engine::forecastArima(state, i);
    case 2:
    case 3: return engine::forecastHolt(state, i, h);
    case 4: return engine::forecastHoltWinters(state, controls, i, h);
    case 5:
    case 7: return engine::forecastLinearTrend(state, i, h);
    case 6:
    case 8: return engine::forecastQuadraticTrend(state, i, h);
    default: require(false);
    }
    return 0;
}

double SmoothVal(const ComputationState& state, const Controls& controls, int i) {
    switch (state.methodCode) {
    case 0: return engine::smoothedSimpleSmoothing(state, i);
    case 4: return engine::smoothedHoltWinters(state, controls, i);
    default: return engine::stateAt(state.levels, i);
    }
}

double vare(const ComputationState& state, const Controls&, int i, double x) {
    const double h = engine::distanceOf(x);
    switch (state.methodCode) {
    case 0: return engine::vareSimpleSmoothing(state, i, h);
    case 1: return engine::vareArima(state, i, h);
    case 2:
    case 3: return engine::vareHolt(state, i, h);
    case 4: return engine::vareHoltWinters(state, i, h);
    case 5:
    case 7: return engine::vareLinearTrend(state, h);
    case 6:
    case 8: return engine::vareQuadraticTrend(state, h);
    default: require(false);
    }
    return 0;
}

}  // namespace karvo
