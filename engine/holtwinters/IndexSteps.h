#pragma once
// The checked steps of Holt-Winters with seasonal indices, the common case
// of code 4, with everything a step carries held in locals. The weights,
// level and slope come from the functions below, which Recursion::step
// calls too; only the bookkeeping differs: the state of the pass, the square sums and each row's latest
// coefficient stay out of memory the engine arrays could alias, so the
// compiler keeps them in registers and the loop carries no reloads. Where
// the same number comes a shorter way it is taken that way: a reciprocal
// for a power-of-two step, the next phase for the next whole time, the
// square sums of a repeating period (SquareSums.h), and the criterion's
// one-step forecasts on the way.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "engine/EngineCommon.h"
#include "engine/Forecasts.h"
#include "engine/Methods.h"
#include "engine/holtwinters/SquareSums.h"

namespace karvo::engine::holtwinters {

/// More components than any season has: periods of seasonal indices end at
/// 99, harmonics at 20 (40 components).
constexpr int maxSeasonCount = 128;

/// What a pass carries from step to step besides the stored states.
struct PassState {
    WeightRecursion levelWeight, trendWeight;
    double prevDt;
    double level, slope;  // state i - 1, kept out of memory
    // The trend weight's discount (1 - gamma)^d prevDt / d of the last step.
    double lastDt = std::numeric_limits<double>::quiet_NaN(), lastPrevDt = 0, trendDiscount = 0;
};

/// The level and trend weights of a step of length d (the trend discount is
/// taken again only when d or the step before it changed).
template <typename Discount>
[[gnu::always_inline]] inline void advanceWeights(PassState& pass, Discount& levelDiscount,
                                                  Discount& trendDiscount, double d, double& a,
                                                  double& b) {
    a = pass.levelWeight.next(levelDiscount(d));
    if (d != pass.lastDt || pass.prevDt != pass.lastPrevDt) {
        pass.trendDiscount = trendDiscount(d) * pass.prevDt / d;
        pass.lastDt = d;
        pass.lastPrevDt = pass.prevDt;
    }
    b = pass.trendWeight.next(pass.trendDiscount);
}

struct StepError {
    double f, e;  // the one-step forecast and its error
};

/// The forecast f of observation y over step d with the seasonal term
/// `season`, its error e, and the pass's level and slope after the step with
/// weights a and b (`ba` = b * a, taken once where the weights stay). Every variant of the step takes them here; `perStep`
/// divides by d (a reciprocal where that is the same number). Forced inline:
/// called out of line, the pass would leave its registers.
template <bool Multiplicative, typename PerStep>
[[gnu::always_inline]] inline StepError advanceLevelAndSlope(PassState& pass, double y, double d,
                                                             double season, double a, double ba,
                                                             PerStep perStep) {
    const double level = pass.level, slope = pass.slope;
    const double f = Multiplicative ? std::exp(season) * std::max(0.0, d * slope + level)
                                    : level + d * slope + season;
    const double e = y - f;
    pass.level = level + d * slope + a * e;
    pass.slope = slope + perStep(ba * e);
    return {f, e};
}

/// Where the steps read and write, and the per-run constants.
struct IndexStepInputs {
    LevelTrendArrays arrays;
    TimePower* levelDiscount;
    TimePower* trendDiscount;
    TimePower* seasonDiscount;
    PeriodPositions positions;
    int seasonCount;
    int count;            // steps in the pass
    double* squareSums;   // the true sums after the steps, written at the end
    SquareSums* sums;     // the sums of the pass, with their table
    double* const* rows;  // the coefficient rows
    int* filled;          // the last state written to each row
    double* latest;       // each row's latest value
    // false: no row is written (the latest values are kept), nor the levels
    // and slopes of the forward pass (its weights are: the variance reads them)
    bool keepRows;
    // Forward pass only: forecasts[i] = the one-step forecast of observation
    // i from state i - 1, as the forecast query gives it. Set to null, with
    // the forecasts left unfinished, where a forecast could leave the doubles.
    double* forecasts = nullptr;
};

/// x / d, taken as x * (1 / d) when that is the same number: d a power of
/// two whose reciprocal is exact (no rounding, no overflow).
class Divisor {
public:
    void set(double d) {
        std::uint64_t bits;
        static_assert(sizeof bits == sizeof d);
        __builtin_memcpy(&bits, &d, sizeof bits);
        const auto exponent = static_cast<int>((bits >> 52) & 0x7ff);  // biased
        exact_ = (bits & 0xfffffffffffffULL) == 0 && exponent > 23 && exponent < 2023;
        d_ = d;
        inverse_ = exact_ ? 1 / d : 0;
    }
    double divide(double x) const { return exact_ ? x * inverse_ : x / d_; }

private:
    double d_ = 1, inverse_ = 1;
    bool exact_ = true;
};

/// Below these sizes of level, slope, coefficients and step the forecast
/// L + h T + season is far inside the doubles.
constexpr double plainSize = 1e300, plainStep = 1e7;

/// forecast(i - 1, h) of the additive kind as the query takes it, in
/// extended precision, from the level and slope of state i - 1 and the
/// coefficients s1, s2 of the phase (w) of its time.
inline double indexForecast(double level, double slope, double h, double w, double s1, double s2) {
    const long double season = (1 - static_cast<long double>(w)) * s1 + static_cast<long double>(w) * s2;
    return seasonalForecast(level, slope, h, season, false);
}

/// The correction r of seasonal indices for error e of forecast f, the
/// share 1 - a the level weight a leaves (`keep`) and gain terms prod and
/// sum (the multiplicative kind after its test of e / f).
template <bool Multiplicative>
double indexCorrection(double keep, double e, double f, double prod, double sum) {
    if constexpr (Multiplicative) return std::log(std::max(e / f, -1.0) * keep + 1) * (1 - prod) / sum;
    return keep * e * (1 - prod) / sum;
}

/// What every step of a walk of unit steps reads alike (see unitSteps).
struct UnitWalk {
    const double *t, *y;
    double *L, *T, *A, *B;
    int K, count;
    int last;      // the walk's last step at most
    double decay;  // of the square sums over a unit step
    bool watch;    // for a repeating period of the square sums
};

/// Where a walk of unit steps is between two stretches of settled steps.
struct UnitWalkPosition {
    int i;              // the next step
    int p;              // the position of the last step's time
    double tPrev;       // the last step's time
    double* forecasts;  // null once they stop
};

/// How a stretch of settled unit steps ended, when no correction failed.
constexpr int walkLeft = -1, stretchChanged = -2;

/// The unit steps of unitSteps from at.i on, with what holds over the
/// stretch fixed: the square sums repeating or not, the forecasts still
/// given or not, the rows, levels and slopes kept or not; once the weights a
/// and b have settled, their terms are taken once. The pass and the
/// position are held in locals. Returns the step whose correction failed;
/// walkLeft at a step that is not a unit step (at.i left at it);
/// stretchChanged after a step that changed one of the three, or that
/// settled the weights.
///
/// `Width` is the number of square sums decayed in one product; `Products`,
/// where not 0, the number of products of a short period. `Settling`: the
/// first steps of a walk, each taking its weights a and b from the pass
/// (`levelDiscount` that of the level weight), until they settle.
template <int Width, int Products, bool Settling, bool Multiplicative, bool Backward, bool Repeating,
          bool Forecasts, bool Kept, typename Write>
[[gnu::always_inline]] inline int settledUnitStepsOf(const UnitWalk& walk, PassState& passState,
                                                     UnitWalkPosition& at, SquareSums& N,
                                                     double* current, Write& write, double& a, double& b,
                                                     double levelDiscount) {
    const double unit = Backward ? -1.0 : 1.0;
    const double d = 1, v1 = 1, v2 = 0;
    double product = b * a, keep = 1 - a;
    const double* const t = walk.t;
    const double* const y = walk.y;
    double* const L = walk.L;
    double* const T = walk.T;
    double* const A = walk.A;
    double* const B = walk.B;
    const int K = walk.K, count = walk.count, last = walk.last;
    const double decay = walk.decay;
    const bool watch = walk.watch;
    const bool isShort = N.isShort();
    const int products = N.products<Width>();
    PassState pass = passState;
    double* forecasts = at.forecasts;
    double tPrev = at.tPrev;
    int p = at.p, i = at.i;
    int end = walkLeft;
    for (; i <= last; ++i) {
        const int j = Backward ? count + 1 - i : i;
        const double tj = t[j];
        if (!(tj == tPrev + unit)) break;
        const int p1 = Backward ? (p == 0 ? K - 1 : p - 1) : (p + 1 == K ? 0 : p + 1);
        const int p2 = p1 + 1 == K ? 0 : p1 + 1;
        // p2 keeps a positive sum (adding v2 * v2 = 0 to it changes no test).
        if (!Repeating && !(decay * N[p2] > 0)) break;
        bool changed = false;
        if constexpr (Settling) {
            // Settled weights stay: the discounts of unit steps do not change.
            a = pass.levelWeight.next(levelDiscount);
            b = pass.trendWeight.next(pass.trendDiscount);
            changed = pass.levelWeight.settledAt(levelDiscount) &&
                      pass.trendWeight.settledAt(pass.trendDiscount);
            product = b * a;
            keep = 1 - a;
        }
        const double season = v1 * current[p1] + v2 * current[p2];
        if constexpr (Forecasts) {
            // indexForecast's seasonal term with the shares 1 and 0 is this
            // one: s1 plus an exact zero, the same number in either precision.
            if (std::fabs(pass.level) < plainSize && std::fabs(pass.slope) < plainSize &&
                std::fabs(current[p1]) < plainSize) {
                forecasts[i] = seasonalForecast(pass.level, pass.slope, d, season, false);
            } else {
                forecasts = nullptr;
                changed = true;
            }
        }
        const auto [f, e] = advanceLevelAndSlope<Multiplicative>(pass, y[j], d, season, a, product,
                                                                 [d](double x) { return x / d; });
        if constexpr (!Backward) {
            if constexpr (Kept) {
                L[i] = pass.level;
                T[i] = pass.slope;
            }
            A[i] = a;
            B[i] = b;
        }
        double N1, g1;
        if constexpr (Repeating) {
            N1 = N.cycleSum(p1);
            g1 = N.cycleGain(p1);
            N.repeatedOnce();
        } else {
            // p2's sum, positive after its decay (tested above), takes its
            // v2 * v2 = 0 unchanged: only the sums of a long period add it.
            if (isShort)
                N.decayShortAndAdd<Width, Products>(products, decay, p1, v1 * v1, N1);
            else
                N1 = N.decayAndAdd(decay, p1, v1 * v1, p2, v2 * v2);
            g1 = v1 * v1 / N1;
            if (watch) {
                N.record(decay, p1, v2, N1, g1, true);
                changed = changed || N.cycling();
            }
        }
        // prod and sum are finite where g1 is (1 - g1 in round to nearest).
        const double prod = 1 - g1, sum = g1;
        if (!Repeating && !std::isfinite(g1)) return i;
        const double s1 = current[p1];
        if (Multiplicative && !std::isfinite(e / f)) return i;
        const double r = indexCorrection<Multiplicative>(keep, e, f, prod, sum);
        if (!std::isfinite(r)) return i;
        const double c1 = s1 + v1 * r / N1;
        if (!std::isfinite(c1)) return i;
        if constexpr (Kept)
            write(p1, i, c1);
        else
            current[p1] = c1;
        tPrev = tj;
        p = p1;
        if (changed) {
            ++i;
            end = stretchChanged;
            break;
        }
    }
    passState = pass;
    at = {i, p, tPrev, forecasts};
    return end;
}

/// settledUnitStepsOf out of line, the sums two to a product.
template <bool Settling, bool Multiplicative, bool Backward, bool Repeating, bool Forecasts, bool Kept,
          typename Write>
[[gnu::noinline]] int settledUnitSteps(const UnitWalk& walk, PassState& passState, UnitWalkPosition& at,
                                       SquareSums& N, double* current, Write& write, double& a,
                                       double& b, double levelDiscount) {
    return settledUnitStepsOf<2, 0, Settling, Multiplicative, Backward, Repeating, Forecasts, Kept>(
        walk, passState, at, N, current, write, a, b, levelDiscount);
}

#if defined(__x86_64__)
/// Whether the processor decays four square sums in one product (AVX2):
/// the same products in fewer instructions. Tests turn it off to compare.
inline bool& wideSquareSums() {
    static bool wide = __builtin_cpu_supports("avx2");
    return wide;
}

/// settledUnitSteps of settled weights with the sums four to a product, as
/// many as `Products` where it is not 0. AVX2 brings no fused multiply-add
/// (and the build contracts none): every operation is the one of the other
/// steps.
template <int Products, bool Multiplicative, bool Backward, bool Repeating, bool Forecasts, bool Kept,
          typename Write>
[[gnu::noinline, gnu::target("avx2")]] int wideSettledUnitSteps(const UnitWalk& walk,
                                                                PassState& passState,
                                                                UnitWalkPosition& at, SquareSums& N,
                                                                double* current, Write& write, double a,
                                                                double b) {
    return settledUnitStepsOf<4, Products, false, Multiplicative, Backward, Repeating, Forecasts, Kept>(
        walk, passState, at, N, current, write, a, b, 0.0);
}
#endif

/// The steps from i on while each is a unit step to the next whole time
/// (|t| < 2^52, so d is exactly 1) that falls on one position alone: the step
/// of indexSteps with what such a step makes constant left out, the same
/// operations on the same numbers otherwise. Leaves i at the first step that
/// is not one of them and returns -1, or returns the step whose correction
/// failed. The steps go in stretches of settledUnitSteps, the first ones
/// until the weights settle.
///
/// Kept apart from indexSteps: inlined, it made the general step's powers
/// calls of their own (some 100 instructions more a step on irregular times).
template <bool Multiplicative, bool Backward, typename Write>
[[gnu::noinline]] int unitSteps(IndexStepInputs& in, PassState& passState, SquareSums& N,
                                PhaseWalk& positions, double* current, Write& write,
                                double levelDiscount, double decay, double*& givenForecasts, int& step,
                                int to) {
    // The pass, the step and the forecasts in locals, out of the stores'
    // reach, given back at the end (after a failed correction the caller
    // starts again from its checkpoint and reads none of them).
    PassState pass = passState;
    double* forecasts = givenForecasts;
    const auto [t, y, L, T, A, B] = in.arrays;
    const int K = in.seasonCount, count = in.count;
    const bool kept = in.keepRows;
    int i = step;
    double tPrev = positions.lastTime();
    int p = positions.position();
    // Sums that cannot repeat in the rest of the pass are not watched.
    const bool watch = !N.cannotRepeatWithin(decay, count - i + 1);
    if (!watch) N.forgetWatch();
    // Each step moves the time by exactly 1, so it stays below 2^52 (where
    // that is exact) for as many steps as the distance left.
    const double room = 4503599627370496.0 - std::fabs(tPrev) - 1;
    const int last = room >= to - i + 1 ? to : i + static_cast<int>(std::max(room, 0.0)) - 1;
    const UnitWalk walk{t, y, L, T, A, B, K, count, last, decay, watch};
    bool weightsSettled = false;
    double levelWeight = 0, trendWeight = 0;
    while (i <= last) {
        UnitWalkPosition at{i, p, tPrev, forecasts};
        auto stretch = [&](auto repeating, auto given, auto rows) {
            constexpr bool R = decltype(repeating)::value, F = decltype(given)::value,
                           Kept = decltype(rows)::value;
            if (!weightsSettled)
                return settledUnitSteps<true, Multiplicative, Backward, R, F, Kept>(
                    walk, pass, at, N, current, write, levelWeight, trendWeight, levelDiscount);
#if defined(__x86_64__)
            if (wideSquareSums()) {
                auto wide = [&](auto products) {
                    return wideSettledUnitSteps<decltype(products)::value, Multiplicative, Backward, R,
                                                F, Kept>(walk, pass, at, N, current, write, levelWeight,
                                                         trendWeight);
                };
                // The decay of a short period unrolled to its products, for
                // the search's stretches (the sums decaying, no rows).
                if constexpr (!R && !Kept) {
                    if (N.isShort()) {
                        switch (N.products<4>()) {
                        case 1: return wide(std::integral_constant<int, 1>{});
                        case 2: return wide(std::integral_constant<int, 2>{});
                        case 3: return wide(std::integral_constant<int, 3>{});
                        default: return wide(std::integral_constant<int, 4>{});
                        }
                    }
                }
                return wide(std::integral_constant<int, 0>{});
            }
#endif
            return settledUnitSteps<false, Multiplicative, Backward, R, F, Kept>(
                walk, pass, at, N, current, write, levelWeight, trendWeight, levelDiscount);
        };
        auto keeping = [&](auto repeating, auto given) {
            if (kept) return stretch(repeating, given, std::true_type{});
            return stretch(repeating, given, std::false_type{});
        };
        auto giving = [&](auto repeating) {
            if constexpr (!Backward && !Multiplicative)
                if (forecasts) return keeping(repeating, std::true_type{});
            return keeping(repeating, std::false_type{});
        };
        const int end = N.cycling() ? giving(std::true_type{}) : giving(std::false_type{});
        if (end >= 0) return end;
        i = at.i;
        p = at.p;
        tPrev = at.tPrev;
        if (forecasts && !at.forecasts) forecasts = in.forecasts = nullptr;
        if (end == walkLeft) break;
        weightsSettled = weightsSettled || (pass.levelWeight.settledAt(levelDiscount) &&
                                            pass.trendWeight.settledAt(pass.trendDiscount));
    }
    N.walkedTo(p);
    positions.walkedTo(tPrev, p);
    passState = pass;
    givenForecasts = forecasts;
    step = i;
    return -1;
}

/// Steps from..to of a pass with checked corrections. Returns the first step
/// whose correction failed (the caller starts again from its checkpoint), or
/// to + 1 with the pass, the square sums and the rows brought up to date.
template <bool Multiplicative, bool Backward>
int indexSteps(IndexStepInputs& in, PassState& passState, int from, int to) {
    const auto [t, y, L, T, A, B] = in.arrays;
    const int K = in.seasonCount, count = in.count;
    PhaseWalk positions(in.positions, in.seasonCount), forecastPositions(in.positions, in.seasonCount);
    double* forecasts = Backward || Multiplicative ? nullptr : in.forecasts;
    TimePower levelDiscount = *in.levelDiscount, trendDiscount = *in.trendDiscount,
              seasonDiscount = *in.seasonDiscount;
    PassState pass = passState;

    static_assert(SquareSums::most == maxSeasonCount);
    SquareSums& N = *in.sums;
    double current[maxSeasonCount];
    int filled[maxSeasonCount];
    double* rows[maxSeasonCount];
    for (int k = 0; k < K; ++k) {
        rows[k] = in.rows[k];
        filled[k] = in.filled[k];
        current[k] = in.latest[k];
    }
    // Row k up to state i - 1 from its latest value, and c at state i. The
    // states of the backward pass are overwritten by the forward pass before
    // anything reads them: it writes only the states a row changes at (the
    // ones a checkpoint may go back to, and the last).
    const bool keepRows = in.keepRows, stores = !Backward && keepRows;
    auto write = [&](int k, int i, double c) {
        if (keepRows) {
            double* const row = rows[k];
            const double value = current[k];
            if (!Backward)
                for (int j = filled[k] + 1; j < i; ++j) row[j] = value;
            row[i] = c;
            filled[k] = i;
        }
        current[k] = c;
    };
    auto finite = [](double v) { return std::isfinite(v); };

    double lastD = std::numeric_limits<double>::quiet_NaN();
    Divisor byD;
    // The last step was a unit step to a whole time, with the trend
    // weight's discount of unit steps.
    bool onUnitWalk = false;
    for (int i = from; i <= to; ++i) {
        if (onUnitWalk) {
            const int failed = unitSteps<Multiplicative, Backward>(
                in, pass, N, positions, current, write, levelDiscount(1.0), seasonDiscount(1.0),
                forecasts, i, to);
            if (failed >= 0) return failed;
            if (i > to) break;
            onUnitWalk = false;
        }
        const int j = Backward ? count + 1 - i : i;
        const double d = Backward ? t[j + 1] - t[j] : t[i] - t[i - 1];
        if (d != lastD) {
            byD.set(d);
            lastD = d;
        }
        const double tj = t[j];
        double a, b;
        advanceWeights(pass, levelDiscount, trendDiscount, d, a, b);

        const SeasonPhase phase = positions.of(tj);
        if (forecasts) {
            // forecast(i - 1, h): the query's expression, from the state before
            // this step; its time is mostly this step's own.
            const double h = distanceOf(d);
            const double tt = t[i - 1] + h;
            const SeasonPhase at = tt == tj ? phase : forecastPositions.of(tt);
            const double s1 = current[at.p1], s2 = current[at.p2];
            if (std::fabs(pass.level) < plainSize && std::fabs(pass.slope) < plainSize &&
                h < plainStep && std::fabs(s1) < plainSize && std::fabs(s2) < plainSize) {
                forecasts[i] = indexForecast(pass.level, pass.slope, h, at.w, s1, s2);
            } else {
                forecasts = in.forecasts = nullptr;
            }
        }
        const int p1 = phase.p1, p2 = phase.p2;
        const double v1 = 1 - phase.w, v2 = phase.w;
        const double season = v1 * current[p1] + v2 * current[p2];
        const auto [f, e] = advanceLevelAndSlope<Multiplicative>(
            pass, y[j], d, season, a, b * a, [&byD](double x) { return byD.divide(x); });
        if (!Backward) {  // the forward pass overwrites the backward one's states
            if (stores) {
                L[i] = pass.level;
                T[i] = pass.slope;
            }
            A[i] = a;
            B[i] = b;
        }

        const double decay = seasonDiscount(d);
        pass.prevDt = d;
        onUnitWalk =
            d == 1 && v2 == 0 && pass.lastDt == 1 && pass.lastPrevDt == 1 && positions.walking();

        // The corrections of p1 and p2. A whole time puts the step on p1
        // alone: with N_p2 > 0 the terms of p2 are exact zeros.
        double N1, N2 = 0, g1;
        bool onlyFirst;
        if (N.repeats(decay, p1, v2)) {
            N1 = N.cycleSum(p1);
            g1 = N.cycleGain(p1);
            onlyFirst = true;
        } else {
            N.decayAndAdd(decay, p1, v1 * v1, p2, v2 * v2, N1, N2);
            onlyFirst = v2 == 0 && N2 > 0;
            g1 = v1 * v1 / N1;
            N.record(decay, p1, v2, N1, g1, onlyFirst);
        }
        double prod, sum;
        if (onlyFirst) {
            prod = 1 - g1;
            sum = g1;
        } else {
            const double g2 = v2 * v2 / N2;
            if (!finite(g2)) return i;
            prod = (1 - g1) * (1 - g2);
            sum = g1 + g2;
        }
        if (!finite(g1) || !finite(prod) || !finite(sum)) return i;
        const double s1 = current[p1], s2 = current[p2];
        if (Multiplicative && !finite(e / f)) return i;
        const double r = indexCorrection<Multiplicative>(1 - a, e, f, prod, sum);
        if (!finite(r)) return i;
        const double c1 = s1 + v1 * r / N1;
        if (!finite(c1)) return i;
        if (onlyFirst) {
            write(p1, i, c1);
            continue;
        }
        const double c2 = s2 + v2 * r / N2;
        if (!finite(c2)) return i;
        write(p1, i, c1);
        write(p2, i, c2);
    }

    passState = pass;
    *in.levelDiscount = levelDiscount;
    *in.trendDiscount = trendDiscount;
    *in.seasonDiscount = seasonDiscount;
    N.publish(in.squareSums);
    for (int k = 0; k < K; ++k) {
        in.filled[k] = filled[k];
        in.latest[k] = current[k];
    }
    return to + 1;
}

}  // namespace karvo::engine::holtwinters
