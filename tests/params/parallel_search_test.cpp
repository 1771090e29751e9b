// The search evaluating ahead on worker threads, and the search that gives
// the points it comes back to their values again, must be the plain search:
// the same constants to the last bit, the same criterion value and the same
// number of runs, and the same stop when a run fails.

#include <gtest/gtest.h>

#include <cfenv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "core/CommandFrame.h"
#include "core/FpGuard.h"
#include "core/NumberText.h"
#include "input/MethodSettings.h"
#include "input/SeriesReader.h"
#include "params/ParallelCriterion.h"
#include "params/ParamSelect.h"

using namespace karvo;

namespace {

struct SilentNotifier : Notifier {
    void showPlainMessage(const std::string&) override {}
};

/// A series with trend, a period-12 season and noise; irregular steps when asked.
std::string seasonalSeries(int n, bool irregular) {
    std::mt19937 random(4711);
    std::normal_distribution<double> noise(0, 2);
    std::uniform_real_distribution<double> step(0.3, 1.7);
    std::string text;
    double t = 0;
    for (int i = 1; i <= n; ++i) {
        t += irregular ? step(random) : 1.0;
        const double v = 100 + 0.05 * t + 10 * std::sin(2 * M_PI * t / 12) + noise(random);
        text += formatGeneral(t, 15, '.') + "\t" + formatGeneral(v, 15, '.') + "\n";
    }
    return text;
}

struct Search {
    int methodItem;
    int criterion;
    bool gamma, third;
};

struct Outcome {
    double alpha, gamma, delta, criterionValue;
    int runCount;
    bool stopped;
    int flags;  // left raised by the search
};

Controls controlsFor(const Search& s) {
    Controls c;
    c.method = s.methodItem;
    c.criterion = s.criterion;
    c.UseAll = false;
    c.initcount = "24";
    c.optalfa = true;
    c.optgama = s.gamma;
    c.optdamp = c.optdelta = s.third;
    prepareControls(c);
    return c;
}

ComputationState readSeries(const Controls& controls, const std::string& text) {
    ComputationState state;
    state.methodCode = methodControlStates(controls, 0).methodCode;
    SilentNotifier notifier;
    clearFp();
    try {
        readdata(state, controls, text, notifier);
        readmethod(state, controls);
    } catch (const ComputationStopped&) {
        ADD_FAILURE() << state.errorText;
    }
    return state;
}

using Damage = void (*)(ComputationState&);

/// The outcome of search(state) on the series read.
template <class Search>
Outcome outcomeOf(const Controls& controls, const std::string& text, Damage damage, Search&& search) {
    ComputationState state = readSeries(controls, text);
    if (damage) damage(state);
    clearFp();
    bool stopped = false;
    try {
        search(state);
    } catch (const FloatingPointFault&) {
        stopped = true;
    } catch (const ComputationFault&) {
        stopped = true;
    }
    return {state.alpha,
            state.gamma,
            state.delta,
            state.criterionValue,
            state.runCount,
            stopped,
            std::fetestexcept(FE_ALL_EXCEPT)};
}

Outcome select(const Controls& controls, const std::string& text, int threads, Damage damage) {
    return outcomeOf(controls, text, damage,
                     [&](ComputationState& state) { ParamSelect(state, controls, threads); });
}

/// The search over criterium itself, every point run however often it comes.
Outcome selectRunningEveryPoint(const Controls& controls, const std::string& text) {
    return outcomeOf(controls, text, nullptr, [&](ComputationState& state) {
        ParamSelect(state, controls, [&](double x) { return criterium(state, controls, x); });
    });
}

void expectSameSearch(const Search& s, const std::string& text, Damage damage = nullptr,
                      int threads = 4) {
    const Controls controls = controlsFor(s);
    ASSERT_GT(searchWorkers(readSeries(controls, text), threads), 0)
        << "the series is too short to share";
    const Outcome alone = select(controls, text, 1, damage);
    const Outcome shared = select(controls, text, threads, damage);
    EXPECT_EQ(shared.alpha, alone.alpha);
    EXPECT_EQ(shared.gamma, alone.gamma);
    EXPECT_EQ(shared.delta, alone.delta);
    EXPECT_EQ(shared.criterionValue, alone.criterionValue);
    EXPECT_EQ(shared.runCount, alone.runCount);
    EXPECT_EQ(shared.stopped, alone.stopped);
    EXPECT_EQ(alone.stopped, damage != nullptr);
    if (!damage) {
        EXPECT_GT(alone.runCount, 3);
    }
}

/// The threads of this process.
int threadCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

}  // namespace

TEST(parallel_search, no_worker_outlives_the_search) {
    const Controls controls = controlsFor({6, 0, true, true});  // Holt-Winters, three constants
    const std::string text = seasonalSeries(6000, false);
    ComputationState state = readSeries(controls, text);
    ASSERT_GT(searchWorkers(state, 4), 0);
    const int before = threadCount();
    ParamSelect(state, controls, 4);
    // A joined thread may stay listed for a moment: the kernel wakes the
    // joiner before it removes the task. Give it that moment, no more.
    for (int wait = 0; wait < 500 && threadCount() > before; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(threadCount(), before);
}

TEST(parallel_search, one_constant_as_alone) {
    // Simple smoothing, MSE; ARIMA(0,1,1), MAE; DLS linear trend, likelihood.
    expectSameSearch({0, 0, false, false}, seasonalSeries(21000, false));
    expectSameSearch({1, 1, false, false}, seasonalSeries(21000, true));
    expectSameSearch({3, 3, false, false}, seasonalSeries(21000, true));
}

TEST(parallel_search, several_constants_as_alone) {
    expectSameSearch({4, 0, true, false}, seasonalSeries(21000, false));  // Holt, alpha and gamma
    expectSameSearch({0, 2, true, true}, seasonalSeries(21000, true));  // simple smoothing, three, MAPE
    expectSameSearch({6, 3, true, true},
                     seasonalSeries(4500, false));  // Holt-Winters, three, likelihood
}

TEST(parallel_search, every_worker_the_memory_allows_as_alone) {
    // Holt-Winters with three constants, as many workers as the process's
    // memory allows, up to eight.
    const std::string text = seasonalSeries(20000, false);
    EXPECT_GE(searchWorkers(readSeries(controlsFor({6, 0, true, true}), text), 9), 4);
    expectSameSearch({6, 0, true, true}, text, nullptr, 9);
}

TEST(parallel_search, a_failing_run_stops_both_after_the_same_runs) {
    // Without its level weights the run stops at once, on a worker or here.
    expectSameSearch({0, 0, false, false}, seasonalSeries(21000, false),
                     [](ComputationState& s) { s.levelWeights.clear(); });
}

TEST(parallel_search, workers_within_cores_evaluation_length_and_memory) {
    constexpr std::size_t MiB = std::size_t{1} << 20;
    struct Case {
        WorkerBudget budget;
        int workers;
    } cases[] = {
        {{16, 1500000, 14 * MiB, 200 * MiB}, 8},  // every core and the memory: the most that pay
        {{5, 1500000, 14 * MiB, 200 * MiB}, 4},   // the cores: one is the search's own
        {{16, 1500000, 14 * MiB, 70 * MiB}, 5},   // the memory the process holds, twice
        {{16, 1500000, 14 * MiB, 0}, 2},          // a short series may use 32 MiB in any case
        {{16, 1500000, 20 * MiB, 20 * MiB}, 0},   // room for one alone: not worth it
        {{2, 1500000, 1 * MiB, 200 * MiB}, 0},    // too few threads
        {{16, 59999, 1 * MiB, 200 * MiB}, 0},     // too short an evaluation to share
    };
    for (const Case& c : cases)
        EXPECT_EQ(workersWithin(c.budget), c.workers)
            << c.budget.threads << " threads, " << c.budget.memoryForWorkers / MiB << " MiB";
}

TEST(parallel_search, too_few_threads_or_too_short_a_series_search_alone) {
    const Controls controls = controlsFor({0, 0, false, false});
    EXPECT_EQ(searchWorkers(readSeries(controls, seasonalSeries(21000, false)), 2), 0);
    EXPECT_EQ(searchWorkers(readSeries(controls, seasonalSeries(100, false)), 16), 0);
}

TEST(parallel_search, points_given_again_as_run_again) {
    // Holt-Winters, three constants, MSE and likelihood; Holt with damping,
    // MAE; simple smoothing with all three, MAPE, on a series some of whose
    // trials fail.
    const struct {
        Search search;
        std::string text;
        bool skipFailedTrials;
    } cases[] = {
        {{6, 0, true, true}, seasonalSeries(600, false), false},
        {{6, 3, true, true}, seasonalSeries(600, true), false},
        {{4, 1, true, true}, seasonalSeries(400, true), false},
        {{0, 2, true, true}, seasonalSeries(300, true), true},
    };
    for (const auto& c : cases) {
        Controls controls = controlsFor(c.search);
        controls.skipFailedTrials = c.skipFailedTrials;
        const Outcome once = select(controls, c.text, 1, nullptr);
        const Outcome every = selectRunningEveryPoint(controls, c.text);
        SCOPED_TRACE(c.search.methodItem);
        EXPECT_EQ(once.alpha, every.alpha);
        EXPECT_EQ(once.gamma, every.gamma);
        EXPECT_EQ(once.delta, every.delta);
        EXPECT_EQ(once.criterionValue, every.criterionValue);
        EXPECT_EQ(once.runCount, every.runCount);
        EXPECT_EQ(once.flags, every.flags);
        EXPECT_FALSE(once.stopped);
    }
}
