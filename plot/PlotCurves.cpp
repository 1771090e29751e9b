#include "plot/PlotCurves.h"

#include "input/Transform.h"
#include "params/RecordFit.h"

namespace karvo {

double EngineCurves::forecast(int i, double x) const { return karvo::forecast(state_, controls_, i, x); }

double EngineCurves::SmoothVal(int i) const { return karvo::SmoothVal(state_, controls_, i); }

double EngineCurves::vare(int i, double x) const { return karvo::vare(state_, controls_, i, x); }

double EngineCurves::InvTrans(double z) const { return karvo::InvTrans(controls_, z); }

}  // namespace karvo
