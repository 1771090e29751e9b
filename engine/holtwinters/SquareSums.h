#pragma once
// The square sums of seasonal indices over a span of checked steps. Each
// step decays every sum and adds to the one or two it falls on. On regularly
// spaced whole times the same steps come round every period, and the sums
// soon return exactly to their values of one period before; from then on
// every step repeats the one a period earlier, bit for bit. The sums then
// stand still in a table of the period's values and gains, and the decay of
// every sum at every step is left out until the steps stop repeating, when
// the sums are brought to their true values again. The table lasts from
// span to span of a pass; each span publishes the true sums.

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace karvo::engine::holtwinters {

/// sums[k] = decay sums[k] for k = 0..K-1. The count is a value, out of the
/// stores' reach, so the loop is vectorised (the same products either way).
inline void decaySums(double* sums, int K, double decay) {
    for (int k = 0; k < K; ++k) sums[k] = decay * sums[k];
}

class SquareSums {
public:
    static constexpr int most = 128;
    static constexpr int shortPeriod = 16;

    /// `backward`: the steps go back in time, a position down each unit.
    SquareSums(const double* N, int K, bool backward) : K_(K), backward_(backward) {
        std::copy(N, N + K, N_);
        // The sums past K of a short period are decayed with the others (as
        // zeros, which raise nothing).
        if (K < shortPeriod) std::fill(N_ + K, N_ + shortPeriod, 0.0);
    }

    double operator[](int k) const { return N_[k]; }

    /// Step i repeats the step a period before: a whole time on the next
    /// position (in the direction of the pass) with the same decay. The sum
    /// and gain of p1 are then the table's.
    bool repeats(double decay, int p1, double w) {
        const bool continues = w == 0 && decay == decay_ && p1 == next(lastP1_);
        lastP1_ = p1;
        if (cycling_) {
            if (continues) {
                ++cycled_;
                return true;
            }
            leaveCycle();
        }
        return false;
    }
    /// The steps repeat (the table holds).
    bool cycling() const { return cycling_; }
    /// A step repeated without asking repeats() (which it would have passed).
    void repeatedOnce() { ++cycled_; }
    /// The last step, taken without repeats(), was on p1.
    void walkedTo(int p1) { lastP1_ = p1; }
    double cycleSum(int p1) const { return sum_[p1]; }
    double cycleGain(int p1) const { return gain_[p1]; }

    /// The step's decay and additions, every sum in turn; N1 and N2 the sums
    /// of p1 and p2 after it.
    /// Forced inline: out of line, the general step's pass leaves its registers.
    [[gnu::always_inline]] void decayAndAdd(double decay, int p1, double add1, int p2, double add2,
                                            double& N1, double& N2) {
        if (isShort()) {
            decayShortAndAdd<2>(products<2>(), decay, p1, add1, N1);
            N_[p2] += add2;
            N2 = N_[p2];
            N1 = N_[p1];
        } else {
            decayAndAdd(N_, decay, p1, add1, p2, add2);
            N1 = N_[p1];
            N2 = N_[p2];
        }
    }
    /// decayAndAdd, giving N1 alone.
    double decayAndAdd(double decay, int p1, double add1, int p2, double add2) {
        double N1, N2;
        decayAndAdd(decay, p1, add1, p2, add2, N1, N2);
        return N1;
    }
    /// Whether the period is short: decayShortAndAdd decays it.
    bool isShort() const { return K_ <= shortPeriod; }
    /// The products of `Width` sums each that decay a short period.
    template <int Width>
    int products() const {
        return (K_ + Width - 1) / Width;
    }
    /// The decay of a short period in `count` products of `Width` sums
    /// each, no more than the period has (the same products as one by one;
    /// the zeros past the period stay zeros), and add1 to p1's sum, N1.
    /// `Count`, where not 0, is `count` known to the compiler.
    template <int Width, int Count = 0>
    [[gnu::always_inline]] void decayShortAndAdd(int count, double decay, int p1, double add1,
                                                 double& N1) {
        if constexpr (Count > 0) count = Count;
        static_assert(Width == 2 || Width == 4);
        using Pair = double __attribute__((vector_size(16)));
        using Quad = double __attribute__((vector_size(32)));
        using Part = std::conditional_t<Width == 2, Pair, Quad>;
        Part factor;
        for (int k = 0; k < Width; ++k) factor[k] = decay;
        auto decayPart = [&](int k) {
            Part part;
            __builtin_memcpy(&part, N_ + Width * k, sizeof part);
            part *= factor;
            __builtin_memcpy(N_ + Width * k, &part, sizeof part);
        };
        switch (count) {
        case 8: decayPart(7); [[fallthrough]];
        case 7: decayPart(6); [[fallthrough]];
        case 6: decayPart(5); [[fallthrough]];
        case 5: decayPart(4); [[fallthrough]];
        case 4: decayPart(3); [[fallthrough]];
        case 3: decayPart(2); [[fallthrough]];
        case 2: decayPart(1); [[fallthrough]];
        default: decayPart(0);
        }
        N_[p1] += add1;
        N1 = N_[p1];
    }

    /// What step i (decayed and added in full) gave: the sum and gain of p1,
    /// and whether p2 took no part.
    void record(double decay, int p1, double w, double sum, double gain, bool onlyFirst) {
        const bool usable = K_ >= 2 && w == 0 && onlyFirst && sum > 0 && std::isfinite(sum) &&
                            std::isfinite(gain) && std::isfinite(decay);
        if (!usable) {
            watched_ = -1;
            return;
        }
        if (watched_ < 0 || decay != decay_ || p1 != next(lastRecorded_)) {
            watchFrom(decay, p1);
            return;
        }
        sum_[p1] = sum;
        gain_[p1] = gain;
        lastRecorded_ = p1;
        if (++watched_ < K_) return;
        if (std::equal(N_, N_ + K_, snapshot_)) {
            cycling_ = true;
            entryP1_ = p1;
            cycled_ = 0;
        } else {
            watchFrom(decay, p1);
        }
    }

    /// No repeat can come within `steps` more unit steps decaying by `decay`:
    /// a difference between two periods shrinks by decay^P a period, and
    /// while it is far above 2^-53 of the sums two periods do not meet. The
    /// watch for a repeat is then not worth keeping.
    bool cannotRepeatWithin(double decay, int steps) const {
        return !cycling_ && decay > 0 && static_cast<double>(steps) * -std::log(decay) < 9;
    }
    /// The watch for a repeating period begins again at the next record().
    void forgetWatch() { watched_ = -1; }

    /// The sums as they are after the last step; a table in use stays.
    void publish(double* out) const {
        if (cycling_) {
            carriedThroughCycle(out);
        } else {
            std::copy(N_, N_ + K_, out);
        }
    }

private:
    int K_;
    bool backward_;
    double N_[most];
    // The watch for a repeating period: the sums at its start, and the sums
    // and gains of the steps since.
    double snapshot_[most], sum_[most], gain_[most];
    double decay_ = -1;
    int watched_ = -1;  // steps recorded since the snapshot (-1: no watch)
    int lastRecorded_ = -1, lastP1_ = -1;
    bool cycling_ = false;
    int entryP1_ = 0, cycled_ = 0;  // the position where the repeats began, and steps since

    void decayAndAdd(double* sums, double decay, int p1, double add1, int p2, double add2) const {
        decaySums(sums, K_, decay);
        sums[p1] += add1;
        sums[p2] += add2;
    }
    int following(int p) const { return p + 1 == K_ ? 0 : p + 1; }
    int next(int p) const { return backward_ ? (p == 0 ? K_ - 1 : p - 1) : following(p); }

    void watchFrom(double decay, int p1) {
        const bool finite = std::all_of(N_, N_ + K_, [](double v) { return std::isfinite(v); });
        watched_ = finite ? 0 : -1;
        decay_ = decay;
        lastRecorded_ = p1;
        std::copy(N_, N_ + K_, snapshot_);
    }

    /// The sums after the repeated steps: those at the entry (the snapshot),
    /// carried through the part period since.
    void leaveCycle() {
        carriedThroughCycle(N_);
        cycling_ = false;
        watched_ = -1;
    }
    void carriedThroughCycle(double* sums) const {
        std::copy(snapshot_, snapshot_ + K_, sums);
        int p = entryP1_;
        for (int j = 0; j < cycled_ % K_; ++j) {
            p = next(p);
            decayAndAdd(sums, decay_, p, 1, following(p), 0);
        }
    }
};

}  // namespace karvo::engine::holtwinters
