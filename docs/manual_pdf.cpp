// Renders the user manual (Markdown) into manual.pdf at build time:
//   karvo_manual_pdf manual.md manual.pdf
// Images named in the Markdown are read relative to its directory and scaled
// down to the width of the page.

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextTable>
#include <QUrl>
#include <cstdio>

namespace {

/// The text width of an A4 page with the 2 cm margins the printout uses,
/// in the document's units (1/96 inch).
constexpr double pageTextWidth = 600;

void fitImages(QTextDocument& document, const QString& baseDir) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat()) continue;
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            QImage picture(baseDir + "/" + image.name());
            if (picture.isNull()) {
                std::fprintf(stderr, "manual: image %s not found\n", qPrintable(image.name()));
                continue;
            }
            double width = picture.width(), height = picture.height();
            if (width > pageTextWidth) {
                height *= pageTextWidth / width;
                width = pageTextWidth;
            }
            image.setWidth(width);
            image.setHeight(height);
            // The printout works on a copy of the document: hand it the
            // picture itself rather than a name to look up.
            document.addResource(QTextDocument::ImageResource, QUrl(image.name()), picture);
            QTextCursor cursor(&document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
    }
}

/// Every table's first row is its header (a Markdown table always has one):
/// the layout keeps it with the first row of the body at a page break and
/// repeats it at the top of each further page.
void markTableHeaders(QTextDocument& document) {
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            QTextTableFormat format = table->format();
            format.setHeaderRowCount(1);
            table->setFormat(format);
        }
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MANUAL.md MANUAL.pdf\n", argv[0]);
        return 2;
    }
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "manual: cannot read %s: %s\n", argv[1], qPrintable(source.errorString()));
        return 1;
    }
    const QString baseDir = QFileInfo(source).absolutePath();

    QTextDocument document;
    document.setBaseUrl(QUrl::fromLocalFile(baseDir + "/"));
    document.setDefaultFont(QFont("Liberation Sans", 10));
    document.setMarkdown(QString::fromUtf8(source.readAll()), QTextDocument::MarkdownDialectGitHub);
    fitImages(document, baseDir);
    markTableHeaders(document);

    QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setTitle("KARVO User Manual");
    writer.setCreator("KARVO");
    document.print(&writer);
    if (!QFileInfo(QString::fromLocal8Bit(argv[2])).size()) {
        std::fprintf(stderr, "manual: nothing written to %s\n", argv[2]);
        return 1;
    }
    return 0;
}
