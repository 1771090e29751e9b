#pragma once
// What the plot asks of the last run: the engine's forecast, smoothed value
// and error variance on the transformed scale, and the way back to the scale
// of the observations. The program answers from the engine; tests answer
// with curves of their own, so a drawing can be checked point by point.

#include "core/ComputationState.h"
#include "core/Controls.h"
#include "engine/FitParameters.h"
#include "engine/SeriesView.h"

namespace karvo {

struct PlotCurves {
    virtual ~PlotCurves() = default;
    virtual double forecast(int i, double x) const = 0;
    virtual double SmoothVal(int i) const = 0;
    virtual double vare(int i, double x) const = 0;
    virtual double InvTrans(double z) const = 0;
};

/// The curves of the engine's states in `state`, read with the current
/// controls. The series and the parameters are taken once: a drawing asks
/// for millions of points and changes neither.
class EngineCurves final : public PlotCurves {
public:
    EngineCurves(const ComputationState& state, const Controls& controls);
    double forecast(int i, double x) const override;
    double SmoothVal(int i) const override;
    double vare(int i, double x) const override;
    double InvTrans(double z) const override;

private:
    const ComputationState& state_;
    const Controls& controls_;
    SeriesView series_;
    FitParameters params_;
};

}  // namespace karvo
