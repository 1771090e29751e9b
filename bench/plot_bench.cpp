// Rendering a plot of 2000 x 1000 pixels with prediction intervals onto the
// QImage canvas: clearing, the three layers, and fitting the margins.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "core/FpGuard.h"
#include "plot/Plot.h"
#include "plot/PlotCurves.h"
#include "plot/PlotDrawing.h"
#include "plot/qt/ImageCanvas.h"

namespace karvo {
namespace {

constexpr int plotWidth = 2000;
constexpr int plotHeight = 1000;

// A run of simple exponential smoothing (alpha 0.3, gamma 0, damping 0.95)
// over an irregularly spaced seasonal series, its states filled here.
struct BenchRun {
    ComputationState state;
    Controls controls;

    explicit BenchRun(int n) {
        const double alpha = 0.3, phi = 0.95;
        std::uint32_t seed = 12345;
        auto uniform = [&] {
            // The unsigned product wraps modulo 2^32, and its top 24 bits divided by 2^24 give a
            // value from 0 up to but not including 1. The fixed seed makes a given n produce the
            // same series on each run.
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) / 16777216.0;
        };
        state.obsCount = n;
        state.methodCode = 0;
        state.alpha = alpha;
        state.gamma = 0;
        state.delta = phi;
        state.times.assign(n + 1, 0);
        state.values.assign(n + 1, 0);
        state.transValues.assign(n + 1, 0);
        for (int i = 1; i <= n; ++i) {
            // Gaps run from 0.2 to just under 1.8, so the times strictly increase from 0 at index
            // 1.
            state.times[i] = i == 1 ? 0 : state.times[i - 1] + 0.2 + 1.6 * uniform();
            double t = state.times[i];
            state.values[i] = 50 + 0.05 * t + 8 * std::sin(t / 6) + 4 * (uniform() - 0.5);
            state.transValues[i] = state.values[i];
        }
        state.meanSpacing = (state.times[n] - state.times[1]) / (n - 1);
        // Slot 0 sits one mean gap before the first observation, so the smoothing loop below can
        // treat i = 1 like any other step. The mean is taken over n - 1 gaps, so n must be at
        // least 2.
        state.times[0] = state.times[1] - state.meanSpacing;
        state.valueVariance = 20;
        state.horizon = 0.2 * state.times[n];
        state.intervalQuantile = 1.9599639846;
        state.meanSqNormError = 1.3;

        state.levels.assign(n + 1, 0);
        state.trends.assign(n + 1, 0);
        state.levelWeights.assign(n + 1, 0);
        state.trendWeights.assign(n + 1, 0);
        state.levels[0] = state.values[1];
        state.trends[0] = 2;
        // This is the weight the recursion below leaves unchanged at the mean spacing: for a
        // spacing of 1 it is 0.3, and 0.3 / (0.7 + 0.3) is 0.3 again.
        state.levelWeights[0] = 1 - std::pow(1 - alpha, state.meanSpacing);
        for (int i = 1; i <= n; ++i) {
            double d = state.times[i] - state.times[i - 1];
            double previous = state.levelWeights[i - 1];
            // A longer gap shrinks the power and so gives the new observation more weight: with
            // previous at 0.3, a gap of 2 gives 0.3 / (0.49 + 0.3), about 0.38.
            double a = previous / (std::pow(1 - alpha, d) + previous);
            state.levelWeights[i] = a;
            state.levels[i] = a * (state.values[i] - std::pow(phi, d) * state.trends[i - 1]) +
                              (1 - a) * state.levels[i - 1];
            // No observation feeds the trend, in keeping with gamma 0; it decays from its starting
            // 2 by a factor of 0.95 per unit of time.
            state.trends[i] = std::pow(phi, d) * state.trends[i - 1];
        }
        controls.method = 0;
        controls.transformation = 0;
        controls.percents = 4;
        controls.plot.ActualSize = 6;
    }
};

// The same forecast function, answered here, so the figure measures the
// drawing and the canvas whatever the engine costs.
struct BenchCurves final : PlotCurves {
    const ComputationState& s;
    // Holds a reference, so the state must outlive this object.
    explicit BenchCurves(const ComputationState& state) : s(state) {}
    double forecast(int i, double x) const override {
        // A negative x counts as 0, which keeps the damping factor from rising above 1.
        return s.levels.at(i) + std::pow(s.delta, std::max(x, 0.0)) * s.trends.at(i);
    }
    double SmoothVal(int i) const override { return s.levels.at(i) + s.trends.at(i); }
    double vare(int i, double x) const override {
        double h = std::max(x, 0.0);
        double a = s.levelWeights.at(i);
        // With alpha 0.3 the result cannot fall below 0.91: at h = 0 the middle term is -0.09, and
        // the last one is held at 0 or more.
        return 1 + s.alpha * s.alpha * (h - 1) + (1 - s.alpha) * std::max(a - s.alpha, 0.0);
    }
    double InvTrans(double z) const override { return z; }
};

void BM_RedrawPlot(benchmark::State& bench) {
    BenchRun run(static_cast<int>(bench.range(0)));
    ImageCanvas canvas(plotWidth, plotHeight);
    BenchCurves curves(run.state);
    clearFp();
    // Fitted once ahead of the timed loop, so the figure covers clearing and drawing alone.
    fitPlotMargins(run.state, true, curves, plotWidth, plotHeight);
    for (auto _ : bench) {
        DeletePlot(run.state, run.controls, canvas);
        drawPlot(run.state, run.controls.plot, true, curves, canvas);
        benchmark::DoNotOptimize(canvas.image().constBits());
    }
}
// The argument is the number of observations; 100000 of them is 50 for each pixel of the plot's
// width.
BENCHMARK(BM_RedrawPlot)->Arg(200)->Arg(5000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Through the engine's queries, as the commands draw.
void BM_PlotPlotEngine(benchmark::State& bench) {
    BenchRun run(static_cast<int>(bench.range(0)));
    ImageCanvas canvas(plotWidth, plotHeight);
    clearFp();
    AdjustPlotMargins(run.state, run.controls, canvas);
    for (auto _ : bench) {
        DeletePlot(run.state, run.controls, canvas);
        PlotPlot(run.state, run.controls, canvas);
        benchmark::DoNotOptimize(canvas.image().constBits());
    }
}
BENCHMARK(BM_PlotPlotEngine)->Arg(200)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_FitMargins(benchmark::State& bench) {
    BenchRun run(static_cast<int>(bench.range(0)));
    BenchCurves curves(run.state);
    clearFp();
    for (auto _ : bench) {
        fitPlotMargins(run.state, true, curves, plotWidth, plotHeight);
        benchmark::DoNotOptimize(run.state.plotTop);
    }
}
BENCHMARK(BM_FitMargins)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace karvo
