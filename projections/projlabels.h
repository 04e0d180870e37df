// projlabels: a text rule shared by the projection window and the calculator
// tool: the "*" that marks the label of the solved quantity (label formats are
// filled with support/textfill).
#pragma once

#include <cstddef>

// The marker of a quantity label: a solved label starts with "*" in place of its
// first character (an empty label becomes "*"); any other label that starts with
// "*" gets a blank there. label holds at least size bytes.
void proj_label_mark(char *label, size_t size, bool solved);
