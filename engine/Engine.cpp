/*
 * Sends each call to the smoothing method that params.method names, through a constant table of
 * function pointers indexed by the method's code. Adaptors give the methods' differing functions
 * one signature per column, so a caller needs no switch. The run calls go through runMethod, which
 * ends with the floating-point check; the queries go straight to the table and read the states a
 * run left in the caller's workspace, so a run with the same method must come first.
 */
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

namespace {

/// The engine's entry points of one method. `run` gives back, for
/// Holt-Winters with `forecasts`, whether its pass gave them too (the
/// seasonal rows then perhaps unwritten).
struct EntryPoints {
    // Read only by the compile-time order check; the lookup goes by position in the table.
    Method method;
    bool (*run)(const SeriesView&, const FitParameters&, EngineStates&, double* forecasts);
    double (*forecast)(const SeriesView&, const FitParameters&, const EngineStates&, int i, double h);
    double (*smoothed)(const SeriesView&, const FitParameters&, const EngineStates&, int i);
    double (*variance)(const FitParameters&, const EngineStates&, int i, double h);
};

// Run is a template argument, so each method gets its own plain function that fits the table's
// pointer type. The forecasts pointer is ignored and false returned, which tells the caller that
// the forecasts are still to be filled.
template <void (*Run)(const SeriesView&, const FitParameters&, EngineStates&)>
bool runPlain(const SeriesView& series, const FitParameters& params, EngineStates& states, double*) {
    Run(series, params, states);
    return false;
}

/// A query that reads only the constants and the states.
template <double (*Query)(const FitParameters&, const EngineStates&, int, double)>
double statesOnly(const SeriesView&, const FitParameters& params, const EngineStates& states, int i,
                  double h) {
    return Query(params, states, i, h);
}

double smoothedLevel(const SeriesView&, const FitParameters&, const EngineStates& states, int i) {
    return engine::stateAt(states.levels, i);
}

/// One row per method, in code order.
constexpr std::array<EntryPoints, 9> entryPoints = {{
    {Method::simpleSmoothing, runPlain<engine::runSimpleSmoothing>,
     statesOnly<engine::forecastSimpleSmoothing>,
     [](const SeriesView&, const FitParameters&, const EngineStates& s, int i) {
         return engine::smoothedSimpleSmoothing(s, i);
     },
     engine::vareSimpleSmoothing},
    {Method::arima, runPlain<engine::runArima>, statesOnly<engine::forecastArima>, smoothedLevel,
     engine::vareArima},
    {Method::holt,
     [](const SeriesView& y, const FitParameters& p, EngineStates& s, double*) {
         engine::runHolt(y, p, s, false);
         return false;
     },
     statesOnly<engine::forecastHolt>, smoothedLevel, engine::vareHolt},
    {Method::modifiedHolt,
     [](const SeriesView& y, const FitParameters& p, EngineStates& s, double*) {
         // This flag is the one difference from the holt row; the forecast, level and variance
         // functions are shared.
         engine::runHolt(y, p, s, true);
         return false;
     },
     statesOnly<engine::forecastHolt>, smoothedLevel, engine::vareHolt},
    {Method::holtWinters,
     [](const SeriesView& y, const FitParameters& p, EngineStates& s, double* forecasts) {
         // A null forecasts asks for the states alone; otherwise the pass itself decides whether
         // it could give the forecasts, and its answer is passed on.
         return engine::runHoltWinters(y, p, s, forecasts, forecasts != nullptr);
     },
     engine::forecastHoltWinters, engine::smoothedHoltWinters, engine::vareHoltWinters},
    {Method::doubleSmoothing, runPlain<engine::runDoubleSmoothing>,
     statesOnly<engine::forecastLinearTrend>, smoothedLevel, engine::vareLinearTrend},
    {Method::tripleSmoothing, runPlain<engine::runTripleSmoothing>,
     statesOnly<engine::forecastQuadraticTrend>, smoothedLevel, engine::vareQuadraticTrend},
    {Method::dlsLinear, runPlain<engine::runDlsLinear>, statesOnly<engine::forecastLinearTrend>,
     smoothedLevel, engine::vareLinearTrend},
    {Method::dlsQuadratic, runPlain<engine::runDlsQuadratic>, statesOnly<engine::forecastQuadraticTrend>,
     smoothedLevel, engine::vareQuadraticTrend},
}};

constexpr bool entriesInCodeOrder() {
    // entriesOf indexes by code, so a row out of place would silently run another method. The loop
    // compares each row with methodTable, and the size comparison after it catches a method added
    // there without a row here.
    for (std::size_t code = 0; code < entryPoints.size(); ++code)
        if (entryPoints[code].method != methodTable[code].method) return false;
    return entryPoints.size() == methodTable.size();
}
static_assert(entriesInCodeOrder());

const EntryPoints& entriesOf(const FitParameters& params) {
    // The cast is to an unsigned type, so a negative code becomes a huge index and fails the same
    // single comparison as one that is too large.
    const auto code = static_cast<std::size_t>(params.method);
    invariant(code < entryPoints.size());
    return entryPoints[code];
}

bool runMethod(const SeriesView& series, const FitParameters& params, EngineStates& states,
               double* forecasts) {
    // The workspace may come from an earlier run, perhaps of another method; clearing the flag
    // first keeps that run's value from carrying over.
    states.startIsObservationZero = false;
    const bool given = entriesOf(params).run(series, params, states, forecasts);
    checkFp();
    return given;
}

}  // namespace

void run(const SeriesView& series, const FitParameters& params, EngineStates& states) {
    runMethod(series, params, states, nullptr);
}

bool runGivingForecasts(const SeriesView& series, const FitParameters& params, EngineStates& states,
                        std::vector<double>& forecasts) {
    // Only Holt-Winters can give forecasts on the way. For the other methods the vector is left as
    // it was, not even resized.
    if (params.method != Method::holtWinters || series.obsCount < 1)
        return runMethod(series, params, states, nullptr);
    // Indexed by observation 1..n with slot 0 spare, so 12 observations need 13 elements. The size
    // is set before the run because the pass writes through the raw pointer.
    forecasts.resize(static_cast<std::size_t>(series.obsCount) + 1);
    const bool given = runMethod(series, params, states, forecasts.data());
    // Slot 0 belongs to no observation; it is set to 0 as oneStepForecasts does, even when the
    // rest is still to be filled.
    forecasts[0] = 0;
    return given;
}

void completeStates(const SeriesView& series, const FitParameters& params, EngineStates& states) {
    // For the other methods run leaves nothing unwritten, so there is nothing to repeat.
    if (params.method != Method::holtWinters) return;
    engine::runHoltWinters(series, params, states);
    checkFp();
}

double forecast(const SeriesView& series, const FitParameters& params, const EngineStates& states, int i,
                double x) {
    return entriesOf(params).forecast(series, params, states, i, engine::distanceOf(x));
}

double SmoothVal(const SeriesView& series, const FitParameters& params, const EngineStates& states,
                 int i) {
    return entriesOf(params).smoothed(series, params, states, i);
}

double vare(const FitParameters& params, const EngineStates& states, int i, double x) {
    return entriesOf(params).variance(params, states, i, engine::distanceOf(x));
}

}  // namespace karvo
