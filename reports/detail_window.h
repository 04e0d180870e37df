// detail_window: the Fund Detail window.
//
// Shows everything the database holds about one fund of a fund report and
// its editable note. Next and Previous walk the report's funds as they were
// when the window opened (a copy of the list), wrapping at both ends; the
// title tells the position, "Fund Detail: NAME (i of n)". An edited note is
// saved on Save, or on the question asked before Next, Previous, Cancel and
// a close request. Any number of these windows may be open.
#pragma once

#include "toolkit/toolkit.h"

struct DynArray;
struct FundReport;
struct StrList;

// Opens the fund at position index of the report's fund list. On a memory
// shortage shows "Out of memory." and returns nullptr.
TkWindow *fund_detail_open(const FundReport *report, int index);

// The same for a list of int16 fund numbers: the position is the last one
// holding fund (0 when the list lacks it).
TkWindow *fund_detail_open_list(const DynArray *funds, int fund);

// The printable text of the current form (a Fund Detail window handling an
// event), or nullptr when memory is short.
StrList *fund_detail_text(void);
