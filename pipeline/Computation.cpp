#include "pipeline/Computation.h"

#include "core/FpGuard.h"
#include "input/MethodSpec.h"
#include "input/SeriesReader.h"
#include "engine/Engine.h"
#include "params/ParamSelect.h"
#include "plot/Plot.h"
#include "report/Results.h"

namespace karvo {

void Computation::writeReport(const Controls& controls, PipelineHost& host) {
    try {
        ResultsResults(state, controls, results, host.nowText());
    } catch (...) {
        host.reportChanged(results);   // the lines written so far stay
        throw;
    }
    host.reportChanged(results);
}

bool Computation::Execute(const Controls& controls, std::string_view dataText, PipelineHost& host,
                          Canvas* plot) {
    state.runCount = 0;
    return runCommandFrame(state, host, [&] {
        state.resultsValid = false;
        forepar(state, controls);
        readdata(state, controls, dataText, host);
        readmethod(state, controls);
        ParamSelect(state, controls);
        run(state, controls);
        state.resultsValid = true;
        writeReport(controls, host);
        if (host.plotPageActive()) host.obrinfo();
        if (plot) {
            if (!controls.CombPlot) {
                DeletePlot(state, controls, *plot);
                AdjustPlotMargins(state, controls, *plot);
            }
            PlotPlot(state, controls, *plot);
        }
    });
}

bool Computation::AResultsExecute(const Controls& controls, PipelineHost& host) {
    if (!state.resultsValid) return false;
    return runCommandFrame(state, host, [&] {
        forepar(state, controls);
        writeReport(controls, host);
    });
}

bool Computation::APlotExecute(const Controls& controls, PipelineHost& host, Canvas* plot) {
    if (!state.resultsValid) return false;
    // The forecast settings are read before the busy cursor and the default
    // message: a forepar failure shows forepar's own message.
    try {
        state.startTime = host.now();
        clearFp();
        forepar(state, controls);
        host.setBusyCursor(true);
        state.errorText = defaultStopMessage;
        if (plot) {
            if (!controls.CombPlot) {
                DeletePlot(state, controls, *plot);
                AdjustPlotMargins(state, controls, *plot);
            }
            PlotPlot(state, controls, *plot);
        }
        checkFp();
        Complete(state, host);
        return true;
    } catch (...) {
    }
    try {
        reportStop(state, host);
    } catch (...) {
    }
    return false;
}

}  // namespace karvo
