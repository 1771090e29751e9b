/*
 * Defines methodControlStates to return default states with the given code; the other three
 * functions do nothing.
 */
#include "input/MethodSpec.h"
namespace karvo {
MethodControlStates methodControlStates(const Controls&, std::uint8_t c) { MethodControlStates s; s.methodCode = c; return s; }
void applyMethodControlStates(Controls&, const MethodControlStates&) {}
void readmethod(ComputationState&, const Controls&) {}
void forepar(ComputationState&, const Controls&) {}
}
