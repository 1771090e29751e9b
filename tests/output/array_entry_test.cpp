// "Run Computation" on arrays gives what the text path gives for the same series.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "OutputTestSupport.h"
#include "report/ReportDocument.h"

using namespace karvo;
using namespace karvo::test;

namespace {

struct Case {
    const char* file;
    Controls controls;
};

// The comparison is exact, not within a tolerance, because both runs get the same doubles and
// should do the same arithmetic on them. It covers the input series, the fitted states, the
// constants found and the criterion.
void expectSameState(const ComputationState& a, const ComputationState& b) {
    EXPECT_EQ(a.times, b.times);
    EXPECT_EQ(a.values, b.values);
    EXPECT_EQ(a.transValues, b.transValues);
    EXPECT_EQ(a.levels, b.levels);
    EXPECT_EQ(a.trends, b.trends);
    EXPECT_EQ(a.normErrors, b.normErrors);
    EXPECT_EQ(a.alpha, b.alpha);
    EXPECT_EQ(a.gamma, b.gamma);
    EXPECT_EQ(a.delta, b.delta);
    EXPECT_EQ(a.runCount, b.runCount);
    EXPECT_EQ(a.criterionValue, b.criterionValue);
    EXPECT_EQ(a.meanSqNormError, b.meanSqNormError);
}

}  // namespace

TEST(array_entry, equals_the_text_run_of_the_same_series) {
    Controls logSes = controlsFor(0, true);
    // The transformation can be set after controlsFor, unlike the method and the tick boxes, from
    // which the enabled flags are derived.
    logSes.transformation = 1;
    Controls mape = controlsFor(4, true, true);
    mape.criterion = 2;
    applyMethodControlStates(mape, methodControlStates(mape, 0));
    const Case cases[] = {
        {"sensor_irregular.txt", controlsFor(0, true)},
        {"sensor_irregular.txt", logSes},
        {"sensor_irregular.txt", controlsFor(1, true)},
        {"lab_marker.txt", mape},
        {"lab_marker.txt", controlsFor(8, true)},
        {"monthly_sales.txt", controlsFor(6, true, true, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " method item " + std::to_string(c.controls.method));
        Computation text, arrays;
        // The method code and the number of digits must be in the state before Execute is called.
        prepare(text, c.controls);
        prepare(arrays, c.controls);
        Host textHost, arrayHost;
        ASSERT_TRUE(text.Execute(c.controls, exampleSeries(c.file), textHost, nullptr));
        // The text run goes first because its parsed series is the input of the array run. Times
        // that the text left out are already filled in, so gaps and running times need no second
        // treatment.
        const Arrays series = arraysOf(text.state);
        ASSERT_TRUE(arrays.Execute(c.controls, series.times, series.values, arrayHost, nullptr));
        expectSameState(text.state, arrays.state);
        // Equal states could still be reported differently, so the printed results are compared as
        // well.
        EXPECT_EQ(toPlainText(text.results), toPlainText(arrays.results));
    }
}

TEST(array_entry, stops_with_the_messages_of_the_text_path) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Stop {
        std::vector<double> times, values;
        int transformation;
        std::string message;
        std::string plain;  // the order message box, when one comes
    };
    // The box names the offending time before the previous one, so 2 after 2.5 shows "2  2.5".
    // Arrays can carry values that the text reader would refuse as it reads, such as nan, inf or
    // unequal lengths, and these must stop with a message too.
    const Stop stops[] = {
        {{1}, {5}, 0, "Number of observations must be at least 2", ""},
        {{1, 4, 4}, {5, 6, 7}, 0, "Times must form an increasing sequence", "4  4"},
        {{1, 2.5, 2}, {5, 6, 7}, 0, "Times must form an increasing sequence", "2  2.5"},
        {{1, 2, 3},
         {5, 0, 7},
         1,
         "Observations must be positive when using this type of transformation",
         ""},
        {{1, 2, 3}, {5, nan, 7}, 0, "\"nan\" is not a valid observation value", ""},
        {{1, inf, 3}, {5, 6, 7}, 0, "\"inf\" is not a valid time value", ""},
        {{1, 2, 3}, {5, 6}, 0, "Times and values must have the same length", ""},
    };
    for (const Stop& s : stops) {
        SCOPED_TRACE(s.message);
        Controls c = controlsFor(0);
        c.transformation = s.transformation;
        Computation computation;
        Host host;
        EXPECT_FALSE(computation.Execute(c, s.times, s.values, host, nullptr));
        // Exactly one stop is reported, so a failed check must end the run and not go on to the
        // next. The size is asserted because the next line reads the first entry.
        ASSERT_EQ(host.stops.size(), 1u);
        EXPECT_EQ(host.stops[0], s.message + ". Process stopped.");
        EXPECT_EQ(host.plain, s.plain.empty() ? std::vector<std::string>{} : std::vector{s.plain});
        // After a stop, nothing may pass for a finished result.
        EXPECT_FALSE(computation.state.resultsValid);
    }
}
