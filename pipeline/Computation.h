#pragma once
// The three computing commands on one computation state: "Run Computation",
// "Write out Results" and "Plot Data". Front ends own one Computation, fill
// Controls from their widgets (or a settings file) and call these.

#include <atomic>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "core/CommandFrame.h"
#include "core/CommandWatch.h"
#include "core/ComputationState.h"
#include "core/Controls.h"
#include "output/ResultsData.h"
#include "plot/Canvas.h"
#include "report/ReportDocument.h"

namespace karvo {

/// What the commands need from the window beyond the frame's hooks.
struct PipelineHost : CommandHost {
    /// The plot page is the active page (obrinfo then refreshes the plot-size panels).
    virtual bool plotPageActive() { return false; }
    virtual void obrinfo() {}
    /// The report document changed (also after a stop inside the report writer).
    virtual void reportChanged(const ReportDocument&) {}
};

class Computation {
public:
    ComputationState state;
    /// The last report written (the window renders it into its editor).
    ReportDocument results;
    /// Threads the search of the constants may use (0: every core; 1: its own only).
    int searchThreads = 0;
    /// Wall seconds the last "Run Computation" spent choosing the constants
    /// and running the engine with them (the fit, without reading and report).
    double fitSeconds = 0;

    /// "Run Computation" (F9). `plot` may be null (no plot image).
    /// Returns true when every step completed.
    bool Execute(const Controls& controls, std::string_view dataText, PipelineHost& host, Canvas* plot);

    /// "Run Computation" on a series held as arrays instead of the data
    /// editor's text: times[k] and values[k] are observation k + 1. The same
    /// checks, messages, search, engine run, report and plot as the text
    /// path give for the same numbers (see readseries).
    bool Execute(const Controls& controls, std::span<const double> times, std::span<const double> values,
                 PipelineHost& host, Canvas* plot);

    /// False: "Run Computation" stops after the final engine run and writes
    /// no report document (callers that take the results as data, see
    /// output/ResultsData.h, compute the same statistics themselves).
    bool writesReport = true;

    /// When set, "Run Computation" collects its results as data into `data`
    /// after the final engine run (before the report and the plot).
    std::optional<output::OutputRequest> dataRequest;
    /// The results as data of the last "Run Computation" while dataRequest
    /// is set: on a stop, not ok with the stop message.
    output::SeriesResults data;

    /// When set and raised, the search of the constants stops the command
    /// with cancelledMessage at its next evaluation.
    const std::atomic<bool>* cancel = nullptr;

    /// "Write out Results": nothing happens while resultsValid is false.
    bool AResultsExecute(const Controls& controls, PipelineHost& host);

    /// "Plot Data": nothing happens while resultsValid is false.
    bool APlotExecute(const Controls& controls, PipelineHost& host, Canvas* plot);

private:
    bool runSteps(const Controls& controls, PipelineHost& host, Canvas* plot,
                  const std::function<void()>& readSeries);
    void selectConstants(const Controls& controls);
    void writeReport(const Controls& controls, PipelineHost& host);
    void plotSteps(const Controls& controls, Canvas* plot);
};

/// A computation set up as the window sets it up before "Run Computation":
/// the method code of the chosen method and the number of digits.
void prepareComputation(Computation& computation, const Controls& controls);

}  // namespace karvo
