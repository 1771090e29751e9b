#include "app/MainHost.h"

#include <QApplication>
#include <QCursor>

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
    if (busy) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else QApplication::restoreOverrideCursor();
}

void TmainHost::beep() { services_.beep(); }

void TmainHost::showStopMessage(const std::string& text) { services_.showError(qtText(text)); }

void TmainHost::setElapsedText(const std::string& text) { window_.setElapsedText(qtText(text)); }

void TmainHost::showEditors() { window_.showEditors(); }

bool TmainHost::plotPageActive() { return window_.plotPageActive(); }

void TmainHost::obrinfo() { window_.obrinfo(); }

void TmainHost::reportChanged(const ReportDocument& report) { window_.renderResults(report); }

}  // namespace karvo
