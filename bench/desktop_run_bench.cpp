// "Run Computation" as the desktop program runs it on the Holt-Winters
// method with alpha, gamma and delta optimised: the settings' defaults
// (report without historical rows, initialisation from all observations,
// the default plot size), the plot drawn into the raster image the window
// shows. The second argument 24 starts from the first 24 observations
// instead of all. Reports wall time, the fit's part of it and the runs.

#include <benchmark/benchmark.h>

#include <string>

#include "core/IniFile.h"
#include "core/NumberText.h"
#include "core/Settings.h"
#include "input/MethodSettings.h"
#include "pipeline/Computation.h"
#include "plot/qt/ImageCanvas.h"
#include "tests/gui/SeasonalSeries.h"

using namespace karvo;

namespace {

void BM_desktop_holt_winters_three(benchmark::State& bench) {
    const int n = static_cast<int>(bench.range(0));
    const int initialisation = static_cast<int>(bench.range(1));
    IniFile ini;
    const std::string m = "method_specification.";
    for (const char* setting : {"method=6", "optim_alpha=1", "optim_gamma=1", "optim_delta=1"})
        applyOverride(ini, m + setting);
    if (initialisation > 0) {
        applyOverride(ini, m + "use_all_for_initialization=0");
        applyOverride(ini, m + "initial_count=" + std::to_string(initialisation));
    }
    const Settings settings = readSettings(ini, "/nonexistent-karvo-dir/");
    Controls controls = settings.controls;
    prepareControls(controls);
    const std::string data = karvo::testing::seasonalSeriesText(n);
    Computation computation;
    prepareComputation(computation, controls);
    ImageCanvas canvas(settings.plotWidth, settings.plotHeight);
    PipelineHost host;
    double fit = 0;
    for (auto _ : bench) {
        if (!computation.Execute(controls, data, host, &canvas)) bench.SkipWithError("the run stopped");
        fit += computation.fitSeconds;
    }
    bench.counters["runs"] = computation.state.runCount;
    bench.counters["fit_s"] = fit / static_cast<double>(bench.iterations());
}

/// The same search with and without a front end watching it (the window's
/// progress and stop): the watch is checked once per run, so the two differ
/// by a few instructions a run (count them with callgrind on ParamSelect).
void BM_search_watched(benchmark::State& bench) {
    IniFile ini;
    for (const char* setting : {"method=6", "optim_alpha=1", "optim_gamma=1", "optim_delta=1"})
        applyOverride(ini, std::string("method_specification.") + setting);
    Controls controls = readSettings(ini, "/nonexistent-karvo-dir/").controls;
    prepareControls(controls);
    const std::string data = karvo::testing::seasonalSeriesText(static_cast<int>(bench.range(0)));
    Computation computation;
    prepareComputation(computation, controls);
    computation.writesReport = false;
    computation.searchThreads = 1;
    CommandWatch watch;
    if (bench.range(1)) computation.state.watch = &watch;
    PipelineHost host;
    for (auto _ : bench)
        if (!computation.Execute(controls, data, host, nullptr)) bench.SkipWithError("the run stopped");
    bench.counters["runs"] = computation.state.runCount;
}

}  // namespace

BENCHMARK(BM_search_watched)
    ->ArgNames({"n", "watched"})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_desktop_holt_winters_three)
    ->ArgNames({"n", "init"})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({100000, 24})
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
