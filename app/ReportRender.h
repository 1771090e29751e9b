#pragma once
// The report between its document value and the report editor: rendering a
// ReportDocument into the QTextEdit in one edit block, and reading the
// editor's (possibly edited) content back into a ReportDocument for saving.

#include <QFont>
#include <QTextCharFormat>
#include <QTextOption>
#include <cstdint>
#include <vector>

#include "report/ReportDocument.h"

class QObject;
class QTextDocument;
class QTextEdit;

namespace karvo {

/// Tab positions of QTextOption are pixels at the screen's logical DPI; the
/// report gives them in points.
double tabUnitsPerPoint();

/// The tab stops of a paragraph for the text layout.
QList<QTextOption::Tab> reportTabs(const std::vector<double>& points, double unitsPerPoint);
/// A tab stop of the text layout back in points, as the editor's content is read.
double tabStopAsRead(double position, double unitsPerPoint);
/// The look of a run: the report's font family with the run's weight, slant, size, colour.
QTextCharFormat reportCharFormat(const TextRun& run, const QString& family);
/// The report's own font (10 points when it gives no size).
QFont reportFont(const ReportDocument& report);

/// The report as a rich-text document of `parent` (the editor's content, or
/// what is printed).
QTextDocument* reportTextDocument(const ReportDocument& report, QObject* parent);

/// Replaces the editor's whole content with the report: font of the document,
/// runs with bold, italic, size and colour, paragraphs with their tab stops.
/// The editor is hidden while it is filled; the caret ends at the start.
void renderReport(QTextEdit& editor, const ReportDocument& report);

/// The editor's content as a report document: one paragraph per block, one run
/// per fragment. `fontColor` is the colour of text without a colour of its own.
ReportDocument reportFromDocument(const QTextDocument& document, std::uint32_t fontColor);

}  // namespace karvo
