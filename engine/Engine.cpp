#include "engine/Engine.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

#include "core/CommandFrame.h"
#include "core/FpGuard.h"
#include "core/MethodList.h"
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

/// The engine's entry points of one method. `run` gives back, for
/// Holt-Winters with `forecasts`, whether its pass gave them too (the
/// seasonal rows then perhaps unwritten).
struct EntryPoints {
    Method method;
    bool (*run)(ComputationState&, const Controls&, double* forecasts);
    double (*forecast)(const ComputationState&, const Controls&, int i, double h);
    double (*smoothed)(const ComputationState&, const Controls&, int i);
    double (*variance)(const ComputationState&, int i, double h);
};

template <void (*Run)(ComputationState&)>
bool runPlain(ComputationState& state, const Controls&, double*) {
    Run(state);
    return false;
}

double smoothedLevel(const ComputationState& state, const Controls&, int i) { return engine::stateAt(state.levels, i); }

/// One row per method, in code order.
constexpr std::array<EntryPoints, 9> entryPoints = {{
    {Method::simpleSmoothing, runPlain<engine::runSimpleSmoothing>,
     [](const ComputationState& s, const Controls&, int i, double h) { return engine::forecastSimpleSmoothing(s, i, h); },
     [](const ComputationState& s, const Controls&, int i) { return engine::smoothedSimpleSmoothing(s, i); },
     engine::vareSimpleSmoothing},
    {Method::arima, runPlain<engine::runArima>,
     [](const ComputationState& s, const Controls&, int i, double) { return engine::forecastArima(s, i); },
     smoothedLevel, engine::vareArima},
    {Method::holt, [](ComputationState& s, const Controls&, double*) { engine::runHolt(s, false); return false; },
     [](const ComputationState& s, const Controls&, int i, double h) { return engine::forecastHolt(s, i, h); },
     smoothedLevel, engine::vareHolt},
    {Method::modifiedHolt, [](ComputationState& s, const Controls&, double*) { engine::runHolt(s, true); return false; },
     [](const ComputationState& s, const Controls&, int i, double h) { return engine::forecastHolt(s, i, h); },
     smoothedLevel, engine::vareHolt},
    {Method::holtWinters,
     [](ComputationState& s, const Controls& c, double* forecasts) {
         return engine::runHoltWinters(s, c, forecasts, forecasts != nullptr);
     },
     engine::forecastHoltWinters, engine::smoothedHoltWinters, engine::vareHoltWinters},
    {Method::doubleSmoothing, runPlain<engine::runDoubleSmoothing>,
     [](const ComputationState& s, const Controls&, int i, double h) { return engine::forecastLinearTrend(s, i, h); },
     smoothedLevel, [](const ComputationState& s, int, double h) { return engine::vareLinearTrend(s, h); }},
    {Method::tripleSmoothing, runPlain<engine::runTripleSmoothing>,
     [](const ComputationState& s, const Controls&, int i, double h) { return engine::forecastQuadraticTrend(s, i, h); },
     smoothedLevel, [](const ComputationState& s, int, double h) { return engine::vareQuadraticTrend(s, h); }},
    {Method::dlsLinear, runPlain<engine::runDlsLinear>,
     [](const ComputationState& s, const Controls&, int i, double h) { return engine::forecastLinearTrend(s, i, h); },
     smoothedLevel, [](const ComputationState& s, int, double h) { return engine::vareLinearTrend(s, h); }},
    {Method::dlsQuadratic, runPlain<engine::runDlsQuadratic>,
     [](const ComputationState& s, const Controls&, int i, double h) { return engine::forecastQuadraticTrend(s, i, h); },
     smoothedLevel, [](const ComputationState& s, int, double h) { return engine::vareQuadraticTrend(s, h); }},
}};

constexpr bool entriesInCodeOrder() {
    for (std::size_t code = 0; code < entryPoints.size(); ++code)
        if (entryPoints[code].method != methodTable[code].method) return false;
    return entryPoints.size() == methodTable.size();
}
static_assert(entriesInCodeOrder());

const EntryPoints& entriesOf(const ComputationState& state) {
    return entryPoints[static_cast<std::size_t>(methodOfCode(state.methodCode))];
}

bool isHoltWinters(const ComputationState& state) { return methodOfCode(state.methodCode) == Method::holtWinters; }

/// One more run, and the method's states.
bool runMethod(ComputationState& state, const Controls& controls, double* forecasts) {
    require(state.runCount < std::numeric_limits<std::int32_t>::max());
    state.runCount += 1;
    const bool given = entriesOf(state).run(state, controls, forecasts);
    checkFp();
    return given;
}

}  // namespace

void run(ComputationState& state, const Controls& controls) { runMethod(state, controls, nullptr); }

bool runGivingForecasts(ComputationState& state, const Controls& controls, std::vector<double>& forecasts) {
    if (!isHoltWinters(state) || state.obsCount < 1) return runMethod(state, controls, nullptr);
    forecasts.resize(static_cast<std::size_t>(state.obsCount) + 1);
    const bool given = runMethod(state, controls, forecasts.data());
    forecasts[0] = 0;
    return given;
}

void completeStates(ComputationState& state, const Controls& controls) {
    if (!isHoltWinters(state)) return;
    engine::runHoltWinters(state, controls);
    checkFp();
}

double forecast(const ComputationState& state, const Controls& controls, int i, double x) {
    return entriesOf(state).forecast(state, controls, i, engine::distanceOf(x));
}

double SmoothVal(const ComputationState& state, const Controls& controls, int i) {
    return entriesOf(state).smoothed(state, controls, i);
}

double vare(const ComputationState& state, const Controls&, int i, double x) {
    return entriesOf(state).variance(state, i, engine::distanceOf(x));
}

}  // namespace karvo
