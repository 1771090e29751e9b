#pragma once
// Text of many lines held as one string for a view that lays out only the
// lines it shows (app/LinesView): a '\n' after every line but the last, and
// positions counted as the editors count them. Immutable once built, so a
// command on a worker thread may read it too.

#include <QFont>
#include <QString>
#include <vector>

class QTextLayout;

namespace karvo {

class ShownLines {
public:
    virtual ~ShownLines() = default;

    std::size_t paragraphCount() const { return starts_.size(); }
    const QString& text() const { return text_; }
    /// Characters of the text (the last line's end not counted).
    qsizetype length() const { return text_.size(); }
    qsizetype paragraphStart(std::size_t paragraph) const { return starts_[paragraph]; }
    qsizetype paragraphLength(std::size_t paragraph) const;
    /// The paragraph holding position `position` (0 .. length()).
    std::size_t paragraphAt(qsizetype position) const;
    QString paragraphText(std::size_t paragraph) const;

    /// Gives `layout` the paragraph's text and looks, on one line; `font` is
    /// the view's, for text without a font of its own.
    virtual void prepare(std::size_t paragraph, QTextLayout& layout, const QFont& font) const = 0;

protected:
    /// Starts a paragraph at the end of the text so far.
    void startParagraph();

    QString text_;
    std::vector<qsizetype> starts_;
};

/// The data editor's text of a loaded file, in the editor's font, tabs as
/// the editor sets them.
class DataLines final : public ShownLines {
public:
    /// `text` as the editor would hold it after setPlainText.
    explicit DataLines(QString text);
    void prepare(std::size_t paragraph, QTextLayout& layout, const QFont& font) const override;
    /// The text as the editor gives it to a command (a no-break space as a space).
    QString plainText() const;
};

}  // namespace karvo
