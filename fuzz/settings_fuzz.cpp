// The settings-file loader: any bytes as settings.ini (plus --set overrides)
// give settings the controls can hold, and what is written back reads back
// the same.

#include <cstdint>
#include <string>

#include "core/NumberText.h"
#include "core/Settings.h"
#include "fuzz/FuzzSupport.h"

using namespace karvo;
using karvo::fuzz::defect;

namespace {

// Both bounds are inclusive. The value comes in as long long, so a negative int stays negative and
// an unsigned colour keeps its full size, and either fails the comparison instead of wrapping into
// the range.
void requireIn(long long value, long long low, long long high, const char* what) {
    if (value < low || value > high)
        defect("setting out of range", what + (": " + std::to_string(value)));
}

// Runs on both the first and the second reading, so the limits hold for any input text and again
// for text that writeSettings produced. The upper limits of the list settings are the last index
// of each list, counted from 0.
void checkRanges(const Settings& s) {
    const Controls& c = s.controls;
    requireIn(c.method, 0, 8, "method");
    requireIn(c.criterion, 0, 3, "criterion");
    requireIn(c.transformation, 0, 4, "transformation");
    // Index 0 stands for no confidence level and 1 to 5 select a quantile in forepar, whose table
    // has six entries.
    requireIn(c.percents, 0, 5, "confidence_level");
    requireIn(c.DataDecSep, 0, 1, "data_decimal_separator");
    requireIn(c.ResultsDecSep, 0, 1, "results_decimal_separator");
    // readHarmonics requires this same range and sizes its arrays as twice the number, so 20 gives
    // 40 components.
    requireIn(c.HarmNum, 1, 20, "num_harmonics");
    requireIn(c.digits, 2, 14, "digits");
    requireIn(c.plot.ActualSize, 3, 15, "actual_size");
    requireIn(c.plot.ForecastWidth, 1, 5, "forecast_width");
    requireIn(c.plot.IntervalWidth, 1, 5, "interval_width");
    // Colours hold three bytes. A value with a fourth byte set, such as 0xFF000000, arrives as
    // 4278190080 and fails the upper limit.
    for (std::uint32_t colour : {c.plot.actualColor, c.plot.forecastColor, c.plot.intervalColor,
                                 c.plot.backgroundColor, c.resultsFontColor, s.dataFont.color})
        requireIn(colour, 0, 0xFFFFFF, "colour");
    requireIn(c.resultsFontSize, 1, 1000, "results_font size");
    requireIn(s.dataFont.size, 1, 1000, "data_font size");
    requireIn(s.window.width, 1, 100000, "main_window width");
    requireIn(s.window.height, 1, 100000, "main_window height");
    requireIn(s.plotWidth, 1, 100000, "plot width");
    requireIn(s.plotHeight, 1, 100000, "plot height");
}

// Takes the numbers, flags and colours, all widened to long long; the report names only the
// setting. Texts go to the overload below, which shows both sides.
void requireSame(long long a, long long b, const char* what) {
    if (a != b) defect("a setting changed on its way through the file", what);
}

void requireSame(const std::string& a, const std::string& b, const char* what) {
    if (a != b)
        defect("a setting changed on its way through the file",
               std::string(what) + ": " + a + " / " + b);
}

/// `second` was read from what `first` wrote; texts read through des pass it once more.
void checkRoundTrip(const Settings& first, const Settings& second) {
    const Controls& a = first.controls;
    const Controls& b = second.controls;
    requireSame(a.method, b.method, "method");
    requireSame(a.criterion, b.criterion, "criterion");
    requireSame(a.transformation, b.transformation, "transformation");
    requireSame(a.percents, b.percents, "confidence_level");
    requireSame(a.DataDecSep, b.DataDecSep, "data_decimal_separator");
    requireSame(a.ResultsDecSep, b.ResultsDecSep, "results_decimal_separator");
    requireSame(a.HarmNum, b.HarmNum, "num_harmonics");
    requireSame(a.digits, b.digits, "digits");
    requireSame(a.UseHarm, b.UseHarm, "use_harmonics");
    requireSame(a.UseMult, b.UseMult, "use_multipl_seasonality");
    requireSame(a.UseAll, b.UseAll, "use_all_for_initialization");
    // Each flag gets its own power of two, so with flags of 0 or 1 equal sums mean equal flags.
    // For example, optalfa and optdamp alone give 1 + 4 = 5, which no other combination gives.
    requireSame(a.optalfa + 2 * a.optgama + 4 * a.optdamp + 8 * a.optdelta,
                b.optalfa + 2 * b.optgama + 4 * b.optdamp + 8 * b.optdelta, "optim_*");
    requireSame(a.writes + 2 * a.useformating + 4 * a.fitplot,
                b.writes + 2 * b.useformating + 4 * b.fitplot,
                "write_history, use_formating, fit_plot_size");
    // Only the first side goes through des here, because the second side has already had that
    // extra pass on its way through the file. Comparing the raw texts could report a mere change
    // of form as a defect.
    requireSame(des(a.alfat), b.alfat, "alpha_value");
    requireSame(des(a.gamat), b.gamat, "gamma_value");
    requireSame(des(a.dampt), b.dampt, "damp_value");
    requireSame(des(a.deltat), b.deltat, "delta_value");
    requireSame(des(a.periodt), b.periodt, "period_length");
    requireSame(des(a.horizt), b.horizt, "horizon");
    requireSame(des(a.stept), b.stept, "step");
    // The count is compared as it stands, without des; readmethod likewise parses it directly as a
    // whole number.
    requireSame(a.initcount, b.initcount, "initial_count");
    requireSame(a.resultsFontName, b.resultsFontName, "results_font name");
    requireSame(a.resultsFontSize, b.resultsFontSize, "results_font size");
    requireSame(a.resultsFontColor, b.resultsFontColor, "results_font color");
    requireSame(a.plot.actualColor, b.plot.actualColor, "actual_color");
    requireSame(a.plot.backgroundColor, b.plot.backgroundColor, "background_color");
    requireSame(a.plot.ActualSize, b.plot.ActualSize, "actual_size");
    requireSame(first.dataFont.name, second.dataFont.name, "data_font name");
    requireSame(first.dataFont.size, second.dataFont.size, "data_font size");
    requireSame(first.dataFont.bold + 2 * first.dataFont.italic,
                second.dataFont.bold + 2 * second.dataFont.italic, "data_font style");
    requireSame(first.window.left, second.window.left, "left");
    requireSame(first.window.width, second.window.width, "width");
    requireSame(first.window.maximized, second.window.maximized, "maximized");
    requireSame(first.dataDirectory, second.dataDirectory, "data_directory");
    requireSame(first.plotDirectory, second.plotDirectory, "plot_directory");
    requireSame(first.plotWidth, second.plotWidth, "plot width");
    requireSame(first.plotHeight, second.plotHeight, "plot height");
}

}  // namespace

// Draws the separator, the overrides and then the file text from the input, reads settings from
// them, writes those out and reads them again. The ranges are checked before each result is used
// further, so a value out of range is reported at the reading that let it in.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // The separator is global state that outlives one call. Setting it from the input each time
    // makes a run depend on its own bytes alone, so a finding can be replayed.
    decimalSeparator = in.ConsumeBool() ? ',' : '.';
    // The upper limit equals the length of the assignments array, which the loops below index
    // without a check.
    int overrides = in.ConsumeIntegralInRange<int>(0, 3);
    std::string assignments[3];
    for (int k = 0; k < overrides; ++k) assignments[k] = in.ConsumeRandomLengthString(64);
    // This takes everything left, so it must come after the other draws; a later draw would find
    // no bytes.
    std::string text = in.ConsumeRemainingBytesAsString();

    IniFile ini = IniFile::parse(text);
    // Overrides go in after parsing and before reading, in the order drawn, so readSettings sees
    // the file and the overrides as one set.
    for (int k = 0; k < overrides; ++k) applyOverride(ini, assignments[k]);
    Settings first = readSettings(ini, "/opt/karvo/");
    checkRanges(first);

    // Starting from an empty IniFile means the second reading can only get what writeSettings put
    // there. Reusing ini would let an old entry hide a setting that was not written.
    IniFile written;
    writeSettings(first, written);
    // Going through serialize and parse tests the text form too, not just the entries held in
    // memory.
    Settings second = readSettings(IniFile::parse(written.serialize()), "/opt/karvo/");
    checkRanges(second);
    checkRoundTrip(first, second);
    return 0;
}
