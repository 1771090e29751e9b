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
    bool (*run)(const SeriesView&, ComputationState&, Seasonality, double* forecasts);
    double (*forecast)(const SeriesView&, const ComputationState&, Seasonality, int i, double h);
    double (*smoothed)(const SeriesView&, const ComputationState&, Seasonality, int i);
    double (*variance)(const ComputationState&, int i, double h);
};

template <void (*Run)(const SeriesView&, ComputationState&)>
bool runPlain(const SeriesView& series, ComputationState& state, Seasonality, double*) {
    Run(series, state);
    return false;
}

/// A query that reads only the states.
template <double (*Query)(const ComputationState&, int, double)>
double statesOnly(const SeriesView&, const ComputationState& state, Seasonality, int i, double h) {
    return Query(state, i, h);
}

double smoothedLevel(const SeriesView&, const ComputationState& state, Seasonality, int i) {
    return engine::stateAt(state.levels, i);
}

double forecastArima(const ComputationState& state, int i, double) { return engine::forecastArima(state, i); }
double varianceLinear(const ComputationState& state, int, double h) { return engine::vareLinearTrend(state, h); }
double varianceQuadratic(const ComputationState& state, int, double h) { return engine::vareQuadraticTrend(state, h); }

/// One row per method, in code order.
constexpr std::array<EntryPoints, 9> entryPoints = {{
    {Method::simpleSmoothing, runPlain<engine::runSimpleSmoothing>, statesOnly<engine::forecastSimpleSmoothing>,
     [](const SeriesView&, const ComputationState& s, Seasonality, int i) { return engine::smoothedSimpleSmoothing(s, i); },
     engine::vareSimpleSmoothing},
    {Method::arima, runPlain<engine::runArima>, statesOnly<forecastArima>, smoothedLevel, engine::vareArima},
    {Method::holt,
     [](const SeriesView& y, ComputationState& s, Seasonality, double*) { engine::runHolt(y, s, false); return false; },
     statesOnly<engine::forecastHolt>, smoothedLevel, engine::vareHolt},
    {Method::modifiedHolt,
     [](const SeriesView& y, ComputationState& s, Seasonality, double*) { engine::runHolt(y, s, true); return false; },
     statesOnly<engine::forecastHolt>, smoothedLevel, engine::vareHolt},
    {Method::holtWinters,
     [](const SeriesView& y, ComputationState& s, Seasonality seasonality, double* forecasts) {
         return engine::runHoltWinters(y, s, seasonality, forecasts, forecasts != nullptr);
     },
     engine::forecastHoltWinters, engine::smoothedHoltWinters, engine::vareHoltWinters},
    {Method::doubleSmoothing, runPlain<engine::runDoubleSmoothing>, statesOnly<engine::forecastLinearTrend>,
     smoothedLevel, varianceLinear},
    {Method::tripleSmoothing, runPlain<engine::runTripleSmoothing>, statesOnly<engine::forecastQuadraticTrend>,
     smoothedLevel, varianceQuadratic},
    {Method::dlsLinear, runPlain<engine::runDlsLinear>, statesOnly<engine::forecastLinearTrend>, smoothedLevel,
     varianceLinear},
    {Method::dlsQuadratic, runPlain<engine::runDlsQuadratic>, statesOnly<engine::forecastQuadraticTrend>,
     smoothedLevel, varianceQuadratic},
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
/// The seasonality settings, read when the call is made.
Seasonality seasonalityIn(const Controls& controls) { return seasonalityOf(controls.UseHarm, controls.UseMult); }

bool runMethod(const SeriesView& series, ComputationState& state, const Controls& controls, double* forecasts) {
    require(state.runCount < std::numeric_limits<std::int32_t>::max());
    state.runCount += 1;
    const bool given = entriesOf(state).run(series, state, seasonalityIn(controls), forecasts);
    checkFp();
    return given;
}

}  // namespace

void run(const SeriesView& series, ComputationState& state, const Controls& controls) {
    runMethod(series, state, controls, nullptr);
}

bool runGivingForecasts(const SeriesView& series, ComputationState& state, const Controls& controls,
                        std::vector<double>& forecasts) {
    if (!isHoltWinters(state) || state.obsCount < 1) return runMethod(series, state, controls, nullptr);
    forecasts.resize(static_cast<std::size_t>(state.obsCount) + 1);
    const bool given = runMethod(series, state, controls, forecasts.data());
    forecasts[0] = 0;
    return given;
}

void completeStates(const SeriesView& series, ComputationState& state, const Controls& controls) {
    if (!isHoltWinters(state)) return;
    engine::runHoltWinters(series, state, seasonalityIn(controls));
    checkFp();
}

double forecast(const SeriesView& series, const ComputationState& state, const Controls& controls, int i, double x) {
    return entriesOf(state).forecast(series, state, seasonalityIn(controls), i, engine::distanceOf(x));
}

double SmoothVal(const SeriesView& series, const ComputationState& state, const Controls& controls, int i) {
    return entriesOf(state).smoothed(series, state, seasonalityIn(controls), i);
}

double vare(const ComputationState& state, const Controls&, int i, double x) {
    return entriesOf(state).variance(state, i, engine::distanceOf(x));
}

}  // namespace karvo
