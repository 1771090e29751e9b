// Panning and zooming the margins: a fifth of a span per pan, a zoom about
// the centre to 2/3 and back by 3/2, only in the directions whose toggle is
// down, and the selected rectangle through the view mapping.

#include <gtest/gtest.h>

#include "plot/PlotNavigation.h"
#include "plot/PlotView.h"

namespace karvo {
namespace {

struct Margins {
    double left, right, top, bottom;
    bool operator==(const Margins&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Margins& m) {
    return out << "left " << m.left << " right " << m.right << " top " << m.top << " bottom "
               << m.bottom;
}

ComputationState withMargins(Margins m) {
    ComputationState state;
    state.plotLeft = m.left;
    state.plotRight = m.right;
    state.plotTop = m.top;
    state.plotBottom = m.bottom;
    return state;
}

Margins marginsOf(const ComputationState& s) {
    return {s.plotLeft, s.plotRight, s.plotTop, s.plotBottom};
}

TEST(plot_navigation, each_move_changes_the_margins_as_its_button_says) {
    // Spans 30 in time, 60 in value: every expected value is exact.
    const Margins start{0, 30, 70, 10};
    const struct {
        PlotMove move;
        bool horizontal, vertical;
        Margins expected;
    } cases[] = {
        {PlotMove::left, true, true, {6, 36, 70, 10}},
        {PlotMove::right, true, true, {-6, 24, 70, 10}},
        {PlotMove::up, true, true, {0, 30, 58, -2}},
        {PlotMove::down, true, true, {0, 30, 82, 22}},
        {PlotMove::left, false, false, {6, 36, 70, 10}},  // the toggles are for zooms only
        {PlotMove::zoomIn, true, true, {5, 25, 60, 20}},
        {PlotMove::zoomIn, true, false, {5, 25, 70, 10}},
        {PlotMove::zoomIn, false, true, {0, 30, 60, 20}},
        {PlotMove::zoomOut, true, true, {-7.5, 37.5, 85, -5}},
        {PlotMove::zoomOut, false, true, {0, 30, 85, -5}},
    };
    for (const auto& c : cases) {
        ComputationState state = withMargins(start);
        EXPECT_TRUE(movePlotMargins(state, c.move, c.horizontal, c.vertical));
        EXPECT_EQ(marginsOf(state), c.expected) << char(c.move) << c.horizontal << c.vertical;
    }
}

TEST(plot_navigation, a_zoom_with_both_toggles_up_changes_nothing) {
    for (PlotMove zoom : {PlotMove::zoomIn, PlotMove::zoomOut}) {
        ComputationState state = withMargins({0, 30, 70, 10});
        EXPECT_FALSE(movePlotMargins(state, zoom, false, false));
        EXPECT_EQ(marginsOf(state), (Margins{0, 30, 70, 10}));
    }
}

TEST(plot_navigation, one_zoom_out_undoes_one_zoom_in) {
    ComputationState state = withMargins({-3, 9, 4, 1});
    movePlotMargins(state, PlotMove::zoomIn, true, true);
    movePlotMargins(state, PlotMove::zoomOut, true, true);
    EXPECT_EQ(marginsOf(state), (Margins{-3, 9, 4, 1}));
}

TEST(plot_navigation, zoom_to_selection_takes_the_rectangles_data_coordinates) {
    // Half a time unit and half a value unit per pixel.
    ComputationState state = withMargins({0, 100, 50, 0});
    setViewMapping(state, 200, 100);
    zoomToSelection(state, {60, 30, 50, 40});
    EXPECT_EQ(marginsOf(state), (Margins{30, 55, 35, 15}));
}

}  // namespace
}  // namespace karvo
