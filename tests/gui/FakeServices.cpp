/*
 * Plays the user in window tests: a request is logged in a list, and its answer comes from the
 * front of a queue through takeFront. Tests fill the queues before the window asks and read the
 * lists afterwards.
 */
#include "tests/gui/FakeServices.h"

#include <QPrinter>

namespace karvo {

namespace {

// Each answer serves one request, in order; an empty queue is no error and yields the caller's
// fallback.
template <class T>
T takeFront(std::deque<T>& queue, T otherwise) {
    if (!queue.empty()) {
        otherwise = std::move(queue.front());
        queue.pop_front();
    }
    return otherwise;
}

}  // namespace

bool FakeServices::confirm(const QString& text) {
    confirmations << text;
    return takeFront(confirmAnswers, false);
}

std::optional<QString> FakeServices::openFileName(const FileDialogRequest& request) {
    openRequests << request;
    return takeFront(openAnswers, std::optional<QString>{});
}

std::optional<QString> FakeServices::saveFileName(const FileDialogRequest& request) {
    saveRequests << request;
    return takeFront(saveAnswers, std::optional<QString>{});
}

std::optional<QString> FakeServices::inputText(const QString&, const QString& prompt,
                                               const QString& defaultAnswer) {
    prompts << prompt;
    // Without a script the offered default is accepted, while a queued empty optional is returned
    // as it is.
    return takeFront(inputAnswers, std::optional<QString>{defaultAnswer});
}

bool FakeServices::choosePrinter(QPrinter& printer) {
    ++printRequests;
    bool confirmed = takeFront(printAnswers, false);
    // The printer is redirected to a PDF only when the print is confirmed and a file is set.
    if (confirmed && !printFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printFile);
    }
    return confirmed;
}

std::optional<FontChoice> FakeServices::chooseFont(const FontChoice& initial, int minSize, int maxSize) {
    fontRequests << initial;
    fontSizeLimits << std::pair{minSize, maxSize};
    return takeFront(fontAnswers, std::optional<FontChoice>{});
}

std::optional<QColor> FakeServices::chooseColor(const QColor&) {
    return takeFront(colorAnswers, std::optional<QColor>{});
}

bool FakeServices::openUrl(const QUrl& url) {
    opened << url;
    return true;
}

}  // namespace karvo
