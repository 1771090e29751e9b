#pragma once
// The real main window over scripted services, in a program directory of its
// own (a temporary one), as the GUI tests drive it.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

#include "app/umain.h"
#include "tests/gui/FakeServices.h"

namespace karvo::testing {

/// A per-user configuration directory of this process alone, removed at the
/// end: the other window tests run beside it and must not find a per-user file.
class OwnConfigDir {
public:
    OwnConfigDir() {
        QCoreApplication::setApplicationName("KARVO-" +
                                             QString::number(QCoreApplication::applicationPid()));
        path_ = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    }
    ~OwnConfigDir() {
        QDir(path_).removeRecursively();
        QCoreApplication::setApplicationName("KARVO");
    }
    OwnConfigDir(const OwnConfigDir&) = delete;
    OwnConfigDir& operator=(const OwnConfigDir&) = delete;
    const QString& path() const { return path_; }

private:
    QString path_;
};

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

    /// A mouse event sent straight to `target` at `point` (its coordinates),
    /// with `held` the buttons down during the event.
    static void mouse(QWidget* target, QEvent::Type type, QPoint point, Qt::MouseButton button,
                      Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(point), QPointF(target->mapToGlobal(point)), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    static void press(QWidget* target, QPoint point, Qt::MouseButton button = Qt::LeftButton) {
        mouse(target, QEvent::MouseButtonPress, point, button, button);
    }
    static void drag(QWidget* target, QPoint point) {
        mouse(target, QEvent::MouseMove, point, Qt::NoButton, Qt::LeftButton);
    }
    static void hover(QWidget* target, QPoint point) {
        mouse(target, QEvent::MouseMove, point, Qt::NoButton, Qt::NoButton);
    }
    static void release(QWidget* target, QPoint point, Qt::MouseButton button = Qt::LeftButton) {
        mouse(target, QEvent::MouseButtonRelease, point, button, Qt::NoButton);
    }

    QAction* action(const char* name) const { return window->findChild<QAction*>(name); }
    template <class Widget>
    Widget* widget(const char* name) const {
        return window->findChild<Widget*>(name);
    }
};
using gui = GuiTest;

}  // namespace karvo::testing
