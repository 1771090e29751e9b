// Code 4: level, slope and a seasonal component made of regressors whose
// coefficients are corrected at every observation. Seasonal indices
// interpolate between two phase positions of an integer period; harmonics
// are sine waves of a real period. The kind is additive, or multiplicative
// with the component as the logarithm of a factor. The initial state comes
// from running the step backwards over the first m observations.
//
// The seasonal corrections absorb their own floating-point faults. A run is
// first tried without a guard per correction: every one of them is checked
// for a value that is not finite, which is how a fault shows itself when all
// its inputs are finite. Only when that happens anywhere is the run repeated
// with each correction as its own protected unit.

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/FpGuard.h"
#include "engine/EngineCommon.h"
#include "engine/Methods.h"

namespace karvo::engine {

namespace {

constexpr double twoPi = 6.283185307179586;
/// Smallest delta in the starting square sums.
constexpr double smallestDelta = 1e-06;

/// Each correction as its own protected unit; values pass unchanged.
struct GuardedCorrections {
    template <class Unit>
    static std::optional<double> unit(Unit&& compute) {
        return tryFp(compute);
    }
    static double checked(double value) { return value; }
};

/// Corrections computed plainly: a value that is not finite gives up the
/// whole attempt (the enclosing tryFp sees a FloatingPointFault).
struct PlainCorrections {
    template <class Unit>
    static std::optional<double> unit(Unit&& compute) {
        return checked(compute());
    }
    static double checked(double value) {
        if (!std::isfinite(value)) throw FloatingPointFault();
        return value;
    }
};

double harmonicValue(const ComputationState& state, int k, double t) {
    return std::sin((t - state.harmShifts[k]) * twoPi / state.harmPeriods[k]);
}

struct HoltWintersConstants {
    TimePower levelDiscount, trendDiscount, seasonDiscount;
};

/// The state of a pass that is not kept per observation.
struct PassState {
    WeightRecursion levelWeight, trendWeight;
    double prevDt;
};

template <class Guard, bool Harmonic, bool Multiplicative>
class HoltWintersPass {
public:
    HoltWintersPass(ComputationState& state, double alpha, double gamma, double delta)
        : s_(state),
          K_(state.seasonCount),
          levelDiscount_(TimePower::discount(alpha)),
          trendDiscount_(TimePower::discount(gamma)),
          seasonDiscount_(TimePower::discount(delta)),
          S_(state.seasonStates),
          N_(state.seasonSquareSums.data()),
          x_(Harmonic ? state.harmValues.data() : nullptr) {}

    void run() {
        ComputationState& s = s_;
        const int m = s.initCount, n = s.obsCount;
        const double q = s.meanSpacing;
        const double* t = s.times.data();
        double* L = s.levels.data();
        double* T = s.trends.data();

        s.levelWeights[0] = 1 - levelDiscount_(q);
        s.trendWeights[0] = 1 - trendDiscount_(q);
        const double d = std::max(s.delta, smallestDelta);
        if (Harmonic) {
            for (int k = 0; k < K_; ++k) N_[k] = 1 / d / 2;
        } else {
            const long double sum = 1 / (1 - powerExtended(1 - static_cast<long double>(d), K_)) / q;
            for (int k = 0; k < K_; ++k) N_[k] = static_cast<double>(sum);
        }
        L[0] = s.transValues[m];
        T[0] = 0;
        for (int k = 0; k < K_; ++k) S_[k][0] = 0;

        // Backwards over the first m observations: state i belongs to t[m - i].
        PassState backward{WeightRecursion(s.levelWeights[0]), WeightRecursion(s.trendWeights[0]), q};
        for (int i = 1; i <= m - 1; ++i) step(backward, i, m - i, t[m - i + 1] - t[m - i]);

        // Turn around; the square sums carry on from the backward pass.
        for (int k = 0; k < K_; ++k) S_[k][0] = S_[k][m - 1];
        T[0] = -T[m - 1];
        L[0] = L[m - 1] - q * T[0];

        PassState forward{WeightRecursion(s.levelWeights[0]), WeightRecursion(s.trendWeights[0]), q};
        for (int i = 1; i <= n; ++i) step(forward, i, i, t[i] - t[i - 1]);
    }

private:
    ComputationState& s_;
    const int K_;
    TimePower levelDiscount_, trendDiscount_, seasonDiscount_;
    std::vector<std::vector<double>>& S_;
    double* N_;
    double* x_;

    /// State i from state i - 1 and observation j, d the step between them.
    void step(PassState& pass, int i, int j, double d) {
        ComputationState& s = s_;
        const double tj = s.times[j];
        const double a = pass.levelWeight.next(levelDiscount_(d));
        const double b = pass.trendWeight.next(trendDiscount_(d) * pass.prevDt / d);

        SeasonPhase phase{0, 0, 0};
        double season;
        if (Harmonic) {
            season = 0;
            for (int k = 0; k < K_; ++k) {
                x_[k] = harmonicValue(s, k, tj);
                season += S_[k][i - 1] * x_[k];
            }
        } else {
            phase = seasonPhase(tj, K_);
            season = (1 - phase.w) * S_[phase.p1][i - 1] + phase.w * S_[phase.p2][i - 1];
        }

        const double level = s.levels[i - 1], slope = s.trends[i - 1];
        const double f = Multiplicative ? std::exp(season) * std::max(0.0, d * slope + level)
                                        : level + d * slope + season;
        const double e = s.transValues[j] - f;
        s.levels[i] = level + d * slope + a * e;
        s.trends[i] = slope + b * a * e / d;
        s.levelWeights[i] = a;
        s.trendWeights[i] = b;

        const double decay = seasonDiscount_(d);
        if (Harmonic) {
            for (int k = 0; k < K_; ++k) N_[k] = x_[k] * x_[k] + decay * N_[k];
        } else {
            for (int k = 0; k < K_; ++k) N_[k] = decay * N_[k];
            N_[phase.p1] += (1 - phase.w) * (1 - phase.w);
            N_[phase.p2] += phase.w * phase.w;
        }
        for (int k = 0; k < K_; ++k) S_[k][i] = S_[k][i - 1];

        if (Harmonic)
            correctHarmonics(i, a, e, f);
        else
            correctIndices(i, phase, a, e, f);
        pass.prevDt = d;
    }

    void correctHarmonics(int i, double a, double e, double f) {
        double prod = 1, sum = 0;
        for (int k = 0; k < K_; ++k) {
            if (!(N_[k] > 0)) continue;
            const double gain = x_[k] * x_[k] / N_[k];
            prod *= 1 - gain;
            sum += gain;
        }
        const std::optional<double> r = Guard::unit([&] {
            if (Multiplicative) {
                const double ratio = Guard::checked(e / f);
                return std::log(std::max(ratio, -1.0) * (1 - a) * (1 - prod) + 1) / sum;
            }
            return (1 - a) * e * (1 - prod) / sum;
        });
        if (!r) return;
        for (int k = 0; k < K_; ++k) {
            const std::optional<double> c = Guard::unit([&] { return S_[k][i] + *r * x_[k] / N_[k]; });
            if (!c) return;
            S_[k][i] = *c;
        }
    }

    void correctIndices(int i, const SeasonPhase& phase, double a, double e, double f) {
        const double v1 = 1 - phase.w, v2 = phase.w;
        double* N = N_;
        const double prod = Guard::unit([&] {
                                const double g1 = Guard::checked(v1 * v1 / N[phase.p1]);
                                const double g2 = Guard::checked(v2 * v2 / N[phase.p2]);
                                return (1 - g1) * (1 - g2);
                            }).value_or(0.0);
        const double sum = Guard::unit([&] {
                               const double g1 = Guard::checked(v1 * v1 / N[phase.p1]);
                               const double g2 = Guard::checked(v2 * v2 / N[phase.p2]);
                               return g1 + g2;
                           }).value_or(1.0);
        const std::optional<double> r = Guard::unit([&] {
            if (Multiplicative) {
                const double ratio = Guard::checked(e / f);
                return std::log(std::max(ratio, -1.0) * (1 - a) + 1) * (1 - prod) / sum;
            }
            return (1 - a) * e * (1 - prod) / sum;
        });
        if (!r) return;
        std::vector<double>& S1 = S_[phase.p1];
        const std::optional<double> c1 = Guard::unit([&] { return S1[i] + v1 * *r / N[phase.p1]; });
        if (!c1) return;
        S1[i] = *c1;
        std::vector<double>& S2 = S_[phase.p2];
        const std::optional<double> c2 = Guard::unit([&] { return S2[i] + v2 * *r / N[phase.p2]; });
        if (!c2) return;
        S2[i] = *c2;
    }
};

template <class Guard>
void holtWintersPass(ComputationState& state, bool harmonic, bool multiplicative) {
    const double alpha = state.alpha, gamma = state.gamma, delta = state.delta;
    if (harmonic) {
        if (multiplicative)
            HoltWintersPass<Guard, true, true>(state, alpha, gamma, delta).run();
        else
            HoltWintersPass<Guard, true, false>(state, alpha, gamma, delta).run();
    } else {
        if (multiplicative)
            HoltWintersPass<Guard, false, true>(state, alpha, gamma, delta).run();
        else
            HoltWintersPass<Guard, false, false>(state, alpha, gamma, delta).run();
    }
}

/// The coefficient arrays and regressor tables a run or a query needs.
void requireSeasonal(const ComputationState& state, bool harmonic, std::size_t length) {
    const int K = state.seasonCount;
    require(K >= 1);
    const auto k = static_cast<std::size_t>(K);
    require(state.seasonStates.size() >= k);
    for (std::size_t c = 0; c < k; ++c) require(state.seasonStates[c].size() >= length);
    if (harmonic) require(state.harmPeriods.size() >= k && state.harmShifts.size() >= k);
}

/// The seasonal component of state i at time tt.
long double seasonalTerm(const ComputationState& state, bool harmonic, int i, double tt) {
    require(i >= 0);
    requireSeasonal(state, harmonic, static_cast<std::size_t>(i) + 1);
    const int K = state.seasonCount;
    if (harmonic) {
        long double sum = 0;
        for (int k = 0; k < K; ++k)
            sum += static_cast<long double>(harmonicValue(state, k, tt)) * state.seasonStates[k][i];
        return sum;
    }
    const SeasonPhase p = seasonPhase(tt, K);
    return (1 - static_cast<long double>(p.w)) * state.seasonStates[p.p1][i] +
           static_cast<long double>(p.w) * state.seasonStates[p.p2][i];
}

}  // namespace

SeasonPhase seasonPhase(double t, int period) {
    const double f = std::floor(t);
    int p1;
    if (std::fabs(f) < 2147483647.0) {
        p1 = static_cast<int>(f) % period;
    } else {
        require(std::isfinite(f));   // a position is never taken from an endless time
        p1 = static_cast<int>(std::fmod(f, period));
    }
    if (p1 < 0) p1 += period;
    return {p1, p1 == period - 1 ? 0 : p1 + 1, t - f};
}

void runHoltWinters(ComputationState& state, const Controls& controls) {
    requireRunInputs(state);
    requireStates(state, state.levels);
    requireStates(state, state.trends);
    requireStates(state, state.levelWeights);
    requireStates(state, state.trendWeights);
    const bool harmonic = controls.UseHarm, multiplicative = controls.UseMult;
    requireSeasonal(state, harmonic, static_cast<std::size_t>(state.obsCount) + 1);
    const auto K = static_cast<std::size_t>(state.seasonCount);
    require(state.seasonSquareSums.size() >= K);
    if (harmonic) require(state.harmValues.size() >= K);

    const bool clean = tryFp([&] {
                           holtWintersPass<PlainCorrections>(state, harmonic, multiplicative);
                           return 0.0;
                       }).has_value();
    if (!clean) holtWintersPass<GuardedCorrections>(state, harmonic, multiplicative);
}

double forecastHoltWinters(const ComputationState& state, const Controls& controls, int i, double h) {
    const long double L = stateAt(state.levels, i);
    const long double T = stateAt(state.trends, i);
    const long double season = seasonalTerm(state, controls.UseHarm, i, stateAt(state.times, i) + h);
    if (controls.UseMult) return static_cast<double>(std::max(0.0L, L + h * T) * std::exp(season));
    return static_cast<double>(L + h * T + season);
}

double smoothedHoltWinters(const ComputationState& state, const Controls& controls, int i) {
    const long double L = stateAt(state.levels, i);
    const long double season = seasonalTerm(state, controls.UseHarm, i, stateAt(state.times, i));
    if (controls.UseMult) return static_cast<double>(L * std::exp(season));
    return static_cast<double>(L + season);
}

double vareHoltWinters(const ComputationState& state, int i, double h) {
    return nonNegative(undampedHoltVariance(state.alpha, state.gamma, stateAt(state.levelWeights, i),
                                            stateAt(state.trendWeights, i), h));
}

}  // namespace karvo::engine
