#include "plot/PlotDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/CommandFrame.h"
#include "core/FpGuard.h"
#include "core/ParallelParts.h"
#include "core/WorkerPool.h"
#include "plot/PlotView.h"

namespace karvo {

namespace {

// What a stretch of the drawing asks of the canvas, worked out before the
// canvas gets it, and the fault that ended the stretch early.
template <class Item>
struct Stretch {
    std::vector<Item> items;
    std::exception_ptr stop;
};

// The pen's steps along a stretch of a curve.
struct Path : Stretch<PenStep> {
    void moveTo(std::int32_t x, std::int32_t y) { items.push_back({x, y, false}); }
    void lineTo(std::int64_t x, std::int32_t y) {
        items.push_back({static_cast<std::int32_t>(x), y, true});
    }
};

// The stretch `work` fills, up to a fault.
template <class S, class Work>
S stretchOf(Work&& work) {
    S stretch;
    try {
        work(stretch);
    } catch (...) {
        stretch.stop = std::current_exception();
    }
    return stretch;
}

// Gives the canvas the items of the stretch, then throws its fault: the
// canvas gets what it would have got had the drawing gone to it directly.
template <class S, class Give>
void give(const S& stretch, Give&& giveItems) {
    giveItems(stretch.items);
    if (stretch.stop) std::rethrow_exception(stretch.stop);
}

void trace(const Path& path, Canvas& canvas) {
    give(path, [&](const std::vector<PenStep>& steps) { canvas.tracePath(steps); });
}

// At most this many steps of a loop have their items held at once.
constexpr int stepsPerBlock = 1 << 18;

// The steps first..last of a loop, worked out in parts side by side on the
// helper threads from the moment it is made, work(from, to, stretch) adding
// what steps from..to ask of the canvas.
template <class S>
class BlockInParts {
public:
    using Work = std::function<void(int, int, S&)>;
    BlockInParts(int first, int last, const Work& work)
        : stretches_(static_cast<std::size_t>(last - first + 1 < partedSteps ? 1 : helperThreads() + 1)),
          shared_(static_cast<int>(stretches_.size()), [this, first, last, &work](int k) {
              const long long steps = last - first + 1,
                              parts = static_cast<long long>(stretches_.size());
              const int from = first + static_cast<int>(steps * k / parts);
              const int to = first + static_cast<int>(steps * (k + 1) / parts) - 1;
              stretches_[static_cast<std::size_t>(k)] =
                  stretchOf<S>([&](S& part) { work(from, to, part); });
          }) {}

    /// Waits for the parts and gives their items in order, up to the first fault.
    template <class Give>
    void giveInOrder(Give& giveItems) {
        shared_.finish();
        for (const S& stretch : stretches_) give(stretch, giveItems);
    }

private:
    std::vector<S> stretches_;
    SharedWork shared_;  // last: its running parts are waited for before the stretches go
};

// A loop over 1..count whose steps depend on nothing but their own index:
// worked out a block at a time in parts side by side, the first block from
// the moment the loop is made, each next one while the one before is given
// to the canvas, in order up to the first fault.
template <class S>
class InOrder {
public:
    InOrder(int count, typename BlockInParts<S>::Work work)
        : count_(count), work_(std::move(work)), current_(start(1)) {}
    // The parts at work hold the work by reference.
    InOrder(const InOrder&) = delete;
    InOrder& operator=(const InOrder&) = delete;

    template <class Give>
    void give(Give&& giveItems) {
        for (int block = 1; current_; block += stepsPerBlock) {
            std::unique_ptr<BlockInParts<S>> next = start(block + stepsPerBlock);
            current_->giveInOrder(giveItems);
            current_ = std::move(next);
        }
    }

private:
    std::unique_ptr<BlockInParts<S>> start(int block) const {
        if (block > count_) return nullptr;
        return std::make_unique<BlockInParts<S>>(block, std::min(count_, block + stepsPerBlock - 1),
                                                 work_);
    }

    int count_;
    typename BlockInParts<S>::Work work_;
    std::unique_ptr<BlockInParts<S>> current_;  // last: gone before the work it runs
};

// The smoothed values the line steps to: the margins' samples when given,
// else from the curves, where the end of one gap is the start of the next,
// so the last one asked for is kept.
struct SmoothedValues {
    const PlotCurves& curves;
    const CurveSamples* samples;
    int index = -1;
    double value = 0;
    double operator()(int i) {
        if (samples) return samples->smoothed.at(static_cast<std::size_t>(i));
        if (i != index) {
            value = curves.SmoothVal(i);
            index = i;
        }
        return value;
    }
};

// The pixel of an observation's circle.
struct Spot {
    std::int32_t x, y;
};

struct Drawing {
    const ComputationState& state;
    const PlotCurves& curves;
    const CurveSamples* samples;
    Canvas& canvas;

    // Row of a transformed-scale value.
    std::int32_t pixelY(double x) const { return pixelRow(state, curves.InvTrans(x)); }

    // Time since t, at pixel column c.
    double leadAt(std::int64_t c, double t) const { return plotTime(state, static_cast<double>(c)) - t; }

    void actuals(const PlotStyle& style);
    BlockInParts<Path>::Work gapSteps() const;
    void gap(int i, Path& path, SmoothedValues& smoothed) const;
    void actual(int i, Stretch<Spot>& spots) const;
    void futureLine(std::int32_t p, std::int32_t q, Path& path) const;
    void intervalLine(std::int32_t p, std::int32_t q, double sign, Path& path) const;
};

// The columns of the future part: from t[n] (or the left edge) to t[n] +
// horizon (or the right edge). Empty (p > q) when the future lies outside.
struct Columns {
    std::int32_t p, q;
};

Columns futureColumns(const ComputationState& state) {
    double tn = state.times.at(state.obsCount);
    return {pixelColumn(state, std::max(state.plotLeft, tn)),
            pixelColumn(state, std::min(state.plotRight, tn + state.horizon))};
}

void Drawing::actuals(const PlotStyle& style) {
    const int d = style.ActualSize;
    canvas.setPen(style.actualColor, actualsOutlineWidth(d));
    InOrder<Stretch<Spot>>(state.obsCount, [&](int first, int last, Stretch<Spot>& spots) {
        spots.items.reserve(static_cast<std::size_t>(last - first + 1));
        for (int i = first; i <= last; ++i) actual(i, spots);
    }).give([&](const std::vector<Spot>& spots) {
        for (const Spot& s : spots)
            canvas.ellipse(s.x - d / 2, s.y - d / 2, s.x + (d + 1) / 2, s.y + (d + 1) / 2);
    });
}

void Drawing::actual(int i, Stretch<Spot>& spots) const {
    double t = state.times.at(i);
    double y = state.values.at(i);
    // Only observations inside the window, bounds included, even when the
    // circle of one just outside would reach into the image.
    if (!(state.plotLeft <= t && t <= state.plotRight && state.plotBottom <= y && y <= state.plotTop))
        return;
    spots.items.push_back({pixelColumn(state, t), pixelRow(state, y)});
}

// The line's steps through the gaps first..last.
BlockInParts<Path>::Work Drawing::gapSteps() const {
    return [this](int first, int last, Path& path) {
        // A dense curve has three or four steps a gap.
        path.items.reserve(4 * static_cast<std::size_t>(last - first + 1));
        SmoothedValues smoothed{curves, samples};
        for (int i = first; i <= last; ++i) gap(i, path, smoothed);
    };
}

// From the smoothed value of observation i along its forecast function, one
// point per column, to the next observation; there the step to its smoothed value.
void Drawing::gap(int i, Path& path, SmoothedValues& smoothed) const {
    const double t0 = state.times.at(i);
    const double t1 = state.times.at(i + 1);
    if (t1 < state.plotLeft || t0 >= state.plotRight) return;
    std::int32_t p = pixelColumn(state, std::max(state.plotLeft, t0));
    std::int32_t q = pixelColumn(state, std::min(state.plotRight, t1));
    // A gap that begins left of the window enters it on its forecast.
    double start = t0 >= state.plotLeft ? smoothed(i) : curves.forecast(i, leadAt(p, t0));
    path.moveTo(p, pixelY(start));
    for (std::int64_t c = p; c <= q; ++c) path.lineTo(c, pixelY(curves.forecast(i, leadAt(c, t0))));
    if (t1 <= state.plotRight) path.lineTo(q, pixelY(smoothed(i + 1)));
}

void Drawing::futureLine(std::int32_t p, std::int32_t q, Path& path) const {
    const int n = state.obsCount;
    const double tn = state.times.at(n);
    path.moveTo(p, pixelY(curves.forecast(n, leadAt(p, tn))));
    for (std::int64_t c = p; c <= q; ++c) path.lineTo(c, pixelY(curves.forecast(n, leadAt(c, tn))));
}

// The upper (sign +1) or lower (sign -1) bound of the prediction interval.
void Drawing::intervalLine(std::int32_t p, std::int32_t q, double sign, Path& path) const {
    const int n = state.obsCount;
    const double tn = state.times.at(n);
    auto bound = [&](std::int64_t c) {
        double tau = leadAt(c, tn);
        double h = state.intervalQuantile * std::sqrt(curves.vare(n, tau) * state.meanSqNormError);
        return pixelY(curves.forecast(n, tau) + sign * h);
    };
    path.moveTo(p, bound(p));
    for (std::int64_t c = p; c <= q; ++c) path.lineTo(c, bound(c));
}

}  // namespace

void drawPlot(ComputationState& state, const PlotStyle& style, bool intervals, const PlotCurves& curves,
              Canvas& canvas, const CurveSamples* samples) {
    require(state.obsCount >= 1);
    FpScope faults;
    setViewMapping(state, canvas.width(), canvas.height());
    checkFp();  // a window of no width or height
    Drawing drawing{state, curves, samples, canvas};

    // Layers in this order, so lines cover circles. The line's steps are
    // worked out while the circles are drawn.
    std::optional<InOrder<Path>> lineSteps;
    if (style.PlotForecast) lineSteps.emplace(state.obsCount - 1, drawing.gapSteps());
    if (style.PlotActual) {
        drawing.actuals(style);
        checkFp();
        canvas.repaint();
    }
    if (style.PlotForecast) {
        canvas.setPen(style.forecastColor, style.ForecastWidth);
        lineSteps->give([&](const std::vector<PenStep>& steps) { canvas.tracePath(steps); });
        Columns future = futureColumns(state);
        trace(stretchOf<Path>([&](Path& path) { drawing.futureLine(future.p, future.q, path); }),
              canvas);
        checkFp();
        canvas.repaint();
    }
    if (intervals) {
        canvas.setPen(style.intervalColor, style.IntervalWidth);
        Columns future = futureColumns(state);
        for (double sign : {+1.0, -1.0})
            trace(stretchOf<Path>(
                      [&](Path& path) { drawing.intervalLine(future.p, future.q, sign, path); }),
                  canvas);
        checkFp();
        canvas.repaint();
    }
}

}  // namespace karvo
