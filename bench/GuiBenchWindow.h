#pragma once
// The desktop program's real main window for the GUI benchmarks: started
// offscreen in a program folder of its own, over the tests' scripted dialog
// services.

#include <QApplication>
#include <QTemporaryDir>
#include <memory>

#include "app/umain.h"
#include "tests/gui/FakeServices.h"

namespace karvo::bench {

/// The one application object of a benchmark program.
inline QApplication& guiApplication() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "karvo_gui_bench";
    static char* argv[] = {name, nullptr};
    static QApplication instance(argc, argv);
    return instance;
}

/// A started main window in a program directory of its own.
struct GuiBenchWindow {
    QTemporaryDir dir;
    FakeServices services;
    std::unique_ptr<Tmain> main;
    GuiBenchWindow() {
        guiApplication();
        main = std::make_unique<Tmain>(dir.path(), services);
        main->start();
        main->show();
        QApplication::processEvents();
    }
};

}  // namespace karvo::bench
