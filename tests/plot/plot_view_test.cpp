// The view mapping, pixel rounding and the rules that size the plot.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/CommandFrame.h"
#include "plot/PlotView.h"

namespace karvo {
namespace {

TEST(plot_view, pixels_round_to_nearest_with_halves_to_even) {
    // Rounding comes before the range check, so 2147483647.4 still fits. The lowest int is written
    // as a difference because 2147483648 is no int literal.
    const std::pair<double, int> cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-3.5, -4},
        {2.49, 2},
        {2.51, 3},
        {0.5, 0},
        {-0.5, 0},
        {2147483647.4, 2147483647},
        {-2147483648.4, -2147483647 - 1},
    };
    for (auto [coordinate, pixel] : cases) EXPECT_EQ(toPixel(coordinate), pixel) << coordinate;
}

TEST(plot_view, a_coordinate_beyond_32_bits_is_a_fault) {
    // 2147483647.6 is less than one above the largest int but rounds up to 2147483648, which no
    // longer fits.
    for (double coordinate :
         {2147483647.6, -2147483649.0, 1e300, std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN()})
        EXPECT_THROW(toPixel(coordinate), ComputationFault) << coordinate;
}

TEST(plot_view, margins_map_onto_the_image_edges_and_back) {
    ComputationState state;
    state.plotLeft = -4;
    state.plotRight = 104;
    state.plotBottom = 10;
    state.plotTop = 30;
    // Width 270 over 108 time units gives 2.5 pixels per unit, height 220 over 20 value units
    // gives 11, with rows counted down from the top margin.
    setViewMapping(state, 270, 220);
    EXPECT_EQ(pixelColumn(state, -4), 0);
    EXPECT_EQ(pixelColumn(state, 104), 270);
    EXPECT_EQ(pixelColumn(state, 0), 10);
    EXPECT_EQ(pixelRow(state, 30), 0);
    EXPECT_EQ(pixelRow(state, 10), 220);
    EXPECT_EQ(pixelRow(state, 20), 110);
    // Back from pixels: (135 - 10) / 2.5 = 50, and below 30 - 55 / 11 = 25.
    EXPECT_DOUBLE_EQ(plotTime(state, 135), 50);
    EXPECT_DOUBLE_EQ(plotValue(state, 55), 25);
}

TEST(plot_view, outline_width_grows_with_the_diameter) {
    // The width steps up at diameters 7 and 14, as 1 + diameter / 7 in whole numbers does over
    // this range.
    const int expected[] = {1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 3, 3};  // diameters 3 .. 15
    for (int diameter = 3; diameter <= 15; ++diameter)
        EXPECT_EQ(actualsOutlineWidth(diameter), expected[diameter - 3]) << diameter;
}

TEST(plot_view, frame_follows_the_page_less_12_pixels_but_not_below_the_minimum) {
    EXPECT_EQ(fitFrameToPage(300, 200), (FrameSize{288, 188}));
    // Each side is limited on its own: 25 - 12 = 13 is raised to the minimum, while 40 - 12 = 28
    // stands.
    EXPECT_EQ(fitFrameToPage(25, 40), (FrameSize{minPlotSize, 28}));
}

TEST(plot_view, handle_drag_stays_between_the_minimum_and_the_page) {
    EXPECT_EQ(dragFrameLength(100, 50, 400), 150);
    EXPECT_EQ(dragFrameLength(-100, 50, 400), minPlotSize);
    EXPECT_EQ(dragFrameLength(500, 50, 400), 388);
    // The page would allow only 25 - 12 = 13, below the minimum; the minimum wins over the page
    // limit.
    EXPECT_EQ(dragFrameLength(500, 50, 25), minPlotSize);
}

TEST(plot_view, handles_sit_on_the_middle_of_the_edges_and_the_corner) {
    // Odd lengths show the halves cut off: (201 - 4) / 2 = 98.5 becomes 98 and (251 - 4) / 2 =
    // 123.5 becomes 123.
    HandlePlaces places = handlePlaces({251, 201}, 4, 4);
    EXPECT_EQ(places.dir1, (HandlePlace{251, 98}));
    EXPECT_EQ(places.dir2, (HandlePlace{123, 201}));
    EXPECT_EQ(places.dir3, (HandlePlace{251, 201}));
}

}  // namespace
}  // namespace karvo
