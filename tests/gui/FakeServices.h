#pragma once
// Services for tests: every answer comes from a queue filled beforehand
// (an empty queue means Cancel, No, or the default answer), and every request
// is recorded, so a test drives the real window without a dialog ever opening.

#include <QList>
#include <QStringList>
#include <deque>

#include "app/Services.h"

namespace karvo {

class FakeServices final : public Services {
public:
    // Scripted answers, taken from the front.
    std::deque<std::optional<QString>> openAnswers;
    std::deque<std::optional<QString>> saveAnswers;
    std::deque<bool> confirmAnswers;
    std::deque<std::optional<QString>> inputAnswers;
    std::deque<bool> printAnswers;
    /// Where a confirmed print goes (a PDF file); empty prints nowhere.
    QString printFile;
    std::deque<std::optional<FontChoice>> fontAnswers;
    std::deque<std::optional<QColor>> colorAnswers;

    // What the window asked for.
    QStringList errors;
    QStringList messages;
    QStringList confirmations;
    QList<FileDialogRequest> openRequests;
    QList<FileDialogRequest> saveRequests;
    QStringList prompts;
    /// The initial font and size limits of each font dialog.
    QList<FontChoice> fontRequests;
    QList<std::pair<int, int>> fontSizeLimits;
    int printRequests = 0;
    int beeps = 0;
    QImage clipboard;
    QList<QUrl> opened;

    void showError(const QString& text) override { errors << text; }
    void showMessage(const QString& text) override { messages << text; }
    bool confirm(const QString& text) override;
    std::optional<QString> openFileName(const FileDialogRequest& request) override;
    std::optional<QString> saveFileName(const FileDialogRequest& request) override;
    std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                     const QString& defaultAnswer) override;
    bool choosePrinter(QPrinter& printer) override;
    std::optional<FontChoice> chooseFont(const FontChoice& initial, int minSize, int maxSize) override;
    std::optional<QColor> chooseColor(const QColor& initial) override;
    void beep() override { ++beeps; }
    void setClipboardImage(const QImage& image) override { clipboard = image; }
    bool openUrl(const QUrl& url) override;
};

}  // namespace karvo
