#pragma once
// The three points of the one-dimensional search and its step rules, as
// values: the search itself, and the look-ahead that guesses which points a
// search will want next, apply the same rules.

#include <algorithm>

#include "core/CommandFrame.h"
#include "core/FpGuard.h"

namespace karvo {

/// One point of the search and its function value.
struct Point {
    double x = 0;
    double f = 0;
};

/// The search between two evaluations: the bracket and the three points.
struct Bracket {
    double lo = 0, hi = 1;
    Point p1, p2, p3;
};

/// The start of a search from x0: 0.8 x0, x0 and 80 % of the way to 1 (values not yet known).
inline Bracket startBracket(double x0) { return {0, 1, {0.8 * x0, 0}, {x0, 0}, {0.2 * x0 + 0.8, 0}}; }

/// One step: the bracket after the step and the point it evaluates, which
/// is the new first or third point.
struct Move {
    Bracket next;
    bool first;  // the new point is p1 (else p3)
    double x() const { return first ? next.p1.x : next.p3.x; }
};

/// The step the values of b call for (cases A to E, the first that matches).
inline Move planStep(const Bracket& b) {
    Move m{b, false};
    Bracket& n = m.next;
    // One step towards an end (p3 and hi to the right, p1 and lo to the
    // left): the middle point becomes the bound and the point behind, the
    // point at that end the middle, and the new point lies 0.3 of the way
    // from it to the bound ahead.
    auto shift = [&](Point Bracket::*behind, Point Bracket::*ahead, double Bracket::*bound,
                     double Bracket::*boundAhead) {
        n.*bound = b.p2.x;
        n.*behind = b.p2;
        n.p2 = b.*ahead;
        n.*ahead = {0.7 * n.p2.x + 0.3 * (n.*boundAhead), 0};
        m.first = ahead == &Bracket::p1;
    };
    auto shiftRight = [&] { shift(&Bracket::p1, &Bracket::p3, &Bracket::lo, &Bracket::hi); };
    auto shiftLeft = [&] { shift(&Bracket::p3, &Bracket::p1, &Bracket::hi, &Bracket::lo); };
    const double f1 = b.p1.f, f2 = b.p2.f, f3 = b.p3.f;
    if (f1 > f2 && f2 >= f3) {
        shiftRight();  // A: falling to the right
    } else if (f1 > f2 && f3 > f2) {
        n.lo = b.p1.x;  // B: the middle point is lowest
        n.hi = b.p3.x;
        if ((b.p1.x + b.p3.x) / 2 < b.p2.x) {
            n.p1 = {0.7 * b.p2.x + 0.3 * n.lo, 0};
            m.first = true;
        } else {
            n.p3 = {0.7 * b.p2.x + 0.3 * n.hi, 0};
            m.first = false;
        }
    } else if (f1 <= f2 && f2 <= f3) {
        shiftLeft();  // C: rising to the right
    } else if (f3 <= f1 && f1 <= f2) {
        shiftRight();  // D
    } else if (f1 <= f3 && f3 <= f2) {
        shiftLeft();  // E
    } else {
        require(false);  // a value that compares with nothing: no step applies
    }
    return m;
}

/// The bracket once the point of the step has its value.
inline Bracket completeStep(const Move& m, double f) {
    Bracket b = m.next;
    (m.first ? b.p1 : b.p3).f = f;
    return b;
}

/// The relative spread of the values; a value of 0 (a failing division) gives 1.
inline double spreadRatio(const Bracket& b) {
    const double largest = std::max({b.p1.f, b.p2.f, b.p3.f});
    const double smallest = std::min({b.p1.f, b.p2.f, b.p3.f});
    return tryFp([&] { return largest / smallest; }).value_or(1.0);
}

/// The stop test: the search goes on while both the bracket and the spread exceed the tolerance.
inline bool keepsSearching(const Bracket& b, double r, double tolerance) {
    return std::min(b.hi - b.lo, r - 1) > std::max(tolerance, 1e-07);
}

/// The point the search returns.
inline const Point& bestPoint(const Bracket& b) {
    return std::min(b.p1.f, b.p3.f) >= b.p2.f ? b.p2 : std::min(b.p2.f, b.p3.f) >= b.p1.f ? b.p1 : b.p3;
}

}  // namespace karvo
