// Inputs the fuzzers found, each of which once hung or crashed the program.
// The searches are run with a counting objective that gives up after a
// generous number of evaluations, so that a search that never ends fails the
// test instead of hanging it.

#include <map>
#include <string>

#include "core/CommandFrame.h"
#include "input/MethodSettings.h"
#include "input/SeriesReader.h"
#include "params/ParamSelect.h"
#include "tests/params/RoundingBracketValues.h"
#include "tests/robustness/RobustnessSupport.h"

using namespace karvo;
using namespace karvo::robustness;

namespace {

/// Far more criterion evaluations than any sound search of a short series needs.
constexpr long endlessSearch = 200'000;

/// Reads the series and the method, then runs ParamSelect counting the
/// criterion evaluations; stops after `endlessSearch` of them.
long searchEvaluations(const Controls& controls, const std::string& data) {
    ComputationState state;
    state.methodCode = methodControlStates(controls, 0).methodCode;
    Host host;
    long evaluations = 0;
    runCommandFrame(state, host, [&] {
        forepar(state, controls);
        readdata(state, controls, data, host);
        readmethod(state, controls);
        ParamSelect(state, controls, [&](double x) {
            if (++evaluations > endlessSearch) throw ComputationFault();
            return criterium(state, controls, x);
        });
    });
    return evaluations;
}

}  // namespace

// pipeline_fuzz, artifact timeout-e17d9759: the bracket of argmin stops
// shrinking when its middle point sits on a bound, because 0.7 x + 0.3 x is
// not x after rounding; the search then alternates between two points for ever.
TEST(fuzz_regressions, argmin_ends_when_rounding_keeps_its_bracket) {
    ComputationState state;
    state.searchTolerance = 1e-07;
    long evaluations = 0;
    double best = -1;
    EXPECT_NO_THROW(best = argmin(state, 0.4, [&](double x) {
                        if (++evaluations > endlessSearch) throw ComputationFault();
                        return test::roundingBracketValue(x);
                    }));
    EXPECT_LE(evaluations, endlessSearch);
    EXPECT_GT(best, 0);
    EXPECT_LT(best, 1);
}

// The same endless line search reached through "Run Computation": triple
// exponential smoothing of a constant series on the log scale, MAE criterion.
TEST(fuzz_regressions, a_constant_series_under_the_log_ends_its_alpha_search) {
    Controls c;
    c.transformation = 1;
    c.criterion = 1;
    c.optalfa = true;
    c.horizt = "3";
    c.stept = "24";
    c.DataDecSep = 1;
    c = controlsFor(7, c);
    std::string data;
    for (int i = 1; i <= 59; ++i)
        data += "0,00" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\t0,00194931773879142\n";
    EXPECT_LE(searchEvaluations(c, data), endlessSearch);
}

// pipeline_fuzz, artifact timeout-ab14c9d3: Holt-Winters on an exactly linear
// series with every constant optimised for the likelihood. Each sweep of the
// several-constant search lowers the criterion (which tends to 0) by more
// than a relative 1e-07, so the sweeps go on until the search's own tests end
// them (some 14 million runs). The same line in units of 1e-150 brings the
// criterion below the normal numbers, where no sweep can lower it by that
// step: there the search ends at once.
TEST(fuzz_regressions, a_perfect_fit_ends_the_several_constant_search) {
    Controls c;
    c.criterion = 3;
    c.optalfa = c.optgama = c.optdamp = c.optdelta = true;
    c.periodt = "24";
    c.horizt = "100";
    c.stept = "24";
    c.percents = 1;
    c.DataDecSep = 1;
    c = controlsFor(6, c);
    c.UseAll = false;
    c.initcount = "4";
    std::string data;
    for (int i = 1; i <= 56; ++i)
        data += "*\n" + std::to_string(i) + "\t" + std::to_string(-10 * i) + "e-150\n";
    EXPECT_LE(searchEvaluations(c, data), endlessSearch / 100);
}
