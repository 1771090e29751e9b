/*
 * Draws the curves from its own copy of a comparison, in two passes over the rows at each paint.
 * The first finds the largest lead time and the largest error, which fix one scale for all curves;
 * the second draws through that scale. Both setters just store and ask for a repaint, so row
 * numbers are checked while painting. Give the comparison before the selection, since a new
 * comparison resets the selected row.
 */
#include "app/LeadErrorPlot.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "app/QtText.h"
#include "core/Lists.h"
#include "core/NumberText.h"

namespace karvo {

LeadErrorPlot::LeadErrorPlot(QWidget* parent) : QWidget(parent) {
    setObjectName("leadErrorPlot");
    setMinimumSize(140, 120);
}

void LeadErrorPlot::setComparison(const Comparison& comparison) {
    comparison_ = comparison;
    selected_ = comparison.best;
    update();
}

void LeadErrorPlot::setSelected(int row) {
    selected_ = row;
    update();
}

namespace {

// The one gate for both passes: null for a row number out of range, a failed method, or a backtest
// that counted no error. Such a row neither stretches the scale nor gets a curve. The pointer
// refers into the comparison and lives no longer than it.
const BacktestResult* backtestOf(const Comparison& comparison, int row) {
    if (row < 0 || row >= static_cast<int>(comparison.rows.size())) return nullptr;
    const MethodComparison& r = comparison.rows[static_cast<std::size_t>(row)];
    return r.ok && r.backtest && r.backtest->overall.count > 0 ? &*r.backtest : nullptr;
}

}  // namespace

void LeadErrorPlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::black);
    const QFontMetrics metrics = p.fontMetrics();
    p.drawText(QRectF(0, 2, width(), 18), Qt::AlignHCenter,
               metrics.elidedText("Backtest RMSE by lead time", Qt::ElideRight, width() - 4));

    double horizon = 0, top = 0;
    for (int r = 0; r < static_cast<int>(comparison_.rows.size()); ++r) {
        if (const BacktestResult* b = backtestOf(comparison_, r)) {
            // Takes the end of the last bucket as the row's reach, which relies on buckets in
            // rising order; that bucket counts even when it holds no errors.
            horizon = std::max(horizon, b->buckets.empty() ? 0.0 : b->buckets.back().to);
            for (const LeadBucket& bucket : b->buckets)
                if (bucket.errors.count > 0) top = std::max(top, bucket.errors.rmse);
        }
    }
    const char sep = decimalSeparator;
    const QString topText = qtText(formatGeneral(top, 3, sep));
    // The scale's label decides the left margin: a narrow plot keeps its room for the lines.
    const double left =
        std::max(metrics.horizontalAdvance(topText), metrics.horizontalAdvance("0")) + 10;
    const QRectF area = QRectF(rect()).adjusted(left, 22, -12, -30);
    p.drawRect(area);
    // Leaves before the scale functions below, which divide by both values.
    if (!(horizon > 0) || !(top > 0)) {
        const bool asked = std::any_of(comparison_.rows.begin(), comparison_.rows.end(),
                                       [](const MethodComparison& r) { return r.backtest.has_value(); });
        p.drawText(area.adjusted(8, 0, -8, 0), Qt::AlignCenter | Qt::TextWordWrap,
                   asked ? "The backtest checked no forecast"
                         : "No backtest: give a horizon and compare again");
        return;
    }
    auto x = [&](double lead) { return area.left() + lead / horizon * area.width(); };
    // Errors grow upwards while widget coordinates grow downwards: with top 8, an error of 2 lies
    // a quarter of the height above the bottom edge.
    auto y = [&](double e) { return area.bottom() - e / top * area.height(); };
    p.drawText(QRectF(0, area.top() - 6, left - 4, 14), Qt::AlignRight, topText);
    p.drawText(QRectF(0, area.bottom() - 8, left - 4, 14), Qt::AlignRight, "0");
    p.drawText(QRectF(area.left(), area.bottom() + 4, area.width(), 14), Qt::AlignRight,
               qtText("lead time " + formatGeneral(horizon, 4, sep)));

    auto drawRow = [&](int r, const QPen& pen) {
        const BacktestResult* b = backtestOf(comparison_, r);
        if (!b) return;
        QPainterPath path;
        bool started = false;
        for (const LeadBucket& bucket : b->buckets) {
            // An empty bucket has no point, and the line runs straight on to the next filled one.
            // A bucket from 2 to 4 is plotted at its middle, 3.
            if (bucket.errors.count == 0) continue;
            const QPointF at(x((bucket.from + bucket.to) / 2), y(bucket.errors.rmse));
            if (started)
                path.lineTo(at);
            else
                path.moveTo(at);
            started = true;
            p.setPen(pen);
            p.drawEllipse(at, 2.5, 2.5);
        }
        p.setPen(pen);
        p.drawPath(path);
    };
    p.setRenderHint(QPainter::Antialiasing);
    for (int r = 0; r < static_cast<int>(comparison_.rows.size()); ++r)
        if (r != selected_) drawRow(r, QPen(QColor(170, 170, 170), 1));
    // Drawn last so that it lies over the grey curves; with -1 the row has no backtest and nothing
    // is drawn.
    drawRow(selected_, QPen(QColor(210, 40, 40), 2.2));
    if (selected_ >= 0 && selected_ < static_cast<int>(comparison_.rows.size())) {
        p.setPen(QColor(210, 40, 40));
        const int item = comparison_.rows[static_cast<std::size_t>(selected_)].methodItem;
        const QRectF inside = area.adjusted(6, 4, -6, -4);
        p.drawText(inside, Qt::AlignLeft | Qt::AlignTop,
                   metrics.elidedText(qtText(itemText(methodItems, item)), Qt::ElideRight,
                                      int(inside.width())));
    }
}

}  // namespace karvo
