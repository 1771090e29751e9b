#pragma once
// What karvo-batch does when it is interrupted (Ctrl+C, kill): the
// temporaries of its writes in progress go, then it ends as the signal says.

namespace karvo::batch {

/// Installs the handlers for SIGINT, SIGTERM and SIGHUP.
void removeTemporariesOnInterrupt();

}  // namespace karvo::batch
