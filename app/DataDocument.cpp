#include "app/DataDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QFile>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "app/QtText.h"
#include "app/ShownLines.h"
#include "input/EditorText.h"

namespace karvo {

namespace {

/// Shared by the window's thread and the worker, which may outlive a
/// cancelled wait.
struct LoadJob {
    std::atomic<bool> cancelled{false};
    std::mutex handOver;
    LoadedDocument loaded;  // under handOver
};

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

/// The editor's text of a file's bytes, with the batch tool's line ends.
QString editorText(QByteArray& bytes) {
    bytes.resize(qsizetype(toEditorText(bytes.data(), std::size_t(bytes.size()))));
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    return text;
}

/// Runs on the worker: the document belongs to it until it is handed over.
/// A file of many lines as lines for the view: no document to build.
bool takeAsLines(LoadJob& job, QString& text, std::size_t linesAbove) {
    const bool lastEnded = text.isEmpty() || text.back() == QLatin1Char('\n');
    if (std::size_t(text.count(QLatin1Char('\n'))) + (lastEnded ? 0 : 1) <= linesAbove) return false;
    if (text.contains(QChar::LineSeparator) || text.contains(QChar::ParagraphSeparator)) return false;
    auto lines = std::make_shared<const DataLines>(std::move(text));
    auto plain = std::make_shared<const std::string>(coreText(lines->plainText()));
    std::lock_guard lock(job.handOver);
    job.loaded.lines = std::move(lines);
    job.loaded.text = std::move(plain);
    return true;
}

void buildDocument(LoadJob& job, const QString& path, const QString& fontDescription, QThread* home,
                   const FileReader& read, std::size_t linesAbove) {
    QByteArray bytes;
    QString reason;
    if (!read(path, job.cancelled, bytes, reason)) {
        std::lock_guard lock(job.handOver);
        job.loaded.reason = reason;
        return;
    }
    QString decoded = editorText(bytes);
    bytes.clear();
    if (takeAsLines(job, decoded, linesAbove)) return;
    auto document = std::make_unique<QTextDocument>();
    document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
    QFont font;
    font.fromString(fontDescription);  // a font of this thread's own
    document->setDefaultFont(font);
    document->setPlainText(decoded);
    decoded.clear();
    // What F9 reads: the text as the editor gives it, with its own
    // replacements (a no-break space as a space).
    auto text = std::make_shared<const std::string>(coreText(document->toPlainText()));
    // The editor clears the layout of every block when it takes the
    // document; the layouts made here spare the window's thread making them.
    for (QTextBlock block = document->begin(); block.isValid() && !job.cancelled; block = block.next())
        block.layout();
    std::lock_guard lock(job.handOver);
    if (job.cancelled) return;  // deleted here, by its own thread
    document->moveToThread(home);
    job.loaded.document = document.release();
    job.loaded.text = std::move(text);
}

}  // namespace

bool readRegularFile(const QString& path, const std::atomic<bool>& cancelled, QByteArray& bytes,
                     QString& reason) {
    // Opened without waiting: a named pipe with no writer would block open().
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = systemReason(errno);
        return false;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        reason = systemReason(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        reason = S_ISDIR(status.st_mode) ? "it is a folder, not a file" : "it is not a regular file";
        return false;
    }
    // Still without waiting: a regular file is always ready, and the rare one
    // that is not (a kernel log) says so rather than blocking.
    bytes.clear();
    bytes.reserve(qsizetype(status.st_size));
    constexpr qsizetype chunk = qsizetype(1) << 20;
    while (!cancelled) {
        const qsizetype before = bytes.size();
        bytes.resize(before + chunk);
        const ssize_t got = ::read(fd, bytes.data() + before, size_t(chunk));
        if (got < 0 && errno == EINTR) {
            bytes.resize(before);
            continue;
        }
        if (got < 0) {
            reason = systemReason(errno);
            return false;
        }
        bytes.resize(before + got);
        if (got == 0) return true;
    }
    return false;
}

LoadedDocument loadDataDocument(const QString& path, const QFont& font, QWidget* window,
                                const FileReader& read, std::size_t linesAbove) {
    auto job = std::make_shared<LoadJob>();
    QThread* home = QThread::currentThread();
    const QString fontDescription = font.toString();
    QThread* worker = QThread::create([job, path, fontDescription, home, read, linesAbove] {
        try {
            buildDocument(*job, path, fontDescription, home, read, linesAbove);
        } catch (const std::bad_alloc&) {
            // A file too large for the memory: said like any other failure.
            std::lock_guard lock(job->handOver);
            job->loaded.reason = "there is not enough memory for it";
        }
    });
    // A cancelled load leaves the worker to end on its own: it deletes itself then.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);

    QEventLoop waiting;
    bool finished = false;
    QObject::connect(worker, &QThread::finished, &waiting, [&] {
        finished = true;
        waiting.quit();
    });
    // A load that takes a while says so and may be cancelled; until then the
    // window can only be looked at, and then only the note takes input.
    std::unique_ptr<QProgressDialog> note;
    QTimer noticeDelay;
    noticeDelay.setSingleShot(true);
    QObject::connect(&noticeDelay, &QTimer::timeout, &waiting, [&] {
        note = std::make_unique<QProgressDialog>("Loading data...", "Cancel", 0, 0, window);
        note->setObjectName("loading");
        note->setWindowTitle("KARVO");
        note->setWindowModality(Qt::ApplicationModal);
        note->setMinimumDuration(0);
        note->setAutoReset(false);
        note->setAutoClose(false);
        QObject::connect(note.get(), &QProgressDialog::canceled, &waiting, [&] {
            job->cancelled = true;
            waiting.quit();
        });
        note->show();
        QApplication::changeOverrideCursor(QCursor(Qt::BusyCursor));
        waiting.quit();  // on to a wait that lets the note's Cancel be pressed
    });
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    noticeDelay.start(300);
    worker->start();
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    while (!finished && !job->cancelled) waiting.exec();
    noticeDelay.stop();
    note.reset();
    QApplication::restoreOverrideCursor();

    std::lock_guard lock(job->handOver);
    LoadedDocument loaded = job->loaded;
    if (!finished) {
        // The worker sees the flag under the same lock: it keeps or deletes
        // its document itself from now on.
        job->cancelled = true;
        loaded.cancelled = true;
        loaded.reason.clear();
    }
    job->loaded = {};
    return loaded;
}

DataTextCache::DataTextCache(QPlainTextEdit& editor) : editor_(editor) {
    QObject::connect(&editor, &QPlainTextEdit::textChanged, &editor, [this] { ++changes_; });
}

std::shared_ptr<const std::string> DataTextCache::text() {
    if (!text_ || madeFor_ != editor_.document() || madeAt_ != changes_) {
        text_ = std::make_shared<const std::string>(coreText(editor_.toPlainText()));
        madeFor_ = editor_.document();
        madeAt_ = changes_;
    }
    return text_;
}

void DataTextCache::adopt(std::shared_ptr<const std::string> text) {
    text_ = std::move(text);
    madeFor_ = editor_.document();
    madeAt_ = ++changes_;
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
