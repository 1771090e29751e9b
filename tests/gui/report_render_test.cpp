// The report between its document value and the report editor: what the
// editor shows, and what Save Results reads back from it.

#include <QTextBlock>
#include <QTextEdit>

#include "app/ReportRender.h"
#include "tests/gui/GuiFixture.h"

namespace karvo::testing {
namespace {

// Sends a sample report into the editor and back again. renderResults() fills the text document
// from the report value, reportFromDocument() rebuilds a value from that document, and the two are
// compared field by field and then as RTF and plain text. The sample mixes sizes, bold, italic,
// colours, tab stops, an empty paragraph and letters beyond ASCII, so a loss in either direction
// shows up.
ReportParagraph paragraph(std::vector<TextRun> runs, std::vector<double> stops) {
    ReportParagraph p;
    p.runs = std::move(runs);
    p.tabStops = std::move(stops);
    return p;
}

ReportDocument formattedReport() {
    ReportDocument report;
    report.fontName = "Arial";
    report.fontSize = 10;
    report.fontColor = 0x000080;  // dark red
    // Colours hold red in the low byte, so 0xFF0000 in the fourth paragraph is blue. The third
    // paragraph has one empty run of 20 points: Qt gives an empty block no text fragment, so
    // reading fragments alone would lose that size.
    report.paragraphs = {
        paragraph({{"FORECASTING AND SMOOTHING RESULTS", true, false, 14, 0x000080}}, {270, 320}),
        paragraph({{"Alpha smoothing constant\t0,2\t (fixed)", false, false, 10, 0x000080}}, {270, 320}),
        paragraph({{"", false, false, 20, 0x000080}}, {60, 110, 160}),
        paragraph({{"Above\t", false, false, 10, 0x000080}, {"3", true, true, 11, 0xFF0000}},
                  {60, 110, 160}),
        paragraph({{"Grüße ± µ", false, false, 10, 0x000080}}, {30, 100, 180, 260, 340}),
    };
    return report;
}

TEST_F(gui, TheReportIsRenderedWithItsFormatting) {
    Tmain& w = open();
    w.renderResults(formattedReport());
    EXPECT_EQ(w.results->toPlainText(),
              QString("FORECASTING AND SMOOTHING RESULTS\nAlpha smoothing constant\t0,2\t (fixed)\n\n"
                      "Above\t3\nGrüße ± µ"));
    EXPECT_FALSE(w.results->isHidden());
    // The cursor is back at the start, so a long report is not left scrolled to its end.
    EXPECT_EQ(w.results->textCursor().position(), 0);
    EXPECT_EQ(w.results->document()->defaultFont().family(), "Arial");

    QTextBlock heading = w.results->document()->begin();
    QTextCharFormat format = heading.begin().fragment().charFormat();
    EXPECT_EQ(format.fontWeight(), QFont::Bold);
    EXPECT_EQ(format.fontPointSize(), 14);
    const auto tabs = heading.blockFormat().tabPositions();
    ASSERT_EQ(tabs.size(), 2);
    // Stops are given in points, while the editor holds them in its own units; 270 and 320 are
    // therefore scaled by the same factor the renderer uses.
    EXPECT_DOUBLE_EQ(tabs[0].position, 270 * tabUnitsPerPoint());
    EXPECT_DOUBLE_EQ(tabs[1].position, 320 * tabUnitsPerPoint());
    // Two blocks after the heading comes the empty paragraph, which must keep its three stops as
    // well.
    EXPECT_EQ(heading.next().next().blockFormat().tabPositions().size(), 3);
}

TEST_F(gui, TheEditorReadsBackAsTheSameReport) {
    Tmain& w = open();
    const ReportDocument report = formattedReport();
    w.renderResults(report);
    // The document's default font carries name and size but no colour, so the report's colour is
    // passed in.
    const ReportDocument back = reportFromDocument(*w.results->document(), report.fontColor);
    EXPECT_EQ(back.fontName, report.fontName);
    EXPECT_EQ(back.fontSize, report.fontSize);
    // Stops the test on a mismatch, because the loop indexes both lists by the length of the
    // original.
    ASSERT_EQ(back.paragraphs.size(), report.paragraphs.size());
    for (std::size_t i = 0; i < report.paragraphs.size(); ++i) {
        const ReportParagraph& want = report.paragraphs[i];
        const ReportParagraph& got = back.paragraphs[i];
        EXPECT_EQ(got.text(), want.text()) << i;
        // Compared without tolerance: scaling to editor units and back has to return exactly 270,
        // not a value close to it.
        EXPECT_EQ(got.tabStops, want.tabStops) << i;
        ASSERT_EQ(got.runs.size(), want.runs.size()) << i;
        for (std::size_t k = 0; k < want.runs.size(); ++k) {
            EXPECT_EQ(got.runs[k].bold, want.runs[k].bold) << i;
            EXPECT_EQ(got.runs[k].italic, want.runs[k].italic) << i;
            EXPECT_EQ(got.runs[k].pointSize, want.runs[k].pointSize) << i;
            EXPECT_EQ(got.runs[k].color, want.runs[k].color) << i;
        }
    }
    // The same bytes as the writers make of the original.
    EXPECT_EQ(toRtf(back), toRtf(report));
    EXPECT_EQ(toPlainText(back), toPlainText(report));
}

TEST_F(gui, RenderingAgainReplacesTheWholeReport) {
    Tmain& w = open();
    w.renderResults(formattedReport());
    ReportDocument second;
    second.paragraphs = {paragraph({{"only line", false, false, 10, 0}}, {})};
    w.renderResults(second);
    EXPECT_EQ(w.results->toPlainText(), "only line");
    // The earlier heading had two tab stops in this first block, so any formatting left over from
    // it would be seen here.
    EXPECT_TRUE(w.results->document()->begin().blockFormat().tabPositions().isEmpty());
}

}  // namespace
}  // namespace karvo::testing
