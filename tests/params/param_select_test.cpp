/*
 * Checks how ParamSelect turns the texts and boxes in Controls into smoothing constants in the
 * state. Enabled edits are parsed and range-checked in a fixed order, and the first bad one stops
 * the call with a message; a ticked box has its constant searched for from a set start value
 * instead. Tests fill a Controls, often through allEdits, then either take the error text from
 * selectMessage or pass an objective that watches the search. The decimal separator is global, so
 * a value set by one test stays for the next.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/CommandFrame.h"
#include "core/NumberText.h"
#include "params/ParamSelect.h"

using namespace karvo;

namespace {

/// Controls with every edit enabled and holding valid text, nothing optimised.
Controls allEdits() {
    // Gives each edit a different value, so that a constant read from the wrong edit shows up.
    Controls c;
    c.alfat = "0.5";
    c.gamat = "0.25";
    c.deltat = "0.75";
    c.dampt = "0.9";
    c.alfatEnabled = c.gamatEnabled = c.deltatEnabled = c.damptEnabled = true;
    c.optalfaEnabled = c.optgamaEnabled = c.optdeltaEnabled = c.optdampEnabled = true;
    return c;
}

std::string selectMessage(
    ComputationState& state, const Controls& controls,
    const Objective& objective = [](double) -> double {
        // ADD_FAILURE records the failure and carries on; FAIL returns without a value and can't
        // be used in a lambda that returns double.
        ADD_FAILURE() << "no search expected";
        return 0;
    }) {
    try {
        ParamSelect(state, controls, objective);
    } catch (const ComputationStopped&) {
        // The message is taken from the state, and an empty string stands for a call that returned
        // normally.
        return state.errorText;
    }
    return "";
}

}  // namespace

TEST(param_select, fixed_constant_messages_and_ranges) {
    struct Case {
        std::string Controls::*edit;
        const char* text;
        const char* message;
    };
    // Alpha and damping exclude 0 but accept 1, while gamma and delta accept both ends. 1e400 is
    // too large for a double and is reported as an invalid value, not as out of range.
    const Case cases[] = {
        {&Controls::alfat, "0", "Alpha smoothing constant must be a number from (0, 1]"},
        {&Controls::alfat, "1", ""},
        {&Controls::alfat, "1.0001", "Alpha smoothing constant must be a number from (0, 1]"},
        {&Controls::alfat, "x", "Invalid alpha smoothing constant value"},
        {&Controls::alfat, "", "Invalid alpha smoothing constant value"},
        {&Controls::gamat, "0", ""},
        {&Controls::gamat, "1", ""},
        {&Controls::gamat, "-0.1", "Gamma smoothing constant must be a number from [0, 1]"},
        {&Controls::gamat, "a", "Invalid gamma smoothing constant value"},
        {&Controls::deltat, "0", ""},
        {&Controls::deltat, "1", ""},
        {&Controls::deltat, "2", "Delta smoothing constant must be a number from [0, 1]"},
        {&Controls::deltat, "0..1", "Invalid delta smoothing constant value"},
        {&Controls::dampt, "0", "Damping constant must be a number from (0, 1]"},
        {&Controls::dampt, "1", ""},
        {&Controls::dampt, "1e400", "Invalid damping constant value"},
    };
    // The texts use a point in both rounds, so a point must be read even when the separator is a
    // comma: 1.0001 still gives the range message, not the invalid one.
    for (char separator : {'.', ','}) {
        decimalSeparator = separator;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.text) + " with separator " + separator);
            Controls controls = allEdits();
            controls.*c.edit = c.text;
            ComputationState state;
            EXPECT_EQ(selectMessage(state, controls), c.message);
        }
    }
}

TEST(param_select, reads_enabled_edits_in_order_through_des) {
    decimalSeparator = ',';
    Controls controls = allEdits();
    controls.alfat = "0.3";
    controls.gamat = " 0,2 ";
    ComputationState state;
    ASSERT_EQ(selectMessage(state, controls), "");
    EXPECT_EQ(state.alpha, 0.3);
    EXPECT_EQ(state.gamma, 0.2);
    EXPECT_EQ(state.delta, 0.9);  // dampt is read after deltat into the same field

    // The first failure stops; what earlier edits stored stays.
    controls.alfat = "0.6";
    controls.gamat = "bad";
    controls.dampt = "bad";
    // Both gamat and dampt are bad, and the message names gamma because it is read first. The
    // state is reused to show that gamma keeps 0.2 from the first call.
    EXPECT_EQ(selectMessage(state, controls), "Invalid gamma smoothing constant value");
    EXPECT_EQ(state.alpha, 0.6);
    EXPECT_EQ(state.gamma, 0.2);
}

TEST(param_select, disabled_edits_are_ignored) {
    Controls controls;
    controls.method = 1;
    controls.alfat = "0.7";
    controls.alfatEnabled = true;
    controls.gamat = controls.dampt = controls.deltat = "junk";
    controls.gamatEnabled = controls.damptEnabled = controls.deltatEnabled = false;
    controls.optgama = controls.optdamp = true;  // ticked but disabled
    ComputationState state;
    // Preset so that a write from a disabled edit would show. The default objective also fails the
    // test if a ticked but disabled box starts a search.
    state.gamma = 0.123;
    state.delta = 0.456;
    ASSERT_EQ(selectMessage(state, controls), "");
    EXPECT_EQ(state.alpha, 0.7);
    EXPECT_EQ(state.gamma, 0.123);
    EXPECT_EQ(state.delta, 0.456);
    EXPECT_FALSE(state.optimizeAlpha || state.optimizeGamma || state.optimizeDelta);
}

TEST(param_select, one_optimised_constant_uses_the_line_search_from_its_start) {
    struct Case {
        bool Controls::*box;
        double x0;
        double ComputationState::*constant;
    };
    const Case cases[] = {
        {&Controls::optalfa, 0.4, &ComputationState::alpha},
        {&Controls::optgama, 0.05, &ComputationState::gamma},
        {&Controls::optdamp, 0.1, &ComputationState::delta},
        {&Controls::optdelta, 0.1, &ComputationState::delta},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x0);
        // The edits stay enabled, yet the search starts from x0: ticking optalfa gives 0.4
        // although alfat holds 0.5.
        Controls controls = allEdits();
        controls.*c.box = true;
        ComputationState state;
        std::vector<double> points;
        ParamSelect(state, controls, [&](double x) {
            applySearchVariable(state, x);
            points.push_back(state.*c.constant);
            return (x - 0.6) * (x - 0.6) + 1;
        });
        ASSERT_GE(points.size(), 4u);
        EXPECT_DOUBLE_EQ(points[0], 0.8 * c.x0);  // the search variable is the constant
        EXPECT_DOUBLE_EQ(points[1], c.x0);
        EXPECT_NEAR(state.*c.constant, 0.6, 1e-3);
        EXPECT_GT(state.*c.constant, 0);
        EXPECT_LT(state.*c.constant, 1);
        EXPECT_EQ(state.searchTolerance, 1e-07);
    }
}

TEST(param_select, flags_and_start_values_before_a_several_constant_search) {
    Controls controls = allEdits();
    controls.optalfa = controls.optdamp = true;
    controls.alfatEnabled = controls.damptEnabled = false;
    controls.alfat = controls.dampt = "junk";  // disabled: not read
    ComputationState state;
    std::vector<double> first;
    ParamSelect(state, controls, [&](double x) {
        // Captured before applySearchVariable changes anything, so these are the start values.
        // Delta is 0.1 although deltat is enabled with 0.75, gamma comes from its edit, and the
        // tolerance is 0.005 where a single constant uses 1e-07.
        if (first.empty()) first = {state.alpha, state.gamma, state.delta, state.searchTolerance};
        applySearchVariable(state, x);
        state.criterionValue =
            1 + (state.alpha - 0.5) * (state.alpha - 0.5) + (state.delta - 0.8) * (state.delta - 0.8);
        return state.criterionValue;
    });
    EXPECT_TRUE(state.optimizeAlpha);
    EXPECT_FALSE(state.optimizeGamma);
    EXPECT_TRUE(state.optimizeDelta);
    EXPECT_EQ(first, (std::vector<double>{0.4, 0.25, 0.1, 0.005}));
    EXPECT_NEAR(state.alpha, 0.5, 5e-3);
    EXPECT_NEAR(state.delta, 0.8, 5e-3);
    EXPECT_EQ(state.gamma, 0.25);
}
