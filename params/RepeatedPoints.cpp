#include "params/RepeatedPoints.h"

#include <bit>
#include <cfenv>
#include <cmath>

#include "core/FpGuard.h"
#include "params/ParamSelect.h"
#include "params/RecordFit.h"

namespace karvo {

namespace {

struct Constants {
    double alpha, gamma, delta;
};

}  // namespace

std::size_t RepeatedPoints::KeyHash::operator()(const Key& k) const {
    std::uint64_t h = 0x9e3779b97f4a7c15u;
    for (std::uint64_t part : k) h = (h ^ part) * 0xff51afd7ed558ccdu;
    return static_cast<std::size_t>(h ^ (h >> 32));
}

RepeatedPoints::Key RepeatedPoints::keyOf(double x) const {
    // The constants criterium would run x at.
    Constants point{state_.alpha, state_.gamma, state_.delta};
    mapSearchVariable(state_, x, point);
    return {std::bit_cast<std::uint64_t>(point.alpha), std::bit_cast<std::uint64_t>(point.gamma),
            std::bit_cast<std::uint64_t>(point.delta)};
}

double RepeatedPoints::value(double x) {
    // A fault already in the flags is the run's to show.
    if (fpFaultRaised()) return points_.value(x);
    const Key key = keyOf(x);
    if (const auto known = known_.find(key); known != known_.end()) {
        // As the run would leave it.
        countRun(state_.runCount);
        applySearchVariable(state_, x);
        state_.criterionValue = known->second.value;
        std::feraiseexcept(known->second.flags);
        ++repeats_;
        return known->second.value;
    }

    // The run's own flags, apart from those raised before it.
    const int before = std::fetestexcept(FE_ALL_EXCEPT);
    clearFp();
    double f = 0;
    try {
        f = points_.value(x);
    } catch (...) {
        std::feraiseexcept(before);
        throw;
    }
    const int raised = std::fetestexcept(FE_ALL_EXCEPT);
    std::feraiseexcept(before);
    // A failed trial's infinity hides a fault it undid: it is run again.
    if ((raised & fpFaultFlags) == 0 && std::isfinite(f)) known_.emplace(key, Known{f, raised});
    return f;
}

void RepeatedPoints::expect(const std::vector<double>& xs) {
    std::vector<double> unknown;
    unknown.reserve(xs.size());
    for (double x : xs)
        if (!known_.contains(keyOf(x))) unknown.push_back(x);
    points_.expect(unknown);
}

}  // namespace karvo
