// File commands (load data, save results, print), help, about and the
// Settings command's hand-over to the settings dialog.

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>

#include "app/PlotImage.h"
#include "app/QtText.h"
#include "app/ReportRender.h"
#include "app/Services.h"
#include "app/uabout.h"
#include "app/umain.h"
#include "app/usettings.h"
#include "core/IniFile.h"
#include "core/Lists.h"
#include "core/NumberText.h"
#include "report/ReportDocument.h"

namespace karvo {

namespace {

std::string localPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

/// The whole file in one read. UTF-8 (a byte-order mark is dropped); a file
/// that is not valid UTF-8 is taken as Latin-1, which keeps every byte.
bool readTextFile(const QString& path, QString& text, QString& reason) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        reason = file.errorString();
        return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    text = utf8(bytes);
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    return true;
}

}  // namespace

void Tmain::ALoaddataExecute() {
    const FileDialogRequest request{"Load Data...",
                                    "Text files (*.txt);;Data files (*.dat);;All files (*)", "txt",
                                    dataDirectory_};
    if (std::optional<QString> name = services_.openFileName(request)) {
        const QFileInfo file(*name);
        if (!file.exists()) {
            services_.showError("Error. File \" " + file.fileName() + " \" does not exist.");
        } else {
            QString text, reason;
            if (readTextFile(*name, text, reason)) {
                datalist->setPlainText(text);
                datalist->moveCursor(QTextCursor::Start);
                dataDirectory_ = file.absolutePath();
            } else {
                services_.showError("Error. File \"" + file.fileName() + "\" cannot be read: " +
                                    reason + ".");
            }
        }
    }
    if (plotPageActive()) computation_.state.selecting = false;
}

void Tmain::ASaveresultsExecute() {
    const FileDialogRequest request{"Save Results...", "Rich text file (*.rtf);;Text file (*.txt)",
                                    "rtf", resultsDirectory_};
    std::optional<QString> name = services_.saveFileName(request);
    if (!name) return;
    const QFileInfo file(*name);
    resultsDirectory_ = file.absolutePath();
    if (file.exists() && !services_.confirm("Replace existing file \"" + file.fileName() + "\"?"))
        return;
    // The editor's content as it stands now: the user may have edited the report.
    const Controls controls = currentControls();
    const ReportDocument report = reportFromDocument(*results->document(), controls.resultsFontColor);
    const bool rich = name->endsWith(".rtf", Qt::CaseSensitive);
    const std::string contents = rich ? toRtf(report) : toPlainText(report);
    std::string reason;
    if (!writeFileAtomically(localPath(*name), contents, reason))
        services_.showError("Error. File \"" + file.fileName() + "\" could not be written: " +
                            qtText(reason) + ".");
}

void Tmain::APrintresultsExecute() {
    QPrinter printer;
    printer.setDocName("KARVO");
    if (!services_.choosePrinter(printer)) return;
    if (computation_.state.activeEditor == Editor::data) datalist->print(&printer);
    else results->print(&printer);
}

void Tmain::savebmp() {
    // Saving the plot image as a bitmap or JPEG file comes with the plot export.
}

void Tmain::ACopyplotExecute() { services_.setClipboardImage(grafikus->image()); }

void Tmain::ASettingsExecute() {
    const Controls controls = currentControls();
    decimalSeparator = separatorOf(controls.ResultsDecSep);
    const ComputationState& state = computation_.state;
    auto general = [&](double x) { return qtText(formatGeneral(x, state.resultDigits, decimalSeparator)); };
    settings->setMarginTexts(general(state.plotLeft), general(state.plotRight), general(state.plotTop),
                             general(state.plotBottom));
    settings->exec();
}

void Tmain::AhelpExecute() {
    // Whether the manual exists is not tested; a failure shows nothing.
    services_.openUrl(QUrl::fromLocalFile(programDir_ + "manual.pdf"));
}

void Tmain::AAboutExecute() { about->exec(); }

}  // namespace karvo
