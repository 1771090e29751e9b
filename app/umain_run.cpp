// The computing commands as the window runs them, the report and plot they
// show, and the plot page's size.

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <algorithm>

#include "app/MainHost.h"
#include "app/PlotImage.h"
#include "app/PlotSurface.h"
#include "app/QtText.h"
#include "app/ReportRender.h"
#include "app/umain.h"
#include "plot/Plot.h"
#include "plot/PlotView.h"

namespace karvo {

namespace {

/// Inner border of the plot page; the image sits one pixel right of the frame.
constexpr int plotPageBorder = 4;

}  // namespace

QWidget* Tmain::createPlotPage() {
    plotSurface_ = std::make_unique<PlotSurface>();
    auto* page = new QWidget;
    page->setObjectName("plotpage");
    grafikus = new PlotImage(page);
    grafikus->move(plotPageBorder + 1, plotPageBorder);
    // The drawing shows after the actuals and after the line, during the command.
    plotSurface_->setRepaintHandler([this] {
        showPlotImage();
        if (grafikus->isVisible()) grafikus->repaint();
    });
    for (QWidget* widget : {page, static_cast<QWidget*>(grafikus)}) {
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(widget, &QWidget::customContextMenuRequested, this, [this, widget](const QPoint& at) {
            plotmenu->exec(widget->mapToGlobal(at));
        });
    }
    page->installEventFilter(this);
    return page;
}

bool Tmain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == plotpage && event->type() == QEvent::Resize) FormResize();
    return QMainWindow::eventFilter(watched, event);
}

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

// --- Plot page --------------------------------------------------------------------

Canvas* Tmain::plotCanvas() { return plotSurface_->canvas(); }

void Tmain::showPlotImage() { grafikus->setImage(plotSurface_->image()); }

void Tmain::PlotMove(QAction*) {
    // Moving and zooming the plot window come with the plot navigation.
}

void Tmain::EndResize() {
    plotSurface_->resize(ramecek_);
    computation_.state.resizeMode = 0;
    if (Canvas* canvas = plotCanvas()) {
        const Controls controls = currentControls();
        DeletePlot(computation_.state, controls, *canvas);
        if (computation_.state.resultsValid) PlotPlot(computation_.state, controls, *canvas);
    }
    showPlotImage();
    if (plotPageActive()) obrinfo();
    else posun();
}

void Tmain::FormResize() {
    if (!currentControls().fitplot) return;
    const FrameSize frame = fitFrameToPage(plotpage->width(), plotpage->height());
    ramecek_ = QSize(frame.width, frame.height);
    try {
        EndResize();
    } catch (...) {
        // A redraw that fails while the window is resized is ignored.
    }
}

}  // namespace karvo
