#pragma once
// Floating-point faults of the plot are the plot's own: fitting and drawing
// also run outside a command (a resize redraws), where the status flags may
// still hold whatever the window raised before. A scope starts with clean
// flags, checkFp() inside it sees only faults raised since, and on leaving
// the flags of the surrounding unit come back as they were.

#include <cfenv>

#include "core/FpGuard.h"

namespace karvo {

class PlotFpScope {
public:
    PlotFpScope() {
        std::fegetexceptflag(&outer_, FE_ALL_EXCEPT);
        std::feclearexcept(FE_ALL_EXCEPT);
    }
    ~PlotFpScope() { std::fesetexceptflag(&outer_, FE_ALL_EXCEPT); }
    PlotFpScope(const PlotFpScope&) = delete;
    PlotFpScope& operator=(const PlotFpScope&) = delete;

private:
    std::fexcept_t outer_;
};

}  // namespace karvo
