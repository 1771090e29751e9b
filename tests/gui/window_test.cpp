// The window as a frame: status-bar position, bars and the page control's
// layout, the edit commands on the focused control, enabled states of the
// method controls.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <ostream>
#include <string>

#include "app/ProgramIdentity.h"
#include "core/Lists.h"
#include "tests/gui/GuiFixture.h"

namespace karvo::testing {
namespace {

TEST(program_identity, NoDisplayNameIsSetSoCaptionsStayTheProgramsOwn) {
    // With a display name set, Qt appends " — KARVO" to every caption.
    identifyProgram();
    // Qt returns the application name as display name when none was set. Changing the name to
    // "probe" therefore shows up in the display name only if identifyProgram() left that unset.
    QCoreApplication::setApplicationName("probe");
    const QString displayed = QGuiApplication::applicationDisplayName();
    // The real name is put back before anything is checked, so later tests in the same process
    // find it whatever the outcome.
    QCoreApplication::setApplicationName("KARVO");
    EXPECT_EQ(displayed, "probe");
    EXPECT_EQ(QGuiApplication::desktopFileName(), "karvo");
}

TEST_F(gui, StatusBarFollowsTheCaretOfTheDataEditor) {
    Tmain& w = open();
    EXPECT_EQ(w.windowTitle(), " KARVO");
    EXPECT_EQ(w.infoPanels[3]->text(), " 0 s");
    w.datalist->setPlainText(" a\n bb\n ccc\n d\n e\n f\n g\n h\n i\n j");
    QTextCursor caret = w.datalist->textCursor();
    // The first two lines take 2 and 3 characters plus a line end each, so the third starts at
    // position 7 and its four characters end at 11.
    caret.setPosition(11);  // end of the third line " ccc"
    w.datalist->setTextCursor(caret);
    EXPECT_EQ(w.infoPanels[0]->text(), " row 3 / 10");
    // Columns count from 1 and include the place behind the last character: offset 4 in a line of
    // four characters is column 5 of 5.
    EXPECT_EQ(w.infoPanels[1]->text(), " col 5 / 5");
    // The total includes line ends: 23 characters in ten lines and 9 line ends make 32.
    EXPECT_EQ(w.infoPanels[2]->text(), " char 11 / 32");
    EXPECT_EQ(w.infoPanels[0]->width(), 100);
    EXPECT_EQ(w.infoPanels[1]->width(), 70);
    EXPECT_EQ(w.infoPanels[2]->width(), 120);
}

TEST_F(gui, StatusBarFollowsTheReportOnTheResultsPage) {
    Tmain& w = open();
    w.datalist->setPlainText("1\n2");
    w.results->setPlainText(" first\n second line");
    w.pager->setCurrentWidget(w.resultspage);
    EXPECT_EQ(w.activeEditorWidget(), w.results);
    QTextCursor caret = w.results->textCursor();
    caret.setPosition(10);
    w.results->setTextCursor(caret);
    EXPECT_EQ(w.infoPanels[0]->text(), " row 2 / 2");
    // " first" and its line end take 7 positions, so position 10 is offset 3 in the second line,
    // column 4. That line has 12 characters and thus 13 columns.
    EXPECT_EQ(w.infoPanels[1]->text(), " col 4 / 13");
    EXPECT_EQ(w.infoPanels[2]->text(), " char 10 / 19");

    // The plot page shows the plot's size instead; back on the data page the
    // panels follow the data editor again.
    w.pager->setCurrentWidget(w.plotpage);
    EXPECT_TRUE(w.infoPanels[0]->text().startsWith(" width "));
    EXPECT_TRUE(w.infoPanels[1]->text().startsWith(" height "));
    w.pager->setCurrentWidget(w.datapage);
    EXPECT_EQ(w.activeEditorWidget(), w.datalist);
    // Both texts have two lines, so the total says nothing here. Row 1 is the sign that the panel
    // left the report, whose caret stands in row 2.
    EXPECT_EQ(w.infoPanels[0]->text(), " row 1 / 2");
}

TEST_F(gui, HidingBarsRelaysThePageControl) {
    Tmain& w = open();
    w.show();
    // Heights and positions are dependable only once the window is laid out and on screen, so the
    // starting values are taken after this wait.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // A function and not a value, because the top edge is measured again after each change of the
    // bars.
    auto top = [&] { return w.pager->mapTo(&w, QPoint(0, 0)).y(); };
    const int top0 = top(), height0 = w.pager->height(), bar = w.tulbar1->height();
    ASSERT_GT(bar, 0);

    w.hlavtul->trigger();
    EXPECT_TRUE(w.tulbar1->isHidden());
    EXPECT_FALSE(w.hlavtul->isChecked());
    // The page control takes over exactly the room of the hidden bar: its top rises by the bar's
    // height and it grows by the same amount, so its lower edge stays where it was.
    EXPECT_EQ(top(), top0 - bar);
    EXPECT_EQ(w.pager->height(), height0 + bar);

    w.plottul->trigger();
    w.infoshow->trigger();
    // With both tool bars and the status bar gone, the page control fills the window below the
    // menu bar, except for one pixel between them.
    EXPECT_EQ(top(), w.menuBar()->height() + 1);
    EXPECT_EQ(w.pager->height(), w.height() - w.menuBar()->height() - 1);

    // Showing all bars again must give the exact starting values; any pixel lost in a hide and
    // show pair would appear here.
    w.hlavtul->trigger();
    w.plottul->trigger();
    w.infoshow->trigger();
    EXPECT_EQ(top(), top0);
    EXPECT_EQ(w.pager->height(), height0);
}

TEST_F(gui, EditCommandsActOnTheFocusedEditBox) {
    Tmain& w = open();
    w.show();
    // Qt gives a widget the keyboard focus only in an active window, and the edit commands look
    // for the focused control.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.datalist->setPlainText("data text");
    w.datapage->alfat->setText("0.45");
    w.datapage->alfat->setFocus();
    action("ASelall")->trigger();
    EXPECT_EQ(w.datapage->alfat->selectedText(), "0.45");
    action("ACopy")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "0.45");

    w.datapage->horizt->setFocus();
    w.datapage->horizt->selectAll();
    action("APaste")->trigger();
    EXPECT_EQ(w.datapage->horizt->text(), "0.45");
    // The paste replaced the whole selection in one step, so a single undo brings back the 10 that
    // the box had from the start.
    action("AUndo")->trigger();
    EXPECT_EQ(w.datapage->horizt->text(), "10");

    // A list is no edit control: nothing happens.
    QApplication::clipboard()->setText("unchanged");
    // With the focus on the method list, neither command may fall back on the box used before or
    // on the data editor; the clipboard and the data text must both stay as they were.
    w.datapage->method->setFocus();
    action("ACopy")->trigger();
    action("ACut")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "unchanged");
    EXPECT_EQ(w.datalist->toPlainText(), "data text");
}

TEST_F(gui, CtrlCInTheAlphaBoxCopiesFromTheBox) {
    Tmain& w = open();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.datalist->setPlainText("not this");
    // The data editor is fully selected as a decoy: should the shortcut reach it and not the alpha
    // box, the clipboard would hold "not this".
    w.datalist->selectAll();
    w.datapage->alfat->setText("0.7");
    w.datapage->alfat->setFocus();
    w.datapage->alfat->selectAll();
    // A real key press and not a triggered action, so the way through Qt's shortcut handling is
    // tested as well.
    QTest::keyClick(w.datapage->alfat, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "0.7");
}

/// Enabled rows of the data page for each method list index.
struct MethodRow {
    // `index` is the place in the list and `code` the number expected in the computation's state;
    // the two differ in most rows, for example index 4 with code 2.
    int index;
    std::uint8_t code;
    bool gamma, damping, delta, seasonality;
};

// GoogleTest finds this overload through the namespace of the type and names the row in a failure;
// otherwise it would print the raw bytes of the struct.
void PrintTo(const MethodRow& row, std::ostream* out) { *out << "list index " << row.index; }

class MethodStatesTest : public GuiTest, public ::testing::WithParamInterface<MethodRow> {};
using method_states = MethodStatesTest;

TEST_P(method_states, ChoosingTheMethodEnablesItsControls) {
    Tmain& w = open();
    const MethodRow row = GetParam();
    // A combo box reports a change only when the index really changes. Index 0 is already chosen
    // at the start, so another entry is selected first to make the second call take effect.
    w.datapage->method->setCurrentIndex(row.index == 0 ? 1 : 0);
    w.datapage->method->setCurrentIndex(row.index);
    EXPECT_EQ(w.computation().state.methodCode, row.code);
    EXPECT_TRUE(w.datapage->alfat->isEnabled());
    EXPECT_TRUE(w.datapage->optalfa->isEnabled());
    for (QWidget* control :
         std::initializer_list<QWidget*>{w.datapage->gamat, w.datapage->optgama, w.datapage->LabGama})
        EXPECT_EQ(control->isEnabled(), row.gamma) << qPrintable(control->objectName());
    for (QWidget* control :
         std::initializer_list<QWidget*>{w.datapage->dampt, w.datapage->optdamp, w.datapage->LabDamp})
        EXPECT_EQ(control->isEnabled(), row.damping) << qPrintable(control->objectName());
    for (QWidget* control :
         std::initializer_list<QWidget*>{w.datapage->deltat, w.datapage->optdelta, w.datapage->LabDelta})
        EXPECT_EQ(control->isEnabled(), row.delta) << qPrintable(control->objectName());
    // The harmonics box follows the method here even though UseInd is ticked at the start. It is
    // narrowed only when one of the seasonality choices is clicked, which a later test covers.
    for (QWidget* control : std::initializer_list<QWidget*>{
             w.datapage->periodt, w.datapage->PerLab, w.datapage->UseInd, w.datapage->UseHarm,
             w.datapage->UseAdit, w.datapage->UseMult, w.datapage->HarmNum})
        EXPECT_EQ(control->isEnabled(), row.seasonality) << qPrintable(control->objectName());
    // No optimize box is ticked in this test, so the criterion has nothing to steer and is greyed
    // for each method.
    EXPECT_FALSE(w.datapage->criterion->isEnabled());
    EXPECT_EQ(w.datapage->criterion->palette().color(QPalette::Text), QColor(0x80, 0x80, 0x80));
}

// Index 6 is the one row with delta and seasonality, and it has no damping; indices 0, 4 and 5
// have gamma and damping; the rest use alpha alone. A change to the method list has to be carried
// over to this table.
INSTANTIATE_TEST_SUITE_P(AllMethods, method_states,
                         ::testing::Values(MethodRow{0, 0, true, true, false, false},
                                           MethodRow{1, 1, false, false, false, false},
                                           MethodRow{2, 5, false, false, false, false},
                                           MethodRow{3, 7, false, false, false, false},
                                           MethodRow{4, 2, true, true, false, false},
                                           MethodRow{5, 3, true, true, false, false},
                                           MethodRow{6, 4, true, false, true, true},
                                           MethodRow{7, 6, false, false, false, false},
                                           MethodRow{8, 8, false, false, false, false}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in such
                             // names, hence "ListIndex6" and not the method's caption.
                             return "ListIndex" + std::to_string(info.param.index);
                         });

TEST_F(gui, OptimizeBoxesDisableTheirValueAndEnableTheCriterion) {
    Tmain& w = open();
    // click() does nothing on a disabled box, so a method that has gamma and damping must be
    // chosen before their boxes are clicked.
    w.datapage->method->setCurrentIndex(4);  // Holt method
    w.datapage->optgama->click();
    EXPECT_FALSE(w.datapage->gamat->isEnabled());
    EXPECT_TRUE(w.datapage->criterion->isEnabled());
    EXPECT_TRUE(w.datapage->LabCrit->isEnabled());
    EXPECT_EQ(w.datapage->criterion->palette().color(QPalette::Text), QColor(Qt::black));
    w.datapage->optgama->click();
    EXPECT_TRUE(w.datapage->gamat->isEnabled());
    EXPECT_FALSE(w.datapage->criterion->isEnabled());

    // A ticked box of a constant the method lacks does not count, and counts
    // again for a method that has it.
    w.datapage->optdamp->click();
    w.datapage->method->setCurrentIndex(6);  // Holt-Winters: no damping
    // The tick outlives the change of method while its box is disabled. Whoever decides on the
    // criterion must therefore ask for ticked and enabled, not for ticked alone.
    EXPECT_TRUE(w.datapage->optdamp->isChecked());
    EXPECT_FALSE(w.datapage->optdamp->isEnabled());
    EXPECT_FALSE(w.datapage->criterion->isEnabled());
    // The method at index 0 has damping again, so the old tick counts without another click: the
    // criterion opens and the damping value stays locked.
    w.datapage->method->setCurrentIndex(0);
    EXPECT_TRUE(w.datapage->criterion->isEnabled());
    EXPECT_FALSE(w.datapage->dampt->isEnabled());
}

TEST_F(gui, SeasonalityChoicesNarrowTheHarmonicsBox) {
    Tmain& w = open();
    // The seasonality choices are enabled for this method only; with another one the clicks below
    // would be ignored.
    w.datapage->method->setCurrentIndex(6);
    w.datapage->UseHarm->click();
    EXPECT_TRUE(w.datapage->HarmNum->isEnabled());
    w.datapage->UseInd->click();
    EXPECT_FALSE(w.datapage->HarmNum->isEnabled());
    // UseAll is ticked at the start, so the first click unticks it and opens the count box, and
    // the second closes it again.
    w.datapage->UseAll->click();
    EXPECT_TRUE(w.datapage->initcount->isEnabled());
    w.datapage->UseAll->click();
    EXPECT_FALSE(w.datapage->initcount->isEnabled());
}

TEST_F(gui, CommandsCarryTheirCaptionsShortcutsAndHints) {
    open();
    struct Command {
        const char* name;
        const char* caption;
        QKeySequence shortcut;
    };
    // An empty shortcut is compared like the others, so a command listed with {} fails if it gains
    // a key.
    const Command commands[] = {
        {"ALoaddata", "Load Data...", {}},
        {"ASaveresults", "Save Results...", {}},
        {"AClose", "Close", QKeySequence(Qt::ALT | Qt::Key_F4)},
        {"ASelall", "Sellect All", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {"AFind", "Find, Replace...", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {"AExec", "Run Computation", QKeySequence(Qt::Key_F9)},
        {"AAbout", "About KARVO...", {}},
    };
    for (const Command& c : commands) {
        QAction* a = action(c.name);
        ASSERT_NE(a, nullptr) << c.name;
        EXPECT_EQ(a->text(), c.caption);
        // Left to itself, Qt derives the tool tip from the caption and drops the dots, turning
        // "Load Data..." into "Load Data"; equality here requires a tip that was set explicitly.
        EXPECT_EQ(a->toolTip(), c.caption);
        EXPECT_EQ(a->shortcut(), c.shortcut) << c.name;
    }
    EXPECT_FALSE(action("MoveSel")->isEnabled());
    EXPECT_TRUE(action("horizontal")->isChecked());
    EXPECT_FALSE(action("CombPlot")->isChecked());
}

}  // namespace
}  // namespace karvo::testing
