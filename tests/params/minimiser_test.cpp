/*
 * Pins down which points argmin evaluates, how its bracket moves and how it ends, then which line
 * searches searchDirections makes. The argmin tests wrap the objective in a Recorder and read its
 * points back: indices 0 to 2 are the start points, index 3 the first step. The direction tests
 * use DirectionRun, which stores constants and slopes at each evaluation so that lineSearches can
 * turn slopes back into table numbers. Both only append, so a test that reads fixed indices needs
 * a fresh one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "core/CommandFrame.h"
#include "core/FpGuard.h"
#include "params/ParamSelect.h"
#include "tests/params/RoundingBracketValues.h"

using namespace karvo;

namespace {

/// An objective that records where it was evaluated.
struct Recorder {
    explicit Recorder(std::function<double(double)> function) : f(std::move(function)) {}
    std::function<double(double)> f;
    std::vector<double> points;
    double operator()(double x) {
        // Stored before f is called, so a point whose evaluation throws is recorded too and f can
        // count the current one.
        points.push_back(x);
        return f(x);
    }
};

double search(ComputationState& state, double x0, Recorder& recorder) {
    return argmin(state, x0, [&](double x) { return recorder(x); });
}

ComputationState withTolerance(double tolerance) {
    ComputationState state;
    state.searchTolerance = tolerance;
    return state;
}

}  // namespace

TEST(argmin, start_points_then_one_point_per_step) {
    ComputationState state = withTolerance(1e-07);
    Recorder r{[](double x) { return (x - 0.3) * (x - 0.3) + 1; }};
    double best = search(state, 0.4, r);
    ASSERT_GE(r.points.size(), 4u);
    EXPECT_DOUBLE_EQ(r.points[0], 0.32);
    EXPECT_DOUBLE_EQ(r.points[1], 0.4);
    EXPECT_DOUBLE_EQ(r.points[2], 0.88);
    for (double x : r.points) {
        EXPECT_GT(x, 0);
        EXPECT_LT(x, 1);
    }
    EXPECT_NEAR(best, 0.3, 1e-3);
    // Exact equality: the value left in the state must belong to the constant returned, not to
    // whichever point ran last. The objective never touches the state, so argmin has to store it.
    EXPECT_EQ(state.criterionValue, (best - 0.3) * (best - 0.3) + 1);
}

TEST(argmin, case_b_places_the_new_point_on_the_wider_side) {
    // At 0.32, 0.4, 0.88 the middle is lowest and left of the centre 0.6,
    // so the bracket becomes [0.32, 0.88] and the new point lies right of 0.4.
    ComputationState state = withTolerance(1e-07);
    Recorder r{[](double x) { return std::fabs(x - 0.45) + 1; }};
    search(state, 0.4, r);
    ASSERT_GE(r.points.size(), 4u);
    EXPECT_DOUBLE_EQ(r.points[3], 0.7 * 0.4 + 0.3 * 0.88);
}

TEST(argmin, monotone_functions_approach_the_ends_without_reaching_them) {
    ComputationState state = withTolerance(1e-07);
    // Start values 1.32, 1.4 and 1.88 are lowest at the left, so the step goes three tenths of the
    // way from 0.32 towards 0, to 0.224. Covering only part of the gap keeps it off 0 itself.
    Recorder rising{[](double x) { return 1 + x; }};
    double low = search(state, 0.4, rising);
    EXPECT_GT(low, 0);
    EXPECT_LT(low, 1e-5);
    EXPECT_DOUBLE_EQ(rising.points[3], 0.7 * 0.32);  // case C

    // The mirror case: 1.68, 1.6 and 1.12 are lowest at the right, and the step from 0.88 towards
    // 1 gives 0.616 + 0.3 = 0.916.
    Recorder falling{[](double x) { return 2 - x; }};
    double high = search(state, 0.4, falling);
    EXPECT_LT(high, 1);
    EXPECT_GT(high, 1 - 1e-5);
    EXPECT_DOUBLE_EQ(falling.points[3], 0.7 * 0.88 + 0.3);  // case A
}

TEST(argmin, equal_values_make_one_left_shift) {
    ComputationState state = withTolerance(1e-07);
    // A tie counts as a move to the left: the fourth point is 0.224, which makes 0.32 the middle
    // of 0.224, 0.32 and 0.4. That middle is returned, not the newest point.
    Recorder flat{[](double) { return 5.0; }};
    double best = search(state, 0.4, flat);
    ASSERT_EQ(flat.points.size(), 4u);
    EXPECT_DOUBLE_EQ(flat.points[3], 0.7 * 0.32);
    EXPECT_DOUBLE_EQ(best, 0.32);
    EXPECT_EQ(state.criterionValue, 5);
}

TEST(argmin, failing_ratio_ends_the_search_without_leaving_a_fault) {
    ComputationState state = withTolerance(1e-07);
    clearFp();
    Recorder zero{[](double x) { return x < 0.5 ? 0.0 : 1.0; }};
    double best = search(state, 0.4, zero);
    EXPECT_EQ(zero.points.size(), 4u);  // 1 / 0 after the first step: r = 1
    EXPECT_FALSE(fpFaultRaised());
    EXPECT_LT(best, 0.5);
    EXPECT_EQ(state.criterionValue, 0);

    Recorder zeros{[](double) { return 0.0; }};  // 0 / 0
    search(state, 0.4, zeros);
    EXPECT_EQ(zeros.points.size(), 4u);
    EXPECT_FALSE(fpFaultRaised());
}

TEST(argmin, tolerance_is_floored_and_followed) {
    Recorder fine{[](double x) { return (x - 0.3) * (x - 0.3) + 1; }};
    Recorder coarse = fine;
    Recorder floored = fine;
    ComputationState a = withTolerance(1e-07), b = withTolerance(0.01), c = withTolerance(0);
    search(a, 0.4, fine);
    search(b, 0.4, coarse);
    search(c, 0.4, floored);
    EXPECT_LT(coarse.points.size(), fine.points.size());
    // A tolerance of 0 costs exactly as many points as 1e-07, so asking for less does not prolong
    // the search.
    EXPECT_EQ(floored.points.size(), fine.points.size());
}

TEST(argmin, value_that_compares_with_nothing_stops_instead_of_looping) {
    ComputationState state = withTolerance(1e-07);
    // Of the start points only 0.4 gives NaN; 0.32 and 0.88 give 1.32 and 1.88. Ordering
    // comparisons with NaN are false, so no bracket case can be chosen and the search must throw.
    EXPECT_THROW(argmin(state, 0.4, [](double x) { return x > 0.35 && x < 0.5 ? NAN : 1.0 + x; }),
                 ComputationFault);
}

// --- Several-constant search ------------------------------------------------

namespace {

/// One evaluation of the several-constant search: constants and line.
struct Evaluation {
    double alpha, gamma, delta;
    double alphaSlope, gammaSlope, deltaSlope;
};

struct DirectionRun {
    ComputationState state;
    std::vector<Evaluation> evaluations;

    DirectionRun(bool a, bool g, bool d) {
        state.optimizeAlpha = a;
        state.optimizeGamma = g;
        state.optimizeDelta = d;
        state.alpha = 0.4;
        state.gamma = 0.05;
        state.delta = 0.1;
    }

    void search(std::function<double(double, double, double)> f) {
        searchDirections(state, [&](double x) {
            // Must come first: it sets the constants for x, which the record and f below both read
            // from the state.
            applySearchVariable(state, x);
            evaluations.push_back({state.alpha, state.gamma, state.delta, state.alphaSlope,
                                   state.gammaSlope, state.deltaSlope});
            double value = f(state.alpha, state.gamma, state.delta);
            state.criterionValue = value;
            return value;
        });
    }

    /// Table number (1..12) of each line search, from the signs of its slopes.
    std::vector<int> lineSearches() const {
        std::vector<int> numbers;
        const Evaluation* previous = nullptr;
        // A new line search is recognised by a change in the slopes, compared exactly, since they
        // stay the same along one line. Two neighbouring searches with equal slopes would count as
        // one.
        for (const Evaluation& e : evaluations) {
            bool same = previous && e.alphaSlope == previous->alphaSlope &&
                        e.gammaSlope == previous->gammaSlope && e.deltaSlope == previous->deltaSlope;
            previous = &e;
            if (same) continue;
            auto sign = [](double v) { return (v > 0) - (v < 0); };
            // Slopes also carry the segment length, so only their signs are matched: (0, 0.5, 0.5)
            // gives (0, 1, 1), which is number 4. A pattern not in the table gives 0.
            std::array<int, 3> d = {sign(e.alphaSlope), sign(e.gammaSlope), sign(e.deltaSlope)};
            int number = 0;
            for (std::size_t k = 0; k < searchDirectionTable.size(); ++k)
                if (searchDirectionTable[k] == d) number = static_cast<int>(k) + 1;
            numbers.push_back(number);
        }
        return numbers;
    }
};

double bowl(double a, double g, double d) {
    // Lowest at (0.3, 0.6, 0.5) with value 1. Staying above zero matters, because zero values make
    // argmin's ratio fail and end the search early.
    return 1 + (a - 0.3) * (a - 0.3) + 2 * (g - 0.6) * (g - 0.6) + (d - 0.5) * (d - 0.5);
}

/// Every sweep of these searches begins with direction 1.
int sweeps(const std::vector<int>& lines) {
    // Holds only when alpha is optimised; with alpha fixed, direction 1 is skipped and the count
    // would be 0.
    return static_cast<int>(std::count(lines.begin(), lines.end(), 1));
}

}  // namespace

TEST(direction_search, skips_directions_without_an_optimised_component) {
    DirectionRun alphaGamma(true, true, false);
    alphaGamma.search(bowl);
    std::vector<int> lines = alphaGamma.lineSearches();
    ASSERT_GE(lines.size(), 22u);
    EXPECT_EQ(std::vector<int>(lines.begin(), lines.begin() + 11),
              (std::vector<int>{1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(lines.size() % 11, 0u);

    DirectionRun gammaDelta(false, true, true);
    gammaDelta.search(bowl);
    lines = gammaDelta.lineSearches();
    EXPECT_EQ(std::vector<int>(lines.begin(), lines.begin() + 11),
              (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST(direction_search, ignored_components_neither_limit_nor_move) {
    DirectionRun run(true, true, false);
    run.search(bowl);
    for (const Evaluation& e : run.evaluations) EXPECT_EQ(e.delta, 0.1);
    // Direction 4 (0, 1, 1) is limited by gamma alone: the segment is [0, 1].
    bool sawDirection4 = false;
    // If delta limited the line too, gamma 0.6 and delta 0.1 would allow steps from -0.1 to 0.4
    // and the slope would be 0.5. The flag makes sure the check ran at least once.
    for (const Evaluation& e : run.evaluations) {
        if (e.alphaSlope == 0 && e.gammaSlope > 0 && e.deltaSlope > 0) {
            EXPECT_DOUBLE_EQ(e.gammaSlope, 1);
            sawDirection4 = true;
        }
    }
    EXPECT_TRUE(sawDirection4);
}

TEST(direction_search, first_line_maps_zero_and_one_to_the_segment_ends) {
    DirectionRun run(true, true, true);
    run.search(bowl);
    // Direction 1 from alpha 0.4: x = 0 is alpha 0, x = 1 alpha 1, x0 = 0.4.
    const Evaluation& first = run.evaluations[0];
    EXPECT_DOUBLE_EQ(first.alphaSlope, 1);
    EXPECT_DOUBLE_EQ(first.alpha, 0.32);
    EXPECT_EQ(first.gamma, 0.05);
    EXPECT_EQ(first.delta, 0.1);
}

TEST(direction_search, reaches_the_minimum_in_at_least_two_sweeps) {
    DirectionRun two(true, true, false);
    two.search(bowl);
    EXPECT_GE(sweeps(two.lineSearches()), 2);
    EXPECT_NEAR(two.state.alpha, 0.3, 5e-3);
    EXPECT_NEAR(two.state.gamma, 0.6, 5e-3);

    DirectionRun three(true, true, true);
    three.search(bowl);
    EXPECT_GE(sweeps(three.lineSearches()), 2);
    EXPECT_NEAR(three.state.alpha, 0.3, 5e-3);
    EXPECT_NEAR(three.state.gamma, 0.6, 5e-3);
    EXPECT_NEAR(three.state.delta, 0.5, 5e-3);
    for (const Evaluation& e : three.evaluations) {
        for (double c : {e.alpha, e.gamma, e.delta}) {
            EXPECT_GE(c, 0);
            EXPECT_LE(c, 1);
        }
    }
    // Follows from the bounds above: errors of 0.005 add at most 0.000025 + 0.00005 + 0.000025 =
    // 0.0001.
    EXPECT_NEAR(three.state.criterionValue, 1, 1e-4);
}

TEST(direction_search, minimum_on_the_boundary_stays_inside) {
    DirectionRun run(true, false, true);
    run.search([](double a, double, double d) { return 1 + a + (d - 0.5) * (d - 0.5); });
    EXPECT_GT(run.state.alpha, 0);
    EXPECT_LT(run.state.alpha, 1e-3);
    EXPECT_NEAR(run.state.delta, 0.5, 5e-3);
}

TEST(argmin, a_search_that_comes_back_to_the_same_state_ends) {
    // The run the pipeline fuzzer found: the bracket stops shrinking at the bound 0.88.
    ComputationState state = withTolerance(1e-07);
    // The cap turns an endless search into a failing test instead of a hang. The list already
    // includes the current point, so the throw comes at the 10001st.
    Recorder r{[&](double x) {
        if (r.points.size() > 10000) throw ComputationFault();
        return test::roundingBracketValue(x);
    }};
    const double best = search(state, 0.4, r);
    EXPECT_LT(r.points.size(), 100u);
    EXPECT_GT(best, 0.87);
    EXPECT_LT(best, 0.89);
}
