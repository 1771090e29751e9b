/*
 * Checks the plain text and RTF writers on small documents built in memory. The RTF tests search
 * the output for exact fragments, then count paragraph marks and test that the groups balance,
 * which catches damage outside those fragments.
 */
#include <gtest/gtest.h>

#include <string>

#include "report/ReportDocument.h"

using namespace karvo;

namespace {

ReportParagraph paragraph(std::string text, bool bold = false, int size = 10,
                          std::vector<double> stops = {270, 320}) {
    ReportParagraph p;
    p.runs.push_back(TextRun{std::move(text), bold, false, size, 0});
    p.tabStops = std::move(stops);
    return p;
}

// Counts occurrences that do not overlap. The part must not be empty, or the search would never
// move on.
int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

/// Braces that open and close groups (not the escaped ones) balance.
bool groupsBalance(const std::string& rtf) {
    int depth = 0;
    for (std::size_t i = 0; i < rtf.size(); ++i) {
        // Skipping the character after a backslash keeps escaped braces out of the depth.
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        if (rtf[i] == '{') ++depth;
        // A group closed before it is opened fails at once; "}{" would otherwise end at depth 0.
        if (rtf[i] == '}' && --depth < 0) return false;
    }
    return depth == 0;
}

}  // namespace

TEST(report_writers, plain_text_joins_lines) {
    ReportDocument document;
    EXPECT_EQ(toPlainText(document), "");
    document.paragraphs = {paragraph("A\tb"), paragraph(""), paragraph("c")};
    // Runs of one paragraph join without a separator, giving "cd".
    document.paragraphs[2].runs.push_back(TextRun{"d", true});
    EXPECT_EQ(toPlainText(document), "A\tb\n\ncd");
    EXPECT_EQ(toPlainText(document, true), "A\tb\r\n\r\ncd");
}

TEST(report_writers, rtf_document_structure) {
    ReportDocument document;
    document.fontName = "Courier New";
    document.fontSize = 10;
    // The bytes are blue 0x33 = 51, green 0x66 = 102 and red 0x99 = 153.
    document.fontColor = 0x336699;  // 00BBGGRR
    document.paragraphs = {paragraph("TITLE", true, 14), paragraph("Mean\t12.4"),
                           paragraph("", false, 20, {30, 100, 180, 260, 340})};
    for (auto& p : document.paragraphs) p.runs[0].color = 0x336699;
    const std::string rtf = toRtf(document);

    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi", 0), 0u);
    EXPECT_NE(rtf.find("{\\fonttbl{\\f0\\fnil\\fcharset0 Courier New;}}"), std::string::npos);
    EXPECT_NE(rtf.find("{\\colortbl ;\\red153\\green102\\blue51;}"), std::string::npos);
    // Tab stops are multiplied by 20, so 270 becomes 5400, and font sizes are doubled, so 14
    // becomes 28.
    EXPECT_NE(rtf.find("\\pard\\tx5400\\tx6400\\plain\\f0\\fs28\\cf1\\b TITLE\\par"), std::string::npos);
    EXPECT_NE(rtf.find("\\pard\\tx5400\\tx6400\\plain\\f0\\fs20\\cf1 Mean\\tab 12.4\\par"),
              std::string::npos);
    // An empty spacer line keeps its size; the last line has no paragraph mark.
    EXPECT_NE(rtf.find("\\pard\\tx600\\tx2000\\tx3600\\tx5200\\tx6800\\plain\\f0\\fs40\\cf1 \n}"),
              std::string::npos);
    EXPECT_EQ(count(rtf, "\\pard"), 3);
    // The line break in the pattern keeps "\pard" from being counted.
    EXPECT_EQ(count(rtf, "\\par\n"), 2);
    EXPECT_TRUE(groupsBalance(rtf));
}

TEST(report_writers, rtf_escapes_text) {
    ReportDocument document;
    document.fontName = "Caf\xC3\xA9 {Sans};";
    document.paragraphs = {paragraph("a\\b{c}\td \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xFF!")};
    const std::string rtf = toRtf(document);
    // Code units above 32767 are written as signed 16-bit numbers: the surrogate 0xD83D is 55357 -
    // 65536 = -10179. The invalid byte becomes U+FFFD, which gives -3.
    EXPECT_NE(rtf.find("a\\\\b\\{c\\}\\tab d \\u233? \\u8364? \\u-10179?\\u-8704? \\u-3?!"),
              std::string::npos);
    // A semicolon ends a font table entry, so the one in the name is dropped.
    EXPECT_NE(rtf.find("\\fcharset0 Caf\\u233? \\{Sans\\};}}"), std::string::npos);
    EXPECT_TRUE(groupsBalance(rtf));
    for (unsigned char c : rtf) EXPECT_LT(c, 0x80);
}

TEST(report_writers, rtf_of_an_empty_document_is_valid) {
    ReportDocument document;
    const std::string rtf = toRtf(document);
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    EXPECT_EQ(count(rtf, "\\pard"), 0);
    EXPECT_TRUE(groupsBalance(rtf));
}
