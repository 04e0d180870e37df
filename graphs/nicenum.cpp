// nicenum: the 1-2-5 sequence and the nice range.
//
// A member of the sequence is kept as a mantissa (1, 2 or 5) and a power of ten, so
// stepping through the sequence never accumulates rounding; the value is formed
// afresh each time.
#include "graphs/nicenum.h"

#include <cmath>
#include <utility>

namespace {

struct Nice {
    int mantissa; // 1, 2 or 5
    int exponent; // power of ten
};

double nice_value(Nice n) {
    return n.mantissa * std::pow(10.0, n.exponent);
}

// The power of ten at or below x (x > 0 and finite).
Nice nice_start(double x) {
    Nice n = {1, (int)std::floor(std::log10(x))};
    // log10 may land a hair above an exact power for x just below it.
    while (nice_value(n) > x)
        n.exponent--;
    return n;
}

Nice nice_next(Nice n) {
    if (n.mantissa == 1) return {2, n.exponent};
    if (n.mantissa == 2) return {5, n.exponent};
    return {1, n.exponent + 1};
}

bool usable(double x) {
    return std::isfinite(x) && x > 0.0;
}

} // namespace

double graph_nice_ceil(double x) {
    if (x < 0.0) return -graph_nice_floor(-x);
    if (!usable(x)) return x;
    Nice n = nice_start(x);
    while (nice_value(n) < x)
        n = nice_next(n);
    return nice_value(n);
}

double graph_nice_floor(double x) {
    if (x < 0.0) return -graph_nice_ceil(-x);
    if (!usable(x)) return x;
    Nice n = nice_start(x);
    while (nice_value(nice_next(n)) <= x)
        n = nice_next(n);
    return nice_value(n);
}

int graph_nice_range(double *min, double *max, int max_intervals, double *step_out) {
    int n = max_intervals < 3 ? 2 : max_intervals;
    double a = *min, b = *max;
    if (a == b) b = a + 1.0;
    const bool swapped = a > b;
    if (swapped) std::swap(a, b);

    const double g = (b - a) / n;
    if (!usable(g)) { // not a range of numbers: leave it as it is
        if (step_out) *step_out = 0.0;
        return n;
    }
    Nice s = nice_start(g);
    while (nice_value(s) < g)
        s = nice_next(s);

    double step = 0.0, lo = 0.0, hi = 0.0;
    // Each pass at least doubles the step, so the loop ends within a few dozen
    // passes even for the widest double range; the bound only guards odd input.
    for (int pass = 0; pass < 2100; pass++) {
        step = nice_value(s);
        lo = std::floor(a / step);
        if ((lo + 1.0) * step <= a) lo += 1.0;
        hi = std::ceil(b / step);
        if ((hi - 1.0) * step >= b) hi -= 1.0;
        if (!(hi - lo > n)) break;
        s = nice_next(s);
    }
    double new_min = lo * step, new_max = hi * step;
    if (swapped) std::swap(new_min, new_max);
    *min = new_min;
    *max = new_max;
    if (step_out) *step_out = step;
    return (int)(hi - lo);
}
