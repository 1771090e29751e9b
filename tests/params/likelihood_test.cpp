// The information criteria against statsmodels' residuals on unit spacing
// (numbers from likelihood_reference.py beside this file), against the
// likelihood criterion, and across transformations.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "core/CommandFrame.h"
#include "core/FpGuard.h"
#include "core/NumberText.h"
#include "input/MethodSettings.h"
#include "input/SeriesReader.h"
#include "input/Transform.h"
#include "params/Likelihood.h"
#include "params/ParamSelect.h"
#include "params/RecordFit.h"

using namespace karvo;

namespace {

// Fits a series from text the way a command would and checks the information criteria computed
// from the resulting state. One helper builds the text, another turns it into a ComputationState,
// and that state goes to informationCriteria together with the controls that produced it. The
// expected values come from fixed reference numbers, from the criterion's own value, from a
// ranking of transformations and from numerical slopes; a fit without error must give no criteria
// at all.
const double referenceValues[] = {
    21.73423730852719,  23.47478339087637,  17.71373155405198,  19.4020704774915,   21.612973564080388,
    24.977045436016528, 23.2373879596117,   19.3853799026485,   21.265387155460225, 23.138414815946422,
    27.587975684966025, 22.467143019989305, 22.61262737017989,  20.928746123112113, 27.645517320063774,
    26.462532945797193, 25.627620523394754, 21.905621635324938, 24.62465503589751,  28.466445554612037,
    28.25208914075593,  26.490420812575444, 22.78331317246476,  27.8842816406966,   28.695813793162667,
    31.361361072146686, 25.094140917268227, 26.83955442471205,  27.57792981246472,  32.74601166025023};

std::string seriesText(const double* values, int n, double spacing = 1) {
    std::string text;
    // Times start at one spacing, not at 0. Seventeen significant digits let each double come back
    // from the text unchanged, so the fitted series is exactly the array.
    for (int i = 0; i < n; ++i)
        text +=
            formatGeneral((i + 1) * spacing, 17, '.') + "\t" + formatGeneral(values[i], 17, '.') + "\n";
    return text;
}

Controls controlsFor(int methodItem) {
    Controls c;
    c.method = methodItem;
    prepareControls(c);
    return c;
}

/// readdata, readmethod, the constants and the final run, as a command does them.
ComputationState fit(const Controls& controls, const std::string& text) {
    ComputationState state;
    CommandHost host;
    // Floating-point fault flags stay set until cleared, so a fault left by earlier work would
    // count against this fit.
    clearFp();
    state.methodCode = methodControlStates(controls, 0).methodCode;
    readdata(state, controls, text, host);
    readmethod(state, controls);
    ParamSelect(state, controls, 1);
    // The search settles the constants; this run then leaves the state as exactly those constants
    // give it, which is what the criteria read.
    run(state, controls);
    return state;
}

}  // namespace

TEST(likelihood, equals_the_textbook_formula_on_statsmodels_residuals) {
    struct Case {
        int methodItem;
        const char* alpha;
        const char* gamma;
        const char* initcount;
        double expected;
    };
    const Case cases[] = {
        {0, "0.3", "0", "1", -74.52934403157688},
        {0, "0.7", "0", "1", -77.03527614888212},
        {4, "0.3", "0.1", "2", -79.85693332111894},
        {4, "0.6", "0.4", "2", -81.32852389875397},
    };
    for (const Case& c : cases) {
        Controls controls = controlsFor(c.methodItem);
        controls.alfat = c.alpha;
        controls.gamat = c.gamma;
        controls.dampt = "1";
        controls.initcount = c.initcount;
        const ComputationState state = fit(controls, seriesText(referenceValues, 30));
        const auto ic = informationCriteria(state, controls);
        ASSERT_TRUE(ic) << c.methodItem << " " << c.alpha;
        EXPECT_NEAR(ic->logLikelihood, c.expected, 1e-9) << c.methodItem << " " << c.alpha;
        EXPECT_EQ(ic->parameters, 1);  // fixed constants: the variance only
        // With k = 1 the penalty is 2k = 2 for AIC and k ln 30 = 3.40 for BIC; AICc adds 2k(k + 1)
        // / (n - k - 1) = 4 / 28 to AIC. The first case has AIC 149.06 + 2 = 151.06.
        EXPECT_NEAR(ic->aic, -2 * c.expected + 2, 1e-8);
        EXPECT_NEAR(ic->bic, -2 * c.expected + std::log(30.0), 1e-8);
        EXPECT_NEAR(*ic->aicc, -2 * c.expected + 2 + 4.0 / 28, 1e-8);
    }
}

// The criterion concentrates sigma^2 out of the same likelihood and keeps the
// product of the variance factors as mantissa and exponent; the criteria sum
// logarithms. On steps of 100 Holt's variance factors are large enough that
// their plain product leaves the doubles.
TEST(likelihood, agrees_with_the_likelihood_criterion_also_where_the_product_overflows) {
    for (double spacing : {1.0, 100.0}) {
        double values[300];
        for (int i = 0; i < 300; ++i)
            values[i] = 50 + 0.01 * i + 5 * std::sin(0.7 * i) + std::cos(2.3 * i);
        Controls controls = controlsFor(4);
        controls.criterion = 3;
        controls.alfat = "0.3";
        controls.gamat = "0.1";
        ComputationState state = fit(controls, seriesText(values, 300, spacing));
        const double criterion = criterium(state, controls, 0);  // nothing optimised: x is not used
        const auto ic = informationCriteria(state, controls);
        ASSERT_TRUE(ic) << spacing;
        const double n = 300;
        // Putting the best sigma^2 into the Gaussian likelihood leaves this form, with the
        // criterion in the last logarithm. A criterion of 1 would give -150 x 2.838 = -425.7.
        const double fromCriterion = -n / 2 * (std::log(2 * std::numbers::pi) + 1 + std::log(criterion));
        EXPECT_NEAR(ic->logLikelihood, fromCriterion, 1e-9 * std::fabs(fromCriterion)) << spacing;
        EXPECT_TRUE(std::isfinite(ic->bic));
    }
}

TEST(likelihood, ranks_the_log_model_first_on_growth_with_relative_noise) {
    // The noise sits in the exponent, so its size grows in proportion to the level and is even
    // only on the log scale.
    double values[120];
    for (int i = 0; i < 120; ++i)
        values[i] = std::exp(1 + 0.04 * i + 0.08 * std::sin(2.7 * i) + 0.05 * std::cos(5.1 * i));
    auto aicc = [&](int transformation) {
        Controls controls = controlsFor(4);
        controls.transformation = transformation;
        controls.criterion = 3;
        controls.optalfa = controls.optgama = true;
        // Prepared again because the search flags were set after controlsFor had prepared the
        // controls.
        prepareControls(controls);
        const auto ic = informationCriteria(fit(controls, seriesText(values, 120)), controls);
        EXPECT_TRUE(ic);
        return ic ? *ic->aicc : 0;
    };
    const double none = aicc(0), logarithmic = aicc(1), squareRoot = aicc(2);
    EXPECT_LT(logarithmic, none - 10);
    EXPECT_LT(logarithmic, squareRoot);
}

TEST(likelihood, log_slope_of_every_transformation_matches_its_derivative) {
    for (int code = 0; code <= 4; ++code) {
        Controls controls;
        controls.transformation = code;
        for (double y : {0.05, 0.3, 0.5, 0.9}) {
            // The step scales with y, so y - h stays positive even at 0.05. For the logarithm at y
            // = 0.5 the central difference gives a slope of 2, whose log is 0.693.
            const double h = 1e-6 * y;
            const double slope = (Transform(controls, y + h) - Transform(controls, y - h)) / (2 * h);
            EXPECT_NEAR(logTransformSlope(controls, y), std::log(slope), 1e-7) << code << " " << y;
        }
    }
}

TEST(likelihood, not_defined_for_a_perfect_fit) {
    // A straight line under Holt's two-point start: every error is 0.
    const double line[] = {1, 2, 3, 4, 5, 6};
    Controls controls = controlsFor(4);
    controls.initcount = "2";
    controls.dampt = "1";
    const ComputationState state = fit(controls, seriesText(line, 6));
    // Zero errors make the estimated variance 0, whose logarithm is not finite, so the result is
    // empty instead of infinite.
    EXPECT_FALSE(informationCriteria(state, controls));
    // The perfect fit must also leave no fault flag behind, since later code would take it for a
    // failed computation.
    EXPECT_FALSE(fpFaultRaised());
}
