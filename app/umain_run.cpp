// The computing commands as the window runs them, and the report and plot
// they show.

#include <QAction>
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

void Tmain::Execute() {
    const Controls controls = currentControls();
    const std::string text = coreText(datalist->toPlainText());
    computation_.Execute(controls, text, *host_, plotSurface_->canvas());
    showPlotImage();
}

void Tmain::AResultsExecute() { computation_.AResultsExecute(currentControls(), *host_); }

void Tmain::APlotExecute() {
    computation_.APlotExecute(currentControls(), *host_, plotSurface_->canvas());
    showPlotImage();
}

void Tmain::renderResults(const ReportDocument& report) { renderReport(*results, report); }

void Tmain::showEditors() {
    datalist->show();
    results->show();
    grafikus->show();
}

}  // namespace karvo
