// A data file of many lines loads into the view that lays out only the lines
// it shows: F9 reads what it shows, Find finds what the editor finds, and the
// first edit puts the text into the editor and makes the edit there.

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include "app/LinesView.h"
#include "app/QtText.h"
#include "app/ShownLines.h"
#include "app/ufind.h"
#include "tests/gui/GuiFixture.h"

namespace karvo::testing {
namespace {

// Windows line ends, a UTF-8 mark, a no-break space, a comment line.
const QByteArray file =
    "\xEF\xBB\xBF"
    "1\t10\r\n2\t12\r\n/ note\xC2\xA0here\r\n3\t11\r\n4.5\t13\r\n"
    "5\t12.5\r\n6\t14\r\n7.25\t13.5\r\n8\t15\r\n9\t14\r\n10\t16\r\n";

class LongDataTest : public GuiTest {
protected:
    Tmain* w = nullptr;

    /// Loads the file through the editor (above `linesAbove` lines: the view).
    void load(std::size_t linesAbove) {
        if (!w) w = &open();
        w->longDataLines = linesAbove;
        writeFile("data.txt", file);
        services.openAnswers.push_back(path("data.txt"));
        action("ALoaddata")->trigger();
        ASSERT_TRUE(services.errors.isEmpty()) << qPrintable(services.errors.join('\n'));
    }
    QString report() {
        action("AExec")->trigger();
        return w->results->toPlainText().section('\n', 2);  // after the dated line
    }
    QString panels() const {
        return w->infoPanels[0]->text() + w->infoPanels[1]->text() + w->infoPanels[2]->text();
    }
};
using long_data = LongDataTest;

TEST_F(long_data, TheViewShowsAndF9ReadsWhatTheEditorWould) {
    load(SIZE_MAX);
    ASSERT_EQ(w->shownDataView(), nullptr);
    const QString editorText = w->datalist->toPlainText();
    const std::string editorData = *w->dataText();
    const QString editorReport = report();

    load(0);
    LinesView* view = w->shownDataView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(w->datalist->document()->isEmpty());
    QString shown = view->lines()->text();
    EXPECT_EQ(shown.replace(QChar::Nbsp, ' '), editorText);
    EXPECT_EQ(*w->dataText(), editorData);
    EXPECT_EQ(report(), editorReport);
    EXPECT_EQ(view->font(), w->datalist->font());
    w->datalist->setFont(QFont("DejaVu Sans Mono", 14));  // as the font dialog sets it
    EXPECT_EQ(view->font(), w->datalist->font());

    // Text put into the editor replaces the file's.
    w->datalist->setPlainText("1\t1\n2\t2\n");
    EXPECT_EQ(w->shownDataView(), nullptr);
    EXPECT_EQ(*w->dataText(), "1\t1\n2\t2\n");
}

TEST_F(long_data, FindAndTheStatusBarAreTheEditors) {
    load(SIZE_MAX);
    w->computation().state.activeEditor = Editor::data;
    w->find->findt->setText("1");
    std::vector<std::pair<qsizetype, qsizetype>> editorFinds, viewFinds;
    QStringList editorPanels, viewPanels;
    for (int press = 0; press < 6; ++press) {
        w->find->findbut->click();
        const QTextCursor cursor = w->datalist->textCursor();
        editorFinds.emplace_back(cursor.selectionStart(), cursor.selectionEnd());
        editorPanels << panels();
    }
    load(0);
    LinesView& view = *w->shownDataView();
    EXPECT_EQ(w->activeEditorWidget(), &view);
    for (int press = 0; press < 6; ++press) {
        w->find->findbut->click();
        viewFinds.emplace_back(view.selectionStart(), view.selectionEnd());
        viewPanels << panels();
    }
    EXPECT_EQ(viewFinds, editorFinds);
    EXPECT_EQ(viewPanels, editorPanels);
    EXPECT_TRUE(services.messages.isEmpty());

    view.setFocus();
    action("ASelall")->trigger();
    action("ACopy")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), view.lines()->text());
    EXPECT_NE(w->shownDataView(), nullptr);  // copying is no edit
}

TEST_F(long_data, TheFirstEditGoesIntoTheEditorAtTheCaret) {
    load(0);
    w->show();
    LinesView& view = *w->shownDataView();
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_End);
    const std::size_t line = view.lines()->paragraphAt(view.caret());
    QTest::keyClicks(&view, "5");  // "2\t12" becomes "2\t125"
    EXPECT_EQ(w->shownDataView(), nullptr);
    EXPECT_EQ(w->focusWidget(),
              w->datalist);  // the window's, whether or not a loading note took it meanwhile
    EXPECT_EQ(w->datalist->document()->findBlockByNumber(int(line)).text(), "2\t125");
    EXPECT_EQ(*w->dataText(), coreText(w->datalist->toPlainText()));
    EXPECT_TRUE(report().contains("Number of observations\t10\n"));
    w->datalist->undo();
    EXPECT_EQ(w->datalist->document()->findBlockByNumber(int(line)).text(), "2\t12");

    // Replace on the view: the text goes into the editor, the replacing is done there.
    load(0);
    w->computation().state.activeEditor = Editor::data;
    w->find->findt->setText("note");
    w->find->replt->setText("comment");
    w->find->repallbut->click();
    EXPECT_EQ(w->shownDataView(), nullptr);
    EXPECT_TRUE(w->datalist->toPlainText().contains("/ comment here\n"));
    EXPECT_EQ(services.messages, QStringList{"String replaced 1 times."});
}

}  // namespace
}  // namespace karvo::testing
