/*
 * Paints a window onto a long shared text: the vertical scroll bar's value is the index of the top
 * paragraph, and each paint lays out paragraphs from there until the viewport is full. Caret and
 * anchor are positions in the whole text, and the mouse, the keys and the selecting calls change
 * them through moveCaret, which clamps, scrolls and signals. Mouse hits are resolved against the
 * layouts kept from the latest pass, so these must be renewed after scrolling. A null text is the
 * empty state. Editing keys can be passed to an editor supplied by a callback.
 */
#include "app/LinesView.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace karvo {

namespace {

constexpr int margin = 4;  // the report editor's document margin

}  // namespace

LinesView::LinesView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    verticalScrollBar()->setSingleStep(1);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(),
            [this] { viewport()->update(); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(),
            [this] { viewport()->update(); });
}

// Defined here, where QTextLayout is a complete type: the header only declares it, and the
// unique_ptr in Shown must be able to delete it.
LinesView::~LinesView() = default;

void LinesView::setLines(std::shared_ptr<const ShownLines> lines) {
    lines_ = std::move(lines);
    // The kept layouts, the caret and the widest width belong to the former text, so they are
    // reset before the scroll ranges are computed anew.
    shown_.clear();
    caret_ = anchor_ = 0;
    widest_ = 0;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
    emit cursorPositionChanged();
}

void LinesView::clear() { setLines(nullptr); }

// Needs a parent widget. Focus is read first, because the proxy and show() come later; the view's
// own focus counts too, for a call while it is already shown. Installing the same filter again
// does not make it run twice.
void LinesView::showOverParent(std::shared_ptr<const ShownLines> lines) {
    QWidget* editor = parentWidget();
    const bool focused = editor->hasFocus() || hasFocus();
    editor->installEventFilter(this);
    setGeometry(editor->rect());
    setLines(std::move(lines));
    editor->setFocusProxy(this);
    show();
    if (focused) setFocus();
}

void LinesView::withdraw() {
    if (!lines_) return;
    QWidget* editor = parentWidget();
    // Read before hide(), which takes the focus away. The proxy must also be gone before the
    // editor gets the focus back, or setFocus would lead to this hidden view again.
    const bool focused = hasFocus();
    editor->setFocusProxy(nullptr);
    hide();
    clear();
    if (focused) editor->setFocus();
}

bool LinesView::eventFilter(QObject* watched, QEvent* event) {
    QWidget* editor = parentWidget();
    if (watched == editor && event->type() == QEvent::Resize) setGeometry(editor->rect());
    if (watched == editor && followsEditorLook && event->type() == QEvent::FontChange)
        setFont(editor->font());
    if (watched == editor && followsEditorLook && event->type() == QEvent::PaletteChange)
        setPalette(editor->palette());
    return QAbstractScrollArea::eventFilter(watched, event);
}

bool LinesView::focusNextPrevChild(bool next) {
    // Tab is typed into the data, as in its editor.
    return makeEditable ? false : QAbstractScrollArea::focusNextPrevChild(next);
}

// Returns true for an editing key even when the callback gives no editor, so the key is then
// swallowed. Without a callback nothing counts as an edit. Ctrl+C is not one either and goes on to
// keyPressEvent's own handling.
bool LinesView::handOverEdit(QKeyEvent* event) {
    if (!makeEditable) return false;
    const bool edits = event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
                       event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo) ||
                       event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete ||
                       event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                       event->key() == Qt::Key_Tab ||
                       (!event->text().isEmpty() && event->text().front().isPrint() &&
                        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)));
    if (!edits) return false;
    if (QWidget* editor = makeEditable()) {
        // A fresh event is sent, so the editor performs the very keystroke that called it up.
        // sendEvent delivers before it returns, so an event on the stack is enough.
        QKeyEvent again(event->type(), event->key(), event->modifiers(), event->text(),
                        event->isAutoRepeat(), ushort(event->count()));
        QApplication::sendEvent(editor, &again);
    }
    return true;
}

std::size_t LinesView::firstShown() const { return std::size_t(verticalScrollBar()->value()); }

QString LinesView::selectedText() const {
    if (!lines_) return {};
    return lines_->text().mid(selectionStart(), selectionEnd() - selectionStart());
}

void LinesView::copy() const {
    // An empty selection leaves the clipboard as it was.
    if (caret_ != anchor_) QApplication::clipboard()->setText(selectedText());
}

void LinesView::selectAll() {
    if (!lines_) return;
    anchor_ = 0;
    moveCaret(lines_->length(), true);
}

void LinesView::select(qsizetype start, qsizetype length) {
    if (!lines_) return;
    // The anchor is set before moveCaret, which emits the signal and clamps the other end: start
    // 90 and length 20 in a text of 100 select 90 to 100.
    anchor_ = std::clamp<qsizetype>(start, 0, lines_->length());
    moveCaret(anchor_ + length, true);
}

// No line width is set, so the single line takes the whole paragraph without wrapping. That is why
// the other methods look at lineAt(0) alone.
std::unique_ptr<QTextLayout> LinesView::layoutOf(std::size_t paragraph) const {
    auto layout = std::make_unique<QTextLayout>();
    lines_->prepare(paragraph, *layout, font());
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) line.setPosition(QPointF(0, 0));
    layout->endLayout();
    return layout;
}

void LinesView::layOutShown() {
    shown_.clear();
    if (!lines_) return;
    int top = margin;
    const int bottom = viewport()->height();
    for (std::size_t p = firstShown(); p < lines_->paragraphCount() && top < bottom; ++p) {
        std::unique_ptr<QTextLayout> layout = layoutOf(p);
        const QRectF box = layout->boundingRect();
        // The widest paragraph met so far, so the horizontal range grows as the user scrolls. A
        // natural width of 200.3 gives 201 + 8 + 1 = 210.
        widest_ =
            std::max(widest_, int(std::ceil(layout->lineAt(0).naturalTextWidth())) + 2 * margin + 1);
        // At least one pixel, so that each paragraph moves top on and the loop ends at the bottom
        // even if layouts have no height.
        const int height = std::max(1, int(std::ceil(box.height())));
        shown_.push_back(Shown{p, top, std::move(layout)});
        top += height;
    }
    updateScrollBars();
}

void LinesView::updateScrollBars() {
    const int count = lines_ ? int(lines_->paragraphCount()) : 0;
    QScrollBar* vertical = verticalScrollBar();
    // The range ends at the last paragraph, which can thus be scrolled up to the top of the view.
    vertical->setRange(0, std::max(0, count - 1));
    vertical->setPageStep(linesPerPage());
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(0, widest_ - viewport()->width()));
    horizontal->setPageStep(viewport()->width());
}

int LinesView::linesPerPage() const {
    const int line = std::max(1, fontMetrics().lineSpacing());
    // Counts whole lines by the font's spacing, after the top margin: a height of 404 and a
    // spacing of 20 give 20. Never below 1, so the page keys still move in a tiny view.
    return std::max(1, (viewport()->height() - margin) / line);
}

void LinesView::paintEvent(QPaintEvent*) {
    layOutShown();
    QPainter painter(viewport());
    const QPalette& colours = palette();
    painter.fillRect(viewport()->rect(), colours.base());
    if (!lines_) return;
    const int left = margin - horizontalScrollBar()->value();
    const qsizetype from = selectionStart(), to = selectionEnd();
    for (const Shown& shown : shown_) {
        const qsizetype start = lines_->paragraphStart(shown.paragraph);
        const qsizetype length = lines_->paragraphLength(shown.paragraph);
        QList<QTextLayout::FormatRange> selection;
        // Cuts the selection to this paragraph and makes it relative to its start: for a paragraph
        // at 10 of length 5, a selection from 12 to 30 becomes start 2, length 3.
        if (from < to && from <= start + length && to > start) {
            QTextLayout::FormatRange range;
            range.start = int(std::max(from, start) - start);
            range.length = int(std::min(to, start + length) - start) - range.start;
            range.format.setBackground(colours.highlight());
            range.format.setForeground(colours.highlightedText());
            selection.append(range);
        }
        shown.layout->draw(&painter, QPointF(left, shown.top), selection);
        if (hasFocus() && caret_ >= start && caret_ <= start + length)
            shown.layout->drawCursor(&painter, QPointF(left, shown.top), int(caret_ - start));
    }
}

void LinesView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// Takes the last shown paragraph whose top is at or above the point, so a point above the first
// gives the first and one below the text gives the last. The x is taken back through the margin
// and the scroll offset.
qsizetype LinesView::positionAt(const QPoint& point) {
    if (!lines_ || lines_->paragraphCount() == 0) return 0;
    if (shown_.empty()) layOutShown();
    if (shown_.empty()) return lines_->paragraphStart(firstShown());
    const Shown* hit = &shown_.front();
    for (const Shown& shown : shown_)
        if (point.y() >= shown.top) hit = &shown;
    const QTextLine line = hit->layout->lineAt(0);
    const int x = point.x() - margin + horizontalScrollBar()->value();
    const int column = line.isValid() ? line.xToCursor(x) : 0;
    return lines_->paragraphStart(hit->paragraph) + column;
}

// Callers may pass positions outside the text, such as -1 from the Left key at the start; they are
// clamped here. The anchor follows before the signal, so listeners see the finished selection. The
// signal comes even when the caret stays put.
void LinesView::moveCaret(qsizetype position, bool keepAnchor) {
    if (!lines_) return;
    caret_ = std::clamp<qsizetype>(position, 0, lines_->length());
    if (!keepAnchor) anchor_ = caret_;
    ensureCaretShown();
    viewport()->update();
    emit cursorPositionChanged();
}

void LinesView::ensureCaretShown() {
    const std::size_t paragraph = lines_->paragraphAt(caret_);
    const std::size_t page = std::size_t(linesPerPage());
    QScrollBar* vertical = verticalScrollBar();
    // Scrolls just far enough: with a page of 20 and the view at 0, paragraph 25 sets the bar to
    // 6, making it the last whole line.
    if (paragraph < firstShown())
        vertical->setValue(int(paragraph));
    else if (paragraph >= firstShown() + page)
        vertical->setValue(int(paragraph + 1 - page));
    // Across: the caret's x in its line, kept inside the view.
    const std::unique_ptr<QTextLayout> layout = layoutOf(paragraph);
    const QTextLine line = layout->lineAt(0);
    if (!line.isValid()) return;
    const int x = int(line.cursorToX(int(caret_ - lines_->paragraphStart(paragraph)))) + margin;
    // The caret's line may not have been painted yet. Its width must enter the range first,
    // because a scroll bar clamps setValue to its range.
    widest_ = std::max(widest_, int(std::ceil(line.naturalTextWidth())) + 2 * margin + 1);
    updateScrollBars();
    QScrollBar* horizontal = horizontalScrollBar();
    const int width = viewport()->width();
    // Jumps a quarter of the width further than needed, so that not every step scrolls: in a view
    // 400 wide, a caret at 1000 sets the bar to 700.
    if (x < horizontal->value())
        horizontal->setValue(std::max(0, x - width / 4));
    else if (x > horizontal->value() + width - margin)
        horizontal->setValue(x - width + width / 4);
}

void LinesView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    moveCaret(positionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

// Qt sends this in place of the second press, so a quick second click sets the caret as well.
void LinesView::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void LinesView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    QPoint at = event->position().toPoint();
    // Dragging past the top or the bottom scrolls by a line.
    QScrollBar* vertical = verticalScrollBar();
    if (at.y() < 0)
        vertical->setValue(vertical->value() - 1);
    else if (at.y() > viewport()->height())
        vertical->setValue(vertical->value() + 1);
    // The scrolling above has not been painted yet, so the kept layouts would still give positions
    // for the old top line.
    layOutShown();
    moveCaret(positionAt(at), true);
}

void LinesView::keyPressEvent(QKeyEvent* event) {
    if (!lines_) return QAbstractScrollArea::keyPressEvent(event);
    // Comes before the keys below and returns at once, since the callback may have withdrawn the
    // view and its text.
    if (handOverEdit(event)) return;
    if (event == QKeySequence::Copy) return copy();
    if (event == QKeySequence::SelectAll) return selectAll();
    const bool keep = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const std::size_t paragraph = lines_->paragraphAt(caret_);
    const qsizetype column = caret_ - lines_->paragraphStart(paragraph);
    const std::size_t last = lines_->paragraphCount() - 1;
    // Keeps the column where the target is long enough: from column 12 to a paragraph of length 5
    // the caret lands at 5, and the next move starts from 5. Steps beyond either end stop at the
    // first or last paragraph.
    auto toParagraph = [&](std::ptrdiff_t by) {
        const auto target = std::size_t(
            std::clamp<std::ptrdiff_t>(std::ptrdiff_t(paragraph) + by, 0, std::ptrdiff_t(last)));
        moveCaret(lines_->paragraphStart(target) + std::min(column, lines_->paragraphLength(target)),
                  keep);
    };
    switch (event->key()) {
    case Qt::Key_Left: return moveCaret(caret_ - 1, keep);
    case Qt::Key_Right: return moveCaret(caret_ + 1, keep);
    case Qt::Key_Up: return toParagraph(-1);
    case Qt::Key_Down: return toParagraph(1);
    case Qt::Key_PageUp: return toParagraph(-linesPerPage());
    case Qt::Key_PageDown: return toParagraph(linesPerPage());
    case Qt::Key_Home: return moveCaret(control ? 0 : lines_->paragraphStart(paragraph), keep);
    case Qt::Key_End:
        return moveCaret(control
                             ? lines_->length()
                             : lines_->paragraphStart(paragraph) + lines_->paragraphLength(paragraph),
                         keep);
    default: QAbstractScrollArea::keyPressEvent(event);
    }
}

void LinesView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The caret is drawn only with focus, so gaining or losing it needs a repaint.
    viewport()->update();
}

void LinesView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

}  // namespace karvo
