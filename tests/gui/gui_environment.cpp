// One QApplication for every GUI test, on the offscreen platform unless a
// display is asked for, with the per-user configuration in Qt's test location.

#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
        application_ = new QApplication(argc_, argv_);
        QApplication::setApplicationName("KARVO");
    }
    void TearDown() override { delete application_; }

private:
    int argc_ = 1;
    char name_[9] = "test_gui";
    char* argv_[2] = {name_, nullptr};
    QApplication* application_ = nullptr;
};

::testing::Environment* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
