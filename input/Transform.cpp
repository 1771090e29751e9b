#include "input/Transform.h"

#include <cmath>

namespace karvo {

int transformationCode(const Controls& controls) {
    int code = controls.transformation;
    return code >= 0 && code <= 4 ? code : 0;
}

// Both directions compute in extended precision and round once on return.

double Transform(const Controls& controls, double y) {
    long double v = y;
    switch (transformationCode(controls)) {
    case 1:
        return static_cast<double>(std::log(v));
    case 2: {
        // sqrt(y) - 1/sqrt(y) maps (0, inf) onto all reals.
        long double s = std::sqrt(v);
        return static_cast<double>(s - 1 / s);
    }
    case 3:
        return static_cast<double>(-std::log(1 / v - 1));
    case 4:
        return static_cast<double>(-std::log(-std::log(v)));
    default:
        return y;
    }
}

double InvTrans(const Controls& controls, double z) {
    long double v = z;
    switch (transformationCode(controls)) {
    case 1:
        return static_cast<double>(std::exp(v));
    case 2: {
        // The positive root s of s^2 - z s - 1 = 0, squared.
        long double w = (v + std::sqrt(v * v + 4)) / 2;
        return static_cast<double>(w * w);
    }
    case 3:
        return static_cast<double>(1 / (std::exp(-v) + 1));
    case 4:
        return static_cast<double>(std::exp(-std::exp(-v)));
    default:
        return z;
    }
}

double logTransformSlope(const Controls& controls, double y) {
    long double v = y;
    switch (transformationCode(controls)) {
    case 1:
        return static_cast<double>(-std::log(v));
    case 2:
        // d(s - 1/s)/dy = (y + 1) / (2 y^(3/2))
        return static_cast<double>(std::log(v + 1) - std::log(2.0L) - 1.5L * std::log(v));
    case 3:
        return static_cast<double>(-std::log(v) - std::log(1 - v));
    case 4:
        return static_cast<double>(-std::log(v) - std::log(-std::log(v)));
    default:
        return 0;
    }
}

}  // namespace karvo
