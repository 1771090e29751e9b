#pragma once
// Item texts of the program's lists, in list order.

#include <array>
#include <cstdint>
#include <string_view>

namespace karvo {

inline constexpr std::array<std::string_view, 9> methodItems = {
    "Simple exponential smoothing",
    "Irregulary observed ARIMA(0, 1, 1)",
    "Double exponential smoothing",
    "DLS linear trend",
    "Holt method",
    "Modified Holt method",
    "Holt-Winters method",
    "Triple exponential smoothing",
    "DLS quadratic trend",
};

/// Short names of the methods, in list order, for command lines and data files.
inline constexpr std::array<std::string_view, 9> methodKeys = {
    "ses",           "arima",        "double", "dls-linear",    "holt",
    "modified-holt", "holt-winters", "triple", "dls-quadratic",
};

inline constexpr std::array<std::string_view, 5> transformationItems = {
    "None", "Logarithmic", "Square root", "Inverse logistic", "Inverse Gompertz",
};

/// Short names of the transformations, in list order.
inline constexpr std::array<std::string_view, 5> transformationKeys = {
    "none", "log", "sqrt", "logistic", "gompertz",
};

inline constexpr std::array<std::string_view, 4> criterionItems = {
    "Minimal MSE",
    "Minimal MAE",
    "Minimal MAPE",
    "Maximal likelihood",
};

/// Short names of the criteria, in list order.
inline constexpr std::array<std::string_view, 4> criterionKeys = {"mse", "mae", "mape", "likelihood"};

inline constexpr std::array<std::string_view, 6> confidenceItems = {
    "none", "50%", "75%", "90%", "95%", "99%",
};

inline constexpr std::array<std::string_view, 2> separatorItems = {
    " . (point)",
    " , (comma)",
};

inline constexpr std::array<std::string_view, 4> periodItems = {"4", "7", "12", "24"};

/// Text of item `index` of a list, empty when no item is chosen.
template <std::size_t N>
constexpr std::string_view itemText(const std::array<std::string_view, N>& items, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < N ? items[index] : std::string_view{};
}

/// The separator character of a separator list index.
constexpr char separatorOf(int index) { return index == 1 ? ',' : '.'; }

}  // namespace karvo
