#include "input/Transform.h"
namespace karvo { double Transform(const Controls&, double y) { return y; } double InvTrans(const Controls&, double z) { return z; } }
