/*
 * Runs the engine over the record in place; the run is counted before it starts, so one that
 * throws is counted too.
 */
#include "params/RecordFit.h"

#include <cstdint>
#include <limits>

#include "core/CommandFrame.h"

namespace karvo {

void countRun(std::int32_t& runCount) {
    require(runCount < std::numeric_limits<std::int32_t>::max());
    runCount += 1;
}

void run(ComputationState& state, const Controls& controls) {
    countRun(state.runCount);
    run(seriesOf(state), fitParametersOf(state, controls), state);
    takeStartAsObservationZero(state);
}

}  // namespace karvo
