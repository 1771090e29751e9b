// The computing commands off the window's thread: the status bar shows the
// progress, a stop (the "Stop" button or Esc) leaves the report, the plot and
// the results as they were, a run that ends gives what the core gives alone,
// the event loop turns meanwhile, and closing the window stops the command.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "app/ComparePanel.h"
#include "app/LinesView.h"
#include "app/PlotImage.h"
#include "app/QtText.h"
#include "app/ReportRender.h"
#include "app/usettings.h"
#include "core/NumberText.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/PaintGapRecorder.h"
#include "tests/gui/SeasonalSeries.h"

namespace karvo::testing {
namespace {

// Runs the window's long commands on large generated series and acts on them while they are still
// busy. Triggering a command returns only when the command has ended, so the stop, close or key
// press has to come from a timer that fires inside the command's own event processing; whenShown
// sets up that timer and reports what it saw. The tests then compare the window's editor, plot and
// computation state with what was saved before, or with a separate run of the core. Since the
// progress has to appear before anything can be stopped, the series must be long enough for the
// timer to catch it.
QString seasonalSeries(int n) { return QString::fromStdString(seasonalSeriesText(n)); }

/// Holt-Winters with alpha, gamma and delta optimised on `data`.
void holtWinters(Tmain& w, const QString& data) {
    w.datalist->setPlainText(data);
    w.datapage->method->setCurrentIndex(6);
    w.MetOptChange();
    for (QCheckBox* box : {w.datapage->optalfa, w.datapage->optgama, w.datapage->optdelta})
        box->setChecked(true);
    w.MetOptChange();
}

/// Triggers `command` and calls `act` once, on the first status-bar message
/// that starts with `prefix`: that message and whether "Stop" showed then.
QStringList whenShown(Tmain& w, QAction* command, const QString& prefix,
                      const std::function<void()>& act) {
    // Both the result and the mark that `act` has run. It is declared before the timer, so the
    // timer and its callback are gone before the list is.
    QStringList seen;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const QString text = w.statusBar()->currentMessage();
        // The timer keeps ticking after the match, also during any events that `act` itself
        // processes, so a list that is no longer empty ends the callback before `act` could run
        // twice.
        if (!text.startsWith(prefix) || !seen.isEmpty()) return;
        // Message and button are recorded before `act`, which may change both.
        seen << text << (w.commandStop->isVisible() ? "Stop shown" : "Stop hidden");
        act();
    });
    poll.start();
    // The callback can fire only while this call turns the event loop. If the command ends before
    // a matching message is seen, the list stays empty, which is why callers check for two
    // entries.
    command->trigger();
    return seen;
}

// Goes through the same rendering as the window into a throwaway editor, so that a report document
// can be compared with the window's text line by line.
QString renderedText(const ReportDocument& report) {
    QTextEdit editor;
    renderReport(editor, report);
    return editor.toPlainText();
}

/// Text of a rendered report without its line of the date and time.
QString undated(const QString& report) {
    // The date stands on the second line: "A\nB\nC" becomes "A\nC". A text of one line or none
    // comes back unchanged.
    QStringList lines = report.split('\n');
    if (lines.size() > 1) lines.removeAt(1);
    return lines.join('\n');
}

// `name` becomes the end of the test's name, so it may hold only letters, digits and underscores.
// `stop` is a plain function pointer and takes only lambdas without captures.
struct StopCase {
    const char* name;
    void (*stop)(Tmain&);
};
class StopBy : public GuiTest, public ::testing::WithParamInterface<StopCase> {};

// A short run on 240 values sets up the results to be kept; the second, on 100,000 values, is the
// one stopped.
TEST_P(StopBy, ASearchStoppedLeavesTheResultsAsTheyWere) {
    Tmain& w = open();
    w.show();
    // Qt does not trigger a window's shortcuts while the window is inactive, so this must come
    // before a key is sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    holtWinters(w, seasonalSeries(240));
    action("AExec")->trigger();
    ASSERT_TRUE(services.errors.isEmpty());
    const QString report = w.results->toPlainText();
    // QImage compares by content, so the later check asks for the same picture, not for the same
    // object.
    const QImage plot = w.plotpage->grafikus->image();
    const ComputationState before = w.computation().state;  // a copy

    w.datalist->setPlainText(seasonalSeries(100000));
    const QStringList seen = whenShown(w, action("AExec"), "Optimizing: ", [&] { GetParam().stop(w); });
    ASSERT_EQ(seen.size(), 2) << "the search ended before it showed its runs";
    // The count must be grouped by thousands: "950 runs" and "1,234 runs" match, "1234 runs" does
    // not.
    EXPECT_TRUE(QRegularExpression("^Optimizing: \\d{1,3}(,\\d{3})* runs$").match(seen[0]).hasMatch())
        << qPrintable(seen[0]);
    EXPECT_EQ(seen[1], "Stop shown");
    EXPECT_EQ(w.statusBar()->currentMessage(), "Run Computation stopped");
    EXPECT_FALSE(w.commandStop->isVisible());
    // A stop is not a failure, so there is neither an error message nor a beep.
    EXPECT_TRUE(services.errors.isEmpty()) << qPrintable(services.errors.join('\n'));
    EXPECT_EQ(services.beeps, 0);
    EXPECT_EQ(w.results->toPlainText(), report);
    EXPECT_EQ(w.plotpage->grafikus->image(), plot);
    const ComputationState& after = w.computation().state;
    EXPECT_TRUE(after.resultsValid);
    // The length of the first series. 100,000 here would mean that the stopped run had written
    // into the results shown.
    EXPECT_EQ(after.obsCount, 240);
    EXPECT_EQ(after.runCount, before.runCount);
    EXPECT_EQ(after.alpha, before.alpha);
    EXPECT_EQ(after.levels, before.levels);

    // The results commands go on from the results as they were.
    action("APlot")->trigger();
    EXPECT_EQ(w.plotpage->grafikus->image(), plot);
    // The next command has cleared the "stopped" message.
    EXPECT_TRUE(w.statusBar()->currentMessage().isEmpty());
}

// The generator names the tests by case, so they end in "/button" and "/escape".
INSTANTIATE_TEST_SUITE_P(
    Stop, StopBy,
    ::testing::Values(StopCase{"button",
                               [](Tmain& w) { QTest::mouseClick(w.commandStop, Qt::LeftButton); }},
                      StopCase{"escape", [](Tmain& w) { QTest::keyClick(&w, Qt::Key_Escape); }}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// Here the search has ended and the writing of the report is interrupted, a later stage with its
// own progress text.
TEST_F(gui, AReportStoppedWhileItsRowsAreWrittenLeavesTheOldOne) {
    Tmain& w = open();
    w.datalist->setPlainText(seasonalSeries(300000));
    action("AExec")->trigger();
    ASSERT_TRUE(services.errors.isEmpty());
    const QString report = w.results->toPlainText();

    // Ticked only after the run, so `report` above was made with the setting as the window opened
    // with it.
    w.settings->writes->setChecked(true);
    const QStringList seen =
        whenShown(w, action("AResults"), "Writing results: ", [&] { w.commandStop->click(); });
    ASSERT_EQ(seen.size(), 2) << "the report was written before it showed its rows";
    EXPECT_TRUE(
        QRegularExpression("^Writing results: \\d{1,3}(,\\d{3})* rows$").match(seen[0]).hasMatch())
        << qPrintable(seen[0]);
    EXPECT_EQ(w.statusBar()->currentMessage(), "Write out Results stopped");
    EXPECT_EQ(w.results->toPlainText(), report);
    // The editor's text and the report document in the computation are separate, and a stop must
    // leave both as they were.
    EXPECT_EQ(undated(renderedText(w.computation().results)), undated(report));
    EXPECT_TRUE(services.errors.isEmpty());
}

// The window keeps no document of a report its long view shows: the view
// alone gives it back, and a stopped command leaves it as it was.
TEST_F(gui, ALongReportStoppedWhileItsRowsAreWrittenLeavesTheOldOneAsSaved) {
    Tmain& w = open();
    // With the limit at zero this report goes to the long view; it has to be set before the run
    // that writes the report.
    w.longReportParagraphs = 0;
    w.datalist->setPlainText(seasonalSeries(300000));
    action("AExec")->trigger();
    ASSERT_TRUE(services.errors.isEmpty());
    ASSERT_NE(w.shownReportView(), nullptr);
    EXPECT_TRUE(w.computation().results.paragraphs.empty());
    const QString report = w.shownReportView()->lines()->text();
    // The answers are queued before the trigger because the dialogs ask for them while the command
    // runs.
    auto saved = [&](const QString& name) {
        services.saveAnswers.push_back(path(name));
        services.confirmAnswers.push_back(true);
        action("ASaveresults")->trigger();
        return readFile(name);
    };
    const QByteArray rtf = saved("before.rtf");
    // Guards the comparison at the end, which two empty files would pass as well.
    ASSERT_TRUE(rtf.startsWith("{\\rtf1"));

    w.settings->writes->setChecked(true);
    whenShown(w, action("AResults"), "Writing results: ", [&] { w.commandStop->click(); });
    EXPECT_EQ(w.statusBar()->currentMessage(), "Write out Results stopped");
    ASSERT_NE(w.shownReportView(), nullptr);
    EXPECT_EQ(w.shownReportView()->lines()->text(), report);
    EXPECT_EQ(saved("after.rtf"), rtf);
    EXPECT_TRUE(services.errors.isEmpty());
}

TEST_F(gui, TheEventLoopTurnsWhileASearchRunsAndTheRunEndsAsTheCoreAlone) {
    Tmain& w = open();
    w.show();
    // A run before, of another method on a longer series: a new run owes it nothing.
    w.datalist->setPlainText(seasonalSeries(40000));
    w.datapage->method->setCurrentIndex(4);
    w.MetOptChange();
    action("AExec")->trigger();
    ASSERT_TRUE(services.errors.isEmpty()) << qPrintable(services.errors.join('\n'));

    const QString data = seasonalSeries(30000);
    holtWinters(w, data);
    // Read after the method and its boxes are set and before the run, so that the core alone gets
    // the same settings as the window.
    const Controls controls = w.currentControls();
    std::unique_ptr<PaintGapRecorder> recorder = std::make_unique<PaintGapRecorder>(w.statusBar());
    QCoreApplication::processEvents();
    // Ticks from before the command are subtracted, so only those during it count.
    const int ticksBefore = recorder->ticks();
    action("AExec")->trigger();
    const int ticks = recorder->ticks() - ticksBefore, paints = recorder->paints();
    // Removes the event filter while the status bar still exists and stops the extra paints.
    recorder.reset();
    ASSERT_TRUE(services.errors.isEmpty()) << qPrintable(services.errors.join('\n'));
    // One tick would prove little: a timer held up by a blocked loop can still deliver a single
    // overdue one.
    EXPECT_GT(ticks, 1);
    EXPECT_GT(paints, 1);
    EXPECT_TRUE(w.statusBar()->currentMessage().isEmpty());

    Computation alone;
    prepareComputation(alone, controls);
    PipelineHost host;
    ASSERT_TRUE(alone.Execute(controls, coreText(data), host, nullptr));
    const ComputationState& shown = w.computation().state;
    // Equal to the last bit, without a tolerance: the search in the window must take the same
    // steps as the core's.
    EXPECT_EQ(shown.runCount, alone.state.runCount);
    EXPECT_EQ(shown.alpha, alone.state.alpha);
    EXPECT_EQ(shown.gamma, alone.state.gamma);
    EXPECT_EQ(shown.delta, alone.state.delta);
    EXPECT_EQ(undated(w.results->toPlainText()), undated(renderedText(alone.results)));
    EXPECT_EQ(shown.levels, alone.state.levels);
    EXPECT_EQ(shown.seasonStates, alone.state.seasonStates);
}

TEST_F(gui, ClosingTheWindowStopsTheCommandAndKeepsTheSettings) {
    Tmain& w = open();
    w.show();
    holtWinters(w, seasonalSeries(100000));
    // The window is closed from inside its own running command. The object lives on until the
    // reset below, so its state can still be read after the command returns.
    const QStringList seen = whenShown(w, action("AExec"), "Optimizing: ", [&] { w.close(); });
    ASSERT_EQ(seen.size(), 2);
    EXPECT_FALSE(w.computing());
    EXPECT_FALSE(w.computation().state.resultsValid);
    EXPECT_TRUE(w.results->toPlainText().isEmpty());
    EXPECT_TRUE(QFile::exists(w.settingsPath()));
    // Destroyed here and not at the end of the fixture, so that errors raised on the way are seen
    // by the next check.
    window.reset();
    EXPECT_TRUE(services.errors.isEmpty());
}

TEST_F(gui, WithAComparisonRunningTooEachEscStopsOneOfTheTwo) {
    Tmain& w = open();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    holtWinters(w, seasonalSeries(100000));
    auto* panel = w.findChild<ComparePanel*>("comparePanel");
    // Set up before the comparison starts, so that its end cannot be missed.
    QSignalSpy compared(panel, &ComparePanel::finished);
    action("ACompare")->trigger();
    ASSERT_TRUE(panel->running());
    // Which of the two the first Esc stops is left open; after both, neither may go on.
    const QStringList seen = whenShown(w, action("AExec"), "Optimizing: ", [&] {
        QTest::keyClick(&w, Qt::Key_Escape);
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(w.statusBar()->currentMessage(), "Run Computation stopped");
    // The comparison may already have ended while the other command was running. wait() sees only
    // signals still to come, so the count is checked first.
    ASSERT_TRUE(compared.count() > 0 || compared.wait(60000));
    EXPECT_TRUE(panel->comparison().cancelled);
}

}  // namespace
}  // namespace karvo::testing
