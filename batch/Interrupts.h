#pragma once
// What karvo-batch does when it is interrupted (Ctrl+C, kill): the
// temporaries of its writes in progress go, then it ends as the signal says.

namespace karvo::batch {

/// Installs the handlers for SIGINT, SIGTERM and SIGHUP.
void removeTemporariesOnInterrupt();

/// A data file is read where the system maps it; one cut short while it is
/// read (SIGBUS) stops the run with a message instead of a crash.
void stopWhenAnInputShrinks();

}  // namespace karvo::batch
