#pragma once
// The list of methods and the program's other choices as types. Each method
// has one row of traits: where it stands in the method list, its name, the
// constants beside alpha it uses, the engine arrays it needs and the fewest
// observations it can start from. Code asks the row, never compares codes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/CommandFrame.h"
#include "core/Lists.h"

namespace karvo {

/// The methods by their code (methodCode), which is not their list position.
enum class Method : std::uint8_t {
    simpleSmoothing = 0,
    arima = 1,
    holt = 2,
    modifiedHolt = 3,
    holtWinters = 4,
    doubleSmoothing = 5,
    tripleSmoothing = 6,
    dlsLinear = 7,
    dlsQuadratic = 8,
};

/// The criteria in list order (int underneath: the criterion engine carries
/// the list index as it is, one outside the list included).
enum class Criterion { minimalMse = 0, minimalMae = 1, minimalMape = 2, maximalLikelihood = 3 };

/// The transformations in list order.
enum class Transformation : std::uint8_t {
    none = 0,
    logarithmic = 1,
    squareRoot = 2,
    inverseLogistic = 3,
    inverseGompertz = 4,
};

/// How Holt-Winters models the season: indices or harmonics, added to the
/// trend or multiplying it.
enum class Seasonality : std::uint8_t {
    additiveIndices,
    multiplicativeIndices,
    additiveHarmonics,
    multiplicativeHarmonics
};

constexpr Seasonality seasonalityOf(bool harmonics, bool multiplicative) {
    if (harmonics)
        return multiplicative ? Seasonality::multiplicativeHarmonics : Seasonality::additiveHarmonics;
    return multiplicative ? Seasonality::multiplicativeIndices : Seasonality::additiveIndices;
}
constexpr bool usesHarmonics(Seasonality s) {
    return s == Seasonality::additiveHarmonics || s == Seasonality::multiplicativeHarmonics;
}
constexpr bool isMultiplicative(Seasonality s) {
    return s == Seasonality::multiplicativeIndices || s == Seasonality::multiplicativeHarmonics;
}

struct MethodTraits {
    Method method;
    int listPosition;
    // Constants beside alpha. The damping constant and delta share one value.
    bool gamma, damping, delta;
    // Engine arrays of n + 1 states besides the levels.
    bool trends, weights, arimaVariances, quadTerms;
    bool seasons;  // the seasonal rows and the seasonality settings
    int leastInitCount;

    constexpr std::string_view name() const {
        return methodItems[static_cast<std::size_t>(listPosition)];
    }
};

/// One row per method, in code order.
inline constexpr std::array<MethodTraits, 9> methodTable = {{
    // method                   list  gamma  damp   delta  trend  weight arimaV quad   season init
    {Method::simpleSmoothing, 0, true, true, false, true, true, false, false, false, 1},
    {Method::arima, 1, false, false, false, false, false, true, false, false, 1},
    {Method::holt, 4, true, true, false, true, true, false, false, false, 2},
    {Method::modifiedHolt, 5, true, true, false, true, true, false, false, false, 2},
    {Method::holtWinters, 6, true, false, true, true, true, false, false, true, 1},
    {Method::doubleSmoothing, 2, false, false, false, true, false, false, false, false, 2},
    {Method::tripleSmoothing, 7, false, false, false, true, false, false, true, false, 3},
    {Method::dlsLinear, 3, false, false, false, true, false, false, false, false, 2},
    {Method::dlsQuadratic, 8, false, false, false, true, false, false, true, false, 3},
}};

constexpr bool tableInCodeOrder() {
    for (std::size_t code = 0; code < methodTable.size(); ++code)
        if (static_cast<std::size_t>(methodTable[code].method) != code) return false;
    return true;
}
static_assert(tableInCodeOrder());

constexpr const MethodTraits& traitsOf(Method method) {
    return methodTable[static_cast<std::size_t>(method)];
}

/// The method of a code read into the record; a code outside the table is
/// a broken invariant, not a user's mistake.
inline Method methodOfCode(std::uint8_t code) {
    invariant(code < methodTable.size());
    return static_cast<Method>(code);
}
inline const MethodTraits& traitsOfCode(std::uint8_t code) { return traitsOf(methodOfCode(code)); }

/// The method code at each position of the method list.
inline constexpr std::array<std::uint8_t, 9> methodCodeOfItem = [] {
    std::array<std::uint8_t, 9> codes{};
    for (const MethodTraits& t : methodTable)
        codes[static_cast<std::size_t>(t.listPosition)] = static_cast<std::uint8_t>(t.method);
    return codes;
}();

}  // namespace karvo
