#pragma once
// The report as a document value: paragraphs of text runs with bold, point
// size and the paragraph's tab stops in points. The desktop program renders
// it into its editor; the writers serialise it as plain text or RTF.

#include <cstdint>
#include <string>
#include <vector>

namespace karvo {

struct TextRun {
    std::string text;  // UTF-8, may contain tabs, no line breaks
    bool bold = false;
    bool italic = false;
    int pointSize = 10;
    std::uint32_t color = 0;  // 00BBGGRR
};

struct ReportParagraph {
    std::vector<TextRun> runs;
    std::vector<double> tabStops;  // points from the left margin
    std::string text() const;
};

struct ReportDocument {
    std::string fontName = "Arial";
    int fontSize = 10;
    std::uint32_t fontColor = 0;
    std::vector<ReportParagraph> paragraphs;
};

/// Lines joined by line breaks ("\n", or "\r\n" when asked).
std::string toPlainText(const ReportDocument& document, bool crlf = false);

/// Rich text with the font, bold, sizes, colours and tab stops.
std::string toRtf(const ReportDocument& document);

}  // namespace karvo
