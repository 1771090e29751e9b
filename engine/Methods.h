#pragma once
// The branches of run and of the three queries, one group per method family.
// Every query receives the distance already bounded below by 0.

#include <cmath>

#include "core/CommandFrame.h"
#include "core/EngineStates.h"
#include "engine/FitParameters.h"
#include "engine/SeriesView.h"
#include "engine/holtwinters/PhaseWalk.h"

namespace karvo::engine {

/// geomsum in extended precision: x when phi = 1, else phi (phi^x - 1) / (phi - 1).
long double geomsumExtended(long double phi, long double x);

// Code 0: simple exponential smoothing with a damped correction term.
void runSimpleSmoothing(const SeriesView& series, const FitParameters& params, EngineStates& state);
double forecastSimpleSmoothing(const FitParameters& params, const EngineStates& state, int i, double h);
double smoothedSimpleSmoothing(const EngineStates& state, int i);
double vareSimpleSmoothing(const FitParameters& params, const EngineStates& state, int i, double h);

// Code 1: irregularly observed ARIMA(0, 1, 1).
void runArima(const SeriesView& series, const FitParameters& params, EngineStates& state);
double forecastArima(const FitParameters& params, const EngineStates& state, int i, double h);
double vareArima(const FitParameters& params, const EngineStates& state, int i, double h);

// Codes 5 and 7: double exponential smoothing and DLS linear trend.
void runDoubleSmoothing(const SeriesView& series, const FitParameters& params, EngineStates& state);
void runDlsLinear(const SeriesView& series, const FitParameters& params, EngineStates& state);
double forecastLinearTrend(const FitParameters& params, const EngineStates& state, int i, double h);
double vareLinearTrend(const FitParameters& params, const EngineStates& state, int i, double h);

// Codes 2 and 3: Holt and modified Holt methods.
void runHolt(const SeriesView& series, const FitParameters& params, EngineStates& state, bool modified);
double forecastHolt(const FitParameters& params, const EngineStates& state, int i, double h);
double vareHolt(const FitParameters& params, const EngineStates& state, int i, double h);

// Code 4: Holt-Winters method.
/// With `forecasts` (n + 1 elements), also the one-step forecasts where the
/// pass gives them (additive seasonal indices): true when forecasts[1..n]
/// are the query's values. With `rowsOptional`, a run that gives them may
/// leave the seasonal rows, the levels and the slopes unwritten (beyond
/// state 0): for a caller that reads nothing of them but the forecasts (the
/// weights, which the variance reads, are written).
bool runHoltWinters(const SeriesView& series, const FitParameters& params, EngineStates& state,
                    double* forecasts = nullptr, bool rowsOptional = false);
double forecastHoltWinters(const SeriesView& series, const FitParameters& params,
                           const EngineStates& state, int i, double h);
double smoothedHoltWinters(const SeriesView& series, const FitParameters& params,
                           const EngineStates& state, int i);
double vareHoltWinters(const FitParameters& params, const EngineStates& state, int i, double h);

// Codes 6 and 8: triple exponential smoothing and DLS quadratic trend.
void runTripleSmoothing(const SeriesView& series, const FitParameters& params, EngineStates& state);
void runDlsQuadratic(const SeriesView& series, const FitParameters& params, EngineStates& state);
double forecastQuadraticTrend(const FitParameters& params, const EngineStates& state, int i, double h);
double vareQuadraticTrend(const FitParameters& params, const EngineStates& state, int i, double h);

}  // namespace karvo::engine
