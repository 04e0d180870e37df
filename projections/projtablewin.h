// projtablewin: the table window of a projection: a read-only list with a row for
// every period (every month of a monthly projection, each with its year), with
// Print and Copy of the same rows.
//
// The window keeps its own copy of the solved record and of the header labels
// it was opened with, so it shows, prints and copies the projection as it was
// when the Table button was pressed, and may outlive the projection window.
#pragma once

#include "projections/projtable.h"
#include "toolkit/toolkit.h"

// Opens the table window of a solved record; title is the projection window's
// title. Returns the window, or nullptr after a message (memory, a term the
// table cannot walk).
TkWindow *proj_table_window_open(const ProjectionRecord *rec, const ProjLabels *labels,
                                 const char *title);
