#pragma once
// A loop over 1..n whose steps each depend on nothing but their own index,
// run in parts side by side on the process's helper threads when n is long.
// The caller sees what it would see had the loop run on its own thread: the
// floating-point flags the steps raised, and the exception of the earliest
// step that threw.

#include <functional>
#include <optional>
#include <span>
#include <utility>

#include "core/WorkerPool.h"

namespace karvo {

/// Below this many steps the loop runs on the caller's thread alone.
inline constexpr int partedSteps = 1 << 16;

/// Calls part(first, last) for consecutive parts covering 1..n, in order
/// within each part. There are several parts for each thread, so a helper
/// that starts late, or is held up, leaves its share to the others.
template <class Part>
void forEachInParts(int n, Part part) {
    const int parts = n < partedSteps ? 1 : 4 * (helperThreads() + 1);
    if (parts == 1) return part(1, n);
    SharedWork work(parts, [&](int k) {
        const int first = 1 + static_cast<int>(static_cast<long long>(n) * k / parts);
        const int last = static_cast<int>(static_cast<long long>(n) * (k + 1) / parts);
        part(first, last);
    });
    work.finish();
}

/// Runs each of `tasks` once, side by side on the helper threads when
/// worthAThread, and returns when all are done; the caller sees their flags
/// and the exception of the earliest that threw, as with forEachInParts.
inline void runTogether(bool worthAThread, std::span<const std::function<void()>> tasks) {
    if (!worthAThread) {
        for (const std::function<void()>& task : tasks) task();
        return;
    }
    SharedWork work(static_cast<int>(tasks.size()),
                    [&](int k) { tasks[static_cast<std::size_t>(k)](); });
    work.finish();
}

/// A value worked out on a helper thread while the caller goes on. get()
/// gives it as if it were worked out there and then: the floating-point
/// flags it raised are raised, the exception it threw is thrown. Short work
/// (worthAThread false), or work no helper has begun, runs in get() itself.
/// The work must read nothing the caller changes meanwhile.
template <class T>
class Ahead {
public:
    template <class Work>
    Ahead(bool worthAThread, Work work) : work_(std::move(work)) {
        if (worthAThread) shared_.emplace(1, [this](int) { value_.emplace(work_()); });
    }
    Ahead(const Ahead&) = delete;
    Ahead& operator=(const Ahead&) = delete;

    T get() {
        if (shared_)
            shared_->finish();
        else if (!value_)
            value_.emplace(work_());
        return *value_;
    }

private:
    std::function<T()> work_;
    std::optional<T> value_;
    std::optional<SharedWork> shared_;  // last: waited for before the members it writes go
};

}  // namespace karvo
