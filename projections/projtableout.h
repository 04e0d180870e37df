// projtableout: where the year-by-year table of a projection window goes:
// printed with the window's title, or copied to the clipboard as text.
#pragma once

#include "support/strlist.h"

// Both consume the list.
void proj_table_print(const char *title, StrList *table);
void proj_table_copy(StrList *table);
