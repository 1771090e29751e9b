#pragma once
// The floating-point fault guard. A command stops on an invalid operation,
// a division by zero or an overflow; underflow and inexact results are not
// faults. Every protected unit starts with clean status flags and tests them
// at its end: checkFp() turns a raised fault into a FloatingPointFault, and
// tryFp() evaluates a unit that recovers on its own (a criterion term, the
// Holt-Winters correction, the search ratio) without disturbing the flags of
// the unit around it. FpScope is the only saver of the flags.

#include <cfenv>
#include <exception>
#include <optional>
#include <type_traits>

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

/// The one way to save and give back the floating-point flags. A unit with
/// its own flags starts clean, so checkFp() inside sees only the faults
/// raised since; on leaving, the flags of the surrounding unit come back as
/// they were (for work that also runs outside a command, a redraw after a
/// resize, where leftover flags must not stop it, and for whatever a toolkit
/// raises inside its own code). A unit that is undone where it fails keeps
/// the flags as it found them and, once it has succeeded, keeps what it
/// raised.
class FpScope {
public:
    enum class Start { clean, asFound };

    explicit FpScope(Start start = Start::clean) {
        std::fegetexceptflag(&outer_, FE_ALL_EXCEPT);
        if (start == Start::clean) std::feclearexcept(FE_ALL_EXCEPT);
    }
    ~FpScope() {
        if (!kept_) std::fesetexceptflag(&outer_, FE_ALL_EXCEPT);
    }
    FpScope(const FpScope&) = delete;
    FpScope& operator=(const FpScope&) = delete;

    /// The flags stay as they are now when the scope ends.
    void keepFlags() { kept_ = true; }

private:
    std::fexcept_t outer_;
    bool kept_ = false;
};

/// Evaluates unit() as its own protected unit, leaving the flags of the
/// surrounding unit as they were. For a unit with a value: the value, or
/// nothing when it raised a fault (or threw FloatingPointFault). For a unit
/// without one: whether it ran clean.
template <class Unit>
auto tryFp(Unit&& unit) {
    FpScope scope;
    if constexpr (std::is_void_v<std::invoke_result_t<Unit&>>) {
        try {
            unit();
            return !fpFaultRaised();
        } catch (const FloatingPointFault&) {
            return false;
        }
    } else {
        std::optional<double> result;
        try {
            volatile double value = unit();
            if (!fpFaultRaised()) result = value;
        } catch (const FloatingPointFault&) {}
        return result;
    }
}

}  // namespace karvo
