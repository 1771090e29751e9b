#pragma once
// One series fitted from arrays for the Python module: the settings of the
// batch tool (settings.ini keys, defaults where not given), then "Run
// Computation" on the series, keeping the computation for its queries.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Controls.h"
#include "output/ResultsData.h"
#include "pipeline/Computation.h"

namespace karvo::python {

/// Controls as the batch tool builds them from a settings file holding only
/// `assignments` ("SECTION.KEY=VALUE", applied in order over the defaults).
/// False with `problem` set when an assignment is malformed or names no key.
bool controlsFromAssignments(const std::vector<std::string>& assignments, Controls& controls,
                             std::string& problem);

struct SeriesFit {
    Controls controls;
    Computation computation;
    /// What the window would show in message boxes during the run.
    std::vector<std::string> messages;
    /// Wall seconds of the whole "Run Computation" (reading to report).
    double runSeconds = 0;

    bool completed() const { return computation.data.ok; }
    /// The stop message without ". Process stopped.", empty when the run completed.
    const std::string& stopMessage() const { return computation.data.message; }
};

/// What a fit keeps beside its constants.
struct FitRequest {
    output::OutputRequest data;
    bool report = true;
    int searchThreads = 0;  // as Computation has it
};

/// Runs "Run Computation" on the series. Never throws for a stop: the
/// message is in the result.
void fitSeries(SeriesFit& fit, std::span<const double> times, std::span<const double> values,
               const FitRequest& request);

/// The results as data of a completed fit for another request: the forecasts
/// at `horizon` and `step` (the fit's own settings where not given) and at
/// the request's times. Not ok with the stop message when a setting is refused.
output::SeriesResults resultsFor(SeriesFit& fit, const output::OutputRequest& request,
                                 std::optional<double> horizon, std::optional<double> step);

/// The observations of a text in the series format, read as "Run
/// Computation" reads them (data decimal separator `dataDecSep`, 0 '.' or
/// 1 ','). False with the stop message when the reader stops.
bool readSeriesText(std::string_view text, int dataDecSep, std::vector<double>& times,
                    std::vector<double>& values, std::string& stopMessage);

}  // namespace karvo::python
