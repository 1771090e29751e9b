// The one-step forecasts of a whole run must be the query's values to the
// last bit, for every method, spacing and seasonality form.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/CommandFrame.h"
#include "params/RecordFit.h"
#include "tests/engine/EngineTestSupport.h"

using namespace karvo;
using namespace karvo::test;

namespace {

// Runs a method over 300 observations and obtains its one-step forecasts twice: as a whole array
// from oneStepForecasts, and one at a time from forecast. A Case picks the method code, spacing,
// delta and seasonal form; expectQueryValues prepares the season before run, since both routes
// read the state that run leaves behind.
struct Case {
    int code;
    bool irregular;
    double delta;  // damping constant or Holt-Winters delta
    enum { none, indices, harmonics } season = none;
    bool multiplicative = false;
};

void expectQueryValues(const Case& c) {
    const int n = 300;
    const auto times = c.irregular ? irregularTimes(n) : unitTimes(n);
    ComputationState s = makeState(c.code, times, wavyValues(times), c.code == 6 || c.code == 8 ? 5 : 4);
    if (c.season == Case::indices) prepareSeasonalIndices(s, 7);
    if (c.season == Case::harmonics) prepareHarmonics(s, 2, 9.5);
    Controls controls;
    controls.UseHarm = c.season == Case::harmonics;
    controls.UseMult = c.multiplicative;
    s.alpha = 0.3;
    s.gamma = 0.15;
    s.delta = c.delta;
    run(s, controls);

    std::vector<double> F;
    oneStepForecasts(s, controls, F);
    // Slot 0 belongs to the starting state and is not compared; F[i] belongs to observation i.
    ASSERT_EQ(F.size(), static_cast<std::size_t>(n) + 1);
    for (int i = 1; i <= n; ++i) {
        // Observation i is forecast from state i - 1 over the actual gap, so the horizon follows
        // the spacing.
        const double query = forecast(s, controls, i - 1, s.times[i] - s.times[i - 1]);
        // Comparing bytes is stricter than ==, which would accept 0.0 for -0.0.
        ASSERT_EQ(std::memcmp(&F[i], &query, sizeof query), 0)
            << "code " << c.code << " observation " << i << ": " << F[i] << " vs " << query;
    }
}

}  // namespace

TEST(one_step_forecasts, are_the_query_values_for_every_method) {
    for (int code = 0; code <= 8; ++code)
        for (bool irregular : {false, true})
            for (double delta : {1.0, 0.9}) {
                // Code 4 is run with its seasonal forms in the next test.
                if (code == 4) continue;
                expectQueryValues({code, irregular, delta});
            }
}

TEST(one_step_forecasts, are_the_query_values_for_every_seasonality) {
    for (bool irregular : {false, true})
        for (auto season : {Case::indices, Case::harmonics})
            for (bool multiplicative : {false, true})
                expectQueryValues({4, irregular, 0.1, season, multiplicative});
}

TEST(one_step_forecasts, need_the_arrays_of_the_method) {
    const auto times = unitTimes(20);
    ComputationState s = makeState(0, times, wavyValues(times), 3);
    s.alpha = 0.3;
    s.delta = 1;
    run(s, Controls{});
    s.methodCode = 8;  // the quadratic terms were never sized
    std::vector<double> F;
    // The code changes after run, so oneStepForecasts itself has to notice the missing array.
    EXPECT_THROW(oneStepForecasts(s, Controls{}, F), ComputationFault);
}
