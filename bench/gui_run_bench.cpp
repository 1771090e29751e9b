// "Run Computation" (F9) through the desktop program's real window on the
// offscreen platform, the command on its worker thread: Holt-Winters with
// alpha, gamma and delta optimised, the plot drawn. Besides the wall time of
// the whole command and the fit's part of it, a 10 ms timer of the window's
// thread asks for a paint of the status bar on every tick; the longest gaps
// between ticks and between paints are what the user would see as a freeze.

#include <benchmark/benchmark.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <algorithm>
#include <memory>

#include "bench/GuiBenchWindow.h"
#include "tests/gui/PaintGapRecorder.h"
#include "tests/gui/SeasonalSeries.h"

namespace {

using karvo::testing::PaintGapRecorder;

void BM_WindowHoltWintersThree(benchmark::State& state) {
    karvo::bench::GuiBenchWindow window;
    karvo::Tmain& w = *window.main;
    w.datalist->setPlainText(
        QString::fromStdString(karvo::testing::seasonalSeriesText(int(state.range(0)))));
    w.datapage->method->setCurrentIndex(6);
    w.MetOptChange();
    for (QCheckBox* box : {w.datapage->optalfa, w.datapage->optgama, w.datapage->optdelta})
        box->setChecked(true);
    w.MetOptChange();
    if (state.range(1)) w.pager->setCurrentWidget(w.plotpage);
    QAction* run = w.findChild<QAction*>("AExec");
    double tickGap = 0, paintGap = 0, fit = 0;
    for (auto _ : state) {
        PaintGapRecorder recorder(w.statusBar());
        run->trigger();
        tickGap = std::max(tickGap, recorder.longestTickGap());
        paintGap = std::max(paintGap, recorder.longestPaintGap());
        fit += w.computation().fitSeconds;
    }
    if (!window.services.errors.isEmpty()) state.SkipWithError("the run stopped");
    state.counters["longest_tick_gap_ms"] = tickGap;
    state.counters["longest_paint_gap_ms"] = paintGap;
    state.counters["fit_s"] = fit / double(state.iterations());
    state.counters["runs"] = w.computation().state.runCount;
}

}  // namespace

BENCHMARK(BM_WindowHoltWintersThree)
    ->ArgNames({"n", "plot_page"})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
