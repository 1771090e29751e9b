// Compare Methods in the window: the command's places, the table on the
// Results page, "Use this method", and Esc while it runs.

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <cmath>

#include "app/ComparePanel.h"
#include "tests/gui/GuiFixture.h"

namespace karvo::testing {
namespace {

/// A trend at uneven times: a trend method wins.
QString trendSeries(int n) {
    QString text;
    double t = 0;
    for (int i = 0; i < n; ++i) {
        // The step lies between 0.4 and 1.6, so the times always rise. For i = 0 it is 1.0, which
        // gives the row "1\t7".
        t += 0.4 + 1.2 * (0.5 + 0.5 * std::sin(3.7 * i));
        text +=
            QString("%1\t%2\n").arg(t, 0, 'g', 17).arg(5 + 2 * t + 0.6 * std::sin(1.9 * i), 0, 'g', 17);
    }
    return text;
}

// Turns the event loop until the comparison ends, for at most 60 seconds. It has to follow the
// start, since a panel that is not running yet counts as finished.
bool waitFinished(ComparePanel* panel) {
    return QTest::qWaitFor([&] { return !panel->running(); }, 60000);
}

// The place in the owner's list of actions, or -1 if the name is not there. Separators are actions
// too, so places one apart mean that nothing stands between the two.
int indexOf(QWidget* owner, const char* name) {
    const QList<QAction*> actions = owner->actions();
    for (qsizetype i = 0; i < actions.size(); ++i)
        if (actions[i]->objectName() == name) return static_cast<int>(i);
    return -1;
}

TEST_F(gui, CompareMethodsSitsBesideRunComputation) {
    Tmain& w = open();
    QAction* compare = action("ACompare");
    ASSERT_NE(compare, nullptr);
    EXPECT_EQ(compare->text(), "Compare Methods");
    EXPECT_EQ(compare->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F9));
    EXPECT_EQ(indexOf(w.tulbar1, "ACompare"), indexOf(w.tulbar1, "AExec") + 1);
    // The menu is found by the text it shows; without a match the pointer stays null and the check
    // below ends the test before it is used.
    QMenu* actionMenu = nullptr;
    for (QAction* menu : w.menuBar()->actions())
        if (menu->text() == "Action") actionMenu = menu->menu();
    ASSERT_NE(actionMenu, nullptr);
    EXPECT_EQ(indexOf(actionMenu, "ACompare"), indexOf(actionMenu, "AExec") + 1);
}

TEST_F(gui, CompareFillsTheTableAndUseThisMethodRunsTheBest) {
    Tmain& w = open();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.datalist->setPlainText(trendSeries(80));
    auto* panel = widget<ComparePanel>("comparePanel");
    // The first number is the horizon. A short one leaves forecasts to check in 80 rows, so the
    // error column gets a value.
    widget<QLineEdit>("compareBacktest")->setText("6,3");
    action("ACompare")->trigger();
    EXPECT_TRUE(panel->running());  // the window's thread is free meanwhile
    ASSERT_TRUE(waitFinished(panel));
    EXPECT_EQ(w.pager->currentWidget(), w.resultspage);
    auto* table = widget<QTableWidget>("compareTable");
    // One row for each method compared; the rows do not move when the best is found, so `best` is
    // also a row of the table.
    ASSERT_EQ(table->rowCount(), 9);
    const int best = panel->comparison().best;
    ASSERT_GE(best, 2);  // neither simple smoothing nor ARIMA(0, 1, 1)
    EXPECT_EQ(table->item(best, 0)->text(), "*");
    EXPECT_EQ(table->item(0, 1)->text(), "Simple exponential smoothing");
    EXPECT_NE(table->item(best, 8)->text(), "-");  // its backtest error
    EXPECT_TRUE(widget<QLabel>("compareStatus")->text().startsWith("Best by AICc: "));

    // The item in the method box, which need not equal the table's row.
    const int method = panel->comparison().rows[std::size_t(best)].methodItem;
    // The click returns only when the run has ended, so the results can be checked without a wait.
    widget<QPushButton>("compareUse")->click();
    EXPECT_EQ(w.datapage->method->currentIndex(), method);
    EXPECT_TRUE(w.computation().state.resultsValid);
    EXPECT_TRUE(
        w.results->toPlainText().contains("Method\t" + w.datapage->method->currentText() + "\n"));
    EXPECT_TRUE(w.results->toPlainText().contains("(optimized)"));
    EXPECT_TRUE(services.errors.isEmpty()) << qPrintable(services.errors.join('\n'));
}

// With four observations and two for the start, the method in row 7 cannot run. It must keep its
// row and give its reason there, while the comparison goes on to its end.
TEST_F(gui, CompareListsStoppedMethodsWithTheirMessage) {
    Tmain& w = open();
    w.datalist->setPlainText("1\t10\n2\t12\n3\t11\n4\t13\n");
    w.datapage->UseAll->setChecked(false);
    // setChecked() does not emit clicked(), so the handler is called by hand.
    w.UseAllClick();
    w.datapage->initcount->setText("2");
    auto* panel = widget<ComparePanel>("comparePanel");
    panel->compare();
    ASSERT_TRUE(waitFinished(panel));
    auto* table = widget<QTableWidget>("compareTable");
    ASSERT_EQ(table->rowCount(), 9);
    EXPECT_EQ(table->item(7, 2)->text(), "stopped: Must use at least 3 observations for inicialization");
    // A method that stops is a result in the table, not an error message.
    EXPECT_TRUE(services.errors.isEmpty());
}

TEST_F(gui, ABacktestThatCheckedNothingIsShownAsAWarning) {
    Tmain& w = open();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.datalist->setPlainText(trendSeries(30));
    auto* panel = widget<ComparePanel>("comparePanel");
    auto* warning = widget<QLabel>("compareWarning");
    auto* backtest = widget<QLineEdit>("compareBacktest");
    // A horizon of 500 reaches far past the 30 rows, so there is no observed value to check a
    // forecast against.
    backtest->setText("500");
    panel->compare();
    ASSERT_TRUE(waitFinished(panel));
    ASSERT_TRUE(panel->comparison().ok);
    BacktestPlan plan;
    // The same horizon as typed above, so that the core builds the very text the label should
    // show.
    plan.horizon = 500;
    std::string expected = emptyBacktestWarning(panel->comparison(), plan);
    // rfind from position 0 can match only at the start, so this tests for a prefix.
    ASSERT_EQ(expected.rfind("warning: the backtest checked no forecast: ", 0), 0u) << expected;
    // The core's text starts in lower case; the window shows "Warning: ...".
    expected[0] = 'W';
    // A label is visible only if its window is, so the test has to show the window first.
    EXPECT_TRUE(warning->isVisible());
    EXPECT_EQ(warning->text().toStdString(), expected);

    // A backtest that checks forecasts, or none at all, clears it.
    for (const char* text : {"6,3", ""}) {
        backtest->setText(text);
        panel->compare();
        ASSERT_TRUE(waitFinished(panel));
        EXPECT_FALSE(warning->isVisible()) << text;
    }
}

TEST_F(gui, TheRankingColumnsStayInViewInTheDefaultWindow) {
    Tmain& w = open();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The checks below depend on the width, so a changed default size should fail here, where the
    // cause is plain.
    ASSERT_EQ(w.size(), QSize(520, 470));
    w.datalist->setPlainText(trendSeries(60));
    widget<QLineEdit>("compareBacktest")->setText("6,3");
    auto* panel = widget<ComparePanel>("comparePanel");
    panel->compare();
    ASSERT_TRUE(waitFinished(panel));
    auto* table = widget<QTableWidget>("compareTable");
    const int best = panel->comparison().best;
    ASSERT_GE(best, 0);
    // The whole cell must lie inside the viewport; one cut off at the edge does not count as in
    // view.
    auto inView = [&](int row, int column) {
        return table->viewport()->rect().contains(table->visualRect(table->model()->index(row, column)));
    };
    for (int column : {0, 1, 7, 8}) EXPECT_TRUE(inView(best, column)) << column;
    EXPECT_TRUE(table->isColumnHidden(2));  // the constants, in the method's tool tip
    // The tool tip is put together from the name, the constants and the number of runs. The hidden
    // column still holds its items, so its text can be read here.
    EXPECT_EQ(table->item(0, 1)->toolTip(), "Simple exponential smoothing\n" +
                                                table->item(0, 2)->text() + ", " +
                                                table->item(0, 3)->text() + " runs");

    // With room enough every column is there, no name cut short.
    w.resize(1400, 900);
    // Lets the table take in the new size before its columns are measured.
    QApplication::processEvents();
    for (int column = 0; column < table->columnCount(); ++column) {
        EXPECT_FALSE(table->isColumnHidden(column)) << column;
        // At full width the columns also stand in their own order, whatever the narrow layout did.
        EXPECT_EQ(table->horizontalHeader()->visualIndex(column), column);
    }
    // Measured in the table's own font, so the check does not depend on the fonts installed.
    EXPECT_GT(table->columnWidth(1),
              table->fontMetrics().horizontalAdvance("Irregulary observed ARIMA(0, 1, 1)"));
}

TEST_F(gui, EscCancelsARunningComparison) {
    Tmain& w = open();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Long enough that the comparison is still running when Esc arrives.
    w.datalist->setPlainText(trendSeries(20000));
    widget<QLineEdit>("compareBacktest")->setText("50,20");
    auto* panel = widget<ComparePanel>("comparePanel");
    // Starts it by its shortcut, which needs the active window. The key press returns while the
    // comparison goes on in the background.
    QTest::keyClick(&w, Qt::Key_F9, Qt::ControlModifier);
    ASSERT_TRUE(panel->running());
    QTest::keyClick(&w, Qt::Key_Escape);
    ASSERT_TRUE(waitFinished(panel));
    EXPECT_TRUE(panel->comparison().cancelled);
    // No method is named as best, even if some had been finished before the stop.
    EXPECT_EQ(panel->comparison().best, -1);
    EXPECT_EQ(widget<QLabel>("compareStatus")->text(), "Cancelled");
    // The command can be started again.
    EXPECT_TRUE(action("ACompare")->isEnabled());
}

}  // namespace
}  // namespace karvo::testing
