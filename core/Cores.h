#pragma once
// How many processors this program may run on.

namespace karvo {

/// The processors the process may be scheduled on (its affinity mask, which
/// `taskset` and container limits narrow), at least 1.
int usableCores();

}  // namespace karvo
