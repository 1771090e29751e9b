// Codes 6 and 8: a parabola in the age, from three cascaded smoothings (6)
// or from discounted least squares with age sums up to the fourth power (8).
// Both run with alpha bounded by 0.99999, so the discount stays positive.

#include <algorithm>

#include "engine/EngineCommon.h"
#include "engine/Forecasts.h"
#include "engine/Methods.h"

namespace karvo::engine {

namespace {

// Fits a level, slope and curvature in the age at every observation. Both runs check the arrays,
// bound alpha and take state 0 from the same least-squares start, then seed their running sums as
// if that parabola had always held at the mean spacing. They walk the observations in order, since
// each step reads the sums left by the one before, and solve three equations per step for the new
// state. The forecast reads only those stored states, while the variance needs alpha alone.
constexpr double alphaBound = 0.99999;

// Coefficients of y = L + T a + C a^2. Age grows into the past, so a rising series has a negative
// T.
struct Parabola {
    long double L, T, C;
};

/// The normal equations of the weighted fit y = L + T a + C a^2, with
/// S_p the weighted sums of a^p and U_p those of y a^p, by Cramer's rule.
Parabola solveNormalEquations(const long double S[5], const long double U[3]) {
    // Determinant of the symmetric matrix with rows (S0, S1, S2), (S1, S2, S3), (S2, S3, S4). It
    // is nonzero only when at least three distinct ages carry weight: ages 0, -1, -2 with unit
    // weights give S = 3, -3, 5, -9, 17 and D = 4, while ages 0 and -1 alone give D = 0.
    const long double D = S[0] * S[2] * S[4] + 2 * S[1] * S[3] * S[2] - S[2] * S[2] * S[2] -
                          S[1] * S[1] * S[4] - S[3] * S[3] * S[0];
    const long double S22 = S[2] * S[2];
    return {(U[0] * S[2] * S[4] + S[1] * S[3] * U[2] + U[1] * S[3] * S[2] - S22 * U[2] -
             U[1] * S[1] * S[4] - S[3] * S[3] * U[0]) /
                D,
            (S[0] * U[1] * S[4] + U[0] * S[3] * S[2] + S[1] * U[2] * S[2] - S22 * U[1] -
             U[2] * S[3] * S[0] - S[1] * U[0] * S[4]) /
                D,
            (S[0] * S[2] * U[2] + S[1] * U[1] * S[2] + S[1] * S[3] * U[0] - S22 * U[0] -
             S[0] * S[3] * U[1] - S[1] * S[1] * U[2]) /
                D};
}

void store(EngineStates& state, int i, const Parabola& p) {
    state.levels[i] = static_cast<double>(p.L);
    state.trends[i] = static_cast<double>(p.T);
    state.quadTerms[i] = static_cast<double>(p.C);
}

/// State 0: the weighted least-squares parabola over the first m observations.
void quadraticStart(const SeriesView& series, const FitParameters& params, EngineStates& state,
                    TimePower& discount) {
    const double* t = series.times.data();
    const double* y = series.transValues.data();
    long double S[5] = {0, 0, 0, 0, 0}, U[3] = {0, 0, 0};
    for (int j = 1; j <= params.initCount; ++j) {
        // Ages are seen from t[0], so later observations have negative ages and the fitted L is
        // the value at t[0] itself. The weight falls with the distance from t[0], so the earliest
        // observations count most.
        const long double a = static_cast<long double>(t[0]) - t[j];
        const long double w = discount.evaluate(t[j] - t[0]);
        // On pass p this holds w a^p, so one loop builds all the sums without taking powers.
        long double wa = w;
        for (int p = 0; p <= 4; ++p) {
            S[p] += wa;
            if (p <= 2) U[p] += wa * y[j];
            wa *= a;
        }
    }
    store(state, 0, solveNormalEquations(S, U));
}

void requireQuadraticArrays(const SeriesView& series, const FitParameters& params,
                            const EngineStates& state) {
    requireRunInputs(series, params);
    requireStates(series, state.levels);
    requireStates(series, state.trends);
    requireStates(series, state.quadTerms);
}

}  // namespace

// Each smoothing is a weighted mean of the past values, so on an exact parabola it equals L + T
// a_k + C b_k, with a_k and b_k the mean age and mean squared age under its weights. Tracking
// those ages beside the three smoothed values gives three equations for the three coefficients.
void runTripleSmoothing(const SeriesView& series, const FitParameters& params, EngineStates& state) {
    requireQuadraticArrays(series, params, state);
    TimePower discount = TimePower::discount(std::min(params.alpha, alphaBound));
    quadraticStart(series, params, state, discount);

    const int n = series.obsCount;
    const double q = series.meanSpacing;
    const double* t = series.times.data();
    const double* y = series.transValues.data();
    const double L0 = state.levels[0], T0 = state.trends[0], C0 = state.quadTerms[0];

    // Stationary ages for endless equal steps q. With q = 1 and beta = 0.5, g is 1, the mean ages
    // are 1, 2, 3 and the mean squared ages 3, 8, 15.
    const double beta = discount(q);
    const double g = beta / (1 - beta);
    double a1 = q * g, a2 = 2 * a1, a3 = 3 * a1;
    double b1 = (q * q + 2 * q * a1) * g;
    double b2 = (q * q + 2 * q * a2) * g + b1;
    double b3 = (q * q + 2 * q * a3) * g + b2;
    double s1 = L0 + T0 * a1 + C0 * b1;
    double s2 = L0 + T0 * a2 + C0 * b2;
    double s3 = L0 + T0 * a3 + C0 * b3;
    double s = 1 - beta;
    for (int i = 1; i <= n; ++i) {
        const double d = t[i] - t[i - 1];
        // Equal steps of q keep s at 1 - beta; a longer gap shrinks the discount and so raises the
        // weight of the new observation.
        s = s / (discount(d) + s);
        const double keep = 1 - s;
        // The mean squared ages first, from the mean ages before their update.
        b1 = (d * d + b1 + 2 * d * a1) * keep;
        // Stage two smooths the output stage one has just produced, so it takes the new b1, and
        // stage three the new b2. The ages and smoothed values below follow the same order;
        // otherwise the ages would no longer describe the weights behind s1, s2 and s3.
        b2 = (d * d + b2 + 2 * d * a2) * keep + s * b1;
        b3 = (d * d + b3 + 2 * d * a3) * keep + s * b2;
        a1 = keep * (a1 + d);
        a2 = keep * (a2 + d) + s * a1;
        a3 = keep * (a3 + d) + s * a2;
        s1 = keep * s1 + s * y[i];
        s2 = keep * s2 + s * s1;
        s3 = keep * s3 + s * s2;
        // s_k = L + T a_k + C b_k for k = 1, 2, 3.
        const long double A1 = a1, A2 = a2, A3 = a3, B1 = b1, B2 = b2, B3 = b3;
        const long double Y1 = s1, Y2 = s2, Y3 = s3;
        // Determinant of the rows (1, a_k, b_k), 2 for the ages 1, 2, 3 and 3, 8, 15. Its products
        // largely cancel, hence the extended precision.
        const long double D = A2 * B3 + A1 * B2 + A3 * B1 - A2 * B1 - A3 * B2 - A1 * B3;
        store(
            state, i,
            {(Y1 * A2 * B3 + Y3 * A1 * B2 + Y2 * A3 * B1 - Y3 * A2 * B1 - Y1 * A3 * B2 - Y2 * A1 * B3) /
                 D,
             (Y2 * B3 + Y1 * B2 + Y3 * B1 - Y2 * B1 - Y3 * B2 - Y1 * B3) / D,
             (A2 * Y3 + A1 * Y2 + A3 * Y1 - A2 * Y1 - A3 * Y2 - A1 * Y3) / D});
    }
    state.smoothAge1 = a1;
    state.smoothAge2 = a2;
    state.smoothAge3 = a3;
    state.smoothAgeSq1 = b1;
    state.smoothAgeSq2 = b2;
    state.smoothAgeSq3 = b3;
    state.smooth1 = s1;
    state.smooth2 = s2;
    state.smooth3 = s3;
    state.stepWeight = s;
}

void runDlsQuadratic(const SeriesView& series, const FitParameters& params, EngineStates& state) {
    requireQuadraticArrays(series, params, state);
    TimePower discount = TimePower::discount(std::min(params.alpha, alphaBound));
    quadraticStart(series, params, state, discount);

    const int n = series.obsCount;
    const long double q = series.meanSpacing;
    const double* t = series.times.data();
    const double* y = series.transValues.data();
    const long double L0 = state.levels[0], T0 = state.trends[0], C0 = state.quadTerms[0];

    // As if the starting parabola had been observed at every multiple of q into the past.
    const long double beta = discount(series.meanSpacing);
    const long double g = beta / (1 - beta);
    const long double q2 = q * q, q3 = q2 * q, q4 = q3 * q;
    double S[5], U[3];
    // Closed forms of the endless sums of beta^j (j q)^p, each built from the lower powers, so
    // they must be filled upwards. With q = 1 and beta = 0.5 they are 2, 2, 6, 26, 150.
    S[0] = static_cast<double>(1 / (1 - beta));
    S[1] = static_cast<double>(g * S[0] * q);
    S[2] = static_cast<double>((q2 * S[0] + 2 * q * S[1]) * g);
    S[3] = static_cast<double>((q3 * S[0] + 3 * q2 * S[1] + 3 * q * S[2]) * g);
    S[4] = static_cast<double>((q4 * S[0] + 4 * q3 * S[1] + 6 * q2 * S[2] + 4 * q * S[3]) * g);
    U[0] = static_cast<double>(L0 * S[0] + T0 * S[1] + C0 * S[2]);
    U[1] = static_cast<double>(L0 * S[1] + T0 * S[2] + C0 * S[3]);
    U[2] = static_cast<double>(L0 * S[2] + T0 * S[3] + C0 * S[4]);
    for (int i = 1; i <= n; ++i) {
        const long double d = t[i] - t[i - 1];
        const long double r = discount(t[i] - t[i - 1]);
        // The updates run from the highest power down because each reads the lower sums as they
        // stood before this step. The new observation has age 0, so it adds only to S[0] and U[0].
        const long double d2 = d * d, d3 = d2 * d, d4 = d3 * d;
        // Every age grows by d, the sums are discounted, then observation i enters at age 0.
        S[4] =
            static_cast<double>((d4 * S[0] + 4 * d3 * S[1] + 6 * d2 * S[2] + 4 * d * S[3] + S[4]) * r);
        S[3] = static_cast<double>((d3 * S[0] + 3 * d2 * S[1] + 3 * d * S[2] + S[3]) * r);
        S[2] = static_cast<double>((d2 * S[0] + 2 * d * S[1] + S[2]) * r);
        S[1] = static_cast<double>((d * S[0] + S[1]) * r);
        S[0] = static_cast<double>(r * S[0] + 1);
        U[2] = static_cast<double>((d2 * U[0] + 2 * d * U[1] + U[2]) * r);
        U[1] = static_cast<double>((d * U[0] + U[1]) * r);
        U[0] = static_cast<double>(r * U[0] + y[i]);
        const long double SX[5] = {S[0], S[1], S[2], S[3], S[4]};
        const long double UX[3] = {U[0], U[1], U[2]};
        store(state, i, solveNormalEquations(SX, UX));
    }
    state.dlsAgeSum0 = S[0];
    state.dlsAgeSum1 = S[1];
    state.dlsAgeSum2 = S[2];
    state.dlsAgeSum3 = S[3];
    state.dlsAgeSum4 = S[4];
    state.dlsValueSum0 = U[0];
    state.dlsValueSum1 = U[1];
    state.dlsValueSum2 = U[2];
}

double forecastQuadraticTrend(const FitParameters&, const EngineStates& state, int i, double x) {
    return quadraticForecast(stateAt(state.levels, i), stateAt(state.trends, i),
                             stateAt(state.quadTerms, i), x);
}

// Uses alpha as given, without the bound of the runs. At h = 1 the factor is 1 for any alpha;
// alpha = 0.5 and h = 2 give 0.25 * 15 + 1 = 4.75.
double vareQuadraticTrend(const FitParameters& params, const EngineStates&, int, double x) {
    const long double alpha = params.alpha, h = x;
    return nonNegative(alpha * alpha * (h * h * h * h - 1) + 1);
}

}  // namespace karvo::engine
