#pragma once
// "Compare Methods" in the desktop program: the command (Action menu, Ctrl+F9,
// a tool-bar button beside "Run Computation"), and on the Results page the
// table of methods with the backtest and its plot. The comparison runs off
// the window's thread; Esc cancels it. "Use this method" (or a double click)
// sets the method controls and runs it.

#include <QWidget>

#include "app/BackgroundCommand.h"
#include "pipeline/CompareMethods.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QEvent;
class QShortcut;
class QTableWidget;

namespace karvo {

class LeadErrorPlot;
class Tmain;

class ComparePanel : public QWidget {
    Q_OBJECT
public:
    /// Adds the command to the window and the panel to its Results page.
    explicit ComparePanel(Tmain& window);
    ~ComparePanel() override;

    /// The command: compares on the data and method settings of the window.
    void compare();
    void cancel();
    bool running() const { return runner_.running(); }
    /// Sets the method controls to the row's method and runs it.
    void useRow(int row);

    const Comparison& comparison() const { return comparison_; }

signals:
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showComparison();
    void fitColumns();
    void showProgress(int done, int total);
    int selectedRow() const;

    Tmain& window_;
    QAction* command_ = nullptr;
    QShortcut* escape_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* warning_ = nullptr;
    QLineEdit* backtestText_ = nullptr;
    QCheckBox* refit_ = nullptr;
    QPushButton* use_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QTableWidget* table_ = nullptr;
    LeadErrorPlot* plot_ = nullptr;

    Comparison comparison_;
    std::optional<BacktestPlan> plan_;  // of the comparison shown
    BackgroundCommand runner_;          // last: stopped and joined before the rest goes
};

}  // namespace karvo
