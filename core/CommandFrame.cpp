/*
 * Runs a command's steps in one protected block and turns their failures into a message to the
 * host and a false return. The text travels in state.errorText, not in the exception: error()
 * fills it before throwing, and reportStop reads it. Complete ends both paths and measures from
 * state.startTime, so the clock is set before the steps begin.
 */
#include "core/CommandFrame.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "core/CommandWatch.h"
#include "core/FpGuard.h"
#include "core/NumberText.h"

namespace karvo {

void error(ComputationState& state, std::string message) {
    state.errorText = std::move(message);
    throw ComputationStopped();
}

namespace {

std::tm localNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

}  // namespace

double CommandHost::now() {
    using namespace std::chrono;
    auto since = system_clock::now().time_since_epoch();
    return duration<double>(since).count() / 86400.0;
}

std::string CommandHost::nowText() {
    std::tm t = localNow();
    char text[64];
    std::snprintf(text, sizeof text, "%d. %d. %04d, %02d:%02d:%02d", t.tm_mday, t.tm_mon + 1,
                  t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

std::string elapsedText(double seconds) { return " " + formatFixedPlain(seconds, 2, ',') + " s"; }

void Complete(ComputationState& state, CommandHost& host) {
    host.setBusyCursor(false);
    host.showEditors();
    decimalSeparator = ',';
    double elapsed = (host.now() - state.startTime) * 86400.0;
    host.setElapsedText(elapsedText(elapsed));
}

void reportStop(ComputationState& state, CommandHost& host) {
    host.beep();
    // Complete comes before the message, so a host that blocks in a modal box has already been
    // told to drop the busy cursor, and the wait is not counted as elapsed time.
    Complete(state, host);
    host.showStopMessage(state.errorText + ". Process stopped.");
}

bool runCommandFrame(ComputationState& state, CommandHost& host, const std::function<void()>& steps,
                     const std::function<void()>& beforeBusy) {
    try {
        state.startTime = host.now();
        clearFp();
        if (beforeBusy) beforeBusy();
        host.setBusyCursor(true);
        state.errorText = defaultStopMessage;
        steps();
        // Still inside the try, so anything thrown here takes the failure path instead of
        // returning true.
        checkFp();
        Complete(state, host);
        return true;
    } catch (const CommandCancelled&) {
        // CommandCancelled is thrown without going through error(), so its text is set here.
        state.errorText = cancelledMessage;
    } catch (...) {
        // ComputationStopped carries its message in errorText; every other
        // fault (floating point, index, memory) shows the default one.
    }
    try {
        reportStop(state, host);
    } catch (...) {}
    return false;
}

}  // namespace karvo
