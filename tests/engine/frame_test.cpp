// What every method shares: one more run each time, and queries that stop
// the command instead of reading outside an array after a method change.

#include <gtest/gtest.h>

#include <cmath>

#include "core/CommandFrame.h"
#include "core/FpGuard.h"
#include "params/RecordFit.h"
#include "tests/engine/EngineTestSupport.h"

namespace karvo {
namespace {

using test::makeState;

// Makes one state that any of the codes can run on. The seasonal arrays are prepared for every
// code, including those that do not need them, so that after a switch of method the only arrays
// that can be missing are the ones the tests ask about.
ComputationState stateFor(int code) {
    const auto t = test::irregularTimes(25);
    ComputationState s = makeState(code, t, test::wavyValues(t), 6);
    s.alpha = 0.3;
    s.gamma = 0.2;
    s.delta = code == 4 ? 0.2 : 0.9;
    test::prepareSeasonalIndices(s, 4);
    return s;
}

TEST(engine_frame, EveryMethodRunsAndCountsOnce) {
    const Controls controls{};
    for (int code = 0; code <= 8; ++code) {
        ComputationState s = stateFor(code);
        run(s, controls);
        run(s, controls);
        EXPECT_EQ(s.runCount, 2) << code;
        for (int i = 0; i <= s.obsCount; ++i) {
            EXPECT_TRUE(std::isfinite(s.levels[i])) << code << " " << i;
            // The horizon is the step that led to observation i; index 0 has no step before it and
            // takes its own time instead.
            EXPECT_GE(vare(s, controls, i, s.times[i] - (i ? s.times[i - 1] : 0)), 0.0);
        }
    }
}

/// Which arrays the query branches of a code read.
bool forecastNeedsTrends(int code) { return code != 1; }
bool forecastNeedsQuadTerms(int code) { return code == 6 || code == 8; }
// Codes 5 to 8 are in neither this list nor the next, so their variance must be available whatever
// method ran before.
bool vareNeedsWeights(int code) { return code == 0 || code == 2 || code == 3 || code == 4; }
bool vareNeedsArimaVariances(int code) { return code == 1; }

// Takes every pair of a method that ran and a method asked for. A query has to succeed if the
// arrays it reads are there and throw ComputationFault otherwise, never read past an end.
TEST(engine_frame, QueriesOfAnotherMethodStopInsteadOfReadingOutside) {
    const Controls controls{};
    for (int ran = 0; ran <= 8; ++ran) {
        ComputationState s = stateFor(ran);
        run(s, controls);
        // Whether an array is empty depends on the code for which makeState sized it, so these
        // flags describe the method that ran.
        const bool hasTrends = !s.trends.empty(), hasQuad = !s.quadTerms.empty();
        const bool hasWeights = !s.levelWeights.empty(), hasVariances = !s.arimaVariances.empty();
        for (int asked = 0; asked <= 8; ++asked) {
            // Only the code changes; the arrays keep the sizes of the method that ran. If
            // quadTerms is empty, asking for code 6 must make forecast throw, while SmoothVal can
            // still answer.
            s.methodCode = static_cast<std::uint8_t>(asked);
            const bool forecastOk = (!forecastNeedsTrends(asked) || hasTrends) &&
                                    (!forecastNeedsQuadTerms(asked) || hasQuad);
            const bool smoothOk = asked != 0 || hasTrends;
            const bool vareOk = (!vareNeedsWeights(asked) || hasWeights) &&
                                (!vareNeedsArimaVariances(asked) || hasVariances);
            // The start, an inner observation and the last of the 25.
            for (int i : {0, 7, 25}) {
                // Floating-point flags outlive the call that raised them, so one left by an
                // earlier query could be blamed on the next.
                clearFp();
                if (forecastOk)
                    EXPECT_NO_THROW(forecast(s, controls, i, 1.5)) << ran << " " << asked;
                else
                    EXPECT_THROW(forecast(s, controls, i, 1.5), ComputationFault) << ran << " " << asked;
                if (smoothOk)
                    EXPECT_NO_THROW(SmoothVal(s, controls, i)) << ran << " " << asked;
                else
                    EXPECT_THROW(SmoothVal(s, controls, i), ComputationFault) << ran << " " << asked;
                if (vareOk)
                    EXPECT_NO_THROW(vare(s, controls, i, 1.5)) << ran << " " << asked;
                else
                    EXPECT_THROW(vare(s, controls, i, 1.5), ComputationFault) << ran << " " << asked;
            }
            // One below and one above the valid indices 0 to 25. vare is held to this only for
            // codes that read an array at i.
            for (int i : {-1, 26}) {
                EXPECT_THROW(forecast(s, controls, i, 1), ComputationFault) << ran << " " << asked;
                EXPECT_THROW(SmoothVal(s, controls, i), ComputationFault) << ran << " " << asked;
                if (vareNeedsWeights(asked) || vareNeedsArimaVariances(asked)) {
                    EXPECT_THROW(vare(s, controls, i, 1), ComputationFault) << ran << " " << asked;
                }
            }
            // A run of the new method with the old arrays stops up front when one it writes is missing.
            const bool runOk = (hasTrends || asked == 1) && (hasWeights || !vareNeedsWeights(asked)) &&
                               (hasVariances || asked != 1) &&
                               (hasQuad || !forecastNeedsQuadTerms(asked));
            // A run changes the state, and the next code asked still needs what the first method
            // left.
            ComputationState copy = s;
            if (runOk)
                EXPECT_NO_THROW(run(copy, controls)) << ran << " " << asked;
            else
                EXPECT_THROW(run(copy, controls), ComputationFault) << ran << " " << asked;
        }
    }
    clearFp();
}

TEST(engine_frame, AFaultRaisedBeforeTheRunIsNotLost) {
    // The flags are the command's: a run never clears a fault it did not raise.
    for (int code : {0, 4, 8}) {
        ComputationState s = stateFor(code);
        // volatile keeps the division for run time. Folded by the compiler, it would raise no flag
        // and the run would have nothing to find.
        volatile double zero = 0;
        volatile double inf = 1 / zero;
        (void)inf;
        EXPECT_THROW(run(s, Controls{}), FloatingPointFault) << code;
        clearFp();
    }
}

TEST(engine_frame, UnprotectedFaultInHoltWintersStopsTheRun) {
    ComputationState s = stateFor(4);
    // The base is 1 - 1.5 = -0.5. Raised to a fractional power it gives NaN and sets the invalid
    // flag, which must end the run.
    s.alpha = 1.5;  // a negative discount base with fractional steps
    EXPECT_THROW(run(s, Controls{}), FloatingPointFault);
    clearFp();
}

}  // namespace
}  // namespace karvo
