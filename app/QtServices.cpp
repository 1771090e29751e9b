#include "app/QtServices.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <QClipboard>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace karvo {

namespace {

/// Every box carries the application's title, as message boxes of the program do.
void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, QApplication::applicationName(), text, QMessageBox::Ok, parent);
    box.exec();
}

std::optional<QString> runFileDialog(QWidget* parent, const FileDialogRequest& request,
                                     QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, request.caption, request.directory, request.filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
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
    bool ok = false;
    QString answer = QInputDialog::getText(parent_, caption, prompt, QLineEdit::Normal,
                                           defaultAnswer, &ok);
    if (!ok) return std::nullopt;
    return answer;
}

bool QtServices::choosePrinter(QPrinter& printer) {
    QPrintDialog dialog(&printer, parent_);
    return dialog.exec() == QDialog::Accepted;
}

std::optional<FontChoice> QtServices::chooseFont(const FontChoice& initial, int minSize, int maxSize) {
    // Qt's font dialog has no colour among its effects: it is embedded with a
    // colour button beside it.
    QDialog dialog(parent_);
    dialog.setWindowTitle("Font");
    auto* fonts = new QFontDialog(initial.font, &dialog);
    fonts->setWindowFlags(Qt::Widget);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    QColor colour = initial.color.isValid() ? initial.color : QColor(Qt::black);
    auto* colourButton = new QPushButton("Colour...", &dialog);
    auto showColour = [colourButton, &colour] {
        QPixmap swatch(16, 16);
        swatch.fill(colour);
        colourButton->setIcon(QIcon(swatch));
    };
    showColour();
    QObject::connect(colourButton, &QPushButton::clicked, &dialog, [&] {
        const QColor chosen = QColorDialog::getColor(colour, &dialog);
        if (chosen.isValid()) colour = chosen;
        showColour();
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(fonts);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QString("Sizes %1 to %2 points.").arg(minSize).arg(maxSize), &dialog));
    row->addStretch(1);
    row->addWidget(colourButton);
    row->addWidget(buttons);
    layout->addLayout(row);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    QFont font = fonts->currentFont();
    font.setPointSize(std::clamp(font.pointSize(), minSize, maxSize));
    return FontChoice{font, colour};
}

std::optional<QColor> QtServices::chooseColor(const QColor& initial) {
    QColor colour = QColorDialog::getColor(initial, parent_);
    if (!colour.isValid()) return std::nullopt;
    return colour;
}

void QtServices::beep() { QApplication::beep(); }

void QtServices::setClipboardImage(const QImage& image) {
    QApplication::clipboard()->setImage(image);
}

bool QtServices::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

}  // namespace karvo
