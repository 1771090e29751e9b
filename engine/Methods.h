#pragma once
// The branches of run and of the three queries, one group per method family.
// Every query receives the distance already bounded below by 0.

#include <cmath>

#include "core/CommandFrame.h"
#include "core/ComputationState.h"
#include "core/Controls.h"

namespace karvo::engine {

/// geomsum in extended precision: x when phi = 1, else phi (phi^x - 1) / (phi - 1).
long double geomsumExtended(long double phi, long double x);

// Code 0: simple exponential smoothing with a damped correction term.
void runSimpleSmoothing(ComputationState& state);
double forecastSimpleSmoothing(const ComputationState& state, int i, double h);
double smoothedSimpleSmoothing(const ComputationState& state, int i);
double vareSimpleSmoothing(const ComputationState& state, int i, double h);

// Code 1: irregularly observed ARIMA(0, 1, 1).
void runArima(ComputationState& state);
double forecastArima(const ComputationState& state, int i);
double vareArima(const ComputationState& state, int i, double h);

// Codes 5 and 7: double exponential smoothing and DLS linear trend.
void runDoubleSmoothing(ComputationState& state);
void runDlsLinear(ComputationState& state);
double forecastLinearTrend(const ComputationState& state, int i, double h);
double vareLinearTrend(const ComputationState& state, double h);

// Codes 2 and 3: Holt and modified Holt methods.
void runHolt(ComputationState& state, bool modified);
double forecastHolt(const ComputationState& state, int i, double h);
double vareHolt(const ComputationState& state, int i, double h);

/// Position of a time in a period of seasonal indices: the regressor value
/// 1 - w belongs to position p1, the value w to the next position p2.
struct SeasonPhase {
    int p1, p2;
    double w;
};

/// The phase positions of one period P of seasonal indices.
class PeriodPositions {
public:
    explicit PeriodPositions(int period) : period_(period), inverse_(1.0 / period) {}

    SeasonPhase of(double t) const {
        if (std::fabs(t) < 2147483647.0) {
            long long f = static_cast<long long>(t);   // toward 0, then down
            if (static_cast<double>(f) > t) --f;
            // f - P q with q near f / P from the reciprocal, put right where
            // its rounding took it one period off.
            long long p1 = f - period_ * static_cast<long long>(static_cast<double>(f) * inverse_);
            while (p1 < 0) p1 += period_;
            while (p1 >= period_) p1 -= period_;
            const int p = static_cast<int>(p1);
            return {p, p == period_ - 1 ? 0 : p + 1, t - static_cast<double>(f)};
        }
        require(std::isfinite(t));   // a position is never taken from an endless time
        const double f = std::floor(t);
        int p = static_cast<int>(std::fmod(f, period_));
        if (p < 0) p += period_;
        return {p, p == period_ - 1 ? 0 : p + 1, t - f};
    }

private:
    int period_;
    double inverse_;
};

/// The phase positions of successive times. A whole time one unit after
/// (or before) the last whole time is on the next (or previous) position:
/// regularly spaced data needs no division for its phase.
class PhaseWalk {
public:
    PhaseWalk(PeriodPositions positions, int period) : positions_(positions), period_(period) {}

    SeasonPhase of(double t) {
        if (whole_ && t == last_ + 1) {
            p_ = p_ + 1 == period_ ? 0 : p_ + 1;
        } else if (whole_ && t == last_ - 1) {
            p_ = p_ == 0 ? period_ - 1 : p_ - 1;
        } else {
            const SeasonPhase phase = positions_.of(t);
            // Below 2^52 a whole time plus or minus 1 is exact.
            whole_ = phase.w == 0 && std::fabs(t) < 4503599627370496.0;
            last_ = t;
            p_ = phase.p1;
            return phase;
        }
        last_ = t;
        return {p_, p_ + 1 == period_ ? 0 : p_ + 1, 0.0};
    }

    /// On a walk of whole times: the last time and its position.
    bool walking() const { return whole_; }
    double lastTime() const { return last_; }
    int position() const { return p_; }
    /// The walk continued elsewhere to time t on position p.
    void walkedTo(double t, int p) {
        last_ = t;
        p_ = p;
    }

private:
    PeriodPositions positions_;
    int period_;
    bool whole_ = false;
    double last_ = 0;
    int p_ = 0;
};

inline SeasonPhase seasonPhase(double t, int period) { return PeriodPositions(period).of(t); }

// Code 4: Holt-Winters method; the seasonality choices are read at every call.
/// With `forecasts` (n + 1 elements), also the one-step forecasts where the
/// pass gives them (additive seasonal indices): true when forecasts[1..n]
/// are the query's values. With `rowsOptional`, a run that gives them may
/// leave the seasonal rows unwritten (beyond state 0): for a caller that
/// reads nothing else of the seasons.
bool runHoltWinters(ComputationState& state, const Controls& controls, double* forecasts = nullptr,
                    bool rowsOptional = false);
double forecastHoltWinters(const ComputationState& state, const Controls& controls, int i, double h);
double smoothedHoltWinters(const ComputationState& state, const Controls& controls, int i);
double vareHoltWinters(const ComputationState& state, int i, double h);

// Codes 6 and 8: triple exponential smoothing and DLS quadratic trend.
void runTripleSmoothing(ComputationState& state);
void runDlsQuadratic(ComputationState& state);
double forecastQuadraticTrend(const ComputationState& state, int i, double h);
double vareQuadraticTrend(const ComputationState& state, double h);

}  // namespace karvo::engine
