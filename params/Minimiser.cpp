#include <algorithm>
#include <array>
#include <cmath>

#include "core/CommandFrame.h"
#include "core/FpGuard.h"
#include "params/ParamSelect.h"
#include "params/PointSource.h"

namespace karvo {

namespace {

bool samePoint(const Point& a, const Point& b) { return a.x == b.x && a.f == b.f; }

bool sameBracket(const Bracket& a, const Bracket& b) {
    return a.lo == b.lo && a.hi == b.hi && samePoint(a.p1, b.p1) && samePoint(a.p2, b.p2) &&
           samePoint(a.p3, b.p3);
}

}  // namespace

double argmin(ComputationState& state, double x0, PointSource& points) {
    points.beginSearch(state);
    const bool ahead = points.spareEvaluations() > 0;
    Bracket b = startBracket(x0);
    // The search evaluates the first point itself: a worker handed it would
    // only make it wait as long, and leave one guess fewer.
    if (ahead) {
        std::vector<double> starts = startPoints(x0);
        starts.erase(starts.begin());
        points.expect(starts);
    }
    b.p1.f = points.value(b.p1.x);
    b.p2.f = points.value(b.p2.x);
    b.p3.f = points.value(b.p3.x);

    double r = 2;
    // A search whose whole state comes back exactly would go round the same
    // steps for ever (rounding can keep a bracket from shrinking at a bound):
    // it ends there with the best of its points. A search that ends by its
    // own test never repeats a state, so this changes no result.
    std::array<Bracket, 4> recent;
    std::size_t steps = 0;
    auto cameBack = [&] {
        for (std::size_t k = 0; k < std::min(steps, recent.size()); ++k)
            if (sameBracket(recent[k], b)) return true;
        recent[steps++ % recent.size()] = b;
        return false;
    };
    while (keepsSearching(b, r, state.searchTolerance) && !cameBack()) {
        const Move move = planStep(b);
        // The step's own point comes from a worker that guessed it, else the
        // search computes it while the workers go on with the steps after it.
        if (ahead) points.expect(likelyNextPoints(b, move, points.spareEvaluations()));
        b = completeStep(move, points.value(move.x()));
        r = spreadRatio(b);
    }

    const Point& best = bestPoint(b);
    state.criterionValue = best.f;
    return best.x;
}

double argmin(ComputationState& state, double x0, const std::function<double(double)>& f) {
    FunctionPoints points(f);
    return argmin(state, x0, points);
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
    FunctionPoints points(objective);
    searchDirections(state, points);
}

void searchDirections(ComputationState& state, PointSource& points) {
    const std::array<SearchAxis, 3> axes = {{
        {&state.alpha, &state.alphaSlope, &state.alphaOffset, state.optimizeAlpha},
        {&state.gamma, &state.gammaSlope, &state.gammaOffset, state.optimizeGamma},
        {&state.delta, &state.deltaSlope, &state.deltaOffset, state.optimizeDelta},
    }};

    double sum = 1, prev = -1;
    state.criterionValue = -10;  // marks the first sweep
    state.searchTolerance = 0.005;
    // A perfect fit drives the criterion towards 0 by more than the relative
    // step every sweep; once it is 0 or no longer a normal number no sweep
    // can lower it by that step, so the search ends there.
    while (sum > 1e-07 && 0.9999999 * prev > state.criterionValue &&
           std::isnormal(state.criterionValue)) {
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

            const double best = argmin(state, x0, points);
            for (std::size_t k = 0; k < 3; ++k) {
                if (!axes[k].optimised) continue;
                *axes[k].value = best * *axes[k].slope + *axes[k].offset;
                sum += std::fabs(*axes[k].slope * (best - x0));
            }
            state.searchTolerance = sum / 100;
        }
        if (prev == -10) prev = 2 * state.criterionValue + 1;  // let a second sweep run
    }
}

}  // namespace karvo
