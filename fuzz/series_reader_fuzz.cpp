// The series reader: any bytes as the data text, with either data separator
// and any method, criterion and transformation. A small model of the text
// format says what readdata must give: the same series or the same message;
// a stop with the default message only where a statistic leaves the range
// of a double.

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/CommandFrame.h"
#include "core/MethodList.h"
#include "core/NumberText.h"
#include "fuzz/FuzzSupport.h"
#include "input/SeriesReader.h"

using namespace karvo;
using karvo::fuzz::defect;

namespace {

// Keeps the message boxes in order, so the check can ask for exactly one with the right text.
struct Host : CommandHost {
    std::vector<std::string> plain;
    void showPlainMessage(const std::string& text) override { plain.push_back(text); }
    double now() override { return 0; }
};

/// What the reader must produce, by the model.
struct Expected {
    std::string message;  // empty: the series is read
    std::string plain;    // the order message box, if any
    // Element 0 is a filler, so observations sit at 1 to n as in the reader's arrays, and n is
    // size() - 1.
    std::vector<double> times{0}, values{0};
    bool statisticOverflows = false;  // a statistic cannot be held in a double
};

// Tabs and carriage returns go as well, so "\t5\r" becomes "5", a line without a time. The cast
// keeps bytes from 128 up from looking negative, and so being trimmed, where char is signed.
std::string_view trimControls(std::string_view line) {
    while (!line.empty() && static_cast<unsigned char>(line.front()) <= 32) line.remove_prefix(1);
    while (!line.empty() && static_cast<unsigned char>(line.back()) <= 32) line.remove_suffix(1);
    return line;
}

// The negated <= also catches a NaN, which infinity minus infinity would give.
bool beyondDouble(long double x) { return !(std::fabs(x) <= static_cast<long double>(DBL_MAX)); }

// The order of the checks is part of the model, since only the first fault is reported: lines from
// the top, value before time before order, then the count, then the rules for criterion,
// transformation and seasonality.
Expected model(std::string_view text, char separator, const Controls& c, std::uint8_t methodCode) {
    Expected e;
    double running = 0;
    std::size_t n = 0;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        // npos + 1 wraps to 0, so a last line without a newline needs its own case or the loop
        // would never end.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        std::string line;
        // Blanks inside the line go too, so "1 000" reads as 1000, but an inner tab stays to part
        // time and value.
        for (char ch : trimControls(raw))
            if (ch != ' ') line += ch;
        if (line.empty() || line[0] == '/') continue;
        if (line[0] == ';') break;
        // Stands for a skipped time: the lines "5", "*", "7" give times 1 and 3, with n at 2.
        if (line[0] == '*') {
            running = running + 1;
            continue;
        }
        std::size_t tab = line.find('\t');
        std::string timeText = tab == std::string::npos ? "" : line.substr(0, tab);
        std::string valueText = tab == std::string::npos ? line : line.substr(tab + 1);
        ++n;
        auto value = parseReal(valueText, separator);
        if (!value) {
            e.message = "\"" + valueText + "\" is not a valid observation value";
            return e;
        }
        double time = running + 1;
        if (!timeText.empty()) {
            auto parsed = parseReal(timeText, separator);
            if (!parsed) {
                e.message = "\"" + timeText + "\" is not a valid time value";
                return e;
            }
            time = *parsed;
        }
        // A given time also becomes the base for the lines after it: "10\t5" and then "6" give
        // times 10 and 11.
        running = time;
        // Equal times are refused too. The first observation is let through, as the filler 0
        // before it would rule out a negative time.
        if (n >= 2 && !(time > e.times.back())) {
            e.plain = formatShort(time, separator) + "  " + formatShort(e.times.back(), separator);
            e.message = "Times must form an increasing sequence";
            return e;
        }
        e.times.push_back(time);
        e.values.push_back(*value);
    }
    if (n < 2) {
        e.message = "Number of observations must be at least 2";
        return e;
    }
    double minimum = e.values[1], maximum = e.values[1];
    for (std::size_t i = 1; i <= n; ++i)
        minimum = std::min(minimum, e.values[i]), maximum = std::max(maximum, e.values[i]);
    bool allPositive = minimum > 0;
    // A chain, so one message at most: with criterion 2 enabled and transformation 3, a value of 0
    // gives the MAPE text and not the (0, 1) one.
    if (c.criterionEnabled && c.criterion == 2 && !allPositive)
        e.message = "Observations must be positive when using MAPE as criterion";
    else if ((c.transformation == 3 || c.transformation == 4) && (maximum >= 1 || !allPositive))
        e.message = "Observations must be from (0, 1) when using this type of transformation";
    else if ((c.transformation == 1 || c.transformation == 2) && !allPositive)
        e.message = "Observations must be positive when using this type of transformation";
    else if (traitsOfCode(methodCode).seasons && c.transformation != 0 && c.UseMult)
        e.message = "Multiplicative seasonality can not be used together with transformation";
    else if (traitsOfCode(methodCode).seasons && !allPositive && c.UseMult)
        e.message = "Observations must be positive when using multiplicative seasonality";
    if (!e.message.empty()) return e;

    // Where long double is wider than double, sums past the double range stay finite and can be
    // judged at the end: 1e200 squared is 1e400, beyond DBL_MAX.
    long double sum = 0, squares = 0;
    for (std::size_t i = 1; i <= n; ++i)
        sum += e.values[i], squares += (long double)e.values[i] * e.values[i];
    long double mean = sum / n;
    // The differences between neighbours add up to last minus first, so no loop is needed. n is at
    // least 2 here, which keeps n - 1 above zero.
    long double increment = ((long double)e.values[n] - e.values[1]) / (n - 1);
    long double incrementSquares = 0;
    for (std::size_t i = 1; i < n; ++i) {
        long double d = (long double)e.values[i + 1] - e.values[i] - (long double)(double)increment;
        incrementSquares += d * d;
    }
    long double spacing = ((long double)e.times[n] - e.times[1]) / (n - 1);
    // This flag only permits a stop; a reader that finishes all the same is checked like any
    // other. The raw sums count as well as the statistics, since a sum can overflow before it is
    // divided.
    e.statisticOverflows = beyondDouble(squares / n - mean * mean) || beyondDouble(increment) ||
                           beyondDouble(incrementSquares / (n - 1)) || beyondDouble(spacing) ||
                           beyondDouble(e.times[1] - (long double)(double)spacing) ||
                           beyondDouble(squares) || beyondDouble(incrementSquares);
    return e;
}

std::size_t lengthFor(bool used, std::size_t n) { return used ? n + 1 : 0; }

void checkSeries(const ComputationState& s, const Expected& e, std::uint8_t code) {
    std::size_t n = e.times.size() - 1;
    if (s.obsCount != static_cast<std::int32_t>(n)) defect("obsCount", std::to_string(s.obsCount));
    if (s.times.size() != n + 1 || s.values.size() != n + 1 || s.transValues.size() != n + 1 ||
        s.normErrors.size() != n + 1 || s.levels.size() != n + 1)
        defect("series arrays must hold n + 1 elements");
    // Exact equality is right, since the model reads the same text with the same parseReal().
    for (std::size_t i = 1; i <= n; ++i) {
        if (s.times[i] != e.times[i]) defect("times differ from the text", formatShort(s.times[i], '.'));
        if (s.values[i] != e.values[i])
            defect("values differ from the text", formatShort(s.values[i], '.'));
        if (!std::isfinite(s.transValues[i])) defect("a transformed value is not finite");
    }
    if (s.values[0] != 0 || s.normErrors[0] != 0) defect("index 0 of values and normErrors must be 0");
    // The order is required only when the spacing is large enough to survive the subtraction; at
    // time 1e16 the cut-off is a spacing of 10.
    if (!(s.times[0] < s.times[1]) && s.meanSpacing > std::fabs(s.times[1]) * 1e-15)
        defect("times[0] must lie one spacing before the first observation");
    for (double x :
         {s.valueMean, s.valueVariance, s.meanIncrement, s.incrementVariance, s.meanSpacing, s.times[0]})
        if (!std::isfinite(x)) defect("a series statistic is not finite");
    // An array the method does not use must be empty: with code 1, arimaVariances has n + 1
    // elements, while trends, both weight arrays and quadTerms have none.
    bool trends = code != 1, weights = code == 0 || code == 2 || code == 3 || code == 4;
    if (s.trends.size() != lengthFor(trends, n) || s.levelWeights.size() != lengthFor(weights, n) ||
        s.trendWeights.size() != lengthFor(weights, n) ||
        s.arimaVariances.size() != lengthFor(code == 1, n) ||
        s.quadTerms.size() != lengthFor(code == 6 || code == 8, n))
        defect("engine arrays sized wrongly for method code", std::to_string(code));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    Controls c;
    c.DataDecSep = in.ConsumeBool() ? 1 : 0;
    c.criterionEnabled = in.ConsumeBool();
    c.criterion = in.ConsumeIntegralInRange<int>(0, 3);
    c.transformation = in.ConsumeIntegralInRange<int>(0, 4);
    c.UseMult = in.ConsumeBool();
    std::uint8_t code = in.ConsumeIntegralInRange<std::uint8_t>(0, 8);
    std::string text = in.ConsumeRemainingBytesAsString();
    const char separator = c.DataDecSep == 1 ? ',' : '.';

    ComputationState state;
    state.methodCode = code;
    Host host;
    // False means that readdata stopped, with the reason in errorText.
    bool read = runCommandFrame(state, host, [&] { readdata(state, c, text, host); });
    Expected e = model(text, separator, c, code);

    // A text the model refuses is settled in this block, so below it the series is valid and a
    // stop needs another reason.
    if (!e.message.empty()) {
        if (read) defect("readdata accepted a text the model refuses", e.message);
        if (state.errorText != e.message)
            defect("readdata gave another message", state.errorText + " / " + e.message);
        if (!e.plain.empty() && (host.plain.size() != 1 || host.plain[0] != e.plain))
            defect("the order message box", host.plain.empty() ? "(none)" : host.plain[0]);
        return 0;
    }
    if (!host.plain.empty()) defect("a message box without an order fault", host.plain[0]);
    if (!read) {
        if (state.errorText != defaultStopMessage)
            defect("readdata refused a valid text", state.errorText);
        if (!e.statisticOverflows) defect("readdata stopped on a series whose statistics fit a double");
        return 0;
    }
    checkSeries(state, e, code);
    return 0;
}
