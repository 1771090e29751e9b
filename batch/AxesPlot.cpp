/*
 * Runs the plot on an inner canvas that is smaller by the axes' insets, then pastes it into a
 * full-size canvas and draws the axes and title around it, from the same computation state.
 */
#include "batch/AxesPlot.h"

#include <QGuiApplication>

#include "batch/ManySeries.h"
#include "plot/PlotAxes.h"
#include "plot/qt/ImageCanvas.h"

namespace karvo::batch {

void ensureFonts() {
    // An application object that already exists is kept, with its platform and message handler
    // untouched.
    if (QGuiApplication::instance()) return;
    // Must be set before the application is constructed, which reads it; a value already in the
    // environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform's notes (no runtime folder, ...) are no business of a batch run.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // The application keeps references to these, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "karvo-batch";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
}

std::optional<QImage> plotWithAxes(Computation& computation, const Controls& controls, int width,
                                   int height, const std::string& title, std::string& problem,
                                   const std::function<std::string(double)>& timeLabel) {
    ensureFonts();
    const AxesInsets insets = axesInsets(width, height);
    // With insets of 60 left and 20 right, a width of 800 leaves 720 for the plot.
    ImageCanvas inner(width - insets.left - insets.right, height - insets.top - insets.bottom);
    BatchHost host;
    if (!computation.APlotExecute(controls, host, &inner)) {
        problem = host.stopMessage;
        return std::nullopt;
    }
    ImageCanvas whole(width, height);
    whole.fill(controls.plot.backgroundColor);
    whole.drawImage(inner.image(), insets.left, insets.top);
    drawPlotAxes(computation.state, controls, whole, insets, {title, timeLabel});
    return whole.image();
}

}  // namespace karvo::batch
