#pragma once
// Small helpers of the input tests: run a reading step and catch its stop.

#include <string>
#include <vector>

#include "core/CommandFrame.h"
#include "core/ComputationState.h"

namespace karvo::testing {

/// Notifier that keeps every plain message shown.
struct RecordingNotifier : Notifier {
    std::vector<std::string> shown;
    void showPlainMessage(const std::string& text) override { shown.push_back(text); }
};

/// Runs step(); returns the message given to error(), or "" when the step completed.
template <class Step>
std::string stopMessage(ComputationState& state, Step&& step) {
    try {
        step();
    } catch (const ComputationStopped&) {
        return state.errorText;
    }
    return "";
}

}  // namespace karvo::testing
