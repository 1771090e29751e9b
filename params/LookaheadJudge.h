#pragma once
// Whether the look-ahead's workers pay: the search's values with them
// against what the same values would have cost the search alone. Driven by
// a clock the caller gives (seconds from any fixed moment), so that it can
// be tried with made-up times.

#include <functional>

namespace karvo {

class LookaheadJudge {
public:
    using Clock = std::function<double()>;

    explicit LookaheadJudge(Clock clock) : clock_(std::move(clock)) {}

    double now() const { return clock_(); }

    /// One evaluation the search made itself, and how long it took.
    void ownEvaluation(double seconds);
    /// Enough of the search's evaluations alone are timed to start the workers.
    bool readyToStart() const { return soloCount_ >= soloEvaluations; }
    /// The workers have started: values from now on are judged.
    void workersStarted() { started_ = true; }
    /// The search has taken a value (its own or a worker's) with the workers running.
    void valueTaken();
    /// False once the workers have been found to slow the search down.
    bool paying() const { return paying_; }
    /// The workers could not start: the search goes on alone.
    void giveUp() { paying_ = false; }

    /// The search's own evaluations timed before the workers start; the values
    /// taken while they get ready (their copies, their first evaluations), not
    /// judged; and the values one judgement rests on.
    static constexpr int soloEvaluations = 3;
    static constexpr int warmUpValues = 6;
    static constexpr int valuesToJudge = 24;

private:
    Clock clock_;
    bool started_ = false, paying_ = true;
    // The search alone: the middle of its first few evaluations.
    double soloTimes_[soloEvaluations] = {};
    double soloSeconds_ = 0;
    int soloCount_ = 0;
    // With the workers: the values taken in the window being judged (counted
    // from the warm-up), when the window began, and the search's own
    // evaluations in it.
    int valuesSinceStart_ = 0;
    double windowStart_ = 0;
    double ownSeconds_ = 0;
    int ownCount_ = 0;
    // The judged windows so far: their time, and what their values would
    // have cost alone.
    double judgedSeconds_ = 0, aloneSeconds_ = 0;
    int windows_ = 0;
};

}  // namespace karvo
