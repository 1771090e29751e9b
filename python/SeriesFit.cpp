#include "python/SeriesFit.h"

#include <charconv>
#include <chrono>

#include "core/IniFile.h"
#include "core/NumberText.h"
#include "core/Settings.h"
#include "input/MethodSettings.h"
#include "input/SeriesReader.h"

namespace karvo::python {

namespace {

/// Collects what the window would show in message boxes.
struct ModuleHost : PipelineHost {
    std::vector<std::string>& messages;
    explicit ModuleHost(std::vector<std::string>& m) : messages(m) {}
    void showPlainMessage(const std::string& text) override { messages.push_back(text); }
};

/// The separator a command starts with, as the batch tool takes it at start:
/// the user's locale, read once (reading it costs as much as a small fit).
char startSeparator() {
    static const char separator = systemDecimalSeparator();
    return separator;
}

/// A number as an edit box holds it, in as few digits as read back the same.
std::string editText(double value) {
    char buffer[32];
    return {buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr};
}

}  // namespace

bool controlsFromAssignments(const std::vector<std::string>& assignments, Controls& controls,
                             std::string& problem) {
    IniFile ini;
    for (const std::string& assignment : assignments) {
        const std::string_view text = assignment;
        const auto dot = text.find('.');
        const auto equals = text.find('=');
        const bool known = dot != text.npos && equals != text.npos && dot < equals &&
                           isSettingKey(text.substr(0, dot), text.substr(dot + 1, equals - dot - 1));
        if (!known || !applyOverride(ini, assignment)) {
            problem = "no setting \"" + assignment.substr(0, equals) + "\"";
            return false;
        }
    }
    // The batch tool reads its settings with the separator the process starts with.
    decimalSeparator = startSeparator();
    controls = readSettings(ini, "").controls;
    prepareControls(controls);
    return true;
}

void fitSeries(SeriesFit& fit, std::span<const double> times, std::span<const double> values,
               const FitRequest& request) {
    Computation& computation = fit.computation;
    computation.searchThreads = request.searchThreads;
    computation.writesReport = request.report;
    computation.dataRequest = request.data;
    prepareComputation(computation, fit.controls);
    decimalSeparator = startSeparator();
    ModuleHost host(fit.messages);
    const auto started = std::chrono::steady_clock::now();
    computation.Execute(fit.controls, times, values, host, nullptr);
    fit.runSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

output::SeriesResults resultsFor(SeriesFit& fit, const output::OutputRequest& request,
                                 std::optional<double> horizon, std::optional<double> step) {
    Controls controls = fit.controls;
    if (horizon) controls.horizt = editText(*horizon);
    if (step) controls.stept = editText(*step);
    ComputationState& state = fit.computation.state;
    output::SeriesResults results;
    ModuleHost host(fit.messages);
    // As "Write out Results": the forecast settings read anew, the last run's states.
    if (!runCommandFrame(state, host, [&] {
            forepar(state, controls);
            results = output::collectResults(state, controls, request);
        })) {
        results = {};
        results.message = state.errorText;
    }
    return results;
}

bool readSeriesText(std::string_view text, int dataDecSep, std::vector<double>& times,
                    std::vector<double>& values, std::string& stopMessage) {
    ComputationState state;
    Controls controls;
    controls.DataDecSep = dataDecSep;
    PipelineHost host;
    if (!runCommandFrame(state, host, [&] { readdata(state, controls, text, host); })) {
        stopMessage = state.errorText;
        return false;
    }
    times.assign(state.times.begin() + 1, state.times.end());
    values.assign(state.values.begin() + 1, state.values.end());
    return true;
}

}  // namespace karvo::python
