// Load Data, Save Results, User Manual and the about box's links, through
// the real window and scripted dialogs.

#include <sys/stat.h>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cctype>
#include <new>
#include <ostream>
#include <string>

#include "app/DataDocument.h"
#include "app/DialogFolders.h"
#include "app/QtText.h"
#include "app/uabout.h"
#include "report/ReportDocument.h"
#include "tests/gui/GuiFixture.h"

namespace karvo::testing {
namespace {

// Drives the file commands by scripted answers: a test queues what the dialogs should return,
// triggers the action, then reads the requests, errors and opened addresses that the services
// recorded. A dialog with no answer left counts as cancelled. Failures that are hard to bring
// about with real files, such as a read that never ends or one that runs out of memory, go
// straight to loadDataDocument with a reader of the test's own. The save tests share this small
// report, which has bold text, tab stops and an empty paragraph.
ReportDocument sampleReport() {
    ReportDocument report;
    auto add = [&](std::string text, bool bold, int size, std::vector<double> stops) {
        ReportParagraph paragraph;
        // One run a paragraph, so the style covers all of it. The empty paragraph has a run as
        // well, which carries its size.
        paragraph.runs.push_back(TextRun{std::move(text), bold, false, size, 0});
        paragraph.tabStops = std::move(stops);
        report.paragraphs.push_back(std::move(paragraph));
    };
    add("FORECASTING AND SMOOTHING RESULTS", true, 14, {270, 320});
    add("Method\tSimple exponential smoothing", false, 10, {270, 320});
    add("", false, 20, {30, 100, 180});
    add("\ttime\tforecast", true, 10, {30, 100, 180});
    add("11\t11\t4.5", false, 10, {30, 100, 180});
    return report;
}

TEST_F(gui, LoadDataReplacesTheTextAndPutsTheCaretAtTheStart) {
    Tmain& w = open();
    // The first dialog starts in the data folder only if that exists, so it is made before the
    // command.
    QDir(programDir.path()).mkdir("data");
    QDir(programDir.path()).mkdir("series");
    writeFile("series/a.txt", "1\t10\n2\t11\n3\t12.5\n");
    w.datalist->setPlainText("old text\nold");
    // The caret is moved away from the start, or its position after the load would prove nothing.
    w.datalist->moveCursor(QTextCursor::End);
    services.openAnswers.push_back(path("series/a.txt"));
    action("ALoaddata")->trigger();
    EXPECT_EQ(w.datalist->toPlainText(), "1\t10\n2\t11\n3\t12.5\n");
    EXPECT_EQ(w.datalist->textCursor().position(), 0);
    // Ends the test if no dialog was opened, before the list is indexed.
    ASSERT_EQ(services.openRequests.size(), 1);
    EXPECT_EQ(services.openRequests[0].directory, path("data"));
    EXPECT_EQ(services.openRequests[0].defaultSuffix, "txt");
    EXPECT_TRUE(services.errors.isEmpty());

    // The next dialog starts where the file was found.
    action("ALoaddata")->trigger();  // cancelled
    EXPECT_EQ(services.openRequests[1].directory, path("series"));
    // A cancelled dialog leaves the text alone.
    EXPECT_EQ(w.datalist->toPlainText(), "1\t10\n2\t11\n3\t12.5\n");
}

TEST_F(gui, ALargeFileLoadsWhileTheWindowKeepsHandlingEvents) {
    Tmain& w = open();
    w.show();
    QByteArray big;
    for (int i = 1; i <= 300'000; ++i)
        big += QByteArray::number(i) + "\t" + QByteArray::number(i % 97) + "\n";
    writeFile("big.txt", big);
    // A QPointer turns null when its object is deleted, so it can tell later whether the replaced
    // document is gone.
    QPointer<QTextDocument> first = w.datalist->document();
    // Set before the load, because the loaded document replaces the editor's own and has to take
    // over its font.
    QFont font("DejaVu Sans Mono", 11);
    w.datalist->setFont(font);

    // The window's thread goes on with its timers (and painting) meanwhile.
    int ticks = 0;
    QTimer ticker;
    // Ticks can come only while the load turns the event loop; a load that blocked the window's
    // thread would leave the count at zero.
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(1);
    services.openAnswers.push_back(path("big.txt"));
    action("ALoaddata")->trigger();
    ticker.stop();
    EXPECT_GT(ticks, 0);
    // The line end after the last of the 300,000 rows opens one more, empty block.
    EXPECT_EQ(w.datalist->document()->blockCount(), 300'001);
    EXPECT_EQ(w.datalist->toPlainText().toUtf8(), big);
    EXPECT_EQ(w.datalist->textCursor().position(), 0);
    // Qt objects belong to a thread and get their events there, so the editor's document must
    // belong to the window's.
    EXPECT_EQ(w.datalist->document()->thread(), w.thread());
    EXPECT_EQ(w.datalist->document()->defaultFont().family(), font.family());
    EXPECT_FALSE(first);  // the editor deleted its own first document

    // Loading over it: the large document goes away (deleted on a worker).
    QPointer<QTextDocument> large = w.datalist->document();
    writeFile("small.txt", "1\n2\n");
    services.openAnswers.push_back(path("small.txt"));
    action("ALoaddata")->trigger();
    EXPECT_EQ(w.datalist->toPlainText(), "1\n2\n");
    // The deletion ends in its own time on another thread, so this is retried instead of checked
    // once.
    QTRY_VERIFY(large.isNull());
    // The editor works as before: typing, undo, and the status bar.
    w.datalist->moveCursor(QTextCursor::End);
    w.datalist->insertPlainText("3");
    // "1\n2\n" has three rows, the last one empty, and the typed "3" goes into that one.
    EXPECT_EQ(w.infoPanels[0]->text(), " row 3 / 3");
    // The undo takes back the typing only; the load itself is not a step that can be undone.
    w.datalist->undo();
    EXPECT_EQ(w.datalist->toPlainText(), "1\n2\n");
    EXPECT_TRUE(services.errors.isEmpty());
}

// Reading the pipe or /dev/zero would never come to an end, so the kind of file has to be checked
// before the reading starts.
TEST_F(gui, LoadDataRefusesWhatIsNotARegularFileAtOnce) {
    // A named pipe without a writer used to block the window for good.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    // The name ends in .txt to show that the kind of file decides, not its suffix.
    ASSERT_TRUE(QDir(programDir.path()).mkdir("folder.txt"));
    // `shown` is the name without its folder, as the message gives it.
    const struct {
        QString file, shown, reason;
    } cases[] = {
        {path("pipe"), "pipe", "it is not a regular file"},
        {"/dev/zero", "zero", "it is not a regular file"},
        {path("folder.txt"), "folder.txt", "it is a folder, not a file"},
    };
    Tmain& w = open();
    for (const auto& c : cases) {
        w.datalist->setPlainText("kept");
        // The whole list is compared below, so messages from the case before must be gone.
        services.errors.clear();
        services.openAnswers.push_back(c.file);
        action("ALoaddata")->trigger();
        EXPECT_EQ(services.errors,
                  QStringList{"Error. File \"" + c.shown + "\" cannot be read: " + c.reason + "."});
        EXPECT_EQ(w.datalist->toPlainText(), "kept");
    }
}

TEST_F(gui, TheLoadingNoteCancelsALoadThatDoesNotEnd) {
    Tmain& w = open();
    w.show();
    // A reader that only ever ends by being cancelled.
    std::atomic<bool> readerSawCancel{false};
    // A reader has to look at the cancel flag itself; this one does so about every 5 ms and
    // returns false without giving a reason.
    const FileReader endless = [&](const QString&, const std::atomic<bool>& cancelled, QByteArray&,
                                   QString&) {
        while (!cancelled) QThread::msleep(5);
        readerSawCancel = true;
        return false;
    };
    bool seen = false;
    QTimer cancelLater;
    // loadDataDocument does not return while the reader is running, so the click has to come from
    // a timer inside its wait.
    QObject::connect(&cancelLater, &QTimer::timeout, [&] {
        auto* note = w.findChild<QProgressDialog*>("loading");
        // The note need not be there at the first ticks; the timer looks again every 50 ms.
        if (!note || !note->isVisible()) return;
        seen = true;
        QPushButton* cancel = note->findChild<QPushButton*>();
        // Leaves only this callback, not the test.
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), "Cancel");
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    cancelLater.start(50);
    const LoadedDocument loaded = loadDataDocument(path("any.txt"), w.datalist->font(), &w, endless);
    cancelLater.stop();
    EXPECT_TRUE(seen);              // the note showed ...
    EXPECT_TRUE(loaded.cancelled);  // ... and its Cancel ended the wait
    EXPECT_EQ(loaded.document, nullptr);
    // An empty reason tells a cancelled load from a failed one, so no error is shown for it.
    EXPECT_TRUE(loaded.reason.isEmpty());
    // The load returns without waiting for its reader, so the flag may be set a little later. The
    // wait also keeps the flag alive, as the reader refers to this local variable.
    QTRY_VERIFY(readerSawCancel);
    // The note is a child of the window and must not pile up there after a load.
    EXPECT_EQ(w.findChild<QProgressDialog*>("loading"), nullptr);
}

TEST_F(gui, AFileTooLargeForTheMemoryIsAFailureNotACrash) {
    Tmain& w = open();
    // The return type is written out because the body only throws; it would otherwise be taken as
    // void, which does not fit a reader returning bool.
    const FileReader exhausted = [](const QString&, const std::atomic<bool>&, QByteArray&,
                                    QString&) -> bool { throw std::bad_alloc(); };
    const LoadedDocument loaded = loadDataDocument(path("huge.txt"), w.datalist->font(), &w, exhausted);
    EXPECT_EQ(loaded.document, nullptr);
    EXPECT_FALSE(loaded.cancelled);
    // The exception must not leave the load; it comes back as a reason, in the same way as other
    // failures.
    EXPECT_EQ(loaded.reason, "there is not enough memory for it");
}

TEST_F(gui, LoadDataOfAMissingFileShowsTheErrorAndKeepsTheText) {
    Tmain& w = open();
    w.datalist->setPlainText("kept");
    services.openAnswers.push_back(path("nothere.txt"));
    action("ALoaddata")->trigger();
    // In this message the name has a space on either side inside the quotes, unlike in the one for
    // files that cannot be read.
    EXPECT_EQ(services.errors, QStringList{"Error. File \" nothere.txt \" does not exist."});
    EXPECT_EQ(w.datalist->toPlainText(), "kept");
}

TEST_F(gui, LoadDataReadsWindowsLineEndsAndLatin1) {
    Tmain& w = open();
    // A lone E9 byte is not valid UTF-8, so the text is read as Latin-1, where it is "é". The next
    // file holds the same letter as the UTF-8 pair C3 A9.
    writeFile("win.dat", "1\r\n2\r\n/ caf\xe9\r\n");
    services.openAnswers.push_back(path("win.dat"));
    action("ALoaddata")->trigger();
    EXPECT_EQ(w.datalist->toPlainText(), QString("1\n2\n/ caf\u00e9\n"));
    // A UTF-8 mark and CR-only line ends, as the batch tool reads them.
    writeFile("mac.dat",
              "\xEF\xBB\xBF"
              "1\r2\r/ caf\xC3\xA9\r");
    services.openAnswers.push_back(path("mac.dat"));
    action("ALoaddata")->trigger();
    // The mark at the start must not show up as a character before the "1".
    EXPECT_EQ(w.datalist->toPlainText(), QString("1\n2\n/ caf\u00e9\n"));
}

TEST_F(gui, WhatF9ReadsOfALoadedFileIsTheTextTheEditorShows) {
    Tmain& w = open();
    // Line ends, the UTF-8 mark, a no-break space and U+2028 (which the
    // editor gives as a space and a line end), Latin-1, no last line end.
    const std::vector<QByteArray> files = {"1\r\n2\r\n3\t4\r\n",
                                           "\xEF\xBB\xBF"
                                           "1\t2\xC2\xA0\n3\xE2\x80\xA8"
                                           "4\n",
                                           "1\t5\n/ caf\xe9\n", "1\t2\n3\t4", ""};
    // The literals above are split after some hex escapes because an escape takes in all hex
    // digits that follow: "\xBF1" in one piece would not be BF and then "1".
    for (const QByteArray& contents : files) {
        writeFile("f.txt", contents);
        services.openAnswers.push_back(path("f.txt"));
        action("ALoaddata")->trigger();
        // The computation reads dataText(), the user sees the editor. The two must agree for every
        // file here, the empty one included.
        EXPECT_EQ(*w.dataText(), coreText(w.datalist->toPlainText())) << contents.toStdString();
    }
    EXPECT_TRUE(services.errors.isEmpty());
}

struct SaveCase {
    const char* name;
    // Whether the file should hold RTF; otherwise the plain text of the report is expected.
    bool rich;
};

// GoogleTest finds this by its argument's type and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }

class SaveResultsTest : public GuiTest, public ::testing::WithParamInterface<SaveCase> {};
using save_results = SaveResultsTest;

// Only the last suffix counts, and its case matters: "report.RTF" and "report.rtf.txt" are plain
// text, and so is a name with no suffix.
TEST_P(save_results, WritesRichTextOnlyForLowerCaseRtf) {
    Tmain& w = open();
    QDir(programDir.path()).mkdir("results");
    const ReportDocument report = sampleReport();
    w.renderResults(report);
    services.saveAnswers.push_back(path(GetParam().name));
    action("ASaveresults")->trigger();
    const QByteArray written = readFile(GetParam().name);
    // Compared with the core's own output, so what went through the editor must come out the same
    // as the report it was rendered from.
    const std::string expected = GetParam().rich ? toRtf(report) : toPlainText(report);
    EXPECT_EQ(written.toStdString(), expected);
    if (GetParam().rich)
        EXPECT_TRUE(written.startsWith("{\\rtf1"));
    else
        EXPECT_TRUE(written.startsWith("FORECASTING AND SMOOTHING RESULTS\nMethod\tSimple"));
    EXPECT_TRUE(services.errors.isEmpty());
    EXPECT_EQ(services.saveRequests[0].directory, path("results"));
    EXPECT_EQ(services.saveRequests[0].defaultSuffix, "rtf");
}

INSTANTIATE_TEST_SUITE_P(Names, save_results,
                         ::testing::Values(SaveCase{"report.rtf", true}, SaveCase{"report.RTF", false},
                                           SaveCase{"report.txt", false}, SaveCase{"report", false},
                                           SaveCase{"report.rtf.txt", false}),
                         [](const auto& info) {
                             // Test names take only letters, digits and underscores: "report.rtf"
                             // becomes "report_rtf", while "report.RTF" stays distinct as
                             // "report_RTF". The cast is needed because isalnum is undefined for
                             // negative values.
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST_F(gui, SaveResultsSavesTheEditedReport) {
    Tmain& w = open();
    w.renderResults(sampleReport());
    // The note is typed into the editor, not into the report document, so a save made from the
    // document alone would miss it.
    w.results->moveCursor(QTextCursor::End);
    w.results->insertPlainText("\nmy note");
    services.saveAnswers.push_back(path("edited.txt"));
    action("ASaveresults")->trigger();
    EXPECT_TRUE(readFile("edited.txt").endsWith("11\t11\t4.5\nmy note"));
}

TEST_F(gui, SaveResultsAsksBeforeReplacing) {
    Tmain& w = open();
    w.renderResults(sampleReport());
    QDir(programDir.path()).mkdir("out");
    writeFile("out/old.txt", "precious");

    services.saveAnswers.push_back(path("out/old.txt"));
    services.confirmAnswers.push_back(false);
    action("ASaveresults")->trigger();
    // The full list is compared, so the question must have been asked exactly once.
    EXPECT_EQ(services.confirmations, QStringList{"Replace existing file \"old.txt\"?"});
    EXPECT_EQ(readFile("out/old.txt"), "precious");

    // Declining still moved the dialog to that directory.
    services.saveAnswers.push_back(path("out/old.txt"));
    services.confirmAnswers.push_back(true);
    action("ASaveresults")->trigger();
    EXPECT_EQ(services.saveRequests[1].directory, path("out"));
    EXPECT_TRUE(readFile("out/old.txt").startsWith("FORECASTING"));
}

TEST_F(gui, AFailedSaveShowsTheReasonAndLeavesNoFile) {
    Tmain& w = open();
    w.renderResults(sampleReport());
    // The folders do not exist, so the file cannot be created; saving must not make them on the
    // way.
    services.saveAnswers.push_back(path("no/such/dir/report.rtf"));
    action("ASaveresults")->trigger();
    ASSERT_EQ(services.errors.size(), 1);
    // The name is shown without its folder, followed by the system's reason.
    EXPECT_EQ(services.errors[0],
              "Error. File \"report.rtf\" could not be written: No such file or directory.");
    EXPECT_FALSE(QFile::exists(path("no/such/dir/report.rtf")));
}

// The system may name a documents folder that does not exist; the home folder takes its place
// then.
QString documentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

TEST_F(gui, TheSaveDialogsMakeTheirDefaultFoldersBesideAWritableProgram) {
    open();
    // No answer is queued, so both dialogs are cancelled. Their folders are made all the same,
    // because they have to exist when the dialog opens.
    action("ASaveresults")->trigger();
    action("ASaveplot")->trigger();
    EXPECT_EQ(services.saveRequests[0].directory, path("results"));
    EXPECT_EQ(services.saveRequests[1].directory, path("plots"));
    EXPECT_TRUE(QFileInfo(path("results")).isDir());
    EXPECT_TRUE(QFileInfo(path("plots")).isDir());
    // The data folder is shipped, not made: without it Load Data starts in
    // the documents folder.
    action("ALoaddata")->trigger();
    EXPECT_EQ(services.openRequests[0].directory, documentsFolder());
    EXPECT_FALSE(QFileInfo::exists(path("data")));
}

TEST_F(gui, AStoredFolderThatIsGoneStartsInTheDocumentsFolder) {
    // Written before the window opens, so that the stored folder is there when the settings are
    // read.
    writeFile("settings.ini",
              "[directories]\nresults_directory=" + path("gone/results").toUtf8() + "\n");
    open();
    action("ASaveresults")->trigger();
    EXPECT_EQ(services.saveRequests[0].directory, documentsFolder());
    // Only the default folders are made; a stored one that is gone is not brought back.
    EXPECT_FALSE(QFileInfo::exists(path("gone")));
}

// Needs no window, since the function that picks the folder is called directly.
TEST(dialog_folders, AProgramFolderThatCannotBeWrittenStartsInTheDocumentsFolder) {
    // /proc takes no new folders, whoever runs the test.
    EXPECT_EQ(dialogStartFolder("/proc/results", "/proc/"), documentsFolder());
}

TEST_F(gui, UserManualOpensTheManualBesideTheProgram) {
    open();
    action("AHelp")->trigger();
    // The services record the address, so no viewer has to start.
    EXPECT_EQ(services.opened, QList<QUrl>{QUrl::fromLocalFile(path("manual.pdf"))});
}

TEST_F(gui, AboutLinksOpenTheirHints) {
    Tmain& w = open();
    // The handler is called with the label that was clicked and takes the address from that label.
    w.about->URL(*w.about->webLink());
    w.about->URL(*w.about->mailLink());
    ASSERT_EQ(services.opened.size(), 2);
    // Only the kind of address is checked, so the links can change without the test.
    EXPECT_TRUE(services.opened[0].scheme().startsWith("http"));
    EXPECT_EQ(services.opened[1].scheme(), "mailto");
    // The space at the start belongs to the title.
    EXPECT_EQ(w.about->windowTitle(), " About KARVO");
    EXPECT_EQ(w.about->size(), QSize(284, 174));
}

}  // namespace
}  // namespace karvo::testing
