// The plot page as the window shows it: the image drawn by a run, its size
// kept in settings.ini, fitting to the page, Save Plot and Copy Plot.

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include "app/PlotImage.h"
#include "tests/gui/GuiFixture.h"

namespace karvo::testing {
namespace {

// Drives the window through menu actions and judges the outcome by pixel counts, file signatures
// and the requests that the services object records. Answers for dialogs wait in queues, so a test
// pushes them before it triggers the action that takes them. Tests that depend on a setting write
// settings.ini before open(). The ten tab-separated rows below are the data for the tests that run
// the calculation.
const char* const series = "1\t10\n2\t12\n3\t11\n4\t13\n5\t12.5\n6\t14\n7\t13.5\n8\t15\n9\t14\n10\t16\n";

/// Pixels of a colour in the image.
int count(const QImage& image, QColor colour) {
    int n = 0;
    // Both sides pass through rgb(), so alpha is ignored and the match is exact: a pixel blended
    // between two colours counts for neither. A match adds 1.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y).rgb() == colour.rgb();
    return n;
}

TEST_F(gui, ARunDrawsThePlotOnThePlotImage) {
    // With fitting off the image keeps its fixed size of 250 by 200 whatever the page measures,
    // and the pixel limits below rest on that size.
    writeFile("settings.ini", "[settings]\nfit_plot_size=0\n");
    Tmain& w = open();
    EXPECT_EQ(w.plotpage->grafikus->image().size(), QSize(250, 200));
    w.datalist->setPlainText(series);
    action("AExec")->trigger();
    ASSERT_TRUE(services.errors.isEmpty()) << qPrintable(services.errors.join('\n'));
    const QImage& image = w.plotpage->grafikus->image();
    // More than half of the 50,000 pixels, so over 25,000, must stay white. The limits are lower
    // bounds because exact counts depend on how lines and circles are rasterised.
    EXPECT_GT(count(image, Qt::white), 250 * 200 / 2);  // background
    EXPECT_GT(count(image, Qt::blue), 20);              // circles of the actuals
    EXPECT_GT(count(image, Qt::red), 50);               // the line
    EXPECT_GT(count(image, QColor(0, 128, 0)), 20);     // prediction intervals

    w.pager->setCurrentWidget(w.plotpage);
    EXPECT_EQ(w.infoPanels[0]->text(), " width 250");
    EXPECT_EQ(w.infoPanels[1]->text(), " height 200");
}

TEST_F(gui, ThePlotSizeIsKeptAndFitsThePageWhenAsked) {
    writeFile("settings.ini", "[plot]\nwidth=300\nheight=180\n[settings]\nfit_plot_size=0\n");
    Tmain& w = open();
    w.show();
    w.pager->setCurrentWidget(w.plotpage);
    // Lets pending show and resize events run first, so a wrongly applied fit would already have
    // changed the size when it is compared.
    QTest::qWait(10);
    EXPECT_EQ(w.plotpage->grafikus->image().size(), QSize(300, 180));
    closeWindow();
    EXPECT_TRUE(readFile("settings.ini").contains("[plot]\nwidth=300\nheight=180\n"));

    // Replaces the whole file, so the 300 by 180 saved by the first window cannot influence the
    // second.
    writeFile("settings.ini", "[settings]\nfit_plot_size=1\n");
    Tmain& fitted = open();
    fitted.show();
    fitted.pager->setCurrentWidget(fitted.plotpage);
    // The resize arrives through the event loop, hence the repeated comparison. The image is 12
    // pixels smaller than the page each way: a page of 400 by 300 gives 388 by 288.
    QTRY_COMPARE(fitted.plotpage->grafikus->image().size(), fitted.plotpage->size() - QSize(12, 12));
    // A second size shows that the fit follows a later resize and not just the first layout.
    fitted.resize(fitted.width() + 40, fitted.height() + 30);
    QTRY_COMPARE(fitted.plotpage->grafikus->image().size(), fitted.plotpage->size() - QSize(12, 12));
}

TEST_F(gui, SavePlotWritesJpegAndPngOnlyForTheirLowerCaseNames) {
    Tmain& w = open();
    QDir(programDir.path()).mkdir("plots");
    w.datalist->setPlainText(series);
    action("AExec")->trigger();

    services.saveAnswers.push_back(path("plot.jpg"));
    services.inputAnswers.push_back(QString("80"));
    action("ASaveplot")->trigger();
    EXPECT_EQ(services.prompts, QStringList{"Compression quality of JPEG [ 1 .. 100 ] :"});
    // FF D8 is the marker that opens a JPEG stream, so the content is checked and not just the
    // name.
    EXPECT_TRUE(readFile("plot.jpg").startsWith("\xFF\xD8"));

    // The extension is compared with its case: "JPG" selects the bitmap format, whose files begin
    // with "BM", and no quality is asked.
    services.saveAnswers.push_back(path("plot.JPG"));
    action("ASaveplot")->trigger();
    EXPECT_TRUE(readFile("plot.JPG").startsWith("BM"));
    EXPECT_EQ(services.prompts.size(), 1);

    // A cancelled prompt means quality 100; a refused quality writes nothing.
    services.saveAnswers.push_back(path("best.jpg"));
    services.inputAnswers.push_back(std::nullopt);
    action("ASaveplot")->trigger();
    EXPECT_TRUE(readFile("best.jpg").startsWith("\xFF\xD8"));
    // 0 and 101 lie just outside the range 1 to 100, "high" is no number, and the empty text is an
    // answer, unlike the nullopt of a cancelled prompt.
    for (const char* refused : {"0", "101", "high", ""}) {
        services.saveAnswers.push_back(path("refused.jpg"));
        services.inputAnswers.push_back(QString(refused));
        action("ASaveplot")->trigger();
        EXPECT_FALSE(QFile::exists(path("refused.jpg"))) << refused;
    }
    // One error for each of the four refused qualities, which also shows that the saves before
    // them raised none.
    EXPECT_EQ(services.errors.size(), 4);
    EXPECT_EQ(services.saveRequests[0].directory, path("plots"));

    // PNG, as the batch tool writes it, for the lower-case ".png" only.
    EXPECT_EQ(services.saveRequests[0].filter, "Bitmap (*.bmp);;JPEG image (*.jpg);;PNG image (*.png)");
    const qsizetype prompts = services.prompts.size();
    // The queue is taken in order: the first action receives "plot.png", the second "plot.PNG".
    services.saveAnswers.push_back(path("plot.png"));
    services.saveAnswers.push_back(path("plot.PNG"));
    action("ASaveplot")->trigger();
    action("ASaveplot")->trigger();
    EXPECT_TRUE(readFile("plot.png").startsWith("\x89PNG\r\n"));
    EXPECT_TRUE(readFile("plot.PNG").startsWith("BM"));
    // PNG loses nothing, so the pixels must be equal. QImage comparison also compares the pixel
    // format, which the reader may choose differently, hence the conversion.
    EXPECT_EQ(QImage(path("plot.png")),
              w.plotpage->grafikus->image().convertToFormat(QImage(path("plot.png")).format()));
    EXPECT_EQ(services.prompts.size(), prompts);  // no quality asked for PNG
}

TEST_F(gui, SavePlotAsksBeforeReplacingAndWritesABitmapForOtherNames) {
    Tmain& w = open();
    w.datalist->setPlainText(series);
    action("AExec")->trigger();
    QDir(programDir.path()).mkdir("elsewhere");
    const QString existing = programDir.filePath("elsewhere/plot.jpg");
    {
        // The inner scope closes the file, so its text is on disk before the save looks at it.
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    services.saveAnswers.push_back(existing);
    services.confirmAnswers.push_back(false);
    action("ASaveplot")->trigger();
    EXPECT_EQ(services.confirmations, QStringList{"Replace existing file \"plot.jpg\"?"});
    EXPECT_EQ(readFile("elsewhere/plot.jpg"), "keep me");
    EXPECT_TRUE(services.prompts.isEmpty());  // refused before the quality is asked

    // The dialog starts in that directory next time; Yes replaces the file.
    services.saveAnswers.push_back(existing);
    services.confirmAnswers.push_back(true);
    action("ASaveplot")->trigger();
    // Index 1 is the second dialog. The first save was declined, yet its directory is already
    // remembered.
    EXPECT_EQ(services.saveRequests[1].directory, programDir.filePath("elsewhere"));
    EXPECT_TRUE(readFile("elsewhere/plot.jpg").startsWith("\xFF\xD8"));

    for (const char* name : {"plot.jpeg", "plot.bmp", "plot"}) {
        services.saveAnswers.push_back(path(name));
        action("ASaveplot")->trigger();
        // The format is named because extensions such as ".jpeg", or none, do not tell that the
        // content is a bitmap.
        const QImage written(path(name), "BMP");
        EXPECT_TRUE(readFile(name).startsWith("BM")) << name;
        EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), w.plotpage->grafikus->image()) << name;
    }
    // The one prompt comes from the confirmed JPEG; the declined save and the three bitmaps added
    // none.
    EXPECT_EQ(services.prompts.size(), 1);
    EXPECT_TRUE(services.errors.isEmpty()) << qPrintable(services.errors.join('\n'));
}

TEST_F(gui, CopyPlotPutsTheImageOnTheClipboard) {
    Tmain& w = open();
    w.datalist->setPlainText(series);
    action("AExec")->trigger();
    action("ACopyplot")->trigger();
    EXPECT_EQ(services.clipboard, w.plotpage->grafikus->image());
}

}  // namespace
}  // namespace karvo::testing
