#pragma once
// A view of many lines that lays out only the lines it shows (a report of a
// million rows would take the rich-text editor minutes and gigabytes to lay
// out, a data file of a million lines the data editor seconds). Read-only;
// the caret and a selection move with the mouse and the keys as in the
// editors, and Copy, Select All and Find work on it. The scroll bar counts
// lines, as the data editor's does.

#include <QAbstractScrollArea>
#include <functional>
#include <memory>
#include <vector>

#include "app/ShownLines.h"

class QTextLayout;

namespace karvo {

class LinesView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit LinesView(QWidget* parent = nullptr);
    ~LinesView() override;

    /// Shows `lines` from their start, the caret at the start.
    void setLines(std::shared_ptr<const ShownLines> lines);
    void clear();

    /// Shows `lines` over the whole of the parent (an editor), which passes
    /// its focus on to the view meanwhile.
    void showOverParent(std::shared_ptr<const ShownLines> lines);
    /// Hidden and emptied; the parent has its focus again.
    void withdraw();
    /// The report shown, or null.
    const std::shared_ptr<const ShownLines>& lines() const { return lines_; }

    /// Asked when the user would edit the text: gives the editor that takes
    /// the edit instead, null where the text stays read-only.
    std::function<QWidget*()> makeEditable;
    /// The view takes the editor's font and colours whenever they change.
    bool followsEditorLook = false;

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
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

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
    /// An edit of the text by the key, handed to the editor makeEditable gives.
    bool handOverEdit(QKeyEvent* event);

    std::shared_ptr<const ShownLines> lines_;
    std::vector<Shown> shown_;
    qsizetype caret_ = 0;
    qsizetype anchor_ = 0;
    int widest_ = 0;
};

}  // namespace karvo
