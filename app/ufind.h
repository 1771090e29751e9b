#pragma once
// The find and replace window (Tfind): a small tool window above the main
// window that works on the active editor, looked up at every press. Created
// once, only shown and hidden.

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class QTextDocument;

namespace karvo {

class Services;

/// Position of the first occurrence of `text` inside [start, start + length)
/// of the document's text, ignoring letter case; -1 when there is none. An
/// empty text is never found.
int findInDocument(const QTextDocument& document, const QString& text, int start, int length);

class Tfind : public QDialog {
    Q_OBJECT
public:
    /// `activeEditor` names the editor (QPlainTextEdit or QTextEdit) searched.
    Tfind(Services& services, std::function<QWidget*()> activeEditor, QWidget* parent = nullptr);

    /// Find (`findbut`) and Replace (`repbut`).
    void findrep(QPushButton* button);
    void repallbutClick();

    QLineEdit* findt = nullptr;
    QLineEdit* replt = nullptr;
    QPushButton* findbut = nullptr;
    QPushButton* repbut = nullptr;
    QPushButton* repallbut = nullptr;
    QPushButton* ZavBut = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ZavButClick();
    /// Find on the view of a long text (true: done); replacing, the editor
    /// the view gives instead, or the view's read-only message (true).
    bool findInLinesView(QWidget*& widget, bool replacing);

    Services& services_;
    std::function<QWidget*()> activeEditor_;
    bool placed_ = false;
};

}  // namespace karvo
