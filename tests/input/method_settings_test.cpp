/*
 * These tests follow the method settings from the dialog into a computation. methodControlStates
 * turns the list item and the tick boxes into enabled flags and a method code, and
 * applyMethodControlStates writes the flags back into Controls. readmethod and forepar then read
 * the edits into a ComputationState, or stop with a message that stopMessage hands back as text.
 * The tests pass "" where a step should complete. decimalSeparator is a global shared with other
 * tests, so a test that depends on it sets it first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/FpGuard.h"
#include "core/NumberText.h"
#include "input/MethodSettings.h"
#include "input_test_support.h"

using namespace karvo;
using karvo::testing::stopMessage;

namespace {

// The second argument is the method code handed back when the list has no valid choice. With a
// valid item it has no effect, so 0 serves here.
MethodControlStates statesFor(int methodIndex, Controls controls = {}) {
    controls.method = methodIndex;
    return methodControlStates(controls, 0);
}

/// A state as readdata leaves it: n observations at spacing q.
ComputationState seriesState(int n, double q, std::uint8_t code) {
    // readmethod needs these three fields: n bounds the initialisation count and sizes the
    // seasonal rows, q enters the harmonic limit, and the code selects which checks run.
    ComputationState state;
    state.obsCount = n;
    state.meanSpacing = q;
    state.methodCode = code;
    return state;
}

}  // namespace

// The list position and the method code are different numbers: item 2 has code 5 and item 4 has
// code 2. Later tests pick methods by item in statesFor but by code in seriesState, so this table
// is the key for both.
TEST(method_controls, rows_enabled_for_each_method) {
    struct Case {
        int index;
        std::uint8_t code;
        bool gamma, damping, delta;
    };
    const Case cases[] = {
        {0, 0, true, true, false},   {1, 1, false, false, false}, {2, 5, false, false, false},
        {3, 7, false, false, false}, {4, 2, true, true, false},   {5, 3, true, true, false},
        {6, 4, true, false, true},   {7, 6, false, false, false}, {8, 8, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        MethodControlStates s = statesFor(c.index);
        EXPECT_EQ(s.methodCode, c.code);
        // No box is ticked here, so the alpha edit is open for each method; a tick on optalfa
        // would close it.
        EXPECT_TRUE(s.alfat);
        EXPECT_EQ(s.LabGama, c.gamma);
        EXPECT_EQ(s.optgama, c.gamma);
        EXPECT_EQ(s.gamat, c.gamma);
        EXPECT_EQ(s.LabDamp, c.damping);
        EXPECT_EQ(s.optdamp, c.damping);
        EXPECT_EQ(s.dampt, c.damping);
        EXPECT_EQ(s.LabDelta, c.delta);
        EXPECT_EQ(s.optdelta, c.delta);
        EXPECT_EQ(s.deltat, c.delta);
        // Code 4, which is list item 6, is the one method with seasonal settings.
        EXPECT_EQ(s.seasonality, c.code == 4);
    }
}

TEST(method_controls, optimize_boxes_disable_their_edits_and_drive_the_criterion) {
    Controls controls;
    // A ticked box means the constant is searched for, so its edit closes while the box itself
    // stays open for unticking. One counting tick is also enough to enable the criterion and turn
    // its colour from grey to black.
    controls.optgama = true;
    MethodControlStates holt = statesFor(4, controls);
    EXPECT_FALSE(holt.gamat);
    EXPECT_TRUE(holt.optgama);
    EXPECT_TRUE(holt.LabCrit);
    EXPECT_EQ(holt.criterionColor, 0u);

    controls.optgama = false;
    MethodControlStates unticked = statesFor(4, controls);
    EXPECT_TRUE(unticked.gamat);
    EXPECT_FALSE(unticked.LabCrit);
    EXPECT_EQ(unticked.criterionColor, 0x808080u);

    // Ticked boxes of constants the method lacks keep their tick but do not count.
    controls.optgama = controls.optdamp = controls.optdelta = true;
    // Item 1 has no gamma, damping or delta, so three ticks leave the criterion grey. The same
    // controls given to item 6 enable it, because that method has gamma and delta.
    MethodControlStates arima = statesFor(1, controls);
    EXPECT_FALSE(arima.LabCrit);
    EXPECT_EQ(arima.criterionColor, 0x808080u);
    EXPECT_TRUE(statesFor(6, controls).LabCrit);  // delta exists for Holt-Winters

    // Alpha exists for each method, so its box alone enables the criterion even for item 7, which
    // has no other constant.
    controls = {};
    controls.optalfa = true;
    MethodControlStates alpha = statesFor(7, controls);
    EXPECT_FALSE(alpha.alfat);
    EXPECT_TRUE(alpha.LabCrit);
}

TEST(method_controls, seasonality_initialisation_and_no_choice) {
    Controls controls;
    // The harmonic count needs two conditions at once: UseHarm ticked and the seasonal method
    // chosen. Item 4 keeps it closed although the tick is still set.
    controls.UseHarm = false;
    EXPECT_FALSE(statesFor(6, controls).HarmNum);
    controls.UseHarm = true;
    EXPECT_TRUE(statesFor(6, controls).HarmNum);
    EXPECT_FALSE(statesFor(4, controls).HarmNum);

    EXPECT_TRUE(statesFor(0, controls).initcount);
    // Using all observations makes the count edit pointless, so it closes.
    controls.UseAll = true;
    EXPECT_FALSE(statesFor(0, controls).initcount);

    // The list runs from 0 to 8. With -1 (no choice) or 9 (past the end) the code passed in comes
    // back unchanged, so the previous method survives.
    controls.method = -1;
    EXPECT_EQ(methodControlStates(controls, 6).methodCode, 6);
    controls.method = 9;
    EXPECT_EQ(methodControlStates(controls, 3).methodCode, 3);
}

TEST(method_controls, apply_writes_the_enabled_flags) {
    Controls controls;
    controls.method = 6;  // Holt-Winters
    // Ticking delta alone shows both effects in one pass: deltat is closed but optdelta stays
    // open, and the criterion opens. The damping pair is closed because this method has no
    // damping.
    controls.optdelta = true;
    applyMethodControlStates(controls, methodControlStates(controls, 0));
    EXPECT_TRUE(controls.alfatEnabled);
    EXPECT_TRUE(controls.optalfaEnabled);
    EXPECT_TRUE(controls.gamatEnabled);
    EXPECT_TRUE(controls.optgamaEnabled);
    EXPECT_FALSE(controls.damptEnabled);
    EXPECT_FALSE(controls.optdampEnabled);
    EXPECT_FALSE(controls.deltatEnabled);
    EXPECT_TRUE(controls.optdeltaEnabled);
    EXPECT_TRUE(controls.criterionEnabled);
}

// Six harmonics give 2 * 6 = 12 seasonal terms, stored in pairs. Terms 0 and 1 have period 12 / 1,
// terms 2 and 3 have 12 / 2 = 6, and terms 10 and 11 have 12 / 6 = 2. The second term of a pair is
// shifted by a quarter of its period: 12 / 4 = 3, 6 / 4 = 1.5, 2 / 4 = 0.5.
TEST(readmethod, harmonics) {
    Controls controls;
    controls.UseHarm = true;
    controls.periodt = "12";
    controls.HarmNum = 6;
    controls.initcount = "10";
    ComputationState state = seriesState(50, 1, 4);
    ASSERT_EQ(stopMessage(state, [&] { readmethod(state, controls); }), "");
    EXPECT_EQ(state.seasonCount, 12);
    EXPECT_EQ(state.periodLength, 12);
    // The sizes are asserted, not just expected, because the checks below index into these arrays.
    ASSERT_EQ(state.harmPeriods.size(), 12u);
    EXPECT_EQ(state.harmValues.size(), 12u);
    EXPECT_EQ(state.seasonSquareSums.size(), 12u);
    ASSERT_EQ(state.seasonStates.size(), 12u);
    // Each row has n + 1 entries, here 50 + 1, with index 0 for the state before the first
    // observation.
    for (const auto& s : state.seasonStates) EXPECT_EQ(s.size(), 51u);
    EXPECT_EQ(state.harmPeriods[0], 12);
    EXPECT_EQ(state.harmPeriods[1], 12);
    EXPECT_EQ(state.harmPeriods[2], 6);
    EXPECT_EQ(state.harmPeriods[11], 2);
    EXPECT_EQ(state.harmShifts[0], 0);
    EXPECT_EQ(state.harmShifts[1], 3);
    EXPECT_EQ(state.harmShifts[3], 1.5);
    EXPECT_EQ(state.harmShifts[10], 0);
    EXPECT_EQ(state.harmShifts[11], 0.5);

    // The period edit takes a point as well as a comma whatever the data separator is, and blanks
    // around the number are dropped.
    decimalSeparator = ',';
    controls.periodt = " 12.5 ";
    controls.HarmNum = 1;
    ASSERT_EQ(stopMessage(state, [&] { readmethod(state, controls); }), "");
    EXPECT_EQ(state.periodLength, 12.5);
    controls.periodt = "12,5";
    ASSERT_EQ(stopMessage(state, [&] { readmethod(state, controls); }), "");
    EXPECT_EQ(state.periodLength, 12.5);
}

TEST(readmethod, stop_messages) {
    struct Case {
        const char* name;
        bool harmonics;
        const char* period;
        int harmonicCount;
        double spacing;
        std::uint8_t code;
        bool useAll;
        const char* init;
        const char* message;
    };
    // The harmonic limit is the whole part of period / (2 * spacing): 12 / 2 = 6, 12 / 4 = 3 at
    // spacing 2, and 1 / 2 gives 0. Seasonal indices take whole periods from 2 to 99, both ends
    // included. The period is checked for code 4 alone, so "x" passes with code 0. The smallest
    // initialisation count is 1 for codes 0 and 1, 2 for codes 2 and 7, and 3 for codes 6 and 8.
    const Case cases[] = {
        {"period not a number", true, "x", 1, 1, 4, false, "10", "Invalid period length"},
        {"period zero", true, "0", 1, 1, 4, false, "10", "Period length must be a positive number"},
        {"period negative", true, "-3", 1, 1, 4, false, "10", "Period length must be a positive number"},
        {"seven harmonics of 12", true, "12", 7, 1, 4, false, "10",
         "At most 6 full harmonics can be used"},
        {"six harmonics of 12", true, "12", 6, 1, 4, false, "10", ""},
        {"period 1", true, "1", 1, 1, 4, false, "10", "At most 0 full harmonics can be used"},
        {"spacing halves K", true, "12", 4, 2, 4, false, "10", "At most 3 full harmonics can be used"},
        {"indices 12,5", false, "12,5", 1, 1, 4, false, "10",
         "Period length must be an integer number from [2, 99] when using seasonal indeces"},
        {"indices 100", false, "100", 1, 1, 4, false, "10",
         "Period length must be an integer number from [2, 99] when using seasonal indeces"},
        {"indices 1", false, "1", 1, 1, 4, false, "10",
         "Period length must be an integer number from [2, 99] when using seasonal indeces"},
        {"indices 99", false, "99", 1, 1, 4, false, "10", ""},
        {"indices 2", false, "2", 1, 1, 4, false, "10", ""},
        {"bad period, other method", false, "x", 1, 1, 0, false, "10", ""},
        {"init not whole", false, "12", 1, 1, 0, false, "2.5",
         "Invalid number of observations for inicialization"},
        {"init empty", false, "12", 1, 1, 0, false, "",
         "Invalid number of observations for inicialization"},
        {"init above n", false, "12", 1, 1, 0, false, "51",
         "Can\xC2\xB4t use more observations for inicialization than available"},
        {"init zero", false, "12", 1, 1, 0, false, "0", "Must use some observations for inicialization"},
        {"init 1, Holt", false, "12", 1, 1, 2, false, "1",
         "Must use at least 2 observations for inicialization"},
        {"init 1, DLS linear", false, "12", 1, 1, 7, false, "1",
         "Must use at least 2 observations for inicialization"},
        {"init 1, simple", false, "12", 1, 1, 0, false, "1", ""},
        {"init 1, ARIMA", false, "12", 1, 1, 1, false, "1", ""},
        {"init 2, triple", false, "12", 1, 1, 6, false, "2",
         "Must use at least 3 observations for inicialization"},
        {"init 1, triple", false, "12", 1, 1, 6, false, "1",
         "Must use at least 3 observations for inicialization"},
        {"init 3, DLS quadratic", false, "12", 1, 1, 8, false, "3", ""},
        {"use all ignores the edit", false, "12", 1, 1, 6, true, "junk", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Controls controls;
        controls.UseHarm = c.harmonics;
        controls.periodt = c.period;
        controls.HarmNum = c.harmonicCount;
        controls.UseAll = c.useAll;
        controls.initcount = c.init;
        // A new state for each case keeps one case's settings out of the next. With 50
        // observations, "51" is the first count that is too large.
        ComputationState state = seriesState(50, c.spacing, c.code);
        EXPECT_EQ(stopMessage(state, [&] { readmethod(state, controls); }), c.message);
    }
}

TEST(readmethod, init_count_and_seasonal_indices) {
    Controls controls;
    controls.UseAll = true;
    controls.periodt = "7";
    ComputationState state = seriesState(50, 1, 4);
    // Three rows of fives stand for an earlier run with another season length. readmethod must
    // replace them with seven rows of zeros, or old seasonal values would leak into the new run.
    state.seasonStates.assign(3, std::vector<double>(51, 5.0));
    readmethod(state, controls);
    EXPECT_EQ(state.initCount, 50);
    EXPECT_EQ(state.seasonCount, 7);
    ASSERT_EQ(state.seasonStates.size(), 7u);
    for (const auto& s : state.seasonStates) EXPECT_EQ(s, std::vector<double>(51, 0.0));
    EXPECT_EQ(state.seasonSquareSums.size(), 7u);

    controls.UseAll = false;
    controls.initcount = " 12 ";
    state.methodCode = 0;
    readmethod(state, controls);
    EXPECT_EQ(state.initCount, 12);
    EXPECT_EQ(state.seasonCount, 7);  // untouched for other methods
}

TEST(readmethod, huge_period_is_a_fault_not_a_wrap) {
    Controls controls;
    controls.UseHarm = true;
    // 1e300 / (2 * 1e-300) exceeds the range of double. The flags are cleared first so that a
    // fault left by earlier arithmetic cannot be taken for this one.
    controls.periodt = "1e300";
    ComputationState state = seriesState(50, 1e-300, 4);
    clearFp();
    EXPECT_THROW(readmethod(state, controls), ComputationFault);
    // The limit would be 5000000000 / 2 = 2500000000, more than the 2147483647 a signed 32-bit
    // integer holds, so converting it must fault instead of wrapping.
    controls.periodt = "5000000000";  // K above 32 bits
    state.meanSpacing = 1;
    EXPECT_THROW(readmethod(state, controls), ComputationFault);
    controls.HarmNum = 0;  // outside the spin box
    controls.periodt = "12";
    EXPECT_THROW(readmethod(state, controls), ComputationFault);
}

TEST(forepar, settings_and_messages) {
    struct Case {
        const char* horizon;
        const char* step;
        const char* message;
    };
    // The horizon is read and its sign checked before the step is looked at, so "-1" with the step
    // "x" reports the horizon. A horizon of 0 is accepted, but a step of 0 is not.
    const Case cases[] = {
        {"x", "1", "Invalid value of forecasting horizon"},
        {"", "1", "Invalid value of forecasting horizon"},
        {"-1", "x", "Forecasting horizon must be a nonnegative number"},
        {"0", "x", "Incorect value of forecasting step"},
        {"0", "0", "Forecasting step must be a positive number"},
        {"0", "-0.5", "Forecasting step must be a positive number"},
        {"0", "0.5", ""},
        {" 10,5 ", "1.5", ""},
    };
    // Both separators must give the same messages, since these edits accept either mark in any
    // setting.
    for (char separator : {'.', ','}) {
        decimalSeparator = separator;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.horizon) + " / " + c.step);
            Controls controls;
            controls.horizt = c.horizon;
            controls.stept = c.step;
            ComputationState state;
            EXPECT_EQ(stopMessage(state, [&] { forepar(state, controls); }), c.message);
        }
    }
    Controls controls;
    // One edit uses a comma and the other a point in the same call; the separator is still ','
    // from the loop above.
    controls.horizt = "10,5";
    controls.stept = "0.25";
    ComputationState state;
    forepar(state, controls);
    EXPECT_EQ(state.horizon, 10.5);
    EXPECT_EQ(state.forecastStep, 0.25);
}

TEST(forepar, interval_quantiles) {
    // Entry 0 is a filler so that the index equals the percents item. The comparison is exact
    // because the quantiles are stored constants, not computed values.
    const double expected[] = {0, 0.6744897502, 1.1503493804, 1.644853627, 1.9599639846, 2.5758293036};
    // One state serves the whole test, so the final call with item 0 can show that the quantile
    // from item 5 stays.
    ComputationState state;
    Controls controls;
    for (int i = 1; i <= 5; ++i) {
        controls.percents = i;
        forepar(state, controls);
        EXPECT_EQ(state.intervalQuantile, expected[i]);
    }
    controls.percents = 0;  // "none" keeps the last quantile
    forepar(state, controls);
    EXPECT_EQ(state.intervalQuantile, 2.5758293036);
}
