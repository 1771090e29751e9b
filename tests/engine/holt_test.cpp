// Codes 2 and 3: the Holt family with damped trend.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "params/RecordFit.h"
#include "tests/engine/EngineTestSupport.h"

namespace karvo {
namespace {

using test::makeState;
using test::near;

const Controls controls{};

ComputationState holtState(int code, const std::vector<double>& t, const std::vector<double>& y, int m,
                           double alpha, double gamma, double phi) {
    // The damping factor phi travels in delta for these two codes; phi = 1 means no damping.
    ComputationState s = makeState(code, t, y, m);
    s.alpha = alpha;
    s.gamma = gamma;
    s.delta = phi;
    return s;
}

TEST(holt, UnitStepsWithoutDampingAreTheClassicalLinearMethod) {
    const auto t = test::unitTimes(40);
    const auto y = test::wavyValues(t);
    for (int code : {2, 3}) {
        ComputationState s = holtState(code, t, y, 2, 0.4, 0.15, 1.0);
        run(s, controls);
        // Classical Holt: level and slope with constant weights alpha and gamma.
        double T = y[1] - y[0];
        // The line through the first two observations, taken back one unit step to time 0, where
        // levels[0] and trends[0] stand.
        double L = y[0] - T;
        EXPECT_DOUBLE_EQ(s.levels[0], L);
        EXPECT_DOUBLE_EQ(s.trends[0], T);
        for (int i = 1; i <= 40; ++i) {
            // The trend update needs the level from before this step, so it is kept before L
            // changes. y counts from 0 and the state from 1: y[i - 1] is observation i.
            const double previous = L;
            L = 0.4 * y[i - 1] + 0.6 * (L + T);
            T = 0.15 * (L - previous) + 0.85 * T;
            EXPECT_TRUE(near(s.levels[i], L, 1e-12)) << code << " " << i;
            EXPECT_TRUE(near(s.trends[i], T, 1e-12)) << code << " " << i;
            // The weights start at 1 - 0.6 = 0.4 and stay there, since each unit step gives 0.4 /
            // (0.6 + 0.4). The trend weight keeps to 0.15 in the same way.
            EXPECT_TRUE(near(s.levelWeights[i], 0.4, 1e-14));
            EXPECT_TRUE(near(s.trendWeights[i], 0.15, 1e-14));
            EXPECT_TRUE(near(forecast(s, controls, i, 3), L + 3 * T, 1e-12));
        }
    }
}

TEST(holt, UnitStepsWithDampingAreTheClassicalDampedTrendMethod) {
    const auto t = test::unitTimes(40);
    const auto y = test::wavyValues(t);
    const double phi = 0.85;
    for (int code : {2, 3}) {
        ComputationState s = holtState(code, t, y, 2, 0.3, 0.2, phi);
        run(s, controls);
        // The expected start is the plain line through the first two values, with phi left out of
        // it; damping enters with the first step.
        double T = y[1] - y[0];
        double L = y[0] - T;
        for (int i = 1; i <= 40; ++i) {
            const double previous = L;
            L = 0.3 * y[i - 1] + 0.7 * (L + phi * T);
            T = 0.2 * (L - previous) + 0.8 * phi * T;
            EXPECT_TRUE(near(s.levels[i], L, 1e-12)) << code << " " << i;
            EXPECT_TRUE(near(s.trends[i], T, 1e-12)) << code << " " << i;
            // The damped length of three unit steps: 0.85 + 0.7225 + 0.614125 = 2.186625, instead
            // of 3.
            const double damped = phi + phi * phi + phi * phi * phi;
            EXPECT_TRUE(near(forecast(s, controls, i, 3), L + damped * T, 1e-12));
        }
    }
}

/// Both methods written out on irregular steps, with the least-squares start.
void holtReference(const ComputationState& s, bool modified, std::vector<long double>& L,
                   std::vector<long double>& T, std::vector<long double>& A,
                   std::vector<long double>& B) {
    const long double a = s.alpha, g = s.gamma, phi = s.delta, q = s.meanSpacing;
    // The damped length of a step x. At phi = 1 the quotient would be 0 / 0, so its limit x is
    // used. For whole x it equals phi + phi^2 + ... + phi^x.
    auto gs = [&](long double x) { return phi == 1 ? x : phi * (std::pow(phi, x) - 1) / (phi - 1); };
    long double Sw = 0, Sg = 0, Sgg = 0, Sy = 0, Sgy = 0;
    for (int j = 1; j <= s.initCount; ++j) {
        // Measured from times[0], one mean spacing before the first observation, so the fit gives
        // level and trend at index 0 directly.
        const long double tau = s.times[j] - s.times[0];
        // The weights fall by 1 - sqrt(a * g) per time unit. With a = 0.35 and g = 0.25 that is
        // about 0.704.
        const long double w = std::pow(1 - std::sqrt(a * g), tau), G = gs(tau), yj = s.transValues[j];
        Sw += w;
        Sg += w * G;
        Sgg += w * G * G;
        Sy += w * yj;
        Sgy += w * G * yj;
    }
    // Determinant of the normal equations for y = L + G * T. It needs at least two different
    // damped lengths, or it is 0 and the line is not determined.
    const long double D = Sw * Sgg - Sg * Sg;
    L = {(Sy * Sgg - Sgy * Sg) / D};
    T = {(Sgy * Sw - Sy * Sg) / D};
    // Each starting weight is that of one step of mean length; for q = 1 it is the constant
    // itself.
    A = {1 - std::pow(1 - a, q)};
    B = {1 - std::pow(1 - g, q)};
    long double prev = q;
    for (int i = 1; i <= s.obsCount; ++i) {
        const long double d = s.times[i] - s.times[i - 1];
        A.push_back(A.back() / (std::pow(1 - a, d) + A.back()));
        // Only code 3 corrects for unequal steps. Without damping, a step of 1 followed by one of
        // 2 gives the ratio 0.5, which raises the trend weight.
        const long double ratio = modified ? gs(prev) / gs(d) : 1;
        B.push_back(B.back() / (std::pow(1 - g, d) * ratio + B.back()));
        // Uses the new weight but the old level and trend, so it must come after A and before T.
        L.push_back((1 - A.back()) * (L.back() + gs(d) * T.back()) + A.back() * s.transValues[i]);
        // L.back() is already the new level here and L[size - 2] the old one. At d = 1, gs(d) is
        // phi and the line becomes B * (L - previous) + (1 - B) * phi * T, the classical damped
        // update.
        T.push_back(std::pow(phi, d) *
                    (B.back() * (L.back() - L[L.size() - 2]) / gs(d) + (1 - B.back()) * T.back()));
        prev = d;
    }
}

TEST(holt, IrregularStepsFollowTheRecursions) {
    const auto t = test::irregularTimes(35);
    for (int code : {2, 3}) {
        for (double phi : {1.0, 0.9}) {
            ComputationState s = holtState(code, t, test::wavyValues(t), 9, 0.35, 0.25, phi);
            run(s, controls);
            std::vector<long double> L, T, A, B;
            holtReference(s, code == 3, L, T, A, B);
            for (int i = 0; i <= s.obsCount; ++i) {
                EXPECT_TRUE(near(s.levels[i], static_cast<double>(L[i]), 1e-11))
                    << code << " " << phi << " " << i;
                EXPECT_TRUE(near(s.trends[i], static_cast<double>(T[i]), 1e-11))
                    << code << " " << phi << " " << i;
                EXPECT_TRUE(near(s.levelWeights[i], static_cast<double>(A[i]), 1e-13));
                EXPECT_TRUE(near(s.trendWeights[i], static_cast<double>(B[i]), 1e-13));
            }
        }
    }
}

// On equal steps the ratio of code 3 is 1, so it has nothing to correct and both codes must give
// the same weights, levels and trends.
TEST(holt, BothMethodsAgreeOnRegularSteps) {
    std::vector<double> t(30);
    for (int i = 0; i < 30; ++i) t[i] = 0.5 * i + 3;
    const auto y = test::wavyValues(t);
    ComputationState plain = holtState(2, t, y, 6, 0.3, 0.4, 0.9);
    ComputationState modified = holtState(3, t, y, 6, 0.3, 0.4, 0.9);
    run(plain, controls);
    run(modified, controls);
    for (int i = 0; i <= 30; ++i) {
        EXPECT_TRUE(near(plain.levels[i], modified.levels[i], 1e-13)) << i;
        EXPECT_TRUE(near(plain.trends[i], modified.trends[i], 1e-13)) << i;
        EXPECT_TRUE(near(plain.trendWeights[i], modified.trendWeights[i], 1e-13)) << i;
    }
}

// On a line each one-step prediction equals its observation, so no choice of weights can move the
// level or the slope away from it.
TEST(holt, StraightLineStaysOnTheLine) {
    const auto t = test::irregularTimes(25);
    std::vector<double> y;
    for (double ti : t) y.push_back(-3 + 1.25 * ti);
    for (int code : {2, 3}) {
        ComputationState s = holtState(code, t, y, 2, 0.3, 0.2, 1.0);
        run(s, controls);
        for (int i = 0; i <= s.obsCount; ++i) {
            EXPECT_TRUE(near(s.levels[i], -3 + 1.25 * s.times[i], 1e-12)) << i;
            EXPECT_TRUE(near(s.trends[i], 1.25, 1e-12)) << i;
        }
    }
}

TEST(holt, FarApartObservationsStartOnTheFirstTwo) {
    // Steps of 1000 time units: every later weight of the least-squares
    // start is below 1e-60 of the one before, so the fit is the line through
    // the first two observations. Its plain sums cancel to a determinant of
    // 0 or below, and for large constants their weights leave the doubles.
    std::vector<double> t;
    for (int i = 1; i <= 20; ++i) t.push_back(1000.0 * i);
    const auto y = test::wavyValues(t);
    const double slope = (y[1] - y[0]) / (t[1] - t[0]);
    for (const auto& [alpha, gamma] : {std::pair{0.2, 0.2}, {0.4, 0.05}, {0.9, 0.9}}) {
        for (int code : {2, 3}) {
            ComputationState s = holtState(code, t, y, 20, alpha, gamma, 1.0);
            run(s, controls);
            EXPECT_TRUE(near(s.trends[0], slope, 1e-12)) << alpha << " " << gamma << " " << code;
            // The mean spacing is 1000 and the first time is 1000, so index 0 lies at time 0, a
            // full step before the first observation.
            EXPECT_TRUE(near(s.levels[0], y[0] - 1000 * slope, 1e-12))
                << alpha << " " << gamma << " " << code;
        }
    }
    // Damped at 0.1, the damped lengths of the steps differ by 0.1^1000: the
    // slope of that fit is beyond the doubles, and the run stops.
    ComputationState damped = holtState(2, t, y, 20, 0.4, 0.05, 0.1);
    EXPECT_THROW(run(damped, controls), FloatingPointFault);
    clearFp();
}

TEST(holt, DampedForecastApproachesItsLimit) {
    const auto t = test::irregularTimes(20);
    ComputationState s = holtState(2, t, test::wavyValues(t), 5, 0.3, 0.2, 0.8);
    run(s, controls);
    // The damped length tends to phi / (1 - phi) = 4 as the horizon grows. At 400, phi^h is about
    // 1e-39, far below the tolerance.
    const double limit = s.levels[20] + s.trends[20] * 0.8 / 0.2;
    EXPECT_TRUE(near(forecast(s, controls, 20, 400), limit, 1e-12));
    // A negative horizon must give the level itself, with no step back along the trend.
    EXPECT_EQ(forecast(s, controls, 20, -1), s.levels[20]);
    EXPECT_EQ(SmoothVal(s, controls, 20), s.levels[20]);
}

/// The damped variance exactly as written, each power on its own.
double holtVariance(double alpha, double gamma, double phi, double A, double B, double h) {
    const long double a = alpha, g = gamma, f = phi;
    auto P = [&](long double e) { return std::pow(f, e); };
    const long double Pp = P(2 * h + 2) - 2 * P(h + 3) - 2 * P(h + 2) + 2 * P(3) + P(2);
    const long double Q = 2 * P(h + 3) - 2 * P(3) + 2 * f - 2 * P(h + 1);
    const long double R = std::pow(g * f - f + 1, 2.0L) * (P(2) - 1) * h + g * g * Pp + g * Q -
                          std::pow(f - 1, 3.0L) * (f + 1);
    // The variance with both weights at their constants. It divides by f - 1 and f^2 - 1, so it
    // holds only for phi other than 1. At h = 1, R is 0 and core is 1; at h = 0, core is 1 - a^2.
    const long double core = a * a * R / (std::pow(f - 1, 2.0L) * (P(2) - 1)) + 1;
    const long double gs = f * (P(h) - 1) / (f - 1);
    // Adds what the weights have above their constants. A weight at or below its constant adds
    // nothing, and the last term grows with the square of the damped horizon.
    const long double v = core + (1 + a) * std::max(A - a, 0.0L) +
                          std::pow(gs * a, 2.0L) * (1 + g) * std::max(B - g, 0.0L);
    return static_cast<double>(std::max(v, 0.0L));
}

TEST(holt, Variance) {
    const auto t = test::irregularTimes(20);
    ComputationState s = holtState(3, t, test::wavyValues(t), 5, 0.3, 0.2, 1.0);
    run(s, controls);
    for (int i : {0, 7, 20}) {
        const double A = s.levelWeights[i], B = s.trendWeights[i];
        EXPECT_TRUE(near(vare(s, controls, i, 1),
                         1 + 1.3 * std::max(A - 0.3, 0.0) + 0.09 * 1.2 * std::max(B - 0.2, 0.0), 1e-14));
        const double h = 2.5;
        // The undamped variance is a polynomial in h. For h = 2.5 the first part is 1 + 0.09 * 1.5
        // * 1.566667 = 1.2115; at h = 1 it is 1, as in the check above.
        EXPECT_TRUE(near(vare(s, controls, i, h),
                         1 + 0.09 * (h - 1) * (1 + 0.2 * h + 0.04 * h * (2 * h - 1) / 6) +
                             1.3 * std::max(A - 0.3, 0.0) + 0.09 * h * h * 1.2 * std::max(B - 0.2, 0.0),
                         1e-14));
    }
    s.delta = 0.7;
    // The trend weights of code 3 depend on phi through the ratio of damped lengths, so they have
    // to be computed again before they are compared.
    run(s, controls);
    for (int i : {0, 7, 20})
        for (double h : {0.0, 1.0, 3.0, 4.5})
            EXPECT_TRUE(near(vare(s, controls, i, h),
                             holtVariance(0.3, 0.2, 0.7, s.levelWeights[i], s.trendWeights[i], h),
                             1e-12));
}

}  // namespace
}  // namespace karvo
