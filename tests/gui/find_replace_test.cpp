// Find and replace through the real window, on whichever editor is active.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "app/ufind.h"
#include "tests/gui/GuiFixture.h"

namespace karvo::testing {
namespace {

// Checks finding and replacing at two levels: the first test calls the range search on a bare
// document, the others click the find window's buttons with the main window open. SetUp opens the
// window and keeps a pointer to its find window. A test then fills an editor and the two text
// fields, clicks, and reads back the text, the selection and the messages gathered in services.
// Clicks build on one another, because the selection left by one is where the next search begins,
// and messages pile up until a test clears them.
TEST(find_in_document, IgnoresCaseMatchesInsideWordsAndKeepsToTheRange) {
    QTextDocument document("xx ABC concatenate\nsecond abc");
    struct Case {
        const char* text;
        int start, length, found;
    };
    // The text has 29 characters: ABC takes 3 to 5, concatenate starts at 7, the line break is 18
    // and the last abc takes 26 to 28. A range stops before start + length, so length 5 from 0
    // ends at position 4 and misses the C, while length 6 just takes it in.
    const Case cases[] = {
        {"abc", 0, 29, 3},   // the upper-case one first
        {"cat", 0, 29, 10},  // inside a word
        {"abc", 4, 25, 26},  // from inside the first one: the second
        {"abc", 0, 5, -1},   // the range ends inside the occurrence
        {"abc", 0, 6, 3},    // ... or just after it
        {"abc", 27, 2, -1}, {"dog", 0, 29, -1}, {"", 0, 29, -1},  // an empty text is never found
    };
    for (const Case& c : cases)
        EXPECT_EQ(findInDocument(document, c.text, c.start, c.length), c.found)
            << c.text << " " << c.start;
}

class FindReplaceTest : public GuiTest {
protected:
    Tmain* w = nullptr;
    Tfind* find = nullptr;

    void SetUp() override {
        w = &open();
        find = w->find;
    }
    // Leaving out the replacement empties that field too, so nothing stays there from an earlier
    // call.
    void type(const QString& text, const QString& replacement = {}) {
        find->findt->setText(text);
        find->replt->setText(replacement);
    }
    // The caret is placed after the text is set, because setting the text resets the cursor.
    void setData(const QString& text, int caret) {
        w->datalist->setPlainText(text);
        QTextCursor cursor = w->datalist->textCursor();
        cursor.setPosition(caret);
        w->datalist->setTextCursor(cursor);
    }
    // The anchor goes to the start and the caret to the end, as in a selection made forwards.
    void selectData(int start, int length) {
        QTextCursor cursor = w->datalist->textCursor();
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        w->datalist->setTextCursor(cursor);
    }
    // Gives start and length, not start and end, to match the arguments of selectData.
    std::pair<int, int> dataSelection() const {
        const QTextCursor cursor = w->datalist->textCursor();
        return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
    }
    QString data() const { return w->datalist->toPlainText(); }
};
using find_replace = FindReplaceTest;

TEST_F(find_replace, FindSelectsTheNextOccurrenceWithoutWrappingAround) {
    setData("one Cat, a cat and a CAT", 0);
    type("cat");
    find->findbut->click();
    EXPECT_EQ(dataSelection(), std::make_pair(4, 3));
    // The search goes on from the end of the selection: after 4 to 7 the next match is at 11, then
    // at 21.
    find->findbut->click();
    EXPECT_EQ(dataSelection(), std::make_pair(11, 3));
    find->findbut->click();
    EXPECT_EQ(dataSelection(), std::make_pair(21, 3));
    EXPECT_TRUE(services.messages.isEmpty());
    find->findbut->click();  // at the end: not found, though it occurs earlier
    EXPECT_EQ(services.messages, QStringList{"String not found."});
    EXPECT_EQ(dataSelection(), std::make_pair(21, 3));
}

TEST_F(find_replace, ReplaceReplacesTheNextOccurrenceAndSelectsTheReplacement) {
    setData("cat cat cat", 0);
    selectData(0, 3);  // the selected one itself is not replaced
    type("CAT", "dogs");
    find->repbut->click();
    EXPECT_EQ(data(), "cat dogs cat");
    EXPECT_EQ(dataSelection(), std::make_pair(4, 4));
    // The replacement now fills 4 to 8, so the search resumes at 8 and takes the cat at 9. The
    // first cat stays, since nothing wraps around.
    find->repbut->click();
    EXPECT_EQ(data(), "cat dogs dogs");
    EXPECT_EQ(dataSelection(), std::make_pair(9, 4));
    find->repbut->click();
    EXPECT_EQ(services.messages, QStringList{"String not found."});
    EXPECT_EQ(data(), "cat dogs dogs");
}

TEST_F(find_replace, ReplaceAllDoesNotSearchItsOwnReplacements) {
    // The caret stands after the first letter, yet all three are replaced: without a selection the
    // range is the whole text, not the rest of it.
    setData("aaa", 1);
    type("a", "aa");
    find->repallbut->click();
    // Three letters become two each, so 6 in all. Searching the inserted text again would find a
    // new match each time and never end.
    EXPECT_EQ(data(), "aaaaaa");
    EXPECT_EQ(services.messages, QStringList{"String replaced 3 times."});
    EXPECT_EQ(dataSelection(), std::make_pair(0, 6));  // the whole range, grown

    // One replacement keeps the plural; an empty replacement deletes.
    setData("x-y", 0);
    type("-", "");
    services.messages.clear();
    find->repallbut->click();
    EXPECT_EQ(data(), "xy");
    EXPECT_EQ(services.messages, QStringList{"String replaced 1 times."});
    EXPECT_EQ(dataSelection(), std::make_pair(0, 2));
}

TEST_F(find_replace, ReplaceAllWithASelectionChangesOnlyInsideIt) {
    struct Case {
        const char* from;
        const char* to;
        const char* result;
        int count;
    };
    // "ab ab ab ab" with " ab ab " (positions 2 .. 9) selected.
    const Case cases[] = {
        {"ab", "XYZ", "ab XYZ XYZ ab", 2},  // longer
        {"ab", "Q", "ab Q Q ab", 2},        // shorter
        {"AB", "ab", "ab ab ab ab", 2},     // same length
        {"zz", "y", "ab ab ab ab", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        setData("ab ab ab ab", 0);
        selectData(2, 7);
        type(c.from, c.to);
        services.messages.clear();
        find->repallbut->click();
        EXPECT_EQ(data(), c.result);
        EXPECT_EQ(services.messages,
                  QStringList{c.count ? QString("String replaced %1 times.").arg(c.count)
                                      : QString("String not found.")});
        // The selection must grow or shrink with its contents: two matches of "ab" turned into
        // "XYZ" give 7 + 2 * 1 = 9, into "Q" 7 - 2 = 5, and no match leaves 7.
        const int d = int(qstrlen(c.to)) - int(qstrlen(c.from));
        EXPECT_EQ(dataSelection(), std::make_pair(2, 7 + c.count * d));
    }
}

TEST_F(find_replace, AnEmptyFindTextIsNeverFoundAndReplaceAllEnds) {
    setData("some text", 0);
    // The replacement is not empty, so a match of the empty text would show up as an inserted x.
    type("", "x");
    find->findbut->click();
    find->repbut->click();
    find->repallbut->click();
    EXPECT_EQ(services.messages,
              (QStringList{"String not found.", "String not found.", "String not found."}));
    EXPECT_EQ(data(), "some text");
}

TEST_F(find_replace, TheActiveEditorIsLookedUpAtEveryPress) {
    setData("data line", 0);
    w->results->setPlainText("report line");
    type("LINE", "row");
    // Changing the page is enough to change the target; the find window stays as it is, with the
    // same texts.
    w->pager->setCurrentWidget(w->resultspage);
    find->repbut->click();
    EXPECT_EQ(w->results->toPlainText(), "report row");
    EXPECT_EQ(data(), "data line");
    w->pager->setCurrentWidget(w->datapage);
    find->repallbut->click();
    EXPECT_EQ(data(), "data row");
    EXPECT_EQ(w->results->toPlainText(), "report row");
}

TEST_F(find_replace, TheWindowKeepsItsTextsAndCloseHidesIt) {
    action("AFind")->trigger();
    EXPECT_TRUE(find->isVisible());
    EXPECT_EQ(find->windowTitle(), "Find, Replace");
    EXPECT_TRUE(find->findbut->isDefault());
    type("keep", "these");
    find->ZavBut->click();
    EXPECT_TRUE(find->isHidden());
    action("AFind")->trigger();
    EXPECT_EQ(find->findt->text(), "keep");
    EXPECT_EQ(find->replt->text(), "these");
    EXPECT_TRUE(find->windowFlags() & Qt::WindowStaysOnTopHint);
}

}  // namespace
}  // namespace karvo::testing
