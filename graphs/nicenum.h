// nicenum: "nice" numbers for axis scaling, the sequence 1, 2, 5 times a power of
// ten, and the nice range that covers a span of values with at most n intervals of
// one nice step each. Used by the graph runtime's axis scaling and by the
// projection tables and graphs to thin out long terms.
#pragma once

// Smallest member of the sequence not below x (x > 0); minus the nice floor of -x
// for x < 0; 0 for 0.
double graph_nice_ceil(double x);

// Largest member of the sequence not above x (x > 0); minus the nice ceiling of -x
// for x < 0; 0 for 0.
double graph_nice_floor(double x);

// Widens [*min, *max] to whole multiples of a nice step with at most max_intervals
// intervals (fewer than 3 count as 2). Returns the number of intervals in use and
// stores the step in *step when step is not nullptr. A reversed range is widened
// and handed back reversed; an empty one is first made one unit wide.
int graph_nice_range(double *min, double *max, int max_intervals, double *step);
