#pragma once
// The five value transformations and their inverses; the code is the index
// of the transformation list, read at every call.

#include "core/Controls.h"
#include "core/MethodList.h"

namespace karvo {

/// The transformation of the list: its chosen item, or "None" when the index
/// is outside 0..4 (only a damaged settings file can give one). Transform,
/// InvTrans and the reader's domain checks all go by it.
Transformation transformationOf(const Controls& controls);

/// The chosen transformation of an observed value; the reader checks the
/// domain before calling it.
double Transform(const Controls& controls, double y);

/// Back to the scale of the observations; defined for every real z. An
/// overflow raises the floating-point overflow flag (a fault of the command).
double InvTrans(const Controls& controls, double z);

/// ln |dz/dy| of the chosen transformation at an observed value y inside
/// its domain: what a density on the transformed scale gains on the way
/// back to the observed one.
double logTransformSlope(const Controls& controls, double y);

}  // namespace karvo
