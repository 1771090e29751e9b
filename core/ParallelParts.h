#pragma once
// A loop over 1..n whose steps each depend on nothing but their own index,
// run in parts side by side when n is long. The caller sees what it would
// see had the loop run on its own thread: the floating-point flags the
// steps raised, and the exception of the earliest step that threw.

#include <algorithm>
#include <cfenv>
#include <exception>
#include <thread>
#include <vector>

#include "core/Cores.h"

namespace karvo {

/// Below this many steps the loop runs on the caller's thread alone.
inline constexpr int partedSteps = 1 << 16;

/// Calls part(first, last) for consecutive parts covering 1..n, in order
/// within each part.
template <class Part>
void forEachInParts(int n, Part part) {
    const int parts = n < partedSteps ? 1 : std::clamp(usableCores(), 1, 8);
    if (parts == 1) return part(1, n);
    std::fenv_t environment;
    std::fegetenv(&environment);
    std::vector<int> raised(static_cast<std::size_t>(parts), 0);
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(parts));
    auto run = [&](int k, bool helper) {
        const int first = 1 + static_cast<int>(static_cast<long long>(n) * k / parts);
        const int last = static_cast<int>(static_cast<long long>(n) * (k + 1) / parts);
        if (helper) {
            std::fesetenv(&environment);  // the caller's rounding, with clean flags
            std::feclearexcept(FE_ALL_EXCEPT);
        }
        try {
            part(first, last);
        } catch (...) {
            failures[static_cast<std::size_t>(k)] = std::current_exception();
        }
        if (helper) raised[static_cast<std::size_t>(k)] = std::fetestexcept(FE_ALL_EXCEPT);
    };
    {
        std::vector<std::jthread> helpers;
        int started = 1;
        try {
            for (; started < parts; ++started) helpers.emplace_back(run, started, true);
        } catch (const std::exception&) {
            // No thread to spare: the caller's thread takes the rest.
        }
        run(0, false);
        for (int k = started; k < parts; ++k) run(k, false);
    }
    for (int flags : raised)
        if (flags) std::feraiseexcept(flags);
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

}  // namespace karvo
