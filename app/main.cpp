// KARVO, the desktop program: smoothing and forecasting of irregularly
// observed time series.

#include <QApplication>
#include <iostream>

#include "app/CommandLine.h"
#include "app/QtServices.h"
#include "app/umain.h"
#include "core/Version.h"

int main(int argc, char* argv[]) {
    if (std::optional<int> status = karvo::answerInfoOption(argc, argv, std::cout)) return *status;

    QApplication application(argc, argv);
    QApplication::setApplicationName("KARVO");
    QApplication::setApplicationDisplayName("KARVO");
    QApplication::setApplicationVersion(karvo::programVersion);
    QApplication::setDesktopFileName("karvo");

    karvo::QtServices services;
    karvo::Tmain window(QApplication::applicationDirPath(), services);
    window.start();
    window.show();
    return QApplication::exec();
}
