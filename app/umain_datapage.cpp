// The window's side of the page "Data, method": the page itself is
// Tdatapage; here the window makes it, forwards MetOptChange, UseAllClick and
// UseHarmClick to it, and gathers the Controls a command reads.

#include <QAbstractScrollArea>
#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>

#include "app/DataDocument.h"
#include "app/DataPage.h"
#include "app/umain.h"
#include "app/usettings.h"

namespace karvo {

Tdatapage* Tmain::createDataPage() {
    auto* page = new Tdatapage;
    connectEditor(page->datalist);
    connect(page, &Tdatapage::methodOptionsChanged, this, [this] { MetOptChange(); });
    connect(page, &Tdatapage::editMenuRequested, this, &Tmain::alfatContextPopup);
    datalist = page->datalist;   // the window's data editor, by its name
    dataText_ = std::make_unique<DataTextCache>(*datalist);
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

// --- What a command reads --------------------------------------------------------------

Controls Tmain::currentControls() const {
    Controls c;
    datapage->readControls(c);
    if (settings) settings->store(c);
    if (actions.CombPlot) c.CombPlot = actions.CombPlot->isChecked();
    return c;
}

}  // namespace karvo
