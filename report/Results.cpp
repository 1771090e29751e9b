#include "report/Results.h"
namespace karvo {
void ResultsResults(ComputationState&, const Controls&, ReportDocument& d, const std::string&) { d.paragraphs.clear(); }
double normalPValue(double) { return 1; }
}
