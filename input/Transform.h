#pragma once
// The five value transformations and their inverses; the code is the index
// of the transformation list, read at every call.

#include "core/Controls.h"

namespace karvo {

double Transform(const Controls& controls, double y);
double InvTrans(const Controls& controls, double z);

}  // namespace karvo
