// Compare Methods on 10^4 irregular observations: every method with its
// constants optimised, side by side on all usable cores; and with a backtest
// of three refitted origins.

#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/BenchSeries.h"
#include "core/Cores.h"
#include "input/MethodSettings.h"
#include "pipeline/CompareMethods.h"

namespace karvo::bench {
namespace {

struct Arrays {
    std::vector<double> times, values;
};

Arrays irregularSeries(int n) {
    const ComputationState s = makeSeries(0, true, n, none);
    return {{s.times.begin() + 1, s.times.end()}, {s.values.begin() + 1, s.values.end()}};
}

Controls benchControls() {
    Controls c;
    c.method = 0;
    c.UseAll = false;
    c.initcount = "10";
    c.periodt = "12";
    prepareControls(c);
    return c;
}

void compareAll(benchmark::State& state, bool withBacktest) {
    const Arrays series = irregularSeries(static_cast<int>(state.range(0)));
    CompareOptions options;
    options.threads = static_cast<int>(state.range(1));
    if (withBacktest) options.backtest = BacktestPlan{20, 3, 0};
    const Controls controls = benchControls();
    for (auto _ : state) {
        Comparison c = compareMethods(controls, series.times, series.values, options);
        if (c.best < 0) state.SkipWithError("no method ranked");
        benchmark::DoNotOptimize(c);
    }
    // One method a thread: at most nine are busy.
    state.counters["threads"] = std::min(9, options.threads > 0 ? options.threads : usableCores());
}

void BM_CompareMethods(benchmark::State& state) { compareAll(state, false); }
void BM_CompareMethodsWithBacktest(benchmark::State& state) { compareAll(state, true); }

// Threads 0: every usable core (one method a thread, at most nine).
BENCHMARK(BM_CompareMethods)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CompareMethodsWithBacktest)->Args({10000, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace karvo::bench
