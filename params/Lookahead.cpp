// Guessing the points a one-dimensional search will want next. The next
// point of a step depends only on how the new value compares with the two
// it joins, so a few guessed values cover every possible next point. The
// guess that a parabola through the last three points predicts is followed
// deepest, the others a little.

#include <cmath>
#include <queue>

#include "core/FpGuard.h"
#include "params/PointSource.h"

namespace karvo {

namespace {

/// A search that has planned a step and waits for its value.
struct Waiting {
    Bracket before;  // the bracket the step was planned from
    Move move;
    double likelihood;
};

struct LessLikely {
    bool operator()(const Waiting& a, const Waiting& b) const { return a.likelihood < b.likelihood; }
};

/// The value at x of the parabola through the three points of b.
double parabolaAt(const Bracket& b, double x) {
    const Point &a = b.p1, &c = b.p2, &d = b.p3;
    return a.f * (x - c.x) * (x - d.x) / ((a.x - c.x) * (a.x - d.x)) +
           c.f * (x - a.x) * (x - d.x) / ((c.x - a.x) * (c.x - d.x)) +
           d.f * (x - a.x) * (x - c.x) / ((d.x - a.x) * (d.x - c.x));
}

struct Guess {
    double f;
    double weight;
};

/// Values for the new point, one for each way it can compare with the two
/// values it joins, weighted by how likely the parabola makes them.
std::vector<Guess> guesses(const Waiting& w) {
    const Bracket& n = w.move.next;
    double a = w.move.first ? n.p2.f : n.p1.f;
    double c = w.move.first ? n.p3.f : n.p2.f;
    if (a > c) std::swap(a, c);
    const double span = c > a ? c - a : std::fabs(a) * 1e-3 + 1e-300;
    std::vector<Guess> out;
    out.push_back({a - span / 2, 1});
    out.push_back({a, 0.02});
    if (c > a) {
        out.push_back({(a + c) / 2, 1});
        out.push_back({c, 0.02});
    }
    out.push_back({c + span / 2, 1});

    const double predicted = parabolaAt(w.before, w.move.x());
    if (std::isfinite(predicted)) {
        for (Guess& g : out) {
            const bool sameSide = (g.f < a) == (predicted < a) && (g.f > a) == (predicted > a) &&
                                  (g.f < c) == (predicted < c) && (g.f > c) == (predicted > c);
            if (sameSide) {
                g.f = predicted;
                g.weight = 30;
            }
        }
    }
    double total = 0;
    for (const Guess& g : out) total += g.weight;
    for (Guess& g : out) g.weight /= total;
    return out;
}

bool contains(const std::vector<double>& xs, double x) {
    for (double v : xs)
        if (v == x) return true;
    return false;
}

}  // namespace

std::vector<double> likelyNextPoints(const Bracket& before, const Move& pending, int budget) {
    FpScope scope;  // guessed values may overflow; the search's flags stay as they were
    std::vector<double> points;
    std::priority_queue<Waiting, std::vector<Waiting>, LessLikely> open;
    open.push({before, pending, 1});
    const double pendingX = pending.x();
    int expanded = 0;
    while (!open.empty() && static_cast<int>(points.size()) < budget && expanded < 40 * budget + 40) {
        const Waiting w = open.top();  // the most likely search still waiting
        open.pop();
        ++expanded;
        const double x = w.move.x();
        if (x != pendingX && !contains(points, x)) points.push_back(x);
        for (const Guess& g : guesses(w)) {
            if (!std::isfinite(g.f)) continue;
            const Bracket after = completeStep(w.move, g.f);
            Move next;
            try {
                next = planStep(after);
            } catch (const ComputationFault&) {
                continue;
            }
            open.push({after, next, w.likelihood * g.weight});
        }
    }
    return points;
}

std::vector<double> startPoints(double x0) {
    Bracket b = startBracket(x0);
    std::vector<double> points = {b.p1.x, b.p2.x, b.p3.x};
    const double orders[3][3] = {{1, 2, 3}, {3, 2, 1}, {2, 1, 3}};  // rising, falling, lowest inside
    for (const auto& f : orders) {
        b.p1.f = f[0];
        b.p2.f = f[1];
        b.p3.f = f[2];
        const double x = planStep(b).x();
        if (!contains(points, x)) points.push_back(x);
    }
    return points;
}

}  // namespace karvo
