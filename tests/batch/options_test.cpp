/*
 * Drives the batch program through its command line and checks the exit status, report and
 * messages. The tables list arguments; a test copies a row, adds "-" in the place of the data file
 * and hands both to runWith, whose Outcome carries status, out and err. Status 0 goes with a
 * report or help, 1 with a data file that cannot be read, 2 with a mistaken option. Two of the
 * tests also go below the program, to parseArguments and overrideProblem, so that named options
 * and --set assignments are held to the same keys.
 */
#include <gtest/gtest.h>

#include "BatchRun.h"
#include "batch/BatchOptions.h"
#include "core/Settings.h"
#include "core/Version.h"

using namespace karvo::batch;
using namespace karvo::batch::test;

namespace {

// Thirty irregular, positive points with a weekly swing: every method and
// transformation of the tables below can run on it.
std::string seasonalSeries() {
    // The time steps go round 0.6, 0.75, 0.9 and 1.05, so the points are unevenly spaced. The
    // swing is +3 for three points and -3 for the next four, and the rising base of 20 keeps every
    // value above 17. The first point has t = 0.6 and value 20 + 0.18 + 3 + 0 = 23.18, written as
    // "0.600000", a tab and "23.180000".
    std::string text;
    double t = 0;
    for (int i = 0; i < 30; ++i) {
        t += 0.6 + 0.15 * (i % 4);
        const double value = 20 + 0.3 * t + 3 * ((i % 7) < 3 ? 1 : -1) + 0.1 * (i % 5);
        text += std::to_string(t) + "\t" + std::to_string(value) + "\n";
    }
    return text;
}

// Puts a separate "--set" before each assignment, so two assignments become four arguments in the
// order given.
std::vector<std::string> sets(std::initializer_list<const char*> assignments) {
    std::vector<std::string> arguments;
    for (const char* a : assignments) arguments.insert(arguments.end(), {"--set", a});
    return arguments;
}

}  // namespace

// Runs each row twice on the same data, once with the named options and once with the --set keys,
// and wants equal reports. One option may stand for several keys: "--harmonics 2" answers to
// use_harmonics=1 and num_harmonics=2, and "--optimise alpha,gamma,delta" to three optim_ keys.
TEST(batch_options, named_options_give_the_report_of_the_keys_they_stand_for) {
    struct Case {
        std::vector<std::string> named, keys;
    };
    // Every row must begin with --method and its name, because the failure messages print named[1]
    // to tell the rows apart. The rows also cover both spellings, --optimise and --optimize, and a
    // decimal comma in "0,3".
    const std::vector<Case> cases = {
        {{"--method", "holt-winters", "--optimise", "alpha,gamma,delta", "--period", "7"},
         sets({"method_specification.method=6", "method_specification.optim_alpha=1",
               "method_specification.optim_gamma=1", "method_specification.optim_delta=1",
               "method_specification.period_length=7"})},
        {{"--method", "Holt", "--alpha", "0.4", "--gamma", "0,3", "--damping", "0.9", "--horizon", "5",
          "--step", "0.5"},
         sets({"method_specification.method=4", "method_specification.alpha_value=0.4",
               "method_specification.gamma_value=0,3", "method_specification.damp_value=0.9",
               "forecasts_parameters.horizon=5", "forecasts_parameters.step=0.5"})},
        {{"--method", "double", "--transform", "log", "--optimize", "alpha", "--criterion", "mape"},
         sets({"method_specification.method=2", "method_specification.transformation=1",
               "method_specification.optim_alpha=1", "method_specification.criterion=2"})},
        {{"--method", "holt-winters", "--harmonics", "2", "--period", "7", "--multiplicative", "--delta",
          "0.1"},
         sets({"method_specification.method=6", "method_specification.use_harmonics=1",
               "method_specification.num_harmonics=2", "method_specification.period_length=7",
               "method_specification.use_multipl_seasonality=1",
               "method_specification.delta_value=0.1"})},
        {{"--method", "dls-quadratic", "--transform", "sqrt", "--optimise", "alpha", "--criterion",
          "likelihood"},
         sets({"method_specification.method=8", "method_specification.transformation=2",
               "method_specification.optim_alpha=1", "method_specification.criterion=3"})},
    };
    const std::string data = seasonalSeries();
    for (const Case& c : cases) {
        auto named = c.named, keys = c.keys;
        named.push_back("-");
        keys.push_back("-");
        const Outcome byName = runWith(named, data), byKeys = runWith(keys, data);
        // The run by keys is the yardstick, so it has to succeed first: two runs failing alike
        // could otherwise compare as equal.
        ASSERT_EQ(byKeys.status, 0) << c.named[1] << byKeys.err;
        EXPECT_EQ(byName.status, 0) << byName.err;
        EXPECT_EQ(withoutDate(byName.out), withoutDate(byKeys.out)) << c.named[1];
    }
}

// The order on the command line decides, whether a setting comes from a named option or from
// --set. A constant has both a value and a fixed or optimized mark, and a later option can change
// the mark as well: "--optimise alpha --alpha 0.3" ends as 0.3 (fixed), the reverse order as
// optimized.
TEST(batch_options, a_later_option_wins) {
    struct Case {
        std::vector<std::string> arguments;
        const char* alphaLine;
    };
    // The last two rows look for the mark alone, as they give alpha no value that the report could
    // be compared with.
    const std::vector<Case> cases = {
        {{"--alpha", "0.3", "--set", "method_specification.alpha_value=0.5"},
         "Alpha smoothing constant\t0.5\t (fixed)"},
        {{"--set", "method_specification.alpha_value=0.5", "--alpha", "0.3"},
         "Alpha smoothing constant\t0.3\t (fixed)"},
        {{"--optimise", "alpha", "--alpha", "0.3"}, "Alpha smoothing constant\t0.3\t (fixed)"},
        {{"--alpha", "0.3", "--optimise", "alpha"}, " (optimized)"},
        {{"--set", "method_specification.optim_alpha=1", "--optimise", "none"}, " (fixed)"},
    };
    for (const Case& c : cases) {
        auto arguments = c.arguments;
        arguments.push_back("-");
        const Outcome r = runWith(arguments, series);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto line = r.out.find("Alpha smoothing constant\t");
        ASSERT_NE(line, std::string::npos);
        // Cuts out the one line about alpha, so that a mark elsewhere in the report cannot satisfy
        // the check. Were the line the last one without a newline, npos - line would still make
        // substr take the rest.
        const std::string alpha = r.out.substr(line, r.out.find('\n', line) - line);
        EXPECT_NE(alpha.find(c.alphaLine), std::string::npos) << c.arguments.front() << ": " << alpha;
    }
}

// A mistake in the arguments ends with status 2, an empty standard output, a message that names
// the mistake and the usage text.
TEST(batch_options, a_mistaken_option_is_named_with_what_it_could_be) {
    struct Case {
        std::vector<std::string> arguments;
        const char* told;
    };
    // The newline after "--bogus" shows that no suggestion follows when no option is close. In
    // "--transfrom=log" the name ends at the equals sign, and the trailing comma in "alpha,"
    // leaves an empty last name, which is refused like any unknown one. The bounds are met from
    // just outside: 21 harmonics where 20 is the most, 0 jobs where 1 is the least.
    const std::vector<Case> cases = {
        {{"--method", "hw"},
         "--method: no such name \"hw\"; the names are ses, arima, double, dls-linear, holt, "
         "modified-holt, holt-winters, triple, dls-quadratic"},
        {{"--criterion", "mad"}, "the names are mse, mae, mape, likelihood"},
        {{"--transform", "ln"}, "the names are none, log, sqrt, logistic, gompertz"},
        {{"--optimise", "alpha,beta"},
         "no such constant \"beta\"; the constants are alpha, gamma, damping, delta"},
        {{"--optimise", "alpha,"}, "no such constant \"\""},
        {{"--metod", "ses"}, "unknown option --metod (did you mean --method?)"},
        {{"--transfrom=log"}, "unknown option --transfrom (did you mean --transform?)"},
        {{"--bogus"}, "unknown option --bogus\n"},
        {{"--alpha", "0.3x"}, "--alpha wants a number, not \"0.3x\""},
        {{"--horizon", ""}, "--horizon wants a number"},
        {{"--harmonics", "21"}, "--harmonics wants a whole number from 0 to 20"},
        {{"--jobs", "0", "--report-dir", "out"}, "--jobs wants a whole number from 1 to 4096"},
        {{"--method"}, "--method"},
    };
    for (const Case& c : cases) {
        auto arguments = c.arguments;
        arguments.push_back("-");
        const Outcome r = runWith(arguments, series);
        EXPECT_EQ(r.status, 2) << c.arguments.front();
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage: karvo-batch"), std::string::npos);
    }
}

TEST(batch_options, set_names_a_key_the_file_would_not_read_as_given) {
    struct Case {
        const char* assignment;
        const char* told;  // empty: accepted
    };
    // An assignment is split at its first equals sign after the key, so "method=6=7" has the value
    // "6=7". The color 16777216 is 2^24, one more than 24 bits can hold. Where a message lists
    // keys, told holds only the beginning of the list.
    const std::vector<Case> cases = {
        {"methd_specification.method=1",
         "no section \"methd_specification\"; the sections are settings, "
         "method_specification, forecasts_parameters"},
        {"method_specification.methd=1",
         "no key \"methd\" in [method_specification]; its keys are method, criterion"},
        {" method_specification.method=1", "a blank in the name"},
        {"method_specification.method =1", "a blank in the name"},
        {"method_specification.method= 1", "a blank at the start or end of the value"},
        {"method_specification.method=6=7", "\"6=7\" is not a whole number"},
        {"method_specification.method=six", "\"six\" is not a whole number"},
        {"method_specification.method=9", "the value \"9\" is out of range (it would read as 0)"},
        {"settings.digits=20", "the value \"20\" is out of range (it would read as 14)"},
        {"method_specification.optim_alpha=2", "wants 0 or 1, not \"2\""},
        {"settings.actual_color=16777216", "the value \"16777216\" is out of range"},
        {"method_specification", "wants SECTION.KEY=VALUE"},
        {"Method_Specification.METHOD=6", ""},  // names in any letter case, as the file reads them
        {"results_font.name=Liberation Sans", ""},
        {"method_specification.alpha_value=0,3", ""},
        {"settings.background_color=16777215", ""},
        {"main_window.left=-40", ""},
    };
    for (const Case& c : cases) {
        // With 0 as its position, rfind looks at the start of the string only, which makes this a
        // comparison of beginnings.
        EXPECT_EQ(karvo::overrideProblem(c.assignment).rfind(c.told, 0), 0u)
            << c.assignment << ": " << karvo::overrideProblem(c.assignment);
        // The refused assignments also go through the program, where the same text must follow the
        // program's name, the option and the assignment as it was typed.
        if (*c.told) {
            const Outcome r = runWith({"--set", c.assignment, "-"}, series);
            EXPECT_EQ(r.status, 2);
            EXPECT_NE(r.err.find(std::string("karvo-batch: --set ") + c.assignment + ": " + c.told),
                      std::string::npos)
                << r.err;
        }
    }
}

TEST(batch_options, version_and_help) {
    EXPECT_EQ(runWith({"--version"}).out, std::string("karvo-batch ") + karvo::programVersion + "\n");
    // Help is given even though a report file is named before it and "--jobs 0", an error on its
    // own, comes after it.
    const Outcome help = runWith({"--report", "r.txt", "--help", "--jobs", "0"});
    EXPECT_EQ(help.status, 0);
    for (const char* shown :
         {"--method NAME", "holt-winters         Holt-Winters method",
          "likelihood           Maximal likelihood", "gompertz             Inverse Gompertz",
          "(alpha_value=X,", "--skip-failed-trials", "256 MiB", "Exit status:"})
        EXPECT_NE(help.out.find(shown), std::string::npos) << shown;
    // Walks the help text from newline to newline and holds each line to 90 bytes, the newline not
    // counted. For "ab\ncd\n" the widths are 2 - 0 and 5 - 3.
    for (std::size_t start = 0, end; (end = help.out.find('\n', start)) != std::string::npos;
         start = end + 1)
        EXPECT_LE(end - start, 90u) << help.out.substr(start, end - start);
}

// Guards against a named option being turned into a key or value that --set itself would refuse.
// Only the parser is called here, so no series is needed.
TEST(batch_options, every_method_option_sets_keys_the_settings_file_has) {
    const std::vector<std::vector<std::string>> options = {
        {"--method", "ses"},    {"--criterion", "mae"},
        {"--transform", "log"}, {"--optimise", "alpha,gamma,damping,delta"},
        {"--alpha", "0.5"},     {"--gamma", "0.5"},
        {"--damping", "0.5"},   {"--delta", "0.5"},
        {"--period", "7"},      {"--harmonics", "3"},
        {"--harmonics", "0"},   {"--multiplicative"},
        {"--additive"},         {"--horizon", "4"},
        {"--step", "2"},        {"--skip-failed-trials"},
    };
    for (auto arguments : options) {
        arguments.push_back("-");
        std::string problem;
        const auto parsed = parseArguments(arguments, problem);
        // Has to stop the test on failure, since the lines below reach into the parsed result.
        ASSERT_TRUE(parsed) << problem;
        // Without this an option that set nothing would pass, the loop below having nothing to
        // look at. It matters for "--harmonics 0", which must still write an override.
        EXPECT_FALSE(parsed->overrides.empty()) << arguments[0];
        for (const std::string& assignment : parsed->overrides)
            EXPECT_EQ(karvo::overrideProblem(assignment), "") << arguments[0] << ": " << assignment;
    }
}

// The same "--method" that is a usage error with status 2 when its name is lacking is here a file
// name, so the failure is one of reading, with status 1. The test needs a working directory
// without a file of that name.
TEST(batch_options, after_a_double_dash_every_argument_is_a_data_file) {
    const Outcome r = runWith({"--", "--method"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(
        r.err.rfind("karvo-batch: cannot read data file \"--method\": No such file or directory", 0), 0u)
        << r.err;
}
