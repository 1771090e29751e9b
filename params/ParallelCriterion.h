#pragma once
// The criterion evaluated on spare cores. Worker threads hold their own
// copies of the series and engine arrays and evaluate the points a search is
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
#include "params/PointSource.h"

namespace karvo {

class ParallelCriterion : public PointSource {
public:
    /// Up to `workers` threads (>= 1), each with a copy of the state's
    /// series. They start once the search has timed a few evaluations of its
    /// own, and are left idle for the rest of it as soon as the search gets
    /// its values more slowly with them than alone (a shared host that does
    /// not give them their cores, a memory bus they saturate).
    ParallelCriterion(ComputationState& state, const Controls& controls, int workers);
    ~ParallelCriterion() override;
    ParallelCriterion(const ParallelCriterion&) = delete;
    ParallelCriterion& operator=(const ParallelCriterion&) = delete;

    void beginSearch(const ComputationState& state) override;
    double value(double x) override;
    int spareEvaluations() const override { return paying_ ? planned_ : 0; }
    void expect(const std::vector<double>& xs) override;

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
        std::atomic<bool> idle{false};   // ready for a job (false until its copy is made)
    };
    /// What the workers share with the search. It outlives the search: a
    /// worker may still be on a point the search will never ask for, and
    /// it is not waited for (nor for its copy to be freed).
    struct Crew {
        explicit Crew(const Controls& c) : controls(c) {}
        const Controls controls;
        Job stopSignal{0, {}};
        std::vector<std::unique_ptr<Worker>> workers;
        std::vector<std::unique_ptr<Job>> orphans;   // the search's jobs, once it has ended
    };

    ComputationState& state_;
    const Controls& controls_;
    std::shared_ptr<Crew> crew_;
    Mapping mapping_;
    std::vector<std::unique_ptr<Job>> jobs_;      // of the current line search
    std::vector<std::unique_ptr<Job>> retired_;   // dropped while a worker still has them
    int planned_;
    bool started_ = false, paying_ = true;
    // The search alone: the middle of its first few evaluations. With the
    // workers: the values it has taken in the window being judged (counted
    // from the warm-up), when the window began, and its own evaluations.
    static constexpr int soloEvaluations = 3;
    double soloTimes_[soloEvaluations] = {};
    double soloSeconds_ = 0;
    int soloCount_ = 0;
    int valuesSinceStart_ = 0;
    double ownSeconds_ = 0;   // the search's own evaluations in the window
    int ownCount_ = 0;
    // The judged windows so far: their time, and what their values would
    // have cost alone.
    double judgedSeconds_ = 0, aloneSeconds_ = 0;
    int windows_ = 0;
    std::chrono::steady_clock::time_point judgedFrom_;

    void startWorkers();
    void judge();
    static void work(Crew& crew, Worker& worker, ComputationState& copy);
    static Job* awaitJob(Worker& worker);
    Job* findJob(double x) const;
    void retire(std::vector<std::unique_ptr<Job>>& jobs);
    void shutDown();
};

/// The number of workers worth starting for a search over this state: 0 when
/// one evaluation is too short to share, or fewer than three threads are
/// allowed. `threads` is the number the command may use (0: every core).
int searchWorkers(const ComputationState& state, int threads);

}  // namespace karvo
