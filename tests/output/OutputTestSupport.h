#pragma once
// Controls for a method item and the example series, shared by the tests of
// the results as data (the host with a fixed clock is the robustness tests').

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "input/MethodSettings.h"
#include "pipeline/Computation.h"
#include "tests/robustness/RobustnessSupport.h"

namespace karvo::test {

using Host = robustness::Host;

/// Controls of method list item `item` with the given constants optimised.
inline Controls controlsFor(int item, bool alpha = false, bool gamma = false, bool third = false) {
    Controls c;
    c.method = item;
    c.UseAll = false;
    c.initcount = "12";
    c.optalfa = alpha;
    c.optgama = gamma;
    c.optdamp = third;
    c.optdelta = third;
    c.writes = true;
    c.horizt = "6";
    c.stept = "1,5";
    applyMethodControlStates(c, methodControlStates(c, 0));
    return c;
}

inline void prepare(Computation& computation, const Controls& controls) {
    computation.state.methodCode = methodControlStates(controls, 0).methodCode;
    computation.state.resultDigits = 14;
}

inline std::string exampleSeries(const std::string& name) {
    std::ifstream in(std::string(KARVO_SOURCE_DIR) + "/data/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// times[1..n] and values[1..n] of the state, as arrays.
struct Arrays {
    std::vector<double> times, values;
};

inline Arrays arraysOf(const ComputationState& state) {
    return {{state.times.begin() + 1, state.times.end()},
            {state.values.begin() + 1, state.values.end()}};
}

}  // namespace karvo::test
