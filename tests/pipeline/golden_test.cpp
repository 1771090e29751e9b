// The report of every example series under every method, with fixed and
// optimised constants, against reference files made before the computation
// was tuned for speed: any change to a number of a report shows up here.
// Numbers may differ by 1e-12 relative (the reports are written with 14
// digits), everything else must match exactly.
//
// After a deliberate change of results, write the references anew with
//   KARVO_UPDATE_GOLDEN=1 build/tests/test_pipeline --gtest_filter='golden*'
// and review the diff of tests/data/golden/.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/IniFile.h"
#include "core/NumberText.h"
#include "core/Settings.h"
#include "input/MethodSettings.h"
#include "pipeline/Computation.h"

using namespace karvo;
namespace fs = std::filesystem;

namespace {

// The series and name together form both the reference path and the test name, so each pair has to
// be unique. Cases are built by position, so the order of the members matters, and testSeries
// stays last for its default to apply.
struct GoldenCase {
    std::string series;  // file name in data/ without ".txt"
    std::string name;
    std::vector<std::string> settings;  // SECTION.KEY=VALUE, as karvo-batch --set takes them
    bool testSeries = false;            // the series is in tests/data/series/ instead
};

// The nested loop gives 3 series x 9 methods x 3 choices of optimised constants = 81 cases; those
// after it cover single options. Settings that a case doesn't list keep the values readSettings
// gives them.
std::vector<GoldenCase> goldenCases() {
    std::vector<GoldenCase> cases;
    const char* series[] = {"lab_marker", "monthly_sales", "sensor_irregular"};
    const std::string m = "method_specification.";
    for (const char* s : series) {
        for (int item = 0; item <= 8; ++item) {
            const std::string method = m + "method=" + std::to_string(item);
            cases.push_back({s, "method" + std::to_string(item) + "_fixed", {method}});
            cases.push_back(
                {s, "method" + std::to_string(item) + "_alpha", {method, m + "optim_alpha=1"}});
            cases.push_back({s,
                             "method" + std::to_string(item) + "_all",
                             {method, m + "optim_alpha=1", m + "optim_gamma=1", m + "optim_damp=1",
                              m + "optim_delta=1"}});
        }
    }
    const std::vector<std::string> hwAll = {m + "method=6", m + "optim_alpha=1", m + "optim_gamma=1",
                                            m + "optim_delta=1"};
    // The base list is taken by value, so the additions of one case don't leak into hwAll and from
    // there into the next.
    auto with = [](std::vector<std::string> base, std::initializer_list<std::string> more) {
        base.insert(base.end(), more);
        return base;
    };
    for (int criterion = 1; criterion <= 3; ++criterion) {
        const std::string c = m + "criterion=" + std::to_string(criterion);
        // No method is listed here, so these cases run under the default method and would change
        // with that default.
        cases.push_back({"sensor_irregular",
                         "ses_alpha_criterion" + std::to_string(criterion),
                         {m + "optim_alpha=1", c}});
        cases.push_back(
            {"sensor_irregular",
             "holt_all_criterion" + std::to_string(criterion),
             {m + "method=4", m + "optim_alpha=1", m + "optim_gamma=1", m + "optim_damp=1", c}});
        cases.push_back(
            {"monthly_sales", "hw_all_criterion" + std::to_string(criterion), with(hwAll, {c})});
    }
    cases.push_back({"monthly_sales", "hw_harmonics_all",
                     with(hwAll, {m + "use_harmonics=1", m + "num_harmonics=2"})});
    cases.push_back(
        {"monthly_sales", "hw_multiplicative_all", with(hwAll, {m + "use_multipl_seasonality=1"})});
    cases.push_back({"monthly_sales", "hw_init12_all",
                     with(hwAll, {m + "use_all_for_initialization=0", m + "initial_count=12"})});
    cases.push_back(
        {"sensor_irregular", "hw_harmonics_all",
         with(hwAll, {m + "use_harmonics=1", m + "num_harmonics=3", m + "period_length=9,5"})});
    for (int transformation = 1; transformation <= 2; ++transformation)
        cases.push_back({"monthly_sales",
                         "ses_alpha_transformation" + std::to_string(transformation),
                         {m + "optim_alpha=1", m + "transformation=" + std::to_string(transformation)}});
    cases.push_back({"lab_marker",
                     "ses_init5_alpha",
                     {m + "optim_alpha=1", m + "use_all_for_initialization=0", m + "initial_count=5"}});
    // Searches of several constants that take hundreds of sweeps.
    cases.push_back({"holt_winters_eight_irregular", "hw_all_criterion3",
                     with(hwAll, {m + "criterion=3", m + "period_length=7"}), true});
    // A perfect fit: the criterion comes to exactly 0.
    cases.push_back({"straight_line", "hw_all_criterion3",
                     with(hwAll, {m + "criterion=3", m + "period_length=4"}), true});
    return cases;
}

// The clock text is constant, so two runs at different moments give the same report. Plain
// messages accumulate in order, while the stop text keeps the latest one.
struct FixedClockHost : PipelineHost {
    std::vector<std::string> plain;
    std::string stop;
    void showPlainMessage(const std::string& text) override { plain.push_back(text); }
    void showStopMessage(const std::string& text) override { stop = text; }
    std::string nowText() override { return "1. 2. 2026, 03:04:05"; }
};

// Read in binary so that line endings reach the comparison unchanged. A file that can't be opened
// gives an empty string and no error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The report text of one case as karvo-batch would write it, or the stop message.
std::string reportOf(const GoldenCase& c) {
    // This is a global, set here so that the report doesn't depend on what an earlier test left in
    // it.
    decimalSeparator = '.';
    IniFile ini;
    for (const std::string& assignment : c.settings)
        EXPECT_TRUE(applyOverride(ini, assignment)) << assignment;
    // Applied after the case's own settings, so all references share the history and the 14 digits
    // that the comparison tolerance is based on.
    EXPECT_TRUE(applyOverride(ini, "settings.write_history=1"));
    EXPECT_TRUE(applyOverride(ini, "settings.digits=14"));
    Settings settings = readSettings(ini, "/nonexistent-karvo-dir/");
    Controls controls = settings.controls;
    prepareControls(controls);

    Computation computation;
    prepareComputation(computation, controls);
    FixedClockHost host;
    const fs::path folder =
        c.testSeries ? fs::path(KARVO_TEST_DATA) / "series" : fs::path(KARVO_SOURCE_DIR) / "data";
    const std::string data = readFile(folder / (c.series + ".txt"));
    const bool completed = computation.Execute(controls, data, host, nullptr);
    std::string text;
    // Messages go before the report or the stop text, so a run that stops also has a reference,
    // recognisable by the word STOPPED.
    for (const std::string& message : host.plain) text += "MESSAGE " + message + "\n";
    if (!completed) return text + "STOPPED " + host.stop + "\n";
    return text + toPlainText(computation.results) + "\n";
}

/// The text split into numbers and the text between them.
struct Token {
    // Decides how the text is compared: by value within the tolerance when true, character for
    // character when false.
    bool number;
    std::string text;
};

// Joined together, the tokens give the text back unchanged, which difference needs for its
// offsets. For example "a=-1.5E3;" splits into "a=", the number "-1.5E3" and ";".
std::vector<Token> tokens(const std::string& text) {
    std::vector<Token> out;
    std::size_t i = 0;
    // The bounds check makes looking ahead past the end plain false, so the scan below can test j
    // + 1 or j + 2 freely.
    auto digit = [&](std::size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
    while (i < text.size()) {
        std::size_t j = i;
        // A sign joins the number only when a digit, or a point and a digit, follows. Reading
        // text[j + 1] at the last character is defined, since a string yields a null character at
        // its size.
        if ((text[j] == '-' || text[j] == '+') && (digit(j + 1) || (text[j + 1] == '.' && digit(j + 2))))
            ++j;
        if (digit(j) || (text[j] == '.' && digit(j + 1))) {
            while (digit(j)) ++j;
            if (j < text.size() && text[j] == '.') ++j;
            while (digit(j)) ++j;
            if (j < text.size() && (text[j] == 'E' || text[j] == 'e')) {
                std::size_t k = j + 1;
                if (k < text.size() && (text[k] == '-' || text[k] == '+')) ++k;
                // An exponent needs at least one digit. In "12east" the number ends at "12" and
                // the letter e goes to the following text.
                if (digit(k)) {
                    j = k;
                    while (digit(j)) ++j;
                }
            }
            out.push_back({true, text.substr(i, j - i)});
        } else {
            while (j < text.size() && !digit(j) && text[j] != '-' && text[j] != '+' && text[j] != '.')
                ++j;
            // A lone sign or point stops the loop above at once, so one character is taken by
            // force; otherwise i would never advance.
            if (j == i) ++j;
            // Neighbouring pieces of text are merged, so "a - b" is one token although the sign
            // interrupted the scan.
            if (!out.empty() && !out.back().number)
                out.back().text += text.substr(i, j - i);
            else
                out.push_back({false, text.substr(i, j - i)});
        }
        i = j;
    }
    return out;
}

// Equal texts pass before any parsing, so a token that parseReal refuses can still match itself.
// The tolerance is purely relative: around 200 it is 2e-10, and against "0" it shrinks with the
// other number, so "1e-15" differs while "-0" does not.
bool sameNumber(const std::string& a, const std::string& b) {
    if (a == b) return true;
    auto x = parseReal(a, '.'), y = parseReal(b, '.');
    if (!x || !y) return false;
    return std::fabs(*x - *y) <= 1e-12 * std::max(std::fabs(*x), std::fabs(*y));
}

/// Empty when the texts agree; otherwise where they part.
std::string difference(const std::string& expected, const std::string& actual) {
    const auto e = tokens(expected), a = tokens(actual);
    std::size_t offset = 0;
    for (std::size_t k = 0; k < std::min(e.size(), a.size()); ++k) {
        const bool same = e[k].number == a[k].number &&
                          (e[k].number ? sameNumber(e[k].text, a[k].text) : e[k].text == a[k].text);
        if (!same) {
            // The offset is where token k begins in the expected text, so the newlines before it
            // give the line. A text token that spans several lines is reported at the line it
            // starts on.
            const std::size_t line = std::count(expected.begin(), expected.begin() + offset, '\n') + 1;
            return "line " + std::to_string(line) + ": expected \"" + e[k].text + "\", got \"" +
                   a[k].text + "\"";
        }
        offset += e[k].text.size();
    }
    // Reached when the shared leading tokens agree, so one report merely goes on after the other
    // has ended.
    if (e.size() != a.size()) return "the reports differ in length";
    return "";
}

fs::path referenceOf(const GoldenCase& c) {
    return fs::path(KARVO_TEST_DATA) / "golden" / c.series / (c.name + ".txt");
}

class golden : public testing::TestWithParam<GoldenCase> {};

}  // namespace

TEST_P(golden, report_is_unchanged) {
    const GoldenCase& c = GetParam();
    const fs::path reference = referenceOf(c);
    const std::string actual = reportOf(c);
    // Only the presence of the variable counts, so even the value 0 rewrites the references.
    // Nothing is compared in that case. The directories come first because ofstream doesn't create
    // them.
    if (std::getenv("KARVO_UPDATE_GOLDEN")) {
        fs::create_directories(reference.parent_path());
        std::ofstream(reference, std::ios::binary) << actual;
        return;
    }
    ASSERT_TRUE(fs::exists(reference)) << reference << " is missing";
    const std::string expected = readFile(reference);
    EXPECT_EQ(difference(expected, actual), "") << reference;
}

// A search that never meets a failing trial gives the same constants, report
// and run count when failing trials would be skipped.
TEST_P(golden, skipping_failed_trials_changes_no_search_that_succeeds) {
    // A copy, because a setting is added to it. The name stays the same, so it is still held
    // against the reference of the unmodified case.
    GoldenCase skipping = GetParam();
    const std::string expected = readFile(referenceOf(skipping));
    // Cases that stop are left out, since passing over failed trials may let them finish with a
    // different report.
    if (expected.find("STOPPED ") != std::string::npos) GTEST_SKIP() << "a case that stops";
    skipping.settings.push_back("method_specification.skip_failed_trials=1");
    EXPECT_EQ(difference(expected, reportOf(skipping)), "") << referenceOf(skipping);
}

// The generator joins series and name, as in "monthly_sales_hw_init12_all". GoogleTest accepts
// only letters, digits and underscores here and wants unique names, so new cases must keep to
// that.
INSTANTIATE_TEST_SUITE_P(examples, golden, testing::ValuesIn(goldenCases()),
                         [](const testing::TestParamInfo<GoldenCase>& info) {
                             return info.param.series + "_" + info.param.name;
                         });
