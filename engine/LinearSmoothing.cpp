// Codes 5 and 7: a line in the age (time before the state's time), from two
// cascaded smoothings (5) or from discounted least squares (7). They share
// the start, the two-point differences for alpha near 1 and the queries.

#include <optional>

#include "engine/EngineCommon.h"
#include "engine/Forecasts.h"
#include "engine/Methods.h"

namespace karvo::engine {

namespace {

/// Above this alpha the discounts vanish: two-point start and differences.
constexpr double nearlyOne = 0.999999;

void requireLinearArrays(const SeriesView& series, const FitParameters& params,
                         const EngineStates& state) {
    requireRunInputs(series, params);
    requireStates(series, state.levels);
    requireStates(series, state.trends);
}

/// State 0: the line through the first two observations, or the weighted
/// least-squares line over the first m, in the age seen from t[0].
void linearTrendStart(const SeriesView& series, const FitParameters& params, EngineStates& state,
                      TimePower& discount) {
    const double* t = series.times.data();
    const double* y = series.transValues.data();
    const double q = series.meanSpacing;
    if (params.initCount == 2 || params.alpha > nearlyOne) {
        state.trends[0] = -(y[2] - y[1]) / (t[2] - t[1]);
        state.levels[0] = q * state.trends[0] + y[1];
        // Observation 0 reads as the start: the owner of the series writes it.
        state.startIsObservationZero = true;
        return;
    }
    WeightedLine line;
    for (int j = 1; j <= params.initCount; ++j)
        line.add(discount.evaluate(t[j] - t[0]), static_cast<long double>(t[0]) - t[j], y[j]);
    const long double D = line.determinant();
    state.levels[0] = static_cast<double>(line.intercept(D));
    state.trends[0] = static_cast<double>(line.slope(D));
}

/// alpha near 1: every state is its observation with minus the slope from the previous one.
void twoPointDifferences(const SeriesView& series, EngineStates& state) {
    const double* t = series.times.data();
    const double* y = series.transValues.data();
    // The first step's difference reads the start as observation 0.
    for (int i = 1; i <= series.obsCount; ++i) {
        const double previous = i == 1 ? state.levels[0] : y[i - 1];
        state.trends[i] = -(y[i] - previous) / (t[i] - t[i - 1]);
        state.levels[i] = y[i];
    }
}

/// The arrays a linear run steps through.
struct LinearArrays {
    const double *t, *y;  // times, transformed values
    double *L, *T;        // levels, trends
};

/// Checks the inputs and writes state 0, and for alpha near 1 every state:
/// the arrays when the smoothing itself is still to run.
std::optional<LinearArrays> startLinearRun(const SeriesView& series, const FitParameters& params,
                                           EngineStates& state, TimePower& discount) {
    requireLinearArrays(series, params, state);
    linearTrendStart(series, params, state, discount);
    if (params.alpha > nearlyOne) {
        twoPointDifferences(series, state);
        return std::nullopt;
    }
    return LinearArrays{series.times.data(), series.transValues.data(), state.levels.data(),
                        state.trends.data()};
}

}  // namespace

void runDoubleSmoothing(const SeriesView& series, const FitParameters& params, EngineStates& state) {
    TimePower discount = TimePower::discount(params.alpha);
    const std::optional<LinearArrays> arrays = startLinearRun(series, params, state, discount);
    if (!arrays) return;
    const auto [t, y, L, T] = *arrays;
    const int n = series.obsCount;
    const double q = series.meanSpacing;

    const double beta = discount(q);
    double age1 = q * beta / (1 - beta);
    double age2 = 2 * age1;
    double smooth1 = T[0] * age1 + L[0];
    double smooth2 = T[0] * age2 + L[0];
    double s = 1 - beta;
    for (int i = 1; i <= n; ++i) {
        const double d = t[i] - t[i - 1];
        s = s / (discount(d) + s);
        const double keep = 1 - s;
        age1 = keep * (age1 + d);
        age2 = keep * (age2 + d) + s * age1;
        smooth1 = keep * smooth1 + s * y[i];
        smooth2 = keep * smooth2 + s * smooth1;
        const long double spread = static_cast<long double>(age2) - age1;
        L[i] = static_cast<double>(
            (static_cast<long double>(smooth1) * age2 - static_cast<long double>(smooth2) * age1) /
            spread);
        T[i] = static_cast<double>((static_cast<long double>(smooth2) - smooth1) / spread);
    }
    state.smoothAge1 = age1;
    state.smoothAge2 = age2;
    state.smooth1 = smooth1;
    state.smooth2 = smooth2;
    state.stepWeight = s;
}

void runDlsLinear(const SeriesView& series, const FitParameters& params, EngineStates& state) {
    TimePower discount = TimePower::discount(params.alpha);
    const std::optional<LinearArrays> arrays = startLinearRun(series, params, state, discount);
    if (!arrays) return;
    const auto [t, y, L, T] = *arrays;
    const int n = series.obsCount;
    const long double q = series.meanSpacing;

    // As if the starting line had been observed at every multiple of q into the past.
    const long double beta = discount(series.meanSpacing);
    const long double ratio = beta / (1 - beta);
    double age0 = static_cast<double>(1 / (1 - beta));
    double age1 = static_cast<double>(ratio * age0 * q);
    double age2 = static_cast<double>((q * q * age0 + 2 * age1 * q) * ratio);
    double value0 = static_cast<double>(static_cast<long double>(L[0]) * age0 + T[0] * age1);
    double value1 = static_cast<double>(static_cast<long double>(L[0]) * age1 + T[0] * age2);
    for (int i = 1; i <= n; ++i) {
        const long double d = t[i] - t[i - 1];
        const long double r = discount(t[i] - t[i - 1]);
        age2 = static_cast<double>((d * d * age0 + 2 * d * age1 + age2) * r);
        age1 = static_cast<double>((d * age0 + age1) * r);
        age0 = static_cast<double>(r * age0 + 1);
        value1 = static_cast<double>((d * value0 + value1) * r);
        value0 = static_cast<double>(r * value0 + y[i]);
        const long double D =
            static_cast<long double>(age0) * age2 - static_cast<long double>(age1) * age1;
        L[i] = static_cast<double>(
            (static_cast<long double>(value0) * age2 - static_cast<long double>(value1) * age1) / D);
        T[i] = static_cast<double>(
            (static_cast<long double>(value1) * age0 - static_cast<long double>(value0) * age1) / D);
    }
    state.dlsAgeSum0 = age0;
    state.dlsAgeSum1 = age1;
    state.dlsAgeSum2 = age2;
    state.dlsValueSum0 = value0;
    state.dlsValueSum1 = value1;
}

double forecastLinearTrend(const FitParameters&, const EngineStates& state, int i, double h) {
    return linearForecast(stateAt(state.levels, i), stateAt(state.trends, i), h);
}

double vareLinearTrend(const FitParameters& params, const EngineStates&, int, double x) {
    const long double alpha = params.alpha, h = x;
    const long double c = (2 - alpha) * alpha;
    const long double k = alpha / (2 - alpha);
    return nonNegative((k * k * h * (2 * h - 1) / 6 + k * h + 1) * c * c * (h - 1) + 1);
}

}  // namespace karvo::engine
