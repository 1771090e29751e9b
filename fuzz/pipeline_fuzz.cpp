// The whole "Run Computation": the input decides the method, transformation,
// criterion, constants and their optimise flags, seasonality, initialisation
// count, horizon, step, confidence and the report and plot settings, and
// gives a series of at most 200 observations (raw text or generated values).
// Then, sometimes, "Write out Results" and "Plot Data" with changed settings.
// A stop is fine; a sanitizer report, a hang (libFuzzer -timeout) or a
// non-finite number in the report is a defect.
//
// KARVO_FUZZ_MAX_FORECASTS=N (environment) skips inputs that ask for more than
// N future forecasts, so that a known unbounded forecast table does not hide
// everything else behind its timeouts. KARVO_FUZZ_DESCRIBE=1 prints each
// decoded input (to turn an artifact into a test).

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/Lists.h"
#include "core/NumberText.h"
#include "fuzz/FuzzSupport.h"
#include "input/MethodSettings.h"
#include "pipeline/Computation.h"
#include "plot/Canvas.h"

using namespace karvo;
using karvo::fuzz::defect;
using karvo::fuzz::editText;

namespace {

// Bounds both kinds of series. Raw text is cut by lines; generated text counts observations, and
// its "*" lines come on top.
constexpr int maxObservations = 200;

// The clock and the date stand still, so a saved input gives the same run again. reportWritten is
// only raised here; the fuzz entry lowers it before the second stage, which would otherwise have
// the first report checked again under its name.
struct Host : PipelineHost {
    bool reportWritten = false;
    std::string stopMessage;
    void showStopMessage(const std::string& text) override { stopMessage = text; }
    bool plotPage = false;
    double clock = 20000;
    double now() override { return clock; }
    std::string nowText() override { return "1. 1. 2026, 00:00:00"; }
    bool plotPageActive() override { return plotPage; }
    void reportChanged(const ReportDocument&) override { reportWritten = true; }
};

/// A canvas that only counts: the plot code runs in full, nothing is drawn.
struct CountingCanvas : Canvas {
    int w, h;
    long long calls = 0;
    CountingCanvas(int width, int height) : w(width), h(height) {}
    int width() const override { return w; }
    int height() const override { return h; }
    void fill(std::uint32_t) override { ++calls; }
    void setPen(std::uint32_t, int) override { ++calls; }
    void moveTo(int, int) override { ++calls; }
    void lineTo(int, int) override { ++calls; }
    void ellipse(int, int, int, int) override { ++calls; }
};

// choices must not be empty, or size() - 1 wraps round. Once the input is used up, the draw
// returns its lower bound, so the first entry is what short inputs get.
const char* pick(FuzzedDataProvider& in, std::initializer_list<const char*> choices) {
    std::size_t k = in.ConsumeIntegralInRange<std::size_t>(0, choices.size() - 1);
    return choices.begin()[k];
}

std::string periodText(FuzzedDataProvider& in) {
    if (in.ConsumeIntegralInRange<int>(0, 3) == 0) return editText(in);
    return pick(in, {"4", "7", "12", "24", "2", "3", "99", "100", "1", "0", "12,5", "3.5", "-4", "5,5"});
}

std::string initText(FuzzedDataProvider& in) {
    // The range goes above the 200 observations a series can have. An input that is used up takes
    // this branch and gives "-3".
    if (in.ConsumeIntegralInRange<int>(0, 3) == 0)
        return std::to_string(in.ConsumeIntegralInRange<int>(-3, 250));
    return pick(in, {"1", "2", "3", "4", "5", "10", "12", "24", "200", "0", "-1", "abc", " 5 ", "2,5"});
}

// Serves both horizon and step, so their ratio can be huge: 100 over 1e-6 asks for 100'000'000
// forecasts, which beyondForecastLimit() can keep out.
std::string forecastText(FuzzedDataProvider& in) {
    if (in.ConsumeIntegralInRange<int>(0, 5) == 0) return editText(in);
    return pick(in, {"10", "0", "1", "5", "0,5", "2.5", "24", "100", "1e-6", "0,1", "-1", "3"});
}

/// The raw text, cut after its 200th line.
std::string rawSeries(FuzzedDataProvider& in) {
    std::string text = in.ConsumeRandomLengthString(16384);
    std::size_t at = 0;
    for (int line = 0; line < maxObservations && at != std::string::npos; ++line) {
        at = text.find('\n', at);
        if (at != std::string::npos) ++at;
    }
    if (at != std::string::npos) text.resize(at);
    return text;
}

/// A generated series: a family of values and a scale of time gaps, then
/// two bytes per observation.
std::string generatedSeries(FuzzedDataProvider& in, char separator) {
    int n = in.ConsumeIntegralInRange<int>(2, maxObservations);
    int family = in.ConsumeIntegralInRange<int>(0, 7);
    double spacing = std::pow(10.0, in.ConsumeIntegralInRange<int>(-9, 15));
    // Far from zero the gaps can vanish in a double: 1e300 + 1 is still 1e300, so this also yields
    // times that do not increase.
    double origin = in.ConsumeBool() ? 0
                                     : std::pow(10.0, in.ConsumeIntegralInRange<int>(-3, 300)) *
                                           (in.ConsumeBool() ? -1 : 1);
    bool irregular = in.ConsumeBool();
    std::string text;
    double time = origin, level = 0;
    for (int i = 0; i < n; ++i) {
        std::uint8_t a = in.ConsumeIntegral<std::uint8_t>();
        std::uint8_t b = in.ConsumeIntegral<std::uint8_t>();
        // True for 16 of the 256 byte values. With a = 17 a "*" line comes first, and then the
        // time moves by 1 + 17 % 8 = 2 spacings.
        if (irregular && a % 17 == 0) text += "*\n";
        time += spacing * (irregular ? 1 + (a % 8) : 1);
        double value = 0;
        switch (family) {
        case 0:
            level += (b % 21) - 10;
            value = level;
            break;                                                               // integer walk
        // The added halves keep both ends out: b = 0 gives about 0.00195 and b = 255 about 0.9961.
        case 1: value = (b + 0.5) / 256.5; break;                                // inside (0, 1)
        case 2: value = 1 + b; break;                                            // positive
        // b % 59 reaches 58, so the largest size is 1e308, still finite; b = 117 gives -1e308.
        case 3: value = (b % 2 ? -1 : 1) * std::pow(10.0, 250 + b % 59); break;  // near the top
        case 4: value = (b + 1) * 1e-322; break;                                 // subnormal
        case 5: value = 7; break;                                                // constant
        case 6: value = std::sin(i * 0.5) * 10 + 50 + (b % 5); break;            // seasonal
        default: value = (b - 128) * std::pow(10.0, (a % 64) - 32); break;       // any scale
        }
        // The caller passes the data separator of the same controls, so the numbers are written in
        // the format the run is told to expect.
        text += formatShort(time, separator) + "\t" + formatShort(value, separator) + "\n";
    }
    return text;
}

// The order of the draws is the input format: moving or adding one changes what saved inputs
// decode to. List choices stay within fixed ranges, while the edit texts are free to be wrong.
Controls controlsFrom(FuzzedDataProvider& in) {
    Controls c;
    c.method = in.ConsumeIntegralInRange<int>(0, 8);
    c.transformation = in.ConsumeIntegralInRange<int>(0, 4);
    c.criterion = in.ConsumeIntegralInRange<int>(0, 3);
    c.optalfa = in.ConsumeBool();
    c.optgama = in.ConsumeBool();
    c.optdamp = in.ConsumeBool();
    c.optdelta = in.ConsumeBool();
    c.alfat = editText(in);
    c.gamat = editText(in);
    c.dampt = editText(in);
    c.deltat = editText(in);
    c.periodt = periodText(in);
    c.UseHarm = in.ConsumeBool();
    c.UseMult = in.ConsumeBool();
    c.HarmNum = in.ConsumeIntegralInRange<int>(1, 20);
    c.UseAll = in.ConsumeBool();
    c.initcount = initText(in);
    c.horizt = forecastText(in);
    c.stept = forecastText(in);
    c.percents = in.ConsumeIntegralInRange<int>(0, 5);
    c.DataDecSep = in.ConsumeBool() ? 1 : 0;
    c.ResultsDecSep = in.ConsumeBool() ? 1 : 0;
    c.digits = in.ConsumeIntegralInRange<int>(2, 14);
    c.writes = in.ConsumeBool();
    c.useformating = in.ConsumeBool();
    c.fitplot = in.ConsumeBool();
    c.plot.PlotActual = in.ConsumeBool();
    c.plot.PlotForecast = in.ConsumeBool();
    c.plot.PlotInterval = in.ConsumeBool();
    c.plot.ActualSize = in.ConsumeIntegralInRange<int>(3, 15);
    c.plot.ForecastWidth = in.ConsumeIntegralInRange<int>(1, 5);
    c.plot.IntervalWidth = in.ConsumeIntegralInRange<int>(1, 5);
    c.CombPlot = in.ConsumeBool();
    prepareControls(c);
    return c;
}

// Writes the text as a C string literal. After a hex escape it closes and reopens the quotes,
// because \x takes as many hex digits as follow: byte 1 and then 'a' becomes "\x01""a", not the
// single escape \x01a.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char ch : text) {
        if (ch == '\n')
            out += "\\n";
        else if (ch == '\t')
            out += "\\t";
        else if (ch == '"' || ch == '\\')
            out += '\\', out += static_cast<char>(ch);
        else if (ch < 32 || ch > 126)
            out += "\\x" + std::string(1, "0123456789abcdef"[ch >> 4]) + "0123456789abcdef"[ch & 15] +
                   "\"\"";
        else
            out += static_cast<char>(ch);
    }
    return out + "\"";
}

/// The decoded input, as the fields of Controls and the data text.
void describe(const char* title, const Controls& c) {
    // The strings made by quoted() live until the end of this call, so their c_str() pointers must
    // be used inside it and not kept.
    std::fprintf(stderr,
                 "%s: method=%d transformation=%d criterion=%d criterionEnabled=%d opt=%d%d%d%d "
                 "alfat=%s gamat=%s dampt=%s deltat=%s periodt=%s UseHarm=%d UseMult=%d HarmNum=%d "
                 "UseAll=%d initcount=%s horizt=%s stept=%s percents=%d DataDecSep=%d ResultsDecSep=%d "
                 "digits=%d writes=%d useformating=%d CombPlot=%d\n",
                 title, c.method, c.transformation, c.criterion, c.criterionEnabled, c.optalfa,
                 c.optgama, c.optdamp, c.optdelta, quoted(c.alfat).c_str(), quoted(c.gamat).c_str(),
                 quoted(c.dampt).c_str(), quoted(c.deltat).c_str(), quoted(c.periodt).c_str(), c.UseHarm,
                 c.UseMult, c.HarmNum, c.UseAll, quoted(c.initcount).c_str(), quoted(c.horizt).c_str(),
                 quoted(c.stept).c_str(), c.percents, c.DataDecSep, c.ResultsDecSep, c.digits, c.writes,
                 c.useformating, c.CombPlot);
}

/// More future forecasts than KARVO_FUZZ_MAX_FORECASTS allows.
bool beyondForecastLimit(const Controls& c) {
    // Both statics are set at most once per process. The null test stands between them because
    // atof must not get a null pointer.
    static const char* limitText = std::getenv("KARVO_FUZZ_MAX_FORECASTS");
    if (!limitText) return false;
    static const double limit = std::atof(limitText);
    // The global is swapped for '.' so that des() and parseEditReal() agree on one separator and
    // "0,5" reads as 0.5. It must be put back, since the run itself depends on it.
    char saved = decimalSeparator;
    decimalSeparator = '.';
    auto horizon = parseEditReal(des(c.horizt));
    auto step = parseEditReal(des(c.stept));
    decimalSeparator = saved;
    // A text that does not read, or a step of zero or less, gives false, so such inputs still run.
    return horizon && step && *step > 0 && *horizon / *step > limit;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    decimalSeparator = in.ConsumeBool() ? ',' : '.';  // the system's, at start
    Controls c = controlsFrom(in);
    Host host;
    host.plotPage = in.ConsumeBool();
    CountingCanvas canvas(in.ConsumeIntegralInRange<int>(21, 600),
                          in.ConsumeIntegralInRange<int>(21, 600));
    // The later settings are drawn even when this is false, so the bytes after them keep the same
    // meaning either way. What is not redrawn, such as the step, stays as in the first run.
    const bool again = in.ConsumeBool();
    Controls later = c;
    later.method = in.ConsumeIntegralInRange<int>(0, 8);
    later.transformation = in.ConsumeIntegralInRange<int>(0, 4);
    later.percents = in.ConsumeIntegralInRange<int>(0, 5);
    later.horizt = forecastText(in);
    later.writes = in.ConsumeBool();
    later.ResultsDecSep = in.ConsumeBool() ? 1 : 0;
    later.CombPlot = in.ConsumeBool();
    prepareControls(later);
    if (beyondForecastLimit(c) || (again && beyondForecastLimit(later))) return 0;

    const char separator = separatorOf(c.DataDecSep);
    std::string series = in.ConsumeBool() ? generatedSeries(in, separator) : rawSeries(in);

    static const bool describing = std::getenv("KARVO_FUZZ_DESCRIBE") != nullptr;
    // Printed before the run, so the decoded input is on stderr even if the run aborts.
    if (describing) {
        describe("run", c);
        std::fprintf(stderr, "canvas %dx%d plotPage=%d again=%d\n", canvas.w, canvas.h, host.plotPage,
                     again);
        if (again) describe("later", later);
        std::fprintf(stderr, "data: %s\n", quoted(series).c_str());
    }

    Computation computation;
    prepareComputation(computation, c);
    bool completed = computation.Execute(c, series, host, &canvas);
    if (describing)
        std::fprintf(stderr, "completed=%d stop=%s\n", completed, quoted(host.stopMessage).c_str());
    // Goes by reportWritten and not by completed, so a report left by a stopped run is checked
    // too.
    if (host.reportWritten) fuzz::requireFiniteReport(computation.results, "of Run Computation");
    // The RTF text is thrown away; building it is the test.
    if (completed) {
        (void)toRtf(computation.results);
        if (!computation.state.resultsValid) defect("a completed run must leave valid results");
    }
    // The second stage works from the results in the state, so resultsValid decides here and not
    // the return value of Execute().
    if (!again || !computation.state.resultsValid) return 0;

    // The method code is worked out again from the later controls and the code of the first run,
    // before either command uses the state.
    computation.state.methodCode = methodControlStates(later, computation.state.methodCode).methodCode;
    host.reportWritten = false;
    computation.AResultsExecute(later, host);
    if (host.reportWritten) fuzz::requireFiniteReport(computation.results, "of Write out Results");
    computation.APlotExecute(later, host, &canvas);
    return 0;
}
