// projgraph: the projection graphs. The Graph button of a projection window
// opens a line graph of the balances (and, for an annuity, the income drawn)
// period by period, thinned out by the step rule of the tables.
#pragma once

#include "toolkit/toolkit.h"
#include "projections/projrec.h"

// Opens the graph window of rec's kind (definitions 5000, 5002, 5004). The
// graph keeps its own copy of the record, so it outlives the projection window
// safely. Returns the window, or nullptr (the reason already shown).
TkWindow *proj_graph_open(const ProjectionRecord *rec);
