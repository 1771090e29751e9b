/*
 * Draws the frame, ticks, labels, legend and title around a plot that already stands in an inner
 * area of the same canvas. drawPlotAxes reads the margins and the view mapping from the state, so
 * the mapping must have been set for the inner area's size, not the whole canvas. Columns and rows
 * then count from the inner area's corner, and the insets are added to reach canvas pixels.
 * tickValues chooses the ticks, and their spacing decides how many digits numberLabel writes.
 */
#include "plot/PlotAxes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/NumberText.h"
#include "plot/PlotView.h"

namespace karvo {

namespace {

constexpr std::uint32_t axisColor = 0x000000;
constexpr int tickLength = 4;

std::string numberLabel(double x, double step) {
    // Enough digits to tell neighbouring ticks apart, no more.
    const double magnitude = std::max(std::fabs(x), std::fabs(step));
    // The ratio of value to step gives the digits needed: 1250 with step 50 is 25 steps, log10
    // rounds up to 2, and 4 digits result. The step must not be zero.
    const int digits =
        std::clamp(static_cast<int>(std::ceil(std::log10(magnitude / std::fabs(step)))) + 2, 2, 10);
    // Rounding up a low end just below zero can give negative zero as a tick; this turns it into a
    // plain 0.
    return formatGeneral(std::fabs(x) < std::fabs(step) * 1e-9 ? 0.0 : x, digits, '.');
}

/// A label centred under its tick, moved in where it would stand past an edge
/// of the image (the last date of a series is often at the right edge).
void timeTickLabel(Canvas& canvas, int x, int y, const std::string& label) {
    constexpr int edge = 2;
    const int half = canvas.textWidth(label) / 2;
    // The right edge is tested first, so a label too wide for the image ends at the right edge and
    // runs out on the left.
    if (x + half > canvas.width() - edge)
        canvas.text(canvas.width() - edge, y, label, Canvas::Align::right);
    else if (x - half < edge)
        canvas.text(edge, y, label, Canvas::Align::left);
    else
        canvas.text(x, y, label, Canvas::Align::center);
}

struct LegendEntry {
    std::uint32_t color;
    bool circle;
    const char* word;
    const char* shortWord;  // for an image too narrow for the words
};

/// The legend: a mark and a word for each layer drawn, in one line under the
/// time labels, from the plot's left edge; on a narrow image from the image's
/// left edge, then with short words, so that it fits where it can.
void drawLegend(const PlotStyle& style, Canvas& canvas, int plotLeft) {
    constexpr int markWidth = 18, gap = 10, edge = 4;
    std::vector<LegendEntry> entries;
    if (style.PlotActual) entries.push_back({style.actualColor, true, "actual", "actual"});
    if (style.PlotForecast)
        entries.push_back({style.forecastColor, false, "smoothed and forecast", "smoothed"});
    if (style.PlotInterval)
        entries.push_back({style.intervalColor, false, "prediction interval", "interval"});
    // Every entry brings a gap after it and the last one is taken off: two words of 40 pixels need
    // 2 * (18 + 40 + 10) - 10 = 126.
    auto widthOf = [&](bool shortWords) {
        int width = 0;
        for (const LegendEntry& e : entries)
            width += markWidth + canvas.textWidth(shortWords ? e.shortWord : e.word) + gap;
        return width - gap;
    };
    bool shortWords = false;
    int x = plotLeft;
    // The start moves to the image's edge before the long words are measured again, since they may
    // fit from there. The short words are not measured and can still run past the edge.
    if (x + widthOf(false) > canvas.width() - edge) {
        x = edge;
        shortWords = x + widthOf(false) > canvas.width() - edge;
    }
    const int y = canvas.height() - 8;
    for (const LegendEntry& e : entries) {
        canvas.setPen(e.color, 1);
        if (e.circle) {
            canvas.ellipse(x, y - 3, x + 7, y + 4);
        } else {
            canvas.moveTo(x, y);
            canvas.lineTo(x + 14, y);
        }
        const char* word = shortWords ? e.shortWord : e.word;
        canvas.setPen(axisColor, 1);
        canvas.text(x + markWidth, y, word, Canvas::Align::left);
        x += markWidth + canvas.textWidth(word) + gap;
    }
}

}  // namespace

AxesInsets axesInsets(int width, int height) {
    AxesInsets insets;
    // With 39 spare pixels for the 78 of left and right, left becomes 39 * 64 / 78 = 32 and right
    // the remaining 7, so rounding loses no pixel. A negative spare gives zero insets.
    const int spareWidth = width - minPlotSize, spareHeight = height - minPlotSize;
    const int wide = insets.left + insets.right, high = insets.top + insets.bottom;
    if (spareWidth < wide) {
        insets.left = std::max(spareWidth, 0) * insets.left / wide;
        insets.right = std::max(spareWidth, 0) - insets.left;
    }
    if (spareHeight < high) {
        insets.top = std::max(spareHeight, 0) * insets.top / high;
        insets.bottom = std::max(spareHeight, 0) - insets.top;
    }
    return insets;
}

std::vector<double> tickValues(double low, double high, int count) {
    std::vector<double> ticks;
    // The negated test also turns away NaN bounds; an empty or infinite range has no ticks.
    if (!(high > low) || !std::isfinite(high - low) || count < 1) return ticks;
    const double rough = (high - low) / count;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    // The round step nearest to the rough one, by ratio.
    double step = power;
    // For 0 to 730 and count 8 the rough step is 91.25 and the power 10; of 10, 20, 50 and 100 the
    // last is nearest by ratio, giving ticks 0 to 700.
    for (double factor : {2.0, 5.0, 10.0})
        if (std::fabs(std::log(factor * power / rough)) < std::fabs(std::log(step / rough)))
            step = factor * power;
    // Multiplying k avoids the error that adding up steps would gather. The cap also ends the loop
    // where k is so large that adding 1 no longer changes it.
    for (double k = std::ceil(low / step); k * step <= high && ticks.size() < 100; k += 1)
        ticks.push_back(k * step);
    return ticks;
}

void drawPlotAxes(const ComputationState& state, const Controls& controls, Canvas& canvas,
                  const AxesInsets& insets, const AxesText& text) {
    const int left = insets.left, top = insets.top;
    const int right = canvas.width() - insets.right, bottom = canvas.height() - insets.bottom;
    canvas.setPen(axisColor, 1);
    // The frame runs one pixel outside the inner area on the left and top, and on the first pixel
    // past it on the right and bottom.
    canvas.moveTo(left - 1, top - 1);
    canvas.lineTo(right, top - 1);
    canvas.lineTo(right, bottom);
    canvas.lineTo(left - 1, bottom);
    canvas.lineTo(left - 1, top - 1);

    const auto xs = tickValues(state.plotLeft, state.plotRight, std::max(2, (right - left) / 90));
    // A single tick has no spacing to measure; 1 keeps numberLabel from dividing by zero.
    const double xStep = xs.size() > 1 ? xs[1] - xs[0] : 1;
    for (double t : xs) {
        const int x = left + pixelColumn(state, t);
        canvas.moveTo(x, bottom);
        canvas.lineTo(x, bottom + tickLength);
        timeTickLabel(canvas, x, bottom + tickLength + 7,
                      text.timeLabel ? text.timeLabel(t) : numberLabel(t, xStep));
    }
    const auto ys = tickValues(state.plotBottom, state.plotTop, std::max(2, (bottom - top) / 50));
    const double yStep = ys.size() > 1 ? ys[1] - ys[0] : 1;
    for (double v : ys) {
        const int y = top + pixelRow(state, v);
        canvas.moveTo(left - 1 - tickLength, y);
        canvas.lineTo(left - 1, y);
        canvas.text(left - tickLength - 4, y, numberLabel(v, yStep), Canvas::Align::right);
    }

    if (!text.title.empty()) canvas.text((left + right) / 2, top / 2, text.title, Canvas::Align::center);

    drawLegend(controls.plot, canvas, left);
}

}  // namespace karvo
