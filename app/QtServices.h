/*
 * Declares the dialog-backed implementation, whose only state is the window its dialogs open over.
 * That window should be set before the first dialog; until then parent_ is null and dialogs have
 * no parent. Cancelled choices come back as empty optionals or false.
 */
#pragma once
// Services through the real Qt dialogs, the system beep, the clipboard and
// QDesktopServices.

#include <QPointer>
#include <QWidget>

#include "app/Services.h"

namespace karvo {

class QtServices final : public Services {
public:
    void setParentWindow(QWidget* parent) override { parent_ = parent; }

    void showError(const QString& text) override;
    void showMessage(const QString& text) override;
    bool confirm(const QString& text) override;
    std::optional<QString> openFileName(const FileDialogRequest& request) override;
    std::optional<QString> saveFileName(const FileDialogRequest& request) override;
    std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                     const QString& defaultAnswer) override;
    bool choosePrinter(QPrinter& printer) override;
    std::optional<FontChoice> chooseFont(const FontChoice& initial, int minSize, int maxSize) override;
    std::optional<QColor> chooseColor(const QColor& initial) override;
    void beep() override;
    void setClipboardImage(const QImage& image) override;
    bool openUrl(const QUrl& url) override;

private:
    // Becomes null by itself when the window is destroyed, so no later dialog is given a dangling
    // parent.
    QPointer<QWidget> parent_;
};

}  // namespace karvo
