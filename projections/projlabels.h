// projlabels: the small text rules shared by the projection window and the
// calculator tool: filling a label format whose only conversions are "%s", and
// the "*" that marks the label of the solved quantity.
#pragma once

#include <cstddef>

// Copies format into out (size bytes, always terminated), replacing the first
// "%s" by a and the second by b (nullptr counts as empty); further "%s" become
// empty and no other conversion is interpreted, so outside text never acts as
// a format.
void proj_label_fill(char *out, size_t size, const char *format, const char *a, const char *b);

// The marker of a quantity label: a solved label starts with "*" in place of its
// first character (an empty label becomes "*"); any other label that starts with
// "*" gets a blank there. label holds at least size bytes.
void proj_label_mark(char *label, size_t size, bool solved);
