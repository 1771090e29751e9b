#pragma once
// Loading a data file into the data editor without freezing the window: the
// file is read and its document built on a worker thread while the window's
// thread goes on painting; the document the editor no longer shows is deleted
// on a worker thread too. A QTextDocument is reentrant: one that no other
// thread touches may be built anywhere and then handed to the window's thread.

#include <QFont>
#include <QString>
#include <vector>

class QTextDocument;
class QThread;
class QWidget;

namespace karvo {

struct LoadedDocument {
    /// The file's text as a plain-text document for an editor with the given
    /// font; owned by the caller, in the caller's thread, without parent.
    /// Null when the file could not be read.
    QTextDocument* document = nullptr;
    /// The system's reason when the file could not be read.
    QString reason;
};

/// Reads `path` (UTF-8, a byte-order mark dropped; a file that is not valid
/// UTF-8 as Latin-1, which keeps every byte) into a document. Until it is
/// ready the calling thread handles every event except user input, which
/// waits until the end; after a moment a note over `window` says that the data
/// are loading.
LoadedDocument loadDataDocument(const QString& path, const QFont& font, QWidget* window);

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
