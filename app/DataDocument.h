#pragma once
// Loading a data file into the data editor without freezing the window: the
// file is read and its document built on a worker thread while the window's
// thread goes on painting; the document the editor no longer shows is deleted
// on a worker thread too. A QTextDocument is reentrant: one that no other
// thread touches may be built anywhere and then handed to the window's thread.

#include <QByteArray>
#include <QFont>
#include <QString>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPlainTextEdit;
namespace karvo {
class DataLines;
}
class QTextDocument;
class QThread;
class QWidget;

namespace karvo {

struct LoadedDocument {
    /// The file's text as a plain-text document for an editor with the given
    /// font; owned by the caller, in the caller's thread, without parent.
    /// Null when the file could not be read or the load was cancelled before
    /// it was ready.
    QTextDocument* document = nullptr;
    /// Instead of the document, for a file of many lines: its text for the
    /// view that lays out only the lines it shows.
    std::shared_ptr<const DataLines> lines;
    /// The document's text as a computation reads it (UTF-8), made with it.
    std::shared_ptr<const std::string> text;
    /// The reason when the file could not be read.
    QString reason;
    /// The user cancelled: a document that was ready all the same is the
    /// caller's to dispose of, not to show.
    bool cancelled = false;
};

/// Reads a whole file into `bytes`, or says why not in `reason`; gives up
/// (false, no reason) soon after `cancelled` becomes true.
using FileReader = std::function<bool(const QString& path, const std::atomic<bool>& cancelled,
                                      QByteArray& bytes, QString& reason)>;

/// Reads what only a regular file holds: a named pipe, a device or a folder
/// is refused at once instead of being waited on.
bool readRegularFile(const QString& path, const std::atomic<bool>& cancelled, QByteArray& bytes,
                     QString& reason);

/// Reads `path` (UTF-8, a byte-order mark dropped; a file that is not valid
/// UTF-8 as Latin-1, which keeps every byte) into a document. Until it is
/// ready the calling thread handles every event except user input; after a
/// moment a note over `window` says that the data are loading, and its
/// Cancel (or Esc) abandons the load.
/// A file of more than `linesAbove` lines comes as lines for the view
/// instead of a document (one whose text holds a line or paragraph
/// separator never does: the editor would break its lines there).
LoadedDocument loadDataDocument(const QString& path, const QFont& font, QWidget* window,
                                const FileReader& read = readRegularFile,
                                std::size_t linesAbove = SIZE_MAX);

/// The data editor's text as a computation reads it, made again only when
/// the editor's text changed: the text of a million lines is read once, not
/// at every F9. What it gives is never changed afterwards, so a command on
/// a worker thread may read it while the user edits.
class DataTextCache {
public:
    /// Follows the changes of `editor`'s text.
    explicit DataTextCache(QPlainTextEdit& editor);
    DataTextCache(const DataTextCache&) = delete;
    DataTextCache& operator=(const DataTextCache&) = delete;

    std::shared_ptr<const std::string> text();
    /// The editor now shows a loaded document whose text is `text`.
    void adopt(std::shared_ptr<const std::string> text);

private:
    QPlainTextEdit& editor_;
    std::uint64_t changes_ = 0;
    std::uint64_t madeAt_ = 0;
    const QTextDocument* madeFor_ = nullptr;
    std::shared_ptr<const std::string> text_;
};

/// Deletes documents on worker threads; waits for them when destroyed.
class DocumentDisposer {
public:
    DocumentDisposer() = default;
    ~DocumentDisposer();
    DocumentDisposer(const DocumentDisposer&) = delete;
    DocumentDisposer& operator=(const DocumentDisposer&) = delete;

    /// Takes `document` (of the calling thread, shown by no editor) and deletes it.
    void dispose(QTextDocument* document);

private:
    void reap();

    std::vector<QThread*> workers_;
};

}  // namespace karvo
