// projwin: the projection windows (savings, annuity and fund projection), the
// transfer between a window and its ProjectionRecord, saving and opening
// projection files and the save prompt on close.
//
// Each window is a form whose application data is one ProjectionRecord, owned
// by the window and freed when it closes. The user fills four of the five
// quantities and presses Recalc; the fifth is solved and its label marked "*".
#pragma once

#include "toolkit/toolkit.h"
#include "projections/projrec.h"

// Main menu "Savings Projection" (769) and "Annuity Projection" (770).
void proj_new_savings(void);
void proj_new_annuity(void);
// The fund report's Project button: a fund projection of fund_number (-1 for
// none), started from the template saved under "fundload".
void proj_new_fund(int fund_number);
// Main menu "&Open" (257): chooses a projection file and opens its window.
void proj_open(void);

// Opens the window of rec's kind with rec (taken over: freed when the window
// closes, or at once when it cannot be opened). Returns the window or nullptr.
TkWindow *proj_window_open(ProjectionRecord *rec);

// The text rules of the window, also used by the tests.
// Reads the current projection form into rec; true when it can be solved.
bool proj_read_window(ProjectionRecord *rec);
// Writes rec into the current projection form.
void proj_write_window(const ProjectionRecord *rec);
// The title of a projection window for rec (size bytes, always terminated).
void proj_window_title(const ProjectionRecord *rec, char *out, int size);
