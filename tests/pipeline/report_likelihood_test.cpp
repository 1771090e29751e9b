// The report's log-likelihood comes from the forecasts and variance factors
// it has already computed; it must be the one the state gives on its own.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/FpGuard.h"
#include "core/Lists.h"
#include "core/MethodList.h"
#include "input/MethodSettings.h"
#include "params/Likelihood.h"
#include "pipeline/Computation.h"
#include "report/Statistics.h"

using namespace karvo;

namespace {

// Comparing bit patterns is stricter than ==: 0.0 and -0.0 differ, while a NaN equals a NaN with
// the same bits. A difference in the last binary digit fails the test.
std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

}  // namespace

TEST(report_likelihood, equals_the_likelihood_of_the_state_for_every_method) {
    std::vector<double> times, values;
    double t = 0;
    for (int i = 0; i < 90; ++i) {
        t += 0.3 + 1.4 * (0.5 + 0.5 * std::sin(2.9 * i));
        times.push_back(t);
        values.push_back(20 + 0.7 * t + 3 * std::sin(t / 2) + 0.4 * std::cos(5.1 * i));
    }
    for (std::size_t item = 0; item < methodItems.size(); ++item) {
        for (int transformation : {0, 1}) {
            SCOPED_TRACE(std::to_string(item) + " " + std::to_string(transformation));
            Controls controls;
            controls.method = static_cast<int>(item);
            controls.transformation = transformation;
            controls.initcount = "6";
            prepareControls(controls);
            Computation computation;
            PipelineHost host;
            computation.searchThreads = 1;
            computation.state.methodCode = methodCodeOfItem[item];
            // Execute fills the state that all the calls below read, so a failure has to end the
            // test here.
            ASSERT_TRUE(computation.Execute(controls, times, values, host, nullptr))
                << computation.state.errorText;
            ComputationState& state = computation.state;
            clearFp();
            const OneStepForecasts forecasts = oneStepForecasts(state, controls);
            const auto variances = computeNormErrors(state, controls, forecasts).variances;
            // This overload is handed the transformed forecasts and the variances, while the next
            // call derives everything from the state. Bit equality holds only if both follow the
            // same arithmetic.
            const auto given = informationCriteria(state, controls, forecasts.transformed, variances);
            const auto own = informationCriteria(state, controls);
            // Having no criteria is allowed for a method, but both routes must agree on it. After
            // this check, testing own alone is enough before both are dereferenced.
            ASSERT_EQ(given.has_value(), own.has_value());
            if (!own) continue;
            EXPECT_EQ(bits(given->logLikelihood), bits(own->logLikelihood));
            EXPECT_EQ(bits(given->aic), bits(own->aic));
            EXPECT_EQ(bits(given->bic), bits(own->bic));
        }
    }
}
