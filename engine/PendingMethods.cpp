// Branches not written yet: every call stops the command.
#include "engine/EngineCommon.h"
#include "engine/Methods.h"

namespace karvo::engine {

// Fails a false requirement at the top of each run and query defined here, before any argument is
// read, so the state a run receives by mutable reference stays as it was. The return 0 after it
// only gives the double functions a value on every path; it is not a forecast or a variance.
void runArima(ComputationState&) { require(false); }
// Takes no distance, because an ARIMA(0, 1, 1) forecast is the same level at every horizon.
double forecastArima(const ComputationState&, int) { require(false); return 0; }
double vareArima(const ComputationState&, int, double) { require(false); return 0; }
void runDoubleSmoothing(ComputationState&) { require(false); }
void runDlsLinear(ComputationState&) { require(false); }
double forecastLinearTrend(const ComputationState&, int, double) { require(false); return 0; }
double vareLinearTrend(const ComputationState&, double) { require(false); return 0; }
void runHolt(ComputationState&, bool) { require(false); }
double forecastHolt(const ComputationState&, int, double) { require(false); return 0; }
double vareHolt(const ComputationState&, int, double) { require(false); return 0; }
// The seasonal family is the one here whose run, forecast and smoothed value also need the
// controls.
void runHoltWinters(ComputationState&, const Controls&) { require(false); }
double forecastHoltWinters(const ComputationState&, const Controls&, int, double) { require(false); return 0; }
double smoothedHoltWinters(const ComputationState&, const Controls&, int) { require(false); return 0; }
double vareHoltWinters(const ComputationState&, int, double) { require(false); return 0; }
void runTripleSmoothing(ComputationState&) { require(false); }
void runDlsQuadratic(ComputationState&) { require(false); }
double forecastQuadraticTrend(const ComputationState&, int, double) { require(false); return 0; }
double vareQuadraticTrend(const ComputationState&, double) { require(false); return 0; }

}  // namespace karvo::engine
