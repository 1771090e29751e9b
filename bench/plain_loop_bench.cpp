// The yardstick of the engine's speed: the same recursions written as the
// plainest loop (a power per step, no remembered steps, no checks), on the
// series of engine_bench. Compare ns_per_obs with BM_Method of engine_bench.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Both arrays are used from index 1; t[0] holds a made-up time before the first observation, and
// y[0] stays 0 and is not read.
struct Series {
    std::vector<double> t, y;
};

Series makeSeries(bool irregular, int n) {
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> step(0.2, 2.8), noise(-1, 1);
    Series s{std::vector<double>(n + 1), std::vector<double>(n + 1)};
    double t = 1, level = 50;
    for (int i = 1; i <= n; ++i) {
        s.t[i] = t;
        level += 0.2 * noise(random);
        s.y[i] = level + 5 * std::sin(t * 6.283185307179586 / 12) + noise(random);
        // The irregular case draws one more random number per observation, so its noise differs
        // from the regular case despite the fixed seed.
        t += irregular ? step(random) : 1.0;
    }
    // The time before the first is one mean spacing back, so n must be at least 2. Regular times
    // 1..n give t[0] = 0.
    s.t[0] = s.t[1] - (s.t[n] - s.t[1]) / (n - 1);
    return s;
}

void perObservation(benchmark::State& bench, int n) {
    // Rate and inversion together give time / (iterations * n * 1e-9): a 5 microsecond pass over
    // 1000 observations reads as 5.
    bench.counters["ns_per_obs"] = benchmark::Counter(
        n * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/// Simple smoothing with the damped correction term (code 0), alpha 0.3, gamma 0.2, phi 0.9.
void BM_PlainSimple(benchmark::State& bench) {
    const int n = static_cast<int>(bench.range(1));
    const Series s = makeSeries(bench.range(0) != 0, n);
    std::vector<double> L(n + 1), T(n + 1), A(n + 1), B(n + 1);
    const double alpha = 0.3, gamma = 0.2, phi = 0.9, q = s.t[1] - s.t[0];
    for (auto _ : bench) {
        // The starting weights are the fixed point for spacing q: with q = 1, a = 0.3 / (0.7 +
        // 0.3) stays 0.3. A gap of 2 raises it to 0.3 / (0.49 + 0.3), about 0.38.
        double a = 1 - std::pow(1 - alpha, q), b = 1 - std::pow(1 - gamma, q);
        double level = s.y[1], correction = 0;
        for (int i = 1; i <= n; ++i) {
            const double d = s.t[i] - s.t[i - 1];
            a = a / (std::pow(1 - alpha, d) + a);
            b = b / (std::pow(1 - gamma, d) + b);
            const double damp = std::pow(phi, d);
            level = a * (s.y[i] - damp * correction) + (1 - a) * level;
            // Needs the level just updated, while the level above needed the previous correction.
            correction = damp * (1 - b) * correction + b * (s.y[i] - level);
            A[i] = a, B[i] = b, L[i] = level, T[i] = correction;
        }
        benchmark::DoNotOptimize(L.data());
        benchmark::ClobberMemory();
    }
    perObservation(bench, n);
}

/// Holt-Winters, additive seasonal indices of period 12 (code 4, forward pass).
void BM_PlainHoltWinters(benchmark::State& bench) {
    const int n = static_cast<int>(bench.range(1));
    const Series s = makeSeries(bench.range(0) != 0, n);
    const int P = 12;
    std::vector<double> L(n + 1), T(n + 1), A(n + 1), B(n + 1);
    std::vector<std::vector<double>> S(P, std::vector<double>(n + 1));
    const double alpha = 0.3, gamma = 0.2, delta = 0.1, q = s.t[1] - s.t[0];
    for (auto _ : bench) {
        double a = 1 - std::pow(1 - alpha, q), b = 1 - std::pow(1 - gamma, q), prevDt = q;
        double N[P];
        // The steady sum of decayed hits on one index, about 1.39 for q = 1, so the seasonal
        // weights need no warm-up.
        for (double& v : N) v = 1 / (1 - std::pow(1 - delta, P)) / q;
        double level = s.y[1], slope = 0;
        for (int k = 0; k < P; ++k) S[k][0] = 0;
        for (int i = 1; i <= n; ++i) {
            const double d = s.t[i] - s.t[i - 1];
            a = a / (std::pow(1 - alpha, d) + a);
            b = b / (std::pow(1 - gamma, d) * prevDt / d + b);
            const double f0 = std::floor(s.t[i]);
            // A time between two whole positions shares its season: 13.25 gives p1 = 1, p2 = 2, w
            // = 0.25, and 11.5 wraps from 11 to 0.
            int p1 = static_cast<int>(std::fmod(f0, P));
            if (p1 < 0) p1 += P;
            const int p2 = p1 == P - 1 ? 0 : p1 + 1;
            const double w = s.t[i] - f0;
            const double season = (1 - w) * S[p1][i - 1] + w * S[p2][i - 1];
            const double e = s.y[i] - (level + d * slope + season);
            level = level + d * slope + a * e;
            slope = slope + b * a * e / d;
            const double decay = std::pow(1 - delta, d);
            for (int k = 0; k < P; ++k) N[k] *= decay;
            N[p1] += (1 - w) * (1 - w);
            N[p2] += w * w;
            // Carries every index forward first, because the two updates below add to column i.
            for (int k = 0; k < P; ++k) S[k][i] = S[k][i - 1];
            const double g1 = (1 - w) * (1 - w) / N[p1], g2 = w * w / N[p2];
            // At a whole time w = 0, so g2 = 0 and r reduces to (1 - a) * e. The divisor stays
            // positive because w is below 1.
            const double r = (1 - a) * e * (1 - (1 - g1) * (1 - g2)) / (g1 + g2);
            S[p1][i] += (1 - w) * r / N[p1];
            S[p2][i] += w * r / N[p2];
            A[i] = a, B[i] = b, L[i] = level, T[i] = slope;
            prevDt = d;
        }
        benchmark::DoNotOptimize(L.data());
        benchmark::ClobberMemory();
    }
    perObservation(bench, n);
}

// The argument order must match range(0) and range(1) in the benchmarks.
void arguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"irregular", "n"});
    for (int irregular : {0, 1})
        for (int n : {1000, 100000, 1000000}) b->Args({irregular, n});
    b->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(BM_PlainSimple)->Apply(arguments);
BENCHMARK(BM_PlainHoltWinters)->Apply(arguments);
