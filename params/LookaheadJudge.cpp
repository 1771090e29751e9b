#include "params/LookaheadJudge.h"

#include <algorithm>

namespace karvo {

void LookaheadJudge::ownEvaluation(double seconds) {
    if (started_) {
        ownSeconds_ += seconds;
        ownCount_ += 1;
        return;
    }
    if (soloCount_ < soloEvaluations) soloTimes_[soloCount_] = seconds;
    soloCount_ += 1;
    if (soloCount_ == soloEvaluations) {
        // The middle one: the first run may find cold caches, and one of
        // them may have been slowed by the host.
        std::sort(soloTimes_, soloTimes_ + soloEvaluations);
        soloSeconds_ = soloTimes_[soloEvaluations / 2];
    }
}

void LookaheadJudge::valueTaken() {
    if (!paying_) return;
    valuesSinceStart_ += 1;
    const double now = clock_();
    if (valuesSinceStart_ < warmUpValues) return;
    if (valuesSinceStart_ == warmUpValues || valuesSinceStart_ - warmUpValues > valuesToJudge) {
        // A new window of judged values.
        windowStart_ = now;
        valuesSinceStart_ = warmUpValues;
        ownSeconds_ = 0;
        ownCount_ = 0;
        return;
    }
    const int judged = valuesSinceStart_ - warmUpValues;
    if (judged < valuesToJudge) return;
    // What a value cost alone: the first evaluations, before the workers
    // started, or the search's own evaluations of this window (the points no
    // worker had) where those were quicker: later points of a search can be
    // cheaper, and the workers slow the search's own evaluations down, so
    // these alone would excuse workers that cost more than they bring. One
    // window may be slow (a line search that ends where none of the guesses
    // did), so the windows are added up; a host that starves the workers
    // shows at once.
    const double alone = ownCount_ >= 3 ? std::min(ownSeconds_ / ownCount_, soloSeconds_) : soloSeconds_;
    const double took = now - windowStart_;
    judgedSeconds_ += took;
    aloneSeconds_ += judged * alone;
    windows_ += 1;
    if (took > 3 * judged * alone || (windows_ >= 2 && judgedSeconds_ > aloneSeconds_)) paying_ = false;
}

}  // namespace karvo
