// A point the search comes back to, the same constants on whatever line,
// is given its value, its run and its flags again; a point whose run
// raised a fault or failed is run again.

#include <gtest/gtest.h>

#include <cfenv>
#include <limits>
#include <vector>

#include "core/FpGuard.h"
#include "params/ParamSelect.h"
#include "params/RecordFit.h"
#include "params/RepeatedPoints.h"

using namespace karvo;

namespace {

/// A criterion that leaves what criterium leaves (the run, the constants,
/// the value) and raises the flags it is told to.
struct ScriptedCriterion : PointSource {
    explicit ScriptedCriterion(ComputationState& s) : state(s) {}
    double value(double x) override {
        ++runs;
        countRun(state.runCount);
        applySearchVariable(state, x);
        std::feraiseexcept(raises);
        state.criterionValue = result;
        return result;
    }
    void expect(const std::vector<double>& xs) override { expected = xs; }

    ComputationState& state;
    int raises = 0;
    double result = 2.5;
    int runs = 0;
    std::vector<double> expected;
};

/// alpha = x * slope + offset, gamma fixed.
void alphaLine(ComputationState& state, double slope, double offset) {
    state.optimizeAlpha = true;
    state.alphaSlope = slope;
    state.alphaOffset = offset;
}

}  // namespace

TEST(repeated_points, the_same_constants_on_another_line_are_not_run_again) {
    ComputationState state;
    state.gamma = 0.3;
    ScriptedCriterion criterion(state);
    RepeatedPoints points(criterion, state);
    alphaLine(state, 1, 0);
    EXPECT_EQ(points.value(0.5), 2.5);
    alphaLine(state, 0.5, 0.25);  // alpha 0.5 again at x = 0.5
    state.alpha = 0;
    state.criterionValue = 0;
    EXPECT_EQ(points.value(0.5), 2.5);
    EXPECT_EQ(criterion.runs, 1);
    EXPECT_EQ(state.runCount, 2);
    EXPECT_EQ(state.alpha, 0.5);
    EXPECT_EQ(state.criterionValue, 2.5);
    EXPECT_EQ(points.repeats(), 1);

    state.gamma = 0.4;  // another point
    points.value(0.5);
    EXPECT_EQ(criterion.runs, 2);
}

TEST(repeated_points, the_flags_of_the_run_come_again_and_a_fault_is_run_again) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        int raises;
        double result;
        int runs;  // of two asks for the same point
    } cases[] = {
        {0, 1, 1},   {FE_UNDERFLOW | FE_INEXACT, 1, 1}, {FE_OVERFLOW, 1, 2}, {FE_INVALID, 1, 2},
        {0, inf, 2},  // a failed trial passed over
    };
    for (const auto& c : cases) {
        ComputationState state;
        ScriptedCriterion criterion(state);
        criterion.raises = c.raises;
        criterion.result = c.result;
        RepeatedPoints points(criterion, state);
        alphaLine(state, 1, 0);
        clearFp();
        points.value(0.25);
        EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), c.raises);
        clearFp();
        std::feraiseexcept(FE_INEXACT);  // raised before: stays raised
        points.value(0.25);
        EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), c.raises | FE_INEXACT) << c.raises;
        EXPECT_EQ(criterion.runs, c.runs) << c.raises;
        EXPECT_EQ(state.runCount, 2);
        clearFp();
    }
}

/// A search on the line alpha = x that has run x = 0.25.
struct AfterOnePoint : ::testing::Test {
    ComputationState state;
    ScriptedCriterion criterion{state};
    RepeatedPoints points{criterion, state};
    void SetUp() override {
        alphaLine(state, 1, 0);
        clearFp();
        points.value(0.25);
    }
    void TearDown() override { clearFp(); }
};

TEST_F(AfterOnePoint, a_fault_already_raised_is_left_to_the_run) {
    std::feraiseexcept(FE_OVERFLOW);
    points.value(0.25);
    EXPECT_EQ(criterion.runs, 2);
    EXPECT_TRUE(std::fetestexcept(FE_OVERFLOW));
}

TEST_F(AfterOnePoint, only_points_not_run_are_expected_of_the_source) {
    points.expect({0.5, 0.25, 0.75});
    EXPECT_EQ(criterion.expected, (std::vector<double>{0.5, 0.75}));
}
