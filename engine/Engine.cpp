#include "engine/Engine.h"
namespace karvo {
double power(double, double) { return 0; }
void run(ComputationState&, const Controls&) {}
double forecast(const ComputationState&, const Controls&, int, double) { return 0; }
double SmoothVal(const ComputationState&, const Controls&, int) { return 0; }
double vare(const ComputationState&, const Controls&, int, double) { return 0; }
double geomsum(const ComputationState&, double x) { return x; }
}
