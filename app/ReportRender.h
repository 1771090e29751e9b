#pragma once
// The report between its document value and the report editor: rendering a
// ReportDocument into the QTextEdit in one edit block, and reading the
// editor's (possibly edited) content back into a ReportDocument for saving.

#include <cstdint>

#include "report/ReportDocument.h"

class QTextDocument;
class QTextEdit;

namespace karvo {

/// Tab positions of QTextOption are pixels at the screen's logical DPI; the
/// report gives them in points.
double tabUnitsPerPoint();

/// Replaces the editor's whole content with the report: font of the document,
/// runs with bold, italic, size and colour, paragraphs with their tab stops.
/// The editor is hidden while it is filled; the caret ends at the start.
void renderReport(QTextEdit& editor, const ReportDocument& report);

/// The editor's content as a report document: one paragraph per block, one run
/// per fragment. `fontColor` is the colour of text without a colour of its own.
ReportDocument reportFromDocument(const QTextDocument& document, std::uint32_t fontColor);

}  // namespace karvo
