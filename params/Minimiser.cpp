#include <algorithm>
#include <cmath>

#include "core/CommandFrame.h"
#include "core/FpGuard.h"
#include "params/ParamSelect.h"

namespace karvo {

namespace {

/// One point of the search and its function value.
struct Point {
    double x = 0;
    double f = 0;
};

}  // namespace

double argmin(ComputationState& state, double x0, const std::function<double(double)>& f) {
    double lo = 0, hi = 1, r = 2;
    Point p1{0.8 * x0, 0}, p2{x0, 0}, p3{0.2 * x0 + 0.8, 0};
    p1.f = f(p1.x);
    p2.f = f(p2.x);
    p3.f = f(p3.x);

    auto shiftRight = [&] {
        lo = p2.x;
        p1 = p2;
        p2 = p3;
        p3.x = 0.7 * p2.x + 0.3 * hi;
        p3.f = f(p3.x);
    };
    auto shiftLeft = [&] {
        hi = p2.x;
        p3 = p2;
        p2 = p1;
        p1.x = 0.7 * p2.x + 0.3 * lo;
        p1.f = f(p1.x);
    };

    while (std::min(hi - lo, r - 1) > std::max(state.searchTolerance, 1e-07)) {
        if (p1.f > p2.f && p2.f >= p3.f) {
            shiftRight();                       // falling to the right
        } else if (p1.f > p2.f && p3.f > p2.f) {
            lo = p1.x;                          // the middle point is lowest
            hi = p3.x;
            if ((p1.x + p3.x) / 2 < p2.x) {
                p1.x = 0.7 * p2.x + 0.3 * lo;
                p1.f = f(p1.x);
            } else {
                p3.x = 0.7 * p2.x + 0.3 * hi;
                p3.f = f(p3.x);
            }
        } else if (p1.f <= p2.f && p2.f <= p3.f) {
            shiftLeft();                        // rising to the right
        } else if (p3.f <= p1.f && p1.f <= p2.f) {
            shiftRight();
        } else if (p1.f <= p3.f && p3.f <= p2.f) {
            shiftLeft();
        } else {
            require(false);   // a value that compares with nothing: no step applies
        }
        // The relative spread of the values; a value of 0 ends the search.
        const double largest = std::max({p1.f, p2.f, p3.f});
        const double smallest = std::min({p1.f, p2.f, p3.f});
        r = tryFp([&] { return largest / smallest; }).value_or(1.0);
    }

    Point best = std::min(p1.f, p3.f) >= p2.f ? p2 : std::min(p2.f, p3.f) >= p1.f ? p1 : p3;
    state.criterionValue = best.f;
    return best.x;
}

void searchDirections(ComputationState& state, const Controls& controls) {
    searchDirections(state, [&](double x) { return criterium(state, controls, x); });
}

namespace {

/// The constants of the search, in the order of the direction components.
struct SearchAxis {
    double* value;
    double* slope;
    double* offset;
    bool optimised;
};

}  // namespace

void searchDirections(ComputationState& state, const Objective& objective) {
    const std::array<SearchAxis, 3> axes = {{
        {&state.alpha, &state.alphaSlope, &state.alphaOffset, state.optimizeAlpha},
        {&state.gamma, &state.gammaSlope, &state.gammaOffset, state.optimizeGamma},
        {&state.delta, &state.deltaSlope, &state.deltaOffset, state.optimizeDelta},
    }};

    double sum = 1, prev = -1;
    state.criterionValue = -10;   // marks the first sweep
    state.searchTolerance = 0.005;
    while (sum > 1e-07 && 0.9999999 * prev > state.criterionValue) {
        prev = state.criterionValue;
        sum = 0;
        for (const auto& direction : searchDirectionTable) {
            // Components of constants that are not optimised play no part.
            int used = 0;
            for (std::size_t k = 0; k < 3; ++k) used += std::abs(direction[k]) * axes[k].optimised;
            if (used == 0) continue;

            // The segment -down <= t <= up keeps every optimised constant in [0, 1].
            double up = 999999, down = 999999;
            for (std::size_t k = 0; k < 3; ++k) {
                const double c = *axes[k].value, dc = direction[k];
                if (axes[k].optimised && dc > 0) {
                    up = std::min(up, (1 - c) / dc);
                    down = std::min(down, c / dc);
                }
            }
            for (std::size_t k = 0; k < 3; ++k) {
                const double c = *axes[k].value, dc = direction[k];
                if (axes[k].optimised && dc < 0) {
                    up = std::min(up, -c / dc);
                    down = std::min(down, (c - 1) / dc);
                }
            }

            // x = 0 is the lower end of the segment, x = 1 the upper, x0 the current point.
            const double L = up + down;
            require(L > 0);
            const double x0 = down / L;
            for (std::size_t k = 0; k < 3; ++k) {
                *axes[k].slope = direction[k] * L;
                *axes[k].offset = *axes[k].value - *axes[k].slope * x0;
            }

            const double best = argmin(state, x0, objective);
            for (std::size_t k = 0; k < 3; ++k) {
                if (!axes[k].optimised) continue;
                *axes[k].value = best * *axes[k].slope + *axes[k].offset;
                sum += std::fabs(*axes[k].slope * (best - x0));
            }
            state.searchTolerance = sum / 100;
        }
        if (prev == -10) prev = 2 * state.criterionValue + 1;   // let a second sweep run
    }
}

}  // namespace karvo
