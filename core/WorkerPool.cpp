#include "core/WorkerPool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <pthread.h>

#include "core/Cores.h"

namespace karvo {

namespace detail {

struct SharedSteps {
    std::function<void(int)> step;
    int count = 0;
    std::fenv_t environment{};
    std::atomic<int> next{0};
    std::atomic<int> left{0};
    std::atomic<int> raised{0};
    std::vector<std::exception_ptr> failures;

    /// Takes the next step no one has taken and runs it; false when none is left.
    bool runNext(bool helper) {
        const int k = next.fetch_add(1, std::memory_order_relaxed);
        if (k >= count) return false;
        if (helper) {
            std::fesetenv(&environment);
            std::feclearexcept(FE_ALL_EXCEPT);
        }
        try {
            step(k);
        } catch (...) {
            failures[static_cast<std::size_t>(k)] = std::current_exception();
        }
        if (helper) raised.fetch_or(std::fetestexcept(FE_ALL_EXCEPT), std::memory_order_relaxed);
        stepsDone(1);
        return true;
    }

    /// The steps no one has taken are not run.
    void drop() {
        const int taken = std::min(next.exchange(count, std::memory_order_relaxed), count);
        if (taken < count) stepsDone(count - taken);
    }

    void stepsDone(int steps) {
        if (left.fetch_sub(steps, std::memory_order_acq_rel) == steps) left.notify_all();
    }

    void wait() {
        for (int steps = left.load(std::memory_order_acquire); steps != 0;
             steps = left.load(std::memory_order_acquire))
            left.wait(steps, std::memory_order_acquire);
    }
};

}  // namespace detail

namespace {

using detail::SharedSteps;

/// The helper threads, each taking the next work offered and running its
/// steps until none is left. They live as long as the process: they are
/// never joined, and wait for work without costing anything.
class Helpers {
public:
    explicit Helpers(int wanted) {
        for (int k = 0; k < wanted; ++k) try {
                std::thread([this] { serve(); }).detach();
                ++started_;
            } catch (const std::system_error&) {
                break;  // no thread to spare: the callers take the steps themselves
            }
    }

    /// `tickets` helpers at most take part in `steps`.
    void offer(const std::shared_ptr<SharedSteps>& steps, int tickets) {
        tickets = std::min(tickets, started_);
        if (tickets <= 0) return;
        {
            std::lock_guard lock(mutex_);
            for (int k = 0; k < tickets; ++k) offered_.push_back(steps);
        }
        if (tickets == 1)
            ready_.notify_one();
        else
            ready_.notify_all();
    }

private:
    void serve() {
        for (;;) {
            std::shared_ptr<SharedSteps> steps;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return !offered_.empty(); });
                steps = std::move(offered_.front());
                offered_.pop_front();
            }
            while (steps->runNext(true)) {}
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::shared_ptr<SharedSteps>> offered_;
    int started_ = 0;
};

std::atomic<Helpers*> current{nullptr};

/// A child of fork has none of its parent's threads: it starts its own.
void forgetHelpers() { current.store(nullptr, std::memory_order_relaxed); }

Helpers* helpers() {
    static std::mutex starting;
    if (Helpers* running = current.load(std::memory_order_acquire)) return running;
    std::lock_guard lock(starting);
    Helpers* running = current.load(std::memory_order_relaxed);
    if (!running) {
        static const bool forkHandled = ::pthread_atfork(nullptr, nullptr, forgetHelpers) == 0;
        (void)forkHandled;
        running = new Helpers(helperThreads());  // kept to the process's end
        current.store(running, std::memory_order_release);
    }
    return running;
}

}  // namespace

int helperThreads() { return std::clamp(usableCores(), 1, 8) - 1; }

SharedWork::SharedWork(int count, std::function<void(int)> step)
    : steps_(std::make_shared<SharedSteps>()) {
    SharedSteps& steps = *steps_;
    steps.step = std::move(step);
    steps.count = std::max(count, 0);
    steps.left.store(steps.count, std::memory_order_relaxed);
    steps.failures.resize(static_cast<std::size_t>(steps.count));
    std::fegetenv(&steps.environment);
    if (steps.count == 0 || helperThreads() == 0) return;
    try {
        helpers()->offer(steps_, steps.count);
    } catch (const std::exception&) {
        // No helpers to be had: finish() runs every step.
    }
}

SharedWork::~SharedWork() {
    steps_->drop();
    steps_->wait();
}

void SharedWork::finish() {
    while (steps_->runNext(false)) {}
    steps_->wait();
    if (const int raised = steps_->raised.load(std::memory_order_relaxed)) std::feraiseexcept(raised);
    for (const std::exception_ptr& failure : steps_->failures)
        if (failure) std::rethrow_exception(failure);
}

}  // namespace karvo
