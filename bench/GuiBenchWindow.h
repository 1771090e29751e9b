#pragma once
// The desktop program's real main window for the GUI benchmarks: started
// offscreen in a program folder of its own, over the tests' scripted dialog
// services.

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <string>

#include "app/umain.h"
#include "core/NumberText.h"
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

/// One million observation lines, "time<TAB>value".
inline std::string millionLines() {
    std::string text;
    text.reserve(24'000'000);
    for (int i = 1; i <= 1'000'000; ++i) {
        text += formatInteger(i);
        text += '\t';
        text += formatGeneral(50 + (i % 97) * 0.37 + (i % 11) * 0.5, 6, '.');
        text += '\n';
    }
    return text;
}

/// The million lines in a file of the window's directory.
inline QString millionLineFile(const GuiBenchWindow& window) {
    const QString file = window.dir.filePath("million.txt");
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(QByteArray::fromStdString(millionLines()));
    return file;
}

}  // namespace karvo::bench
