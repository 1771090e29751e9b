#pragma once
// Backtest errors by lead time: one line of RMSE per lead-time bucket for
// every compared method, the selected one drawn strong.

#include <QWidget>
#include <vector>

#include "pipeline/CompareMethods.h"

namespace karvo {

class LeadErrorPlot : public QWidget {
    Q_OBJECT
public:
    explicit LeadErrorPlot(QWidget* parent = nullptr);

    void setComparison(const Comparison& comparison);
    /// Index into the comparison's rows, -1 for none.
    void setSelected(int row);

    QSize sizeHint() const override { return {180, 160}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Comparison comparison_;
    int selected_ = -1;
};

}  // namespace karvo
