// The settings dialog through the real window: its controls as the store of
// the settings, the preview, colours and fonts, Apply of the plot margins and
// Close copying the digits.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "app/PlotImage.h"
#include "app/PreviewShape.h"
#include "app/usettings.h"
#include "core/NumberText.h"
#include "tests/gui/GuiFixture.h"

namespace karvo::testing {
namespace {

// Works the settings dialog together with the window that owns it. Controls change the preview at
// once; currentControls() gathers their values, and closing the window writes them to
// settings.ini. Apply parses the margin texts with the shared decimalSeparator, stores the numbers
// in the computation state and repaints the plot. That separator keeps whatever was last set, so
// tests set it before they apply margins. Colour and font answers are queued before the button is
// clicked.
const char* const series = "1\t10\n2\t12\n3\t11\n4\t13\n5\t12.5\n6\t14\n7\t13.5\n8\t15\n9\t14\n10\t16\n";

// Counts exact RGB matches, so blended edge pixels are left out and the curve checks use lower
// bounds, while a plain background can be checked to the pixel.
int count(const QImage& image, QColor colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y).rgb() == colour.rgb();
    return n;
}

// The order is left, right, top, bottom: "0", "20", "30", "0" means x from 0 to 20 and y from 0 to
// 30.
void setMarginTexts(Tsettings& dialog, const char* left, const char* right, const char* top,
                    const char* bottom) {
    dialog.setMarginTexts(left, right, top, bottom);
}

TEST_F(gui, ApplyRefusesMarginsThatAreNoWindow) {
    Tmain& w = open();
    Tsettings& dialog = *w.settings;
    decimalSeparator = '.';  // as the Settings command sets it for a point
    struct Case {
        const char *left, *right, *top, *bottom;
    };
    const Case refused[] = {
        {"1", "1", "2", "0"},    // left = right
        {"2", "1", "2", "0"},    // left > right
        {"0", "1", "0", "2"},    // top below bottom
        {"0", "1", "1", "1"},    // top = bottom
        {"0", "1,5", "2", "0"},  // the other separator
        {"0", "x", "2", "0"},    // no number
        {"", "1", "2", "0"},     // empty
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.left) + " " + c.right + " " + c.top + " " + c.bottom);
        setMarginTexts(dialog, c.left, c.right, c.top, c.bottom);
        services.errors.clear();
        // Errors are cleared for each case but the beeps keep adding up, so the check is for one
        // more than before.
        const int beeps = services.beeps;
        dialog.ApplyMarginsBut->click();
        EXPECT_EQ(services.errors, QStringList{"Invalid plot margins values."});
        EXPECT_EQ(services.beeps, beeps + 1);
        // All four values keep their defaults even if some texts were valid: with "0", "x", "2",
        // "0" the top could be read as 2, yet plotTop stays 1.
        const ComputationState& s = w.computation().state;
        EXPECT_EQ(s.plotLeft, 0);
        EXPECT_EQ(s.plotRight, 1);
        EXPECT_EQ(s.plotTop, 1);
        EXPECT_EQ(s.plotBottom, 0);
    }
}

TEST_F(gui, ApplyDrawsInTheNewMarginsWithTheColoursChosen) {
    writeFile("settings.ini", "[settings]\nfit_plot_size=0\n");
    Tmain& w = open();
    Tsettings& dialog = *w.settings;

    // Without a run Apply clears the image to the (new) background only.
    services.colorAnswers.push_back(QColor(Qt::yellow));
    dialog.BackColBut->click();
    EXPECT_EQ(dialog.background->brushColor(), QColor(Qt::yellow));
    // Choosing a colour changes the preview alone; all 50,000 pixels stay white until Apply.
    EXPECT_EQ(count(w.plotpage->grafikus->image(), Qt::white), 250 * 200);  // nothing repainted yet
    decimalSeparator = ',';
    // Surrounding spaces and either case of the exponent are accepted: " -0,5" gives -0.5, "3E1"
    // gives 30 and "-1e1 " gives -10.
    setMarginTexts(dialog, " -0,5", "2", "3E1", "-1e1 ");
    dialog.ApplyMarginsBut->click();
    ASSERT_TRUE(services.errors.isEmpty()) << qPrintable(services.errors.join('\n'));
    EXPECT_EQ(count(w.plotpage->grafikus->image(), Qt::yellow), 250 * 200);
    // A reference, so the check after the second Apply sees the new margins without fetching the
    // state again.
    const ComputationState& s = w.computation().state;
    EXPECT_EQ(s.plotLeft, -0.5);
    EXPECT_EQ(s.plotRight, 2);
    EXPECT_EQ(s.plotTop, 30);
    EXPECT_EQ(s.plotBottom, -10);

    // After a run the curves come in the colours of the preview.
    services.colorAnswers.push_back(QColor(Qt::magenta));
    dialog.ForColBut->click();
    services.colorAnswers.push_back(QColor(Qt::cyan));
    dialog.ActColBut->click();
    w.datalist->setPlainText(series);
    action("AExec")->trigger();
    ASSERT_TRUE(services.errors.isEmpty()) << qPrintable(services.errors.join('\n'));
    EXPECT_GT(count(w.plotpage->grafikus->image(), Qt::magenta), 50);
    EXPECT_GT(count(w.plotpage->grafikus->image(), Qt::cyan), 20);
    // Red is the colour of the line without a choice, so none may remain beside the magenta.
    EXPECT_EQ(count(w.plotpage->grafikus->image(), Qt::red), 0);
    decimalSeparator = '.';
    setMarginTexts(dialog, "0", "20", "30", "0");
    dialog.ApplyMarginsBut->click();
    EXPECT_EQ(s.plotRight, 20);
    // The x values end at 10 while the axis now runs to 20, so the curve covers a smaller part of
    // the image and the limit is lower than after the run.
    EXPECT_GT(count(w.plotpage->grafikus->image(), Qt::magenta), 30);

    // Cancelling the colour dialog keeps the colour.
    dialog.IntColBut->click();
    // No colour answer was queued for this click, which stands for a cancelled dialog.
    EXPECT_EQ(dialog.IntervalLine->brushColor(), QColor(0, 128, 0));
}

TEST_F(gui, APlotThatCannotBeDrawnInTheAppliedMarginsIsReported) {
    Tmain& w = open();
    w.datalist->setPlainText(series);
    action("AExec")->trigger();
    ASSERT_TRUE(services.errors.isEmpty());
    decimalSeparator = '.';
    // Each number is finite and in the right order, so the margins are accepted, but 1e308 minus
    // -1e308 exceeds the largest double, about 1.8e308.
    setMarginTexts(*w.settings, "-1e308", "1e308", "1e308", "-1e308");  // the span overflows
    w.settings->ApplyMarginsBut->click();
    EXPECT_EQ(services.errors, QStringList{"The plot could not be drawn."});
    // Unlike refused margins, these stay stored although the drawing failed.
    EXPECT_EQ(w.computation().state.plotRight, 1e308);
    // The window stays usable: a fit draws again.
    services.errors.clear();
    action("MoveAdjust")->trigger();
    EXPECT_TRUE(services.errors.isEmpty()) << qPrintable(services.errors.join('\n'));
    EXPECT_GT(count(w.plotpage->grafikus->image(), Qt::red), 50);
}

TEST_F(gui, ThePreviewFollowsTheSizes) {
    Tmain& w = open();
    Tsettings& dialog = *w.settings;
    // Pairs of diameter and pen width on both sides of each step: the width is 1 plus the diameter
    // divided by 7 in whole numbers, so 6 gives 1, 7 gives 2, 13 gives 2 and 14 gives 3.
    const int outline[][2] = {{3, 1}, {6, 1}, {7, 2}, {13, 2}, {14, 3}, {15, 3}};
    for (const auto& [diameter, width] : outline) {
        dialog.ActualSize->setValue(diameter);
        EXPECT_EQ(dialog.ActualShape->size(), QSize(diameter, diameter));
        EXPECT_EQ(dialog.ActualShape->penWidth(), width) << diameter;
    }
    dialog.ActualSize->setValue(40);  // the spin edit keeps its range
    EXPECT_EQ(dialog.ActualSize->value(), 15);
    dialog.ForecastWidth->setValue(3);
    // The sample line is one pixel higher than its pen is wide: 3 gives 4, and 5 gives 6 below.
    EXPECT_EQ(dialog.ForecastLine->size(), QSize(23, 4));
    dialog.IntervalWidth->setValue(5);
    EXPECT_EQ(dialog.IntervalLine->size(), QSize(23, 6));
    EXPECT_EQ(dialog.background->size(), QSize(32, 72));
}

TEST_F(gui, TheDialogsControlsAreWhatCommandsRead) {
    writeFile("settings.ini",
              "[settings]\nresults_decimal_separator=1\nactual_size=9\ninterval_width=4\n"
              "background_color=255\nplot_intervals=0\nwrite_history=1\n");
    Tmain& w = open();
    Tsettings& dialog = *w.settings;
    EXPECT_EQ(dialog.ResultsDecSep->currentText(), " , (comma)");
    EXPECT_EQ(dialog.ActualShape->size(), QSize(9, 9));
    EXPECT_EQ(dialog.ActualShape->penWidth(), 2);
    EXPECT_EQ(dialog.IntervalLine->height(), 5);
    // The 255 in the file is red, because the low byte of a stored colour is its red part.
    EXPECT_EQ(dialog.background->brushColor(), QColor(Qt::red));
    EXPECT_TRUE(dialog.writes->isChecked());

    dialog.DataDecSep->setCurrentIndex(1);
    dialog.fitplot->setChecked(false);
    EXPECT_FALSE(dialog.skipFailedTrials->isChecked());  // off unless asked for
    dialog.skipFailedTrials->setChecked(true);
    dialog.PlotInterval->setChecked(true);
    // Taken straight from the controls, before anything is saved: the separator for data comes
    // from the change above, the one for results still from the file.
    const Controls c = w.currentControls();
    EXPECT_EQ(c.DataDecSep, 1);
    EXPECT_EQ(c.ResultsDecSep, 1);
    EXPECT_FALSE(c.fitplot);
    EXPECT_TRUE(c.skipFailedTrials);
    EXPECT_TRUE(c.plot.PlotInterval);
    EXPECT_EQ(c.plot.ActualSize, 9);
    EXPECT_EQ(c.plot.IntervalWidth, 4);
    EXPECT_EQ(c.plot.backgroundColor, 0xFFu);
    // The file is written on closing, so it has to be read after this.
    closeWindow();
    const QByteArray ini = readFile("settings.ini");
    EXPECT_TRUE(ini.contains("data_decimal_separator=1")) << ini.constData();
    EXPECT_TRUE(ini.contains("fit_plot_size=0"));
    EXPECT_TRUE(ini.contains("skip_failed_trials=1"));
    EXPECT_TRUE(ini.contains("plot_intervals=1"));
}

TEST_F(gui, CloseAndEscCopyTheDigitsTheCloseBoxDoesNot) {
    Tmain& w = open();
    Tsettings& dialog = *w.settings;
    ASSERT_EQ(w.computation().state.resultDigits, 6);
    // The number cannot be typed, so the user changes it in steps and stays between 2 and 14.
    EXPECT_TRUE(dialog.digits->findChild<QLineEdit*>()->isReadOnly());
    EXPECT_EQ(dialog.digits->minimum(), 2);
    EXPECT_EQ(dialog.digits->maximum(), 14);

    dialog.show();
    dialog.digits->setValue(9);
    // close() hides the dialog without copying, but the spin box keeps its 9; that is why Escape
    // after the next show() copies 9 with no new value set.
    dialog.close();  // the close box
    EXPECT_EQ(w.computation().state.resultDigits, 6);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isHidden());
    EXPECT_EQ(w.computation().state.resultDigits, 9);
    dialog.show();
    dialog.digits->setValue(3);
    dialog.CloseBut->click();
    EXPECT_EQ(w.computation().state.resultDigits, 3);
    EXPECT_TRUE(dialog.CloseBut->isDefault());
}

TEST_F(gui, TheSettingsCommandFillsTheMarginsWithTheResultsSeparator) {
    writeFile("settings.ini", "[settings]\nresults_decimal_separator=1\ndigits=4\n");
    Tmain& w = open();
    ComputationState& s = w.computation().state;
    s.plotLeft = -0.123456;
    s.plotRight = 1234.56;
    s.plotTop = 2.5;
    s.plotBottom = 1e-7;
    QStringList texts;
    // The command blocks until the dialog closes. The zero timer fires inside the dialog's event
    // loop, reads the texts and clicks Close; without it trigger() would not return.
    QTimer::singleShot(0, w.settings, [&] {
        texts << w.settings->LeftMargin->text() << w.settings->RightMargin->text()
              << w.settings->TopMargin->text() << w.settings->BottomMargin->text();
        w.settings->CloseBut->click();
    });
    // Starts from the other separator, so the comma found at the end must come from the command.
    decimalSeparator = '.';
    action("ASettings")->trigger();
    // Four significant digits, from digits=4: -0.123456 becomes -0,1235 and 1234.56 becomes 1235,
    // while 1e-7 turns to exponent form.
    EXPECT_EQ(texts, (QStringList{"-0,1235", "1235", "2,5", "1E-07"}));
    EXPECT_EQ(decimalSeparator, ',');  // and it stays after closing
}

TEST_F(gui, FontDialogsSetTheDataEditorAndTheNextReport) {
    Tmain& w = open();
    Tsettings& dialog = *w.settings;
    w.datalist->setPlainText(series);
    QFont chosen("DejaVu Serif", 12);
    chosen.setBold(true);
    services.fontAnswers.push_back(FontChoice{chosen, QColor(Qt::darkRed)});
    dialog.DataFontBut->click();
    ASSERT_EQ(services.fontSizeLimits.size(), 1);
    // The font dialog is limited to sizes from 8 to 14 points.
    EXPECT_EQ(services.fontSizeLimits[0], std::make_pair(8, 14));
    EXPECT_TRUE(services.fontRequests[0].font.family().isEmpty());  // no face preselected
    EXPECT_EQ(w.datalist->font().family(), "DejaVu Serif");
    EXPECT_EQ(w.datalist->font().pointSize(), 12);
    EXPECT_TRUE(w.datalist->font().bold());
    EXPECT_EQ(w.datalist->palette().color(QPalette::Text), QColor(Qt::darkRed));
    // The font reaches the whole text without leaving it selected.
    EXPECT_FALSE(w.datalist->textCursor().hasSelection());
    dialog.DataFontBut->click();  // cancelled: nothing changes
    EXPECT_EQ(w.datalist->font().family(), "DejaVu Serif");

    services.fontAnswers.push_back(FontChoice{QFont("DejaVu Sans Mono", 9), QColor(Qt::blue)});
    dialog.ResultsFontBut->click();
    // Index 2, because the cancelled data font dialog was recorded as a request too.
    EXPECT_EQ(services.fontRequests[2].font.family(), "Arial");
    const Controls c = w.currentControls();
    EXPECT_EQ(c.resultsFontName, "DejaVu Sans Mono");
    EXPECT_EQ(c.resultsFontSize, 9);
    // Blue sits in the high byte of the stored colour, giving 0xFF0000.
    EXPECT_EQ(c.resultsFontColor, 0xFF0000u);
    closeWindow();
    const QByteArray ini = readFile("settings.ini");
    // Dark red has a red part of 128 and nothing else, so it is written as the decimal 128.
    EXPECT_TRUE(ini.contains("[data_font]\ncolor=128\nsize=12\nname=DejaVu Serif\nbold=1\n"))
        << ini.constData();
    EXPECT_TRUE(ini.contains("name=DejaVu Sans Mono"));
}

}  // namespace
}  // namespace karvo::testing
