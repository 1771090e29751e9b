/*
 * Builds the main window and keeps its editors, status bar and commands in step. The constructor
 * makes the actions first, because the menus, tool bars and about box are all given them, and then
 * creates the pages, bars and secondary windows. Afterwards computation_.state.activeEditor is the
 * shared state: focus changes and page changes set it, posun reads it to fill the status panels,
 * and activeEditorWidget reads it to tell the find window where to work. Edit commands go by the
 * focused widget instead. Closing the window and quitting the application share one flag, so that
 * FormClose runs once.
 */
#include "app/umain.h"

#include "app/BackgroundCommand.h"
#include "app/ComparePanel.h"
#include "app/DataPage.h"
#include "app/TableCommands.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/DataDocument.h"
#include "app/Icons.h"
#include "app/LinesView.h"
#include "app/MainHost.h"
#include "app/PlotImage.h"
#include "app/PlotSurface.h"
#include "app/QtText.h"
#include "app/Services.h"
#include "app/uabout.h"
#include "app/ufind.h"
#include "app/usettings.h"
#include "core/NumberText.h"

// Resources of a static library are linked in only when referenced.
static void initKarvoResources() { Q_INIT_RESOURCE(karvo); }

namespace karvo {

namespace {

// Lets a file name be appended directly: "/opt/karvo" becomes "/opt/karvo/", while a path that
// already ends in a slash is returned as it is.
QString withTrailingSeparator(QString dir) {
    if (!dir.endsWith('/')) dir += '/';
    return dir;
}

QString number(long long value) { return qtText(formatInteger(value)); }

}  // namespace

Tmain::Tmain(const QString& programDir, Services& services, QWidget* parent)
    : QMainWindow(parent),
      programDir_(withTrailingSeparator(programDir)),
      services_(services),
      host_(std::make_unique<TmainHost>(*this, services)),
      disposer_(std::make_unique<DocumentDisposer>()) {
    // Called before the first icon is requested. The function stands outside the namespace because
    // Q_INIT_RESOURCE cannot be used inside one.
    initKarvoResources();
    setObjectName("main");
    setWindowTitle(" KARVO");
    setWindowIcon(programIcon());
    services_.setParentWindow(this);

    // The order matters: createMenus and createToolBars place the actions made here, and the
    // objects created after createStatusBar are handed a window that already has its pages and
    // bars.
    createActions();
    createPages();
    createMenus();
    createToolBars();
    createStatusBar();
    new TableCommands(*this);  // File > "Import Table..." and "Export Results Table..."
    new ComparePanel(*this);   // its command, menu item, tool-bar button and Results panel

    // The secondary windows exist from the start and are only shown and hidden.
    about = new Tabout(services_, actions.AHelp, this);
    // The callback may return a LinesView instead of an editor; Tfind deals with that case before
    // it treats the widget as an editor.
    find = new Tfind(
        services_, [this] { return activeEditorWidget(); }, this);
    settings = new Tsettings(services_, this);
    settings->setDataEditor(datalist);
    // The digits chosen in the settings window are copied into the computation state, narrowed to
    // eight bits, when that window reports its closing.
    connect(settings, &Tsettings::closedWithDigits, this,
            [this](int digits) { computation_.state.resultDigits = std::uint8_t(digits); });
    connect(settings, &Tsettings::marginsApplied, this, &Tmain::applyMargins);

    // A session that ends without closing the window still keeps the settings.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        // The runner is finished before FormClose, in the same order as in closeEvent. After a
        // normal close closed_ is already set, so this handler does not call FormClose a second
        // time.
        runner_->finish();
        if (!closed_) {
            closed_ = true;
            FormClose();
        }
    });

    // EditEnter: the editor that receives the focus becomes the active one.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // An editor and the view that can stand in for it count as the same side. Focus moving to
        // another control, such as a field of the find window, takes the last branch and leaves
        // activeEditor alone; without that, Find would lose track of the editor the user came
        // from.
        if (now == datalist || now == dataView)
            computation_.state.activeEditor = Editor::data;
        else if (now == results || now == reportView)
            computation_.state.activeEditor = Editor::results;
        else
            return;
        posun();
    });
}

Tmain::~Tmain() = default;

// `name` serves both as the object name and as the key for the icon, so renaming a command also
// changes which icon is looked up. The action is a child of the window, which deletes it.
QAction* Tmain::command(const char* name, const QString& caption, const QKeySequence& shortcut) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setToolTip(caption);  // each command's hint is its caption
    action->setIcon(commandIcon(name));
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    // Adding the action to the window itself keeps its shortcut working without depending on a
    // menu or tool bar that holds it.
    addAction(action);
    return action;
}

void Tmain::createActions() {
    struct Entry {
        // A pointer to a member says which field of `actions` receives the new action, and
        // `handler` says which method it runs. A new command therefore needs a field, a method and
        // a row in the table below, and then a place in the menus or tool bars.
        QAction* TmainActions::*slot;
        const char* name;
        const char* caption;
        QKeySequence shortcut;
        void (Tmain::*handler)();
    };
    const Entry entries[] = {
        {&TmainActions::ALoaddata, "ALoaddata", "Load Data...", {}, &Tmain::ALoaddataExecute},
        {&TmainActions::ASaveresults,
         "ASaveresults",
         "Save Results...",
         {},
         &Tmain::ASaveresultsExecute},
        {&TmainActions::APrintresults,
         "APrintresults",
         "Print Results...",
         {},
         &Tmain::APrintresultsExecute},
        {&TmainActions::ASaveplot, "ASaveplot", "Save Plot...", {}, &Tmain::savebmp},
        {&TmainActions::ACopyplot, "ACopyplot", "Copy Plot to Clipboard", {}, &Tmain::ACopyplotExecute},
        {&TmainActions::AClose, "AClose", "Close", QKeySequence(Qt::ALT | Qt::Key_F4),
         &Tmain::ACloseExecute},
        {&TmainActions::AUndo, "AUndo", "Undo", QKeySequence(Qt::CTRL | Qt::Key_Z),
         &Tmain::AUndoExecute},
        {&TmainActions::ACut, "ACut", "Cut", QKeySequence(Qt::CTRL | Qt::Key_X), &Tmain::ACutExecute},
        {&TmainActions::ACopy, "ACopy", "Copy", QKeySequence(Qt::CTRL | Qt::Key_C),
         &Tmain::ACopyExecute},
        {&TmainActions::APaste, "APaste", "Paste", QKeySequence(Qt::CTRL | Qt::Key_V),
         &Tmain::APasteExecute},
        {&TmainActions::ASelall, "ASelall", "Sellect All", QKeySequence(Qt::CTRL | Qt::Key_A),
         &Tmain::ASelallExecute},
        {&TmainActions::AFind, "AFind", "Find, Replace...", QKeySequence(Qt::CTRL | Qt::Key_F),
         &Tmain::findreplace},
        {&TmainActions::AExec, "AExec", "Run Computation", QKeySequence(Qt::Key_F9), &Tmain::Execute},
        {&TmainActions::AResults, "AResults", "Write out Results", {}, &Tmain::AResultsExecute},
        {&TmainActions::APlot, "APlot", "Plot Data", {}, &Tmain::APlotExecute},
        {&TmainActions::ASettings, "ASettings", "Settings", {}, &Tmain::ASettingsExecute},
        {&TmainActions::AHelp, "AHelp", "User Manual", {}, &Tmain::AhelpExecute},
        {&TmainActions::AAbout, "AAbout", "About KARVO...", {}, &Tmain::AAboutExecute},
    };
    for (const Entry& entry : entries) {
        QAction* action = command(entry.name, entry.caption, entry.shortcut);
        actions.*entry.slot = action;
        // The handler is copied into the lambda because the table is local to this method; a
        // reference to `entry` would dangle by the time the command is used.
        connect(action, &QAction::triggered, this,
                [this, handler = entry.handler] { (this->*handler)(); });
    }

    hlavtul = new QAction("Main Toolbar", this);
    hlavtul->setObjectName("hlavtul");
    plottul = new QAction("Plot Toolbar", this);
    plottul->setObjectName("plottul");
    infoshow = new QAction("Status Bar", this);
    infoshow->setObjectName("infoshow");
    // The three toggles start checked, to match bars that are visible at the start.
    for (QAction* toggle : {hlavtul, plottul, infoshow}) {
        toggle->setCheckable(true);
        toggle->setChecked(true);
    }
    // triggered comes from the user's choice and not from setChecked, so code that changes a tick
    // itself must also call the matching click method to move the bar.
    connect(hlavtul, &QAction::triggered, this, [this] { hlavtulClick(); });
    connect(plottul, &QAction::triggered, this, [this] { plottulClick(); });
    connect(infoshow, &QAction::triggered, this, [this] { infoshowClick(); });

    // The plot tool bar's buttons; PlotMove tells the push buttons apart.
    struct PlotButton {
        QAction* TmainActions::*slot;
        const char* name;
        const char* hint;
        bool toggle;
        bool down;
    };
    const PlotButton buttons[] = {
        {&TmainActions::MoveLeft, "MoveLeft", "Move Plot Left", false, false},
        {&TmainActions::MoveRight, "MoveRight", "Move Plot Right", false, false},
        {&TmainActions::MoveDown, "MoveDown", "Move Plot Down", false, false},
        {&TmainActions::MoveUp, "MoveUp", "Move Plot Up", false, false},
        {&TmainActions::ZoomIn, "ZoomIn", "Zoom In", false, false},
        {&TmainActions::ZoomOut, "ZoomOut", "Zoom Out", false, false},
        {&TmainActions::horizontal, "horizontal", "Zoom in Horizontal Direction", true, true},
        {&TmainActions::vertical, "vertical", "Zoom in Vertical Direction", true, true},
        {&TmainActions::MoveSel, "MoveSel", "Zoom to Selection", false, false},
        {&TmainActions::MoveAdjust, "MoveAdjust", "Adjust Plot Margins to Data", false, false},
        {&TmainActions::CombPlot, "CombPlot", "Combine Plots", true, false},
    };
    for (const PlotButton& button : buttons) {
        QAction* action = command(button.name, button.hint);
        actions.*button.slot = action;
        // `down` is read for toggle buttons only. A toggle just holds its checked state and gets
        // no handler here, while a push button passes itself to PlotMove, which needs the action
        // to know which button was pressed.
        if (button.toggle) {
            action->setCheckable(true);
            action->setChecked(button.down);
        } else {
            connect(action, &QAction::triggered, this, [this, action] { PlotMove(action); });
        }
    }
    actions.MoveSel->setEnabled(false);
}

// The menus, popups and tool bars share the same QAction objects, so disabling an action once
// greys it out wherever it appears.
void Tmain::createMenus() {
    QMenu* file = menuBar()->addMenu("File");
    file->addAction(actions.ALoaddata);
    recentMenu = file->addMenu("Recent Files");
    recentMenu->setObjectName("recent");
    // menuAction is the entry in the File menu that opens this submenu; it is disabled while the
    // submenu has nothing in it.
    recentMenu->menuAction()->setEnabled(false);
    file->addAction(actions.ASaveresults);
    file->addAction(actions.APrintresults);
    file->addSeparator();
    file->addAction(actions.ASaveplot);
    file->addAction(actions.ACopyplot);
    file->addSeparator();
    file->addAction(actions.AClose);

    QMenu* edit = menuBar()->addMenu("Edit");
    edit->addAction(actions.AUndo);
    edit->addSeparator();
    edit->addAction(actions.ACut);
    edit->addAction(actions.ACopy);
    edit->addAction(actions.APaste);
    edit->addAction(actions.ASelall);
    edit->addSeparator();
    edit->addAction(actions.AFind);

    QMenu* action = menuBar()->addMenu("Action");
    action->addAction(actions.AExec);
    action->addAction(actions.APlot);
    action->addAction(actions.AResults);
    action->addSeparator();
    action->addAction(actions.ASettings);

    QMenu* view = menuBar()->addMenu("View");
    view->addAction(hlavtul);
    view->addAction(plottul);
    view->addAction(infoshow);

    QMenu* help = menuBar()->addMenu("Help");
    help->addAction(actions.AHelp);
    help->addAction(actions.AAbout);

    // This popup offers the commands of the Edit menu except Find. The actions act on the focused
    // widget, so they need not know where the popup was opened.
    editor = new QMenu(this);
    editor->setObjectName("editor");
    editor->addAction(actions.AUndo);
    editor->addSeparator();
    editor->addAction(actions.ACut);
    editor->addAction(actions.ACopy);
    editor->addAction(actions.APaste);
    editor->addAction(actions.ASelall);

    plotmenu = new QMenu(this);
    plotmenu->setObjectName("plotmenu");
    plotmenu->addAction(actions.ASaveplot);
    plotmenu->addAction(actions.APlot);
    plotmenu->addAction(actions.ACopyplot);
}

void Tmain::createToolBars() {
    // Both bars are fixed in place, so the user cannot drag them out of the arrangement made at
    // the end of this method.
    auto bar = [this](const char* name, const QString& hint) {
        auto* toolbar = new QToolBar(hint, this);
        toolbar->setObjectName(name);
        toolbar->setToolTip(hint);
        toolbar->setMovable(false);
        toolbar->setFloatable(false);
        toolbar->setIconSize(QSize(20, 20));
        return toolbar;
    };
    tulbar1 = bar("tulbar1", "Main Toolbar");
    // A null entry stands for a separator. An action that had not been created yet would therefore
    // turn into a separator without an error, which is one more reason for createActions to run
    // first.
    QAction* const mainButtons[] = {actions.ALoaddata,
                                    actions.ASaveresults,
                                    actions.APrintresults,
                                    nullptr,
                                    actions.ASaveplot,
                                    actions.ACopyplot,
                                    nullptr,
                                    actions.AUndo,
                                    nullptr,
                                    actions.ACut,
                                    actions.ACopy,
                                    actions.APaste,
                                    nullptr,
                                    actions.AFind,
                                    nullptr,
                                    actions.AExec,
                                    actions.APlot,
                                    actions.AResults,
                                    actions.ASettings,
                                    nullptr,
                                    actions.AHelp,
                                    actions.AAbout};
    for (QAction* button : mainButtons) {
        if (button)
            tulbar1->addAction(button);
        else
            tulbar1->addSeparator();
    }

    tulbar3 = bar("tulbar3", "Plot Toolbar");
    QAction* const plotButtons[] = {
        actions.MoveLeft, actions.MoveRight, actions.MoveDown, actions.MoveUp,
        nullptr,          actions.ZoomIn,    actions.ZoomOut,  actions.horizontal,
        actions.vertical, nullptr,           actions.MoveSel,  actions.MoveAdjust,
        nullptr,          actions.CombPlot};
    for (QAction* button : plotButtons) {
        if (button)
            tulbar3->addAction(button);
        else
            tulbar3->addSeparator();
    }

    // One bar above the other, as the View menu shows and hides them.
    addToolBar(Qt::TopToolBarArea, tulbar1);
    // Without the break Qt would put the second bar beside the first in the same row.
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, tulbar3);
}

void Tmain::createStatusBar() {
    QStatusBar* info = statusBar();
    info->setObjectName("info");
    info->setSizeGripEnabled(true);
    const char* const texts[] = {" row 1 / 1", " col 1", " char 1 / 1", " 0 s"};
    const int widths[] = {100, 100, 100, 50};
    // The panels are, from 0 to 3, row, column, character and elapsed time; posun and
    // setElapsedText address them by these indexes. The widths are starting values: pageshow sets
    // the first three anew, and showInPanel may widen them.
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(texts[i], info);
        panel->setObjectName(QString("panel%1").arg(i));
        panel->setFixedWidth(widths[i]);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        info->addWidget(panel);
        infoPanels[i] = panel;
    }
    createCommandStatus();
}

void Tmain::createPages() {
    pager = new QTabWidget;
    pager->setObjectName("pager");
    datapage = createDataPage();
    pager->addTab(datapage, "Data, method");

    resultspage = new QWidget;
    resultspage->setObjectName("resultspage");
    results = new QTextEdit(resultspage);
    results->setObjectName("results");
    results->setAcceptRichText(true);
    results->setLineWrapMode(QTextEdit::NoWrap);
    auto* resultsLayout = new QVBoxLayout(resultspage);
    resultsLayout->setContentsMargins(0, 0, 0, 0);
    resultsLayout->addWidget(results);
    connectEditor(results);
    createReportView();
    pager->addTab(resultspage, "Results");

    plotpage = createPlotPage();
    pager->addTab(plotpage, "Plot");

    // Connected only after the tabs are in place. Adding the first tab already changes the current
    // page, and the handler would then reach pageshow, which uses status panels that
    // createStatusBar has not made yet.
    connect(pager, &QTabWidget::currentChanged, this, [this](int) {
        if (plotPageActive())
            obrinfo();
        else
            pageshow();
    });

    // The page control sits one pixel below the tool bars (vypln).
    auto* central = new QWidget;
    central->setObjectName("client");
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 1, 0, 0);
    layout->addWidget(pager);
    setCentralWidget(central);
}

// Gives an editor its context menu and makes the status bar follow its caret. A widget that is
// neither a QPlainTextEdit nor a QTextEdit gets the context menu only.
void Tmain::connectEditor(QWidget* widget) {
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(widget, &QWidget::customContextMenuRequested, this,
            [this, widget](const QPoint& at) { alfatContextPopup(widget, at); });
    auto follow = [this, widget] {
        // True when the widget's side is the active one. For datalist both comparisons must be
        // true; for another editor, such as results, both must be false. A change in the inactive
        // editor thus leaves the panels alone.
        bool active = (widget == datalist) == (computation_.state.activeEditor == Editor::data);
        if (active) posun();
    };
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        connect(plain, &QPlainTextEdit::cursorPositionChanged, this, follow);
        // Text changes are followed as well as caret moves, because deleting the character after
        // the caret alters the totals while the caret stays where it is.
        connect(plain, &QPlainTextEdit::textChanged, this, follow);
    } else if (auto* rich = qobject_cast<QTextEdit*>(widget)) {
        connect(rich, &QTextEdit::cursorPositionChanged, this, follow);
        connect(rich, &QTextEdit::textChanged, this, follow);
    }
}

QMenu* Tmain::createPopupMenu() {
    // The bars are shown and hidden from the View menu only, so its ticks stay true.
    return nullptr;
}

// --- View toggles and layout ---------------------------------------------------

void Tmain::hlavtulClick() {
    tulbar1->setVisible(hlavtul->isChecked());
    vypln();
}

// Qt flips the tick before it sends triggered, so isChecked already gives the new state here, as
// it does in the other two toggles.
void Tmain::plottulClick() {
    tulbar3->setVisible(plottul->isChecked());
    vypln();
}

void Tmain::infoshowClick() {
    statusBar()->setVisible(infoshow->isChecked());
    vypln();
}

void Tmain::vypln() {
    // The main window's layout puts the page control below the visible bars
    // and above the status bar; apply it now rather than at the next event.
    if (QLayout* own = layout()) {
        // invalidate discards the cached sizes, so that activate works them out again with the bar
        // now shown or hidden.
        own->invalidate();
        own->activate();
    }
    // The central widget's layout comes second, since the outer pass decides the space it has to
    // share out.
    if (QLayout* client = centralWidget()->layout()) client->activate();
}

// --- Status bar ------------------------------------------------------------------

bool Tmain::plotPageActive() const { return pager->currentWidget() == plotpage; }

// A view that is currently shown takes precedence over the editor it stands in for, so callers
// must be ready for either kind of widget.
QWidget* Tmain::activeEditorWidget() const {
    if (computation_.state.activeEditor == Editor::data) {
        if (LinesView* view = shownDataView()) return view;
        return datalist;
    }
    if (LinesView* view = shownReportView()) return view;
    return results;
}

void Tmain::pageshow() {
    // The widths are reset before posun fills the panels, because showInPanel only widens a panel
    // and never narrows it again.
    infoPanels[0]->setFixedWidth(100);
    infoPanels[1]->setFixedWidth(70);
    infoPanels[2]->setFixedWidth(120);
    // Not reached when the Plot page opens, so activeEditor keeps its last value there and Find
    // still has an editor to work on.
    computation_.state.activeEditor =
        pager->currentWidget() == resultspage ? Editor::results : Editor::data;
    posun();
}

void Tmain::posun() {
    if (plotPageActive()) return;  // the plot page's panels show the plot
    const bool data = computation_.state.activeEditor == Editor::data;
    if (LinesView* view = data ? shownDataView() : shownReportView()) return showPositionOf(*view);
    // Row and column count from 1, while the character panel shows how many characters precede the
    // selection or caret. With the caret at the end of "ab", line break, "abc", the panels read
    // row 2 / 2, col 4 / 4 and char 6 / 6. The document's own count is 7, as it includes the last
    // paragraph end, hence the - 1.
    QTextCursor cursor = data ? datalist->textCursor() : results->textCursor();
    const QTextDocument* document = data ? datalist->document() : results->document();
    if (!document) return;
    const QTextBlock line = cursor.block();
    showInPanel(0, " row " + number(cursor.blockNumber() + 1) + " / " + number(document->blockCount()));
    showInPanel(1,
                " col " + number(cursor.positionInBlock() + 1) + " / " + number(line.text().size() + 1));
    showInPanel(
        2, " char " + number(cursor.selectionStart()) + " / " + number(document->characterCount() - 1));
}

void Tmain::showInPanel(int panel, const QString& text) {
    // The panel widens when the text would not fit: the status bar's font may
    // be wider than the panel widths were made for.
    QLabel* label = infoPanels[panel];
    label->setText(text);
    // The frame takes room on both sides and 6 pixels are left as slack: a text 110 pixels wide in
    // a frame of width 1 needs 118, so a panel of 100 grows to 118.
    const int needed = label->fontMetrics().horizontalAdvance(text) + 2 * label->frameWidth() + 6;
    if (label->width() < needed) label->setFixedWidth(needed);
}

// Writes to the panel directly, so unlike the other three it keeps its fixed width whatever the
// text.
void Tmain::setElapsedText(const QString& text) { infoPanels[3]->setText(text); }

// --- Edit commands ----------------------------------------------------------------

void Tmain::editCommand(void (*onLine)(QLineEdit*), void (*onPlain)(QPlainTextEdit*),
                        void (*onRich)(QTextEdit*)) {
    // This is the window's own focus widget, which stays the same while a menu is open, so a
    // command chosen there still reaches the editor.
    QWidget* focused = focusWidget();
    if (auto* combo = qobject_cast<QComboBox*>(focused); combo && combo->isEditable())
        focused = combo->lineEdit();
    // The view of a long file gives its editor for an edit (Copy and Select
    // All act on the view itself).
    if (auto* view = qobject_cast<LinesView*>(focused); view && view->makeEditable)
        focused = view->makeEditable();
    // A null widget, including a null result from makeEditable, fails all three casts, and the
    // command does nothing.
    if (auto* line = qobject_cast<QLineEdit*>(focused))
        onLine(line);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(focused))
        onPlain(plain);
    else if (auto* rich = qobject_cast<QTextEdit*>(focused))
        onRich(rich);
    // Any other control: nothing happens.
}

// The three widget classes share no base class with these methods, so each command passes one
// small function per class. The lambdas must not capture anything, or they would not convert to
// the plain function pointers editCommand takes.
void Tmain::AUndoExecute() {
    editCommand([](QLineEdit* e) { e->undo(); }, [](QPlainTextEdit* e) { e->undo(); },
                [](QTextEdit* e) { e->undo(); });
}

void Tmain::ACutExecute() {
    editCommand([](QLineEdit* e) { e->cut(); }, [](QPlainTextEdit* e) { e->cut(); },
                [](QTextEdit* e) { e->cut(); });
}

void Tmain::ACopyExecute() {
    // Handled before editCommand, which would ask the view for its editor and so load a long text
    // into it merely to copy a few lines.
    if (auto* view = qobject_cast<LinesView*>(focusWidget())) return view->copy();
    editCommand([](QLineEdit* e) { e->copy(); }, [](QPlainTextEdit* e) { e->copy(); },
                [](QTextEdit* e) { e->copy(); });
}

void Tmain::APasteExecute() {
    editCommand([](QLineEdit* e) { e->paste(); }, [](QPlainTextEdit* e) { e->paste(); },
                [](QTextEdit* e) { e->paste(); });
}

void Tmain::ASelallExecute() {
    // As with Copy, the view selects its own text and is not exchanged for an editor.
    if (auto* view = qobject_cast<LinesView*>(focusWidget())) return view->selectAll();
    editCommand([](QLineEdit* e) { e->selectAll(); }, [](QPlainTextEdit* e) { e->selectAll(); },
                [](QTextEdit* e) { e->selectAll(); });
}

void Tmain::findreplace() {
    // show does nothing for a window that is already visible, so raise and activateWindow bring it
    // to the front and give it the keyboard.
    find->show();
    find->raise();
    find->activateWindow();
}

// Goes through closeEvent, so the command and the title bar's close button end the session in the
// same way.
void Tmain::ACloseExecute() { close(); }

// --- Start and close ---------------------------------------------------------------

void Tmain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Show events also arrive when the window is restored or shown again; the flag keeps those
    // from maximizing a window the user has since resized.
    if (!shownOnce_) {  // FormShow
        shownOnce_ = true;
        if (maximizeOnShow_) setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void Tmain::closeEvent(QCloseEvent* event) {
    runner_->finish();  // no command outlives the window
    // Setting the flag before the call means that a second close event, or the aboutToQuit handler
    // that follows, finds it set and skips FormClose.
    if (!closed_) {
        closed_ = true;
        FormClose();
    }
    event->accept();
}

}  // namespace karvo
