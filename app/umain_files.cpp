// File commands (load data, save results, print), help, about and the
// Settings command's hand-over to the settings dialog.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>

#include "app/DataDocument.h"
#include "app/DialogFolders.h"
#include "app/Installation.h"
#include "app/PlotImage.h"
#include "app/QtText.h"
#include "app/ReportRender.h"
#include "app/Services.h"
#include "app/uabout.h"
#include "app/umain.h"
#include "app/usettings.h"
#include "core/AtomicFile.h"
#include "core/Lists.h"
#include "core/NumberText.h"
#include "plot/qt/ImageFile.h"
#include "report/ReportDocument.h"

namespace karvo {

namespace {

// The bytes follow the encoding QFile uses for file names, so the core writers, which take a
// std::string, reach the same file that the dialog returned as a QString.
std::string localPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

void Tmain::showDataDocument(QTextDocument* document) {
    // The parent marks the document as one given to the editor from here; the next call tests for
    // that mark before it disposes of it.
    document->setParent(datalist);
    // The editor deletes its own first document; the ones given to it stay
    // ours, and a large one takes a while to delete: a worker does it.
    QPointer<QTextDocument> previous = datalist->document();
    datalist->setDocument(document);
    // The pointer is null by now if setDocument deleted the editor's own first document. The
    // parent test then passes for a document that an earlier call handed over, and that one would
    // stay in memory if it were not disposed of here.
    if (previous && previous->parent() == datalist) disposer_->dispose(previous);
    datalist->moveCursor(QTextCursor::Start);
}

void Tmain::ALoaddataExecute() {
    const FileDialogRequest request{"Load Data...",
                                    "Text files (*.txt);;Data files (*.dat);;All files (*)", "txt",
                                    dialogStartFolder(dataDirectory_, programDir_)};
    if (std::optional<QString> name = services_.openFileName(request)) {
        const QFileInfo file(*name);
        if (!file.exists()) {
            services_.showError("Error. File \" " + file.fileName() + " \" does not exist.");
        } else if (loadDataFile(*name)) {
            // The folder moves on after a successful load; a missing file, a read error or a
            // cancelled load leaves the dialog's next start folder as it was.
            dataDirectory_ = file.absolutePath();
        }
    }
    // pozice stretches a selection while this flag is set. Cleared, a movement with the left
    // button down after the dialog draws no rectangle until the image is pressed again.
    if (plotPageActive()) computation_.state.selecting = false;
}

bool Tmain::loadDataFile(const QString& name) {
    // Read and laid out apart from the window, which keeps painting.
    const LoadedDocument loaded =
        loadDataDocument(name, datalist->font(), this, readRegularFile, longDataLines);
    // Cancelling is tested first because a cancelled load may still carry a document, which nobody
    // else would take over. It shows no message, and the data shown before stay.
    if (loaded.cancelled) {
        if (loaded.document) disposer_->dispose(loaded.document);
        return false;
    }
    // A long file comes back as lines instead of a document, so this test has to precede the one
    // below, which takes a missing document for a read error.
    if (loaded.lines) {
        showDataLines(loaded.lines, loaded.text);
        rememberRecentFile(name);
        return true;
    }
    if (!loaded.document) {
        services_.showError("Error. File \"" + QFileInfo(name).fileName() +
                            "\" cannot be read: " + loaded.reason + ".");
        return false;
    }
    // The view of a long file is withdrawn before the editor gets its document; otherwise it would
    // go on covering the new data, and longData_ would still be what printData prints.
    dropDataLines();
    showDataDocument(loaded.document);
    dataText_->adopt(loaded.text);
    rememberRecentFile(name);
    return true;
}

// A file that exists but cannot be read, or whose load is cancelled, keeps its place in the list;
// loadDataFile has then reported any error itself. The start folder of the load dialog is not
// touched from here.
void Tmain::openRecentFile(const QString& name) {
    if (!QFileInfo::exists(name)) {
        services_.showError("Error. File \"" + QDir::toNativeSeparators(name) +
                            "\" does not exist. It is removed from Recent Files.");
        recentFiles_.removeAll(name);
        showRecentFiles();
    } else {
        loadDataFile(name);
    }
    if (plotPageActive()) computation_.state.selecting = false;
}

void Tmain::rememberRecentFile(const QString& name) {
    const QString path = QFileInfo(name).absoluteFilePath();
    // Removing before prepending keeps each path once and moves a reopened file to the front: with
    // A, B, C in the list, opening C gives C, A, B. The path is made absolute first, so a relative
    // spelling does not make a second entry. The oldest entries beyond the number that Settings
    // can hold fall off.
    recentFiles_.removeAll(path);
    recentFiles_.prepend(path);
    while (recentFiles_.size() > qsizetype(Settings{}.recentFiles.size())) recentFiles_.removeLast();
    showRecentFiles();
}

void Tmain::showRecentFiles() {
    recentMenu->clear();
    for (qsizetype i = 0; i < recentFiles_.size(); ++i) {
        const QString path = recentFiles_[i];
        QString caption = QDir::toNativeSeparators(path);
        caption.replace('&', "&&");  // a path's '&' is no shortcut mark
        // The first entry for "R&D.txt" becomes "&1 R&&D.txt", shown as "1 R&D.txt" with the digit
        // as its key. The caption is put in last, so a percent sign in a path is not taken for a
        // place marker.
        QAction* entry = recentMenu->addAction(QString("&%1 %2").arg(i + 1).arg(caption));
        // The path is captured by value: openRecentFile changes recentFiles_ while it runs, so a
        // reference into the list would not last.
        connect(entry, &QAction::triggered, this, [this, path] { openRecentFile(path); });
    }
    recentMenu->menuAction()->setEnabled(!recentFiles_.isEmpty());
}

void Tmain::ASaveresultsExecute() {
    const FileDialogRequest request{"Save Results...", "Rich text file (*.rtf);;Text file (*.txt)",
                                    "rtf", dialogStartFolder(resultsDirectory_, programDir_)};
    std::optional<QString> name = services_.saveFileName(request);
    if (!name) return;
    const QFileInfo file(*name);
    // The folder is remembered before the question about replacing, so it is kept even when the
    // user declines.
    resultsDirectory_ = file.absolutePath();
    if (file.exists() && !services_.confirm("Replace existing file \"" + file.fileName() + "\"?"))
        return;
    // The editor's content as it stands now: the user may have edited the report.
    const Controls controls = currentControls();
    const ReportDocument report = shownReport(controls.resultsFontColor);
    // The name's ending decides the format, not the filter chosen in the dialog: "a.rtf" is
    // written as rich text, "a.RTF" and "a.txt" as plain text.
    const bool rich = name->endsWith(".rtf", Qt::CaseSensitive);
    const std::string contents = rich ? toRtf(report) : toPlainText(report);
    std::string reason;
    if (!writeFileAtomically(localPath(*name), contents, reason))
        services_.showError("Error. File \"" + file.fileName() +
                            "\" could not be written: " + qtText(reason) + ".");
}

void Tmain::APrintresultsExecute() {
    QPrinter printer;
    printer.setDocName("KARVO");
    if (!services_.choosePrinter(printer)) return;
    // The last active editor decides what is printed, whichever page is in front. printData then
    // chooses between the editor and the long file's view.
    if (computation_.state.activeEditor == Editor::data)
        printData(printer);
    else
        printReport(printer);
}

void Tmain::savebmp() {
    const FileDialogRequest request{"Save Plot...",
                                    "Bitmap (*.bmp);;JPEG image (*.jpg);;PNG image (*.png)", "bmp",
                                    dialogStartFolder(plotDirectory_, programDir_)};
    std::optional<QString> name = services_.saveFileName(request);
    if (!name) return;
    const QFileInfo file(*name);
    plotDirectory_ = file.absolutePath();
    if (file.exists() && !services_.confirm("Replace existing file \"" + file.fileName() + "\"?"))
        return;
    const QImage& image = finishedPlotImage();
    std::string reason;
    bool written = false;
    // Only the exact lower-case ".jpg" makes a JPEG and ".png" a PNG; every
    // other name a bitmap.
    if (name->endsWith(".jpg", Qt::CaseSensitive)) {
        // No answer counts as "100", so dismissing this question still saves the plot, at the
        // highest quality.
        const QString answer =
            services_.inputText("ZOBE CALC", "Compression quality of JPEG [ 1 .. 100 ] :", "100")
                .value_or("100");
        // Text that is no whole number, and numbers such as 0 or 101, end the command before
        // anything is written, so an existing file stays as it was.
        const std::optional<std::int32_t> quality = parseWholeNumber(coreText(answer));
        if (!quality || *quality < 1 || *quality > 100) {
            services_.showError("\"" + answer + "\" is not a valid JPEG quality [ 1 .. 100 ].");
            return;
        }
        written = saveJpeg(image, localPath(*name), *quality, reason);
    } else if (name->endsWith(".png", Qt::CaseSensitive)) {
        written = savePng(image, localPath(*name), reason);
    } else {
        written = saveBitmap(image, localPath(*name), reason);
    }
    if (!written)
        services_.showError("Error. File \"" + file.fileName() +
                            "\" could not be written: " + qtText(reason) + ".");
}

void Tmain::ACopyplotExecute() {
    // With a selection showing only its pixels go, copied unchanged; the
    // selection stays.
    const QImage& image = finishedPlotImage();
    if (selectionShown())
        services_.setClipboardImage(image.copy(selectionOnImage()));
    else
        services_.setClipboardImage(image);
}

void Tmain::ASettingsExecute() {
    const Controls controls = currentControls();
    // The separator is set before the margin texts are made, because the lambda below formats with
    // it; pozice uses the same variable for the coordinates in the status bar.
    decimalSeparator = separatorOf(controls.ResultsDecSep);
    const ComputationState& state = computation_.state;
    auto general = [&](double x) {
        return qtText(formatGeneral(x, state.resultDigits, decimalSeparator));
    };
    // The dialog opens with the margins as they stand now, including any change made by moving or
    // zooming since it was last open.
    settings->setMarginTexts(general(state.plotLeft), general(state.plotRight), general(state.plotTop),
                             general(state.plotBottom));
    settings->exec();
}

void Tmain::AhelpExecute() {
    // Whether the manual exists is not tested further; a failure shows nothing.
    services_.openUrl(QUrl::fromLocalFile(manualPath(programDir_)));
}

void Tmain::AAboutExecute() { about->exec(); }

}  // namespace karvo
