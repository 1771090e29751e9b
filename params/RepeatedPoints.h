#pragma once
// A search's values by the constants they were run at. The several-constant
// search comes back to points it has run: each line search starts at the
// point the last one ended on, and lines cross. Such a point is given its
// value again, with the run it counts and the flags it raised, instead of
// another run of the same constants.

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/ComputationState.h"
#include "params/PointSource.h"

namespace karvo {

class RepeatedPoints final : public PointSource {
public:
    /// Values of `points`, which evaluates the criterion of `state` (one run
    /// each, the point's constants and value left in the state).
    RepeatedPoints(PointSource& points, ComputationState& state) : points_(points), state_(state) {}

    void beginSearch(const ComputationState& s) override { points_.beginSearch(s); }
    double value(double x) override;
    int spareEvaluations() const override { return points_.spareEvaluations(); }
    /// The points not run before go on to the source.
    void expect(const std::vector<double>& xs) override;

    /// Values given again so far.
    std::int64_t repeats() const { return repeats_; }

private:
    /// The bits of alpha, gamma and delta at a point.
    using Key = std::array<std::uint64_t, 3>;
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Known {
        double value;
        int flags;  // raised by its run, none of them a fault
    };

    PointSource& points_;
    ComputationState& state_;
    std::unordered_map<Key, Known, KeyHash> known_;
    std::int64_t repeats_ = 0;

    Key keyOf(double x) const;
};

}  // namespace karvo
