#pragma once
// ResultsResults: the report of the last run, with the statistics it needs.

#include <string>

#include "core/ComputationState.h"
#include "core/Controls.h"
#include "report/ReportDocument.h"
#include "report/Statistics.h"  // normalPValue and the other statistics

namespace karvo {

/// Clears `document` and writes the whole report into it. `generatedAt` is
/// the date line's moment ("d. m. yyyy, hh:mm:ss"). A fault leaves the lines
/// written so far in the document and propagates.
void ResultsResults(ComputationState& state, const Controls& controls, ReportDocument& document,
                    const std::string& generatedAt);

/// Two-sided p-value of a standard normal statistic, rounded to 1e-05.
double normalPValue(double x);

/// "\t! ! !" below 0.01, "\t! !" below 0.05, "\t!" below 0.10, else empty.
std::string significanceMarks(double p);

enum class Constant { alpha, gamma, third };  // third: damping constant or delta

/// The value text of a smoothing constant: fixed6 of the value and
/// "\t (optimized)", or the edit's text as typed and "\t (fixed)".
/// Uses the current decimalSeparator.
std::string constantText(const ComputationState& state, const Controls& controls, Constant which);

}  // namespace karvo
