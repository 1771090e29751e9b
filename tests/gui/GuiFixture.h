#pragma once
// The real main window over scripted services, in a program directory of its
// own (a temporary one), as the GUI tests drive it.

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "app/FakeServices.h"
#include "app/umain.h"

namespace karvo::testing {

class GuiTest : public ::testing::Test {
protected:
    QTemporaryDir programDir;
    FakeServices services;
    std::unique_ptr<Tmain> window;

    /// Creates the window and runs start, as the program does.
    Tmain& open() {
        window = std::make_unique<Tmain>(programDir.path(), services);
        window->start();
        return *window;
    }

    /// Closes the window (writing settings.ini) and destroys it.
    void closeWindow() {
        window->close();
        window.reset();
    }

    QString path(const QString& name) const { return programDir.filePath(name); }

    void writeFile(const QString& name, const QByteArray& contents) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    QByteArray readFile(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QAction* action(const char* name) const { return window->findChild<QAction*>(name); }
    template <class Widget>
    Widget* widget(const char* name) const {
        return window->findChild<Widget*>(name);
    }
};

}  // namespace karvo::testing
