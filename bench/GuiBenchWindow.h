#pragma once
// The desktop program's real main window for the GUI benchmarks: started
// offscreen in a program folder of its own, over the tests' scripted dialog
// services.

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <string>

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

/// The data the window's next command reads has `lines` lines or more.
inline bool holdsLines(const Tmain& window, std::size_t lines) {
    const std::string& text = *window.dataText();
    return std::size_t(std::count(text.begin(), text.end(), '\n')) >= lines;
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
