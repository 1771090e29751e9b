/*
 * Counts processors from the scheduling mask on Linux, otherwise from the standard library.
 */
#include "core/Cores.h"

#include <algorithm>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace karvo {

int usableCores() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    // hardware_concurrency() may return 0 for unknown, hence the floor.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace karvo
