// rpt: the pieces every text report shares.
//
// A report is a string list of finished lines without line ends; a line that
// starts with a form feed (character 12) ends the printed page it falls on.
// This module loads texts and text lists from the string table (with a small
// low-memory reserve), names objectives and criteria, formats the number-or-NA
// columns, builds the criteria header of the fund and family reports and their
// column headers, prints text reports page by page, and copies a report to
// the clipboard. Lists handed to rpt_print_lines and copy_text_to_clipboard
// are consumed by them.
#pragma once

#include <cstddef>
#include <ctime>

#include "funds/fund_report.h"
#include "support/strlist.h"

// Texts of resources/reports.txt.
enum {
    RPT_TEXT_YEAR = 600,       // "Year of data:"
    RPT_TEXT_SORT = 601,       // "Sort by:"
    RPT_TEXT_RISK = 602,       // "Selected based on risk profile."
    RPT_TEXT_OBJECTIVES = 603, // "Objectives:"
    RPT_TEXT_ALL = 604,        // "  (All)"
    RPT_TEXT_CRITERIA = 605,   // "Criteria:"
    RPT_TEXT_NONE = 606,       // "  (None)"
    RPT_TEXT_FAMILIES = 607,   // "Families:"
    RPT_TEXT_OR_NA = 608,      // " or N/A"
    RPT_TEXT_PAGE = 609,       // "Page %d"
    RPT_TEXT_NO_CLIPBOARD = 610,
    RPT_TEXT_NO_COPY_MEMORY = 611,
    RPT_TEXT_TERMINAL_NO_CLIPBOARD = 615,
    RPT_TEXT_LOW_MEMORY = 612,
    RPT_TEXT_FUND_COUNT = 613, // sort key -1
    RPT_TEXT_ASSETS = 614,     // sort key -2
};

// Column header strings of the fund report (545, 546) and family report (550-552).
enum {
    RPT_FUND_COLUMNS = 545,
    RPT_FUND_COLUMN_LINES = 2,
    RPT_FAMILY_COLUMNS = 550,
    RPT_FAMILY_COLUMN_LINES = 3,
    RPT_NO_FUNDS = 502,  // "No funds match the criteria."
    RPT_NO_GROUPS = 500, // "No groups match the criteria."
};

// ---- Texts ---------------------------------------------------------------------
// The text of string id in a shared 256-byte buffer that the next call
// overwrites. A missing id ends the program with "Resource error.".
const char *rpt_string(int id);
// A new list of the texts first_id .. first_id + count - 1 (each entry's data
// word its id). A first failure gives up the 1000-byte reserve and tries
// again ("Low on memory." after a second try that works); a second failure
// ends the program with "Resource error.".
StrList *rpt_string_list(int first_id, int count);
// Frees the reserve (tests, and the end of the program).
void rpt_release_reserve(void);
bool rpt_reserve_held(void);

// text cut or padded with blanks to exactly columns characters (UTF-8 code
// points; a cut never splits one). The "%-N.Ns" of report columns. Returns dest.
char *rpt_fit(char *dest, size_t size, const char *text, int columns);
size_t rpt_fit_n(char *dest, size_t size, const char *text, int columns); // bytes written

// value through format_number (flags FMT_*), right-aligned in width; MF_NA
// gives "NA" right-aligned in width. Returns dest.
char *rpt_number_or_na(char *dest, size_t size, float value, int flags, int width, int decimals);
// The same, returning the bytes written.
size_t rpt_number_or_na_n(char *dest, size_t size, float value, int flags, int width, int decimals);
// Objective 0..22: its code ("G") and its name (strings 160-182); "" otherwise.
const char *rpt_objective_code(int objective);
const char *rpt_objective_name(int objective);
// Criterion 0..8 (strings 200-208), -1 "Number of Funds", -2 "Asset Size"; "" otherwise.
const char *rpt_criterion_name(int criterion);
// 0 ">", 1 "=", 2 "<", otherwise " ".
const char *rpt_comparison_char(int op);

// ---- Report headers ----------------------------------------------------------------
// The header block of a fund report (kind 0 or 2) or family report (kind 1):
// year of data, sort name, then the risk line (kind 2) or the objectives and
// criteria (and for kind 0 the families of the description), then an empty
// line. nullptr when memory is short.
StrList *rpt_criteria_header(const FundReport *report);
// The column header lines of the fund report (545-546) and family report
// (550-552), each a new list.
StrList *rpt_fund_columns(void);
StrList *rpt_family_columns(void);

// ---- Printing ------------------------------------------------------------------
// Column header callback: the lines put at the top of every page after the first.
typedef StrList *(*RptColumnHeader)(void);
// Starts the print job: the printer setup, the font fitting 44 rows and 76
// columns on the page, lines per page, the text columns and margins (with a
// text_width >= 0 the one-inch margins shrink so that text_width columns
// fit), the title line (title, date, time) and an empty line above every
// page. numbered: "Page N" centred on the last line. false when no printer
// setup or job could be had.
bool rpt_print_begin(const char *title, RptColumnHeader columns, bool numbered, int text_width);
// Appends the lines (the list is consumed) and prints every page that is full.
void rpt_print_lines(StrList *list);
// Prints what is left, ends the job and releases the printer.
void rpt_print_end(void);
// Whether a job is running.
bool rpt_printing(void);

// The pieces of the title line, from a broken-down local time.
// "Mar 15, 1993" (day right-aligned in 2: "Mar  5, 1993").
void rpt_format_date(const struct tm *t, char *dest, size_t size);
// "12:05PM", " 9:30AM" (hours 0 and 12 show as 12).
void rpt_format_time(const struct tm *t, char *dest, size_t size);
// The title cut or padded so that title, two blanks, date, blank and time
// take text_columns - 1 characters.
void rpt_title_line(char *dest, size_t size, const char *title, int text_columns,
                    const struct tm *t);
// The time the next jobs print instead of the clock (nullptr: the clock again). Tests only.
void rpt_set_time_for_tests(const struct tm *t);

// ---- Clipboard -----------------------------------------------------------------
// Puts the lines on the clipboard as one text, every line followed by "\r\n".
// The list is freed in every case. Without a clipboard (character-mode
// build) the text is only freed.
void copy_text_to_clipboard(StrList *list);
