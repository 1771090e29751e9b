#pragma once
// The branches of run and of the three queries, one group per method family.
// Every query receives the distance already bounded below by 0.

#include <cmath>

#include "core/CommandFrame.h"
#include "core/ComputationState.h"
#include "core/MethodList.h"
#include "engine/SeriesView.h"
#include "engine/holtwinters/PhaseWalk.h"

namespace karvo::engine {

/// geomsum in extended precision: x when phi = 1, else phi (phi^x - 1) / (phi - 1).
long double geomsumExtended(long double phi, long double x);

// Code 0: simple exponential smoothing with a damped correction term.
void runSimpleSmoothing(const SeriesView& series, ComputationState& state);
double forecastSimpleSmoothing(const ComputationState& state, int i, double h);
double smoothedSimpleSmoothing(const ComputationState& state, int i);
double vareSimpleSmoothing(const ComputationState& state, int i, double h);

// Code 1: irregularly observed ARIMA(0, 1, 1).
void runArima(const SeriesView& series, ComputationState& state);
double forecastArima(const ComputationState& state, int i);
double vareArima(const ComputationState& state, int i, double h);

// Codes 5 and 7: double exponential smoothing and DLS linear trend.
void runDoubleSmoothing(const SeriesView& series, ComputationState& state);
void runDlsLinear(const SeriesView& series, ComputationState& state);
double forecastLinearTrend(const ComputationState& state, int i, double h);
double vareLinearTrend(const ComputationState& state, double h);

// Codes 2 and 3: Holt and modified Holt methods.
void runHolt(const SeriesView& series, ComputationState& state, bool modified);
double forecastHolt(const ComputationState& state, int i, double h);
double vareHolt(const ComputationState& state, int i, double h);


// Code 4: Holt-Winters method; the seasonality choices are read at every call.
/// With `forecasts` (n + 1 elements), also the one-step forecasts where the
/// pass gives them (additive seasonal indices): true when forecasts[1..n]
/// are the query's values. With `rowsOptional`, a run that gives them may
/// leave the seasonal rows unwritten (beyond state 0): for a caller that
/// reads nothing else of the seasons.
bool runHoltWinters(const SeriesView& series, ComputationState& state, Seasonality seasonality, double* forecasts = nullptr,
                    bool rowsOptional = false);
double forecastHoltWinters(const SeriesView& series, const ComputationState& state, Seasonality seasonality, int i, double h);
double smoothedHoltWinters(const SeriesView& series, const ComputationState& state, Seasonality seasonality, int i);
double vareHoltWinters(const ComputationState& state, int i, double h);

// Codes 6 and 8: triple exponential smoothing and DLS quadratic trend.
void runTripleSmoothing(const SeriesView& series, ComputationState& state);
void runDlsQuadratic(const SeriesView& series, ComputationState& state);
double forecastQuadraticTrend(const ComputationState& state, int i, double h);
double vareQuadraticTrend(const ComputationState& state, double h);

}  // namespace karvo::engine
