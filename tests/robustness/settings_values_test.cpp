// Values in settings.ini that no control could hold: the program starts with
// sensible values, says nothing, and a run with them gives a message or a result.

#include <string>
#include <vector>

#include "core/NumberText.h"
#include "core/Settings.h"
#include "tests/robustness/RobustnessSupport.h"

using namespace karvo;
using namespace karvo::robustness;

namespace {

// Negative numbers, the ends of a 32-bit integer and one past, digits beyond 64 bits, words,
// nothing at all, exponent, hexadecimal and fractional forms, blanks, doubled signs and control
// bytes. Some would be in range for some keys, so the tests check ranges and not exact results.
const std::vector<std::string> hostileValues = {
    "-1",           "-2147483648", "2147483647", "2147483648", "99999999999999999999",
    "-99999999999", "abc",         "",           "1e3",        "0x10",
    "3.5",          "4,0",         " 7 ",        "+5",         "--1",
    "\x01\x02",
};

// Both bounds are inclusive. They are long long so that each field, whatever its own type,
// compares without narrowing.
struct IntegerKey {
    const char* section;
    const char* key;
    long long low, high;
};

// Key names repeat between sections (size, width, height), so a row is identified by section and
// key together.
const IntegerKey integerKeys[] = {
    {"settings", "data_decimal_separator", 0, 1},
    {"settings", "results_decimal_separator", 0, 1},
    {"method_specification", "method", 0, 8},
    {"method_specification", "criterion", 0, 3},
    {"method_specification", "transformation", 0, 4},
    {"method_specification", "num_harmonics", 1, 20},
    {"forecasts_parameters", "confidence_level", 0, 5},
    {"settings", "digits", 2, 14},
    {"settings", "actual_size", 3, 15},
    {"settings", "forecast_width", 1, 5},
    {"settings", "interval_width", 1, 5},
    {"settings", "actual_color", 0, 0xFFFFFF},
    {"settings", "background_color", 0, 0xFFFFFF},
    {"data_font", "size", 1, 1000},
    {"results_font", "size", 1, 1000},
    {"main_window", "width", 1, 100000},
    {"main_window", "height", 1, 100000},
    {"plot", "width", 21, 100000},
    {"plot", "height", 21, 100000},
};

// Finds the field that a row of integerKeys ends up in. The last return serves "height" but also
// catches any key not named above it, so a new row needs its own branch here or the window height
// would be checked in its place.
long long valueOf(const Settings& s, const std::string& key, const std::string& section) {
    const Controls& c = s.controls;
    if (key == "data_decimal_separator") return c.DataDecSep;
    if (key == "results_decimal_separator") return c.ResultsDecSep;
    if (key == "method") return c.method;
    if (key == "criterion") return c.criterion;
    if (key == "transformation") return c.transformation;
    if (key == "num_harmonics") return c.HarmNum;
    if (key == "confidence_level") return c.percents;
    if (key == "digits") return c.digits;
    if (key == "actual_size") return c.plot.ActualSize;
    if (key == "forecast_width") return c.plot.ForecastWidth;
    if (key == "interval_width") return c.plot.IntervalWidth;
    if (key == "actual_color") return c.plot.actualColor;
    if (key == "background_color") return c.plot.backgroundColor;
    if (key == "size") return section == "data_font" ? s.dataFont.size : c.resultsFontSize;
    if (key == "width") return section == "plot" ? s.plotWidth : s.window.width;
    return section == "plot" ? s.plotHeight : s.window.height;
}

// Ten observations at uneven times: 3, 6, 9 and 13 are left out.
const char* series = "1\t10\n2\t12\n4\t11\n5\t13\n7\t14\n8\t13.5\n10\t15\n11\t14\n12\t16\n14\t15\n";

}  // namespace

TEST(settings_values, values_no_control_can_hold_are_brought_into_range) {
    for (const IntegerKey& k : integerKeys)
        for (const std::string& value : hostileValues) {
            // Each file holds a single key, for example [settings] with digits=-1, so the other
            // settings come from what readSettings does without them. An out-of-range value has to
            // end between low and high, here 2 and 14.
            IniFile ini =
                IniFile::parse(std::string("[") + k.section + "]\n" + k.key + "=" + value + "\n");
            Settings s = readSettings(ini, "/opt/karvo/");
            long long v = valueOf(s, k.key, k.section);
            EXPECT_GE(v, k.low) << k.section << "." << k.key << "=" << value;
            EXPECT_LE(v, k.high) << k.section << "." << k.key << "=" << value;
        }
}

TEST(settings_values, a_run_with_hostile_settings_gives_a_message_or_a_result) {
    // The separator is shared by the whole process, so each test that runs computations sets it
    // first and doesn't depend on which test ran before.
    decimalSeparator = ',';
    for (const IntegerKey& k : integerKeys)
        for (const std::string& value : hostileValues) {
            // For keys of method_specification this writes the section header twice. The two parts
            // count as one section, as the last test of this file shows, so optim_alpha still
            // takes effect.
            std::string text = std::string("[") + k.section + "]\n" + k.key + "=" + value + "\n" +
                               "[method_specification]\noptim_alpha=1\n";
            Settings s = readSettings(IniFile::parse(text), "/opt/karvo/");
            Controls c = s.controls;
            // Called directly and not through controlsFor, which would overwrite the method and
            // UseAll that came from the settings.
            prepareControls(c);
            expectMessageOrResult(runComputation(c, series), std::string(k.key) + "=" + value);
        }
}

TEST(settings_values, texts_of_the_edit_boxes_are_kept_and_refused_only_by_the_run) {
    decimalSeparator = '.';
    const std::vector<std::string> keys = {"alpha_value", "gamma_value",   "damp_value",
                                           "delta_value", "period_length", "initial_count"};
    for (const std::string& key : keys)
        for (const std::string& value : hostileValues) {
            // Method 6 is Holt-Winters, which works with a period, and initialisation from all
            // observations is switched off so that the initial count has a use.
            Settings s = readSettings(
                IniFile::parse("[method_specification]\nmethod=6\nuse_all_for_initialization=0\n" + key +
                               "=" + value + "\n"),
                "/opt/karvo/");
            Controls c = s.controls;
            prepareControls(c);
            // These values are free text with no range to check, so the outcome of the run is the
            // whole test.
            expectMessageOrResult(runComputation(c, series), key + "=" + value);
        }
}

TEST(settings_values, a_long_settings_file_keeps_the_first_of_each_key) {
    // Sections and keys compare without regard to case; the first value of a
    // key counts, also when its section comes back later in the file.
    std::string text = "[Settings]\nDigits=4\n";
    // The filler puts 100,000 keys between the two appearances of the section and of digits, and
    // the lookups below take one from each end.
    for (int i = 0; i < 100'000; ++i) text += "key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    text += "[method_specification]\nmethod=3\n[SETTINGS]\ndigits=9\nactual_size=7\n";
    IniFile ini = IniFile::parse(text);
    EXPECT_EQ(ini.read("settings", "key99999"), "99999");
    EXPECT_EQ(ini.read("settings", "KEY0"), "0");
    Settings s = readSettings(ini, "/opt/karvo/");
    // The later digits=9 loses to the first value, while actual_size appears for the first time in
    // the repeated section and is therefore taken.
    EXPECT_EQ(s.controls.digits, 4);
    EXPECT_EQ(s.controls.plot.ActualSize, 7);
    EXPECT_EQ(s.controls.method, 3);
}
