/*
 * Draws plot axes onto a canvas that stores text instead of painting it, then checks which labels
 * appear and where. The state's plot window and the insets are set first, then setViewMapping fits
 * the window to the area inside the insets, and drawPlotAxes writes ticks, title and legend.
 * Positions are checked by adding the insets to the pixels that the view computes. Separate cases
 * cover the choice of tick values, very small images, and whether texts stay inside the image.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PlotTestSupport.h"
#include "plot/PlotAxes.h"
#include "plot/PlotView.h"

using namespace karvo;

namespace {

/// Records the texts and where they stand.
struct TextCanvas : plottest::RecordingCanvas {
    using RecordingCanvas::RecordingCanvas;
    struct Text {
        int x, y;
        std::string line;
        Align align;
    };
    std::vector<Text> texts;
    // The line arrives as a view, so its characters are copied to remain valid after the call
    // returns.
    void text(int x, int y, std::string_view line, Align align) override {
        texts.push_back({x, y, std::string(line), align});
    }
};

}  // namespace

TEST(plot_axes, ticks_are_round_values_within_the_range) {
    struct Case {
        double low, high;
        int count;
        std::vector<double> ticks;
    };
    // The count is a wish, not a promise: 0 to 10 with 5 gives six ticks at step 2. For 0.3 to 9.7
    // with 4 the raw step of 2.35 becomes 2, and the ticks start at 2, inside the range. An empty
    // or infinite range gives none.
    const Case cases[] = {
        {0, 10, 5, {0, 2, 4, 6, 8, 10}},
        {0.3, 9.7, 4, {2, 4, 6, 8}},
        {-1, 1, 4, {-1, -0.5, 0, 0.5, 1}},
        {1003, 1017, 3, {1005, 1010, 1015}},
        {5, 5, 4, {}},
        {0, INFINITY, 4, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tickValues(c.low, c.high, c.count), c.ticks) << c.low << " " << c.high;
}

TEST(plot_axes, ticks_and_labels_stand_where_the_view_puts_their_values) {
    ComputationState state;
    state.plotLeft = 0, state.plotRight = 100, state.plotBottom = 10, state.plotTop = 20;
    const AxesInsets insets{60, 20, 10, 40};
    TextCanvas canvas(470, 300);
    // Must run before drawing and before the pixel checks, because pixelColumn and pixelRow count
    // from the corner of the plot area, not of the image. That is why the checks add the left and
    // top insets.
    setViewMapping(state, canvas.width() - insets.left - insets.right,
                   canvas.height() - insets.top - insets.bottom);
    Controls controls;
    drawPlotAxes(state, controls, canvas, insets,
                 {"sensor 1", [](double t) { return "t" + std::to_string(int(t)); }});

    // Returns the first match as a pointer into canvas.texts, so a result must not be used once
    // the texts are cleared or drawn again.
    auto has = [&](const std::string& line) {
        for (const auto& t : canvas.texts)
            if (t.line == line) return &t;
        // The cast gives both returns the same pointer type, which a lambda with a deduced return
        // type requires.
        return static_cast<const TextCanvas::Text*>(nullptr);
    };
    const auto* title = has("sensor 1");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->align, Canvas::Align::center);
    const auto* t40 = has("t40");
    ASSERT_NE(t40, nullptr);
    EXPECT_EQ(t40->x, insets.left + pixelColumn(state, 40));
    EXPECT_GT(t40->y, canvas.height() - insets.bottom);
    const auto* v15 = has("16");
    ASSERT_NE(v15, nullptr);
    EXPECT_EQ(v15->y, insets.top + pixelRow(state, 16));
    EXPECT_EQ(v15->align, Canvas::Align::right);
    EXPECT_NE(has("actual"), nullptr);
    EXPECT_NE(has("prediction interval"), nullptr);
    controls.plot.PlotInterval = false;
    // Without clearing, the legend entry from the first drawing would still be found.
    canvas.texts.clear();
    drawPlotAxes(state, controls, canvas, insets, {});
    EXPECT_EQ(has("prediction interval"), nullptr);
    EXPECT_NE(has("40"), nullptr);  // numbers without a label function
}

TEST(plot_axes, a_small_image_keeps_room_for_the_plot) {
    const AxesInsets big = axesInsets(640, 400);
    EXPECT_EQ(big.left, AxesInsets{}.left);
    const AxesInsets small = axesInsets(60, 40);
    EXPECT_GE(60 - small.left - small.right, minPlotSize);
    EXPECT_GE(40 - small.top - small.bottom, minPlotSize);
}

// The legend and the last time label stay inside the image, at the batch tool's
// default plot size as at a wider one.
TEST(plot_axes, the_legend_and_the_labels_fit_inside_the_image) {
    struct Case {
        int width, height;
        const char* forecastWord;
    };
    // The narrow image expects the short legend word and the wide one the long form.
    for (const Case c : {Case{250, 200, "smoothed"}, Case{500, 300, "smoothed and forecast"}}) {
        ComputationState state;
        state.plotLeft = 0, state.plotRight = 100, state.plotBottom = 10, state.plotTop = 20;
        const AxesInsets insets = axesInsets(c.width, c.height);
        TextCanvas canvas(c.width, c.height);
        setViewMapping(state, c.width - insets.left - insets.right,
                       c.height - insets.top - insets.bottom);
        drawPlotAxes(state, Controls{}, canvas, insets,
                     {"s", [](double t) { return "2026-02-" + std::to_string(int(t)); }});
        bool forecastWord = false;
        for (const auto& t : canvas.texts) {
            const int width = canvas.textWidth(t.line);
            // x is the left edge, the middle or the right edge of the text, depending on its
            // alignment. A text 30 wide at x = 100 starts at 100, 85 or 70.
            const int left = t.align == Canvas::Align::left     ? t.x
                             : t.align == Canvas::Align::center ? t.x - width / 2
                                                                : t.x - width;
            EXPECT_GE(left, 0) << c.width << " " << t.line;
            EXPECT_LE(left + width, c.width) << c.width << " " << t.line;
            // Remembers whether the legend word was drawn at all, so that leaving it out doesn't
            // pass as fitting inside the image.
            forecastWord |= t.line == c.forecastWord;
        }
        EXPECT_TRUE(forecastWord) << c.width;
    }
}
