/*
 * Puts a method comparison on the Results page: compare() copies the window's settings and data,
 * hands them to a worker through runner_ and gets the result back on the window's thread, where
 * showComparison() fills the table and the plot. comparison_ is replaced there before the table is
 * filled, because table row numbers serve directly as indexes into its rows. The use button and
 * double clicks pass such an index to useRow(), which sets the window's own controls and runs the
 * computation. cancel() only raises a flag; the buttons return to idle once the worker has ended.
 */
#include "app/ComparePanel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>

#include "app/LeadErrorPlot.h"
#include "app/QtText.h"
#include "app/umain.h"
#include "core/Lists.h"
#include "core/NumberText.h"
#include "input/MethodSettings.h"

namespace karvo {

namespace {

// Each value is at once the index into headings, the index into a row's cells and the table's
// logical column number. A new column therefore needs its heading at the same position and a place
// in both orders of fitColumns().
enum Column { mark, name, constants, runs, mse, mae, mape, aicc, backtestRmse, columnCount };
const char* const headings[columnCount] = {"",    "Method", "Constants", "Runs",         "MSE",
                                           "MAE", "MAPE %", "AICc",      "Backtest RMSE"};

QIcon compareIcon() {
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Three bars of different heights with a tick over the lowest.
    const QColor bars[] = {QColor(150, 160, 175), QColor(40, 150, 60), QColor(150, 160, 175)};
    // The bars stand on y = 21.5 and start at x = 3.5, 9.5 and 15.5. The middle one is 7 high, so
    // its top at 14.5 leaves room for the tick, which spans y = 3 to 11.
    const double heights[] = {13, 7, 16};
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(QColor(40, 48, 72), 1.2));
        p.setBrush(bars[i]);
        p.drawRect(QRectF(3.5 + 6 * i, 21.5 - heights[i], 5, heights[i]));
    }
    p.setPen(QPen(QColor(40, 150, 60), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(9, 8), QPointF(12, 11), QPointF(17, 3)}));
    return QIcon(pixmap);
}

/// Puts `action` right after the action named `after` in a menu or tool bar.
void insertAfter(QWidget* owner, QAction* action, const char* after) {
    const QList<QAction*> actions = owner->actions();
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (actions[i]->objectName() == after) {
            // insertAction() puts an action before another one, so the place after the named
            // action is the place before its successor. The last action has no successor, hence
            // the append.
            if (i + 1 < actions.size())
                owner->insertAction(actions[i + 1], action);
            else
                owner->addAction(action);
            return;
        }
    }
    // Without an action of that name the new one still gets in, at the end.
    owner->addAction(action);
}

// A missing measure shows as a dash, which keeps it apart from a measure of zero.
QString number(const std::optional<double>& x) {
    return x ? qtText(formatGeneral(*x, 6, decimalSeparator)) : QString("-");
}

QString constantsText(const output::ParamsRow& params) {
    QStringList parts;
    for (const output::ConstantRow& c : params.constants)
        parts << qtText(c.name + " " + formatFixed(c.value, 4, 5, decimalSeparator));
    return parts.join("  ");
}

}  // namespace

ComparePanel::ComparePanel(Tmain& window) : QWidget(window.resultspage), window_(window) {
    setObjectName("comparePanel");

    // One QAction serves the window, the menu and the tool bar, so disabling it in compare()
    // covers both places and the shortcut.
    command_ = new QAction(compareIcon(), "Compare Methods", &window);
    command_->setObjectName("ACompare");
    command_->setToolTip("Compare Methods");
    command_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F9));
    window.addAction(command_);
    connect(command_, &QAction::triggered, this, &ComparePanel::compare);
    for (QAction* menu : window.menuBar()->actions())
        if (menu->menu() && menu->text() == "Action") insertAfter(menu->menu(), command_, "AExec");
    insertAfter(window.tulbar1, command_, "AExec");

    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
    escape_->setContext(Qt::WindowShortcut);
    // Enabled only from the start of a comparison until its result is shown, so that Esc keeps its
    // other uses in the window the rest of the time.
    escape_->setEnabled(false);
    connect(escape_, &QShortcut::activated, this, &ComparePanel::cancel);
    // Qt emits this signal instead of activated() when another enabled shortcut claims the same
    // key; without the connection such a press would not reach cancel().
    connect(escape_, &QShortcut::activatedAmbiguously, this, &ComparePanel::cancel);

    // A line of their own under the buttons: a long stop message or warning
    // wraps there instead of widening the window.
    status_ = new QLabel(this);
    status_->setObjectName("compareStatus");
    status_->setWordWrap(true);
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    warning_ = new QLabel(this);
    warning_->setObjectName("compareWarning");
    // Plain text, so a warning needs no escaping, unlike the error texts for status_, which are
    // wrapped in font tags.
    warning_->setTextFormat(Qt::PlainText);
    warning_->setWordWrap(true);
    warning_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    warning_->setStyleSheet("color: #a04800");
    warning_->hide();
    backtestText_ = new QLineEdit(this);
    backtestText_->setObjectName("compareBacktest");
    backtestText_->setPlaceholderText("horizon[,windows[,step]]");
    backtestText_->setToolTip(
        "Backtest: forecast horizon in time units, number of origins, time between origins");
    backtestText_->setMaximumWidth(180);
    refit_ = new QCheckBox("Refit", this);
    refit_->setObjectName("compareRefit");
    refit_->setChecked(true);
    refit_->setToolTip("Optimise the constants again at every origin");
    use_ = new QPushButton("Use this method", this);
    use_->setObjectName("compareUse");
    use_->setEnabled(false);
    cancelButton_ = new QPushButton("Cancel", this);
    cancelButton_->setObjectName("compareCancel");
    cancelButton_->setEnabled(false);
    // With nothing selected, selectedRow() gives -1, which useRow() turns down.
    connect(use_, &QPushButton::clicked, this, [this] { useRow(selectedRow()); });
    connect(cancelButton_, &QPushButton::clicked, this, &ComparePanel::cancel);

    table_ = new QTableWidget(0, columnCount, this);
    table_->setObjectName("compareTable");
    for (int c = 0; c < columnCount; ++c)
        table_->setHorizontalHeaderItem(c, new QTableWidgetItem(headings[c]));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // At most one row can be selected, which lets selectedRow() look at the first range alone.
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    // One line a row, so that all nine methods fit in a small window.
    table_->setWordWrap(false);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The viewport is watched rather than the table because its width is what the columns must
    // fit, and it also shrinks when a vertical scroll bar appears.
    table_->viewport()->installEventFilter(this);
    // A double click bypasses the button and its enabled state, so useRow() makes the same checks
    // itself.
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { useRow(row); });
    // The slot uses plot_, which is created further down. That works because the table has no
    // rows, and so no selection, until a comparison has ended.
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] {
        const int row = selectedRow();
        // The test of the row must come first: -1 cast to size_t would be a huge index.
        use_->setEnabled(row >= 0 && !running() && comparison_.rows[static_cast<std::size_t>(row)].ok);
        plot_->setSelected(row);
    });

    plot_ = new LeadErrorPlot(this);

    auto* bar = new QHBoxLayout;
    auto* title = new QLabel("<b>Method comparison</b>", this);
    bar->addWidget(title);
    bar->addStretch(1);
    bar->addWidget(new QLabel("Backtest:", this));
    bar->addWidget(backtestText_);
    bar->addWidget(refit_);
    bar->addWidget(use_);
    bar->addWidget(cancelButton_);
    auto* body = new QSplitter(Qt::Horizontal, this);
    body->setObjectName("compareBody");
    body->addWidget(table_);
    body->addWidget(plot_);
    body->setStretchFactor(0, 4);
    body->setStretchFactor(1, 1);
    body->setCollapsible(0, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);
    layout->addLayout(bar);
    layout->addWidget(status_);
    layout->addWidget(warning_);
    layout->addWidget(body, 1);

    // Below the report, in a splitter so the user can give either more room.
    auto* pageLayout = qobject_cast<QVBoxLayout*>(window.resultspage->layout());
    auto* splitter = new QSplitter(Qt::Vertical, window.resultspage);
    splitter->setObjectName("resultsSplitter");
    // The report leaves the page's layout before the splitter takes it as a child. The splitter
    // also replaces the page as this panel's parent.
    pageLayout->removeWidget(window.results);
    splitter->addWidget(window.results);
    splitter->addWidget(this);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    pageLayout->addWidget(splitter);
    hide();
}

ComparePanel::~ComparePanel() = default;

// An empty backtest field means no backtest, and plan_ is then empty too. A text that does not
// parse ends the call with only the status line changed, so the table of an earlier comparison
// stays.
void ComparePanel::compare() {
    if (running()) return;
    CompareOptions options;
    const QString planText = backtestText_->text().trimmed();
    if (!planText.isEmpty()) {
        const BacktestPlanText parsed = parseBacktestPlan(coreText(planText));
        if (!parsed.plan) {
            show();
            status_->setText("<font color=#c02020>Backtest: " + qtText(parsed.error).toHtmlEscaped() +
                             "</font>");
            return;
        }
        options.backtest = parsed.plan;
        options.backtest->refit = refit_->isChecked();
    }
    plan_ = options.backtest;
    warning_->hide();
    // Settings and text are copied here because widgets may only be touched on this thread, and
    // the user can go on editing while the worker computes.
    const Controls controls = window_.currentControls();
    std::string text = *window_.dataText();

    // The flag lives in runner_, whose destructor joins the worker, so the pointer stays valid for
    // as long as the work can read it. start() resets the watch before it creates the thread.
    options.cancel = &runner_.watch().stopAsked;
    // post() makes this callable from the worker: the label is updated later on the window's
    // thread, or not at all if a stop was asked for by then.
    options.progress = [this](int done, int total) {
        runner_.post([this, done, total] { showProgress(done, total); });
    };
    show();
    window_.pager->setCurrentWidget(window_.resultspage);
    table_->setRowCount(0);
    use_->setEnabled(false);
    cancelButton_->setEnabled(true);
    command_->setEnabled(false);
    escape_->setEnabled(true);
    showProgress(0, static_cast<int>(methodItems.size()));
    // The number format of the window's thread goes with the work.
    const char separator = decimalSeparator;
    // Shared by both functions below: the worker fills it, and the second function reads it only
    // after the thread has been joined, so no lock is needed.
    auto result = std::make_shared<Comparison>();
    runner_.start(
        [controls, text = std::move(text), options, separator, result] {
            decimalSeparator = separator;
            *result = compareMethods(controls, std::string_view(text), options);
        },
        [this, result](bool) {  // a cancelled comparison shows the rows it has
            // Stored first, since showComparison() and the selection slot it sets off both read
            // comparison_. The runner has already released its thread here, so running() is false
            // and the use button can be enabled.
            comparison_ = std::move(*result);
            showComparison();
            emit finished();
        });
}

void ComparePanel::cancel() {
    if (!running()) return;
    // Raises the flag without waiting. When the worker ends, the function given to start()
    // restores the buttons as after a full run; a second cancel before that just raises the flag
    // again.
    runner_.stop();
    status_->setText("Cancelling...");
}

void ComparePanel::showProgress(int done, int total) {
    // The stop test keeps a late count from overwriting the "Cancelling..." text.
    if (running() && !runner_.stopAsked())
        status_->setText(QString("Comparing methods: %1 of %2 done (Esc cancels)").arg(done).arg(total));
}

void ComparePanel::showComparison() {
    cancelButton_->setEnabled(false);
    command_->setEnabled(true);
    escape_->setEnabled(false);
    const Comparison& c = comparison_;
    // This is the failure of the comparison as a whole, which has a message to show in place of
    // rows. A single method that failed is an ordinary row with ok false, handled in the loop.
    if (!c.ok) {
        status_->setText("<font color=#c02020>" + qtText(c.message).toHtmlEscaped() + "</font>");
        table_->setRowCount(0);
        plot_->setComparison(c);
        return;
    }
    if (plan_) {
        std::string warning = emptyBacktestWarning(c, *plan_);
        // An empty warning has no first letter to raise. The cast matters because toupper() is
        // undefined for a negative char, such as a byte of a UTF-8 sequence where char is signed.
        if (!warning.empty())
            warning[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(warning[0])));
        warning_->setText(qtText(warning));
        warning_->setVisible(!warning.empty());
    }
    const char* by = c.by == SelectBy::bic        ? "BIC"
                     : c.by == SelectBy::backtest ? "backtest RMSE"
                                                  : "AICc";
    // Cancelling takes precedence in this text only: if c.best is set, its row is still starred,
    // bold and selected below.
    if (c.cancelled)
        status_->setText("Cancelled");
    else if (c.best >= 0)
        status_->setText(
            QString("Best by %1: %2 (marked *)")
                .arg(by, qtText(itemText(methodItems, c.rows[std::size_t(c.best)].methodItem))));
    else
        status_->setText("No method could be ranked");
    table_->setRowCount(static_cast<int>(c.rows.size()));
    for (int r = 0; r < static_cast<int>(c.rows.size()); ++r) {
        const MethodComparison& row = c.rows[static_cast<std::size_t>(r)];
        QStringList cells(columnCount);
        cells[mark] = r == c.best ? "*" : "";
        cells[name] = qtText(itemText(methodItems, row.methodItem));
        if (row.ok) {
            cells[constants] = constantsText(row.params);
            cells[runs] = QString::number(row.params.runs);
            cells[mse] = number(row.params.mse);
            cells[mae] = number(row.params.mae);
            cells[mape] = number(row.params.mape);
            cells[aicc] = number(row.criteria ? row.criteria->aicc : std::nullopt);
            // An error over zero forecasts would mean nothing, so a count of 0 is treated like a
            // missing backtest: the cell gets the message, or a dash if there is none.
            if (row.backtest && row.backtest->overall.count > 0)
                cells[backtestRmse] = number(row.backtest->overall.rmse);
            else
                cells[backtestRmse] = row.backtestMessage.empty() ? "-" : qtText(row.backtestMessage);
        } else {
            // The reason takes the constants column and the measures stay empty. A narrow table
            // hides that column, and the name's tool tip is then where the reason can be read.
            cells[constants] = "stopped: " + qtText(row.message);
        }
        for (int col = 0; col < columnCount; ++col) {
            auto* item = new QTableWidgetItem(cells[col]);
            if (r == c.best) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            if (!row.ok) item->setForeground(QColor(150, 40, 40));
            // The texts a narrow column cuts short are there in full; the
            // name's also holds what a narrow table leaves out.
            if (col == constants || col == backtestRmse) item->setToolTip(cells[col]);
            if (col == name)
                item->setToolTip(cells[name] + "\n" + cells[constants] +
                                 (row.ok ? QString(", %1 runs").arg(cells[runs]) : QString()));
            table_->setItem(r, col, item);
        }
    }
    // Called once the cells are filled, since the widths are measured from their texts.
    fitColumns();
    plot_->setComparison(c);
    // Selecting comes after setComparison() because it sets off the selection slot, which passes
    // the row to the plot and updates the use button.
    if (c.best >= 0) {
        table_->selectRow(c.best);
        table_->scrollTo(table_->model()->index(c.best, name));
    }
}

bool ComparePanel::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed; it goes on to the viewport, which still has to handle its new
    // size.
    if (watched == table_->viewport() && event->type() == QEvent::Resize) fitColumns();
    return QWidget::eventFilter(watched, event);
}

/// Columns as wide as their texts. Where the table is too narrow for that,
/// the method names and constants are cut short (in full in their tool
/// tips); where even that is too wide, the constants and the runs give way
/// and the measures that rank the methods come next to the names.
void ComparePanel::fitColumns() {
    QHeaderView* header = table_->horizontalHeader();
    const QFontMetrics metrics = table_->fontMetrics();
    // A hidden column reports a width of 0, so the columns hidden by an earlier call must come
    // back before anything is measured.
    for (int c = 0; c < columnCount; ++c) table_->setColumnHidden(c, false);
    table_->resizeColumnsToContents();
    header->setMinimumSectionSize(metrics.horizontalAdvance("*") + 12);
    table_->setColumnWidth(mark, header->minimumSectionSize());
    const int available = table_->viewport()->width();
    auto total = [&] {
        int width = 0;
        for (int c = 0; c < columnCount; ++c) width += table_->columnWidth(c);
        return width;
    };
    // Noted before the cap below shortens the column, as it is the upper limit for the final name
    // width.
    const int fullName = table_->columnWidth(name);
    if (total() > available) {
        const int bounds[][2] = {{name, metrics.horizontalAdvance("Simple exponential smoothing")},
                                 {constants, metrics.horizontalAdvance("alpha 0.0000  gamma 0.0000")}};
        for (const auto& [column, text] : bounds)
            table_->setColumnWidth(column, std::min(table_->columnWidth(column), text + 12));
    }
    // Measured again after the cap. If the texts want 900 pixels and 760 are available, a cap that
    // saves 150 leaves 750 and the usual order; one that saves 100 leaves 800, which is still too
    // wide.
    const bool narrow = total() > available;
    static const Column wide[] = {mark, name, constants, runs, mse, mae, mape, aicc, backtestRmse};
    static const Column ranked[] = {mark, name, aicc, backtestRmse, mse, mae, mape, constants, runs};
    const Column* order = narrow ? ranked : wide;
    // Positions are settled from the left, so each section moves in from its own place or further
    // right and leaves the settled ones alone. From the wide order, aicc goes from 7 to 2, then
    // backtestRmse from 8 to 3. Logical numbers do not change, so cells and selection are
    // unaffected.
    for (int visual = 0; visual < columnCount; ++visual)
        header->moveSection(header->visualIndex(order[visual]), visual);
    table_->setColumnHidden(constants, narrow);
    table_->setColumnHidden(runs, narrow);
    if (narrow) {
        // The names take what the ranking measures leave, down to a short name's width.
        const int rest = available - table_->columnWidth(mark) - table_->columnWidth(aicc) -
                         table_->columnWidth(backtestRmse);
        const int shortest = metrics.horizontalAdvance("Holt-Winters method") + 12;
        // With 210 pixels left, a shortest width of 150 and a full name of 260, the column gets
        // 210; with 90 left it gets 150 and the table scrolls sideways. The inner max() keeps the
        // upper bound from falling below the lower one, which std::clamp does not allow.
        table_->setColumnWidth(name, std::clamp(rest, shortest, std::max(shortest, fullName)));
    }
}

int ComparePanel::selectedRow() const {
    const QList<QTableWidgetSelectionRange> ranges = table_->selectedRanges();
    if (ranges.isEmpty()) return -1;
    const int row = ranges.first().topRow();
    // A row beyond the stored comparison counts as no selection, so callers can index
    // comparison_.rows with any result that is not negative.
    return row < static_cast<int>(comparison_.rows.size()) ? row : -1;
}

void ComparePanel::useRow(int row) {
    // A run in progress blocks this too, because its result will replace the rows being indexed.
    if (running() || row < 0 || row >= static_cast<int>(comparison_.rows.size())) return;
    const MethodComparison& chosen = comparison_.rows[static_cast<std::size_t>(row)];
    if (!chosen.ok) return;
    // The controls as the comparison fitted the method: its constants optimised.
    window_.datapage->method->setCurrentIndex(chosen.methodItem);
    // All three boxes are set whatever the method, and before the two calls below, so that both
    // find the new settings in place.
    window_.datapage->optalfa->setChecked(true);
    window_.datapage->optgama->setChecked(true);
    window_.datapage->optdelta->setChecked(true);
    window_.MetOptChange();
    window_.Execute();
}

}  // namespace karvo
