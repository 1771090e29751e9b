#include "app/ComparePanel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/LeadErrorPlot.h"
#include "app/QtText.h"
#include "app/umain.h"
#include "core/Lists.h"
#include "core/NumberText.h"
#include "input/MethodSettings.h"

namespace karvo {

namespace {

enum Column { mark, name, constants, runs, mse, mae, mape, aicc, backtestRmse, columnCount };
const char* const headings[columnCount] = {"", "Method", "Constants", "Runs", "MSE",
                                           "MAE", "MAPE %", "AICc", "Backtest RMSE"};

QIcon compareIcon() {
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Three bars of different heights with a tick over the lowest.
    const QColor bars[] = {QColor(150, 160, 175), QColor(40, 150, 60), QColor(150, 160, 175)};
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
            if (i + 1 < actions.size()) owner->insertAction(actions[i + 1], action);
            else owner->addAction(action);
            return;
        }
    }
    owner->addAction(action);
}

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
    escape_->setEnabled(false);
    connect(escape_, &QShortcut::activated, this, &ComparePanel::cancel);

    status_ = new QLabel(this);
    status_->setObjectName("compareStatus");
    // A long stop message must not widen the window.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    backtestText_ = new QLineEdit(this);
    backtestText_->setObjectName("compareBacktest");
    backtestText_->setPlaceholderText("horizon[,windows[,step]]");
    backtestText_->setToolTip("Backtest: forecast horizon in time units, number of origins, time between origins");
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
    connect(use_, &QPushButton::clicked, this, [this] { useRow(selectedRow()); });
    connect(cancelButton_, &QPushButton::clicked, this, &ComparePanel::cancel);

    table_ = new QTableWidget(0, columnCount, this);
    table_->setObjectName("compareTable");
    for (int c = 0; c < columnCount; ++c) table_->setHorizontalHeaderItem(c, new QTableWidgetItem(headings[c]));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { useRow(row); });
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] {
        const int row = selectedRow();
        use_->setEnabled(row >= 0 && !running() && comparison_.rows[static_cast<std::size_t>(row)].ok);
        plot_->setSelected(row);
    });

    plot_ = new LeadErrorPlot(this);

    auto* bar = new QHBoxLayout;
    auto* title = new QLabel("<b>Method comparison</b>", this);
    bar->addWidget(title);
    bar->addWidget(status_, 1);
    bar->addWidget(new QLabel("Backtest:", this));
    bar->addWidget(backtestText_);
    bar->addWidget(refit_);
    bar->addWidget(use_);
    bar->addWidget(cancelButton_);
    auto* body = new QHBoxLayout;
    body->addWidget(table_, 4);
    body->addWidget(plot_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addLayout(body);

    // Below the report, in a splitter so the user can give either more room.
    auto* pageLayout = qobject_cast<QVBoxLayout*>(window.resultspage->layout());
    auto* splitter = new QSplitter(Qt::Vertical, window.resultspage);
    splitter->setObjectName("resultsSplitter");
    pageLayout->removeWidget(window.results);
    splitter->addWidget(window.results);
    splitter->addWidget(this);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    pageLayout->addWidget(splitter);
    hide();
}

ComparePanel::~ComparePanel() = default;

void ComparePanel::compare() {
    if (running()) return;
    CompareOptions options;
    const QString planText = backtestText_->text().trimmed();
    if (!planText.isEmpty()) {
        const BacktestPlanText parsed = parseBacktestPlan(coreText(planText));
        if (!parsed.plan) {
            show();
            status_->setText("<font color=#c02020>Backtest: " + qtText(parsed.error).toHtmlEscaped() + "</font>");
            return;
        }
        options.backtest = parsed.plan;
        options.backtest->refit = refit_->isChecked();
    }
    const Controls controls = window_.currentControls();
    std::string text = coreText(window_.datalist->toPlainText());

    options.cancel = &runner_.watch().stopAsked;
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
    auto result = std::make_shared<Comparison>();
    runner_.start(
        [controls, text = std::move(text), options, separator, result] {
            decimalSeparator = separator;
            *result = compareMethods(controls, std::string_view(text), options);
        },
        [this, result](bool) {   // a cancelled comparison shows the rows it has
            comparison_ = std::move(*result);
            showComparison();
            emit finished();
        });
}

void ComparePanel::cancel() {
    if (!running()) return;
    runner_.stop();
    status_->setText("Cancelling...");
}

void ComparePanel::showProgress(int done, int total) {
    if (running() && !runner_.stopAsked()) status_->setText(QString("Comparing methods: %1 of %2 done (Esc cancels)").arg(done).arg(total));
}

void ComparePanel::showComparison() {
    cancelButton_->setEnabled(false);
    command_->setEnabled(true);
    escape_->setEnabled(false);
    const Comparison& c = comparison_;
    if (!c.ok) {
        status_->setText("<font color=#c02020>" + qtText(c.message).toHtmlEscaped() + "</font>");
        table_->setRowCount(0);
        plot_->setComparison(c);
        return;
    }
    const char* by = c.by == SelectBy::bic ? "BIC" : c.by == SelectBy::backtest ? "backtest RMSE" : "AICc";
    if (c.cancelled)
        status_->setText("Cancelled");
    else if (c.best >= 0)
        status_->setText(QString("Best by %1: %2 (marked *)").arg(by, qtText(itemText(methodItems, c.rows[std::size_t(c.best)].methodItem))));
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
            if (row.backtest && row.backtest->overall.count > 0) cells[backtestRmse] = number(row.backtest->overall.rmse);
            else cells[backtestRmse] = row.backtestMessage.empty() ? "-" : qtText(row.backtestMessage);
        } else {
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
            table_->setItem(r, col, item);
        }
    }
    plot_->setComparison(c);
    if (c.best >= 0) table_->selectRow(c.best);
}

int ComparePanel::selectedRow() const {
    const QList<QTableWidgetSelectionRange> ranges = table_->selectedRanges();
    if (ranges.isEmpty()) return -1;
    const int row = ranges.first().topRow();
    return row < static_cast<int>(comparison_.rows.size()) ? row : -1;
}

void ComparePanel::useRow(int row) {
    if (running() || row < 0 || row >= static_cast<int>(comparison_.rows.size())) return;
    const MethodComparison& chosen = comparison_.rows[static_cast<std::size_t>(row)];
    if (!chosen.ok) return;
    // The controls as the comparison fitted the method: its constants optimised.
    window_.datapage->method->setCurrentIndex(chosen.methodItem);
    window_.datapage->optalfa->setChecked(true);
    window_.datapage->optgama->setChecked(true);
    window_.datapage->optdelta->setChecked(true);
    window_.MetOptChange();
    window_.Execute();
}

}  // namespace karvo
