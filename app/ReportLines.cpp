/*
 * Packs a report into shared tables and reads single paragraphs or the whole document back from
 * them. Both constructors reserve room, pass the paragraphs in order to add(), and close firstRun_
 * with an end marker that the readers rely on. add() appends the text and stores small indices to
 * looks and tab sets, which lookOf() and tabSetOf() enter once and then reuse. After that,
 * prepare() fills a text layout for one paragraph, and document() rebuilds a report with the
 * normalised values.
 */
#include "app/ReportLines.h"

#include <algorithm>
#include <cmath>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/QtText.h"
#include "app/ReportRender.h"

namespace karvo {

namespace {

/// A run's look as the editor keeps it: the size it is shown at, the colour
/// it reads back as.
TextRun shownLook(const TextRun& run) {
    TextRun look;
    look.bold = run.bold;
    look.italic = run.italic;
    // A size of 0 or below becomes 10, so such a run shares its look with an explicit 10-point
    // run.
    look.pointSize = run.pointSize > 0 ? run.pointSize : 10;
    // The round trip keeps only the low 24 bits: 0xFF0000FF becomes 0x000000FF.
    look.color = coreColor(qtColor(run.color));
    return look;
}

bool sameLook(const TextRun& a, const TextRun& b) {
    return a.bold == b.bold && a.italic == b.italic && a.pointSize == b.pointSize && a.color == b.color;
}

/// Gives the pages of memory freed so far back to the system: the paragraphs
/// of a long report are many small blocks the lines built from them cannot reuse.
void releaseFreedPages() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

TextRun plainLook(const ReportDocument& report) {
    TextRun plain;
    plain.pointSize = report.fontSize;
    plain.color = report.fontColor;
    return plain;
}

}  // namespace

ReportLines::ReportLines(const ReportDocument& report)
    : font_(reportFont(report)), unitsPerPoint_(tabUnitsPerPoint()) {
    reserveFor(report);
    const TextRun plain = plainLook(report);
    for (const ReportParagraph& paragraph : report.paragraphs) add(paragraph, plain);
    // The end marker gives the last paragraph an upper bound too: paragraphs of 2, 0 and 1 runs
    // store 0, 2, 2, 3.
    firstRun_.push_back(std::uint32_t(runs_.size()));
}

ReportLines::ReportLines(ReportDocument&& report)
    : font_(reportFont(report)), unitsPerPoint_(tabUnitsPerPoint()) {
    // font_ was read from the report above, before its contents move into this local.
    ReportDocument taken = std::move(report);
    reserveFor(taken);
    const TextRun plain = plainLook(taken);
    constexpr std::size_t releaseEvery = 65536;
    for (std::size_t p = 0; p < taken.paragraphs.size(); ++p) {
        add(taken.paragraphs[p], plain);
        // Frees the paragraph's runs and stops at once; the vector keeps its size, so the loop
        // bound holds.
        taken.paragraphs[p] = ReportParagraph{};
        // 150000 paragraphs release twice, after 65536 and 131072; a report shorter than 65536
        // never does.
        if ((p + 1) % releaseEvery == 0) releaseFreedPages();
    }
    firstRun_.push_back(std::uint32_t(runs_.size()));
}

void ReportLines::reserveFor(const ReportDocument& report) {
    std::size_t characters = 0;
    for (const ReportParagraph& paragraph : report.paragraphs) {
        // One for the line break. Run sizes are UTF-8 bytes, never fewer than the UTF-16 units
        // they become.
        characters += 1;
        for (const TextRun& run : paragraph.runs) characters += run.text.size();
    }
    text_.reserve(qsizetype(characters));
    const std::size_t count = report.paragraphs.size();
    firstRun_.reserve(count + 1);
    starts_.reserve(count);
    lineLook_.reserve(count);
    tabSet_.reserve(count);
    runs_.reserve(count);
}

void ReportLines::add(const ReportParagraph& paragraph, const TextRun& plain) {
    startParagraph();
    firstRun_.push_back(std::uint32_t(runs_.size()));
    // The first run counts even when its text is empty, so a blank line keeps its own height.
    lineLook_.push_back(lookOf(paragraph.runs.empty() ? plain : paragraph.runs.front()));
    tabSet_.push_back(tabSetOf(paragraph.tabStops));
    for (const TextRun& run : paragraph.runs) {
        if (run.text.empty()) continue;
        const qsizetype start = text_.size();
        text_ += qtText(run.text);
        const std::uint16_t look = lookOf(run);
        // Only a run of this same paragraph may be extended; joining across paragraphs would take
        // in the line break. "ab" and "cd" in one look become a single run of length 4.
        const bool joined = runs_.size() > firstRun_.back() && runs_.back().look == look;
        if (joined)
            runs_.back().length += text_.size() - start;
        else
            runs_.push_back(Run{start, text_.size() - start, look});
    }
}

std::uint16_t ReportLines::lookOf(const TextRun& run) {
    const TextRun look = shownLook(run);
    for (std::size_t i = 0; i < looks_.size(); ++i)
        if (sameLook(looks_[i], look)) return std::uint16_t(i);
    looks_.push_back(look);
    // Pushed together with looks_, so one index serves both tables.
    lookFormats_.push_back(reportCharFormat(look, font_.family()));
    return std::uint16_t(looks_.size() - 1);
}

std::uint16_t ReportLines::tabSetOf(const std::vector<double>& stops) {
    // Paragraphs in a row mostly share their stops: the last set first.
    for (std::size_t i = tabSets_.size(); i-- > 0;)
        if (tabSets_[i] == stops) return std::uint16_t(i);
    tabSets_.push_back(stops);
    return std::uint16_t(tabSets_.size() - 1);
}

QList<QTextLayout::FormatRange> ReportLines::formats(std::size_t paragraph) const {
    QList<QTextLayout::FormatRange> ranges;
    const qsizetype start = starts_[paragraph];
    // Positions are made relative to the paragraph: a run at 103 in a paragraph starting at 100
    // gives start 3.
    for (std::uint32_t r = firstRun_[paragraph]; r < firstRun_[paragraph + 1]; ++r)
        ranges.append({int(runs_[r].start - start), int(runs_[r].length), lookFormats_[runs_[r].look]});
    return ranges;
}

const QTextCharFormat& ReportLines::lineFormat(std::size_t paragraph) const {
    return lookFormats_[lineLook_[paragraph]];
}

const std::vector<double>& ReportLines::tabStops(std::size_t paragraph) const {
    return tabSets_[tabSet_[paragraph]];
}

void ReportLines::prepare(std::size_t paragraph, QTextLayout& layout, const QFont&) const {
    layout.setText(paragraphText(paragraph));
    // An empty line is as high as its own look.
    layout.setFont(paragraphLength(paragraph) == 0 ? lineFormat(paragraph).font() : font_);
    QTextOption option;
    // A paragraph stays one line however long it is.
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabs(reportTabs(tabStops(paragraph), unitsPerPoint_));
    layout.setTextOption(option);
    layout.setFormats(formats(paragraph));
}

ReportDocument ReportLines::document(std::uint32_t fontColor) const {
    ReportDocument report;
    report.fontName = coreText(font_.family());
    // pointSize() is -1 for a font sized in pixels.
    report.fontSize = font_.pointSize() > 0 ? font_.pointSize() : 10;
    report.fontColor = fontColor;
    const double unitsPerPoint = unitsPerPoint_;
    // Converted once per set, not once per paragraph, and indexed like tabSets_.
    std::vector<std::vector<double>> stopsRead;
    for (const std::vector<double>& stops : tabSets_) {
        std::vector<double> read;
        for (double point : stops) read.push_back(tabStopAsRead(point * unitsPerPoint, unitsPerPoint));
        stopsRead.push_back(std::move(read));
    }
    report.paragraphs.resize(std::max<std::size_t>(paragraphCount(), 1));
    if (paragraphCount() == 0) {
        // The editor's one empty line, in the look of text without one of its own.
        report.paragraphs.front().runs.push_back(TextRun{"", false, false, report.fontSize, fontColor});
        return report;
    }
    for (std::size_t p = 0; p < paragraphCount(); ++p) {
        ReportParagraph& paragraph = report.paragraphs[p];
        paragraph.tabStops = stopsRead[tabSet_[p]];
        for (std::uint32_t r = firstRun_[p]; r < firstRun_[p + 1]; ++r) {
            TextRun run = looks_[runs_[r].look];
            run.text = coreText(text_.mid(runs_[r].start, runs_[r].length));
            paragraph.runs.push_back(std::move(run));
        }
        // An empty paragraph gets one empty run so that its look is not lost.
        if (paragraph.runs.empty()) paragraph.runs.push_back(looks_[lineLook_[p]]);
    }
    return report;
}

}  // namespace karvo
