// The window's side of the page "Data, method": the page itself is
// Tdatapage; here the window makes it, forwards MetOptChange, UseAllClick and
// UseHarmClick to it, and gathers the Controls a command reads.

#include <QAbstractScrollArea>
#include <QAction>
#include <QMenu>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include "app/DataDocument.h"
#include "app/DataPage.h"
#include "app/LinesView.h"
#include "app/ShownLines.h"
#include "app/umain.h"
#include "app/usettings.h"

namespace karvo {

Tdatapage* Tmain::createDataPage() {
    auto* page = new Tdatapage;
    connectEditor(page->datalist);
    connect(page, &Tdatapage::methodOptionsChanged, this, [this] { MetOptChange(); });
    connect(page, &Tdatapage::editMenuRequested, this, &Tmain::alfatContextPopup);
    datalist = page->datalist;  // the window's data editor, by its name
    dataText_ = std::make_unique<DataTextCache>(*datalist);
    dataView = createLinesView(datalist, "dataView", Editor::data);
    dataView->makeEditable = [this] { return editableData(); };
    dataView->followsEditorLook = true;
    // Text put into the editor (a table imported) replaces the long file's.
    connect(datalist, &QPlainTextEdit::textChanged, this, [this] {
        if (!takingData_) dropDataLines();
    });
    page->applyMethodStates(computation_.state.methodCode, true);
    return page;
}

void Tmain::applyMethodStates(bool includeHarmNum) {
    datapage->applyMethodStates(computation_.state.methodCode, includeHarmNum);
}

void Tmain::MetOptChange() {
    // Choosing the method enables HarmNum for Holt-Winters whichever of
    // UseHarm and UseInd is selected; UseHarmClick narrows it.
    applyMethodStates(false);
}

void Tmain::UseAllClick() { datapage->UseAllClick(); }

void Tmain::UseHarmClick() { datapage->UseHarmClick(); }

void Tmain::alfatContextPopup(QWidget* box, const QPoint& position) {
    // The menu's commands act on the focused control: give it the focus first.
    box->setFocus(Qt::PopupFocusReason);
    QWidget* origin = box;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(box)) origin = area->viewport();
    editor->exec(origin->mapToGlobal(position));
}

std::shared_ptr<const std::string> Tmain::dataText() const { return dataText_->text(); }

// --- A long data file ----------------------------------------------------------------

LinesView* Tmain::shownDataView() const { return dataView && dataView->lines() ? dataView : nullptr; }

void Tmain::showDataLines(std::shared_ptr<const DataLines> lines,
                          std::shared_ptr<const std::string> text) {
    // The editor lets its document go (deleted on a worker) and holds none meanwhile.
    takingData_ = true;
    auto* empty = new QTextDocument;
    empty->setDocumentLayout(new QPlainTextDocumentLayout(empty));
    empty->setDefaultFont(datalist->font());
    showDataDocument(empty);
    takingData_ = false;
    longData_ = std::move(lines);
    dataView->setFont(datalist->font());
    dataView->setPalette(datalist->palette());
    dataView->showOverParent(longData_);
    dataText_->adopt(std::move(text));
}

void Tmain::dropDataLines() {
    dataView->withdraw();
    longData_.reset();
}

QWidget* Tmain::editableData() {
    if (!longData_) return datalist;
    const qsizetype anchor = dataView->anchor(), caret = dataView->caret();
    const int first = int(dataView->firstShown());
    const QByteArray utf8 = longData_->text().toUtf8();
    auto give = [&utf8](const QString&, const std::atomic<bool>&, QByteArray& bytes, QString&) {
        bytes = utf8;
        return true;
    };
    const LoadedDocument loaded = loadDataDocument(QString(), datalist->font(), this, give);
    if (!loaded.document) return nullptr;  // cancelled: the view stays
    takingData_ = true;
    showDataDocument(loaded.document);
    takingData_ = false;
    dropDataLines();
    dataText_->adopt(loaded.text);
    // The editor's text is the view's: the same selection, the same top line.
    QTextCursor cursor(datalist->document());
    cursor.setPosition(int(anchor));
    cursor.setPosition(int(caret), QTextCursor::KeepAnchor);
    datalist->setTextCursor(cursor);
    datalist->verticalScrollBar()->setValue(first);
    datalist->setFocus();
    return datalist;
}

void Tmain::printData(QPrinter& printer) {
    if (!longData_) return datalist->print(&printer);
    QTextDocument document;
    document.setDefaultFont(datalist->font());
    document.setPlainText(longData_->text());
    document.print(&printer);
}

// --- What a command reads --------------------------------------------------------------

Controls Tmain::currentControls() const {
    Controls c;
    datapage->readControls(c);
    if (settings) settings->store(c);
    if (actions.CombPlot) c.CombPlot = actions.CombPlot->isChecked();
    return c;
}

}  // namespace karvo
