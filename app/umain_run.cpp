// The computing commands as the window runs them, and the report and plot
// they show. Each runs on a worker thread over a copy of the computation;
// the window keeps painting, shows the progress in the status bar and takes
// a stop (Esc or "Stop"), after which everything stays as it was.

#include <QAction>
#include <QCoreApplication>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>

#include "app/BackgroundCommand.h"
#include "app/DataDocument.h"
#include "app/MainHost.h"
#include "app/PlotImage.h"
#include "app/PlotSurface.h"
#include "app/QtText.h"
#include "app/umain.h"
#include "core/NumberText.h"
#include "plot/Plot.h"

namespace karvo {

namespace {

/// Ten a second at most: the text costs the worker nothing.
constexpr int progressInterval = 100;  // ms
/// How long the status bar says that a command was stopped.
constexpr int stoppedShown = 10000;  // ms

QString grouped(long long count) { return QLocale(QLocale::English).toString(count); }

QString progressText(const CommandWatch& watch) {
    switch (watch.stage.load(std::memory_order_relaxed)) {
    case CommandStage::reading: return "Reading data...";
    case CommandStage::fitting: {
        const long long runs = watch.runs.load(std::memory_order_relaxed);
        return runs > 0 ? "Optimizing: " + grouped(runs) + " runs" : QString("Computing...");
    }
    case CommandStage::writing: {
        const long long rows = watch.rows.load(std::memory_order_relaxed);
        return rows > 0 ? "Writing results: " + grouped(rows) + " rows" : QString("Writing results...");
    }
    case CommandStage::plotting: return "Plotting...";
    }
    return {};
}

/// The state a command ended with, but what the window changed while it ran
/// (the active editor, the digits of the settings dialog, the plot's
/// selection and handles) stays the window's: the command never writes them.
void adoptState(ComputationState& window, ComputationState&& done) {
    done.activeEditor = window.activeEditor;
    done.resultDigits = window.resultDigits;
    done.programDir = std::move(window.programDir);
    done.selAnchorX = window.selAnchorX;
    done.selAnchorY = window.selAnchorY;
    done.selecting = window.selecting;
    done.resizeMode = window.resizeMode;
    done.resizeDX = window.resizeDX;
    done.resizeDY = window.resizeDY;
    done.watch = nullptr;
    window = std::move(done);
}

/// What "Run Computation" starts from: the window's state without the series
/// and the engine's arrays, which it reads and computes anew (a copy of them
/// would hold the window for a long series). The window's state keeps them.
ComputationState withoutSeries(ComputationState& window) {
    struct SetAside {
        ComputationState& state;
        EngineStates engine{std::move(static_cast<EngineStates&>(state))};
        std::vector<double> times{std::move(state.times)}, values{std::move(state.values)};
        std::vector<double> transValues{std::move(state.transValues)};
        std::vector<double> normErrors{std::move(state.normErrors)};
        ~SetAside() {
            static_cast<EngineStates&>(state) = std::move(engine);
            state.times = std::move(times);
            state.values = std::move(values);
            state.transValues = std::move(transValues);
            state.normErrors = std::move(normErrors);
        }
    } aside{window};
    return window;
}

}  // namespace

// --- Computing commands ------------------------------------------------------------

void Tmain::runComputingCommand(const std::function<void()>& command) {
    if (computing_) return;
    struct Running {
        bool& flag;
        explicit Running(bool& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    } running(computing_);
    command();
    // Presses and clicks that reached the window while the command ran are
    // delivered now, while it still counts as running: they start nothing.
    QCoreApplication::processEvents();
}

void Tmain::Execute() {
    runComputingCommand([this] {
        const Controls controls = currentControls();
        const std::shared_ptr<const std::string> text = dataText_->text();
        runInBackground("Run Computation", RunFrom::data, true,
                        [&](Computation& c, PipelineHost& host, Canvas* plot) {
                            c.Execute(controls, *text, host, plot);
                        });
        showPlotImage();
    });
}

void Tmain::AResultsExecute() {
    runComputingCommand([this] {
        if (!computation_.state.resultsValid) return;
        const Controls controls = currentControls();
        runInBackground(
            "Write out Results", RunFrom::lastRun, false,
            [&](Computation& c, PipelineHost& host, Canvas*) { c.AResultsExecute(controls, host); });
    });
}

void Tmain::APlotExecute() {
    runComputingCommand([this] {
        if (!computation_.state.resultsValid) return;
        const Controls controls = currentControls();
        runInBackground("Plot Data", RunFrom::lastRun, true,
                        [&](Computation& c, PipelineHost& host, Canvas* plot) {
                            c.APlotExecute(controls, host, plot);
                        });
        showPlotImage();
    });
}

void Tmain::stopComputing() {
    if (!runner_->running() || runner_->stopAsked()) return;
    runner_->stop();
    statusBar()->showMessage("Stopping...");
}

// --- Off the window's thread ---------------------------------------------------------

void Tmain::createCommandStatus() {
    runner_ = std::make_unique<BackgroundCommand>();
    commandStop = new QPushButton("Stop", statusBar());
    commandStop->setObjectName("commandStop");
    commandStop->setToolTip("Stop the computation (Esc)");
    commandStop->setFocusPolicy(Qt::NoFocus);
    commandStop->hide();
    statusBar()->addPermanentWidget(commandStop);
    connect(commandStop, &QPushButton::clicked, this, &Tmain::stopComputing);
    stopShortcut_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    stopShortcut_->setContext(Qt::WindowShortcut);
    stopShortcut_->setEnabled(false);
    connect(stopShortcut_, &QShortcut::activated, this, &Tmain::stopComputing);
    // With a comparison running too, Esc goes to one of the two at each press.
    connect(stopShortcut_, &QShortcut::activatedAmbiguously, this, &Tmain::stopComputing);
    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(progressInterval);
    connect(progressTimer_, &QTimer::timeout, this, &Tmain::showCommandProgress);
}

void Tmain::showCommandProgress() {
    if (runner_->running() && !runner_->stopAsked())
        statusBar()->showMessage(progressText(runner_->watch()));
}

bool Tmain::runInBackground(const QString& name, RunFrom from, bool draws, const BackgroundWork& work) {
    // The window reads and draws its own computation and image meanwhile (the
    // coordinates under the mouse, a repaint): the command works on copies.
    Computation pending;
    pending.state = from == RunFrom::data ? withoutSeries(computation_.state) : computation_.state;
    pending.searchThreads = computation_.searchThreads;
    pending.state.watch = &runner_->watch();
    ImageCanvas drawing(1, 1);
    if (draws) {
        drawing.copyFrom(plotSurface_->imageCanvas());
        // Each layer shows as it is drawn; a stop shows the old image again.
        drawing.setRepaintHandler([this, &drawing] {
            runner_->post([this, image = drawing.image()] { plotpage->grafikus->setImage(image); });
        });
    }
    DeferredHost host(*host_, *runner_, computation_.results);
    // The number format of the window's thread goes with the work and back.
    const char separator = decimalSeparator;
    char separatorAfter = separator;

    // The progress covers the panels while the command runs; they come back after it.
    statusBar()->showMessage("Computing...");
    commandStop->show();
    stopShortcut_->setEnabled(true);
    progressTimer_->start();
    host_->setBusyCursor(true);
    const bool completed = runner_->run([&] {
        decimalSeparator = separator;
        work(pending, host, draws ? &drawing : nullptr);
        separatorAfter = decimalSeparator;
    });
    progressTimer_->stop();
    stopShortcut_->setEnabled(false);
    commandStop->hide();
    if (completed)
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(name + " stopped", stoppedShown);
    if (!completed) {
        host_->setBusyCursor(false);
        return false;
    }
    decimalSeparator = separatorAfter;
    adoptResults(pending, host.reportWritten(), draws ? &drawing : nullptr);
    host.replay();
    return true;
}

void Tmain::adoptResults(Computation& done, bool withReport, const ImageCanvas* drawing) {
    adoptState(computation_.state, std::move(done.state));
    if (withReport) computation_.results = std::move(done.results);
    computation_.fitSeconds = done.fitSeconds;
    if (drawing) plotSurface_->imageCanvas().copyFrom(*drawing);
}

void Tmain::showEditors() {
    datalist->show();
    results->show();
    plotpage->grafikus->show();
}

}  // namespace karvo
