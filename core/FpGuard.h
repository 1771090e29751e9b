#pragma once
// The floating-point fault guard. A command stops on an invalid operation,
// a division by zero or an overflow; underflow and inexact results are not
// faults. Every protected unit starts with clean status flags and tests them
// at its end: checkFp() turns a raised fault into a FloatingPointFault, and
// tryFp() evaluates a unit that recovers on its own (a criterion term, the
// Holt-Winters correction, the search ratio) without disturbing the flags of
// the unit around it.

#include <cfenv>
#include <exception>
#include <optional>

namespace karvo {

struct FloatingPointFault : std::exception {
    const char* what() const noexcept override { return "floating-point fault"; }
};

inline constexpr int fpFaultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

inline void clearFp() { std::feclearexcept(FE_ALL_EXCEPT); }

inline bool fpFaultRaised() { return std::fetestexcept(fpFaultFlags) != 0; }

/// Throws FloatingPointFault when a fault was raised since the flags were last cleared.
inline void checkFp() {
    if (fpFaultRaised()) throw FloatingPointFault();
}

/// Evaluates unit() as its own protected unit. Returns its value, or nothing
/// when it raised a fault (or threw FloatingPointFault). The flags of the
/// surrounding unit are left as they were before.
template <class Unit>
std::optional<double> tryFp(Unit&& unit) {
    std::fexcept_t outer;
    std::fegetexceptflag(&outer, FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
    std::optional<double> result;
    try {
        volatile double value = unit();
        if (!fpFaultRaised()) result = value;
    } catch (const FloatingPointFault&) {
    }
    std::fesetexceptflag(&outer, FE_ALL_EXCEPT);
    return result;
}

/// A unit with its own flags: starts clean, so checkFp() inside sees only
/// the faults raised since; on leaving, the flags of the surrounding unit come
/// back as they were. For work that also runs outside a command (a redraw
/// after a resize), where leftover flags must not stop it.
class FpScope {
public:
    FpScope() {
        std::fegetexceptflag(&outer_, FE_ALL_EXCEPT);
        std::feclearexcept(FE_ALL_EXCEPT);
    }
    ~FpScope() { std::fesetexceptflag(&outer_, FE_ALL_EXCEPT); }
    FpScope(const FpScope&) = delete;
    FpScope& operator=(const FpScope&) = delete;

private:
    std::fexcept_t outer_;
};

}  // namespace karvo
