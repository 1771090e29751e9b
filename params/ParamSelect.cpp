#include "params/ParamSelect.h"
namespace karvo {
void ParamSelect(ComputationState&, const Controls&) {}
double criterium(ComputationState&, const Controls&, double) { return 0; }
double argmin(ComputationState&, double x0, const std::function<double(double)>&) { return x0; }
void searchDirections(ComputationState&, const Controls&) {}
}
