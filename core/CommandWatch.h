#pragma once
// What a front end that runs a command on another thread sees of it while it
// runs, and how it asks it to stop: plain atomics the command writes and
// reads between its runs and report rows, never inside one run.

#include <atomic>
#include <cstdint>

#include "core/CommandFrame.h"

namespace karvo {

inline constexpr const char* cancelledMessage = "Computation cancelled";

/// Thrown at the next check after a stop was asked for; the frame reports
/// it with cancelledMessage.
struct CommandCancelled : ComputationStopped {};

enum class CommandStage : int { reading, fitting, writing, plotting };

struct CommandWatch {
    std::atomic<bool> stopAsked{false};
    std::atomic<CommandStage> stage{CommandStage::reading};
    std::atomic<std::int32_t> runs{0};
    std::atomic<std::int64_t> rows{0};

    /// A fresh command: nothing asked, nothing done.
    void reset() {
        stopAsked.store(false);
        stage.store(CommandStage::reading);
        runs.store(0);
        rows.store(0);
    }
    void checkStop() const {
        if (stopAsked.load(std::memory_order_relaxed)) throw CommandCancelled();
    }
    void enter(CommandStage next) {
        checkStop();
        stage.store(next, std::memory_order_relaxed);
    }
    /// Rows of the report written so far; a stop asked for ends the report here.
    void rowsWritten(std::int64_t count) {
        rows.store(count, std::memory_order_relaxed);
        checkStop();
    }
};

}  // namespace karvo
