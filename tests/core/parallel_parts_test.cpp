/*
 * Checks that work shared among threads looks to its caller like work done on one. forEachInParts
 * splits the steps 1 to n into ranges and hands each to the body; Ahead holds a result, with its
 * flags and exception, until get() asks for it; SharedWork is tried by taking it away early.
 * Bodies may run at the same time, so what they share is locked, atomic or split by step.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/FpGuard.h"
#include "core/ParallelParts.h"

using namespace karvo;

TEST(parallel_parts, the_parts_cover_every_step_once_in_order_within_each) {
    // The lengths lie on both sides of partedSteps, below which the body must be called exactly
    // once, even for n = 0.
    for (int n : {0, 1, 7, partedSteps - 1, partedSteps, 3 * partedSteps + 5}) {
        // Steps count from 1, so element 0 stays unused. The counters need no lock as long as the
        // parts do not overlap, but the list of parts does.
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
        // Only the part holding step n - 10 divides. The step is near the end, away from the first
        // part.
        if (first <= n - 10 && n - 10 <= last) quotient = 1 / zero;
    });
    EXPECT_TRUE(std::fetestexcept(FE_DIVBYZERO));
    clearFp();
    forEachInParts(n, [](int, int) {});
    EXPECT_FALSE(fpFaultRaised());

    // Two steps throw: the caller meets the one of the earlier step.
    try {
        // Step n - 5 may well throw first in time, yet the caller must get "step 5", as a plain
        // loop would.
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
    // The results must be the same whether or not the work is said to be worth a thread.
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

TEST(parallel_parts, many_callers_and_steps_that_share_in_turn_all_finish) {
    // Callers on several threads, each part of their loops a loop in parts
    // again: every step runs once, whoever runs it, and nothing waits forever.
    const int n = partedSteps;
    std::vector<std::thread> callers;
    std::vector<long long> totals(6, 0);
    for (std::size_t c = 0; c < totals.size(); ++c)
        callers.emplace_back([&, c] {
            std::atomic<long long> total = 0;
            forEachInParts(n, [&](int first, int last) {
                // Four steps match when n is a multiple of 4: with n = 1000 they would be 1, 251,
                // 501 and 751. Each starts an inner loop of n steps, hence the 4 * n below.
                // Another n could match a fifth step.
                for (int i = first; i <= last; ++i)
                    if (i % (n / 4) == 1) forEachInParts(n, [&](int a, int b) { total += b - a + 1; });
            });
            // Each caller writes its own element of a vector that no longer grows, and the sums
            // are read only after the joins.
            totals[c] = total;
        });
    for (std::thread& caller : callers) caller.join();
    for (long long total : totals) EXPECT_EQ(total, 4LL * n);
}

TEST(parallel_parts, steps_not_begun_when_the_work_goes_never_run) {
    // Declared before the work, so it outlives the steps that count on it.
    std::atomic<int> ran = 0;
    std::optional<SharedWork> work;
    work.emplace(1000, [&](int) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        ++ran;
    });
    work.reset();  // waits for the steps begun
    const int seen = ran;
    // Time enough for some 25 steps of 200 microseconds, so that one still running would show in
    // the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(ran, seen);
    EXPECT_LT(seen, 1000);
}
