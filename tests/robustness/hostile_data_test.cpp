// Large and hostile series through the whole "Run Computation": each gives a
// stop with its message or a result, never a crash, and the report never
// shows a non-finite number.

#include <cmath>
#include <string>

#include "core/NumberText.h"
#include "tests/robustness/RobustnessSupport.h"

using namespace karvo;
using namespace karvo::robustness;
using namespace std::string_literals;

namespace {

// The loops run over method items 0 to 8; a new method needs this count raised to be covered.
constexpr int methodItems = 9;

/// "time<TAB>value" lines written with a point.
std::string series(int n, double (*time)(int), double (*value)(int)) {
    // Calls both functions with 1 to n, not from 0. They are plain function pointers, so the
    // lambdas passed in can't capture anything. The reserved 16 characters a line are an estimate,
    // and longer lines just make the string grow.
    std::string text;
    text.reserve(n * 16);
    for (int i = 1; i <= n; ++i)
        text += formatShort(time(i), '.') + "\t" + formatShort(value(i), '.') + "\n";
    return text;
}

// The optimisation flags are set before controlsFor, so that prepareControls sees them when it
// settles the states for the method.
Controls optimising(int methodItem) {
    Controls c;
    c.optalfa = c.optgama = c.optdamp = c.optdelta = true;
    c.UseAll = true;
    return controlsFor(methodItem, c);
}

}  // namespace

TEST(hostile_data, a_million_lines_are_read_and_smoothed) {
    std::string text;
    text.reserve(10'000'000);
    // The values cycle through 10 to 106, so they stay positive. The lines hold no tab, just a
    // value, and each has to count as one observation.
    for (int i = 1; i <= 1'000'000; ++i) text += std::to_string(i % 97 + 10) + "\n";
    Controls c = controlsFor(0);
    c.UseAll = true;
    Outcome o = runComputation(c, text);
    ASSERT_TRUE(o.completed) << o.stop;
    EXPECT_EQ(o.obsCount, 1'000'000);
    expectMessageOrResult(o, "10^6 lines");
}

TEST(hostile_data, a_line_of_a_million_characters) {
    const std::string million(1'000'000, '1');
    // The expected outcome is part of each case, because expectMessageOrResult alone would accept
    // a stop for a line that should be read.
    struct Case {
        std::string text;
        bool completes;
    };
    const Case cases[] = {
        {"1\n" + million + "\n", false},                        // beyond a double: invalid value
        {"1\n" + std::string(1'000'000, '0') + "2.5\n", true},  // leading zeros: 2.5
        {"1\n" + std::string(999'999, ' ') + "3\n", true},      // blanks are removed
        {"1\n2\n/" + million + "\n", true},                     // a long comment
        {"1\n2\n3\t" + million + "x\n", false},
    };
    for (const Case& k : cases) {
        Outcome o = runComputation(controlsFor(0), k.text);
        // The stop message quotes the refused value, so it is cut to 80 characters to keep a
        // failure readable.
        EXPECT_EQ(o.completed, k.completes) << o.stop.substr(0, 80);
        expectMessageOrResult(o, "long line");
    }
    Outcome o = runComputation(controlsFor(0), "1\n" + million + "\n");
    const std::string tail = "1\" is not a valid observation value. Process stopped.";
    // The message is an opening quote, the million digits and the rest. The tail begins with the
    // last of those digits, which is therefore counted twice and taken off once.
    EXPECT_EQ(o.stop.size(), 1 + million.size() + tail.size() - 1);
    EXPECT_EQ(o.stop.substr(0, 6), "\"11111");
    EXPECT_EQ(o.stop.substr(o.stop.size() - tail.size()), tail);
}

TEST(hostile_data, nul_bytes) {
    // Built with an explicit length, as a plain literal would end at its first NUL. No line holds
    // a value, so the run stops on the number of observations.
    const std::string nuls(100'000, '\0');
    Outcome o = runComputation(controlsFor(0), nuls);
    EXPECT_EQ(o.stop, "Number of observations must be at least 2. Process stopped.");

    // NUL bytes at the ends of a line are trimmed like every control character.
    o = runComputation(controlsFor(0), "\0\0001\0\n\0002\n3"s);
    // An octal escape takes at most three digits, so \0001 is a NUL followed by the digit 1. The
    // three lines above are thus 1, 2 and 3 with NULs around them.
    EXPECT_TRUE(o.completed) << o.stop;
    EXPECT_EQ(o.obsCount, 3);

    // Inside a value it is no number.
    o = runComputation(controlsFor(0), "1\n2\0003\n"s);
    EXPECT_FALSE(o.completed);
    // The message repeats the value with its raw NUL, so the expected text needs the s suffix as
    // well or it would end after the 2.
    EXPECT_EQ(o.stop, "\"2\0003\" is not a valid observation value. Process stopped."s);
}

TEST(hostile_data, extreme_magnitudes_with_every_method) {
    struct Case {
        const char* name;
        std::string text;
    };
    // Each case strains the arithmetic in its own way. Neighbours of 1e308 and -1e308 differ by
    // 2e308, which is beyond a double, and two values of 1.7e308 already overflow when added.
    // Values from 1e-320 to 5e-320 are subnormal and carry few significant digits, and times near
    // 1e300 overflow when squared.
    const Case cases[] = {
        {"1e308",
         series(
             30, [](int i) { return double(i); }, [](int i) { return i % 2 ? 1e308 : -1e308; })},
        {"constant 1e308", series(
                               30, [](int i) { return double(i); }, [](int) { return 1.7e308; })},
        {"1e-320", series(
                       30, [](int i) { return double(i); }, [](int i) { return (i % 5 + 1) * 1e-320; })},
        {"times 1e15 apart",
         series(
             30, [](int i) { return i * 1e15; }, [](int i) { return double(i % 7); })},
        {"times 1e-9 apart",
         series(
             30, [](int i) { return 1e9 + i * 1e-6; }, [](int i) { return double(i % 7); })},
        {"huge times", series(
                           30, [](int i) { return 1e300 * i; }, [](int i) { return double(i); })},
    };
    for (const Case& k : cases)
        for (int item = 0; item < methodItems; ++item) {
            // Each case runs twice for each method, with fixed constants and with optimised ones,
            // since the search evaluates the criterion at many more points than a single run.
            Controls fixed = controlsFor(item);
            fixed.UseAll = true;
            fixed.writes = true;
            expectMessageOrResult(runComputation(fixed, k.text),
                                  std::string(k.name) + ", fixed, method " + std::to_string(item));
            expectMessageOrResult(runComputation(optimising(item), k.text),
                                  std::string(k.name) + ", optimised, method " + std::to_string(item));
        }
}

// Stricter than the other tests: a stop with a message isn't enough here. The values lie near 1e81
// or 1e-99, so their squares, around 1e162 and 1e-198, still fit a double, while fourth powers
// would overflow or vanish. The times are uneven but rising: 1.3, 2.6, 3.9, 4, 5.3.
TEST(hostile_data, values_far_from_one_get_their_report) {
    const std::string texts[] = {
        series(
            30, [](int i) { return i + 0.3 * (i % 4); },
            [](int i) { return (10 + i % 7 + 0.2 * i) * 1e80; }),
        series(
            30, [](int i) { return i + 0.3 * (i % 4); },
            [](int i) { return (10 + i % 7 + 0.2 * i) * 1e-100; }),
    };
    for (const std::string& text : texts)
        for (int item = 0; item < methodItems; ++item) {
            // The label is chosen by comparing addresses, which works because the loop variable is
            // a reference into the array.
            const char* unit = &text == &texts[0] ? "1e80" : "1e-100";
            const Outcome o = runComputation(controlsFor(item), text);
            EXPECT_TRUE(o.completed) << unit << ", method " << item << ": " << o.stop;
            EXPECT_EQ(nonFiniteLine(o.report), "") << unit << ", method " << item;
        }
}

TEST(hostile_data, forecasts_that_overflow_the_back_transformation) {
    // A steep trend on the log scale: exp of the forecasts leaves the range of
    // a double within the horizon.
    std::string text = series(
        20, [](int i) { return double(i); }, [](int i) { return std::pow(10.0, 15.0 * i); });
    // The last value is 1e300 and each step multiplies by 1e15, so a trend carried on by one step
    // reaches 1e315, past the largest double of about 1.8e308. A transformation that can't take
    // such data may stop with a message, which passes too.
    for (int transformation = 0; transformation < 5; ++transformation)
        for (int item : {2, 3, 4, 5, 7, 8}) {  // the trend methods
            Controls c = controlsFor(item);
            c.transformation = transformation;
            c.UseAll = true;
            c.horizt = "1000";
            c.stept = "10";
            c.writes = true;
            Outcome o = runComputation(c, text);
            expectMessageOrResult(o, "transformation " + std::to_string(transformation) + ", method " +
                                         std::to_string(item));
        }
    // Values pressed against the ends of (0, 1) for the logistic and Gompertz inverses.
    std::string unit = series(
        20, [](int i) { return double(i); }, [](int i) { return i % 2 ? 1e-300 : 1 - 1e-16; });
    for (int transformation : {3, 4})
        for (int item = 0; item < methodItems; ++item) {
            // The constants are optimised here, so the search also has to cope with transformed
            // values of extreme size.
            Controls c = optimising(item);
            c.transformation = transformation;
            c.writes = true;
            expectMessageOrResult(runComputation(c, unit),
                                  "(0, 1) ends, transformation " + std::to_string(transformation));
        }
}

TEST(hostile_data, forecast_settings_at_the_extremes) {
    const std::string text = series(
        12, [](int i) { return double(i); }, [](int i) { return 10.0 + i % 3; });
    // Horizon and step are texts because the controls hold them as typed.
    struct Case {
        const char* horizon;
        const char* step;
    };
    // The pairs aim at the number of steps and at the times. 1.7e308 in steps of 1 is more than
    // any integer counts, 5 divided by the smallest subnormal overflows to infinity, and 1e308 by
    // 1e307 is a mere 10 steps, but to enormous times.
    const Case cases[] = {{"1e308", "1e308"},   {"1e308", "1e307"}, {"0", "1e-320"},
                          {"1e-320", "1e-320"}, {"1,7e308", "1"},   {"5", "4,9e-324"}};
    for (const Case& k : cases)
        for (int item = 0; item < methodItems; ++item) {
            Controls c = controlsFor(item);
            c.UseAll = true;
            c.horizt = k.horizon;
            c.stept = k.step;
            expectMessageOrResult(runComputation(c, text),
                                  std::string("horizon ") + k.horizon + ", step " + k.step);
        }
}
