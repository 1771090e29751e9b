#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <string>

#include "core/CommandFrame.h"
#include "core/FpGuard.h"
#include "input/MethodSettings.h"
#include "input/SeriesReader.h"
#include "params/ParamSelect.h"
#include "params/RecordFit.h"

using namespace karvo;

namespace {

struct SilentNotifier : Notifier {
    void showPlainMessage(const std::string&) override {}
};

/// Simple exponential smoothing read from `text`, initialised from the
/// first observation; with alpha = 1 and gamma = 0 its one-step forecast of
/// observation i is observation i - 1 (and y[1] for the first).
struct SimpleSeries {
    ComputationState state;
    Controls controls;

    SimpleSeries(const std::string& text, int criterion, int transformation = 0) {
        controls.method = 0;
        controls.transformation = transformation;
        controls.criterion = criterion;
        controls.initcount = "1";
        prepareControls(controls);
        state.methodCode = 0;
        SilentNotifier notifier;
        clearFp();
        readdata(state, controls, text, notifier);
        readmethod(state, controls);
        state.gamma = 0;
        state.delta = 1;
        // Only alpha is searched: x is alpha itself.
        state.optimizeAlpha = true;
        state.alphaSlope = 1;
        state.alphaOffset = 0;
    }

    double at(double x) { return criterium(state, controls, x); }
};

}  // namespace

TEST(criterium, maps_x_onto_the_searched_constant_only_and_runs_once) {
    SimpleSeries s("1\n3\n2\n5", 0);
    s.state.gamma = 0.2;
    s.state.delta = 0.9;
    s.state.runCount = 7;
    double value = s.at(0.3);
    EXPECT_EQ(s.state.alpha, 0.3);
    EXPECT_EQ(s.state.gamma, 0.2);
    EXPECT_EQ(s.state.delta, 0.9);
    EXPECT_EQ(s.state.runCount, 8);
    EXPECT_EQ(s.state.criterionValue, value);
    s.at(0.6);
    EXPECT_EQ(s.state.runCount, 9);
}

TEST(criterium, error_criteria_on_the_observed_scale) {
    // Forecasts 81, 81, 90 for the observations 81, 90, 100: errors 0, 9, 10,
    // each a tenth of its observation after the first.
    SimpleSeries mse("81\n90\n100", 0), mae("81\n90\n100", 1), mape("81\n90\n100", 2);
    EXPECT_DOUBLE_EQ(mse.at(1), (81.0 + 100.0) / 3);
    EXPECT_DOUBLE_EQ(mae.at(1), (9.0 + 10.0) / 3);
    EXPECT_NEAR(mape.at(1), 0.2 / 3, 1e-15);  // a fraction, not a percentage
}

TEST(criterium, failed_term_is_left_out_but_the_divisor_stays_n) {
    // The zero observation's MAPE term divides by zero; the last term is |1 - 0/90|.
    SimpleSeries s("81\n0\n90", 2);
    clearFp();
    EXPECT_DOUBLE_EQ(s.at(1), 1.0 / 3);
    EXPECT_FALSE(fpFaultRaised());
}

TEST(criterium, likelihood_with_unit_variances_is_the_transformed_mse) {
    // Unit spacing, alpha 1, gamma 0: every variance factor is 1.
    SimpleSeries s("2\n4\n3\n8", 3, 1);
    double expected = 0;
    for (int i = 2; i <= 4; ++i) {
        double e = std::log(s.state.values[i]) - std::log(s.state.values[i - 1]);
        expected += e * e;
    }
    EXPECT_NEAR(s.at(1), expected / 4, 1e-15);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(vare(s.state, s.controls, i - 1, 1), 1);
}

TEST(criterium, likelihood_of_a_long_irregular_series_does_not_overflow) {
    // Steps of 1 and 3 time units; with alpha 1 the variance factor is the
    // step, so the plain product of 3000 factors would be about 1e715.
    std::string text;
    double t = 0;
    for (int i = 0; i < 3000; ++i) {
        t += i % 2 ? 3 : 1;
        text += std::to_string(static_cast<int>(t)) + "\t" + std::to_string(10 + (i * 37) % 11) + "\n";
    }
    SimpleSeries s(text, 3);
    clearFp();
    const double value = s.at(1);
    const int n = s.state.obsCount;
    long double sum = 0, logs = 0;
    for (int i = 1; i <= n; ++i) {
        double d = s.state.times[i] - s.state.times[i - 1];
        double v = vare(s.state, s.controls, i - 1, d);
        double e = s.state.transValues[i] - forecast(s.state, s.controls, i - 1, d);
        sum += e * e / v;
        logs += std::log(static_cast<long double>(v));
    }
    const double expected = static_cast<double>(sum * std::exp(logs / n) / n);
    EXPECT_TRUE(std::isfinite(value));
    EXPECT_NEAR(value, expected, 1e-12 * expected);
}

TEST(criterium, no_criterion_chosen_gives_zero) {
    SimpleSeries s("1\n3\n2", -1);
    EXPECT_EQ(s.at(0.5), 0);
    EXPECT_EQ(s.state.runCount, 1);
}

TEST(criterium, param_select_leaves_the_value_of_the_chosen_alpha) {
    SimpleSeries s("10\n12\n11\n14\n13\n15\n17\n16\n18\n21", 0);
    s.controls.optalfa = true;
    prepareControls(s.controls);
    s.controls.gamat = "0";
    s.controls.dampt = "1";
    s.state.runCount = 0;
    ParamSelect(s.state, s.controls);
    EXPECT_GT(s.state.alpha, 0);
    EXPECT_LT(s.state.alpha, 1);
    EXPECT_GT(s.state.runCount, 3);
    const double chosen = s.state.criterionValue;
    EXPECT_EQ(s.at(s.state.alpha), chosen);
}

TEST(criterium, plain_smoothing_sums_the_query_forecasts_exactly) {
    // Irregular times and a weighted start: the sum taken inside the run of
    // plain smoothing, and the long way with a trend weight, are both the
    // terms of the forecast query summed in extended precision.
    std::string text;
    double t = 0;
    for (int i = 0; i < 400; ++i) {
        t += 0.3 + (i * 7 % 11) * 0.21;
        text +=
            std::to_string(t) + "\t" + std::to_string(50 + 10 * std::sin(t / 3) + (i * 13 % 7)) + "\n";
    }
    for (int criterion : {0, 1, 2}) {
        for (double gamma : {0.0, 0.2}) {
            SimpleSeries s(text, criterion);
            s.controls.initcount = "6";
            readmethod(s.state, s.controls);
            s.state.gamma = gamma;
            s.state.delta = 1;
            const int runsBefore = s.state.runCount;
            const double value = s.at(0.37);
            EXPECT_EQ(s.state.runCount, runsBefore + 1);
            const ComputationState& st = s.state;
            long double sum = 0;
            for (int i = 1; i <= st.obsCount; ++i) {
                const long double F = forecast(st, s.controls, i - 1, st.times[i] - st.times[i - 1]);
                const long double y = st.values[i];
                sum += criterion == 0   ? (y - F) * (y - F)
                       : criterion == 1 ? std::fabs(y - F)
                                        : std::fabs(1 - F / y);
            }
            EXPECT_EQ(value, static_cast<double>(sum / st.obsCount)) << criterion << " " << gamma;
        }
    }
}

TEST(criterium, plain_smoothing_with_a_failing_term_counts_one_run) {
    SimpleSeries s("81\n0\n90", 2);
    s.state.runCount = 0;
    clearFp();
    EXPECT_DOUBLE_EQ(s.at(1), 1.0 / 3);
    EXPECT_EQ(s.state.runCount, 1);
}

TEST(criterium, a_failed_trial_stops_or_counts_as_worse_than_any_value) {
    // A fault in the flags before the run fails every run.
    SimpleSeries s("1\n3\n2\n5", 0);
    s.state.runCount = 0;
    clearFp();
    std::feraiseexcept(FE_OVERFLOW);
    EXPECT_THROW(s.at(0.5), FloatingPointFault);

    s.controls.skipFailedTrials = true;
    s.state.runCount = 0;
    clearFp();
    std::feraiseexcept(FE_OVERFLOW);
    EXPECT_EQ(s.at(0.5), std::numeric_limits<double>::infinity());
    EXPECT_EQ(s.state.runCount, 1);
    EXPECT_TRUE(std::fetestexcept(FE_OVERFLOW)) << "the flags as the trial found them";
    // A search whose every trial failed has no constant to give.
    s.controls.optalfa = true;
    EXPECT_THROW(ParamSelect(s.state, s.controls, [&](double x) { return s.at(x); }),
                 FloatingPointFault);
    clearFp();
}

TEST(criterium, holt_winters_sums_the_query_forecasts_of_its_run) {
    // Whole times, so the run gives the forecasts itself and leaves the
    // seasonal rows partly unwritten; a zero observation makes a MAPE term
    // fail, and the terms are then taken one by one from the queries, which
    // need the whole state. Either way the value is the queries' sum after a
    // plain run with the same constants, and one run is counted.
    std::string text;
    for (int i = 1; i <= 700; ++i)
        text += std::to_string(i) + "\t" +
                std::to_string(i == 350 ? 0.0 : 60 + 8 * std::sin(i * 1.5708) + (i * 13 % 7)) + "\n";
    for (int criterion : {0, 1, 2}) {
        Controls controls;
        controls.method = 6;
        controls.criterion = criterion;
        controls.periodt = "4";
        controls.initcount = "8";
        applyMethodControlStates(controls, methodControlStates(controls, 6));
        ComputationState state;
        state.methodCode = 4;
        SilentNotifier notifier;
        clearFp();
        readdata(state, controls, text, notifier);
        readmethod(state, controls);
        state.alpha = 0.3;
        state.gamma = 0.1;
        state.delta = 0.05;
        state.optimizeDelta = true;
        state.deltaSlope = 1;
        state.deltaOffset = 0;
        const int runsBefore = state.runCount;
        const double value = criterium(state, controls, 0.05);
        EXPECT_EQ(state.runCount, runsBefore + 1);

        ComputationState plain = state;
        run(plain, controls);
        long double sum = 0;
        for (int i = 1; i <= plain.obsCount; ++i) {
            const long double F = forecast(plain, controls, i - 1, plain.times[i] - plain.times[i - 1]);
            const long double y = plain.values[i];
            if (criterion == 2 && y == 0) continue;  // the failing term is left out
            sum += criterion == 0   ? (y - F) * (y - F)
                   : criterion == 1 ? std::fabs(y - F)
                                    : std::fabs(1 - F / y);
        }
        EXPECT_EQ(value, static_cast<double>(sum / plain.obsCount)) << criterion;
        clearFp();
    }
}

TEST(criterium, value_without_the_states_is_the_same_value) {
    // A look-ahead worker's evaluation, on a copy of the series and in a
    // workspace of its own: the same value, and the record untouched.
    std::string text;
    for (int i = 1; i <= 300; ++i)
        text += std::to_string(40 + 5 * std::sin(i * 0.3) + (i * 7 % 5)) + "\n";
    for (double gamma : {0.0, 0.2}) {
        SimpleSeries kept(text, 0), dropped(text, 0);
        kept.state.gamma = dropped.state.gamma = gamma;
        const double value = kept.at(0.41);
        const ComputationState& record = dropped.state;
        const std::vector<double> times = record.times, values = record.values,
                                  transValues = record.transValues;
        const SeriesView series{times, values, transValues, record.obsCount, record.meanSpacing};
        FitParameters point = fitParametersOf(record, dropped.controls);
        mapSearchVariable(record, 0.41, point);
        EngineStates workspace = record;
        EXPECT_EQ(criteriumValue(series, point, workspace, dropped.controls), value) << gamma;
        EXPECT_EQ(dropped.state.runCount, 0);
        EXPECT_EQ(dropped.state.criterionValue, 0.0);
    }
}
