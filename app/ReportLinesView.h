#pragma once
// The view of a long report: lays out only the paragraphs it shows (a
// report of a million rows would take the rich-text editor minutes and
// gigabytes to lay out). Read-only; the caret and a selection move with the
// mouse and the keys as in the editor, and Copy, Select All and Find work on
// it. The scroll bar counts paragraphs, as the data editor counts lines.

#include <QAbstractScrollArea>
#include <memory>
#include <vector>

#include "app/ReportLines.h"

class QTextLayout;

namespace karvo {

class ReportLinesView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ReportLinesView(QWidget* parent = nullptr);
    ~ReportLinesView() override;

    /// Shows `lines` from their start, the caret at the start.
    void setLines(std::shared_ptr<const ReportLines> lines);
    void clear();
    /// The report shown, or null.
    const std::shared_ptr<const ReportLines>& lines() const { return lines_; }

    /// The caret (where a selection ends) and the selection's other end.
    qsizetype caret() const { return caret_; }
    qsizetype anchor() const { return anchor_; }
    qsizetype selectionStart() const { return std::min(caret_, anchor_); }
    qsizetype selectionEnd() const { return std::max(caret_, anchor_); }
    QString selectedText() const;
    /// Selects [start, start + length) and scrolls it into view.
    void select(qsizetype start, qsizetype length);
    /// The first paragraph shown at the top.
    std::size_t firstShown() const;

    void copy() const;
    void selectAll();

signals:
    void cursorPositionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    /// A paragraph laid out where the last paint put it.
    struct Shown {
        std::size_t paragraph;
        int top;
        std::unique_ptr<QTextLayout> layout;
    };
    std::unique_ptr<QTextLayout> layoutOf(std::size_t paragraph) const;
    void layOutShown();
    qsizetype positionAt(const QPoint& point);
    void moveCaret(qsizetype position, bool keepAnchor);
    void ensureCaretShown();
    int linesPerPage() const;
    void updateScrollBars();

    std::shared_ptr<const ReportLines> lines_;
    std::vector<Shown> shown_;
    qsizetype caret_ = 0;
    qsizetype anchor_ = 0;
    int widest_ = 0;
    double unitsPerPoint_ = 1;
};

}  // namespace karvo
