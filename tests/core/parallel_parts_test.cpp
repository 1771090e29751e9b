#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/FpGuard.h"
#include "core/ParallelParts.h"

using namespace karvo;

TEST(parallel_parts, the_parts_cover_every_step_once_in_order_within_each) {
    for (int n : {0, 1, 7, partedSteps - 1, partedSteps, 3 * partedSteps + 5}) {
        std::vector<int> seen(static_cast<std::size_t>(n) + 1, 0);
        std::mutex guard;
        std::vector<std::pair<int, int>> parts;
        forEachInParts(n, [&](int first, int last) {
            for (int i = first; i <= last; ++i) ++seen[static_cast<std::size_t>(i)];
            std::lock_guard lock(guard);
            parts.emplace_back(first, last);
        });
        for (int i = 1; i <= n; ++i) ASSERT_EQ(seen[static_cast<std::size_t>(i)], 1) << n << " " << i;
        if (n < partedSteps) {
            EXPECT_EQ(parts.size(), 1u) << n;
        }
    }
}

TEST(parallel_parts, flags_and_the_earliest_failure_reach_the_caller) {
    const int n = 4 * partedSteps;
    // A fault raised on a helper's thread is the caller's, as on one thread.
    clearFp();
    volatile double zero = 0, quotient = 0;
    forEachInParts(n, [&](int first, int last) {
        if (first <= n - 10 && n - 10 <= last) quotient = 1 / zero;
    });
    EXPECT_TRUE(std::fetestexcept(FE_DIVBYZERO));
    clearFp();
    forEachInParts(n, [](int, int) {});
    EXPECT_FALSE(fpFaultRaised());

    // Two steps throw: the caller meets the one of the earlier step.
    try {
        forEachInParts(n, [&](int first, int last) {
            for (int i = first; i <= last; ++i)
                if (i == 5 || i == n - 5) throw std::runtime_error("step " + std::to_string(i));
        });
        FAIL() << "nothing thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "step 5");
    }
}

TEST(parallel_parts, work_ahead_reaches_the_caller_when_it_asks) {
    for (bool worthAThread : {false, true}) {
        clearFp();
        volatile double zero = 0;
        Ahead<double> quotient(worthAThread, [&] { return 1 / zero; });
        Ahead<int> failing(worthAThread, []() -> int { throw std::runtime_error("ahead"); });
        Ahead<std::string> text(worthAThread, [] { return std::string("value"); });
        // Nothing shows before get(): not the flags, not the exception.
        EXPECT_FALSE(fpFaultRaised()) << worthAThread;
        EXPECT_EQ(text.get(), "value");
        EXPECT_FALSE(fpFaultRaised()) << worthAThread;
        EXPECT_TRUE(std::isinf(quotient.get()));
        EXPECT_TRUE(std::fetestexcept(FE_DIVBYZERO)) << worthAThread;
        EXPECT_THROW(failing.get(), std::runtime_error);
        clearFp();
    }
}
