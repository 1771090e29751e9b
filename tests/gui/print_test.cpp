// Print Results prints the editor last worked in, with the job title KARVO.

#include <QFile>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>

#include "tests/gui/GuiFixture.h"

namespace karvo::testing {
namespace {

QByteArray printed(const QString& file) {
    QFile pdf(file);
    return pdf.open(QIODevice::ReadOnly) ? pdf.readAll() : QByteArray();
}

TEST_F(gui, PrintResultsPrintsTheActiveEditor) {
    Tmain& w = open();
    w.datalist->setPlainText("1\n2\n3");
    w.results->setPlainText(QString("report line\n").repeated(200));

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

}  // namespace
}  // namespace karvo::testing
