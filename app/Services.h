#pragma once
// Everything the window asks of the desktop around it: message boxes, file
// dialogs, the input prompt, the printer, font and colour dialogs, the beep,
// the clipboard and the "open" action. The Qt implementation shows the real
// dialogs; the scripted fake answers from queues so tests never block.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QUrl>
#include <optional>

class QPrinter;
class QWidget;

namespace karvo {

/// One file dialog: caption, filter in Qt's form ("Text files (*.txt);;All files (*)"),
/// default suffix without the dot, start directory.
struct FileDialogRequest {
    QString caption;
    QString filter;
    QString defaultSuffix;
    QString directory;
};

/// A font with the colour of its text.
struct FontChoice {
    QFont font;
    QColor color;
};

class Services {
public:
    virtual ~Services() = default;

    /// The window that owns the dialogs (centring, modality).
    virtual void setParentWindow(QWidget*) {}

    /// Modal box with an error icon and one OK button.
    virtual void showError(const QString& text) = 0;
    /// Modal box without an icon and one OK button.
    virtual void showMessage(const QString& text) = 0;
    /// Confirmation with Yes and No; true for Yes.
    virtual bool confirm(const QString& text) = 0;

    /// Open and save dialogs; nothing when cancelled. The save dialog never
    /// asks about replacing a file: the commands ask themselves.
    virtual std::optional<QString> openFileName(const FileDialogRequest& request) = 0;
    virtual std::optional<QString> saveFileName(const FileDialogRequest& request) = 0;

    /// Input prompt with a default answer; nothing when cancelled.
    virtual std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                             const QString& defaultAnswer) = 0;

    /// The print dialog on `printer`; true when confirmed.
    virtual bool choosePrinter(QPrinter& printer) = 0;
    /// Font dialog with the effects (colour, underline, strike-out), limited
    /// to point sizes minSize..maxSize; nothing on cancel.
    virtual std::optional<FontChoice> chooseFont(const FontChoice& initial, int minSize,
                                                 int maxSize) = 0;
    virtual std::optional<QColor> chooseColor(const QColor& initial) = 0;

    virtual void beep() = 0;
    virtual void setClipboardImage(const QImage& image) = 0;
    /// The system's "open" action on a file or a web or mail address.
    virtual bool openUrl(const QUrl& url) = 0;
};

}  // namespace karvo
