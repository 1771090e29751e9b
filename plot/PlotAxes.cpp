#include "plot/PlotAxes.h"

#include <algorithm>
#include <cmath>

#include "core/NumberText.h"
#include "plot/PlotView.h"

namespace karvo {

namespace {

constexpr std::uint32_t axisColor = 0x000000;
constexpr int tickLength = 4;

std::string numberLabel(double x, double step) {
    // Enough digits to tell neighbouring ticks apart, no more.
    const double magnitude = std::max(std::fabs(x), std::fabs(step));
    const int digits = std::clamp(static_cast<int>(std::ceil(std::log10(magnitude / std::fabs(step)))) + 2, 2, 10);
    return formatGeneral(std::fabs(x) < std::fabs(step) * 1e-9 ? 0.0 : x, digits, '.');
}

}  // namespace

AxesInsets axesInsets(int width, int height) {
    AxesInsets insets;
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
    if (!(high > low) || !std::isfinite(high - low) || count < 1) return ticks;
    const double rough = (high - low) / count;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    // The round step nearest to the rough one, by ratio.
    double step = power;
    for (double factor : {2.0, 5.0, 10.0})
        if (std::fabs(std::log(factor * power / rough)) < std::fabs(std::log(step / rough))) step = factor * power;
    for (double k = std::ceil(low / step); k * step <= high && ticks.size() < 100; k += 1) ticks.push_back(k * step);
    return ticks;
}

void drawPlotAxes(const ComputationState& state, const Controls& controls, Canvas& canvas,
                  const AxesInsets& insets, const AxesText& text) {
    const int left = insets.left, top = insets.top;
    const int right = canvas.width() - insets.right, bottom = canvas.height() - insets.bottom;
    canvas.setPen(axisColor, 1);
    canvas.moveTo(left - 1, top - 1);
    canvas.lineTo(right, top - 1);
    canvas.lineTo(right, bottom);
    canvas.lineTo(left - 1, bottom);
    canvas.lineTo(left - 1, top - 1);

    const auto xs = tickValues(state.plotLeft, state.plotRight, std::max(2, (right - left) / 90));
    const double xStep = xs.size() > 1 ? xs[1] - xs[0] : 1;
    for (double t : xs) {
        const int x = left + pixelColumn(state, t);
        canvas.moveTo(x, bottom);
        canvas.lineTo(x, bottom + tickLength);
        canvas.text(x, bottom + tickLength + 7, text.timeLabel ? text.timeLabel(t) : numberLabel(t, xStep),
                    Canvas::Align::center);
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

    // The legend: a mark and a word for each layer drawn.
    const PlotStyle& style = controls.plot;
    int x = left;
    const int y = canvas.height() - 8;
    auto entry = [&](std::uint32_t color, bool circle, const char* word) {
        canvas.setPen(color, 1);
        if (circle) {
            canvas.ellipse(x, y - 3, x + 7, y + 4);
        } else {
            canvas.moveTo(x, y);
            canvas.lineTo(x + 14, y);
        }
        canvas.setPen(axisColor, 1);
        canvas.text(x + 18, y, word, Canvas::Align::left);
        x += 18 + 8 * static_cast<int>(std::string_view(word).size());
    };
    if (style.PlotActual) entry(style.actualColor, true, "actual");
    if (style.PlotForecast) entry(style.forecastColor, false, "smoothed and forecast");
    if (style.PlotInterval) entry(style.intervalColor, false, "prediction interval");
}

}  // namespace karvo
