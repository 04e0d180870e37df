// family_screen: screening fund families by their services and account types
// and by the averages of their funds in the wanted objectives.
#pragma once

#include "funds/fund_report.h"

// The families that qualify (never one named "Other"), as a sorted report of
// kind 1; nullptr when memory runs out.
FundReport *screen_families(const SelectionCriteria *criteria);

// The funds of family number f collected for the criteria, in table order,
// with their averages (entries 8 and 9 MF_NA). An empty array when the family
// does not qualify; nullptr when memory runs out.
DynArray *family_funds_of(int family, const SelectionCriteria *criteria,
                          float average[MF_MEASURES]);
// The same by family name; a name that is not found gives an empty array.
DynArray *family_funds(const char *name, const SelectionCriteria *criteria,
                       float average[MF_MEASURES]);

// Orders the report's families by the key (-1 fund count, -2 assets, 0..9 an
// average); any other key shows "unknown sort (%d)" and keeps the order.
void sort_family_list(FundReport *report, int key);
