/*
 * These tests give editor text to readdata and check the series, statistics and work arrays it
 * leaves in ComputationState, or the message it stops with. read() runs a text on a new state and
 * gathers the state, the message boxes and the stop message in a Reading. The arrays start at
 * index 1, with entry 0 for the time before the first observation, and observed() drops that
 * entry. readdata sets the global decimalSeparator from the controls, so a read does not depend on
 * the one before. The last test reads long texts in two ways and demands identical results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/FpGuard.h"
#include "core/NumberText.h"
#include "input/SeriesReader.h"
#include "input_test_support.h"

using namespace karvo;
using karvo::testing::RecordingNotifier;
using karvo::testing::stopMessage;

namespace {

// When message is not empty the state is whatever readdata had reached, so its series should not
// be relied on.
struct Reading {
    ComputationState state;
    RecordingNotifier notifier;
    std::string message;  // "" when readdata completed
};

// The method code must be in the state before readdata runs, because it decides which arrays are
// sized and whether the seasonal checks apply. The floating-point flags are cleared so that an
// earlier test's overflow is not reported here. A fault is not caught; it passes through to the
// caller.
Reading read(const std::string& text, Controls controls = {}, std::uint8_t methodCode = 0) {
    Reading r;
    r.state.methodCode = methodCode;
    clearFp();
    r.message = stopMessage(r.state, [&] { readdata(r.state, controls, text, r.notifier); });
    return r;
}

// The array must hold at least entry 0, as it does once readdata has completed.
std::vector<double> observed(const std::vector<double>& array) {
    return std::vector<double>(array.begin() + 1, array.end());
}

}  // namespace

TEST(series_reader, line_kinds_and_running_time) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<double> times, values;
    };
    // The running time starts at 0. A line without a time adds 1, a "*" line adds 1 without giving
    // an observation, and a given time replaces it: "10\t5", "* missing", "6" yields 10, a gap at
    // 11, then 12. Blank lines and lines starting with "/" leave the time alone. A ";" line ends
    // the series, so the rubbish after it is not checked.
    const Case cases[] = {
        {"values only", "12.5\n3\n4", {1, 2, 3}, {12.5, 3, 4}},
        {"missing line leaves a gap", "5\n*\n7", {1, 3}, {5, 7}},
        {"gap after a given time", "10\t5\n* missing\n6", {10, 12}, {5, 6}},
        {"comments and blank lines", "// note\n\n1\n   \n/x\n2", {1, 2}, {1, 2}},
        {"semicolon stops, rest unread", "1\n2\n;\nrubbish\t\tx", {1, 2}, {1, 2}},
        {"semicolon with text stops", "1\n2\n;end\n3", {1, 2}, {1, 2}},
        {"trailing tab trimmed", "3\t\n4", {1, 2}, {3, 4}},
        {"inner blanks removed", "1 000\t5\n1 001\t- 6", {1000, 1001}, {5, -6}},
        {"controls trimmed, CRLF", "\x01\t 1\t2 \r\n2\t3\r\n", {1, 2}, {2, 3}},
        {"exponents", "1.5E3\n2e-4", {1, 2}, {1500, 2e-4}},
        {"times given later", "5\n7\t6\n8", {1, 7, 8}, {5, 6, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reading r = read(c.text);
        ASSERT_EQ(r.message, "");
        EXPECT_EQ(r.state.obsCount, static_cast<int>(c.values.size()));
        EXPECT_EQ(observed(r.state.times), c.times);
        EXPECT_EQ(observed(r.state.values), c.values);
    }
}

TEST(series_reader, stop_messages) {
    struct Case {
        const char* name;
        const char* text;
        int separator;
        const char* message;
    };
    // The first tab splits time from value, so a second tab becomes part of the value and appears
    // in the message. The value is checked before the time, hence "y" is reported for "x\ty".
    // Blanks inside a number are removed before it is quoted, which turns "t 3" into "t3". A
    // number too large for double is refused as text and does not become infinity. Gaps and
    // comments do not count towards the two observations needed.
    const Case cases[] = {
        {"empty editor", "", 0, "Number of observations must be at least 2"},
        {"only comments, gaps, blanks", "// a\n*\n\n*", 0, "Number of observations must be at least 2"},
        {"one observation", "1\n;\n2", 0, "Number of observations must be at least 2"},
        {"header line", "time\tvalue\n1\t2\n2\t3", 0, "\"value\" is not a valid observation value"},
        {"bad value", "3\tx", 0, "\"x\" is not a valid observation value"},
        {"second tab", "1\t2\n3\t\t5", 0, "\"\t5\" is not a valid observation value"},
        {"comma with point separator", "1,5\n2", 0, "\"1,5\" is not a valid observation value"},
        {"point with comma separator", "1\n1.5", 1, "\"1.5\" is not a valid observation value"},
        {"bad time", "1\t2\nt 3\t4", 0, "\"t3\" is not a valid time value"},
        {"value checked before time", "x\ty", 0, "\"y\" is not a valid observation value"},
        {"value beyond double", "1\n1e400", 0, "\"1e400\" is not a valid observation value"},
        {"equal times", "4\t1\n4\t2", 0, "Times must form an increasing sequence"},
        {"time below the previous", "5\t1\n3\t2", 0, "Times must form an increasing sequence"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Controls controls;
        // 0 selects the point and 1 the comma; the other mark then makes a number invalid.
        controls.DataDecSep = c.separator;
        EXPECT_EQ(read(c.text, controls).message, c.message);
    }
}

TEST(series_reader, comma_separator_reads_comma_numbers_and_sets_the_global) {
    Controls controls;
    controls.DataDecSep = 1;
    // Starting from the point proves that the comma found afterwards was set by readdata.
    decimalSeparator = '.';
    Reading r = read("1,5\n2,25\t3,5", controls);
    ASSERT_EQ(r.message, "");
    EXPECT_EQ(decimalSeparator, ',');
    EXPECT_EQ(observed(r.state.values), (std::vector<double>{1.5, 3.5}));
    EXPECT_EQ(observed(r.state.times), (std::vector<double>{1, 2.25}));

    controls.DataDecSep = 0;
    read("", controls);  // set first, even when reading stops
    EXPECT_EQ(decimalSeparator, '.');
}

TEST(series_reader, order_message_box_shows_both_times_before_the_stop) {
    Reading equal = read("4\t1\n4\t2");
    // The box shows the offending time first and the one before it second, as the falling pair
    // below makes clear.
    EXPECT_EQ(equal.notifier.shown, (std::vector<std::string>{"4  4"}));

    Controls controls;
    controls.DataDecSep = 1;
    // The times are printed with the separator of the data, and 0,00001 appears in exponent form
    // as 1E-5.
    Reading falling = read("2,5\t1\n0,00001\t2", controls);
    EXPECT_EQ(falling.message, "Times must form an increasing sequence");
    EXPECT_EQ(falling.notifier.shown, (std::vector<std::string>{"1E-5  2,5"}));

    EXPECT_TRUE(read("1\n2").notifier.shown.empty());
}

TEST(series_reader, statistics) {
    Reading r = read("1\t2\n3\t4\n4\t9");
    ASSERT_EQ(r.message, "");
    const ComputationState& s = r.state;
    EXPECT_DOUBLE_EQ(s.valueMean, 5);
    EXPECT_DOUBLE_EQ(s.valueVariance, (4 + 16 + 81) / 3.0 - 25);
    EXPECT_DOUBLE_EQ(s.meanIncrement, 3.5);
    EXPECT_DOUBLE_EQ(s.incrementVariance, (1.5 * 1.5 + 1.5 * 1.5) / 2);
    EXPECT_DOUBLE_EQ(s.meanSpacing, 1.5);
    EXPECT_DOUBLE_EQ(s.times[0], -0.5);
    EXPECT_EQ(s.values[0], 0);
    EXPECT_EQ(s.normErrors[0], 0);
    EXPECT_TRUE(s.allPositive);
    EXPECT_EQ(s.transValues[3], 9);

    // Two observations give a single increment, so its variance is exactly 0.
    Reading two = read("3\n7.5");
    EXPECT_DOUBLE_EQ(two.state.meanIncrement, 4.5);
    EXPECT_EQ(two.state.incrementVariance, 0);
    // Zero does not count as positive.
    EXPECT_FALSE(read("1\n0").state.allPositive);
}

TEST(series_reader, variance_sums_keep_extended_precision) {
    // The population variance of 1e8, 1e8+1, 1e8+2 is 2/3. Summed in double
    // the squares lose their units and the result is 2; the 64-bit mantissa
    // keeps it within a thousandth.
    Reading r = read("100000000\n100000001\n100000002");
    ASSERT_EQ(r.message, "");
    // The squares are near 1e16, above 2^53, where neighbouring doubles are 2 apart. With a 64-bit
    // mantissa the step there is 2^-10, just under the tolerance of 1e-3.
    EXPECT_NEAR(r.state.valueVariance, 2.0 / 3, 1e-3);
}

TEST(series_reader, statistic_overflow_is_a_fault) {
    ComputationState state;
    RecordingNotifier notifier;
    clearFp();
    // Each time fits a double and they increase, but their distance of 2.5e308 does not fit. The
    // result must be a fault, not an infinite spacing that later steps would use.
    EXPECT_THROW(readdata(state, Controls{}, "-1e308\t1\n1.5e308\t2", notifier), FloatingPointFault);
}

TEST(series_reader, engine_arrays_follow_the_method) {
    struct Case {
        std::uint8_t code;
        bool trends, weights, arima, quad;
    };
    // The level array is needed for each code. Trends are left out for code 1 alone, the weights
    // serve codes 0, 2, 3 and 4, the ARIMA variances code 1, and the quadratic terms codes 6 and
    // 8.
    const Case cases[] = {
        {0, true, true, false, false}, {1, false, false, true, false}, {2, true, true, false, false},
        {3, true, true, false, false}, {4, true, true, false, false},  {5, true, false, false, false},
        {6, true, false, false, true}, {7, true, false, false, false}, {8, true, false, false, true},
    };
    for (const Case& c : cases) {
        // Without the cast the 8-bit code would be printed as a character.
        SCOPED_TRACE(int(c.code));
        Reading r = read("1\n2\n3\n\n// many lines, few observations\n\n\n", {}, c.code);
        ASSERT_EQ(r.message, "");
        const ComputationState& s = r.state;
        // Three observations need 3 + 1 entries however many lines the text has; an array the
        // method does not use stays empty.
        auto len = [](bool used) { return used ? std::size_t{4} : std::size_t{0}; };
        EXPECT_EQ(s.times.size(), 4u);
        EXPECT_EQ(s.values.size(), 4u);
        EXPECT_EQ(s.transValues.size(), 4u);
        EXPECT_EQ(s.normErrors.size(), 4u);
        EXPECT_EQ(s.levels.size(), 4u);
        EXPECT_EQ(s.trends.size(), len(c.trends));
        EXPECT_EQ(s.levelWeights.size(), len(c.weights));
        EXPECT_EQ(s.trendWeights.size(), len(c.weights));
        EXPECT_EQ(s.arimaVariances.size(), len(c.arima));
        EXPECT_EQ(s.quadTerms.size(), len(c.quad));
    }
}

TEST(series_reader, checks_against_method_and_transformation) {
    struct Case {
        const char* name;
        const char* text;
        int transformation;
        bool mape;
        std::uint8_t code;
        bool mult;
        const char* message;
    };
    const char* mapeMsg = "Observations must be positive when using MAPE as criterion";
    const char* unitMsg = "Observations must be from (0, 1) when using this type of transformation";
    const char* posMsg = "Observations must be positive when using this type of transformation";
    const char* multTrMsg = "Multiplicative seasonality can not be used together with transformation";
    const char* multPosMsg = "Observations must be positive when using multiplicative seasonality";
    // The order of the checks is fixed: MAPE first, then the range of the transformation, then
    // multiplicative seasonality. So "0.5\n0" with code 3 and MAPE reports MAPE, and a zero under
    // the square root with multiplicative seasonality reports the transformation. Codes 1 and 2
    // need values above 0, codes 3 and 4 values strictly between 0 and 1. UseMult counts for
    // method code 4 alone.
    const Case cases[] = {
        {"MAPE with a zero", "1\n0", 0, true, 0, false, mapeMsg},
        {"MAPE disabled allows zero", "1\n0", 0, false, 0, false, ""},
        {"log of zero", "1\n0", 1, false, 0, false, posMsg},
        {"sqrt of negative", "1\n-2", 2, false, 0, false, posMsg},
        {"logistic of one", "0.5\n1", 3, false, 0, false, unitMsg},
        {"Gompertz of zero", "0.5\n0", 4, false, 0, false, unitMsg},
        {"logistic inside", "0.5\n0.9", 3, false, 0, false, ""},
        {"MAPE tested first", "0.5\n0", 3, true, 0, false, mapeMsg},
        {"multiplicative with log", "1\n2", 1, false, 4, true, multTrMsg},
        {"multiplicative with zero", "1\n0", 0, false, 4, true, multPosMsg},
        {"multiplicative, other method", "1\n0", 0, false, 2, true, ""},
        {"additive with zero", "1\n0", 0, false, 4, false, ""},
        {"positivity before multiplicative", "1\n0", 2, false, 4, true, posMsg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Controls controls;
        controls.transformation = c.transformation;
        // The criterion is MAPE in each case; whether it is enabled decides if the check runs.
        controls.criterion = 2;
        controls.criterionEnabled = c.mape;
        controls.UseMult = c.mult;
        EXPECT_EQ(read(c.text, controls, c.code).message, c.message);
    }
}

TEST(series_reader, transformed_values) {
    Controls controls;
    controls.transformation = 1;
    Reading r = read("1\n2.718281828459045", controls);
    ASSERT_EQ(r.message, "");
    EXPECT_EQ(r.state.transValues[1], 0);
    EXPECT_NEAR(r.state.transValues[2], 1, 1e-15);
    // The observation is kept as read; the transformed series is stored beside it.
    EXPECT_EQ(r.state.values[2], 2.718281828459045);
}

TEST(series_reader, hostile_bytes_never_crash) {
    // The length is passed because a plain literal would end at the zero byte. The literal is
    // split so that the 4 is not taken into the octal escape before it.
    std::string nul(
        "1\n2\n3\0"
        "4\n",
        9);
    EXPECT_EQ(read(nul).message, std::string("\"3\0"
                                             "4\" is not a valid observation value",
                                             38));

    // Bytes that are not valid text come back unchanged in the message.
    EXPECT_EQ(read("1\n\xff\xfe\x80").message, "\"\xff\xfe\x80\" is not a valid observation value");
    // Bytes above 127 are not control characters: they are not trimmed.
    EXPECT_EQ(read("\xc2\xa0"
                   "1\n2")
                  .message,
              "\"\xc2\xa0"
              "1\" is not a valid observation value");

    std::string binary;
    // 7919 is odd, so the products modulo 256 run through all byte values, line ends included. The
    // largest product stays below the limit of int.
    for (int i = 0; i < 100000; ++i) binary += static_cast<char>((i * 7919) % 256);
    EXPECT_NE(read(binary).message, "");

    // A million sevens overflow a double, and the message must still quote the whole line. The
    // million blanks further down are trimmed, and the 2 behind them is read.
    std::string longLine(1 << 20, '7');
    EXPECT_EQ(read(longLine + "\n1").message, "\"" + longLine + "\" is not a valid observation value");
    std::string longBlanks = "1\n" + std::string(1 << 20, ' ') + "2";
    Reading blanks = read(longBlanks);
    EXPECT_EQ(blanks.message, "");
    EXPECT_EQ(observed(blanks.state.values), (std::vector<double>{1, 2}));
}

namespace {

/// Every line of `text` with blanks around it: trimmed first, each then
/// takes the general way.
std::string withBlanks(const std::string& text) {
    // "1\n2" becomes " 1 \n 2": the blanks leave the meaning alone, since readdata trims each
    // line.
    std::string blanked = " ";
    for (char c : text) blanked += c == '\n' ? std::string(" \n ") : std::string(1, c);
    return blanked;
}

// Numbers are compared exactly, so both ways must add in a manner that rounds alike. After a stop,
// the message and the boxes are compared and the state is left out.
void expectSameReading(const Reading& a, const Reading& b) {
    EXPECT_EQ(a.message, b.message);
    EXPECT_EQ(a.notifier.shown, b.notifier.shown);
    if (!a.message.empty()) return;
    const ComputationState &s = a.state, &g = b.state;
    EXPECT_EQ(s.obsCount, g.obsCount);
    EXPECT_EQ(s.times, g.times);
    EXPECT_EQ(s.values, g.values);
    EXPECT_EQ(s.transValues, g.transValues);
    EXPECT_EQ(s.normErrors, g.normErrors);
    EXPECT_EQ(s.levels, g.levels);
    EXPECT_EQ(s.trends, g.trends);
    EXPECT_EQ(s.levelWeights, g.levelWeights);
    EXPECT_EQ(s.trendWeights, g.trendWeights);
    EXPECT_EQ(s.arimaVariances, g.arimaVariances);
    EXPECT_EQ(s.quadTerms, g.quadTerms);
    EXPECT_EQ(s.valueMean, g.valueMean);
    EXPECT_EQ(s.valueVariance, g.valueVariance);
    EXPECT_EQ(s.incrementVariance, g.incrementVariance);
    EXPECT_EQ(s.meanSpacing, g.meanSpacing);
}

}  // namespace

TEST(series_reader, a_long_series_reads_alike_on_the_quick_and_the_general_way) {
    // Long enough to be read in pieces side by side, with its arrays sized
    // beside the reading; the same text with blanks is read line by line.
    std::string plain;
    for (int i = 1; i <= 300000; ++i) {
        // The sine moves a time by less than 1 between neighbours while 1.37 is added, so the
        // times increase. On each 1000th line the time is left out and becomes the previous one
        // plus 1, which still lies below the next given time, at least 1.05 after that previous
        // one.
        const std::string t = formatRoundTrip(i * 1.37 + std::sin(i));
        const std::string v = formatRoundTrip(50 + 10 * std::sin(i / 7.0));
        plain += (i % 1000 == 0 ? v : i % 777 == 0 ? "// note" : t + "\t" + v) + "\n";
    }
    plain += "\n\n";
    // These codes cover the different sets of work arrays: weights for 0, ARIMA variances for 1,
    // quadratic terms for 6 and 8.
    for (std::uint8_t code : {0, 1, 6, 8}) {
        SCOPED_TRACE(int(code));
        const Reading quick = read(plain, {}, code);
        ASSERT_EQ(quick.message, "");
        EXPECT_EQ(quick.state.obsCount, 300000 - 300000 / 777);  // the notes are no observations
        expectSameReading(quick, read(withBlanks(plain), {}, code));
    }
    // A line that stops, ends, leaves a gap or breaks the order, early, in
    // the middle or at the end: each read as line by line.
    for (const char* line : {"x", ";", "*", "1\t5", "1e999"}) {
        // The text ends in three line feeds, so size - 3 is the end of the last observation. The
        // insertion then falls after it and before the two blank lines.
        for (std::size_t at : {std::size_t{0}, plain.size() / 8, plain.size() / 2, plain.size() - 3}) {
            SCOPED_TRACE(std::string(line) + " at " + std::to_string(at));
            std::string text = plain;
            // Inserting behind the next line feed keeps the existing lines whole.
            text.insert(at == 0 ? 0 : text.find('\n', at) + 1, std::string(line) + "\n");
            expectSameReading(read(text), read(withBlanks(text)));
        }
    }
}
