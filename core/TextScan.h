#pragma once
// Passes over a whole text for one byte. A long text (a series file of
// many megabytes) is taken in parts side by side on the helper threads, so
// its pages are also brought in side by side the first time it is read.

#include <cstddef>
#include <string_view>

namespace karvo {

/// How many times `byte` occurs in `text`.
std::size_t countByte(std::string_view text, char byte);

/// Whether `byte` occurs in `text`.
bool holdsByte(std::string_view text, char byte);

}  // namespace karvo
