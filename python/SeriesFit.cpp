#include "python/SeriesFit.h"

#include <charconv>

#include "core/IniFile.h"
#include "core/NumberText.h"
#include "core/Settings.h"
#include "input/MethodSettings.h"
#include "input/SeriesReader.h"

namespace karvo::python {

namespace {

/// Collects what the window would show in message boxes.
struct ModuleHost : PipelineHost {
    SeriesFit& fit;
    explicit ModuleHost(SeriesFit& f) : fit(f) {}
    void showPlainMessage(const std::string& text) override { fit.messages.push_back(text); }
};

/// The series in the data format, each number written with the fewest
/// digits that read back to the same double.
std::string seriesText(std::span<const double> times, std::span<const double> values) {
    std::string text;
    text.reserve(times.size() * 48);
    char buffer[32];
    for (std::size_t i = 0; i < times.size(); ++i) {
        text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, times[i]).ptr);
        text += '\t';
        text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, values[i]).ptr);
        text += '\n';
    }
    return text;
}

}  // namespace

bool controlsFromAssignments(const std::vector<std::string>& assignments, Controls& controls,
                             std::string& problem) {
    IniFile ini;
    for (const std::string& assignment : assignments) {
        auto dot = assignment.find('.');
        auto equals = assignment.find('=');
        bool known = dot != std::string::npos && equals != std::string::npos && dot < equals &&
                     isSettingKey(std::string_view(assignment).substr(0, dot),
                                  std::string_view(assignment).substr(dot + 1, equals - dot - 1));
        if (!known || !applyOverride(ini, assignment)) {
            problem = "no setting \"" + assignment.substr(0, equals) + "\"";
            return false;
        }
    }
    // The batch tool reads the settings with the separator the process starts with.
    decimalSeparator = systemDecimalSeparator();
    controls = readSettings(ini, "").controls;
    applyMethodControlStates(controls, methodControlStates(controls, 0));
    return true;
}

void fitSeries(SeriesFit& fit, std::span<const double> times, std::span<const double> values,
               int searchThreads) {
    Computation& computation = fit.computation;
    computation.searchThreads = searchThreads;
    computation.state.methodCode = methodControlStates(fit.controls, 0).methodCode;
    computation.state.resultDigits = static_cast<std::uint8_t>(fit.controls.digits);
    // The series is written with '.' whatever the data separator setting says.
    Controls controls = fit.controls;
    controls.DataDecSep = 0;
    decimalSeparator = systemDecimalSeparator();
    ModuleHost host(fit);
    if (!computation.Execute(controls, seriesText(times, values), host, nullptr))
        fit.stopMessage = computation.state.errorText;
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
