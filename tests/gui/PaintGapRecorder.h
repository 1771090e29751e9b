#pragma once
// Whether the window's event loop keeps turning while a command runs: a
// timer that asks `widget` for a paint on every tick and records the ticks,
// the paints and the longest gaps between them, from construction on.

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>

namespace karvo::testing {

class PaintGapRecorder : public QObject {
public:
    explicit PaintGapRecorder(QWidget* widget, int intervalMs = 10) : widget_(widget) {
        widget_->installEventFilter(this);
        timer_.setInterval(intervalMs);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            longestTickGap_ = std::max(longestTickGap_, sinceLast(lastTick_));
            ++ticks_;
            widget_->update();
        });
        timer_.start();
    }
    ~PaintGapRecorder() override { widget_->removeEventFilter(this); }

    int ticks() const { return ticks_; }
    int paints() const { return paints_; }
    /// Milliseconds.
    double longestTickGap() const { return longestTickGap_; }
    double longestPaintGap() const { return longestPaintGap_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::Paint) {
            longestPaintGap_ = std::max(longestPaintGap_, sinceLast(lastPaint_));
            ++paints_;
        }
        return false;
    }

private:
    using Clock = std::chrono::steady_clock;
    static double sinceLast(Clock::time_point& last) {
        const Clock::time_point now = Clock::now();
        const double gap = std::chrono::duration<double, std::milli>(now - last).count();
        last = now;
        return gap;
    }

    QWidget* widget_;
    QTimer timer_;
    Clock::time_point lastTick_ = Clock::now(), lastPaint_ = Clock::now();
    int ticks_ = 0, paints_ = 0;
    double longestTickGap_ = 0, longestPaintGap_ = 0;
};

}  // namespace karvo::testing
