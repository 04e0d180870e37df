// family_window: the Family Selection and Family Report windows.
//
// Family Selection (single instance) reads the services, account types,
// objectives and limits on the family averages into the remembered family
// record and runs the family screen; Family Report lists the qualifying
// families, lists a family's funds in a Fund Report, shows its description
// in the help viewer, re-sorts, prints and copies the list.
#pragma once

#include "toolkit/toolkit.h"

struct FundReport;
struct StrList;

// Command 1027: the new Family Selection window, or nullptr.
TkWindow *family_selection_open(void);

// Opens a Family Report window owning report (freed when it cannot be opened).
TkWindow *family_report_open(FundReport *report);

// One family line of the report (69 characters) for result index i.
void family_report_line(const FundReport *report, int i, char *dest, int size);

// The text printed and copied: the criteria header, the column titles
// 550-552 and the family lines. nullptr when memory is short.
StrList *family_report_text(const FundReport *report);

// The help topic of a family's description: "NAME (Family Descriptions)".
void family_detail_show(const char *family_name);
