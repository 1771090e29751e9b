// settings.ini through the real window: the first start, a round trip of the
// choices through close and start, a file written by hand, a file that
// cannot be written, and a per-user file that exists taking precedence.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include "core/NumberText.h"
#include "tests/gui/GuiFixture.h"

namespace karvo::testing {
namespace {

/// "0,2" shown with the system's separator, as start shows it.
QString systemNumber(const char* withComma) {
    // Expected numbers are written with a comma, and each comma is swapped for the system's
    // separator: "0,2" becomes "0.2" where that is a point and stays "0,2" where it is a comma.
    // Comparing with a fixed literal would make the tests depend on the locale of the machine.
    QString text = withComma;
    return text.replace(',', QChar(systemDecimalSeparator()));
}

// Nothing is written to settings.ini before open(), so each value below is what the window falls
// back on when no stored choice exists.
TEST_F(gui, FirstStartShowsTheDefaults) {
    Tmain& w = open();
    EXPECT_EQ(w.datapage->method->currentText(), "Simple exponential smoothing");
    EXPECT_EQ(w.datapage->criterion->currentText(), "Minimal MSE");
    EXPECT_EQ(w.datapage->alfat->text(), systemNumber("0,2"));
    EXPECT_EQ(w.datapage->gamat->text(), systemNumber("0,2"));
    EXPECT_EQ(w.datapage->dampt->text(), "1");
    EXPECT_EQ(w.datapage->deltat->text(), systemNumber("0,2"));
    EXPECT_EQ(w.datapage->periodt->currentText(), "12");
    EXPECT_TRUE(w.datapage->UseInd->isChecked());
    EXPECT_TRUE(w.datapage->UseAdit->isChecked());
    EXPECT_EQ(w.datapage->HarmNum->value(), 1);
    for (QCheckBox* box :
         {w.datapage->optalfa, w.datapage->optgama, w.datapage->optdamp, w.datapage->optdelta})
        EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(w.datapage->transformation->currentText(), "None");
    EXPECT_EQ(w.datapage->initcount->text(), "5");
    EXPECT_TRUE(w.datapage->UseAll->isChecked());
    // The count box shows its 5 but stays disabled as long as UseAll is ticked; the round trip
    // below unticks UseAll and expects the box to be enabled.
    EXPECT_FALSE(w.datapage->initcount->isEnabled());
    EXPECT_EQ(w.datapage->horizt->text(), "10");
    EXPECT_EQ(w.datapage->stept->text(), "1");
    EXPECT_EQ(w.datapage->percents->currentText(), "95%");
    EXPECT_EQ(w.geometry(), QRect(120, 50, 520, 470));
    // isHidden() tells whether a bar itself was hidden. isVisible() would not do here, since it is
    // also false for each child of a window that is not on screen.
    EXPECT_FALSE(w.tulbar1->isHidden());
    EXPECT_FALSE(w.tulbar3->isHidden());
    EXPECT_FALSE(w.statusBar()->isHidden());
    EXPECT_EQ(w.pager->currentWidget(), w.datapage);
    EXPECT_EQ(w.computation().state.resultDigits, 6);
    // Without a per-user file the settings belong to the file in the test's own directory; the
    // last test of this group covers the other case.
    EXPECT_EQ(w.settingsPath(), path("settings.ini"));
}

// Values such as period 7 against 12, horizon "abc" against 10 and three harmonics against one
// differ from the first-start defaults, so a field lost on the way to the file or back would
// return as its default and fail.
TEST_F(gui, EveryChoiceSurvivesCloseAndStart) {
    Tmain& w = open();
    w.datapage->method->setCurrentIndex(6);
    w.datapage->criterion->setCurrentIndex(2);
    // Alpha is typed with a comma and gamma with a point. The file must keep each as typed,
    // whatever the system's separator is; only the display after the next start adapts it.
    w.datapage->alfat->setText("0,35");
    w.datapage->gamat->setText("0.1");
    w.datapage->deltat->setText("x?");  // stored exactly as typed, rejected only by a run
    // The period goes in through the edit line of the combo box, so it need not be one of the
    // listed entries.
    w.datapage->periodt->setEditText("7");
    w.datapage->UseHarm->setChecked(true);
    w.datapage->HarmNum->setValue(3);
    w.datapage->UseMult->setChecked(true);
    w.datapage->optalfa->setChecked(true);
    w.datapage->optdelta->setChecked(true);
    w.datapage->transformation->setCurrentIndex(2);
    w.datapage->UseAll->setChecked(false);
    w.datapage->initcount->setText("8");
    w.datapage->horizt->setText("abc");
    w.datapage->stept->setText("0,5");
    w.datapage->percents->setCurrentIndex(1);
    w.plottul->trigger();  // hide the plot tool bar
    w.setGeometry(200, 150, 640, 520);
    // The choices are written on closing, so the file can be read only after this call.
    closeWindow();

    const QByteArray ini = readFile("settings.ini");
    // Each entry is searched for together with its line end; without it, "confidence_level=1"
    // would also be found in a line that reads "confidence_level=10".
    for (const char* line : {"method=6",
                             "criterion=2",
                             "alpha_value=0,35",
                             "gamma_value=0.1",
                             "delta_value=x?",
                             "period_length=7",
                             "use_harmonics=1",
                             "num_harmonics=3",
                             "use_multipl_seasonality=1",
                             "optim_alpha=1",
                             "optim_delta=1",
                             "transformation=2",
                             "use_all_for_initialization=0",
                             "initial_count=8",
                             "horizon=abc",
                             "step=0,5",
                             "confidence_level=1",
                             "plot_toolbar=0",
                             "main_toolbar=1",
                             "left=200",
                             "top=150",
                             "width=640",
                             "height=520"})
        EXPECT_TRUE(ini.contains(QByteArray(line) + '\n')) << line;

    // The first window is closed by now, so the checks from here on go through the new reference,
    // whose values can only have come from the file.
    Tmain& again = open();
    EXPECT_EQ(again.datapage->method->currentIndex(), 6);
    EXPECT_EQ(again.datapage->criterion->currentIndex(), 2);
    // A stored number is shown with the system's separator, so "0,35" may come back as "0.35",
    // while the "x?" checked next is no number and must return unchanged.
    EXPECT_EQ(again.datapage->alfat->text(), systemNumber("0,35"));
    EXPECT_EQ(again.datapage->deltat->text(), "x?");
    EXPECT_EQ(again.datapage->periodt->currentText(), "7");
    EXPECT_TRUE(again.datapage->UseHarm->isChecked());
    EXPECT_EQ(again.datapage->HarmNum->value(), 3);
    // Restoring must also bring back the enabled states that follow from the choices: here the
    // harmonics box, below the initial count, which is open because UseAll came back unticked.
    EXPECT_TRUE(again.datapage->HarmNum->isEnabled());
    EXPECT_TRUE(again.datapage->UseMult->isChecked());
    EXPECT_TRUE(again.datapage->optalfa->isChecked());
    EXPECT_TRUE(again.datapage->optdelta->isChecked());
    EXPECT_FALSE(again.datapage->optgama->isChecked());
    EXPECT_EQ(again.datapage->transformation->currentIndex(), 2);
    EXPECT_FALSE(again.datapage->UseAll->isChecked());
    EXPECT_TRUE(again.datapage->initcount->isEnabled());
    EXPECT_EQ(again.datapage->initcount->text(), "8");
    EXPECT_EQ(again.datapage->horizt->text(), "abc");
    EXPECT_EQ(again.datapage->stept->text(), systemNumber("0,5"));
    EXPECT_EQ(again.datapage->percents->currentIndex(), 1);
    // The bar and its menu item have to agree after a start; a hidden bar with a ticked item would
    // make the next trigger do the opposite of what the menu shows.
    EXPECT_TRUE(again.tulbar3->isHidden());
    EXPECT_FALSE(again.plottul->isChecked());
    EXPECT_FALSE(again.tulbar1->isHidden());
    EXPECT_EQ(again.geometry(), QRect(200, 150, 640, 520));
    // The list index and the method code are different numberings: the entry at index 6 has code
    // 4.
    EXPECT_EQ(again.computation().state.methodCode, 4);
}

TEST_F(gui, ReadsAFileWrittenByHand) {
    // The file is incomplete on purpose of the checks below: it mixes both decimal separators,
    // gives a width without a height, a font without an italic key, and a word where the number of
    // harmonics belongs. Each key has to be taken or replaced by its default on its own, without
    // spoiling its neighbours.
    writeFile("settings.ini",
              "[method_specification]\n"
              "method=4\n"
              "alpha_value=0.3\n"
              "damp_value=0,9\n"
              "optim_gamma=1\n"
              "num_harmonics=lots\n"
              "\n"
              "[main_window]\n"
              "width=700\n"
              "[settings]\n"
              "digits=9\n"
              "[data_font]\n"
              "name=DejaVu Sans Mono\n"
              "size=12\n"
              "bold=1\n");
    Tmain& w = open();
    EXPECT_EQ(w.datapage->method->currentText(), "Holt method");
    EXPECT_EQ(w.datapage->alfat->text(), systemNumber("0,3"));
    EXPECT_EQ(w.datapage->dampt->text(), systemNumber("0,9"));
    EXPECT_TRUE(w.datapage->optgama->isChecked());
    // The stored optim_gamma=1 must act like a click on the box: the gamma value is locked because
    // the run will search for it, and the criterion for that search becomes available.
    EXPECT_FALSE(w.datapage->gamat->isEnabled());
    EXPECT_TRUE(w.datapage->criterion->isEnabled());
    EXPECT_EQ(w.datapage->HarmNum->value(), 1);  // not a number: the default
    EXPECT_EQ(w.width(), 700);
    // Only the width is in the file, so the height is the 470 of a first start.
    EXPECT_EQ(w.height(), 470);
    EXPECT_EQ(w.computation().state.resultDigits, 9);
    const QFont font = w.datalist->font();
    EXPECT_EQ(font.family(), "DejaVu Sans Mono");
    EXPECT_EQ(font.pointSize(), 12);
    EXPECT_TRUE(font.bold());
    EXPECT_FALSE(font.italic());
}

// Closing has to update the existing file and not build a new one from the window's own keys. The
// header and its entry are searched for as one piece, so the entry must also remain directly under
// its own section.
TEST_F(gui, KeysOfOtherProgramsStayInTheFile) {
    writeFile("settings.ini", "[elsewhere]\nkeep=this text\n");
    open();
    closeWindow();
    EXPECT_TRUE(readFile("settings.ini").contains("[elsewhere]\nkeep=this text\n"));
}

// If the maximized size were stored as width and height, the next start would have no smaller size
// to return to. Hence the file holds the flag and the 600 x 480 from before side by side.
TEST_F(gui, ClosingMaximizedStoresTheRestoredSize) {
    Tmain& w = open();
    w.setGeometry(150, 100, 600, 480);
    w.show();
    w.setWindowState(Qt::WindowMaximized);
    // The window system applies a state change with a delay. The macro keeps processing events
    // until the state arrives or its time limit passes; closing at once could still store the
    // normal state.
    QTRY_VERIFY(w.isMaximized());
    closeWindow();
    const QByteArray ini = readFile("settings.ini");
    EXPECT_TRUE(ini.contains("maximized=1\n"));
    EXPECT_TRUE(ini.contains("width=600\n"));
    EXPECT_TRUE(ini.contains("height=480\n"));

    Tmain& again = open();
    again.show();
    QTRY_VERIFY(again.isMaximized());
    // geometry() would give the maximized rectangle here; normalGeometry() is the one the window
    // goes back to when restored.
    EXPECT_EQ(again.normalGeometry().size(), QSize(600, 480));
}

TEST_F(gui, ASettingsFileThatCannotBeWrittenIsReported) {
    // The window is opened before the directory is made, so the start meets no obstacle and the
    // one error expected below belongs to the save on closing.
    open();
    // A directory where the file should be: no rename can replace it.
    ASSERT_TRUE(QDir(programDir.path()).mkdir("settings.ini"));
    closeWindow();
    // This has to stop the test when it fails, because the next check reads the first element of
    // the list.
    ASSERT_EQ(services.errors.size(), 1);
    EXPECT_TRUE(
        services.errors[0].startsWith("The settings could not be saved in \"" + path("settings.ini")));
}

TEST_F(gui, AnExistingUserFileIsReadAndWrittenRatherThanTheOneBesideTheProgram) {
    // The configuration directory is set up before open(), since the window decides at its start
    // which of the two files it uses.
    const OwnConfigDir config;
    const QString& userDir = config.path();
    ASSERT_TRUE(QDir().mkpath(userDir));
    const QString userFile = userDir + "/settings.ini";
    {
        // The inner block ends the life of the QFile, which closes it and puts the text on disk
        // before the window reads it.
        QFile file(userFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[method_specification]\nmethod=4\n");
    }
    // The two files disagree, 4 for the user and 2 beside the program, so the index shown after
    // the start tells which one was read.
    writeFile("settings.ini", "[method_specification]\nmethod=2\n");
    Tmain& w = open();
    EXPECT_EQ(w.datapage->method->currentIndex(), 4);
    EXPECT_TRUE(w.settingsPerUser());
    EXPECT_EQ(w.settingsPath(), userFile);
    // A third value separates reading from writing: after closing, 5 must stand in the user's file
    // while the other still says 2.
    w.datapage->method->setCurrentIndex(5);
    closeWindow();
    QFile written(userFile);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("method=5\n"));
    EXPECT_TRUE(readFile("settings.ini").contains("method=2\n"));
}

}  // namespace
}  // namespace karvo::testing
