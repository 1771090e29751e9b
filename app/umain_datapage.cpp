// The window's side of the page "Data, method": the page itself is
// Tdatapage; here the window makes it, forwards MetOptChange, UseAllClick and
// UseHarmClick to it, and gathers the Controls a command reads.

#include <QAbstractScrollArea>
#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>

#include "app/DataPage.h"
#include "app/umain.h"
#include "app/usettings.h"

namespace karvo {

Tdatapage* Tmain::createDataPage() {
    auto* page = new Tdatapage;
    connectEditor(page->datalist);
    connect(page, &Tdatapage::methodOptionsChanged, this, [this] { MetOptChange(); });
    connect(page, &Tdatapage::editMenuRequested, this, &Tmain::alfatContextPopup);
    // The window's names for the page's widgets.
    datalist = page->datalist;
    method = page->method;
    transformation = page->transformation;
    criterion = page->criterion;
    LabCrit = page->LabCrit;
    alfat = page->alfat;
    gamat = page->gamat;
    dampt = page->dampt;
    deltat = page->deltat;
    optalfa = page->optalfa;
    optgama = page->optgama;
    optdamp = page->optdamp;
    optdelta = page->optdelta;
    LabGama = page->LabGama;
    LabDamp = page->LabDamp;
    LabDelta = page->LabDelta;
    SeasLab = page->SeasLab;
    PerLab = page->PerLab;
    periodt = page->periodt;
    UseInd = page->UseInd;
    UseHarm = page->UseHarm;
    HarmNum = page->HarmNum;
    UseAdit = page->UseAdit;
    UseMult = page->UseMult;
    initcount = page->initcount;
    UseAll = page->UseAll;
    horizt = page->horizt;
    stept = page->stept;
    percents = page->percents;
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

// --- What a command reads --------------------------------------------------------------

Controls Tmain::currentControls() const {
    Controls c;
    datapage->readControls(c);
    if (settings) settings->store(c);
    if (actions.CombPlot) c.CombPlot = actions.CombPlot->isChecked();
    return c;
}

}  // namespace karvo
