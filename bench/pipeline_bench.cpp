// A whole "Run Computation" (forecast settings .. report, no plot) on one
// regular series with trend, period-12 season and noise: wall time and the
// runs of the search. The second argument is the number of threads the
// search may use (0: every core, 1: the search alone).

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>

#include "input/MethodSettings.h"
#include "pipeline/Computation.h"

using namespace karvo;

namespace {

std::string seasonalSeries(int n) {
    std::mt19937 random(12345);
    std::normal_distribution<double> noise(0, 2);
    std::string text;
    text.reserve(n * 12);
    for (int i = 1; i <= n; ++i) {
        double v = 100 + 0.05 * i + 10 * std::sin(2 * M_PI * i / 12) + noise(random);
        text += std::to_string(v) + '\n';
    }
    return text;
}

struct QuietHost : PipelineHost {};

void fullRun(benchmark::State& bench, int methodItem, bool gamma, bool delta) {
    const int n = static_cast<int>(bench.range(0));
    const int threads = static_cast<int>(bench.range(1));
    const std::string data = seasonalSeries(n);
    Controls controls;
    controls.method = methodItem;
    controls.UseAll = false;
    controls.initcount = "24";
    controls.optalfa = true;
    controls.optgama = gamma;
    controls.optdelta = delta;
    controls.optdamp = false;
    controls.dampt = "1";
    if (methodItem == 0) controls.gamat = "0";  // plain simple smoothing
    prepareControls(controls);
    Computation computation;
    prepareComputation(computation, controls);
    computation.searchThreads = threads;
    QuietHost host;
    for (auto _ : bench) {
        bool ok = computation.Execute(controls, data, host, nullptr);
        if (!ok) bench.SkipWithError("the run stopped");
    }
    bench.counters["runs"] = computation.state.runCount;
}

void BM_ses_alpha(benchmark::State& s) { fullRun(s, 0, false, false); }
void BM_holt_alpha_gamma(benchmark::State& s) { fullRun(s, 4, true, false); }
void BM_holt_winters_three(benchmark::State& s) { fullRun(s, 6, true, true); }

void sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"n", "threads"});
    for (int threads : {0, 1})
        for (int n : {1000, 10000, 100000}) b->Args({n, threads});
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_ses_alpha)->Apply(sizes);
BENCHMARK(BM_holt_alpha_gamma)->Apply(sizes);
BENCHMARK(BM_holt_winters_three)->Apply(sizes);
