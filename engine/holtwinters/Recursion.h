#pragma once
// The step recursion of the Holt-Winters method (code 4). The checked steps
// of seasonal indices are in IndexSteps.h; this file has the rest
// and the protocol around them.
//
// The seasonal corrections absorb their own floating-point faults. A run
// first computes them plainly and checks each for a value that is not
// finite, which is how a fault shows itself when all its inputs are finite.
// When a correction fails, the steps since the last checkpoint are computed
// again from the checkpoint and the failing step is taken with each
// correction as its own protected unit. A fault outside the corrections
// shows in the flags at the next checkpoint; the run is then repeated with
// every correction protected, which ends in that fault as the run must.

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "core/FpGuard.h"
#include "engine/EngineCommon.h"
#include "engine/Methods.h"
#include "engine/holtwinters/IndexSteps.h"

namespace karvo::engine::holtwinters {

constexpr double twoPi = 6.283185307179586;
/// Smallest delta in the starting square sums.
constexpr double smallestDelta = 1e-06;
/// Steps between two checkpoints of a checked run.
constexpr int checkpointSpacing = 256;

inline double harmonicValue(const FitParameters& params, int k, double t) {
    return std::sin((t - params.harmShifts[k]) * twoPi / params.harmPeriods[k]);
}

/// How a step treats its seasonal corrections.
enum class Protection {
    checked,  // computed plainly; a value that is not finite fails the step
    guarded,  // each correction its own protected unit
};

/// The coefficient rows of seasonal indices, written lazily. A step changes
/// at most two rows; a row the step leaves alone holds the value of the state
/// before. So each row remembers the last state written to it, and the states
/// in between are filled in one contiguous run when the row changes next or
/// when the pass ends. The latest value of each row is also kept apart: a
/// run whose states only its own forecasts need writes no row at all.
class IndexRows {
public:
    struct Snapshot {
        int filled[maxSeasonCount];
        double latest[maxSeasonCount];
    };

    IndexRows(std::vector<std::vector<double>>& rows, int count) : count_(count) {
        // The rows keep their storage for the whole run.
        for (int k = 0; k < count; ++k) rows_[k] = rows[static_cast<std::size_t>(k)].data();
    }

    /// Every row is complete up to state i.
    void startAt(int i) {
        for (int k = 0; k < count_; ++k) {
            filled_[k] = i;
            latest_[k] = rows_[k][i];
        }
    }
    /// Row k's value in the latest state written to it (and in every state after).
    double current(int k) const { return latest_[k]; }
    /// Row k at state i is c (states before it hold its value until then).
    void set(int k, int i, double c) {
        if (keep_) {
            bring(k, i);
            rows_[k][i] = c;
        }
        latest_[k] = c;
    }
    /// Every row complete up to state i.
    void finishAt(int i) {
        if (!keep_) return;
        for (int k = 0; k < count_; ++k) bring(k, i);
    }
    void keep(bool rows) { keep_ = rows; }
    bool kept() const { return keep_; }
    void save(Snapshot& s) const {
        std::copy(filled_, filled_ + count_, s.filled);
        std::copy(latest_, latest_ + count_, s.latest);
    }
    void restore(const Snapshot& s) {
        std::copy(s.filled, s.filled + count_, filled_);
        std::copy(s.latest, s.latest + count_, latest_);
    }
    double* const* rowData() const { return rows_; }
    int* filledStates() { return filled_; }
    double* latestValues() { return latest_; }

private:
    double* rows_[maxSeasonCount] = {};
    int count_;
    int filled_[maxSeasonCount] = {};
    double latest_[maxSeasonCount] = {};
    bool keep_ = true;

    void bring(int k, int i) {
        double* row = rows_[k];
        const double value = latest_[k];
        int j = filled_[k] + 1;
        filled_[k] = i;
        // Two copies a store: the same bits, half the stores.
        using Pair = double __attribute__((vector_size(16)));
        const Pair pair = {value, value};
        for (; j < i; j += 2) __builtin_memcpy(row + j, &pair, sizeof pair);
        if (j == i) row[j] = value;
    }
};

template <bool Harmonic, bool Multiplicative>
class Recursion {
public:
    Recursion(const SeriesView& series, const FitParameters& params, EngineStates& state)
        : series_(series),
          params_(params),
          s_(state),
          K_(params.seasonCount),
          levelDiscount_(TimePower::discount(params.alpha)),
          trendDiscount_(TimePower::discount(params.gamma)),
          seasonDiscount_(TimePower::discount(params.delta)),
          S_(state.seasonStates),
          N_(state.seasonSquareSums.data()),
          x_(Harmonic ? state.harmValues.data() : nullptr),
          positions_(Harmonic ? 1 : params.seasonCount),
          rows_(state.seasonStates, params.seasonCount) {}

    /// The run with every correction protected on its own.
    void runGuarded() { runWith<Protection::guarded>(); }

    /// The run with checked corrections. Throws FloatingPointFault when a
    /// fault outside the corrections is found. With `forecasts` (n + 1
    /// elements) it also gives the one-step forecasts of the forward pass
    /// where it can: true when forecasts[1..n] are all there.
    bool runChecked(double* forecasts = nullptr) {
        forecasts_ = Harmonic || Multiplicative ? nullptr : forecasts;
        runWith<Protection::checked>();
        return forecasts_ != nullptr;
    }

    /// Whether the coefficient rows of seasonal indices are written (not for
    /// a run whose forecasts are all that is read of it).
    void keepRows(bool keep) { rows_.keep(keep); }

private:
    const SeriesView& series_;
    const FitParameters& params_;
    EngineStates& s_;
    const int K_;
    TimePower levelDiscount_, trendDiscount_, seasonDiscount_;
    std::vector<std::vector<double>>& S_;
    double* N_;
    double* x_;
    PeriodPositions positions_;
    IndexRows rows_;               // seasonal indices only
    double* forecasts_ = nullptr;  // of the forward pass, while it can give them

    struct Checkpoint {
        int step;
        PassState pass;
        double N[maxSeasonCount];
        IndexRows::Snapshot rows;
    };

    template <Protection P>
    void runWith() {
        EngineStates& s = s_;
        const int m = params_.initCount, n = series_.obsCount;
        const double q = series_.meanSpacing;
        double* L = s.levels.data();
        double* T = s.trends.data();

        s.levelWeights[0] = 1 - levelDiscount_(q);
        s.trendWeights[0] = 1 - trendDiscount_(q);
        const double d = std::max(params_.delta, smallestDelta);
        if (Harmonic) {
            for (int k = 0; k < K_; ++k) N_[k] = 1 / d / 2;
        } else {
            const long double sum = 1 / (1 - powerExtended(1 - static_cast<long double>(d), K_)) / q;
            for (int k = 0; k < K_; ++k) N_[k] = static_cast<double>(sum);
        }
        L[0] = series_.transValues[m];
        T[0] = 0;
        for (int k = 0; k < K_; ++k) S_[k][0] = 0;
        if (!Harmonic) rows_.startAt(0);

        // Backwards over the first m observations: state i belongs to t[m - i].
        PassState backward{WeightRecursion(s.levelWeights[0]), WeightRecursion(s.trendWeights[0]), q,
                           L[0], T[0]};
        steps<P>(backward, m - 1, true);

        // Turn around; the square sums carry on from the backward pass.
        // The states of the backward pass are overwritten by the forward pass
        // before anything reads them; state m - 1 is the pass's own.
        if constexpr (Harmonic) {
            for (int k = 0; k < K_; ++k) S_[k][0] = S_[k][m - 1];
        } else {
            for (int k = 0; k < K_; ++k) S_[k][0] = rows_.current(k);
            rows_.startAt(0);
        }
        T[0] = -backward.slope;
        L[0] = backward.level - q * T[0];

        PassState forward{WeightRecursion(s.levelWeights[0]), WeightRecursion(s.trendWeights[0]), q,
                          L[0], T[0]};
        steps<P>(forward, n, false);
        if (!Harmonic) rows_.finishAt(n);
    }

    /// Observation and time step of step i.
    void stepAt(int i, int count, bool backward, int& j, double& d) const {
        const double* t = series_.times.data();
        j = backward ? count + 1 - i : i;  // backward: count = m - 1, j = m - i
        d = backward ? t[j + 1] - t[j] : t[i] - t[i - 1];
    }

    /// Steps 1..count of a pass.
    template <Protection P>
    void steps(PassState& pass, int count, bool backward) {
        int j;
        double d;
        if constexpr (P == Protection::guarded) {
            for (int i = 1; i <= count; ++i) {
                stepAt(i, count, backward, j, d);
                step<P>(pass, i, j, d);
            }
        } else {
            Checkpoint checkpoint{1, pass, {}, {}};
            save(checkpoint, 1, pass);
            // The square sums of the pass; a checkpoint's true sums start them again.
            SquareSums sums(N_, K_, backward);
            for (int i = 1; i <= count; ++i) {
                if (i - checkpoint.step >= checkpointSpacing) save(checkpoint, i, pass);
                if constexpr (!Harmonic) {
                    // The steps up to the next checkpoint in one go.
                    const int last = std::min(count, checkpoint.step + checkpointSpacing - 1);
                    const int failed = indexSpan(pass, sums, i, last, count, backward);
                    if (failed > last) {
                        i = last;
                        continue;
                    }
                    i = failed;
                } else {
                    stepAt(i, count, backward, j, d);
                    if (step<Protection::checked>(pass, i, j, d)) continue;
                }
                // A correction of step i failed: the steps since the checkpoint
                // again from its state and its flags (no fault had been raised
                // then), and step i with its corrections protected.
                restore(checkpoint, pass);
                sums = SquareSums(N_, K_, backward);
                clearFp();
                // The same steps as before; should one fail after all, the run
                // is left for the fully protected one.
                if constexpr (!Harmonic) {
                    if (indexSpan(pass, sums, checkpoint.step, i - 1, count, backward) != i)
                        throw FloatingPointFault();
                } else {
                    for (int k = checkpoint.step; k < i; ++k) {
                        stepAt(k, count, backward, j, d);
                        if (!step<Protection::checked>(pass, k, j, d)) throw FloatingPointFault();
                    }
                }
                stepAt(i, count, backward, j, d);
                step<Protection::guarded>(pass, i, j, d);
                save(checkpoint, i + 1, pass);
                sums = SquareSums(N_, K_, backward);
            }
        }
    }

    int indexSpan(PassState& pass, SquareSums& sums, int from, int to, int count, bool backward) {
        IndexStepInputs in{{series_.times.data(), series_.transValues.data(), s_.levels.data(),
                            s_.trends.data(), s_.levelWeights.data(), s_.trendWeights.data()},
                           &levelDiscount_,
                           &trendDiscount_,
                           &seasonDiscount_,
                           positions_,
                           K_,
                           count,
                           N_,
                           &sums,
                           rows_.rowData(),
                           rows_.filledStates(),
                           rows_.latestValues(),
                           rows_.kept(),
                           nullptr};
        if (backward) return indexSteps<Multiplicative, true>(in, pass, from, to);
        in.forecasts = forecasts_;
        const int failed = indexSteps<Multiplicative, false>(in, pass, from, to);
        forecasts_ = in.forecasts;
        return failed;
    }

    void save(Checkpoint& c, int step, const PassState& pass) {
        if (fpFaultRaised()) throw FloatingPointFault();  // a fault outside the corrections
        c.step = step;
        c.pass = pass;
        std::copy(N_, N_ + K_, c.N);
        if (!Harmonic) rows_.save(c.rows);
    }

    void restore(const Checkpoint& c, PassState& pass) {
        pass = c.pass;
        std::copy(c.N, c.N + K_, N_);
        if (!Harmonic) rows_.restore(c.rows);
    }

    /// State i from state i - 1 and observation j, d the step between them.
    /// False when a checked correction failed.
    template <Protection P>
    bool step(PassState& pass, int i, int j, double d) {
        EngineStates& s = s_;
        const double tj = series_.times[j];
        double a, b;
        advanceWeights(pass, levelDiscount_, trendDiscount_, d, a, b);

        SeasonPhase phase{0, 0, 0};
        double season;
        if (Harmonic) {
            season = 0;
            for (int k = 0; k < K_; ++k) {
                x_[k] = harmonicValue(params_, k, tj);
                season += S_[k][i - 1] * x_[k];
            }
        } else {
            phase = positions_.of(tj);
            season = (1 - phase.w) * rows_.current(phase.p1) + phase.w * rows_.current(phase.p2);
        }

        const auto [f, e] = advanceLevelAndSlope<Multiplicative>(
            pass, series_.transValues[j], d, season, a, b * a, [d](double x) { return x / d; });
        s.levels[i] = pass.level;
        s.trends[i] = pass.slope;
        s.levelWeights[i] = a;
        s.trendWeights[i] = b;

        const double decay = seasonDiscount_(d);
        if (Harmonic) {
            for (int k = 0; k < K_; ++k) N_[k] = x_[k] * x_[k] + decay * N_[k];
        } else {
            decaySums(N_, K_, decay);
            N_[phase.p1] += (1 - phase.w) * (1 - phase.w);
            N_[phase.p2] += phase.w * phase.w;
        }
        pass.prevDt = d;

        // The coefficients of state i start from those of state i - 1 (for
        // seasonal indices the rows are filled lazily).
        if constexpr (Harmonic) {
            for (int k = 0; k < K_; ++k) S_[k][i] = S_[k][i - 1];
            return correctHarmonics<P>(i, a, e, f);
        } else {
            return correctIndices<P>(i, phase, a, e, f);
        }
    }

    static bool finite(double v) { return std::isfinite(v); }

    template <Protection P>
    bool correctHarmonics(int i, double a, double e, double f) {
        double prod = 1, sum = 0;
        for (int k = 0; k < K_; ++k) {
            if (!(N_[k] > 0)) continue;
            const double gain = x_[k] * x_[k] / N_[k];
            prod *= 1 - gain;
            sum += gain;
        }
        auto correction = [&] {
            if (Multiplicative) return std::log(std::max(e / f, -1.0) * (1 - a) * (1 - prod) + 1) / sum;
            return (1 - a) * e * (1 - prod) / sum;
        };
        if constexpr (P == Protection::checked) {
            if (Multiplicative && !finite(e / f)) return false;
            const double r = correction();
            if (!finite(r)) return false;
            for (int k = 0; k < K_; ++k) {
                const double c = S_[k][i] + r * x_[k] / N_[k];
                if (!finite(c)) return false;
                S_[k][i] = c;
            }
        } else {
            const std::optional<double> r = tryFp(correction);
            if (!r) return true;
            for (int k = 0; k < K_; ++k) {
                const std::optional<double> c = tryFp([&] { return S_[k][i] + *r * x_[k] / N_[k]; });
                if (!c) return true;
                S_[k][i] = *c;
            }
        }
        return true;
    }

    /// The corrections of seasonal indices, each its own protected unit
    /// (the checked ones are taken in indexSteps).
    template <Protection P>
    bool correctIndices(int i, const SeasonPhase& phase, double a, double e, double f) {
        static_assert(P == Protection::guarded);
        const int p1 = phase.p1, p2 = phase.p2;
        const double v1 = 1 - phase.w, v2 = phase.w;
        const double* N = N_;
        const double prod =
            tryFp([&] { return (1 - v1 * v1 / N[p1]) * (1 - v2 * v2 / N[p2]); }).value_or(0.0);
        const double sum = tryFp([&] { return v1 * v1 / N[p1] + v2 * v2 / N[p2]; }).value_or(1.0);
        auto correction = [&] { return indexCorrection<Multiplicative>(1 - a, e, f, prod, sum); };
        const double s1 = rows_.current(p1), s2 = rows_.current(p2);
        const std::optional<double> r = tryFp(correction);
        if (!r) return true;
        const std::optional<double> c1 = tryFp([&] { return s1 + v1 * *r / N[p1]; });
        if (!c1) return true;
        rows_.set(p1, i, *c1);
        const std::optional<double> c2 = tryFp([&] { return s2 + v2 * *r / N[p2]; });
        if (!c2) return true;
        rows_.set(p2, i, *c2);
        return true;
    }
};

}  // namespace karvo::engine::holtwinters
