/*
 * Carries out the program's requests to the user with modal Qt dialogs placed over parent_. A
 * dialog call blocks until the dialog is closed and then turns its result into a plain answer:
 * false or an empty optional stands for a cancelled choice. The two file requests share
 * runFileDialog(), and the two message requests share showBox(). Beep, clipboard and URL calls go
 * straight to Qt without a dialog.
 */
#include "app/QtServices.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

#include "app/FontDialog.h"

namespace karvo {

namespace {

/// Every box carries the application's title, as message boxes of the program do.
void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
    // The title is read at each call, so the application name has to be set before the first box.
    QMessageBox box(icon, QApplication::applicationName(), text, QMessageBox::Ok, parent);
    box.exec();
}

std::optional<QString> runFileDialog(QWidget* parent, const FileDialogRequest& request,
                                     QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, request.caption, request.directory, request.filter);
    dialog.setAcceptMode(mode);
    // Opening accepts only a file that exists; saving also accepts a new name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    // Added to a name typed without an extension: with the suffix "txt", "results" comes back as
    // "results.txt".
    dialog.setDefaultSuffix(request.defaultSuffix);
    // The commands ask "Replace existing file ..." themselves.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

}  // namespace

void QtServices::showError(const QString& text) { showBox(parent_, QMessageBox::Critical, text); }

void QtServices::showMessage(const QString& text) { showBox(parent_, QMessageBox::NoIcon, text); }

bool QtServices::confirm(const QString& text) {
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text,
                    QMessageBox::Yes | QMessageBox::No, parent_);
    // Closing the box without choosing Yes counts as a refusal.
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtServices::openFileName(const FileDialogRequest& request) {
    return runFileDialog(parent_, request, QFileDialog::AcceptOpen);
}

std::optional<QString> QtServices::saveFileName(const FileDialogRequest& request) {
    return runFileDialog(parent_, request, QFileDialog::AcceptSave);
}

std::optional<QString> QtServices::inputText(const QString& caption, const QString& prompt,
                                             const QString& defaultAnswer) {
    // Tells a cancelled prompt from an accepted empty answer, which is returned as an empty
    // string.
    bool ok = false;
    QString answer =
        QInputDialog::getText(parent_, caption, prompt, QLineEdit::Normal, defaultAnswer, &ok);
    if (!ok) return std::nullopt;
    return answer;
}

bool QtServices::choosePrinter(QPrinter& printer) {
    // The dialog writes the chosen settings into the caller's printer.
    QPrintDialog dialog(&printer, parent_);
    return dialog.exec() == QDialog::Accepted;
}

std::optional<FontChoice> QtServices::chooseFont(const FontChoice& initial, int minSize, int maxSize) {
    FontDialog dialog(initial, minSize, maxSize, parent_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.choice();
}

std::optional<QColor> QtServices::chooseColor(const QColor& initial) {
    QColor colour = QColorDialog::getColor(initial, parent_);
    // getColor() reports a cancelled dialog by an invalid colour.
    if (!colour.isValid()) return std::nullopt;
    return colour;
}

void QtServices::beep() { QApplication::beep(); }

void QtServices::setClipboardImage(const QImage& image) { QApplication::clipboard()->setImage(image); }

bool QtServices::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

}  // namespace karvo
