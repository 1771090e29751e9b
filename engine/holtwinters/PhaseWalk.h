#pragma once
// The phase of a time in a period of seasonal indices: the two positions
// whose coefficients a time shares and its weight between them. The walk
// takes the phase of successive times, and of whole times one unit apart
// without a division: regularly spaced data then needs none.

#include <cmath>

#include "core/CommandFrame.h"

namespace karvo::engine {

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
            long long f = static_cast<long long>(t);  // toward 0, then down
            if (static_cast<double>(f) > t) --f;
            // f - P q with q near f / P from the reciprocal, put right where
            // its rounding took it one period off.
            long long p1 = f - period_ * static_cast<long long>(static_cast<double>(f) * inverse_);
            while (p1 < 0) p1 += period_;
            while (p1 >= period_) p1 -= period_;
            const int p = static_cast<int>(p1);
            return {p, p == period_ - 1 ? 0 : p + 1, t - static_cast<double>(f)};
        }
        require(std::isfinite(t));  // a position is never taken from an endless time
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

}  // namespace karvo::engine
