#pragma once
// The program's version, set once in the top CMakeLists (project VERSION).

namespace karvo {

#ifndef KARVO_VERSION
#define KARVO_VERSION "0.0.0"
#endif

inline constexpr const char* programVersion = KARVO_VERSION;

}  // namespace karvo
