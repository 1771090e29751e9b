// The Results page's report: the report editor shows a report as rich text;
// a long one is shown instead by a view over the editor that lays out only
// what it shows, read-only.

#include <QEvent>
#include <QPrinter>
#include <QTextDocument>
#include <QTextEdit>

#include "app/QtText.h"
#include "app/ReportLinesView.h"
#include "app/ReportRender.h"
#include "app/umain.h"
#include "core/NumberText.h"

namespace karvo {

namespace {

/// Keeps the view over the whole of the editor.
class Covering : public QObject {
public:
    Covering(QWidget* view, QWidget* editor) : QObject(view), view_(view) {
        editor->installEventFilter(this);
        view->setGeometry(editor->rect());
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) view_->setGeometry(static_cast<QWidget*>(watched)->rect());
        return false;
    }

private:
    QWidget* view_;
};

}  // namespace

void Tmain::createReportView() {
    reportView = new ReportLinesView(results);
    reportView->setObjectName("reportView");
    new Covering(reportView, results);
    reportView->hide();
    connect(reportView, &ReportLinesView::cursorPositionChanged, this, [this] {
        if (computation_.state.activeEditor == Editor::results) posun();
    });
    reportView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(reportView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { alfatContextPopup(reportView, at); });
}

ReportLinesView* Tmain::shownReportView() const {
    return reportView && reportView->lines() ? reportView : nullptr;
}

void Tmain::renderResults(const ReportDocument& report) {
    if (report.paragraphs.size() <= longReportParagraphs) {
        if (shownReportView()) {
            results->setFocusProxy(nullptr);
            reportView->hide();
            reportView->clear();
        }
        renderReport(*results, report);
        return;
    }
    const bool focused = results->hasFocus() || reportView->hasFocus();
    // The editor's own document and the last long report would only hold
    // memory while the new one is built: let go first.
    results->clear();
    reportView->clear();
    reportView->setLines(std::make_shared<const ReportLines>(report));
    results->setFocusProxy(reportView);
    reportView->show();
    if (focused) reportView->setFocus();
}

ReportDocument Tmain::shownReport(std::uint32_t fontColor) const {
    if (ReportLinesView* view = shownReportView()) return view->lines()->document(fontColor);
    return reportFromDocument(*results->document(), fontColor);
}

void Tmain::showPositionOf(const ReportLinesView& view) {
    const ReportLines& lines = *view.lines();
    auto number = [](long long value) { return qtText(formatInteger(value)); };
    const std::size_t paragraph = lines.paragraphAt(view.caret());
    const qsizetype column = view.caret() - lines.paragraphStart(paragraph);
    showInPanel(0, " row " + number((long long)paragraph + 1) + " / " +
                       number((long long)lines.paragraphCount()));
    showInPanel(1, " col " + number(column + 1) + " / " + number(lines.paragraphLength(paragraph) + 1));
    showInPanel(2, " char " + number(view.selectionStart()) + " / " + number(lines.length()));
}

void Tmain::printReport(QPrinter& printer) {
    ReportLinesView* view = shownReportView();
    if (!view) return results->print(&printer);
    // The editor's document of the same report, for the printer only.
    const ReportDocument report = view->lines()->document(0);
    std::unique_ptr<QTextDocument> document(reportTextDocument(report, nullptr));
    document->print(&printer);
}

}  // namespace karvo
