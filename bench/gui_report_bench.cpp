// The desktop program's own costs on large series, through its real widgets
// on the offscreen platform: rendering a long report into the report editor,
// loading a million-line data file, and running simple exponential smoothing
// on it from the window (against the bare computation on the same text).

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextEdit>
#include <memory>
#include <string>

#include "app/DataPage.h"
#include "app/QtText.h"
#include "app/ReportRender.h"
#include "app/umain.h"
#include "app/usettings.h"
#include "bench/GuiBenchWindow.h"
#include "core/NumberText.h"
#include "pipeline/Computation.h"
#include "plot/qt/ImageCanvas.h"

namespace {

using Window = karvo::bench::GuiBenchWindow;

/// A report shaped like the real one with `rows` historical rows.
karvo::ReportDocument historyReport(int rows) {
    using namespace karvo;
    ReportDocument report;
    auto add = [&](std::string text, bool bold, int size, const std::vector<double>& stops) {
        ReportParagraph paragraph;
        paragraph.runs.push_back(TextRun{std::move(text), bold, false, size, 0});
        paragraph.tabStops = stops;
        report.paragraphs.push_back(std::move(paragraph));
    };
    const std::vector<double> spec = {270, 320}, table = {30, 100, 180, 260, 340};
    add("FORECASTING AND SMOOTHING RESULTS", true, 14, spec);
    for (int i = 0; i < 40; ++i) add("Some statistic\t1.23456", false, 10, spec);
    add("", false, 20, table);
    add("Historical forecasts and smoothed values", true, 11, table);
    add("\ttime\tactual\tsmoothed\tforecast", true, 10, table);
    for (int i = 1; i <= rows; ++i) {
        std::string t = formatGeneral(i * 1.37, 6, '.');
        add(formatInteger(i) + "\t" + t + "\t" + formatGeneral(100 + i % 17 * 0.731, 6, '.') + "\t" +
                formatGeneral(100.5 + i % 13 * 0.41, 6, '.') + "\t" +
                formatGeneral(100.25 + i % 7 * 0.3, 6, '.'),
            false, 10, table);
    }
    return report;
}

using karvo::bench::millionLines;

void BM_RenderReport(benchmark::State& state) {
    Window window;
    const karvo::ReportDocument report = historyReport(int(state.range(0)));
    for (auto _ : state) window.main->renderResults(report);
    state.counters["rows"] = double(state.range(0));
}
BENCHMARK(BM_RenderReport)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

/// Rendering and the complete layout of the document, as if the user
/// scrolled to the end at once.
void BM_RenderAndLayoutReport(benchmark::State& state) {
    Window window;
    const karvo::ReportDocument report = historyReport(int(state.range(0)));
    for (auto _ : state) {
        window.main->renderResults(report);
        benchmark::DoNotOptimize(window.main->results->document()->documentLayout()->documentSize());
    }
}
BENCHMARK(BM_RenderAndLayoutReport)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

/// Save Results reads the editor back into a document and writes RTF.
void BM_ReadBackReport(benchmark::State& state) {
    Window window;
    window.main->renderResults(historyReport(int(state.range(0))));
    for (auto _ : state) {
        karvo::ReportDocument back = karvo::reportFromDocument(*window.main->results->document(), 0);
        benchmark::DoNotOptimize(karvo::toRtf(back));
    }
}
BENCHMARK(BM_ReadBackReport)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

using karvo::bench::millionLineFile;

void BM_LoadMillionLines(benchmark::State& state) {
    Window window;
    const QString file = millionLineFile(window);
    for (auto _ : state) {
        window.services.openAnswers.push_back(file);
        window.main->findChild<QAction*>("ALoaddata")->trigger();
    }
    if (!karvo::bench::holdsLines(*window.main, 1'000'000)) state.SkipWithError("not loaded");
}
BENCHMARK(BM_LoadMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3);

/// F9 from the window on a million lines, simple exponential smoothing with
/// a fixed alpha: the window's share is reading the editor's text and
/// showing the report and the plot.
void BM_RunSesMillionLinesFromWindow(benchmark::State& state) {
    Window window;
    window.main->datalist->setPlainText(QString::fromStdString(millionLines()));
    QAction* run = window.main->findChild<QAction*>("AExec");
    for (auto _ : state) run->trigger();
    if (!window.services.errors.isEmpty())
        state.SkipWithError(qPrintable(window.services.errors.first()));
}
BENCHMARK(BM_RunSesMillionLinesFromWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

/// The same computation without the window, for comparison: the report, and
/// the plot drawn on an image of the window's plot size (Arg 1) or no plot (Arg 0).
void BM_RunSesMillionLinesBare(benchmark::State& state) {
    Window window;  // the same controls as the window's
    const karvo::Controls controls = window.main->currentControls();
    const QSize plotSize =
        window.main->currentSettings().plotWidth > 0
            ? QSize(window.main->currentSettings().plotWidth, window.main->currentSettings().plotHeight)
            : QSize(250, 200);
    karvo::ImageCanvas canvas(plotSize.width(), plotSize.height());
    const std::string text = millionLines();
    karvo::Computation computation;
    karvo::PipelineHost host;
    for (auto _ : state) computation.Execute(controls, text, host, state.range(0) ? &canvas : nullptr);
    if (!computation.state.resultsValid) state.SkipWithError("run stopped");
}
BENCHMARK(BM_RunSesMillionLinesBare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

namespace {

/// What F9 reads of a million-line data editor before the computation: the
/// editor's text as the core's UTF-8 text.
void BM_DataTextOfMillionLines(benchmark::State& state) {
    Window window;
    window.main->datalist->setPlainText(QString::fromStdString(millionLines()));
    for (auto _ : state) benchmark::DoNotOptimize(karvo::coreText(window.main->datalist->toPlainText()));
}
BENCHMARK(BM_DataTextOfMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3);

/// The process's peak resident memory so far.
double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

/// F9 from the window on a loaded million-line file, Holt-Winters with its
/// fixed default constants; Arg 1 writes the historical rows (a million-row
/// report). Against the same computation without the window (Bare).
void holtWinters(Window& window, bool history) {
    window.main->datapage->method->setCurrentIndex(6);
    window.main->settings->writes->setChecked(history);
}

void BM_RunHoltWintersMillionLinesFromWindow(benchmark::State& state) {
    Window window;
    const QString file = millionLineFile(window);
    window.services.openAnswers.push_back(file);
    window.main->findChild<QAction*>("ALoaddata")->trigger();
    holtWinters(window, state.range(0) != 0);
    QAction* run = window.main->findChild<QAction*>("AExec");
    const double loadedMB = peakMegabytes();
    double firstMB = 0;
    for (auto _ : state) {
        run->trigger();
        QApplication::processEvents();  // the report shown and painted
        if (firstMB == 0) firstMB = peakMegabytes();
    }
    if (!window.services.errors.isEmpty())
        state.SkipWithError(qPrintable(window.services.errors.first()));
    state.counters["peak_after_load_MB"] = loadedMB;
    // The first F9 against one while its report is shown.
    state.counters["peak_first_run_MB"] = firstMB;
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_RunHoltWintersMillionLinesFromWindow)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void BM_RunHoltWintersMillionLinesBare(benchmark::State& state) {
    Window window;
    holtWinters(window, state.range(0) != 0);
    const karvo::Controls controls = window.main->currentControls();
    karvo::ImageCanvas canvas(window.main->currentSettings().plotWidth,
                              window.main->currentSettings().plotHeight);
    const std::string text = millionLines();
    karvo::Computation computation;
    // The method chosen lives in the window's state, not in its controls.
    computation.state = window.main->computation().state;
    karvo::PipelineHost host;
    for (auto _ : state) computation.Execute(controls, text, host, &canvas);
    if (!computation.state.resultsValid) state.SkipWithError("run stopped");
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_RunHoltWintersMillionLinesBare)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace

namespace {

/// The plot alone of the same Holt-Winters run on a million lines ("Plot
/// Data" after F9): clearing, fitting the margins, drawing, on an image of
/// Arg 0 x Arg 1 pixels.
void BM_PlotHoltWintersMillionLines(benchmark::State& state) {
    Window window;
    holtWinters(window, false);
    const karvo::Controls controls = window.main->currentControls();
    karvo::Computation computation;
    computation.state = window.main->computation().state;
    karvo::PipelineHost host;
    computation.Execute(controls, millionLines(), host, nullptr);
    karvo::ImageCanvas canvas(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) computation.APlotExecute(controls, host, &canvas);
    if (!computation.state.resultsValid) state.SkipWithError("run stopped");
}
BENCHMARK(BM_PlotHoltWintersMillionLines)
    ->Args({250, 200})
    ->Args({1200, 800})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
