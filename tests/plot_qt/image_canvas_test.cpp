// The plot drawn on a QImage: pixels of the background, of a circle and of
// the lines; no display needed.

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <string>

#include "core/FpGuard.h"
#include "plot/Plot.h"
#include "plot/PlotDrawing.h"
#include "plot/qt/ImageCanvas.h"

namespace karvo {
namespace {

// 00BBGGRR colours of the settings.
constexpr std::uint32_t white = 0xFFFFFF;
constexpr std::uint32_t navy = 0x800000;
constexpr std::uint32_t orange = 0x0080FF;
constexpr std::uint32_t green = 0x00C100;

QRgb rgbOf(std::uint32_t setting) { return colorFromSetting(setting).rgb(); }

TEST(image_canvas, colours_of_the_settings_are_blue_green_red_from_the_top) {
    EXPECT_EQ(colorFromSetting(0x00FF8040), QColor(0x40, 0x80, 0xFF));
    EXPECT_EQ(colorFromSetting(0xFF0000FF), QColor(0xFF, 0, 0));  // top byte ignored
}

TEST(image_canvas, fill_covers_every_pixel) {
    ImageCanvas canvas(30, 20);
    EXPECT_EQ(canvas.width(), 30);
    EXPECT_EQ(canvas.height(), 20);
    canvas.fill(orange);
    const QImage& image = canvas.image();
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(image.pixel(x, y), rgbOf(orange)) << x << "," << y;
}

TEST(image_canvas, circle_outline_in_the_pen_filled_with_the_fill_colour) {
    ImageCanvas canvas(20, 20);
    canvas.fill(white);
    canvas.setPen(navy, 1);
    canvas.ellipse(5, 5, 12, 12);  // 7 pixels: columns and rows 5 .. 11
    const QImage& image = canvas.image();
    EXPECT_EQ(image.pixel(5, 8), rgbOf(navy));   // left edge, middle row
    EXPECT_EQ(image.pixel(11, 8), rgbOf(navy));  // right edge: column right - 1
    EXPECT_EQ(image.pixel(8, 5), rgbOf(navy));
    EXPECT_EQ(image.pixel(8, 11), rgbOf(navy));
    EXPECT_EQ(image.pixel(8, 8), rgbOf(white));   // filled, not drawn through
    EXPECT_EQ(image.pixel(12, 8), rgbOf(white));  // right edge excluded
    EXPECT_EQ(image.pixel(4, 8), rgbOf(white));
    EXPECT_EQ(image.pixel(5, 5), rgbOf(white));  // corner of the box stays clear
}

TEST(image_canvas, lines_cover_their_pixels_and_far_ends_are_clipped) {
    ImageCanvas canvas(50, 20);
    canvas.fill(white);
    canvas.setPen(green, 1);
    canvas.moveTo(-2000000000, 5);
    canvas.lineTo(2000000000, 5);
    canvas.moveTo(10, -2000000000);
    canvas.lineTo(10, 2000000000);
    const QImage& image = canvas.image();
    for (int x = 0; x < 50; ++x) ASSERT_EQ(image.pixel(x, 5), rgbOf(green)) << x;
    for (int y = 0; y < 20; ++y) ASSERT_EQ(image.pixel(10, y), rgbOf(green)) << y;
    EXPECT_EQ(image.pixel(20, 6), rgbOf(white));

    // A wide pen covers the rows around the line.
    canvas.setPen(navy, 3);
    canvas.moveTo(0, 14);
    canvas.lineTo(49, 14);
    for (int y : {13, 14, 15}) EXPECT_EQ(image.pixel(25, y), rgbOf(navy)) << y;
    EXPECT_EQ(image.pixel(25, 17), rgbOf(white));
}

/// What drawing every segment of `points` gives, each pass in its colour.
QImage everySegment(int width, int height, const std::vector<std::vector<QPoint>>& passes,
                    const std::vector<std::uint32_t>& colours, int pen) {
    QImage reference(width, height, QImage::Format_RGB32);
    reference.fill(colorFromSetting(white));
    QPainter painter(&reference);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (std::size_t p = 0; p < passes.size(); ++p) {
        painter.setPen(
            QPen(colorFromSetting(colours[p]), pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (std::size_t k = 1; k < passes[p].size(); ++k)
            painter.drawLine(passes[p][k - 1], passes[p][k]);
    }
    return reference;
}

TEST(image_canvas, a_dense_curve_gives_the_pixels_of_every_segment_drawn) {
    // Many observations per pixel column repeat segments and go up and down
    // the same column, which are drawn once; the image must be that of
    // drawing each one, colours crossing, for a thin and a wide pen.
    constexpr int width = 40, height = 30;
    unsigned seed = 7;
    auto next = [&](int range) {
        seed = seed * 1103515245u + 12345u;
        return int(seed >> 16) % range;
    };
    const std::vector<std::uint32_t> colours = {navy, orange, navy, green};
    for (int pen : {1, 2}) {
        // Passes over one patch of few points (each crossing the pass
        // before, which the next draws again), then a curve of columns.
        std::vector<std::vector<QPoint>> passes;
        for (std::size_t c = 0; c + 1 < colours.size(); ++c) {
            std::vector<QPoint> points;
            for (int k = 0; k <= 150; ++k) points.push_back(QPoint(6 + 4 * next(5), 5 + 3 * next(4)));
            passes.push_back(points);
        }
        // Two runs of column 2 a row apart, then a segment over the gap.
        std::vector<QPoint> columns = {{2, 3},  {2, 5},  {8, 7}, {2, 7}, {2, 9},
                                       {3, 12}, {10, 4}, {2, 4}, {2, 8}};
        // Forecasts that leave the image far above and below.
        for (int k = 0; k < 12; ++k)
            columns.push_back(QPoint(36 + k / 6, k % 3 ? 4 + next(20) : -300 + 700 * next(2)));
        for (int x = 5; x < width - 2; x += 1 + next(2))
            for (int k = 0; k < 12; ++k) columns.push_back(QPoint(x, 3 + next(8) + next(2) * next(15)));
        passes.push_back(columns);

        ImageCanvas canvas(width, height);
        canvas.fill(white);
        for (std::size_t p = 0; p < passes.size(); ++p) {
            canvas.setPen(colours[p], pen);
            canvas.moveTo(passes[p][0].x(), passes[p][0].y());
            for (std::size_t k = 1; k < passes[p].size(); ++k)
                canvas.lineTo(passes[p][k].x(), passes[p][k].y());
        }
        EXPECT_EQ(canvas.image(), everySegment(width, height, passes, colours, pen)) << "pen " << pen;
    }
}

TEST(image_canvas, circles_drawn_again_give_the_pixels_of_drawing_each_one) {
    // Of circles drawn over each other at few places the later ones show;
    // the image must be that of drawing each one, in order, with the pen and
    // the lines between them.
    constexpr int width = 40, height = 30;
    ImageCanvas canvas(width, height);
    QImage reference(width, height, QImage::Format_RGB32);
    canvas.fill(white);
    reference.fill(colorFromSetting(white));
    QPainter painter(&reference);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(colorFromSetting(white));
    unsigned seed = 11;
    auto next = [&](int range) {
        seed = seed * 1103515245u + 12345u;
        return int(seed >> 16) % range;
    };
    QImage seenMidway;
    for (std::uint32_t colour : {navy, orange, navy}) {
        const int pen = colour == orange ? 2 : 1;
        canvas.setPen(colour, pen);
        painter.setPen(QPen(colorFromSetting(colour), pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (int k = 0; k < 400; ++k) {
            const int left = 4 + 3 * next(6), top = 3 + 2 * next(6), size = 5 + 2 * next(2);
            canvas.ellipse(left, top, left + size, top + size);
            painter.drawEllipse(QRect(left, top, size - 1, size - 1));
            if (k == 200 && colour == orange) {
                // A circle of its own that the line then crosses.
                canvas.ellipse(28, 18, 35, 25);
                painter.drawEllipse(QRect(28, 18, 6, 6));
                canvas.moveTo(0, 0);
                canvas.lineTo(width - 1, height - 1);
                painter.drawLine(QPoint(0, 0), QPoint(width - 1, height - 1));
            }
            if (k == 300 && colour == orange) {
                seenMidway = canvas.image();  // what is drawn so far, shown
                EXPECT_EQ(seenMidway, reference);
            }
        }
    }
    painter.end();
    EXPECT_EQ(canvas.image(), reference);
}

TEST(image_canvas, after_taking_another_image_every_segment_is_drawn_again) {
    ImageCanvas canvas(20, 20), blank(20, 20);
    canvas.fill(white);
    blank.fill(white);
    canvas.setPen(navy, 1);
    canvas.moveTo(2, 2);
    canvas.lineTo(2, 15);
    canvas.lineTo(15, 15);
    canvas.copyFrom(blank);  // its pen too: black
    canvas.moveTo(2, 2);
    canvas.lineTo(2, 15);
    canvas.lineTo(15, 15);
    EXPECT_EQ(canvas.image().pixel(2, 8), rgbOf(0));
    EXPECT_EQ(canvas.image().pixel(8, 15), rgbOf(0));
}

TEST(image_canvas, painting_leaves_the_floating_point_flags_of_the_command_alone) {
    clearFp();
    ImageCanvas canvas(40, 40);
    canvas.fill(white);
    canvas.setPen(navy, 5);
    canvas.moveTo(3, 3);
    canvas.lineTo(3, 30);  // vertical
    canvas.lineTo(3, 30);  // zero length
    canvas.lineTo(-500000000, 1000000000);
    canvas.ellipse(10, 10, 25, 25);
    EXPECT_FALSE(fpFaultRaised());
}

// A run of one observation at time 5, value 50, in the window 0 .. 40 x 0 .. 100
// of a 40 x 100 image, forecasting a constant 50 with half-width 20.
struct OnePointCurves : PlotCurves {
    double forecast(int, double) const override { return 50; }
    double SmoothVal(int) const override { return 50; }
    double vare(int, double) const override { return 100; }
    double InvTrans(double z) const override { return z; }
};

ComputationState onePointRun() {
    ComputationState state;
    state.obsCount = 1;
    state.times = {4, 5};
    state.values = {0, 50};
    state.horizon = 30;
    state.intervalQuantile = 2;
    state.meanSqNormError = 1;
    state.plotLeft = 0;
    state.plotRight = 40;
    state.plotBottom = 0;
    state.plotTop = 100;
    return state;
}

TEST(image_canvas, plot_layers_land_on_their_pixels) {
    ComputationState state = onePointRun();
    Controls controls;
    controls.plot.ActualSize = 7;
    controls.plot.actualColor = navy;
    controls.plot.forecastColor = orange;
    controls.plot.intervalColor = green;
    ImageCanvas canvas(40, 100);
    DeletePlot(state, controls, canvas);
    drawPlot(state, controls.plot, true, OnePointCurves(), canvas);
    const QImage& image = canvas.image();
    EXPECT_EQ(image.pixel(30, 30), rgbOf(green));   // upper interval: 50 + 20
    EXPECT_EQ(image.pixel(30, 70), rgbOf(green));   // lower interval
    EXPECT_EQ(image.pixel(30, 50), rgbOf(orange));  // future forecasts
    EXPECT_EQ(image.pixel(5, 50), rgbOf(orange));   // the line covers the circle's centre
    EXPECT_EQ(image.pixel(2, 50), rgbOf(navy));     // left edge of the circle, 7 across
    EXPECT_EQ(image.pixel(30, 40), rgbOf(white));
    EXPECT_EQ(image.pixel(2, 40), rgbOf(white));  // nothing of the past intervals
}

TEST(image_canvas, combined_drawing_keeps_the_first_and_fills_circles_with_the_last_clearing) {
    ComputationState state = onePointRun();
    Controls controls;
    controls.plot.ActualSize = 9;
    controls.plot.PlotForecast = false;
    controls.plot.PlotInterval = false;
    controls.plot.actualColor = navy;
    ImageCanvas canvas(40, 100);
    DeletePlot(state, controls, canvas);
    drawPlot(state, controls.plot, false, OnePointCurves(), canvas);

    // A second run drawn over the first with another background setting and
    // its observation elsewhere: the circle is filled with the background of
    // the clearing, and the first circle stays.
    controls.plot.backgroundColor = orange;
    state.times = {24, 25};
    drawPlot(state, controls.plot, false, OnePointCurves(), canvas);
    const QImage& image = canvas.image();
    EXPECT_EQ(image.pixel(1, 50), rgbOf(navy));
    EXPECT_EQ(image.pixel(21, 50), rgbOf(navy));
    EXPECT_EQ(image.pixel(25, 50), rgbOf(white));
}

// Every call drawn by the painter as it comes: the image the canvas's
// shortcuts must give.
class EveryCallCanvas final : public Canvas {
public:
    EveryCallCanvas(int width, int height) : image_(width, height, QImage::Format_RGB32) {
        painter_.begin(&image_);
        painter_.setRenderHint(QPainter::Antialiasing, false);
    }
    int width() const override { return image_.width(); }
    int height() const override { return image_.height(); }
    void fill(std::uint32_t color) override {
        painter_.fillRect(image_.rect(), colorFromSetting(color));
        painter_.setBrush(colorFromSetting(color));
    }
    void setPen(std::uint32_t color, int width) override {
        painter_.setPen(
            QPen(colorFromSetting(color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    void moveTo(int x, int y) override { position_ = QPoint(x, y); }
    void lineTo(int x, int y) override {
        painter_.drawLine(position_, QPoint(x, y));
        position_ = QPoint(x, y);
    }
    void ellipse(int left, int top, int right, int bottom) override {
        painter_.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
    }
    const QImage& image() {
        painter_.end();
        return image_;
    }

private:
    QImage image_;
    QPainter painter_;
    QPoint position_;
};

// Curves of a dense seasonal series, the same from every thread.
struct DenseCurves : PlotCurves {
    double forecast(int i, double x) const override { return SmoothVal(i) + 3 * std::sin(x / 40); }
    double SmoothVal(int i) const override { return 50 + 12 * std::sin(i / 700.0) + (i % 9) * 0.8; }
    double vare(int, double x) const override { return 1 + x / 100; }
    double InvTrans(double z) const override { return z; }
};

TEST(image_canvas, a_dense_plot_is_the_image_of_each_call_drawn_in_turn) {
    // 120,000 observations, many a pixel column: the circles, the column
    // runs of the line and its repeats are each drawn once, in parts.
    ComputationState state;
    const int n = 120'000;
    state.obsCount = n;
    state.times.assign(n + 1, 0);
    state.values.assign(n + 1, 0);
    for (int i = 1; i <= n; ++i) {
        state.times[i] = state.times[i - 1] + (i % 3 == 0 ? 1.5 : 0.5);
        state.values[i] = 50 + 12 * std::sin(i / 700.0) + (i % 17) * 0.6;
    }
    state.transValues = state.values;
    state.valueVariance = 30;
    state.horizon = 5000;
    state.intervalQuantile = 1.96;
    state.meanSqNormError = 2;
    struct Case {
        int width, height, actualSize, lineWidth;
    };
    for (const Case& c : {Case{250, 200, 5, 1}, Case{900, 300, 3, 1}, Case{400, 250, 9, 2}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " line " +
                     std::to_string(c.lineWidth));
        Controls controls;
        controls.plot.ActualSize = c.actualSize;
        controls.plot.ForecastWidth = c.lineWidth;
        const DenseCurves curves;
        ImageCanvas canvas(c.width, c.height);
        EveryCallCanvas reference(c.width, c.height);
        ComputationState drawn = state;
        CurveSamples samples;
        DeletePlot(drawn, controls, canvas);
        fitPlotMargins(drawn, true, curves, c.width, c.height, &samples);
        drawPlot(drawn, controls.plot, true, curves, canvas, &samples);
        DeletePlot(drawn, controls, reference);
        drawPlot(drawn, controls.plot, true, curves, reference);
        EXPECT_TRUE(canvas.image() == reference.image());
    }
}

}  // namespace
}  // namespace karvo
