/*
 * Flattens the report into plain strings: runs are joined with nothing between them and paragraphs
 * with one line break, none after the last. Fonts, colours and tab stops are dropped.
 */
#include "report/ReportDocument.h"

#include <string_view>

namespace karvo {

std::string ReportParagraph::text() const {
    std::string joined;
    for (const TextRun& run : runs) joined += run.text;
    return joined;
}

std::string toPlainText(const ReportDocument& document, bool crlf) {
    const std::string_view lineBreak = crlf ? "\r\n" : "\n";
    // Only a hint for reserve: it counts a break for each run.
    std::size_t size = 0;
    for (const ReportParagraph& paragraph : document.paragraphs)
        for (const TextRun& run : paragraph.runs) size += run.text.size() + lineBreak.size();
    std::string text;
    text.reserve(size);
    bool first = true;
    for (const ReportParagraph& paragraph : document.paragraphs) {
        if (!first) text += lineBreak;
        first = false;
        for (const TextRun& run : paragraph.runs) text += run.text;
    }
    return text;
}

}  // namespace karvo
