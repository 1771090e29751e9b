// Loading a million-line data file into the desktop program's data editor,
// through the real window on the offscreen platform: the whole load, and the
// longest time the window's thread handled no events during it (what the user
// sees as a frozen window).

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <string>

#include "app/umain.h"
#include "bench/GuiBenchWindow.h"
#include "core/NumberText.h"

namespace {

using Window = karvo::bench::GuiBenchWindow;

using karvo::bench::millionLineFile;

/// Each iteration loads the file over the previous million lines. A timer of
/// the window's thread ticks every millisecond; the longest gap between ticks
/// (or between the command's start or end and the nearest tick) is the stall.
void BM_LoadMillionLinesStall(benchmark::State& state) {
    Window window;
    const QString file = millionLineFile(window);
    QElapsedTimer clock;
    qint64 lastTick = 0, longest = 0, worst = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
    });
    for (auto _ : state) {
        window.services.openAnswers.push_back(file);
        clock.start();
        lastTick = 0;
        longest = 0;
        ticker.start();
        window.main->findChild<QAction*>("ALoaddata")->trigger();
        longest = std::max(longest, clock.nsecsElapsed() - lastTick);
        ticker.stop();
        worst = std::max(worst, longest);
        QApplication::processEvents();
    }
    if (!karvo::bench::holdsLines(*window.main, 1'000'000)) state.SkipWithError("not loaded");
    state.counters["longest_stall_ms"] = double(worst) / 1e6;
}
BENCHMARK(BM_LoadMillionLinesStall)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
