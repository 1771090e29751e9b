#include "input/SeriesReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <utility>

#include <sys/mman.h>

#include "core/Cores.h"
#include "core/FpGuard.h"
#include "core/Lists.h"
#include "core/MethodList.h"
#include "core/NumberText.h"
#include "core/ParallelParts.h"
#include "core/TextScan.h"
#include "core/WorkerPool.h"
#include "input/PlainLines.h"
#include "input/Transform.h"

namespace karvo {

namespace {

bool isControl(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view trimControls(std::string_view line) {
    std::size_t first = 0;
    while (first < line.size() && isControl(line[first])) ++first;
    std::size_t last = line.size();
    while (last > first && isControl(line[last - 1])) --last;
    return line.substr(first, last - first);
}

/// The line without its inner blanks. Lines without blanks are returned as
/// they are; the others are copied into `buffer`, which is reused so a long
/// series costs no allocation per line.
std::string_view removeBlanks(std::string_view line, std::string& buffer) {
    if (line.find(' ') == std::string_view::npos) return line;
    buffer.clear();
    for (char c : line)
        if (c != ' ') buffer += c;
    return buffer;
}

std::string quoted(std::string_view text, const char* rest) {
    std::string message;
    message.reserve(text.size() + 40);
    message += '"';
    message += text;
    message += rest;
    return message;
}

/// Two times out of order: both shown, then the stop.
[[noreturn]] void stopUnordered(ComputationState& state, double time, double before, char separator,
                                Notifier& notifier) {
    notifier.showPlainMessage(formatShort(time, separator) + "  " + formatShort(before, separator));
    error(state, "Times must form an increasing sequence");
}

/// Reads the observation lines from `start` on into times[n + 1..] and
/// values[n + 1..] (both with room for every line of the text and holding
/// the zero at 0) and returns the new n. The lines before `start` gave the
/// first n observations and were plain or skipped.
std::int32_t readLinesFrom(ComputationState& state, std::string_view text, std::size_t start,
                           std::int32_t n, char separator, Notifier& notifier) {
    std::vector<double>& t = state.times;
    std::vector<double>& y = state.values;
    std::string buffer;
    bool timed = false;
    double runningTime = n > 0 ? t[n] : 0;
    for (bool more = start <= text.size(); more;) {
        if (double time = std::numeric_limits<double>::quiet_NaN(), value = 0;
            std::size_t next = readQuickLine(text, start, text.size(), separator, time, value)) {
            start = next;
            more = next <= text.size();
            ++n;
            y.push_back(value);
            t.push_back(std::isnan(time) ? runningTime + 1 : time);
            runningTime = t[n];
            if (n >= 2 && !(t[n] > t[n - 1])) stopUnordered(state, t[n], t[n - 1], separator, notifier);
            continue;
        }
        std::size_t end = text.find('\n', start);
        more = end != std::string_view::npos;
        std::string_view line = text.substr(start, more ? end - start : std::string_view::npos);
        start = end + 1;

        if (double time, value; readPlainLine(line, separator, time, value, timed)) {
            ++n;
            y.push_back(value);
            t.push_back(timed ? time : runningTime + 1);
            runningTime = t[n];
            if (n >= 2 && !(t[n] > t[n - 1])) stopUnordered(state, t[n], t[n - 1], separator, notifier);
            continue;
        }

        line = removeBlanks(trimControls(line), buffer);
        if (line.empty() || line.front() == '/') continue;
        if (line.front() == ';') break;
        if (line.front() == '*') {
            runningTime += 1;
            continue;
        }

        // Time before the first tab, value after it (the whole line without a tab).
        std::size_t tab = line.find('\t');
        std::string_view timeText =
            tab == std::string_view::npos ? std::string_view{} : line.substr(0, tab);
        std::string_view valueText = tab == std::string_view::npos ? line : line.substr(tab + 1);

        ++n;
        auto value = parseReal(valueText, separator);
        if (!value) error(state, quoted(valueText, "\" is not a valid observation value"));
        y.push_back(*value);

        if (timeText.empty()) {
            t.push_back(runningTime + 1);
        } else {
            auto time = parseReal(timeText, separator);
            if (!time) error(state, quoted(timeText, "\" is not a valid time value"));
            t.push_back(*time);
        }
        runningTime = t[n];

        if (n >= 2 && !(t[n] > t[n - 1])) stopUnordered(state, t[n], t[n - 1], separator, notifier);
    }
    return n;
}

/// Below this many bytes a text is read on one thread.
constexpr std::size_t piecedBytes = std::size_t{1} << 22;

/// The pieces a long text is read in, several for each thread so that
/// helpers that join late share the rest; none for a short text or on one
/// core. Their room is taken here, before any helper touches memory: a heap
/// that grows while pages are being faulted in waits for the faults.
std::vector<PlainPiece> piecesOf(std::string_view text) {
    const int readers = helperThreads() + 1;
    if (text.size() < piecedBytes || readers < 2) return {};
    return cutPlainPieces(text, 4 * readers);
}

/// readLinesFrom the start, the plain lines of a long text read in pieces
/// side by side. The pieces are taken in order: each observation's time
/// (one after the last where the line has none) and order are settled here,
/// and at a piece's first line that is not plain, or at a piece whose times
/// fall out of order, the general way reads on from there to the end, so
/// every stop and message is the one of reading line by line.
std::int32_t readLines(ComputationState& state, std::string_view text, char separator,
                       std::vector<PlainPiece>& pieces, Notifier& notifier) {
    if (pieces.empty()) return readLinesFrom(state, text, 0, 0, separator, notifier);
    readPlainPieces(text, separator, pieces);
    std::vector<double>& t = state.times;
    std::vector<double>& y = state.values;
    std::int32_t n = 0;
    for (PlainPiece& piece : pieces) {
        double last = n > 0 ? t[n] : 0;
        for (double& time : piece.times) {
            if (std::isnan(time)) time = last + 1;
            if (&time != piece.times.data() || n > 0)
                if (!(time > last))
                    return readLinesFrom(state, text, piece.begin, n, separator, notifier);
            last = time;
        }
        t.insert(t.end(), piece.times.begin(), piece.times.end());
        y.insert(y.end(), piece.values.begin(), piece.values.end());
        n += static_cast<std::int32_t>(piece.values.size());
        if (piece.stop < piece.end)
            return readLinesFrom(state, text, piece.stop, n, separator, notifier);
    }
    return n;
}

void checkAgainstMethod(ComputationState& state, const Controls& controls, double maxValue) {
    using enum Transformation;
    const Transformation transformation = transformationOf(controls);
    const bool seasonal = traitsOfCode(state.methodCode).seasons;
    if (controls.criterionEnabled && controls.criterion == static_cast<int>(Criterion::minimalMape) &&
        !state.allPositive)
        error(state, "Observations must be positive when using MAPE as criterion");
    if ((transformation == inverseLogistic || transformation == inverseGompertz) &&
        (maxValue >= 1 || !state.allPositive))
        error(state, "Observations must be from (0, 1) when using this type of transformation");
    if ((transformation == logarithmic || transformation == squareRoot) && !state.allPositive)
        error(state, "Observations must be positive when using this type of transformation");
    if (seasonal && transformation != none && controls.UseMult)
        error(state, "Multiplicative seasonality can not be used together with transformation");
    if (seasonal && !state.allPositive && controls.UseMult)
        error(state, "Observations must be positive when using multiplicative seasonality");
}

/// Mean, variance, increments and spacing, summed in extended precision:
/// the sums of the values and their squares in one pass, the increments'
/// in another, each in its own order. On a long series the passes run side
/// by side with the search for the extremes and the copy of the values,
/// which `beside` names.
void computeStatistics(ComputationState& state, std::span<const std::function<void()>> beside) {
    const std::int32_t n = state.obsCount;
    const std::vector<double>& t = state.times;
    const std::vector<double>& y = state.values;

    state.meanIncrement = static_cast<double>((static_cast<long double>(y[n]) - y[1]) / (n - 1));
    // Each pass sums in locals of its own, which stay in registers.
    long double sum = 0, squares = 0, increments = 0;
    std::vector<std::function<void()>> passes(beside.begin(), beside.end());
    passes.push_back([&] {
        long double values = 0, valueSquares = 0;
        for (std::int32_t i = 1; i <= n; ++i) {
            long double v = y[i];
            values += v;
            valueSquares += v * v;
        }
        sum = values;
        squares = valueSquares;
    });
    passes.push_back([&] {
        long double steps = 0;
        for (std::int32_t i = 1; i < n; ++i) {
            long double e = static_cast<long double>(y[i + 1]) - y[i] - state.meanIncrement;
            steps += e * e;
        }
        increments = steps;
    });
    runTogether(n >= partedSteps, passes);
    state.valueMean = static_cast<double>(sum / n);
    long double mean = state.valueMean;
    state.valueVariance = static_cast<double>(squares / n - mean * mean);
    state.incrementVariance = static_cast<double>(increments / (n - 1));
    state.meanSpacing = static_cast<double>((static_cast<long double>(t[n]) - t[1]) / (n - 1));
}

/// The engine arrays of n + 1 zeros each that the method uses, none of the
/// others. Those in `zeroed` were made zeros at some length already: at
/// this length they are left as they are.
void sizeEngineArrays(ComputationState& state, std::span<std::vector<double>* const> zeroed) {
    const std::size_t length = static_cast<std::size_t>(state.obsCount) + 1;
    const MethodTraits& method = traitsOfCode(state.methodCode);
    state.levels.resize(length);
    auto sizeTo = [&](std::vector<double>& array, bool used) {
        if (used && array.size() == length && std::ranges::find(zeroed, &array) != zeroed.end()) return;
        array.clear();
        if (used) array.resize(length);
    };
    sizeTo(state.trends, method.trends);
    sizeTo(state.levelWeights, method.weights);
    sizeTo(state.trendWeights, method.weights);
    sizeTo(state.arimaVariances, method.arimaVariances);
    sizeTo(state.quadTerms, method.quadTerms);
}

}  // namespace

void sizeEngineArrays(ComputationState& state) { sizeEngineArrays(state, {}); }

namespace {

/// What readdata does once the observations stand in times[1..n] and
/// values[1..n]: the count, the array sizes, the checks against the method,
/// the statistics and the transformed series.
void acceptSeries(ComputationState& state, const Controls& controls, std::int32_t n,
                  std::span<std::vector<double>* const> zeroed = {}) {
    state.obsCount = n;
    if (n < 2) error(state, "Number of observations must be at least 2");

    const std::size_t length = static_cast<std::size_t>(n) + 1;
    state.times.resize(length);
    state.values.resize(length);
    state.times.shrink_to_fit();
    state.values.shrink_to_fit();
    state.transValues.resize(length);
    state.normErrors.resize(length);
    sizeEngineArrays(state, zeroed);

    // The extremes, the statistics and (without a transformation, when the
    // series is its own transform) the copy read the values alone.
    state.values[0] = 0;
    double minValue = 0, maxValue = 0;
    const bool identity = transformationOf(controls) == Transformation::none;
    const std::function<void()> beside[] = {
        [&] {
            const auto [least, most] = std::minmax_element(state.values.begin() + 1, state.values.end());
            minValue = *least;
            maxValue = *most;
        },
        [&] {
            if (identity)
                std::copy(state.values.begin() + 1, state.values.end(), state.transValues.begin() + 1);
        }};
    computeStatistics(state, beside);
    state.allPositive = minValue > 0;
    checkAgainstMethod(state, controls, maxValue);

    state.times[0] = state.times[1] - state.meanSpacing;
    state.normErrors[0] = 0;
    if (!identity)
        for (std::int32_t i = 1; i <= n; ++i)
            state.transValues[i] = Transform(controls, state.values[i]);

    // An overflow of a statistic (values near the limits of a double) stops here.
    checkFp();
}

/// A number given as a double, in the words of the text path's messages.
std::string numberText(double x, char separator) {
    if (std::isnan(x)) return "nan";
    if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
    return formatShort(x, separator);
}

}  // namespace

namespace {

/// Below this many lines the arrays are sized where they are used.
constexpr std::size_t presizedLines = std::size_t{1} << 16;

/// Asks the system for the pages of `bytes` at `at` now (a hint: nothing
/// changes when it declines).
void populate(const void* at, std::size_t bytes) {
    constexpr std::uintptr_t page = 4096;
    const auto first = (reinterpret_cast<std::uintptr_t>(at) + page - 1) & ~(page - 1);
    const auto last = (reinterpret_cast<std::uintptr_t>(at) + bytes) & ~(page - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}

/// The first touch of a long series's arrays costs as much as reading its
/// text. Helper threads take it while the lines are read: the pages of
/// times and values ahead of the reader, and the arrays acceptSeries sizes,
/// at the length of every line. acceptSeries then only cuts them to n + 1.
/// Their room is taken here, on the caller's thread, so the steps only touch it.
std::vector<std::function<void()>> presizingSteps(ComputationState& state, std::size_t length,
                                                  std::vector<std::vector<double>*>& zeroed) {
    std::vector<std::function<void()>> steps;
    if (length < presizedLines) return steps;
    const MethodTraits& method = traitsOfCode(state.methodCode);
    // The reader appends to times and values meanwhile: only their room is named here.
    for (const std::vector<double>* array : {&state.times, &state.values})
        steps.push_back(
            [at = array->data(), bytes = array->capacity() * sizeof(double)] { populate(at, bytes); });
    // One array a step: the pages of each are touched side by side.
    auto size = [&](std::vector<double>& array, bool fresh) {
        try {
            if (fresh) array.clear();
            array.reserve(length);
        } catch (const std::bad_alloc&) {
            return;  // acceptSeries sizes it and meets the shortage there
        }
        steps.push_back([&array, length] { array.resize(length); });
        if (fresh) zeroed.push_back(&array);
    };
    for (std::vector<double>* array : {&state.transValues, &state.normErrors, &state.levels})
        size(*array, false);
    for (auto [array, used] :
         {std::pair{&state.trends, method.trends}, std::pair{&state.levelWeights, method.weights},
          std::pair{&state.trendWeights, method.weights},
          std::pair{&state.arimaVariances, method.arimaVariances},
          std::pair{&state.quadTerms, method.quadTerms}})
        if (used) size(*array, true);
    return steps;
}

}  // namespace

void readdata(ComputationState& state, const Controls& controls, std::string_view text,
              Notifier& notifier) {
    const char separator = separatorOf(controls.DataDecSep);
    decimalSeparator = separator;

    // Room once for every line of the text, filled as the lines are read and
    // cut to n + 1 afterwards; untouched room costs no memory.
    const std::size_t lineCount = countByte(text, '\n') + (!text.empty() && text.back() != '\n' ? 1 : 0);
    require(lineCount < static_cast<std::size_t>(INT32_MAX));  // n is a 32-bit count
    for (std::vector<double>* array : {&state.times, &state.values}) {
        array->clear();
        array->reserve(lineCount + 1);
        array->push_back(0.0);
    }

    std::vector<PlainPiece> pieces = piecesOf(text);
    std::vector<std::vector<double>*> zeroed;
    const std::vector<std::function<void()>> presizing = presizingSteps(state, lineCount + 1, zeroed);
    SharedWork presized(static_cast<int>(presizing.size()),
                        [&](int k) { presizing[static_cast<std::size_t>(k)](); });
    const std::int32_t n = readLines(state, text, separator, pieces, notifier);
    presized.finish();
    acceptSeries(state, controls, n, zeroed);
}

void readseries(ComputationState& state, const Controls& controls, std::span<const double> times,
                std::span<const double> values, Notifier& notifier) {
    const char separator = separatorOf(controls.DataDecSep);
    decimalSeparator = separator;
    if (times.size() != values.size()) error(state, "Times and values must have the same length");
    require(values.size() < static_cast<std::size_t>(INT32_MAX));
    const auto n = static_cast<std::int32_t>(values.size());
    state.times.assign(values.size() + 1, 0.0);
    state.values.assign(values.size() + 1, 0.0);
    std::vector<double>& t = state.times;
    std::vector<double>& y = state.values;
    // The checks of a text line, in its order: value, time, order.
    for (std::int32_t i = 1; i <= n; ++i) {
        y[i] = values[i - 1];
        if (!std::isfinite(y[i]))
            error(state, quoted(numberText(y[i], separator), "\" is not a valid observation value"));
        t[i] = times[i - 1];
        if (!std::isfinite(t[i]))
            error(state, quoted(numberText(t[i], separator), "\" is not a valid time value"));
        if (i >= 2 && !(t[i] > t[i - 1])) stopUnordered(state, t[i], t[i - 1], separator, notifier);
    }
    acceptSeries(state, controls, n);
}

}  // namespace karvo
