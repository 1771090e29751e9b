// The plot page: the image with its selection rectangle, frame and resize
// handles; moving and zooming from the plot tool bar; the coordinates under
// the mouse in the status bar; the plot size applied by EndResize.

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>
#include <algorithm>
#include <exception>
#include <limits>

#include "app/MainHost.h"
#include "app/PlotImage.h"
#include "app/PlotPage.h"
#include "app/PlotPageParts.h"
#include "app/PlotSurface.h"
#include "app/QtText.h"
#include "app/Services.h"
#include "app/umain.h"
#include "core/CommandFrame.h"
#include "core/FpGuard.h"
#include "core/NumberText.h"
#include "plot/Plot.h"
#include "plot/PlotNavigation.h"
#include "plot/PlotView.h"

namespace karvo {

namespace {

QString number(long long value) { return qtText(formatInteger(value)); }

// Limits a value to the 16-bit range instead of letting it wrap: 40000 becomes 32767, where a
// plain cast would give -25536. BeginResize needs this for offsets taken from screen positions.
std::int16_t toInt16(int value) {
    return static_cast<std::int16_t>(std::clamp<int>(value, std::numeric_limits<std::int16_t>::min(),
                                                     std::numeric_limits<std::int16_t>::max()));
}

}  // namespace

QPoint Tmain::plotOrigin() { return Tplotpage::origin(); }

Tplotpage* Tmain::createPlotPage() {
    plotSurface_ = std::make_unique<PlotSurface>();
    auto* page = new Tplotpage;

    // The drawing shows after the actuals and after the line, during the command.
    plotSurface_->setRepaintHandler([this] {
        FpScope keep;  // whatever Qt raises while it shows the image is none of the drawing's business
        showPlotImage();
        // repaint paints at once, where update would wait for the event loop. With another page in
        // front the image is still set, and it is painted when the plot page shows again.
        if (plotpage->grafikus->isVisible()) plotpage->grafikus->repaint();
    });
    for (QWidget* widget : {static_cast<QWidget*>(page), static_cast<QWidget*>(page->grafikus)}) {
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(widget, &QWidget::customContextMenuRequested, this,
                [this, widget](const QPoint& at) { plotmenu->exec(widget->mapToGlobal(at)); });
        // Without tracking, movements would arrive just while a button is down, and the status bar
        // could not follow the mouse.
        widget->setMouseTracking(true);
        widget->installEventFilter(this);
    }
    for (ResizeHandle* handle : {page->dir1, page->dir2, page->dir3}) handle->installEventFilter(this);
    return page;
}

bool Tmain::eventFilter(QObject* watched, QEvent* event) {
    // The page already has its new size when this event arrives, so FormResize can read it. The
    // event itself is not consumed and goes on to the page.
    if (watched == plotpage && event->type() == QEvent::Resize) FormResize();
    // The filters are installed before plotpage is set, so events can arrive while it is still
    // null.
    if (plotpage &&
        (watched == plotpage || watched == plotpage->grafikus || qobject_cast<ResizeHandle*>(watched)))
        if (plotMouseEvent(watched, event)) return true;
    return QMainWindow::eventFilter(watched, event);
}

bool Tmain::plotMouseEvent(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint point = mouse->position().toPoint();
    // Presses, movements and releases on a handle are all consumed here, so none of them reaches
    // the page beneath as a movement for pozice. `point` is relative to the handle, while a drag
    // is measured in screen coordinates.
    if (auto* handle = qobject_cast<ResizeHandle*>(watched)) {
        const QPoint screen = mouse->globalPosition().toPoint();
        if (type == QEvent::MouseButtonPress)
            BeginResize(handle, mouse->button(), screen);
        else if (type == QEvent::MouseMove)
            MouseMove(handle, point, screen);
        else
            MouseUp(mouse->button());
        return true;
    }
    if (watched == plotpage->grafikus && type == QEvent::MouseButtonPress) {
        grafikusMouseDown(mouse->button(), point);
        // The right button goes on to the context menu.
        return mouse->button() == Qt::LeftButton;
    }
    if (type == QEvent::MouseMove) {
        pozice(static_cast<QWidget*>(watched), mouse->buttons(), point);
        return watched == plotpage->grafikus;  // not once more from the page
    }
    return false;
}

Canvas* Tmain::plotCanvas() { return plotSurface_->canvas(); }

const QImage& Tmain::finishedPlotImage() const {
    // While a command draws, the page shows its layers; they are not the plot yet.
    return computing_ ? plotSurface_->image() : plotpage->grafikus->image();
}

void Tmain::showPlotImage() {
    plotpage->grafikus->setImage(plotSurface_->image());
    // The outlines show the inverse of the new pixels under them.
    if (!plotpage->SelRect->isHidden()) plotpage->SelRect->update();
    if (!plotpage->ramecek->isHidden()) plotpage->ramecek->update();
}

// --- Status bar --------------------------------------------------------------------

void Tmain::obrinfo() {
    // showInPanel may have widened a panel for a longer text, so the widths are set back before
    // the new texts go in.
    infoPanels[0]->setFixedWidth(70);
    infoPanels[1]->setFixedWidth(70);
    infoPanels[2]->setFixedWidth(170);
    showInPanel(0, " width " + number(plotpage->grafikus->image().width()));
    showInPanel(1, " height " + number(plotpage->grafikus->image().height()));
}

// --- Selection and the coordinates under the mouse ------------------------------------

bool Tmain::selectionShown() const { return plotpage->selectionShown(); }

QRect Tmain::selectionOnImage() const { return plotpage->selectionOnImage(); }

void Tmain::hideSelection() {
    plotpage->SelRect->hide();
    // The action follows the rectangle: pozice enables it when a selection shows, and hiding the
    // selection disables it again.
    actions.MoveSel->setEnabled(false);
}

void Tmain::grafikusMouseDown(Qt::MouseButton button, QPoint point) {
    // A press with any button drops the old selection, so a right click for the context menu does
    // too, and Copy Plot then takes the whole image.
    hideSelection();
    if (button != Qt::LeftButton) return;
    computation_.state.selAnchorX = point.x();
    computation_.state.selAnchorY = point.y();
    // The anchor is in image coordinates. A release on the image leaves this flag set, which is
    // why pozice also asks whether the left button is down.
    computation_.state.selecting = true;
}

void Tmain::pozice(QWidget* sender, Qt::MouseButtons buttons, QPoint point) {
    ComputationState& state = computation_.state;
    // The point goes to page coordinates first and then relative to the image, so both senders
    // give the same result: with the image at (5, 5), the page point (105, 45) is (100, 40) on the
    // image.
    const QPoint onPage = sender == plotpage ? point : sender->mapTo(plotpage, point);
    const QPoint onImage = onPage - plotpage->grafikus->pos();

    if (sender == plotpage->grafikus && (buttons & Qt::LeftButton) && state.selecting) {
        // Movements go on arriving when the pressed mouse leaves the image, so the moving corner
        // is held to its edges. The upper limit is the full width, not one less, because the
        // corner is a boundary and a selection may reach the last pixel.
        const int x = std::clamp(onImage.x(), 0, plotpage->grafikus->width());
        const int y = std::clamp(onImage.y(), 0, plotpage->grafikus->height());
        // The anchor may be any corner: from (120, 80) to (50, 200) the rectangle starts at (50,
        // 80) and is 70 wide and 120 high.
        const QRect selection(std::min(state.selAnchorX, x), std::min(state.selAnchorY, y),
                              std::abs(x - state.selAnchorX), std::abs(y - state.selAnchorY));
        // A selection without width or height has nothing to zoom to or copy:
        // it counts as none, like a click.
        if (selection.width() > 0 && selection.height() > 0) {
            plotpage->SelRect->setGeometry(selection.translated(plotpage->grafikus->pos()));
            plotpage->SelRect->show();
            // The handles are raised after the rectangle, so they stay above it and can still be
            // grabbed where a selection covers them.
            plotpage->SelRect->raise();
            for (ResizeHandle* handle : {plotpage->dir1, plotpage->dir2, plotpage->dir3})
                handle->raise();
            actions.MoveSel->setEnabled(true);
        } else {
            hideSelection();
        }
    }

    auto general = [&](double x) {
        return qtText(formatGeneral(x, state.resultDigits, decimalSeparator));
    };
    // These positions are not limited to the image: over the page beside it, the time and value
    // are computed from coordinates that may be negative or beyond its size.
    showInPanel(2, " t = " + general(plotTime(state, onImage.x())) +
                       "   y = " + general(plotValue(state, onImage.y())));
}

// --- Plot tool bar ----------------------------------------------------------------------

void Tmain::PlotMove(QAction* button) {
    ComputationState& state = computation_.state;
    // While a command draws, the plot it replaces is not moved.
    if (!state.resultsValid || computing_) return;
    const QString name = button->objectName();
    // "MoveSel" gives 'S', for example. A name of fewer than five letters gives '\0', which ends
    // in the default case and draws nothing.
    const char letter = name.size() > 4 ? name[4].toLatin1() : '\0';
    const bool horizontal = actions.horizontal->isChecked();
    const bool vertical = actions.vertical->isChecked();
    const Controls controls = currentControls();
    Canvas& canvas = *plotCanvas();
    bool zoomedToSelection = false;

    // A return inside this lambda skips the redraw but leaves just the lambda, so the lines after
    // the frame still run. That happens when the margins did not move, no selection shows or the
    // letter is unknown.
    runCommandFrame(state, *host_, [&] {
        switch (letter) {
        case 'L':
        case 'R':
        case 'D':
        case 'U':
        case 'I':
        case 'O':
            if (!movePlotMargins(state, static_cast<karvo::PlotMove>(letter), horizontal, vertical))
                return;
            break;
        case 'S': {
            if (!selectionShown()) return;
            const QRect s = selectionOnImage();
            zoomToSelection(state, {s.x(), s.y(), s.width(), s.height()});
            // Set once the margins are taken from the selection, so a zoom that fails before that
            // leaves the rectangle for another try.
            zoomedToSelection = true;
            break;
        }
        case 'A': AdjustPlotMargins(state, controls, canvas); break;
        default: return;
        }
        redrawPlot(state, controls, canvas);
    });
    // A selection once zoomed to is used up, also when the drawing failed.
    if (zoomedToSelection) hideSelection();
    showPlotImage();
}

// --- Plot size ----------------------------------------------------------------------------

void Tmain::BeginResize(ResizeHandle* handle, Qt::MouseButton button, QPoint screen) {
    if (button != Qt::LeftButton || computing_) return;
    ComputationState& state = computation_.state;
    plotpage->ramecek->show();
    plotpage->ramecek->raise();
    // The offset is the frame's length minus the mouse position, so a drag can be followed from
    // the screen position alone: a frame 600 wide pressed at x = 900 stores -300, which MouseMove
    // passes on with each new x.
    state.resizeDX = toInt16(plotpage->ramecek->width() - screen.x());
    state.resizeDY = toInt16(plotpage->ramecek->height() - screen.y());
    for (ResizeHandle* each : {plotpage->dir1, plotpage->dir2, plotpage->dir3}) each->setConcealed(true);
    // A digit other than 0 also marks the drag as under way; MouseMove and MouseUp test for it.
    state.resizeMode = handle->digit();
    const QSize frame = plotpage->ramecek->size();
    infoPanels[2]->setText(" " + number(frame.width()) + ", " + number(frame.height()));
}

void Tmain::MouseMove(ResizeHandle* handle, QPoint point, QPoint screen) {
    const ComputationState& state = computation_.state;
    // With no drag under way the panel shows the mouse position, measured from the frame's
    // top-left corner.
    if (state.resizeMode == 0) {
        const QPoint onPage = handle->pos() + point - plotOrigin();
        infoPanels[2]->setText(" " + number(onPage.x()) + ", " + number(onPage.y()));
        return;
    }
    QSize frame = plotpage->ramecek->size();
    // Handle 1 changes the width, 2 the height and 3 both. Just the frame follows the mouse; the
    // image keeps its size until EndResize.
    if (state.resizeMode == 1 || state.resizeMode == 3)
        frame.setWidth(dragFrameLength(screen.x(), state.resizeDX, plotpage->width()));
    if (state.resizeMode == 2 || state.resizeMode == 3)
        frame.setHeight(dragFrameLength(screen.y(), state.resizeDY, plotpage->height()));
    plotpage->ramecek->resize(frame);
    plotpage->ramecek->update();
    infoPanels[2]->setText(" " + number(frame.width()) + ", " + number(frame.height()));
}

void Tmain::MouseUp(Qt::MouseButton button) {
    // A release without a drag begun by BeginResize changes nothing, such as one after a press
    // that was refused because a command was running.
    if (button != Qt::LeftButton || computation_.state.resizeMode == 0) return;
    try {
        EndResize();
    } catch (...) {
        services_.showError("The plot could not be drawn.");
    }
}

void Tmain::redrawPlotImage() {
    // The drawing outside a command: its faults are checked here.
    const Controls controls = currentControls();
    // Cleared right before the drawing, so that checkFp afterwards judges what redrawPlot raised
    // and not what earlier code left behind.
    clearFp();
    redrawPlot(computation_.state, controls, *plotCanvas());
    checkFp();
}

void Tmain::redrawWithReport() {
    try {
        redrawPlotImage();
    } catch (...) {
        services_.showError("The plot could not be drawn.");
    }
    showPlotImage();
}

void Tmain::EndResize() {
    // The surface takes the frame's size before the redraw, which draws into it. Hiding the frame
    // keeps its size, so the test of the selection below can still read it.
    plotSurface_->resize(plotpage->ramecek->size());
    plotpage->ramecek->hide();
    plotpage->placeHandles();
    // Reset before the drawing, which may throw; otherwise a failed redraw would leave the next
    // mouse movement dragging the frame.
    computation_.state.resizeMode = 0;
    // A selection that no longer lies on the image has nothing left to show.
    if (selectionShown() && !QRect(QPoint(0, 0), plotpage->ramecek->size()).contains(selectionOnImage()))
        hideSelection();

    // The failure is held until the image and the status bar match the new size, then passed on:
    // MouseUp reports it, FormResize ignores it.
    std::exception_ptr failure;
    try {
        redrawPlotImage();
    } catch (...) {
        failure = std::current_exception();
    }
    showPlotImage();
    if (plotPageActive())
        obrinfo();
    else
        posun();
    if (failure) std::rethrow_exception(failure);
}

void Tmain::FormResize() {
    // Without the fit option the image keeps its size when the window changes. With it, the frame
    // gets the fitted size and EndResize applies it as if a drag had ended there.
    if (!currentControls().fitplot) return;
    const FrameSize frame = fitFrameToPage(plotpage->width(), plotpage->height());
    plotpage->ramecek->resize(frame.width, frame.height);
    try {
        EndResize();
    } catch (...) {
        // A redraw that fails while the window is resized is ignored.
    }
}

void Tmain::applyMargins(double left, double right, double top, double bottom) {
    ComputationState& state = computation_.state;
    // The margins are stored before the drawing and are not taken back if it fails, so the next
    // redraw uses them again.
    state.plotLeft = left;
    state.plotRight = right;
    state.plotTop = top;
    state.plotBottom = bottom;
    redrawWithReport();
}

}  // namespace karvo
