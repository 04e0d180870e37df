// labels: the header labels of a projection table as the projection window shows
// them, rebuilt from the window's own definition lines in the string table (the
// label texts, the hidden words and the label formats), with the "*" marker on
// the solved quantity.
#pragma once

#include "projections/projtable.h"

#include <string>

struct CalcLabels {
    std::string text[11]; // 150..154, 250..252, 350..352
    bool present[11];
    ProjLabels view; // pointers into text, nullptr where the window has no label
};

// Fills labels for the record's kind, flags and solve_for.
void calc_labels(const ProjectionRecord *rec, CalcLabels *labels);
