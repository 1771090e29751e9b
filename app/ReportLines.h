#pragma once
// A long report held compactly for a view that lays out only the lines it
// shows: the text of every paragraph in one string (paragraphs end with
// '\n', positions count as in the report editor), each paragraph's runs as
// ranges with one of a few looks, and its tab stops as one of a few sets.
// Immutable once built; read by the view and by Save Results.

#include <QString>
#include <QTextCharFormat>
#include <QTextLayout>
#include <cstdint>
#include <vector>

#include "app/ShownLines.h"
#include "report/ReportDocument.h"

namespace karvo {

class ReportLines final : public ShownLines {
public:
    /// The report as the report editor would hold it: empty runs dropped,
    /// neighbouring runs of one look joined, sizes and colours as the
    /// editor keeps them.
    explicit ReportLines(const ReportDocument& report);
    /// The same, each paragraph of `report` let go once it is taken: a long
    /// report is not held twice while it is built.
    explicit ReportLines(ReportDocument&& report);

    /// The paragraph in the report's looks and tab stops; the view's font is not used.
    void prepare(std::size_t paragraph, QTextLayout& layout, const QFont& font) const override;

    /// The runs of a paragraph as formats of the text layout, from its start.
    QList<QTextLayout::FormatRange> formats(std::size_t paragraph) const;
    /// The look of an empty paragraph's line (its height).
    const QTextCharFormat& lineFormat(std::size_t paragraph) const;
    const std::vector<double>& tabStops(std::size_t paragraph) const;
    const QFont& font() const { return font_; }

    /// What Save Results writes: the same document as read back from the
    /// report editor showing this report, `fontColor` for text without a
    /// colour of its own.
    ReportDocument document(std::uint32_t fontColor) const;

private:
    /// Room for the paragraphs of `report`.
    void reserveFor(const ReportDocument& report);
    void add(const ReportParagraph& paragraph, const TextRun& plain);

    struct Run {
        qsizetype start;  // in text_
        qsizetype length;
        std::uint16_t look;  // in looks_
    };
    std::uint16_t lookOf(const TextRun& run);
    std::uint16_t tabSetOf(const std::vector<double>& stops);

    QFont font_;
    double unitsPerPoint_;
    std::vector<Run> runs_;
    std::vector<std::uint32_t> firstRun_;  // per paragraph, and one past the last
    std::vector<std::uint16_t> lineLook_;  // per paragraph
    std::vector<std::uint16_t> tabSet_;    // per paragraph
    std::vector<TextRun> looks_;           // text empty
    std::vector<QTextCharFormat> lookFormats_;
    std::vector<std::vector<double>> tabSets_;
};

}  // namespace karvo
