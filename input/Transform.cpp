#include "input/Transform.h"

#include <cmath>

namespace karvo {

Transformation transformationOf(const Controls& controls) {
    const int index = controls.transformation;
    return index >= 0 && index <= 4 ? static_cast<Transformation>(index) : Transformation::none;
}

// Both directions compute in extended precision and round once on return.

double Transform(const Controls& controls, double y) {
    long double v = y;
    switch (transformationOf(controls)) {
    case Transformation::logarithmic: return static_cast<double>(std::log(v));
    case Transformation::squareRoot: {
        // sqrt(y) - 1/sqrt(y) maps (0, inf) onto all reals.
        long double s = std::sqrt(v);
        return static_cast<double>(s - 1 / s);
    }
    case Transformation::inverseLogistic: return static_cast<double>(-std::log(1 / v - 1));
    case Transformation::inverseGompertz: return static_cast<double>(-std::log(-std::log(v)));
    case Transformation::none: break;
    }
    return y;
}

double InvTrans(const Controls& controls, double z) {
    long double v = z;
    switch (transformationOf(controls)) {
    case Transformation::logarithmic: return static_cast<double>(std::exp(v));
    case Transformation::squareRoot: {
        // The positive root s of s^2 - z s - 1 = 0, squared. For z < 0 the
        // sum z + sqrt(z^2 + 4) cancels; the equal 2 / (sqrt(z^2 + 4) - z) does not.
        long double w = v >= 0 ? (v + std::sqrt(v * v + 4)) / 2 : 2 / (std::sqrt(v * v + 4) - v);
        return static_cast<double>(w * w);
    }
    case Transformation::inverseLogistic: return static_cast<double>(1 / (std::exp(-v) + 1));
    case Transformation::inverseGompertz: return static_cast<double>(std::exp(-std::exp(-v)));
    case Transformation::none: break;
    }
    return z;
}

double logTransformSlope(const Controls& controls, double y) {
    long double v = y;
    switch (transformationOf(controls)) {
    case Transformation::logarithmic: return static_cast<double>(-std::log(v));
    case Transformation::squareRoot:
        // d(s - 1/s)/dy = (y + 1) / (2 y^(3/2))
        return static_cast<double>(std::log(v + 1) - std::log(2.0L) - 1.5L * std::log(v));
    case Transformation::inverseLogistic: return static_cast<double>(-std::log(v) - std::log(1 - v));
    case Transformation::inverseGompertz:
        return static_cast<double>(-std::log(v) - std::log(-std::log(v)));
    case Transformation::none: break;
    }
    return 0;
}

}  // namespace karvo
