#pragma once
// The criterion evaluated on spare cores. Worker threads share the series
// of the command, hold a workspace of engine states of their own and evaluate the points a search is
// likely to ask for next while it waits for the current one. A value the
// search asks for comes from a worker when one has it (or is computing it),
// otherwise the search's own thread computes it on the command's state, as
// the plain search would. Every evaluation is a pure function of the point
// and the line's mapping onto the constants, so the search sees exactly the
// values, in exactly the order, that it would see alone; evaluations it
// never asks for are dropped and not counted in runCount.

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "core/ComputationState.h"
#include "core/Controls.h"
#include "core/EngineStates.h"
#include "engine/FitParameters.h"
#include "engine/SeriesView.h"
#include "params/LookaheadJudge.h"
#include "params/PointSource.h"

namespace karvo {

class ParallelCriterion : public PointSource {
public:
    /// Up to `workers` threads (>= 1), sharing the state's series, each with
    /// its own engine states. They start once the search has timed a few evaluations of its
    /// own, and are left idle for the rest of it as soon as the search gets
    /// its values more slowly with them than alone (a shared host that does
    /// not give them their cores, a memory bus they saturate). The threads
    /// are stopped and joined when the search's criterion goes.
    ParallelCriterion(ComputationState& state, const Controls& controls, int workers,
                      LookaheadJudge::Clock clock = steadySeconds);
    ~ParallelCriterion() override;
    ParallelCriterion(const ParallelCriterion&) = delete;
    ParallelCriterion& operator=(const ParallelCriterion&) = delete;

    void beginSearch(const ComputationState& state) override;
    double value(double x) override;
    int spareEvaluations() const override { return judge_.paying() ? planned_ : 0; }
    void expect(const std::vector<double>& xs) override;

    /// Seconds on the steady clock.
    static double steadySeconds();

private:
    /// What maps x onto the constants during one line search.
    struct Mapping {
        double alpha = 0, gamma = 0, delta = 0;
        bool optimizeAlpha = false, optimizeGamma = false, optimizeDelta = false;
        double alphaSlope = 0, alphaOffset = 0;
        double gammaSlope = 0, gammaOffset = 0;
        double deltaSlope = 0, deltaOffset = 0;
    };
    /// One evaluation handed to a worker. The search owns it; the worker
    /// writes the value and then sets `done`.
    struct Job {
        Job(double at, const Mapping& line) : x(at), mapping(line) {}
        const double x;
        const Mapping mapping;
        double f = 0;
        std::exception_ptr error;
        std::atomic<bool> done{false};
    };
    /// A worker's hand-over slot: only the search stores a job into the
    /// slot, only the worker clears it, so nothing is locked.
    struct Worker {
        std::atomic<Job*> slot{nullptr};
        std::atomic<bool> idle{false};  // ready for a job (false until its copy is made)
    };

    ComputationState& state_;
    const Controls& controls_;
    SeriesView series_;     // the state's, shared by the workers
    FitParameters params_;  // the state's, the constants aside
    Mapping mapping_;
    Job stopSignal_{0, {}};
    std::vector<std::unique_ptr<Worker>> workers_;
    std::vector<std::thread> threads_;           // joined before anything above goes
    std::vector<std::unique_ptr<Job>> jobs_;     // of the current line search
    std::vector<std::unique_ptr<Job>> retired_;  // dropped while a worker still has them
    int planned_;
    bool started_ = false;
    LookaheadJudge judge_;

    void startWorkers();
    void work(Worker& worker, EngineStates& workspace);
    Job* awaitJob(Worker& worker);
    Job* findJob(double x) const;
    void retire(std::vector<std::unique_ptr<Job>>& jobs);
};

/// What the number of workers of a search rests on.
struct WorkerBudget {
    int threads = 0;                     // the command may use
    long long stepsTimesComponents = 0;  // of one evaluation
    std::size_t workerBytes = 0;         // one worker holds
    std::size_t memoryForWorkers = 0;    // all of them may hold
};

/// The workers worth starting within the budget: 0 when one evaluation is
/// too short to share, fewer than three threads are allowed or the memory
/// holds fewer than two.
int workersWithin(const WorkerBudget& budget);

/// The number of workers worth starting for a search over this state.
/// `threads` is the number the command may use; 0: every core nothing else
/// is running on, the fit being the process's only one, so that the memory
/// the process holds now is what the fit holds without workers.
int searchWorkers(const ComputationState& state, int threads);

}  // namespace karvo
