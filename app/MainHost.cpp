#include "app/MainHost.h"

#include <QApplication>
#include <QCursor>

#include "app/BackgroundCommand.h"
#include "app/QtText.h"
#include "app/Services.h"
#include "app/umain.h"

namespace karvo {

TmainHost::~TmainHost() { setBusyCursor(false); }

void TmainHost::showPlainMessage(const std::string& text) {
    // A message in the middle of a command: the user reads it, so the normal
    // cursor for the box, the busy one again after it.
    bool wasBusy = busy_;
    setBusyCursor(false);
    services_.showMessage(qtText(text));
    setBusyCursor(wasBusy);
}

void TmainHost::setBusyCursor(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));  // the window still answers
    else
        QApplication::restoreOverrideCursor();
}

void TmainHost::beep() { services_.beep(); }

void TmainHost::showStopMessage(const std::string& text) { services_.showError(qtText(text)); }

void TmainHost::setElapsedText(const std::string& text) { window_.setElapsedText(qtText(text)); }

void TmainHost::showEditors() { window_.showEditors(); }

bool TmainHost::plotPageActive() { return window_.plotPageActive(); }

void TmainHost::obrinfo() { window_.obrinfo(); }

void TmainHost::reportChanged(const ReportDocument& report) { window_.renderResults(report); }

void TmainHost::adoptReport(ReportDocument& report) { window_.adoptReport(report); }

void DeferredHost::showPlainMessage(const std::string& text) {
    runner_.onWindow([this, text] { window_.showPlainMessage(text); });
}

void DeferredHost::setBusyCursor(bool busy) {
    later([this, busy] { window_.setBusyCursor(busy); });
}

void DeferredHost::beep() {
    later([this] { window_.beep(); });
}

void DeferredHost::showStopMessage(const std::string& text) {
    later([this, text] { window_.showStopMessage(text); });
}

void DeferredHost::setElapsedText(const std::string& text) {
    later([this, text] { window_.setElapsedText(text); });
}

void DeferredHost::showEditors() {
    later([this] { window_.showEditors(); });
}

void DeferredHost::obrinfo() {
    later([this] {
        if (window_.plotPageActive()) window_.obrinfo();
    });
}

void DeferredHost::reportChanged(const ReportDocument&) {
    reportWritten_ = true;
    // A long report's view holds the whole report: the window's document of
    // it would only double what the next command holds while it writes its own.
    later([this] { window_.adoptReport(report_); });
}

void DeferredHost::replay() {
    for (const auto& call : calls_) call();
    calls_.clear();
}

}  // namespace karvo
