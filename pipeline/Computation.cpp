/*
 * Runs the three commands on one shared state, each inside runCommandFrame, which reports whether
 * all steps completed. Both Execute overloads go through runSteps and differ only in how the
 * series is read; it then selects the constants, runs the engine, and collects, writes and plots
 * the results as requested. The report and plot commands reuse the state a run left behind, and
 * resultsValid decides whether they may.
 */
#include "pipeline/Computation.h"

#include <chrono>

#include "core/FpGuard.h"
#include "input/MethodSettings.h"
#include "input/SeriesReader.h"
#include "output/ResultsData.h"
#include "params/ParamSelect.h"
#include "params/RecordFit.h"
#include "plot/Plot.h"
#include "report/Results.h"

namespace karvo {

namespace {

/// Tells a watching front end what the command does now; a stop it asked
/// for ends the command here.
void enter(ComputationState& state, CommandStage stage) {
    if (state.watch) state.watch->enter(stage);
}

}  // namespace

void Computation::writeReport(const Controls& controls, PipelineHost& host) {
    enter(state, CommandStage::writing);
    try {
        ResultsResults(state, controls, results, host.nowText());
    } catch (...) {
        host.reportChanged(results);  // the lines written so far stay
        // Thrown on so that the command still counts as stopped.
        throw;
    }
    host.reportChanged(results);
}

// Without "Combine Plots" the image is cleared and the range fitted anew;
// with it the new curves go over the old image in the old range.
void Computation::plotSteps(const Controls& controls, Canvas* plot) {
    if (!plot) return;
    enter(state, CommandStage::plotting);
    if (controls.CombPlot)
        PlotPlot(state, controls, *plot);
    else
        PlotAnew(state, controls, *plot);
}

bool Computation::Execute(const Controls& controls, std::string_view dataText, PipelineHost& host,
                          Canvas* plot) {
    return runSteps(controls, host, plot, [&] { readdata(state, controls, dataText, host); });
}

bool Computation::Execute(const Controls& controls, std::span<const double> times,
                          std::span<const double> values, PipelineHost& host, Canvas* plot) {
    return runSteps(controls, host, plot, [&] { readseries(state, controls, times, values, host); });
}

bool Computation::runSteps(const Controls& controls, PipelineHost& host, Canvas* plot,
                           const std::function<void()>& readSeries) {
    state.runCount = 0;
    // Cleared before the frame starts, so an earlier run's results cannot pass for this one's.
    data = {};
    const bool completed = runCommandFrame(state, host, [&] {
        // Stays false until the engine has run, so after a stop in reading or fitting the other
        // two commands do nothing. A stop during the report or the plot comes after it is true
        // again, and both commands can then be repeated.
        state.resultsValid = false;
        forepar(state, controls);
        readSeries();
        readmethod(state, controls);
        const auto fitStart = std::chrono::steady_clock::now();
        enter(state, CommandStage::fitting);
        selectConstants(controls);
        run(state, controls);
        fitSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - fitStart).count();
        state.resultsValid = true;
        if (dataRequest) data = output::collectResults(state, controls, *dataRequest);
        if (writesReport) writeReport(controls, host);
        if (host.plotPageActive()) host.obrinfo();
        plotSteps(controls, plot);
    });
    if (!completed) {
        // Also drops results already collected when the stop came later, in the report or the
        // plot, so callers see either a complete set or only the message.
        data = {};
        data.message = state.errorText;
    }
    return completed;
}

void Computation::selectConstants(const Controls& controls) {
    if (!cancel) return ParamSelect(state, controls, searchThreads);
    // One thread: a caller that cancels runs several fits side by side.
    ParamSelect(state, controls, [&](double x) {
        // Tested before each evaluation, so a cancel waits for at most the evaluation in progress.
        if (cancel->load(std::memory_order_relaxed)) error(state, cancelledMessage);
        return criterium(state, controls, x);
    });
}

bool Computation::AResultsExecute(const Controls& controls, PipelineHost& host) {
    // False means that nothing was done; a stop inside the frame returns false too, so the return
    // value alone does not tell them apart.
    if (!state.resultsValid) return false;
    return runCommandFrame(state, host, [&] {
        forepar(state, controls);
        writeReport(controls, host);
    });
}

bool Computation::APlotExecute(const Controls& controls, PipelineHost& host, Canvas* plot) {
    if (!state.resultsValid) return false;
    return runCommandFrame(
        state, host, [&] { plotSteps(controls, plot); }, [&] { forepar(state, controls); });
}

void prepareComputation(Computation& computation, const Controls& controls) {
    computation.state.methodCode = methodControlStates(controls, 0).methodCode;
    // The cast keeps 8 bits, so digits must lie between 0 and 255 to arrive unchanged.
    computation.state.resultDigits = static_cast<std::uint8_t>(controls.digits);
}

}  // namespace karvo
