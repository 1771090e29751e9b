#include "app/DataDocument.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QFile>
#include <QPlainTextDocumentLayout>
#include <QProgressDialog>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace karvo {

namespace {

/// The whole file in one read.
bool readTextFile(const QString& path, QString& text, QString& reason) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        reason = file.errorString();
        return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    text = utf8(bytes);
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    return true;
}

/// Runs on the worker: everything here belongs to it until the end.
LoadedDocument buildDocument(const QString& path, const QString& fontDescription, QThread* home) {
    LoadedDocument loaded;
    QString text;
    if (!readTextFile(path, text, loaded.reason)) return loaded;
    auto document = std::make_unique<QTextDocument>();
    document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
    QFont font;
    font.fromString(fontDescription);   // a font of this thread's own
    document->setDefaultFont(font);
    document->setPlainText(text);
    // The editor clears the layout of every block when it takes the
    // document; the layouts made here spare the window's thread making them.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) block.layout();
    document->moveToThread(home);
    loaded.document = document.release();
    return loaded;
}

}  // namespace

LoadedDocument loadDataDocument(const QString& path, const QFont& font, QWidget* window) {
    LoadedDocument loaded;
    QThread* home = QThread::currentThread();
    const QString fontDescription = font.toString();
    std::unique_ptr<QThread> worker(
        QThread::create([&] { loaded = buildDocument(path, fontDescription, home); }));

    QEventLoop waiting;
    QObject::connect(worker.get(), &QThread::finished, &waiting, &QEventLoop::quit);
    // A load that takes a while says so; the window can only be looked at meanwhile.
    std::unique_ptr<QProgressDialog> note;
    QTimer noticeDelay;
    noticeDelay.setSingleShot(true);
    QObject::connect(&noticeDelay, &QTimer::timeout, &waiting, [&] {
        note = std::make_unique<QProgressDialog>("Loading data...", QString(), 0, 0, window);
        note->setObjectName("loading");
        note->setWindowTitle("KARVO");
        note->setCancelButton(nullptr);
        note->setWindowModality(Qt::WindowModal);
        note->setMinimumDuration(0);
        note->show();
    });
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    noticeDelay.start(300);
    worker->start();
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    noticeDelay.stop();
    note.reset();
    QApplication::restoreOverrideCursor();
    return loaded;
}

DocumentDisposer::~DocumentDisposer() {
    for (QThread* worker : workers_) {
        worker->wait();
        delete worker;
    }
}

void DocumentDisposer::reap() {
    auto finished = std::stable_partition(workers_.begin(), workers_.end(),
                                          [](QThread* worker) { return !worker->isFinished(); });
    for (auto it = finished; it != workers_.end(); ++it) {
        (*it)->wait();
        delete *it;
    }
    workers_.erase(finished, workers_.end());
}

void DocumentDisposer::dispose(QTextDocument* document) {
    reap();
    document->setParent(nullptr);
    QThread* worker = QThread::create([document] { delete document; });
    document->moveToThread(worker);
    workers_.push_back(worker);
    worker->start();
}

}  // namespace karvo
