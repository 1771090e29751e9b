#include "batch/Interrupts.h"

#include <signal.h>
#include <unistd.h>

#include "batch/BatchOptions.h"
#include "core/AtomicFile.h"

namespace karvo::batch {

namespace {

void onInterrupt(int signal) {
    removeLiveTemporaries();
    // End as the signal would have ended us, so callers see how the run ended.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void onShrunkInput(int) {
    removeLiveTemporaries();
    static constexpr char message[] = "karvo-batch: a data file was cut short while it was read\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, message, sizeof message - 1);
    ::_exit(exit_code::stopped);
}

}  // namespace

void stopWhenAnInputShrinks() {
    struct sigaction action {};
    action.sa_handler = onShrunkInput;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, nullptr);
}

void removeTemporariesOnInterrupt() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signal);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction previous {};
        // A signal ignored by whoever started us (nohup) stays ignored.
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace karvo::batch
