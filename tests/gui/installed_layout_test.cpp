// The desktop program installed (bin/ beside share/karvo/): the manual it
// opens, where Load Data starts, where its settings go, and the version it
// shows.

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include "app/DialogFolders.h"
#include "app/Installation.h"
#include "app/uabout.h"
#include "core/Version.h"
#include "tests/gui/GuiFixture.h"

namespace karvo::testing {
namespace {

// Runs the main window from a temporary tree laid out like an installation and checks the paths it
// settles on. SetUp makes the folders first; openInstalled() then takes the place of the fixture's
// open(), so that the window gets bin as its program folder. Some tests call the path functions
// directly, others trigger an action and read what services recorded. Where the user's settings
// matter, an OwnConfigDir is created before the window and outlives the test's use of it.
class InstalledTest : public GuiTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(programDir.path()).mkpath("bin"));
        ASSERT_TRUE(QDir(programDir.path()).mkpath("share/karvo/data"));
    }
    // Ends in a slash because callers append names directly, as in binDir() + "results".
    QString binDir() const { return path("bin") + '/'; }

    // The window goes into the fixture's own pointer, so action() and closeWindow() work on it as
    // they do after open().
    Tmain& openInstalled() {
        window = std::make_unique<Tmain>(binDir(), services);
        window->start();
        return *window;
    }
};
using installed = InstalledTest;

TEST_F(installed, TheManualBesideTheProgramComesFirstThenTheInstalledOne) {
    struct Case {
        bool beside, shared;
        QString expected;
    };
    const Case cases[] = {
        {true, true, "bin/manual.pdf"},
        {false, true, "share/karvo/manual.pdf"},
        {false, false, "bin/manual.pdf"},  // missing: the viewer says so
    };
    for (const Case& c : cases) {
        // The rows share one folder, so both files go first; otherwise the manual in bin left by
        // the first row would decide the second.
        QFile::remove(path("bin/manual.pdf"));
        QFile::remove(path("share/karvo/manual.pdf"));
        if (c.beside) writeFile("bin/manual.pdf", "%PDF");
        if (c.shared) writeFile("share/karvo/manual.pdf", "%PDF");
        EXPECT_EQ(QDir::cleanPath(manualPath(binDir())), path(c.expected)) << c.beside << c.shared;
    }
}

TEST_F(installed, UserManualOpensTheInstalledManual) {
    writeFile("share/karvo/manual.pdf", "%PDF");
    openInstalled();
    action("AHelp")->trigger();
    ASSERT_EQ(services.opened.size(), 1);
    EXPECT_EQ(QDir::cleanPath(services.opened[0].toLocalFile()), path("share/karvo/manual.pdf"));
}

TEST_F(installed, LoadDataStartsInTheInstalledExampleData) {
    const OwnConfigDir config;
    openInstalled();
    action("ALoaddata")->trigger();
    ASSERT_EQ(services.openRequests.size(), 1);
    EXPECT_EQ(QDir::cleanPath(services.openRequests[0].directory), path("share/karvo/data"));
    // Looking for the start folder must not create one in bin.
    EXPECT_FALSE(QFileInfo::exists(path("bin/data")));
}

TEST_F(installed, TheSaveDialogsMakeNoFoldersBesideAnInstalledProgram) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt may name a documents folder that does not exist; the home folder is expected then.
    const QString expected = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    EXPECT_EQ(dialogStartFolder(binDir() + "results", binDir()), expected);
    EXPECT_EQ(dialogStartFolder(binDir() + "plots", binDir()), expected);
    EXPECT_FALSE(QFileInfo::exists(path("bin/results")));
    EXPECT_FALSE(QFileInfo::exists(path("bin/plots")));
}

TEST_F(installed, SettingsGoToTheUserFileEvenWhenTheProgramFolderIsWritable) {
    const OwnConfigDir config;
    const QString& userDir = config.path();
    Tmain& w = openInstalled();
    EXPECT_TRUE(w.settingsPerUser());
    EXPECT_EQ(w.settingsPath(), userDir + "/settings.ini");
    w.datapage->method->setCurrentIndex(3);
    // The file is read only after closing, when the changed method must have reached it; index 3
    // is stored as method=3.
    closeWindow();
    EXPECT_FALSE(QFile::exists(path("bin/settings.ini")));
    QFile written(userDir + "/settings.ini");
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("method=3\n"));
}

TEST_F(gui, TheAboutBoxShowsTheProgramVersion) {
    Tmain& w = open();
    const auto* version = w.about->findChild<QLabel*>("VersionLabel");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QString("Version ") + programVersion);
}

}  // namespace
}  // namespace karvo::testing
