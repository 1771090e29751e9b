#pragma once
// A loop over 1..n whose steps each depend on nothing but their own index,
// run in parts side by side when n is long. The caller sees what it would
// see had the loop run on its own thread: the floating-point flags the
// steps raised, and the exception of the earliest step that threw.

#include <algorithm>
#include <cfenv>
#include <exception>
#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "core/Cores.h"

namespace karvo {

/// Below this many steps the loop runs on the caller's thread alone.
inline constexpr int partedSteps = 1 << 16;

/// Runs work on a helper thread under the caller's floating-point
/// environment (its rounding, with clean flags); returns the flags it raised.
template <class Work>
int runAsHelper(const std::fenv_t& environment, Work&& work) {
    std::fesetenv(&environment);
    std::feclearexcept(FE_ALL_EXCEPT);
    work();
    return std::fetestexcept(FE_ALL_EXCEPT);
}

/// Calls part(first, last) for consecutive parts covering 1..n, in order
/// within each part.
template <class Part>
void forEachInParts(int n, Part part) {
    const int parts = n < partedSteps ? 1 : std::clamp(usableCores(), 1, 8);
    if (parts == 1) return part(1, n);
    std::fenv_t environment;
    std::fegetenv(&environment);
    std::vector<int> raised(static_cast<std::size_t>(parts), 0);
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(parts));
    auto run = [&](int k, bool helper) {
        const int first = 1 + static_cast<int>(static_cast<long long>(n) * k / parts);
        const int last = static_cast<int>(static_cast<long long>(n) * (k + 1) / parts);
        auto work = [&] {
            try {
                part(first, last);
            } catch (...) {
                failures[static_cast<std::size_t>(k)] = std::current_exception();
            }
        };
        if (helper)
            raised[static_cast<std::size_t>(k)] = runAsHelper(environment, work);
        else
            work();
    };
    {
        std::vector<std::jthread> helpers;
        int started = 1;
        try {
            for (; started < parts; ++started) helpers.emplace_back(run, started, true);
        } catch (const std::exception&) {
            // No thread to spare: the caller's thread takes the rest.
        }
        run(0, false);
        for (int k = started; k < parts; ++k) run(k, false);
    }
    for (int flags : raised)
        if (flags) std::feraiseexcept(flags);
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

/// A value worked out on a helper thread while the caller goes on. get()
/// gives it as if it were worked out there and then: the floating-point
/// flags it raised are raised, the exception it threw is thrown. Short work
/// (worthAThread false), or work for which no thread is to be had, runs in
/// get() itself. The work must read nothing the caller changes meanwhile.
template <class T>
class Ahead {
public:
    template <class Work>
    Ahead(bool worthAThread, Work work) : work_(std::move(work)) {
        if (!worthAThread || usableCores() < 2) return;
        std::fegetenv(&environment_);
        try {
            helper_ = std::jthread([this] { raised_ = runAsHelper(environment_, [this] { run(); }); });
        } catch (const std::exception&) {
            // No thread to spare: get() does the work.
        }
    }
    Ahead(const Ahead&) = delete;
    Ahead& operator=(const Ahead&) = delete;

    T get() {
        if (helper_.joinable()) {
            helper_.join();
            if (raised_) std::feraiseexcept(raised_);
        } else if (!value_ && !failure_) {
            run();
        }
        if (failure_) std::rethrow_exception(failure_);
        return *value_;
    }

private:
    void run() {
        try {
            value_.emplace(work_());
        } catch (...) {
            failure_ = std::current_exception();
        }
    }

    std::function<T()> work_;
    std::optional<T> value_;
    std::exception_ptr failure_;
    int raised_ = 0;
    std::fenv_t environment_{};
    std::jthread helper_;  // last: joined before the members it writes go
};

}  // namespace karvo
