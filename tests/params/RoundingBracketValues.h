#pragma once
// Criterion values of a perfectly fitted series (rounding noise), found by the
// pipeline fuzzer: at the bound 0.88 the bracket of argmin stops shrinking,
// since 0.7 x + 0.3 x is not x after rounding, and a search that did not notice
// would alternate between two points for ever. Any other point gives 1e-16.

#include <map>

namespace karvo::test {

inline const std::map<double, double>& roundingBracketValues() {
    static const std::map<double, double> values = {
        {0.32000000000000006, 5.0461341790596527e-17},
        {0.40000000000000002, 1.0017660547605896e-16},
        {0.88000000000000012, 2.1684043449710089e-19},
        {0.91599999999999993, 5.1666827595936346e-17},
        {0.73599999999999999, 1.0187825159762096e-16},
        {0.83679999999999999, 1.006690905306795e-16},
        {0.86704000000000003, 1.0187825159762096e-16},
        {0.89080000000000004, 1.0407238277380349e-16},
        {0.876112, 1.9221618176607418e-18},
        {0.88324000000000003, 2.1684043449710089e-19},
        {0.88550799999999996, 9.5619281090018202e-17},
        {0.88, 1.5258216065392611e-16},
        {0.88323999999999991, 1.0407238277380349e-16},
    };
    return values;
}

/// The criterion value of point x in that run.
inline double roundingBracketValue(double x) {
    const auto& values = roundingBracketValues();
    auto at = values.find(x);
    return at == values.end() ? 1e-16 : at->second;
}

}  // namespace karvo::test
