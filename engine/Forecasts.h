#pragma once
// The forecast of each method from its states, written once: the forecast
// query and the one-step pass of the criterion both take it from here, in
// extended precision and rounded once.

#include <algorithm>
#include <cmath>

namespace karvo::engine {

/// Code 0: L + phi^h T, given phi^h.
inline double simpleForecast(long double level, long double correction, double decay) {
    return static_cast<double>(level + decay * correction);
}

/// Codes 2 and 3: L + geomsum(h) T.
inline double holtForecast(long double level, long double sum, double trend) {
    return static_cast<double>(level + sum * trend);
}

/// Codes 5 and 7: L - T h (the trend is kept as the slope into the past).
inline double linearForecast(long double level, double trend, long double h) {
    return static_cast<double>(level - trend * h);
}

/// Codes 6 and 8: L - T h + C h^2.
inline double quadraticForecast(long double level, double trend, double quad, long double h) {
    return static_cast<double>(level - trend * h + quad * h * h);
}

/// Code 4: L + h T + season, or max(0, L + h T) e^season when multiplicative.
inline double seasonalForecast(long double level, long double slope, double h, long double season,
                               bool multiplicative) {
    if (multiplicative) return static_cast<double>(std::max(0.0L, level + h * slope) * std::exp(season));
    return static_cast<double>(level + h * slope + season);
}

}  // namespace karvo::engine
