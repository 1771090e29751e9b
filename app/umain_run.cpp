// The computing commands as the window runs them, and the report and plot
// they show.

#include <QAction>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "app/MainHost.h"
#include "app/PlotImage.h"
#include "app/PlotSurface.h"
#include "app/QtText.h"
#include "app/ReportRender.h"
#include "app/umain.h"
#include "plot/Plot.h"

namespace karvo {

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
        const std::string text = coreText(datalist->toPlainText());
        computation_.Execute(controls, text, *host_, plotSurface_->canvas());
        showPlotImage();
    });
}

void Tmain::AResultsExecute() {
    runComputingCommand([this] { computation_.AResultsExecute(currentControls(), *host_); });
}

void Tmain::APlotExecute() {
    runComputingCommand([this] {
        computation_.APlotExecute(currentControls(), *host_, plotSurface_->canvas());
        showPlotImage();
    });
}

void Tmain::showEditors() {
    datalist->show();
    results->show();
    plotpage->grafikus->show();
}

}  // namespace karvo
