#pragma once
// ResultsResults: the report of the last run, with the statistics it needs.

#include <string>

#include "core/ComputationState.h"
#include "core/Controls.h"
#include "report/ReportDocument.h"

namespace karvo {

/// Clears `document` and writes the whole report into it. `generatedAt` is
/// the date line's moment ("d. m. yyyy, hh:mm:ss"). A fault leaves the lines
/// written so far in the document and propagates.
void ResultsResults(ComputationState& state, const Controls& controls, ReportDocument& document,
                    const std::string& generatedAt);

/// Two-sided p-value of a standard normal statistic, rounded to 1e-05.
double normalPValue(double x);

}  // namespace karvo
