// Print Results prints the editor last worked in, with the job title KARVO.

#include <QFile>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>

#include "tests/gui/GuiFixture.h"

namespace karvo::testing {
namespace {

// Prints to PDF files and compares them by their number of page objects instead of their text. A
// file that cannot be opened reads as an empty array, so a failed print shows as a lacking "%PDF"
// header or as zero pages. The second test prints the same content once from an editor and once
// from the view used for long text, and expects equal counts.
QByteArray printed(const QString& file) {
    QFile pdf(file);
    return pdf.open(QIODevice::ReadOnly) ? pdf.readAll() : QByteArray();
}

TEST_F(gui, PrintResultsPrintsTheActiveEditor) {
    Tmain& w = open();
    w.datalist->setPlainText("1\n2\n3");
    w.results->setPlainText(QString("report line\n").repeated(200));

    // One answer is used per print; the final false cancels the third, which still counts as a
    // request but leaves no file.
    services.printAnswers = {true, true, false};
    services.printFile = path("results.pdf");
    w.pager->setCurrentWidget(w.resultspage);
    action("APrintresults")->trigger();
    const QByteArray report = printed(path("results.pdf"));
    ASSERT_TRUE(report.startsWith("%PDF"));

    services.printFile = path("data.pdf");
    w.pager->setCurrentWidget(w.datapage);
    action("APrintresults")->trigger();
    const QByteArray data = printed(path("data.pdf"));
    ASSERT_TRUE(data.startsWith("%PDF"));
    // Two hundred report lines take more pages than three lines of data.
    EXPECT_GT(report.count("/Type /Page\n") + report.count("/Type /Page\r"),
              data.count("/Type /Page\n") + data.count("/Type /Page\r"));

    services.printFile = path("cancelled.pdf");
    action("APrintresults")->trigger();
    EXPECT_FALSE(QFile::exists(path("cancelled.pdf")));
    EXPECT_EQ(services.printRequests, 3);
}

// The line end after "/Page" matters: without it the "/Type /Pages" node of the page tree would be
// counted too.
int pages(const QByteArray& pdf) { return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r")); }

TEST_F(gui, TheViewsOfLongTextPrintWhatTheirEditorsPrint) {
    Tmain& w = open();
    QByteArray lines;
    for (int i = 1; i <= 300; ++i)
        lines += QByteArray::number(i) + "\t" + QByteArray::number(i % 7) + "\n";
    writeFile("data.txt", lines);
    ReportDocument report;
    for (int i = 1; i <= 300; ++i)
        report.paragraphs.push_back(
            ReportParagraph{{{"row " + std::to_string(i), i == 1, false, 10, 0}}, {60}});
    services.printAnswers = {true, true, true, true};
    auto print = [&](const QString& name) {
        services.printFile = path(name);
        action("APrintresults")->trigger();
        return pages(printed(path(name)));
    };
    auto loadData = [&](std::size_t linesAbove) {
        w.longDataLines = linesAbove;
        services.openAnswers.push_back(path("data.txt"));
        action("ALoaddata")->trigger();
    };
    w.pager->setCurrentWidget(w.datapage);
    // The limit decides where the 300 lines go: SIZE_MAX keeps them in the editor, 0 sends them to
    // the view, as the assertion after the second load confirms.
    loadData(SIZE_MAX);
    const int dataPages = print("data.pdf");
    loadData(0);
    ASSERT_NE(w.shownDataView(), nullptr);
    EXPECT_EQ(print("data-view.pdf"), dataPages);
    // Guards the equality above, which two failed prints with zero pages each would also satisfy.
    EXPECT_GT(dataPages, 1);

    w.pager->setCurrentWidget(w.resultspage);
    w.renderResults(report);
    const int reportPages = print("report.pdf");
    // Must be set before rendering again, since the report already shown stays in its editor.
    w.longReportParagraphs = 0;
    w.renderResults(report);
    ASSERT_NE(w.shownReportView(), nullptr);
    EXPECT_EQ(print("report-view.pdf"), reportPages);
    EXPECT_GT(reportPages, 1);
}

}  // namespace
}  // namespace karvo::testing
