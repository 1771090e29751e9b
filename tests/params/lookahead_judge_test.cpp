// The judge of the look-ahead, driven by a clock the test moves by hand.

#include <gtest/gtest.h>

#include "params/LookaheadJudge.h"

using namespace karvo;

namespace {

struct Judged {
    double now = 0;
    LookaheadJudge judge{[this] { return now; }};

    /// The search alone takes `count` evaluations of `seconds` each.
    void alone(int count, double seconds) {
        for (int k = 0; k < count; ++k) {
            now += seconds;
            judge.ownEvaluation(seconds);
        }
    }
    /// With the workers, `count` values come `seconds` apart.
    void withWorkers(int count, double seconds) {
        for (int k = 0; k < count; ++k) {
            now += seconds;
            judge.valueTaken();
        }
    }
    /// The values of one judged window, after the warm-up.
    static constexpr int window = LookaheadJudge::valuesToJudge;
};

Judged startedAfterSoloEvaluationsOf(double seconds) {
    Judged j;
    j.alone(LookaheadJudge::soloEvaluations, seconds);
    j.judge.workersStarted();
    j.withWorkers(LookaheadJudge::warmUpValues, seconds);  // the warm-up and the window's start
    return j;
}

}  // namespace

TEST(lookahead_judge, StartsOnlyOnceTheSearchAloneIsTimed) {
    Judged j;
    j.alone(LookaheadJudge::soloEvaluations - 1, 0.01);
    EXPECT_FALSE(j.judge.readyToStart());
    j.alone(1, 0.01);
    EXPECT_TRUE(j.judge.readyToStart());
    EXPECT_TRUE(j.judge.paying());
}

TEST(lookahead_judge, KeepsWorkersThatBringValuesFaster) {
    Judged j = startedAfterSoloEvaluationsOf(0.01);
    for (int windows = 0; windows < 10; ++windows) j.withWorkers(Judged::window + 1, 0.004);
    EXPECT_TRUE(j.judge.paying());
}

TEST(lookahead_judge, SendsHomeAtOnceWorkersThatMakeValuesThreeTimesSlower) {
    Judged j = startedAfterSoloEvaluationsOf(0.01);
    j.withWorkers(Judged::window - 1, 0.04);
    EXPECT_TRUE(j.judge.paying());  // a window is judged only when it is full
    j.withWorkers(1, 0.04);
    EXPECT_FALSE(j.judge.paying());
}

TEST(lookahead_judge, SendsHomeWorkersThatCostMoreOverTwoWindows) {
    Judged j = startedAfterSoloEvaluationsOf(0.01);
    j.withWorkers(Judged::window, 0.015);
    EXPECT_TRUE(j.judge.paying());  // one slow window may be a line search's end
    j.withWorkers(Judged::window + 1, 0.015);
    EXPECT_FALSE(j.judge.paying());
}

TEST(lookahead_judge, MeasuresAloneByTheMiddleOfTheFirstEvaluations) {
    // A cold first run is left out: the middle one, 0.012 s, counts.
    Judged j;
    j.alone(1, 0.5);
    j.alone(1, 0.01);
    j.alone(1, 0.012);
    j.judge.workersStarted();
    j.withWorkers(LookaheadJudge::warmUpValues, 0.01);
    j.withWorkers(Judged::window, 0.04);
    EXPECT_FALSE(j.judge.paying());
}

TEST(lookahead_judge, WeighsTheSearchsOwnQuickerEvaluationsBesideTheWorkers) {
    // Values at 0.008 s pay against 0.01 s alone, but not against the
    // 0.005 s the search's own evaluations took in the window.
    for (const bool ownQuicker : {false, true}) {
        Judged j = startedAfterSoloEvaluationsOf(0.01);
        for (int windows = 0; windows < 2; ++windows) {
            for (int k = 0; k < 3; ++k) j.judge.ownEvaluation(ownQuicker ? 0.005 : 0.01);
            j.withWorkers(Judged::window + (windows == 0 ? 0 : 1), 0.008);
        }
        EXPECT_EQ(j.judge.paying(), !ownQuicker);
    }
}
