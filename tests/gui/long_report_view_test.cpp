// The view of long reports, which lays out only what it shows: on a report
// small enough for both, it shows, finds, copies and saves what the report
// editor does.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

#include "app/LinesView.h"
#include "app/ReportLines.h"
#include "app/ufind.h"
#include "app/usettings.h"
#include "tests/gui/GuiFixture.h"

namespace karvo::testing {
namespace {

// Shows one report first in the report editor and then in the view for long reports, and compares
// the saved bytes, the text, the finds, the clipboard and the status panels. report() has to come
// first, since it opens the window and runs the computation on these rows. What the editor gives
// must be recorded before showLong(), which leaves the editor empty. saved() and finds() work
// through the real actions and buttons, with answers and messages passing through services.
const char* const series =
    "1\t10\n2\t12\n3\t11\n4.5\t13\n5\t12.5\n6\t14\n7.25\t13.5\n8\t15\n9\t14\n10\t16\n11\t15.5\n";

class LongReportTest : public GuiTest {
protected:
    // Null until report() has opened the window; the other helpers use it without a check.
    Tmain* w = nullptr;

    /// The report of F9 with the historical rows, and paragraphs the report
    /// writer does not make but a report may hold: neighbouring runs of one
    /// look, empty runs, no size, a colour with its top byte set, no runs.
    ReportDocument report() {
        w = &open();
        w->settings->writes->setChecked(true);
        w->datalist->setPlainText(series);
        action("AExec")->trigger();
        EXPECT_TRUE(services.errors.isEmpty()) << qPrintable(services.errors.join('\n'));
        // A copy, so the paragraphs added below do not get into the computation's own results.
        ReportDocument made = w->computation().results;
        ReportParagraph odd;
        odd.tabStops = {33.3333, 71};
        // The first and third runs differ in size alone, 10 against 0, with an empty run between
        // them. The last colour equals the first in its lower three bytes and differs only in the
        // top one, so both ways of showing the report must treat that byte alike.
        odd.runs = {{"same\t", false, false, 10, 0x112233},
                    {"", true, false, 12, 0},
                    {"look", false, false, 0, 0x112233},
                    {" then", false, true, 10, 0xFF112233}};
        made.paragraphs.push_back(odd);
        made.paragraphs.push_back(ReportParagraph{});
        made.paragraphs.push_back(ReportParagraph{{{"", false, false, 16, 0}}, {}});
        return made;
    }

    // A limit of 0 paragraphs makes this report count as long. The ASSERT leaves only this helper,
    // not the test that called it.
    void showLong(const ReportDocument& shown) {
        w->longReportParagraphs = 0;
        w->renderResults(shown);
        ASSERT_NE(w->shownReportView(), nullptr);
    }

    // Both answers are queued before the action, which asks for them while it runs. The callers
    // change nothing but the name, whose ending is .rtf or .txt.
    QByteArray saved(const QString& name) {
        services.saveAnswers.push_back(path(name));
        services.confirmAnswers.push_back(true);
        action("ASaveresults")->trigger();
        return readFile(name);
    }

    /// Each selection Find makes from the start, up to "String not found.".
    std::vector<std::pair<qsizetype, qsizetype>> finds(
        const QString& text, const std::function<std::pair<qsizetype, qsizetype>()>& selection) {
        w->find->findt->setText(text);
        std::vector<std::pair<qsizetype, qsizetype>> found;
        services.messages.clear();
        // The limit of 100 ends the loop if Find never reports failure, for instance by wrapping
        // around; the check after the loop then fails, as there is no message.
        for (int press = 0; press < 100 && services.messages.isEmpty(); ++press) {
            w->find->findbut->click();
            // The press that brings the message adds no entry, since the selection is still that
            // of the previous match.
            if (services.messages.isEmpty()) found.push_back(selection());
        }
        EXPECT_EQ(services.messages, QStringList{"String not found."});
        return found;
    }
};
using long_report = LongReportTest;

TEST_F(long_report, SavesTheBytesTheEditorShowingItSaves) {
    const ReportDocument shown = report();
    w->renderResults(shown);
    ASSERT_EQ(w->shownReportView(), nullptr);
    const QByteArray rtf = saved("editor.rtf"), text = saved("editor.txt");
    // Makes sure there is real content, so that two empty files cannot pass as equal.
    ASSERT_TRUE(rtf.startsWith("{\\rtf1"));
    showLong(shown);
    EXPECT_TRUE(w->results->document()->isEmpty());
    EXPECT_EQ(saved("view.rtf"), rtf);
    EXPECT_EQ(saved("view.txt"), text);
    EXPECT_TRUE(services.errors.isEmpty());
}

TEST_F(long_report, AReportTakenWholeGivesWhatItsCopyGives) {
    const ReportDocument shown = report();
    const ReportLines copied(shown);
    // Moving needs a document of its own, because shown is const and is still the source of the
    // copied one.
    ReportDocument given = shown;
    const ReportLines taken(std::move(given));
    EXPECT_TRUE(given.paragraphs.empty());
    ASSERT_EQ(taken.paragraphCount(), copied.paragraphCount());
    EXPECT_EQ(taken.text(), copied.text());
    // Comparing the RTF also covers looks and tab stops, which the plain text cannot show.
    EXPECT_EQ(toRtf(taken.document(0)), toRtf(copied.document(0)));
}

TEST_F(long_report, ShowsFindsAndCopiesWhatTheEditorDoes) {
    const ReportDocument shown = report();
    w->renderResults(shown);
    const QString editorText = w->results->toPlainText();
    // Find works on the active editor, so this is set rather than left to whatever the run made
    // active.
    w->computation().state.activeEditor = Editor::results;
    auto editorSelection = [&] {
        const QTextCursor cursor = w->results->textCursor();
        return std::make_pair(qsizetype(cursor.selectionStart()), qsizetype(cursor.selectionEnd()));
    };
    const auto editorFinds = finds("Forecast", editorSelection);
    // At least three matches, so that the comparison with the view covers moving on from one to
    // the next.
    ASSERT_GE(editorFinds.size(), 3u);
    // Read after the last find, so the panels describe that selection; the view is read at the
    // same point.
    const QString editorPanels =
        w->infoPanels[0]->text() + w->infoPanels[1]->text() + w->infoPanels[2]->text();

    showLong(shown);
    LinesView& view = *w->shownReportView();
    EXPECT_EQ(view.lines()->text(), editorText);
    EXPECT_EQ(w->activeEditorWidget(), &view);
    auto viewSelection = [&] { return std::make_pair(view.selectionStart(), view.selectionEnd()); };
    EXPECT_EQ(finds("Forecast", viewSelection), editorFinds);
    EXPECT_EQ(w->infoPanels[0]->text() + w->infoPanels[1]->text() + w->infoPanels[2]->text(),
              editorPanels);

    // The view scrolled to the last one found shows its paragraph.
    const std::size_t last = view.lines()->paragraphAt(editorFinds.back().first);
    EXPECT_LE(view.firstShown(), last);

    view.setFocus();
    action("ASelall")->trigger();
    action("ACopy")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), editorText);

    // Read-only: Replace says so and changes nothing.
    w->find->replt->setText("x");
    // finds() ends with "String not found." in the list, which would spoil the count of one.
    services.messages.clear();
    w->find->repallbut->click();
    EXPECT_EQ(services.messages.size(), 1);
    EXPECT_EQ(view.lines()->text(), editorText);
}

TEST_F(long_report, KeysAndTheMouseMoveTheCaretAndTheSelection) {
    showLong(report());
    LinesView& view = *w->shownReportView();
    w->show();
    view.setFocus();
    const ShownLines& lines = *view.lines();
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_End, Qt::ShiftModifier);
    // Down goes to the start of paragraph 1 and Shift+End extends to its end, so the selection is
    // exactly that paragraph, without its line break.
    EXPECT_EQ(view.selectedText(), lines.paragraphText(1));
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view.caret(), lines.length());
    // The first shown paragraph plus one page must reach the count, which means the end of the
    // report is in sight.
    EXPECT_GE(view.firstShown() + std::size_t(view.verticalScrollBar()->pageStep()),
              lines.paragraphCount());
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(view.caret(), 0);
    EXPECT_EQ(view.firstShown(), 0u);

    // A press at the left of the second line puts the caret at its start.
    view.viewport()->repaint();
    const int lineHeight = view.fontMetrics().lineSpacing();
    // One and a half line heights lead to the middle of the second line: with a spacing of 16, y
    // is 4 + 24 + 4 = 32.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(1, 4 + lineHeight * 3 / 2 + 4));
    EXPECT_EQ(view.caret(), lines.paragraphStart(1));
}

TEST_F(long_report, AShortReportAfterALongOneIsBackInTheEditor) {
    const ReportDocument shown = report();
    showLong(shown);
    // Above this report's paragraph count, so the same report now counts as short.
    w->longReportParagraphs = 20000;
    w->renderResults(shown);
    EXPECT_EQ(w->shownReportView(), nullptr);
    EXPECT_TRUE(w->reportView->isHidden());
    EXPECT_FALSE(w->results->document()->isEmpty());
    // Either editor may be the active one here, so the expected widget follows the state. The
    // casts give both branches one pointer type.
    EXPECT_EQ(w->activeEditorWidget(), w->computation().state.activeEditor == Editor::data
                                           ? static_cast<QWidget*>(w->datalist)
                                           : static_cast<QWidget*>(w->results));
}

}  // namespace
}  // namespace karvo::testing
