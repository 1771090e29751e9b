#include "app/ReportRender.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <cmath>
#include <map>
#include <tuple>

#include "app/QtText.h"

namespace karvo {

double tabUnitsPerPoint() {
    // The text layout scales tab positions by the paint device's DPI over the
    // default one, which is the primary screen's logical DPI (96 without a screen).
    double dpi = 96;
    if (!QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            dpi = std::round(screen->logicalDotsPerInchY());
    return dpi / 72.0;
}

QList<QTextOption::Tab> reportTabs(const std::vector<double>& points, double unitsPerPoint) {
    QList<QTextOption::Tab> tabs;
    tabs.reserve(qsizetype(points.size()));
    for (double point : points)
        tabs.append(QTextOption::Tab(point * unitsPerPoint, QTextOption::LeftTab));
    return tabs;
}

double tabStopAsRead(double position, double unitsPerPoint) {
    return std::round(position / unitsPerPoint * 100) / 100;
}

QTextCharFormat reportCharFormat(const TextRun& run, const QString& family) {
    QTextCharFormat format;
    format.setFontFamilies({family});
    format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(run.italic);
    format.setFontPointSize(run.pointSize > 0 ? run.pointSize : 10);
    format.setForeground(qtColor(run.color));
    return format;
}

QFont reportFont(const ReportDocument& report) {
    return QFont(qtText(report.fontName), report.fontSize > 0 ? report.fontSize : 10);
}

namespace {

/// Character formats are few (a handful of sizes, bold or not): build each once.
class FormatCache {
public:
    explicit FormatCache(const QString& family) : family_(family) {}

    const QTextCharFormat& of(const TextRun& run) {
        auto key = std::make_tuple(run.bold, run.italic, run.pointSize, run.color);
        auto found = formats_.find(key);
        if (found != formats_.end()) return found->second;
        return formats_.emplace(key, reportCharFormat(run, family_)).first->second;
    }

private:
    QString family_;
    std::map<std::tuple<bool, bool, int, std::uint32_t>, QTextCharFormat> formats_;
};

}  // namespace

QTextDocument* reportTextDocument(const ReportDocument& report, QObject* parent) {
    const QFont font = reportFont(report);
    auto* document = new QTextDocument(parent);
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(font);
    FormatCache formats(font.family());
    TextRun plain;
    plain.pointSize = report.fontSize;
    plain.color = report.fontColor;
    const double unitsPerPoint = tabUnitsPerPoint();

    QTextCursor cursor(document);
    cursor.beginEditBlock();
    bool first = true;
    const std::vector<double>* lastStops = nullptr;
    QTextBlockFormat blockFormat;
    for (const ReportParagraph& paragraph : report.paragraphs) {
        if (!lastStops || *lastStops != paragraph.tabStops) {
            blockFormat.setTabPositions(reportTabs(paragraph.tabStops, unitsPerPoint));
            lastStops = &paragraph.tabStops;
        }
        // The block's own character format sets the height of an empty line.
        const QTextCharFormat& lineFormat =
            formats.of(paragraph.runs.empty() ? plain : paragraph.runs.front());
        if (first) {
            cursor.setBlockFormat(blockFormat);
            cursor.setBlockCharFormat(lineFormat);
            first = false;
        } else {
            cursor.insertBlock(blockFormat, lineFormat);
        }
        for (const TextRun& run : paragraph.runs)
            if (!run.text.empty()) cursor.insertText(qtText(run.text), formats.of(run));
    }
    cursor.endEditBlock();
    document->setUndoRedoEnabled(true);
    return document;
}

void renderReport(QTextEdit& editor, const ReportDocument& report) {
    editor.hide();
    editor.setFont(reportFont(report));
    QPalette palette = editor.palette();
    palette.setColor(QPalette::Text, qtColor(report.fontColor));
    editor.setPalette(palette);

    // Filled apart from the editor, the document is written without the
    // editor's layout and caret following every insertion (ten times faster
    // on a long report); the editor then takes it as a whole.
    QTextDocument* document = reportTextDocument(report, &editor);

    // The editor deletes its own first document; the ones given to it stay ours.
    QPointer<QTextDocument> previous = editor.document();
    editor.setDocument(document);
    if (previous && previous->parent() == &editor) delete previous;
    editor.moveCursor(QTextCursor::Start);
    editor.show();
}

ReportDocument reportFromDocument(const QTextDocument& document, std::uint32_t fontColor) {
    ReportDocument report;
    QFont font = document.defaultFont();
    report.fontName = coreText(font.family());
    report.fontSize = font.pointSize() > 0 ? font.pointSize() : 10;
    report.fontColor = fontColor;
    const double unitsPerPoint = tabUnitsPerPoint();

    auto runOf = [&](const QTextCharFormat& format) {
        TextRun run;
        run.bold = format.fontWeight() > QFont::Normal;
        run.italic = format.fontItalic();
        double size = format.fontPointSize();
        run.pointSize = size > 0 ? int(std::lround(size)) : report.fontSize;
        run.color = format.foreground().style() != Qt::NoBrush ? coreColor(format.foreground().color())
                                                               : fontColor;
        return run;
    };

    report.paragraphs.reserve(std::size_t(document.blockCount()));
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        ReportParagraph paragraph;
        for (const QTextOption::Tab& tab : block.blockFormat().tabPositions())
            paragraph.tabStops.push_back(tabStopAsRead(tab.position, unitsPerPoint));
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            TextRun run = runOf(fragment.charFormat());
            // Characters the text format has no use for: the line separator of
            // a soft break and the object replacement character of an image.
            QString text = fragment.text();
            text.replace(QChar::LineSeparator, QLatin1Char(' '));
            text.remove(QChar::ObjectReplacementCharacter);
            run.text = coreText(text);
            paragraph.runs.push_back(std::move(run));
        }
        if (paragraph.runs.empty()) {
            // An empty line keeps its height (the spacer lines of the report).
            TextRun run = runOf(block.charFormat());
            paragraph.runs.push_back(std::move(run));
        }
        report.paragraphs.push_back(std::move(paragraph));
    }
    return report;
}

}  // namespace karvo
