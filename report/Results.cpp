/*
 * Builds the report of one computation as a document of tabbed lines. ResultsResults sets the font
 * and the number format, then calls the write functions in the order of the sections; each formats
 * its values through Numbers and appends them through ReportWriter. The one-step forecasts and
 * their errors come first because the later statistics are worked out from them, on a long series
 * by helper threads. The decimal separator is shared state and must be set before the first number
 * is formatted. A value that is not finite ends the report with an exception.
 */
#include "report/Results.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "core/CommandFrame.h"
#include "core/CommandWatch.h"
#include "core/FpGuard.h"
#include "core/Lists.h"
#include "core/MethodList.h"
#include "core/NumberText.h"
#include "core/ParallelParts.h"
#include "input/Transform.h"
#include "params/Likelihood.h"
#include "params/RecordFit.h"

namespace karvo {

namespace {

// Tab stops in points: method rows, the interval table, the long tables.
const std::vector<double> rowStops = {270, 320};
// Three stops for the three tabs of an interval row, which lead to the count, the percentage and
// the theoretical percentage.
const std::vector<double> intervalStops = {60, 110, 160};
const std::vector<double> tableStops = {30, 100, 180, 260, 340};

/// More future forecasts than this would exhaust memory long before the
/// report is shown; the command stops instead.
constexpr double maxFutureForecasts = 1e6;

/// How many future forecasts the horizon and the step ask for.
double futureCount(const ComputationState& state) {
    // A horizon of 10 with a step of 3 gives 3 rows, at 3, 6 and 9. The result stays a double so
    // that a huge quotient can be compared with the limit before anything casts it to an integer.
    return std::floor(state.horizon / state.forecastStep);
}

/// A value that is not finite never reaches the report: it stops the command
/// like the fault that made it.
double finite(double x) {
    if (!std::isfinite(x)) throw FloatingPointFault();
    return x;
}

/// The number formats of the report, all with the current decimalSeparator.
struct Numbers {
    // Used by general() alone; the other formats have a fixed number of decimals. ResultsResults
    // keeps it from 2 to 14.
    int digits;

    std::string general(double x) const { return formatGeneral(finite(x), digits, decimalSeparator); }
    std::string f6(double x) const { return fixed6(finite(x), decimalSeparator); }
    std::string f4(double x) const { return fixed4(finite(x), decimalSeparator); }
    std::string f2(double x) const { return fixed2(finite(x), decimalSeparator); }
    std::string f1(double x) const { return fixed1(finite(x), decimalSeparator); }
    // Static because it needs neither digits nor separator, so writeMethodRows can use it without
    // a Numbers object.
    static std::string integer(long long x) { return formatInteger(x); }
};

/// Appends the lines of the report to the document. Each line is one
/// paragraph with the tab stops current when it is appended.
class ReportWriter {
public:
    // The document is held by reference and its font size and colour are read again for each line,
    // so they must be set before the first line is written.
    ReportWriter(ReportDocument& document, const Controls& controls)
        : document_(document), formatting_(controls.useformating) {}

    // Affects only the lines that follow, since each paragraph takes its own copy of the stops.
    void setTabStops(const std::vector<double>& stops) { stops_ = stops; }

    /// A plain line: no attribute changes.
    void line(std::string text) { append(std::move(text), false, document_.fontSize); }

    // The paragraph still gets one run, with empty text, so it carries a font size and shows as a
    // blank line.
    void empty() { line({}); }

    /// addHeading: bold or regular at the font size times factor when
    /// formatting is on, a plain line otherwise.
    void heading(std::string text, bool bold, double factor) {
        // Bold and factor are dropped here, but the line is still written, so a heading used as a
        // spacer becomes an ordinary blank line.
        if (!formatting_) return line(std::move(text));
        // At font size 10 a factor of 1.1 gives 11 points and 0.5 gives 5. The lower bound of 1
        // keeps a small font from rounding to nothing.
        int size = static_cast<int>(std::lround(document_.fontSize * factor));
        append(std::move(text), bold, std::max(size, 1));
    }

private:
    void append(std::string text, bool bold, int pointSize) {
        // The values of this line were computed just now: a fault among them
        // stops the report before the line is written.
        checkFp();
        ReportParagraph paragraph;
        paragraph.runs.push_back(TextRun{std::move(text), bold, false, pointSize, document_.fontColor});
        paragraph.tabStops = stops_;
        document_.paragraphs.push_back(std::move(paragraph));
        // Checked again so that a fault raised while the paragraph was stored shows here and not
        // at the next line.
        checkFp();
    }

    ReportDocument& document_;
    bool formatting_;
    std::vector<double> stops_ = rowStops;
};

std::string text(std::string_view view) { return std::string(view); }

// Every row is a label, a tab and a value. Settings that were typed are repeated as typed, while
// optimized constants and the counts come from the state.
void writeMethodRows(ReportWriter& out, const ComputationState& state, const Controls& controls) {
    // The traits decide which rows appear, so a setting that the method does not use is left out
    // even if the controls hold a value for it.
    const MethodTraits& method = traitsOfCode(state.methodCode);
    out.heading("Method specification", true, 1.1);
    out.line("Method\t" + text(itemText(methodItems, controls.method)));
    if (method.seasons) {
        out.line("Period length\t" + controls.periodt);
        std::string kind = controls.UseMult ? "  (multiplicative)" : "  (additive)";
        if (controls.UseHarm)
            out.line("Seasonality model\t" + Numbers::integer(controls.HarmNum) + " full harmonics" +
                     kind);
        else
            out.line("Seasonality model\tSeasonal indeces" + kind);
    }
    out.line("Transformation used\t" + text(itemText(transformationItems, controls.transformation)));
    out.line("Alpha smoothing constant\t" + constantText(state, controls, Constant::alpha));
    if (method.gamma)
        out.line("Gamma smoothing constant\t" + constantText(state, controls, Constant::gamma));
    // Damping and delta share the third constant. constantText picks the typed text that belongs
    // to it by damptEnabled.
    if (method.damping) out.line("Damping constant\t" + constantText(state, controls, Constant::third));
    if (method.delta)
        out.line("Delta smoothing constant\t" + constantText(state, controls, Constant::third));
    if (controls.criterionEnabled)
        out.line("Optimized criterion\t" + text(itemText(criterionItems, controls.criterion)) + "  (" +
                 Numbers::integer(state.runCount) + " runs)");
    // With all observations in use the number comes from the state, because initcount then does
    // not say how many there were.
    if (controls.UseAll)
        out.line("Number of observations used for initialization\t" + Numbers::integer(state.obsCount) +
                 "  (all available)");
    else
        out.line("Number of observations used for initialization\t" + controls.initcount);
}

void writeDataCharacteristics(ReportWriter& out, const ComputationState& state, const Numbers& num) {
    out.heading("Data characteristics", true, 1.1);
    out.line("Number of observations\t" + Numbers::integer(state.obsCount));
    out.line("Average time spacing\t" + num.general(state.meanSpacing));
    out.line("Mean\t" + num.general(state.valueMean));
    out.line("Variance\t" + num.general(state.valueVariance));
    // A constant series may leave a variance a rounding error below 0.
    out.line("Standard deviation\t" + num.general(std::sqrt(std::max(state.valueVariance, 0.0))));
}

// Returns the one-step forecasts because the errors, most later statistics and the history table
// are worked out from them, and computing them once is enough.
OneStepForecasts writeAccuracy(ReportWriter& out, ComputationState& state, const Controls& controls,
                               const Numbers& num) {
    out.heading("Forecasting accuracy", true, 1.1);
    OneStepForecasts forecasts = oneStepForecasts(state, controls);
    Accuracy accuracy = forecastingAccuracy(state, forecasts);
    out.line("Mean square error (MSE)\t" + num.general(accuracy.mse));
    out.line("Root mean square error (RMSE)\t" + num.general(accuracy.rmse));
    out.line("Mean absolute error (MAE)\t" + num.general(accuracy.mae));
    // Without a MAPE the row is left out altogether, rather than shown as undefined.
    if (accuracy.mape) {
        state.mae = *accuracy.mape;
        out.line("Mean absolute percentage error (MAPE)\t" + num.f4(*accuracy.mape) + " %");
    }
    return forecasts;
}

void writeModelSelection(ReportWriter& out, const Numbers& num,
                         Ahead<std::optional<InformationCriteria>>& criteria) {
    out.heading("Model selection", true, 1.1);
    // Taken after the heading, so the heading is written first even if the result is not ready
    // yet. An empty result leaves one line in the section.
    const std::optional<InformationCriteria> ic = criteria.get();
    if (!ic) {
        out.line("Log-likelihood\tnot defined");
        return;
    }
    out.line("Log-likelihood\t" + num.general(ic->logLikelihood) + "  (" +
             Numbers::integer(ic->parameters) + (ic->parameters == 1 ? " parameter)" : " parameters)"));
    out.line("Akaike information criterion (AIC)\t" + num.general(ic->aic));
    // The corrected AIC can be missing while the other criteria exist, so it has a test of its
    // own.
    out.line("Corrected AIC (AICc)\t" +
             (ic->aicc ? num.general(*ic->aicc) : std::string("not defined")));
    out.line("Bayesian information criterion (BIC)\t" + num.general(ic->bic));
}

void writeEfficiency(ReportWriter& out, const Numbers& num, Ahead<Efficiency>& efficiency) {
    out.heading("Forecasting efficiency", true, 1.1);
    const Efficiency r2 = efficiency.get();
    out.line("R-Squared against constant mean model\t" + num.f6(r2.againstMean));
    out.line("R-Squared against random walk model\t" + num.f6(r2.againstRandomWalk));
    out.line("R-Squared against global linear regression\t" + num.f6(r2.againstRegression));
    out.line("R-Squared against 2-point linear extrapolation\t" + num.f6(r2.againstExtrapolation));
}

void writeAdequacy(ReportWriter& out, const ComputationState& state, const Numbers& num,
                   Ahead<Adequacy>& adequacy) {
    out.heading("Method adequacy", true, 1.1);
    // Must come before the lines below: the adequacy test writes the record's mean error and may
    // still be running on its helper thread until get() returns.
    const Adequacy a = adequacy.get();
    out.line("Mean normalized forecasting error\t" + num.general(state.meanNormError));
    out.line("Mean square normalized forecasting error\t" + num.general(state.meanSqNormError));
    // The marks bring their own tab, which puts them at the second stop of the row; without marks
    // the row ends after the p-value.
    out.line("Forecasts unbiasedness test p-value\t" + num.f6(a.unbiasednessPValue) +
             significanceMarks(a.unbiasednessPValue));
    out.line("Autocorrelation of normalized forecasting errors\t" + num.f6(a.autocorrelation));
    out.line("Forecasting errors uncorrelation test p-value\t" + num.f6(a.uncorrelationPValue) +
             significanceMarks(a.uncorrelationPValue));
}

/// The normality statistics, or nothing when the errors cannot be tested.
std::optional<Normality> normalityOf(const ComputationState& state, double meanError) {
    // The mean of the errors is given: methodAdequacy may be writing the record's meanwhile.
    if (!normalityTestable(state, meanError)) return std::nullopt;
    // Reached only for errors that passed the test above, so normalityStatistics never sees a
    // series it cannot handle.
    return normalityStatistics(state, meanError);
}

void writeNormality(ReportWriter& out, const Numbers& num, Ahead<std::optional<Normality>>& normality) {
    out.heading("Forecasting errors normality check", true, 1.1);
    const std::optional<Normality> tested = normality.get();
    if (!tested) {
        out.line("Must be at least 9 observations for normality tests");
        return;
    }
    const Normality& s = *tested;
    // The statistics carry z values; the two-part rows below need p-values, both for the number
    // shown and for the marks.
    double kurtosisP = normalPValue(s.kurtosisZ);
    double skewnessP = normalPValue(s.skewnessZ);
    out.line("Kurtosis of normalized forecasting errors\t" + num.f6(s.kurtosis));
    out.line("Kurtosis normality test p-value\t" + num.f6(kurtosisP) + significanceMarks(kurtosisP));
    out.line("Skewness of normalized forecasting errors\t" + num.f6(s.skewness));
    out.line("Skewness normality test p-value\t" + num.f6(skewnessP) + significanceMarks(skewnessP));
}

/// The confidence level in percent: the first two characters of its list text.
int confidencePercent(std::string_view level) {
    // A text that begins with "95" gives 95. A text without a leading number, such as "none",
    // would fail the require below, so the caller must have ruled it out.
    auto percent = parseWholeNumber(level.substr(0, 2));
    require(percent.has_value());
    return *percent;
}

void writeIntervals(ReportWriter& out, const ComputationState& state, const Numbers& num,
                    std::string_view level, Ahead<IntervalPerformance>& performance) {
    // These stops stay in force after the section, so the caller sets the next ones before the
    // long tables.
    out.setTabStops(intervalStops);
    // An empty heading is a spacer whose height is the factor times the font size: two lines'
    // worth here, half a line before the column titles.
    out.heading({}, false, 2);
    out.heading("Prediction intervals performance", true, 1.1);
    out.heading({}, false, 0.5);
    out.heading("\tcount\t%\ttheor. %", true, 1);
    // A double, so that the percentages below are not cut down by integer division.
    const double n = state.obsCount;
    const double inside = confidencePercent(level);
    // Half of what the interval leaves out, for each side: a level of 95 gives 50 - 47.5 = 2.5
    // percent above and as much under.
    const double outside = 50 - inside / 2;
    const IntervalPerformance p = performance.get();
    // Sets the observed share beside the expected one: 190 of 200 observations inside a 95 percent
    // interval show 95.00 against 95.0.
    auto row = [&](const char* label, std::int64_t count, double theoretical) {
        out.line(label + Numbers::integer(count) + "\t" + num.f2(100 * count / n) + "\t" +
                 num.f1(theoretical));
    };
    row("Above\t", p.above, outside);
    row("Inside\t", p.inside, inside);
    row("Under\t", p.under, outside);
}

void writeHistory(ReportWriter& out, const ComputationState& state, const Controls& controls,
                  const Numbers& num, const OneStepForecasts& forecasts) {
    out.heading({}, false, 2);
    out.heading("Historical forecasts and smoothed values", true, 1.1);
    out.heading({}, false, 0.5);
    out.heading("\ttime\tactual\tsmoothed\tforecast", true, 1);
    const int n = state.obsCount;
    const SeriesView series = seriesOf(state);
    const FitParameters params = fitParametersOf(state, controls);
    // The arrays are read from index 1 to n, so the row number is also the index.
    for (int i = 1; i <= n; ++i) {
        // Progress is reported at rows 4096, 8192 and so on, often enough for a long table without
        // a call for each row. Without a watch nothing is reported.
        if (state.watch && i % 4096 == 0) state.watch->rowsWritten(i);
        // The smoothed value is on the scale of the transformation and is turned back before
        // printing, to stand beside the actual value.
        double smoothed = InvTrans(controls, SmoothVal(series, params, state, i));
        std::string row;
        // Room for a usual row up front, so the appends below seldom have to grow the string.
        row.reserve(80);
        row += Numbers::integer(i);
        // The order must match the column titles above: time, actual, smoothed, forecast.
        for (double x : {state.times[i], state.values[i], smoothed, forecasts.backTransformed()[i]}) {
            row += '\t';
            row += num.general(x);
        }
        out.line(std::move(row));
    }
}

void writeFuture(ReportWriter& out, const ComputationState& state, const Controls& controls,
                 const Numbers& num, std::string_view level, bool withIntervals) {
    out.heading({}, false, 2);
    if (withIntervals)
        out.heading("Future forecasts and " + text(level) + " prediction intervals", true, 1.1);
    else
        out.heading("Future forecasts", true, 1.1);
    out.heading({}, false, 0.5);
    out.heading(withIntervals ? "\ttime\tlower\tforecast\tupper" : "\ttime\tforecast", true, 1);

    // The caller has already held this to maxFutureForecasts, so the cast in the loop stays in
    // range.
    const double count = futureCount(state);
    const int n = state.obsCount;
    const double last = state.times[n];
    for (long long k = 1; k <= static_cast<long long>(count); ++k) {
        // Multiplied out from k for each row instead of summed up, so rounding errors do not build
        // up over a long horizon.
        const double h = k * state.forecastStep;
        const double f = forecast(state, controls, n, h);
        // Numbering and times go on from the last observation: after 120 observations the first
        // forecast is row 121, one step beyond the last time.
        std::string row = Numbers::integer(n + k) + "\t" + num.general(last + h) + "\t";
        if (withIntervals) {
            // The half width belongs to the transformed scale, so it is added and subtracted
            // before the inverse transformation. With a curved transformation the printed bounds
            // are therefore not equally far from the forecast.
            const double w = intervalHalfWidth(state, controls, state.intervalQuantile, h);
            row += num.general(InvTrans(controls, f - w)) + "\t" + num.general(InvTrans(controls, f)) +
                   "\t" + num.general(InvTrans(controls, f + w));
        } else {
            row += num.general(InvTrans(controls, f));
        }
        out.line(std::move(row));
    }
}

}  // namespace

// Works on p in whole percent, rounded down: 0.009 gives 0 and three marks, 0.049 gives 4 and two,
// 0.07 gives 7 and one, and 0.2 gives 20 and none. The text starts with a tab so it can follow a
// number directly.
std::string significanceMarks(double p) {
    const double k = std::floor(100 * p);
    if (k == 0) return "\t! ! !";
    if (k >= 1 && k <= 4) return "\t! !";
    if (k >= 5 && k <= 9) return "\t!";
    return {};
}

// An optimized constant is printed from the state with six decimals; a fixed one is printed as the
// text that was typed, with no parsing or rounding in between.
std::string constantText(const ComputationState& state, const Controls& controls, Constant which) {
    bool optimized = false;
    double value = 0;
    // Points into the controls, which outlive the call, so no text is copied until the return.
    const std::string* typed = nullptr;
    switch (which) {
    case Constant::alpha:
        optimized = state.optimizeAlpha, value = state.alpha, typed = &controls.alfat;
        break;
    case Constant::gamma:
        optimized = state.optimizeGamma, value = state.gamma, typed = &controls.gamat;
        break;
    case Constant::third:
        // One value in the state serves both damping and delta; only the typed text differs.
        optimized = state.optimizeDelta, value = state.delta;
        typed = controls.damptEnabled ? &controls.dampt : &controls.deltat;
        break;
    }
    if (optimized) return fixed6(finite(value), decimalSeparator) + "\t (optimized)";
    return *typed + "\t (fixed)";
}

void ResultsResults(ComputationState& state, const Controls& controls, ReportDocument& document,
                    const std::string& generatedAt) {
    // Comes first because Numbers and constantText both read this variable when they format, not
    // when they are set up.
    decimalSeparator = separatorOf(controls.ResultsDecSep);
    document.fontName = controls.resultsFontName;
    // At least 1, since heading sizes are worked out by multiplying this.
    document.fontSize = std::max(controls.resultsFontSize, 1);
    document.fontColor = controls.resultsFontColor;
    // A document that is passed in again then holds this report alone.
    document.paragraphs.clear();

    // The digits of the state are brought into range once here, so no section has to check them.
    const Numbers num{std::clamp(static_cast<int>(state.resultDigits), 2, 14)};
    // The text "none" turns off both the interval section and the bounds in the table of future
    // forecasts.
    const std::string_view level = itemText(confidenceItems, controls.percents);
    const bool withIntervals = level != "none";

    ReportWriter out(document, controls);
    out.heading("FORECASTING AND SMOOTHING RESULTS", true, 1.4);
    out.line("Generated by KARVO, " + generatedAt);
    out.empty();
    writeMethodRows(out, state, controls);
    out.empty();
    writeDataCharacteristics(out, state, num);
    out.empty();
    const OneStepForecasts forecasts = writeAccuracy(out, state, controls, num);
    // Needs the forecasts of the accuracy section, so it can only follow it; its variances and
    // mean feed the statistics below.
    const NormErrors errors = computeNormErrors(state, controls, forecasts);
    // The statistics below read the series, the forecasts, the errors and
    // the sums written so far, none of which the report changes from here
    // on: on a long series each is worked out on a helper thread while the
    // lines before its own are written.
    const bool ahead = state.obsCount >= partedSteps;
    // The functions hold forecasts and errors by reference. Those are declared earlier, so they
    // are destroyed after the Ahead objects that use them.
    Ahead<std::optional<InformationCriteria>> criteria(ahead, [&] {
        return informationCriteria(state, controls, forecasts.transformed, errors.variances);
    });
    Ahead<Efficiency> efficiency(ahead,
                                 [&] { return forecastingEfficiency(state, controls, forecasts); });
    Ahead<std::optional<Normality>> normality(ahead, [&] { return normalityOf(state, errors.mean); });
    // Without intervals nothing asks for this result, so no helper is started for it.
    Ahead<IntervalPerformance> performance(ahead && withIntervals,
                                           [&] { return intervalPerformance(state); });
    // The adequacy test writes the record's mean error, which no other reads.
    Ahead<Adequacy> adequacy(ahead, [&] { return methodAdequacy(state, errors.mean); });
    out.empty();
    writeModelSelection(out, num, criteria);
    out.empty();
    writeEfficiency(out, num, efficiency);
    out.empty();
    writeAdequacy(out, state, num, adequacy);
    out.empty();
    writeNormality(out, num, normality);
    if (withIntervals) writeIntervals(out, state, num, level, performance);
    // Set whether or not the interval section ran, since both long tables below need these stops.
    out.setTabStops(tableStops);
    if (controls.writes) writeHistory(out, state, controls, num, forecasts);
    // A horizon shorter than one step would give no rows, so the title is left out too. The limit
    // is tested in negated form because a NaN count, as from 0 divided by 0, fails every
    // comparison and so is stopped as well.
    if (state.horizon >= state.forecastStep) {
        // The limit is the program's own, so its stop says what it is.
        if (!(futureCount(state) <= maxFutureForecasts))
            error(state, "Forecasting horizon gives more than 1000000 rows");
        writeFuture(out, state, controls, num, level, withIntervals);
    }
}

}  // namespace karvo
