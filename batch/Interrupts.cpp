#include "batch/Interrupts.h"

#include <signal.h>

#include "core/AtomicFile.h"

namespace karvo::batch {

namespace {

void onInterrupt(int signal) {
    removeLiveTemporaries();
    // End as the signal would have ended us, so callers see how the run ended.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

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
