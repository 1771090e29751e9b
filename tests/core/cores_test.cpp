/*
 * Checks that usableCores gives at least one and, on Linux, follows the affinity mask of the
 * calling thread.
 */
#include <gtest/gtest.h>

#include "core/Cores.h"

#if defined(__linux__)
#include <sched.h>
#endif

using namespace karvo;

TEST(usable_cores, AtLeastOne) { EXPECT_GE(usableCores(), 1); }

#if defined(__linux__)
TEST(usable_cores, FollowsTheAffinityMask) {
    // As under `taskset -c N`: one processor, however many the machine has.
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    // Processor 0 may be outside the mask, so the first permitted one is taken.
    int first = 0;
    while (!CPU_ISSET(first, &before)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int cores = usableCores();
    // Restored before the check, so later tests keep their processors.
    sched_setaffinity(0, sizeof before, &before);
    EXPECT_EQ(cores, 1);
}
#endif
