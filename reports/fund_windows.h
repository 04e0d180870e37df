// fund_windows: the Fund Selection window (form 1004) and the Fund Report
// windows (form 1006), with the report's lines and text.
//
// Fund Selection states a screen (objectives, conditions on eight measures,
// families); "Report" runs it and opens a Fund Report listing the matching
// funds one line each. A Fund Report owns its FundReport and frees it when it
// closes; any number may be open. The risk analysis and the family report
// open Fund Reports through report_open too.
#pragma once

#include <cstddef>

#include "toolkit/toolkit.h"
#include "funds/fund_report.h"

struct DynArray;

enum {
    FUND_LINE_SIZE = 160,  // bytes of a fund line buffer (71 characters, more for UTF-8 names)
    FUND_NAME_COLUMNS = 26 // characters of the name in a fund line
};

// Menu command 1026: opens the Fund Selection window (the shell keeps it
// single-instance); nullptr when it could not be opened.
TkWindow *fund_selection_open(void);

// Opens a Fund Report for result (int16 fund numbers, or RiskEntry elements
// of a risk analysis), which the report takes over (it is freed when nothing
// opens). description: the chosen family names (copied) or one text (copied)
// or neither. criteria is copied. Shows "Out of memory." (result nullptr or
// an allocation failing) or "No funds match the criteria." (nothing found)
// instead. Returns the window, or nullptr.
TkWindow *report_open(DynArray *result, StrList *names, const char *text,
                      const SelectionCriteria *criteria);

// The report report_open shows: made, sorted, with the description copied
// (nullptr after "Out of memory."). It may hold no funds. The caller frees it
// with fund_report_free.
FundReport *report_make(DynArray *result, StrList *names, const char *text,
                        const SelectionCriteria *criteria);

// Orders the report by its criteria's sort key: by stored rank, or for key 8
// by the risk score (higher first, equal scores by fund number) with funds
// following the order of risk.
void report_sort(FundReport *report);

// The fund's report line: name cut or padded to 26, two blanks, objective
// code in 3, yield, 1-, 3-, 5-, 10-year return in 6 columns, load and
// expenses in 5 (one decimal, "NA" when missing). *length (when given) is set
// to the line's length in bytes.
char *report_fund_line(int fund, char *dest, size_t size, size_t *length = nullptr);
// The same line from a name and the fund's summary (objective and measures).
char *report_line_of(const char *name, const FundSummary *summary, char *dest, size_t size,
                     size_t *length = nullptr);

// What Print and Copy give out: the criteria header, the column headers 545
// and 546, then one line per fund. nullptr when memory is short.
StrList *report_text(const FundReport *report);
