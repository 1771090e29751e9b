// File > Recent Files: the last eight data files loaded, newest first, kept
// in settings.ini; an entry whose file is gone is removed with a message.

#include <QMenu>
#include <QPlainTextEdit>

#include "tests/gui/GuiFixture.h"

namespace karvo::testing {
namespace {

// Follows the recent files from loading through the menu to the [recent_files] section and back
// after a restart. load() queues a path as the answer of the open dialog and triggers the command,
// so the list is built by the same route as in use. captions() reads the menu afresh on each call,
// because loading or choosing an entry reorders it; it goes through the window pointer, so open()
// must come first.
class RecentFilesTest : public GuiTest {
protected:
    QStringList captions() const {
        QStringList texts;
        for (QAction* entry : window->recentMenu->actions()) texts << entry->text();
        return texts;
    }
    void load(const QString& name) {
        services.openAnswers.push_back(path(name));
        action("ALoaddata")->trigger();
    }
};
using recent_files = RecentFilesTest;

TEST_F(recent_files, TheLastEightLoadedFilesNewestFirstSurviveARestart) {
    Tmain& w = open();
    EXPECT_FALSE(w.recentMenu->menuAction()->isEnabled());  // nothing loaded yet
    for (int i = 1; i <= 9; ++i) writeFile(QString("s%1.txt").arg(i), QByteArray::number(i) + "\n");
    writeFile("a&b.txt", "amp\n");
    // Nine loads for eight places: s1 drops out here, leaving s9 down to s2.
    for (int i = 1; i <= 9; ++i) load(QString("s%1.txt").arg(i));
    load("s4.txt");  // again: moves to the top, listed once
    load("a&b.txt");
    // Loading s4 again moves it up without losing another entry; a&b.txt then pushes out s2. The
    // ampersand is doubled because a single one marks the shortcut key in a menu text, as in "&1".
    const QStringList expected{"&1 " + path("a&&b.txt"), "&2 " + path("s4.txt"), "&3 " + path("s9.txt"),
                               "&4 " + path("s8.txt"),   "&5 " + path("s7.txt"), "&6 " + path("s6.txt"),
                               "&7 " + path("s5.txt"),   "&8 " + path("s3.txt")};
    EXPECT_EQ(captions(), expected);
    EXPECT_TRUE(w.recentMenu->menuAction()->isEnabled());

    // Choosing an entry loads its file.
    w.recentMenu->actions()[2]->trigger();
    // The file's content, its own number, proves that the third entry opened s9.
    EXPECT_EQ(w.datalist->toPlainText(), "9\n");
    EXPECT_TRUE(captions()[0].endsWith("s9.txt"));
    closeWindow();

    const QByteArray ini = readFile("settings.ini");
    // The file holds the plain path with one ampersand; the doubling belongs to the caption alone.
    EXPECT_TRUE(ini.contains("[recent_files]\nfile1=" + path("s9.txt").toUtf8() +
                             "\nfile2=" + path("a&b.txt").toUtf8() + "\n"))
        << ini.constData();
    open();
    EXPECT_TRUE(captions()[0].endsWith("s9.txt"));
    EXPECT_EQ(captions().size(), 8);
    EXPECT_TRUE(services.errors.isEmpty()) << qPrintable(services.errors.join('\n'));
}

TEST_F(recent_files, AnEntryWhoseFileIsGoneIsRemovedWithAMessage) {
    writeFile("kept.txt", "1\n");
    // gone.txt is listed but not created, so the entry is found dead when it is chosen and not at
    // startup, where both captions still appear.
    writeFile("settings.ini", "[recent_files]\nfile1=" + path("gone.txt").toUtf8() +
                                  "\nfile2=" + path("kept.txt").toUtf8() + "\n");
    Tmain& w = open();
    w.datalist->setPlainText("unchanged");
    ASSERT_EQ(captions().size(), 2);
    w.recentMenu->actions()[0]->trigger();
    EXPECT_EQ(services.errors, QStringList{"Error. File \"" + path("gone.txt") +
                                           "\" does not exist. It is removed from Recent Files."});
    EXPECT_EQ(w.datalist->toPlainText(), "unchanged");
    EXPECT_EQ(captions(), QStringList{"&1 " + path("kept.txt")});
    closeWindow();
    const QByteArray ini = readFile("settings.ini");
    // The freed place is written out empty, so no old second entry remains in the file.
    EXPECT_TRUE(ini.contains("file1=" + path("kept.txt").toUtf8() + "\nfile2=\n")) << ini.constData();
    EXPECT_FALSE(ini.contains("gone.txt"));
}

}  // namespace
}  // namespace karvo::testing
