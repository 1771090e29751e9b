// KARVO, the desktop program: smoothing and forecasting of irregularly
// observed time series.

#include <QApplication>
#include <iostream>

#include "app/CommandLine.h"
#include "app/ProgramIdentity.h"
#include "app/QtServices.h"
#include "app/umain.h"

int main(int argc, char* argv[]) {
    if (std::optional<int> status = karvo::answerInfoOption(argc, argv, std::cout)) return *status;

    QApplication application(argc, argv);
    karvo::identifyProgram();

    karvo::QtServices services;
    karvo::Tmain window(QApplication::applicationDirPath(), services);
    window.start();
    window.show();
    return QApplication::exec();
}
