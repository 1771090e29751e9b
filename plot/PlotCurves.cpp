/*
 * Passes each request on to the engine function of the same name, adding the stored arguments it
 * needs.
 */
#include "plot/PlotCurves.h"

#include "input/Transform.h"
#include "params/RecordFit.h"

namespace karvo {

// State and controls are held by reference, so both must outlive this object.
EngineCurves::EngineCurves(const ComputationState& state, const Controls& controls)
    : state_(state),
      controls_(controls),
      series_(seriesOf(state)),
      params_(fitParametersOf(state, controls)) {}

double EngineCurves::forecast(int i, double x) const {
    return karvo::forecast(series_, params_, state_, i, x);
}

double EngineCurves::SmoothVal(int i) const { return karvo::SmoothVal(series_, params_, state_, i); }

double EngineCurves::vare(int i, double x) const { return karvo::vare(params_, state_, i, x); }

double EngineCurves::InvTrans(double z) const { return karvo::InvTrans(controls_, z); }

}  // namespace karvo
