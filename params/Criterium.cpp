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
#include "engine/Engine.h"
#include "engine/PlainSmoothing.h"
#include "input/Transform.h"
#include "params/Likelihood.h"
#include "params/ParamSelect.h"

namespace karvo {

void applySearchVariable(ComputationState& state, double x) {
    if (state.optimizeAlpha) state.alpha = x * state.alphaSlope + state.alphaOffset;
    if (state.optimizeGamma) state.gamma = x * state.gammaSlope + state.gammaOffset;
    if (state.optimizeDelta) state.delta = x * state.deltaSlope + state.deltaOffset;
}

namespace {

using enum Criterion;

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
long double criterionTerm(const SeriesView& series, const ComputationState& state, const Controls& controls, Criterion criterion,
                          int i) {
    const double d = at(series.times, i) - at(series.times, i - 1);
    const double F = forecast(series, state, controls, i - 1, d);
    if (criterion == maximalLikelihood) {
        return scaledSquareError(at(series.transValues, i), F, vare(state, controls, i - 1, d));
    }
    const long double G = InvTrans(controls, F);
    const long double y = at(series.values, i);
    return withErrorCriterion(criterion, [&](auto c) { return errorTerm<decltype(c)::value>(y, G); });
}

/// P^(1/n) for P = v_1 * ... * v_n, the product formed by repeated
/// multiplication in double. The running product is kept as a mantissa and
/// a binary exponent: scaling by powers of two is exact, so the mantissa
/// rounds exactly as the plain product would, and a long series cannot
/// overflow or underflow it. A fault of a vare query is left in the flags.
/// `variances` holds v_1..v_n when the sum has already asked for them.
double geometricMeanOfVariances(const SeriesView& series, const ComputationState& state, const Controls& controls,
                                const std::vector<double>* variances) {
    const int n = state.obsCount;
    double mantissa = 1;
    long long exponent = 0;
    for (int i = 1; i <= n; ++i) {
        double v;
        if (variances) {
            v = (*variances)[static_cast<std::size_t>(i)];
        } else {
            const double d = at(series.times, i) - at(series.times, i - 1);
            v = vare(state, controls, i - 1, d);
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
long double sumOfTermsOneByOne(const SeriesView& series, const ComputationState& state, const Controls& controls, Criterion criterion) {
    long double S = 0;
    for (int i = 1; i <= state.obsCount; ++i) {
        long double term = 0;
        if (tryFp([&] { term = criterionTerm(series, state, controls, criterion, i); })) S += term;
    }
    return S;
}

/// The terms summed plainly, faults left in the flags. Out of line: its
/// loops are compiled apart from the scope around them.
[[gnu::noinline]] long double plainSumOfTerms(const SeriesView& series, ComputationState& state, const Controls& controls,
                                              Criterion criterion, std::vector<double>* variances,
                                              std::vector<double>& forecasts, bool forecastsGiven) {
    const int n = state.obsCount;
    require(series.times.size() > static_cast<std::size_t>(n) &&
            series.values.size() > static_cast<std::size_t>(n) &&
            series.transValues.size() > static_cast<std::size_t>(n));
    const double* t = series.times.data();
    if (!forecastsGiven) oneStepForecasts(series, state, controls, forecasts);
    const double* F = forecasts.data();
    long double S = 0;
    if (criterion == maximalLikelihood) {
        const double* z = series.transValues.data();
        variances->resize(static_cast<std::size_t>(n) + 1);
        double* v = variances->data();
        for (int i = 1; i <= n; ++i) {
            v[i] = vare(state, controls, i - 1, t[i] - t[i - 1]);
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
long double sumOfTerms(const SeriesView& series, ComputationState& state, const Controls& controls, Criterion criterion,
                       std::vector<double>* variances, std::vector<double>& forecasts, bool forecastsGiven) {
    long double S = 0;
    bool clean = false;
    {
        FpScope scope;
        S = plainSumOfTerms(series, state, controls, criterion, variances, forecasts, forecastsGiven);
        clean = !fpFaultRaised();
    }
    if (clean) return S;
    if (variances) variances->clear();   // the product asks for each variance itself
    // The terms one by one ask the queries, which read all of the states.
    if (forecastsGiven) completeStates(series, state, controls);
    return sumOfTermsOneByOne(series, state, controls, criterion);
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
[[gnu::noinline]] std::optional<long double> plainRunSum(const SeriesView& series, ComputationState& state) {
    engine::SimpleStart start = engine::startSimpleSmoothing(series, state);
    const double* y = series.values.data();
    long double S = 0;
    auto add = [&](int i, double F) { S += errorTerm<C>(y[i], static_cast<long double>(F)); };
    if (!engine::plainSmoothingSteps<true, KeepStates>(series, state, start, add)) return std::nullopt;
    return S;
}

std::optional<long double> sumInsidePlainRun(const SeriesView& series, ComputationState& state, const Controls& controls,
                                             Criterion criterion, bool keepStates) {
    const int n = state.obsCount;
    if (methodOfCode(state.methodCode) != Method::simpleSmoothing || !engine::isPlainSmoothing(state) ||
        transformationOf(controls) != Transformation::none ||
        criterion < minimalMse || criterion > minimalMape || n < 1 ||
        series.values.size() <= static_cast<std::size_t>(n) ||
        state.runCount >= std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    // The flags as the long way would find them.
    FpScope undo(FpScope::Start::asFound);
    state.runCount += 1;
    const std::optional<long double> S = withErrorCriterion(criterion, [&](auto c) {
        return keepStates ? plainRunSum<decltype(c)::value, true>(series, state)
                          : plainRunSum<decltype(c)::value, false>(series, state);
    });
    if (!S || fpFaultRaised()) {
        state.runCount -= 1;
        return std::nullopt;
    }
    undo.keepFlags();
    return S;
}

double evaluate(const SeriesView& series, ComputationState& state, const Controls& controls, double x, bool keepStates) {
    applySearchVariable(state, x);
    const int n = state.obsCount;
    // The list's index as it is: one outside the list (only a damaged
    // settings file gives one) sums nothing.
    const auto criterion = static_cast<Criterion>(controls.criterion);
    long double S = 0;
    if (const std::optional<long double> sum = sumInsidePlainRun(series, state, controls, criterion, keepStates)) {
        S = *sum;
    } else {
        // Kept between calls: a long series would otherwise map fresh pages every run.
        thread_local std::vector<double> forecasts, variances;
        const bool given = runGivingForecasts(series, state, controls, forecasts);
        checkFp();   // the engine run is not a recoverable unit

        variances.clear();
        if (criterion >= minimalMse && criterion <= maximalLikelihood)
            S = sumOfTerms(series, state, controls, criterion, &variances, forecasts, given);
        if (criterion == maximalLikelihood) {
            const double scale =
                geometricMeanOfVariances(series, state, controls, variances.empty() ? nullptr : &variances);
            checkFp();   // a failing variance in the product stops the command
            S *= scale;
        }
    }
    const double result = static_cast<double>(S / n);
    checkFp();
    state.criterionValue = result;
    return result;
}

/// Where the user asked for it, a trial whose run fails (a fault the frame
/// would report with the default message) counts as worse than any finite
/// criterion value, so that the search moves away from it; the flags are
/// left as the trial found them. A stop with a message of its own, or a lack
/// of memory, still stops the command.
double evaluateTrial(const SeriesView& series, ComputationState& state, const Controls& controls, double x, bool keepStates) {
    if (!controls.skipFailedTrials) return evaluate(series, state, controls, x, keepStates);
    {
        FpScope undo(FpScope::Start::asFound);
        try {
            const double value = evaluate(series, state, controls, x, keepStates);
            undo.keepFlags();
            return value;
        } catch (const FloatingPointFault&) {
        } catch (const ComputationFault&) {
        } catch (const std::out_of_range&) {
        }
    }
    state.criterionValue = std::numeric_limits<double>::infinity();
    return state.criterionValue;
}

}  // namespace

double criterium(ComputationState& state, const Controls& controls, double x) {
    return evaluateTrial(seriesOf(state), state, controls, x, true);
}

double criteriumValue(const SeriesView& series, ComputationState& state, const Controls& controls, double x) {
    return evaluateTrial(series, state, controls, x, false);
}

}  // namespace karvo
