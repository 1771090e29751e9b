/*
 * Turns the text of settings.ini into a Settings value and back, driven by one table whose rows
 * tie a section and key to a member, a default and a write position. readSettings fills each
 * member through its row and then brings numbers into range; writeSettings walks the same rows
 * sorted by write position. applyOverride changes only the IniFile, so it takes effect at the next
 * readSettings, while overrideProblem judges such a change by sending it through a read and a
 * write and comparing the outcome. Texts marked for des() depend on the thread's decimalSeparator,
 * which must be set before readSettings runs.
 */
#include "core/Settings.h"

#include <algorithm>
#include <array>
#include <variant>
#include <vector>

#include "core/NumberText.h"

namespace karvo {

namespace {

using FieldRef = std::variant<int*, bool*, std::string*, std::uint32_t*>;

/// One key of settings.ini: where it lives, its default as text, where its
/// value goes, its place in the write order, and whether its text passes
/// through des() when read.
struct SettingKey {
    const char* section;
    const char* key;
    const char* defaultValue;  // "@dir" means programDir + dir
    // Gives a pointer into the Settings passed in, valid only while that object lives. The
    // pointer's type decides how readKey parses the text and how valueText prints the member.
    FieldRef (*field)(Settings&);
    // The positions run from 0 to 65 without repeats and are independent of the row order:
    // main_window.maximized is read near the end but written first. Rows with equal numbers would
    // be written in table order.
    int writeOrder;
    // Has an effect on text members only; the other branches of readKey do not look at it.
    bool throughDes = false;
};

// The lambda captures nothing, so it converts to the plain function pointer that SettingKey
// stores. The member must be an int, bool, std::string or std::uint32_t, or its address fits no
// alternative of FieldRef.
#define FIELD(expr) [](Settings& s) -> FieldRef { return &s.expr; }

// In the order start reads them.
const std::array<SettingKey, 66> keyTable = {{
    {"settings", "data_decimal_separator", "0", FIELD(controls.DataDecSep), 47},
    {"settings", "results_decimal_separator", "0", FIELD(controls.ResultsDecSep), 48},
    {"method_specification", "method", "0", FIELD(controls.method), 9},
    {"method_specification", "criterion", "0", FIELD(controls.criterion), 10},
    {"method_specification", "alpha_value", "0,2", FIELD(controls.alfat), 11, true},
    {"method_specification", "gamma_value", "0,2", FIELD(controls.gamat), 12, true},
    {"method_specification", "damp_value", "1", FIELD(controls.dampt), 13, true},
    {"method_specification", "delta_value", "0,2", FIELD(controls.deltat), 14, true},
    {"method_specification", "period_length", "12", FIELD(controls.periodt), 15, true},
    {"method_specification", "use_multipl_seasonality", "0", FIELD(controls.UseMult), 17},
    {"method_specification", "use_harmonics", "0", FIELD(controls.UseHarm), 18},
    {"method_specification", "num_harmonics", "1", FIELD(controls.HarmNum), 16},
    {"method_specification", "optim_alpha", "0", FIELD(controls.optalfa), 21},
    {"method_specification", "optim_gamma", "0", FIELD(controls.optgama), 22},
    {"method_specification", "optim_damp", "0", FIELD(controls.optdamp), 23},
    {"method_specification", "optim_delta", "0", FIELD(controls.optdelta), 24},
    {"method_specification", "transformation", "0", FIELD(controls.transformation), 20},
    {"method_specification", "initial_count", "5", FIELD(controls.initcount), 25},
    {"method_specification", "use_all_for_initialization", "1", FIELD(controls.UseAll), 19},
    {"forecasts_parameters", "horizon", "10", FIELD(controls.horizt), 26, true},
    {"forecasts_parameters", "step", "1", FIELD(controls.stept), 27, true},
    {"forecasts_parameters", "confidence_level", "4", FIELD(controls.percents), 28},
    {"settings", "write_history", "0", FIELD(controls.writes), 29},
    {"settings", "use_formating", "1", FIELD(controls.useformating), 42},
    {"settings", "fit_plot_size", "1", FIELD(controls.fitplot), 43},
    {"main_window", "left", "120", FIELD(window.left), 4},
    {"main_window", "top", "50", FIELD(window.top), 5},
    {"main_window", "width", "520", FIELD(window.width), 6},
    {"main_window", "height", "470", FIELD(window.height), 7},
    {"view", "main_toolbar", "1", FIELD(window.mainToolbar), 1},
    {"view", "plot_toolbar", "1", FIELD(window.plotToolbar), 2},
    {"view", "status_bar", "1", FIELD(window.statusBar), 3},
    {"settings", "digits", "6", FIELD(controls.digits), 8},
    {"settings", "actual_size", "5", FIELD(controls.plot.ActualSize), 35},
    {"settings", "forecast_width", "1", FIELD(controls.plot.ForecastWidth), 36},
    {"settings", "interval_width", "1", FIELD(controls.plot.IntervalWidth), 37},
    {"settings", "actual_color", "16711680", FIELD(controls.plot.actualColor), 38},
    {"settings", "forecast_color", "255", FIELD(controls.plot.forecastColor), 39},
    {"settings", "interval_color", "32768", FIELD(controls.plot.intervalColor), 40},
    {"settings", "background_color", "16777215", FIELD(controls.plot.backgroundColor), 41},
    {"settings", "plot_actuals", "1", FIELD(controls.plot.PlotActual), 44},
    {"settings", "plot_forecasts", "1", FIELD(controls.plot.PlotForecast), 45},
    {"settings", "plot_intervals", "1", FIELD(controls.plot.PlotInterval), 46},
    {"directories", "data_directory", "@data", FIELD(dataDirectory), 32},
    {"directories", "results_directory", "@results", FIELD(resultsDirectory), 34},
    {"directories", "plot_directory", "@plots", FIELD(plotDirectory), 33},
    {"data_font", "color", "8388608", FIELD(dataFont.color), 49},
    {"data_font", "size", "10", FIELD(dataFont.size), 50},
    {"data_font", "name", "Courier New", FIELD(dataFont.name), 51},
    {"data_font", "bold", "0", FIELD(dataFont.bold), 52},
    {"data_font", "italic", "0", FIELD(dataFont.italic), 53},
    {"results_font", "color", "0", FIELD(controls.resultsFontColor), 54},
    {"results_font", "size", "10", FIELD(controls.resultsFontSize), 55},
    {"results_font", "name", "Arial", FIELD(controls.resultsFontName), 56},
    {"plot", "width", "250", FIELD(plotWidth), 30},
    {"plot", "height", "200", FIELD(plotHeight), 31},
    {"main_window", "maximized", "0", FIELD(window.maximized), 0},
    {"method_specification", "skip_failed_trials", "0", FIELD(controls.skipFailedTrials), 57},
    {"recent_files", "file1", "", FIELD(recentFiles[0]), 58},
    {"recent_files", "file2", "", FIELD(recentFiles[1]), 59},
    {"recent_files", "file3", "", FIELD(recentFiles[2]), 60},
    {"recent_files", "file4", "", FIELD(recentFiles[3]), 61},
    {"recent_files", "file5", "", FIELD(recentFiles[4]), 62},
    {"recent_files", "file6", "", FIELD(recentFiles[5]), 63},
    {"recent_files", "file7", "", FIELD(recentFiles[6]), 64},
    {"recent_files", "file8", "", FIELD(recentFiles[7]), 65},
}};

#undef FIELD

/// A whole number as INI files read it: a non-number gives the default.
long long wholeOr(const std::optional<std::string>& text, const char* fallback) {
    // Two tries before the default: parseWholeNumber takes what fits 32 signed bits, then bare
    // digits go through as a long long. So 3000000000 is returned whole and the caller decides
    // what becomes of it, while 12abc fails both.
    if (text) {
        if (auto v = parseWholeNumber(*text)) return *v;
        // Colours are unsigned and may exceed 32-bit signed.
        std::string_view t = *text;
        // Ten digits at most keep std::stoll from overflowing, since 9999999999 still fits a long
        // long. A sign is not a digit, so -3000000000 ends up with the default.
        if (!t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos && t.size() <= 10)
            return std::stoll(std::string(t));
    }
    // The defaults of number, flag and colour rows must be numeric text, because std::stoll throws
    // on text that does not begin with a number.
    return std::stoll(fallback);
}

void readKey(const SettingKey& key, const IniFile& ini, Settings& settings,
             const std::string& programDir) {
    auto stored = ini.read(key.section, key.key);
    FieldRef field = key.field(settings);
    if (auto* text = std::get_if<std::string*>(&field)) {
        std::string fallback = key.defaultValue;
        // Only a default is expanded, so a stored text beginning with @ stays as it is. No slash
        // is added: with programDir "/opt/app/" the default "@data" becomes "/opt/app/data".
        if (!fallback.empty() && fallback[0] == '@') fallback = programDir + fallback.substr(1);
        **text = stored ? *stored : fallback;
        // Applied to stored texts and defaults alike: with '.' as decimalSeparator the default
        // "0,2" becomes "0.2", and with ',' a stored "0.2" becomes "0,2".
        if (key.throughDes) **text = des(**text);
    } else if (auto* integer = std::get_if<int*>(&field)) {
        // The clamp comes before the narrowing cast, so a stored 3000000000 becomes 2147483647
        // instead of wrapping to a negative number.
        long long v = wholeOr(stored, key.defaultValue);
        **integer = static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
    } else if (auto* flag = std::get_if<bool*>(&field)) {
        **flag = wholeOr(stored, key.defaultValue) != 0;
    } else if (auto* colour = std::get_if<std::uint32_t*>(&field)) {
        long long v = wholeOr(stored, key.defaultValue);
        // A colour holds 24 bits. One outside them takes the default rather than the nearest
        // bound, since the nearest number would be an unrelated colour: 16777216 is replaced,
        // 16777215 is kept.
        if (v < 0 || v > 0xFFFFFF) v = std::stoll(key.defaultValue);
        **colour = static_cast<std::uint32_t>(v);
    }
}

// For numbers that stand for a choice, where the nearest bound would be an arbitrary pick; both
// bounds count as valid.
int inRange(int value, int low, int high, int fallback) {
    return value < low || value > high ? fallback : value;
}

/// Values the controls could never hold become sensible ones, silently.
void bringIntoRange(Settings& s) {
    // Choices fall back to their table defaults, so a percents of 6 becomes 4, not 5. Counts and
    // sizes move to the nearest bound instead, so digits of 20 becomes 14. Keep the fallbacks here
    // equal to the defaults in keyTable.
    Controls& c = s.controls;
    c.DataDecSep = inRange(c.DataDecSep, 0, 1, 0);
    c.ResultsDecSep = inRange(c.ResultsDecSep, 0, 1, 0);
    c.method = inRange(c.method, 0, 8, 0);
    c.criterion = inRange(c.criterion, 0, 3, 0);
    c.transformation = inRange(c.transformation, 0, 4, 0);
    c.percents = inRange(c.percents, 0, 5, 4);
    c.HarmNum = std::clamp(c.HarmNum, 1, 20);
    c.digits = std::clamp(c.digits, 2, 14);
    c.plot.ActualSize = std::clamp(c.plot.ActualSize, 3, 15);
    c.plot.ForecastWidth = std::clamp(c.plot.ForecastWidth, 1, 5);
    c.plot.IntervalWidth = std::clamp(c.plot.IntervalWidth, 1, 5);
    c.resultsFontSize = std::clamp(c.resultsFontSize, 1, 200);
    s.dataFont.size = std::clamp(s.dataFont.size, 1, 200);
    s.window.width = std::clamp(s.window.width, 100, 20000);
    s.window.height = std::clamp(s.window.height, 100, 20000);
    s.window.left = std::clamp(s.window.left, -20000, 20000);
    s.window.top = std::clamp(s.window.top, -20000, 20000);
    s.plotWidth = std::clamp(s.plotWidth, 21, 20000);
    s.plotHeight = std::clamp(s.plotHeight, 21, 20000);
}

// FieldRef has four alternatives, so once three are ruled out the last get_if cannot give null. A
// fifth alternative needs its own branch here and in readKey.
std::string valueText(const FieldRef& field) {
    if (auto* text = std::get_if<std::string*>(&field)) return **text;
    if (auto* integer = std::get_if<int*>(&field)) return formatInteger(**integer);
    if (auto* flag = std::get_if<bool*>(&field)) return **flag ? "1" : "0";
    return formatInteger(**std::get_if<std::uint32_t*>(&field));
}

}  // namespace

Settings readSettings(const IniFile& ini, const std::string& programDir) {
    Settings settings;
    for (const SettingKey& key : keyTable)
        if (key.field) readKey(key, ini, settings, programDir);
    // Runs after the whole table is read, so stored values and defaults pass through the same
    // limits.
    bringIntoRange(settings);
    return settings;
}

void writeSettings(const Settings& settings, IniFile& ini) {
    // Pointers are sorted rather than rows, which leaves keyTable constant and in its reading
    // order.
    std::vector<const SettingKey*> order;
    for (const SettingKey& key : keyTable)
        if (key.field) order.push_back(&key);
    std::stable_sort(order.begin(), order.end(),
                     [](auto* a, auto* b) { return a->writeOrder < b->writeOrder; });
    // The field functions take a non-const Settings because readKey writes through them. Here
    // valueText only reads through the pointers, and that must stay so, as the caller's object may
    // be const.
    Settings& values = const_cast<Settings&>(settings);  // read only
    for (const SettingKey* key : order) ini.write(key->section, key->key, valueText(key->field(values)));
}

// Checks the shape alone, not whether the table has such a key, and writes the names in the letter
// case given.
bool applyOverride(IniFile& ini, std::string_view assignment) {
    auto dot = assignment.find('.');
    auto equals = assignment.find('=');
    // Both searches take the first match, so "a.b=c.d=e" gives section a, key b and value "c.d=e".
    // The last test refuses an empty key, as in "a.=1", and also a dot found only in the value, as
    // in "a=1.5". An empty value is accepted.
    if (dot == std::string_view::npos || equals == std::string_view::npos || dot == 0 ||
        dot + 1 >= equals)
        return false;
    ini.write(assignment.substr(0, dot), assignment.substr(dot + 1, equals - dot - 1),
              std::string(assignment.substr(equals + 1)));
    return true;
}

namespace {

// Folds only the letters A to Z, so the result does not change with the C library's locale; other
// bytes must match exactly.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 'a' - 'A') : c;
               };
               return lower(x) == lower(y);
           });
}

// Control characters such as tabs count as blanks too. Without the cast, bytes from 0x80 up would
// be negative where char is signed and would wrongly count as well.
bool hasBlank(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

/// The non-empty names `name` gives for the keys of the table, each once.
template <typename Name>
std::string namesOf(Name name) {
    // A vector with a linear search keeps the names in the order they first appear in the table,
    // which a sorted set would lose.
    std::vector<std::string> names;
    for (const SettingKey& key : keyTable)
        if (auto n = name(key); !n.empty() && std::find(names.begin(), names.end(), n) == names.end())
            names.push_back(n);
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
    return list;
}

/// How the key reads `value` back: a whole-number key whose value it brings
/// into range or replaces by its default reads something else.
std::string readBack(const SettingKey& key, std::string_view value) {
    // A file holding this one key goes through the real reading and writing, so the limits need no
    // second copy here. For digits, "20" comes back as "14". The empty programDir touches only
    // directory defaults, which are not read back.
    IniFile one;
    one.write(key.section, key.key, std::string(value));
    Settings settings = readSettings(one, "");
    IniFile back;
    writeSettings(settings, back);
    return back.read(key.section, key.key).value_or("");
}

}  // namespace

// The tests run from shape to names to value, and the first mistake found is the one reported.
// Nothing is written to the caller's file.
std::string overrideProblem(std::string_view assignment) {
    const auto equals = assignment.find('=');
    // The dot is sought before the equals sign only, so a decimal point in the value cannot pass
    // for the one between section and key.
    const auto dot = assignment.substr(0, equals).find('.');
    if (equals == std::string_view::npos || dot == std::string_view::npos || dot == 0 ||
        dot + 1 >= equals)
        return "wants SECTION.KEY=VALUE";
    const std::string_view section = assignment.substr(0, dot);
    const std::string_view name = assignment.substr(dot + 1, equals - dot - 1);
    const std::string_view value = assignment.substr(equals + 1);
    if (hasBlank(assignment.substr(0, equals)))
        return "a blank in the name " + quoted(assignment.substr(0, equals)) + " (names have none)";
    if (!value.empty() && (hasBlank(value.substr(0, 1)) || hasBlank(value.substr(value.size() - 1))))
        return "a blank at the start or end of the value " + quoted(value);

    // The section is tracked apart from the key so that the message can list either all sections
    // or just the keys of the section that was recognised.
    const SettingKey* found = nullptr;
    bool sectionKnown = false;
    for (const SettingKey& key : keyTable) {
        sectionKnown = sectionKnown || sameName(key.section, section);
        if (sameName(key.section, section) && sameName(key.key, name)) found = &key;
    }
    if (!sectionKnown)
        return "no section " + quoted(section) + "; the sections are " +
               namesOf([](const SettingKey& k) { return std::string(k.section); });
    if (!found)
        return "no key " + quoted(name) + " in [" + std::string(section) + "]; its keys are " +
               namesOf([section](const SettingKey& k) {
                   return sameName(k.section, section) ? std::string(k.key) : std::string();
               });

    // A default Settings serves only to learn the member's type from the alternative that field
    // returns; its values are not used.
    Settings probe;
    const FieldRef field = found->field(probe);
    if (std::holds_alternative<std::string*>(field))
        return {};  // a command checks a text when it reads it
    const auto whole = parseWholeNumber(value);
    if (!whole) return quoted(value) + " is not a whole number";
    // Compares numbers in their plain form, not the text given, so "007" passes for digits as 7. A
    // flag given as 2 is stored as true and reads back as 1, which differs and is refused.
    if (const std::string read = readBack(*found, value); read != formatInteger(*whole))
        return std::holds_alternative<bool*>(field)
                   ? "wants 0 or 1, not " + quoted(value)
                   : "the value " + quoted(value) + " is out of range (it would read as " + read + ")";
    return {};
}

// Compares letter case exactly, unlike overrideProblem, so a name accepted there in other letters
// can be unknown here.
bool isSettingKey(std::string_view section, std::string_view key) {
    return std::any_of(keyTable.begin(), keyTable.end(),
                       [&](const SettingKey& k) { return k.section == section && k.key == key; });
}

}  // namespace karvo
