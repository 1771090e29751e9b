#pragma once
// The frame every computing command runs in: clock, busy cursor, default stop
// message, one protected block; on any failure a beep, Complete and the stop
// message followed by ". Process stopped.".

#include <exception>
#include <functional>
#include <string>

#include "core/ComputationState.h"

namespace karvo {

inline constexpr const char* defaultStopMessage = "Unspecified error ocured";

/// Raised by error(); the message travels in errorText.
struct ComputationStopped : std::exception {
    const char* what() const noexcept override { return "computation stopped"; }
};

/// A fault found by a check of our own (an array index, an integer overflow);
/// reported with the default message like every other fault.
struct ComputationFault : std::exception {
    const char* what() const noexcept override { return "computation fault"; }
};

/// A broken invariant of the program itself: a precondition a caller must
/// keep, an index that cannot be out of range. A fault in the code, never
/// the user's doing; the command stops with the default message all the same.
struct InvariantBroken : std::exception {
    const char* what() const noexcept override { return "invariant broken"; }
};

/// Stores the message and stops the command.
[[noreturn]] void error(ComputationState& state, std::string message);

/// Throws ComputationFault unless the condition holds: the checks that
/// data or settings can fail (an array a changed method left empty, a count
/// beyond 32 bits).
inline void require(bool condition) {
    if (!condition) throw ComputationFault();
}

/// Throws InvariantBroken unless the condition holds.
inline void invariant(bool condition) {
    if (!condition) throw InvariantBroken();
}

/// A plain message shown in the middle of a command (no icon, one OK button).
struct Notifier {
    virtual ~Notifier() = default;
    virtual void showPlainMessage(const std::string& text) = 0;
};

/// What a command needs from the front end that runs it. Every hook has a
/// do-nothing default, so the batch tool and tests supply only what they use.
struct CommandHost : Notifier {
    void showPlainMessage(const std::string&) override {}
    virtual void setBusyCursor(bool) {}
    virtual void beep() {}
    /// Modal error box; text already ends with ". Process stopped.".
    virtual void showStopMessage(const std::string&) {}
    /// Status-bar panel 3.
    virtual void setElapsedText(const std::string&) {}
    /// Complete shows the editors and the plot image again.
    virtual void showEditors() {}
    /// Current moment in days since 1970-01-01 (local time of day in the fraction).
    virtual double now();
    /// Local date and time as the report prints it: "d. m. yyyy, hh:mm:ss".
    virtual std::string nowText();
};

/// Text of status-bar panel 3: a blank, seconds with two decimals and a comma, " s".
std::string elapsedText(double seconds);

/// The end step of every command, on both paths.
void Complete(ComputationState& state, CommandHost& host);

/// The failure path of the frame: beep, Complete, the stop message.
void reportStop(ComputationState& state, CommandHost& host);

/// Runs steps inside the frame: the clock, then `beforeBusy` (the forecast
/// settings of "Plot Data" are read before the busy cursor and the default
/// message), the busy cursor, the default message, the steps and Complete.
/// Never lets an exception escape. Returns true when the steps completed.
bool runCommandFrame(ComputationState& state, CommandHost& host, const std::function<void()>& steps,
                     const std::function<void()>& beforeBusy = {});

}  // namespace karvo
