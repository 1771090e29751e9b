#pragma once
// Helper threads started once for the whole process, at the first work that
// wants them, and reused by every later piece of work: a thread's start (its
// stack mapped, its guard page set) costs a long command more than the work
// it would take, once the command's arrays are being touched.
//
// Work handed to the helpers never depends on them: the caller runs every
// step no helper has taken, so work finishes on one core, after a fork, or
// while every helper is busy with someone else's steps.

#include <atomic>
#include <cfenv>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace karvo {

namespace detail {
struct SharedSteps;
}

/// Steps 0..count-1 of `step`, offered to the helper threads at once; the
/// caller goes on with its own work meanwhile. finish() runs the steps no
/// helper took and waits for the others; the caller then sees what it would
/// see had every step run on its own thread: the floating-point flags the
/// steps raised and the exception of the earliest step that threw. Steps run
/// under the caller's floating-point environment, each in one piece.
class SharedWork {
public:
    SharedWork(int count, std::function<void(int)> step);
    SharedWork(const SharedWork&) = delete;
    SharedWork& operator=(const SharedWork&) = delete;
    /// Steps not yet begun are dropped; the ones running are waited for.
    ~SharedWork();

    void finish();

private:
    std::shared_ptr<detail::SharedSteps> steps_;
};

/// The helper threads there are, or would be, for this process: one fewer
/// than the cores it may use, at most seven. Starts none.
int helperThreads();

}  // namespace karvo
