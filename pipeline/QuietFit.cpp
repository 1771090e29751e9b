#include "pipeline/QuietFit.h"

#include "input/MethodSettings.h"

namespace karvo {

void fitQuietly(Computation& fit, const Controls& controls, std::span<const double> times,
                std::span<const double> values, bool collect, const std::atomic<bool>* cancel) {
    PipelineHost silent;
    // The method list sets the code, as choosing the method in the window does.
    fit.state.methodCode = methodControlStates(controls, fit.state.methodCode).methodCode;
    fit.searchThreads = 1;
    fit.writesReport = false;
    fit.cancel = cancel;
    if (collect)
        fit.dataRequest = output::OutputRequest{{}, {}, false, false};
    else
        fit.dataRequest.reset();
    const bool ok = fit.Execute(controls, times, values, silent, nullptr);
    if (!collect) {
        fit.data.ok = ok;
        if (!ok) fit.data.message = fit.state.errorText;
    }
}

}  // namespace karvo
