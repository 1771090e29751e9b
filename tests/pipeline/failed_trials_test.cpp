// A search that meets a trial point whose run fails: by default the command
// stops; where the user asked for it, the search passes over that point.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/NumberText.h"
#include "input/MethodSettings.h"
#include "pipeline/Computation.h"

using namespace karvo;

namespace {

struct Host : PipelineHost {
    std::vector<std::string> stops;
    void showStopMessage(const std::string& text) override { stops.push_back(text); }
    std::string nowText() override { return "1. 2. 2026, 03:04:05"; }
};

/// A random walk at irregular times, the same on every run. Holt-Winters
/// with gamma = 1 overflows its recursion on it.
std::string randomWalk(int count) {
    std::uint64_t seed = 20261220;
    auto uniform = [&] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    std::string text;
    double t = 0, y = 100;
    for (int i = 0; i < count; ++i) {
        t += 0.2 + 1.6 * uniform();
        double step = -6;
        for (int k = 0; k < 12; ++k) step += uniform();
        y += step;
        text += formatGeneral(t, 15, '.') + '\t' + formatGeneral(y, 15, '.') + '\n';
    }
    return text;
}

Controls holtWintersSearch(bool skipFailedTrials) {
    Controls c;
    c.method = 6;
    c.UseAll = true;
    c.optalfa = c.optgama = c.optdelta = true;
    c.skipFailedTrials = skipFailedTrials;
    prepareControls(c);
    return c;
}

struct Outcome {
    bool completed;
    std::vector<std::string> stops;
    std::string report;
    std::int32_t runCount;
};

Outcome runOn(const std::string& data, const Controls& controls, int searchThreads) {
    decimalSeparator = '.';
    Computation computation;
    computation.state.methodCode = methodControlStates(controls, 0).methodCode;
    computation.searchThreads = searchThreads;
    Host host;
    const bool completed = computation.Execute(controls, data, host, nullptr);
    return {completed, host.stops, toPlainText(computation.results), computation.state.runCount};
}

}  // namespace

TEST(failed_trials, stop_the_command_by_default_and_are_passed_over_when_asked) {
    // Long enough for the search to share its points with workers.
    const std::string data = randomWalk(5000);
    const Outcome plain = runOn(data, holtWintersSearch(false), 1);
    EXPECT_FALSE(plain.completed);
    EXPECT_EQ(plain.stops, std::vector<std::string>{"Unspecified error ocured. Process stopped."});

    const Outcome skipping = runOn(data, holtWintersSearch(true), 1);
    ASSERT_TRUE(skipping.completed) << (skipping.stops.empty() ? "" : skipping.stops[0]);
    EXPECT_GT(skipping.runCount, plain.runCount);
    EXPECT_NE(skipping.report.find("(optimized)"), std::string::npos);

    // The workers' evaluations pass over the same points.
    const Outcome shared = runOn(data, holtWintersSearch(true), 4);
    EXPECT_EQ(shared.report, skipping.report);
    EXPECT_EQ(shared.runCount, skipping.runCount);
}
