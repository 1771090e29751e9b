// The Results page's report: the report editor shows a report as rich text;
// a long one is shown instead by a view over the editor that lays out only
// what it shows, read-only.

#include <QEvent>
#include <QPrinter>
#include <QTextDocument>
#include <QTextEdit>

#include "app/LinesView.h"
#include "app/QtText.h"
#include "app/ReportLines.h"
#include "app/ReportRender.h"
#include "app/umain.h"
#include "core/NumberText.h"

namespace karvo {

LinesView* Tmain::createLinesView(QWidget* editor, const char* name, Editor kind) {
    auto* view = new LinesView(editor);
    view->setObjectName(name);
    view->hide();
    connect(view, &LinesView::cursorPositionChanged, this, [this, kind] {
        if (computation_.state.activeEditor == kind) posun();
    });
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& at) { alfatContextPopup(view, at); });
    return view;
}

void Tmain::createReportView() { reportView = createLinesView(results, "reportView", Editor::results); }

LinesView* Tmain::shownReportView() const {
    return reportView && reportView->lines() ? reportView : nullptr;
}

void Tmain::renderResults(const ReportDocument& report) {
    if (report.paragraphs.size() <= longReportParagraphs) {
        reportView->withdraw();
        longReport_.reset();
        renderReport(*results, report);
        return;
    }
    showLongReport([&] { return std::make_shared<const ReportLines>(report); });
}

void Tmain::adoptReport(ReportDocument& report) {
    if (report.paragraphs.size() <= longReportParagraphs) return renderResults(report);
    showLongReport([&] { return std::make_shared<const ReportLines>(std::move(report)); });
    report = ReportDocument{};
}

void Tmain::showLongReport(const std::function<std::shared_ptr<const ReportLines>()>& build) {
    // The editor's own document and the last long report would only hold
    // memory while the new one is built: let go first.
    results->clear();
    reportView->clear();
    longReport_.reset();
    longReport_ = build();
    reportView->setFont(longReport_->font());
    reportView->showOverParent(longReport_);
}

ReportDocument Tmain::shownReport(std::uint32_t fontColor) const {
    if (longReport_) return longReport_->document(fontColor);
    return reportFromDocument(*results->document(), fontColor);
}

void Tmain::showPositionOf(const LinesView& view) {
    const ShownLines& lines = *view.lines();
    auto number = [](long long value) { return qtText(formatInteger(value)); };
    const std::size_t paragraph = lines.paragraphAt(view.caret());
    const qsizetype column = view.caret() - lines.paragraphStart(paragraph);
    showInPanel(0, " row " + number((long long)paragraph + 1) + " / " +
                       number((long long)lines.paragraphCount()));
    showInPanel(1, " col " + number(column + 1) + " / " + number(lines.paragraphLength(paragraph) + 1));
    showInPanel(2, " char " + number(view.selectionStart()) + " / " + number(lines.length()));
}

void Tmain::printReport(QPrinter& printer) {
    LinesView* view = shownReportView();
    if (!view) return results->print(&printer);
    // The editor's document of the same report, for the printer only.
    const ReportDocument report = longReport_->document(0);
    std::unique_ptr<QTextDocument> document(reportTextDocument(report, nullptr));
    document->print(&printer);
}

}  // namespace karvo
