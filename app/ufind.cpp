/*
 * Searches and replaces text in whichever editor the caller names at the moment of a button press.
 * Find, Replace and Replace All first let findInLinesView deal with a LinesView, which either ends
 * the job or hands over an ordinary editor; EditorAccess then lets both editor classes be handled
 * alike. The matching is done by findInDocument on a range given as start and length, which is how
 * Replace All stays within a selection. The selection left by one press is where the next one
 * starts from.
 */
#include "app/ufind.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/LinesView.h"
#include "app/QtText.h"
#include "app/Services.h"
#include "core/NumberText.h"

namespace karvo {

namespace {

/// The two kinds of editor the window works on, behind one face.
class EditorAccess {
public:
    // At most one cast succeeds, since neither editor class derives from the other; a null or
    // different widget leaves both pointers null. Check valid() before calling document() or the
    // cursor methods, which fall back to rich_ without testing it.
    explicit EditorAccess(QWidget* widget)
        : plain_(qobject_cast<QPlainTextEdit*>(widget)), rich_(qobject_cast<QTextEdit*>(widget)) {}

    bool valid() const { return plain_ || rich_; }
    QTextDocument& document() const { return plain_ ? *plain_->document() : *rich_->document(); }
    QTextCursor cursor() const { return plain_ ? plain_->textCursor() : rich_->textCursor(); }
    void setCursor(const QTextCursor& cursor) const {
        if (plain_)
            plain_->setTextCursor(cursor);
        else
            rich_->setTextCursor(cursor);
    }
    /// Length of the whole text (the document's last paragraph end not counted).
    int length() const { return document().characterCount() - 1; }

    /// Selects `length` characters from `start`; returns the cursor.
    QTextCursor select(int start, int length) const {
        // The first setPosition places the anchor and the second moves the caret away from it.
        // This cursor is a separate object, so the editor shows the selection only after
        // setCursor.
        QTextCursor cursor(&document());
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        setCursor(cursor);
        return cursor;
    }

    QWidget* updating() const { return plain_ ? static_cast<QWidget*>(plain_) : rich_; }

private:
    QPlainTextEdit* plain_;
    QTextEdit* rich_;
};

QString number(long long value) { return qtText(formatInteger(value)); }

}  // namespace

int findInDocument(const QTextDocument& document, const QString& text, int start, int length) {
    // The length test also turns away a negative range, as the text is not empty by then.
    if (text.isEmpty() || length < text.size() || start < 0) return -1;
    const QTextCursor found = document.find(text, start);  // case ignored, also inside words
    // Checking the first match is enough, as a later one would end further on. In "abcABC", "abc"
    // searched from 1 is found at 3 and ends at 6: a length of 5 accepts it, a length of 4 gives
    // -1.
    if (found.isNull() || found.selectionEnd() > start + length) return -1;
    return found.selectionStart();
}

Tfind::Tfind(Services& services, std::function<QWidget*()> activeEditor, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      services_(services),
      activeEditor_(std::move(activeEditor)) {
    setObjectName("find");
    setWindowTitle("Find, Replace");
    setModal(false);

    QFont courier("Courier New", 10);
    courier.setStyleHint(QFont::TypeWriter);
    QPalette navy = palette();
    navy.setColor(QPalette::Text, QColor(0, 0, 128));
    auto edit = [&](const char* name) {
        auto* box = new QLineEdit(this);
        box->setObjectName(name);
        box->setFixedWidth(250);
        box->setFont(courier);
        box->setPalette(navy);
        return box;
    };
    findt = edit("findt");
    replt = edit("replt");
    auto button = [this](const char* name, const char* caption) {
        auto* push = new QPushButton(caption, this);
        push->setObjectName(name);
        push->setFixedWidth(84);
        return push;
    };
    findbut = button("findbut", "Find");
    repbut = button("repbut", "Replace");
    repallbut = button("repallbut", "Replace All");
    ZavBut = button("ZavBut", "Close");
    findbut->setDefault(true);
    connect(findbut, &QPushButton::clicked, this, [this] { findrep(findbut); });
    connect(repbut, &QPushButton::clicked, this, [this] { findrep(repbut); });
    connect(repallbut, &QPushButton::clicked, this, [this] { repallbutClick(); });
    connect(ZavBut, &QPushButton::clicked, this, [this] { ZavButClick(); });

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new QLabel("Find :", this));
    texts->addWidget(findt);
    texts->addSpacing(6);
    texts->addWidget(new QLabel("Replace with :", this));
    texts->addWidget(replt);
    texts->addStretch(1);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(3);
    for (QPushButton* push : {findbut, repbut, repallbut, ZavBut}) buttons->addWidget(push);
    buttons->addStretch(1);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addLayout(texts, 0, 0);
    layout->setColumnStretch(1, 1);
    layout->addLayout(buttons, 0, 2);  // the buttons keep to the right edge
    setFixedSize(sizeHint().expandedTo(QSize(361, 126)));
}

void Tfind::showEvent(QShowEvent* event) {
    // Centred on the first show only, so a window the user has moved is not pulled back when
    // opened again.
    if (!placed_) {
        placed_ = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QDialog::showEvent(event);
}

bool Tfind::findInLinesView(QWidget*& widget, bool replacing) {
    auto* view = qobject_cast<LinesView*>(widget);
    if (!view || !view->lines()) return false;
    if (replacing) {
        // Replacing needs the editor: a long data file goes into it first.
        widget = view->makeEditable ? view->makeEditable() : nullptr;
        if (!widget && !view->makeEditable)
            services_.showMessage("A report this long is shown read-only: it cannot be replaced in.");
        // An editor in `widget` gives false, and the caller goes on to replace in it; null gives
        // true and ends the press.
        return !widget;
    }
    const QString text = findt->text();
    const qsizetype start = view->selectionEnd();
    const qsizetype pos =
        text.isEmpty() ? -1 : view->lines()->text().indexOf(text, start, Qt::CaseInsensitive);
    if (pos < 0)
        services_.showMessage("String not found.");
    else
        view->select(pos, text.size());
    return true;
}

void Tfind::findrep(QPushButton* button) {
    QWidget* widget = activeEditor_ ? activeEditor_() : nullptr;
    if (findInLinesView(widget, button == repbut)) return;
    const EditorAccess editor(widget);
    if (!editor.valid()) return;
    const QString text = findt->text();
    const QTextCursor current = editor.cursor();
    // From the end of the selection, or the caret; no wrap-around.
    const int start = current.hasSelection() ? current.selectionEnd() : current.position();
    const int pos = findInDocument(editor.document(), text, start, editor.length() - start);
    if (pos < 0) {
        services_.showMessage("String not found.");
        return;
    }
    // The selected match sets the start of the next press: in "ab ab" with the caret at 0, the
    // first press selects 0 to 2, and the second searches from 2 and finds the match at 3.
    QTextCursor found = editor.select(pos, int(text.size()));
    if (button != repbut) return;
    const QString replacement = replt->text();
    // insertText overwrites the selected match. Selecting the new text afterwards makes the next
    // search start behind it, so a replacement that contains the searched text is not matched
    // again.
    found.insertText(replacement);
    editor.select(pos, int(replacement.size()));
}

void Tfind::repallbutClick() {
    QWidget* widget = activeEditor_ ? activeEditor_() : nullptr;
    if (findInLinesView(widget, true)) return;
    const EditorAccess editor(widget);
    if (!editor.valid()) return;
    const QString text = findt->text();
    const QString replacement = replt->text();
    const QTextCursor current = editor.cursor();
    int a = 0, n = editor.length();
    if (current.hasSelection()) {
        a = current.selectionStart();
        n = current.selectionEnd() - a;
    }
    const int findLength = int(text.size()), replLength = int(replacement.size());
    const int d = replLength - findLength;

    // One undoable change, laid out and painted once at the end.
    QWidget* view = editor.updating();
    // Painting and the edit block are both switched back below, so no return may be added in
    // between.
    view->setUpdatesEnabled(false);
    QTextCursor edit(&editor.document());
    edit.beginEditBlock();
    long long count = 0;
    int pos = findInDocument(editor.document(), text, a, n);
    while (pos >= 0) {
        edit.setPosition(pos);
        edit.setPosition(pos + findLength, QTextCursor::KeepAnchor);
        edit.insertText(replacement);
        ++count;
        // After the inserted text, up to the range's end, which moved by d.
        const int next = pos + replLength;
        // Matches before this point have already shifted the end. Replacing "a" by "bb" in "xaya"
        // has n = 4 and d = 1: after the match at 1, next is 3 and end is 5, so the search covers
        // 3 to 5 and finds the second match at 4. Then next and end are both 6, the length is 0
        // and the loop stops.
        const long long end = a + n + count * d;
        pos = findInDocument(editor.document(), text, next, int(end - next));
    }
    edit.endEditBlock();
    view->setUpdatesEnabled(true);

    if (count > 0)
        services_.showMessage("String replaced " + number(count) + " times.");
    else
        services_.showMessage("String not found.");
    // The worked range stays selected at its new length, so another press covers the same stretch.
    editor.select(a, int(n + count * d));
}

// Hiding keeps the window with its two texts for the next time.
void Tfind::ZavButClick() { hide(); }

}  // namespace karvo
