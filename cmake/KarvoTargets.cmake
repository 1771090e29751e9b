# Compiler settings and the helpers every folder's CMakeLists uses.

# The computation relies on floating-point status flags: no fast-math, no
# contraction into FMA (results must not depend on the CPU), and no constant
# folding or reordering that would raise a flag on a path the program never
# takes or hide a fault from the guard. gcc honours the flags with
# -frounding-math; clang assumes by default that the flags are never read and
# needs the strict exception model as well.
add_library(karvo_strict_fp INTERFACE)
add_library(karvo::strict_fp ALIAS karvo_strict_fp)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(karvo_strict_fp INTERFACE
    -fno-fast-math -ffp-contract=off -frounding-math)
elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_options(karvo_strict_fp INTERFACE
    -fno-fast-math -ffp-contract=off -frounding-math -ffp-exception-behavior=strict)
else()
  message(FATAL_ERROR "KARVO builds with gcc or clang (found ${CMAKE_CXX_COMPILER_ID}): "
                      "the floating-point fault guard needs their strict floating-point flags")
endif()

# Warnings for the project's own code only.
function(karvo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# karvo_library(NAME SOURCES file.cpp... [DEPENDS target...])
# One static library per folder, karvo::NAME, from the sources listed (paths
# relative to the calling folder). Whatever links it, and so compiles its
# inline headers, gets the strict floating-point model too.
function(karvo_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;DEPENDS")
  add_library(karvo_${name} STATIC ${arg_SOURCES})
  add_library(karvo::${name} ALIAS karvo_${name})
  target_include_directories(karvo_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(karvo_${name} PUBLIC ${arg_DEPENDS} karvo::strict_fp)
  karvo_warnings(karvo_${name})
  if(KARVO_PYTHON)
    # Linked into the Python module as well; without interposition the calls
    # inside a library stay as direct as in a plain executable.
    set_target_properties(karvo_${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_compile_options(karvo_${name} PRIVATE -fno-semantic-interposition)
  endif()
endfunction()

# karvo_program(NAME SOURCES file.cpp... [DEPENDS target...])
# An executable of the project's own (a front end, a benchmark, a tool).
function(karvo_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;DEPENDS")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_DEPENDS} karvo::strict_fp)
  karvo_warnings(${name})
endfunction()
