#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "core/CommandFrame.h"
#include "core/FpGuard.h"
#include "core/MethodList.h"
#include "engine/PlainSmoothing.h"
#include "input/Transform.h"
#include "params/Likelihood.h"
#include "params/ParamSelect.h"
#include "params/RecordFit.h"

namespace karvo {

void applySearchVariable(ComputationState& state, double x) { mapSearchVariable(state, x, state); }

namespace {

using enum Criterion;

/// What one evaluation reads and writes: the series, the point's constants,
/// a workspace for the states (the record's own, or a worker's) and the
/// count of runs it adds to (a worker's is dropped).
struct Evaluation {
    const SeriesView& series;
    const FitParameters& params;
    EngineStates& states;
    const Controls& controls;
    std::int32_t& runCount;
};

/// Element i of a series, or out_of_range.
double at(std::span<const double> values, int i) {
    if (i < 0 || static_cast<std::size_t>(i) >= values.size()) throw std::out_of_range("series index");
    return values[static_cast<std::size_t>(i)];
}

/// The term of an error criterion for observation y and its back-transformed
/// forecast G, in extended precision.
template <Criterion C>
long double errorTerm(long double y, long double G) {
    if constexpr (C == minimalMse) {
        const long double e = y - G;
        return e * e;
    } else if constexpr (C == minimalMae) {
        return std::fabs(y - G);
    } else {
        return std::fabs(1 - G / y);
    }
}

/// f(std::integral_constant<Criterion, C>) for the error criterion C = criterion
/// (MSE, MAE or MAPE), so that a loop over the terms is made once per criterion.
template <class F>
decltype(auto) withErrorCriterion(Criterion criterion, F&& f) {
    switch (criterion) {
    case minimalMse: return f(std::integral_constant<Criterion, minimalMse>{});
    case minimalMae: return f(std::integral_constant<Criterion, minimalMae>{});
    default: return f(std::integral_constant<Criterion, minimalMape>{});
    }
}

/// The term of observation i, in extended precision. Any fault inside it
/// (forecast, vare, the back-transformation, a division) is the caller's to catch.
long double criterionTerm(const Evaluation& e, Criterion criterion, int i) {
    const SeriesView& series = e.series;
    const double d = at(series.times, i) - at(series.times, i - 1);
    const double F = forecast(series, e.params, e.states, i - 1, d);
    if (criterion == maximalLikelihood) {
        return scaledSquareError(at(series.transValues, i), F, vare(e.params, e.states, i - 1, d));
    }
    const long double G = InvTrans(e.controls, F);
    const long double y = at(series.values, i);
    return withErrorCriterion(criterion, [&](auto c) { return errorTerm<decltype(c)::value>(y, G); });
}

/// P^(1/n) for P = v_1 * ... * v_n, the product formed by repeated
/// multiplication in double. The running product is kept as a mantissa and
/// a binary exponent: scaling by powers of two is exact, so the mantissa
/// rounds exactly as the plain product would, and a long series cannot
/// overflow or underflow it. A fault of a vare query is left in the flags.
/// `variances` holds v_1..v_n when the sum has already asked for them.
double geometricMeanOfVariances(const Evaluation& e, const std::vector<double>* variances) {
    const SeriesView& series = e.series;
    const int n = series.obsCount;
    double mantissa = 1;
    long long exponent = 0;
    for (int i = 1; i <= n; ++i) {
        double v;
        if (variances) {
            v = (*variances)[static_cast<std::size_t>(i)];
        } else {
            const double d = at(series.times, i) - at(series.times, i - 1);
            v = vare(e.params, e.states, i - 1, d);
        }
        mantissa *= v;
        if (mantissa != 0 && std::isfinite(mantissa)) {
            int e = 0;
            mantissa = std::frexp(mantissa, &e);
            exponent += e;
        }
    }
    if (mantissa == 0) return 0;
    // Where the plain product is an ordinary double, take its power as is.
    if (exponent >= -1021 && exponent <= 1024)
        return std::pow(std::ldexp(mantissa, static_cast<int>(exponent)), 1.0 / n);
    const long double log2Mean =
        (std::log2(static_cast<long double>(mantissa)) + static_cast<long double>(exponent)) / n;
    return static_cast<double>(std::exp2(log2Mean));
}

/// The sum of the terms with every term its own protected unit: a term that
/// fails is left out.
long double sumOfTermsOneByOne(const Evaluation& e, Criterion criterion) {
    long double S = 0;
    for (int i = 1; i <= e.series.obsCount; ++i) {
        long double term = 0;
        if (tryFp([&] { term = criterionTerm(e, criterion, i); })) S += term;
    }
    return S;
}

/// The terms summed plainly, faults left in the flags. Out of line: its
/// loops are compiled apart from the scope around them.
[[gnu::noinline]] long double plainSumOfTerms(const Evaluation& e, Criterion criterion,
                                              std::vector<double>* variances,
                                              std::vector<double>& forecasts, bool forecastsGiven) {
    const SeriesView& series = e.series;
    const Controls& controls = e.controls;
    const int n = series.obsCount;
    require(series.times.size() > static_cast<std::size_t>(n) &&
            series.values.size() > static_cast<std::size_t>(n) &&
            series.transValues.size() > static_cast<std::size_t>(n));
    const double* t = series.times.data();
    if (!forecastsGiven) oneStepForecasts(series, e.params, e.states, forecasts);
    const double* F = forecasts.data();
    long double S = 0;
    if (criterion == maximalLikelihood) {
        const double* z = series.transValues.data();
        variances->resize(static_cast<std::size_t>(n) + 1);
        double* v = variances->data();
        for (int i = 1; i <= n; ++i) {
            v[i] = vare(e.params, e.states, i - 1, t[i] - t[i - 1]);
            S += scaledSquareError(z[i], F[i], v[i]);
        }
    } else {
        const double* y = series.values.data();
        // Without a transformation the back-transformed forecast is the forecast.
        const bool untransformed = transformationOf(controls) == Transformation::none;
        auto G = [&](int i) -> long double { return untransformed ? F[i] : InvTrans(controls, F[i]); };
        withErrorCriterion(criterion, [&](auto c) {
            for (int i = 1; i <= n; ++i) S += errorTerm<decltype(c)::value>(y[i], G(i));
        });
    }
    return S;
}

/// The sum of the terms in one protected unit. Saving and restoring the
/// flags costs more than most terms, so the terms are first summed plainly;
/// when none of them raised a fault, nothing was to be left out and the sum
/// is the same as term by term. Otherwise the sum is formed again one term
/// at a time. The likelihood keeps its variances for the product.
long double sumOfTerms(const Evaluation& e, Criterion criterion, std::vector<double>* variances,
                       std::vector<double>& forecasts, bool forecastsGiven) {
    long double S = 0;
    bool clean = false;
    {
        FpScope scope;
        S = plainSumOfTerms(e, criterion, variances, forecasts, forecastsGiven);
        clean = !fpFaultRaised();
    }
    if (clean) return S;
    if (variances) variances->clear();  // the product asks for each variance itself
    // The terms one by one ask the queries, which read all of the states.
    if (forecastsGiven) completeStates(e.series, e.params, e.states);
    return sumOfTermsOneByOne(e, criterion);
}

/// The sum of the terms of plain simple smoothing on the untransformed scale
/// (the search's commonest case), its forecasts taken inside the run. It is
/// the run and the sum above, the same operations in the same order; it
/// gives nothing, with runCount as before, where the two would not part
/// that way: a fault anywhere in the run or the sum, or a forecast beyond
/// the doubles. The caller then goes the long way, which settles exactly
/// those cases.
/// The pass of sumInsidePlainRun, out of line: the step loop is compiled as
/// for the plain run, apart from the scope around it.
template <Criterion C, bool KeepStates>
[[gnu::noinline]] std::optional<long double> plainRunSum(const SeriesView& series,
                                                         const FitParameters& params,
                                                         EngineStates& state) {
    engine::SimpleStart start = engine::startSimpleSmoothing(series, params, state);
    const double* y = series.values.data();
    long double S = 0;
    auto add = [&](int i, double F) { S += errorTerm<C>(y[i], static_cast<long double>(F)); };
    if (!engine::plainSmoothingSteps<true, KeepStates>(series, start, add)) return std::nullopt;
    return S;
}

std::optional<long double> sumInsidePlainRun(const Evaluation& e, Criterion criterion, bool keepStates) {
    const SeriesView& series = e.series;
    const int n = series.obsCount;
    if (e.params.method != Method::simpleSmoothing || !engine::isPlainSmoothing(e.params) ||
        transformationOf(e.controls) != Transformation::none || criterion < minimalMse ||
        criterion > minimalMape || n < 1 || series.values.size() <= static_cast<std::size_t>(n) ||
        e.runCount >= std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    // The flags as the long way would find them.
    FpScope undo(FpScope::Start::asFound);
    e.runCount += 1;
    const std::optional<long double> S = withErrorCriterion(criterion, [&](auto c) {
        return keepStates ? plainRunSum<decltype(c)::value, true>(series, e.params, e.states)
                          : plainRunSum<decltype(c)::value, false>(series, e.params, e.states);
    });
    if (!S || fpFaultRaised()) {
        e.runCount -= 1;
        return std::nullopt;
    }
    undo.keepFlags();
    return S;
}

double evaluate(const Evaluation& e, bool keepStates) {
    const int n = e.series.obsCount;
    // The list's index as it is: one outside the list (only a damaged
    // settings file gives one) sums nothing.
    const auto criterion = static_cast<Criterion>(e.controls.criterion);
    long double S = 0;
    if (const std::optional<long double> sum = sumInsidePlainRun(e, criterion, keepStates)) {
        S = *sum;
    } else {
        // Kept between calls: a long series would otherwise map fresh pages every run.
        thread_local std::vector<double> forecasts, variances;
        countRun(e.runCount);
        const bool given = runGivingForecasts(e.series, e.params, e.states, forecasts);
        checkFp();  // the engine run is not a recoverable unit

        variances.clear();
        if (criterion >= minimalMse && criterion <= maximalLikelihood)
            S = sumOfTerms(e, criterion, &variances, forecasts, given);
        if (criterion == maximalLikelihood) {
            const double scale = geometricMeanOfVariances(e, variances.empty() ? nullptr : &variances);
            checkFp();  // a failing variance in the product stops the command
            S *= scale;
        }
    }
    const double result = static_cast<double>(S / n);
    checkFp();
    return result;
}

/// Where the user asked for it, a trial whose run fails (a fault the frame
/// would report with the default message) counts as worse than any finite
/// criterion value, so that the search moves away from it; the flags are
/// left as the trial found them. A stop with a message of its own, or a lack
/// of memory, still stops the command.
double evaluateTrial(const Evaluation& e, bool keepStates) {
    if (!e.controls.skipFailedTrials) return evaluate(e, keepStates);
    {
        FpScope undo(FpScope::Start::asFound);
        try {
            const double value = evaluate(e, keepStates);
            undo.keepFlags();
            return value;
        } catch (const FloatingPointFault&) {
        } catch (const ComputationFault&) {
        } catch (const std::out_of_range&) {}
    }
    return std::numeric_limits<double>::infinity();
}

}  // namespace

double criterium(ComputationState& state, const Controls& controls, double x) {
    applySearchVariable(state, x);
    const SeriesView series = seriesOf(state);
    const FitParameters params = fitParametersOf(state, controls);
    state.criterionValue = evaluateTrial({series, params, state, controls, state.runCount}, true);
    takeStartAsObservationZero(state);
    return state.criterionValue;
}

double criteriumValue(const SeriesView& series, const FitParameters& params, EngineStates& workspace,
                      const Controls& controls) {
    std::int32_t runs = 0;  // a worker's runs are not the command's
    return evaluateTrial({series, params, workspace, controls, runs}, false);
}

}  // namespace karvo
