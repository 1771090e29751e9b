#pragma once
// Where a search gets its function values from. The plain source calls the
// objective; the parallel criterion (ParallelCriterion.h) evaluates points
// the search is likely to ask for next on spare cores while it waits.

#include <functional>
#include <vector>

#include "core/ComputationState.h"
#include "params/Bracket.h"

namespace karvo {

class PointSource {
public:
    virtual ~PointSource() = default;
    /// A line search starts: the mapping of x onto the constants is the state's now.
    virtual void beginSearch(const ComputationState&) {}
    /// The function value at x: one evaluation as the search counts them.
    virtual double value(double x) = 0;
    /// How many evaluations the source can run ahead of the search (0: none).
    virtual int spareEvaluations() const { return 0; }
    /// Points the search may ask for after the one it asks for next (which
    /// it computes itself unless a worker has it), the most likely first.
    virtual void expect(const std::vector<double>&) {}
};

/// A source that calls a function for every value.
class FunctionPoints : public PointSource {
public:
    explicit FunctionPoints(const std::function<double(double)>& f) : f_(f) {}
    double value(double x) override { return f_(x); }

private:
    const std::function<double(double)>& f_;
};

/// Up to `budget` points that a search will ask for after the points of
/// `pending` and `pending`'s own point, the most likely first. Needs no
/// function values beyond those in `before` (the bracket the move was
/// planned from); leaves the floating-point flags as they were.
std::vector<double> likelyNextPoints(const Bracket& before, const Move& pending, int budget);

/// The three start points of a search from x0 and the points of its first
/// step, for every order of their values.
std::vector<double> startPoints(double x0);

/// The one-dimensional search and the several-constant search over a source.
double argmin(ComputationState& state, double x0, PointSource& points);
void searchDirections(ComputationState& state, PointSource& points);

}  // namespace karvo
