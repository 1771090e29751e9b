#include "params/ParallelCriterion.h"

#include <algorithm>
#include <array>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

#include <unistd.h>

#include "core/CommandFrame.h"
#include "core/Cores.h"
#include "core/FpGuard.h"
#include "params/ParamSelect.h"
#include "params/RecordFit.h"

namespace karvo {

namespace {

/// The arrays of a workspace, besides the seasonal rows. A run writes every
/// element before it reads it.
constexpr std::array<std::vector<double> EngineStates::*, 8> workspaceArrays = {
    &EngineStates::levels,           &EngineStates::trends,       &EngineStates::quadTerms,
    &EngineStates::levelWeights,     &EngineStates::trendWeights, &EngineStates::arimaVariances,
    &EngineStates::seasonSquareSums, &EngineStates::harmValues,
};

/// The sizes of the record's arrays, taken on the search's thread so that a
/// worker can make its workspace in its own time.
struct WorkspaceShape {
    std::array<std::size_t, workspaceArrays.size()> arrays{};
    std::vector<std::size_t> seasonRows;

    explicit WorkspaceShape(const EngineStates& states) {
        for (std::size_t a = 0; a < arrays.size(); ++a) arrays[a] = (states.*workspaceArrays[a]).size();
        for (const auto& row : states.seasonStates) seasonRows.push_back(row.size());
    }
    /// A workspace of this shape, zero-filled.
    std::unique_ptr<EngineStates> make() const {
        auto states = std::make_unique<EngineStates>();
        for (std::size_t a = 0; a < arrays.size(); ++a)
            ((*states).*workspaceArrays[a]).assign(arrays[a], 0.0);
        states->seasonStates.resize(seasonRows.size());
        for (std::size_t k = 0; k < seasonRows.size(); ++k)
            states->seasonStates[k].assign(seasonRows[k], 0.0);
        return states;
    }
    std::size_t doubles() const {
        std::size_t count = 0;
        for (std::size_t size : arrays) count += size;
        for (std::size_t size : seasonRows) count += size;
        return count;
    }
};

/// Doubles of the engine arrays a run writes.
std::size_t stateDoubles(const ComputationState& s) { return WorkspaceShape(s).doubles(); }

/// Bytes a worker holds for this state: its own states, and the one-step
/// forecasts and variances its criterion keeps (the series is shared).
std::size_t workerBytes(const ComputationState& s) {
    const std::size_t criterion = 2 * (static_cast<std::size_t>(std::max(s.obsCount, 0)) + 1);
    return (stateDoubles(s) + criterion) * sizeof(double);
}

/// Bytes of the arrays the command's own state holds.
std::size_t commandBytes(const ComputationState& s) {
    const std::size_t series =
        s.times.size() + s.values.size() + s.transValues.size() + s.normErrors.size();
    return (series + stateDoubles(s)) * sizeof(double);
}

/// Below this many steps times components an evaluation is too short to
/// pay for starting the workers and handing points over.
constexpr long long shortestShared = 60000;
/// What the workers may hold together: twice what the fit holds without
/// them, so that an optimised fit takes at most three times the memory of the
/// same fit with fixed constants, whatever the number of cores. A fit that
/// has the process to itself holds what the process holds when the search
/// starts (the series read, the command's states, the program itself); one
/// of several side by side, its command's own arrays. A short series may use
/// this much in any case.
constexpr std::size_t leastMemoryForWorkers = std::size_t{32} << 20;
/// More workers follow the likely path of the search deeper than it usually
/// stays predictable.
constexpr int mostWorkers = 8;

/// The cores nothing else is running on: a worker that has to share a core
/// slows the evaluation the search waits for.
int spareCores() {
    int cores = usableCores();
    double load = 0;
    if (getloadavg(&load, 1) == 1 && load > 0) cores -= static_cast<int>(std::ceil(load));
    return cores;
}

/// The process's resident memory, or 0 where the system does not tell.
std::size_t residentBytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    unsigned long long total = 0, resident = 0;
    const bool read = std::fscanf(statm, "%llu %llu", &total, &resident) == 2;
    std::fclose(statm);
    const long page = sysconf(_SC_PAGESIZE);
    return read && page > 0 ? static_cast<std::size_t>(resident) * static_cast<std::size_t>(page) : 0;
}

}  // namespace

int workersWithin(const WorkerBudget& budget) {
    if (budget.threads < 3) return 0;
    if (budget.stepsTimesComponents < shortestShared) return 0;
    const std::size_t each = std::max<std::size_t>(budget.workerBytes, 1);
    const std::size_t allowance = std::max(budget.memoryForWorkers, leastMemoryForWorkers);
    const auto byMemory = static_cast<long long>(allowance / each);
    const long long workers = std::min<long long>({budget.threads - 1, mostWorkers, byMemory});
    return workers >= 2 ? static_cast<int>(workers) : 0;
}

int searchWorkers(const ComputationState& state, int threads) {
    WorkerBudget budget;
    // A caller that gives the threads runs other fits beside this one.
    const bool aloneInProcess = threads <= 0;
    budget.threads = aloneInProcess ? spareCores() : threads;
    const long long components = 3 + static_cast<long long>(state.seasonStates.size());
    budget.stepsTimesComponents = static_cast<long long>(state.obsCount) * components;
    budget.workerBytes = workerBytes(state);
    const std::size_t held = commandBytes(state);
    budget.memoryForWorkers = 2 * (aloneInProcess ? std::max(held, residentBytes()) : held);
    return workersWithin(budget);
}

ParallelCriterion::ParallelCriterion(ComputationState& state, const Controls& controls, int workers,
                                     LookaheadJudge::Clock clock)
    : state_(state), controls_(controls), planned_(workers), judge_(std::move(clock)) {}

double ParallelCriterion::steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void ParallelCriterion::startWorkers() {
    started_ = true;
    judge_.workersStarted();
    // The series and the settings are the record's, read-only while the
    // search runs; each worker makes a workspace of the record's shape in
    // its own time and takes points as they become ready.
    series_ = seriesOf(state_);
    params_ = fitParametersOf(state_, controls_);
    std::shared_ptr<const WorkspaceShape> shape;
    try {
        shape = std::make_shared<const WorkspaceShape>(state_);
    } catch (...) {
        judge_.giveUp();  // no room: the search goes on alone
        return;
    }
    std::fenv_t environment;
    std::fegetenv(&environment);
    workers_.reserve(static_cast<std::size_t>(planned_));
    threads_.reserve(static_cast<std::size_t>(planned_));
    for (int i = 0; i < planned_; ++i) {
        const std::size_t ready = workers_.size();
        try {
            workers_.push_back(std::make_unique<Worker>());
            Worker& worker = *workers_.back();
            threads_.emplace_back([this, &worker, shape, environment]() mutable {
                // A worker that cannot have its workspace leaves its share to the others.
                std::unique_ptr<EngineStates> workspace;
                try {
                    workspace = shape->make();
                } catch (...) {
                    workspace.reset();
                }
                shape.reset();  // the last worker to use it frees it
                std::fesetenv(&environment);
                if (workspace) {
                    work(worker, *workspace);
                } else {
                    while (awaitJob(worker) != &stopSignal_) {}
                }
            });
        } catch (...) {
            // A thread could not be started: the search makes do with the others.
            workers_.resize(ready);
            break;
        }
    }
}

ParallelCriterion::~ParallelCriterion() {
    for (auto& worker : workers_) {
        worker->slot.store(&stopSignal_, std::memory_order_release);
        worker->slot.notify_one();
    }
    // A worker may still be on a point the search never asked for: it ends
    // that one first.
    for (std::thread& thread : threads_) thread.join();
}

void ParallelCriterion::retire(std::vector<std::unique_ptr<Job>>& jobs) {
    for (auto& job : jobs)
        if (!job->done.load(std::memory_order_acquire)) retired_.push_back(std::move(job));
    jobs.clear();
}

void ParallelCriterion::beginSearch(const ComputationState& state) {
    mapping_ = {state.alpha,         state.gamma,         state.delta,      state.optimizeAlpha,
                state.optimizeGamma, state.optimizeDelta, state.alphaSlope, state.alphaOffset,
                state.gammaSlope,    state.gammaOffset,   state.deltaSlope, state.deltaOffset};
    // Values of the last line search belong to another mapping.
    retire(jobs_);
}

ParallelCriterion::Job* ParallelCriterion::findJob(double x) const {
    for (const auto& job : jobs_)
        if (job->x == x) return job.get();
    return nullptr;
}

void ParallelCriterion::expect(const std::vector<double>& xs) {
    if (!judge_.paying()) return;
    if (!started_) {
        if (!judge_.readyToStart()) return;
        startWorkers();
    }
    std::vector<std::unique_ptr<Job>> dropped = std::move(retired_);
    retired_.clear();
    retire(dropped);  // keeps only the ones still running
    auto nextIdle = workers_.begin();
    for (double x : xs) {
        if (findJob(x)) continue;
        while (nextIdle != workers_.end() && !(*nextIdle)->idle.load(std::memory_order_acquire))
            ++nextIdle;
        if (nextIdle == workers_.end()) break;  // the others would not start in time to matter
        Worker& worker = **nextIdle++;
        jobs_.push_back(std::make_unique<Job>(x, mapping_));
        worker.idle.store(false, std::memory_order_relaxed);
        worker.slot.store(jobs_.back().get(), std::memory_order_release);
        worker.slot.notify_one();
    }
}

namespace {

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

/// Waking a sleeping thread costs a large part of a millisecond on some
/// machines, more than a short evaluation: the threads of a search poll for
/// this long before they sleep.
constexpr auto pollBeforeSleep = std::chrono::milliseconds(2);

}  // namespace

double ParallelCriterion::value(double x) {
    Job* job = findJob(x);
    if (!job) {
        const double start = judge_.now();
        const double f = criterium(state_, controls_, x);
        judge_.ownEvaluation(judge_.now() - start);
        if (started_) judge_.valueTaken();
        return f;
    }

    const auto since = std::chrono::steady_clock::now();
    for (unsigned spin = 1; !job->done.load(std::memory_order_acquire); ++spin) {
        relax();
        if (spin % 256 == 0 && std::chrono::steady_clock::now() - since > pollBeforeSleep)
            std::this_thread::yield();
    }

    // As the plain search leaves it: one more run, the point's constants
    // and its criterion value.
    judge_.valueTaken();
    countRun(state_.runCount);
    applySearchVariable(state_, x);
    if (job->error) std::rethrow_exception(job->error);
    state_.criterionValue = job->f;
    return job->f;
}

ParallelCriterion::Job* ParallelCriterion::awaitJob(Worker& worker) {
    const auto since = std::chrono::steady_clock::now();
    for (unsigned spin = 1;; ++spin) {
        if (Job* job = worker.slot.load(std::memory_order_acquire)) return job;
        relax();
        if (spin % 256 == 0 && std::chrono::steady_clock::now() - since > pollBeforeSleep)
            worker.slot.wait(nullptr, std::memory_order_acquire);
    }
}

void ParallelCriterion::work(Worker& worker, EngineStates& workspace) {
    worker.idle.store(true, std::memory_order_release);
    for (;;) {
        Job* job = awaitJob(worker);
        if (job == &stopSignal_) return;
        const Mapping& m = job->mapping;
        FitParameters point = params_;
        point.alpha = m.alpha;
        point.gamma = m.gamma;
        point.delta = m.delta;
        mapSearchVariable(m, job->x, point);
        clearFp();
        try {
            job->f = criteriumValue(series_, point, workspace, controls_);
        } catch (...) {
            job->error = std::current_exception();
        }
        // The slot may hold the stop signal by now: only the job is taken out.
        Job* handed = job;
        worker.slot.compare_exchange_strong(handed, nullptr, std::memory_order_relaxed);
        job->done.store(true, std::memory_order_release);
        worker.idle.store(true, std::memory_order_release);
    }
}

}  // namespace karvo
