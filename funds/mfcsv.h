// mfcsv: fund and family data as CSV text, both ways.
//
// The columns are documented in docs/DATA.md. Reading streams each file row
// by row and checks every row, collecting every problem with its line number;
// the data is usable only when no error was found. Texts must be UTF-8
// without control characters (a note's lines are joined by line feeds); one
// too long for its field is cut on a character boundary (and a warning says
// so). Figures outside what a fund can have are errors. Reading stops at the
// first field longer than MFCSV_FIELD_MAX bytes, the first row with more
// fields than the header line, the row after the 32,767th family or fund and
// the MFCSV_ERRORS_MAX-th problem, so memory stays small whatever the input.
// Writing gives the same columns, so reading what was written gives the same
// data back.
#pragma once

#include <string>
#include <vector>

#include "funds/mfbuild.h"

enum {
    MFCSV_FIELD_MAX = 1024, // bytes of a field (a note of 3 full lines is 248)
    MFCSV_ERRORS_MAX = 100, // problems reported before reading stops
    MFCSV_NOTE_LINES = 3,   // lines of a note the Fund Detail window holds
    MFCSV_YEAR_MIN = 1900,  // the data years a database may carry
    MFCSV_YEAR_MAX = 2100,
};

struct MfCsvResult {
    std::vector<std::string> errors;   // "families.csv line 3: ..."
    std::vector<std::string> warnings; // cut texts
};

// Reads the two CSV texts into data (ranks computed; data->year is the
// families file's year column, 0 when it gives none). The names are used in
// the messages. Returns true when there was no error.
bool mfcsv_read(const std::string &families_csv, const std::string &families_name,
                const std::string &funds_csv, const std::string &funds_name, MfbData *data,
                MfCsvResult *result);
// The same from two files, read in pieces.
bool mfcsv_read_files(const std::string &families_path, const std::string &funds_path,
                      MfbData *data, MfCsvResult *result);

// The header lines and one row per family / fund, in the order given.
std::string mfcsv_family_header(void);
// year: the data year, written in every row.
std::string mfcsv_family_row(const MfFamilyRecord &family, int year);
std::string mfcsv_fund_header(void);
// family_name: the name of the fund's family; note: its lines (may be empty).
std::string mfcsv_fund_row(const char *family_name, const char *name, int objective,
                           const float measure[MF_MEASURES], const MfFundDetail &detail,
                           const std::vector<std::string> &note);

// A CSV field of text: as it is, or quoted (quotes doubled) when it holds a
// comma, a quote or a line end or begins or ends with a blank.
std::string mfcsv_quoted(const std::string &text);

// A float as the shortest decimal text that reads back as the same float;
// "" for MF_NA.
std::string mfcsv_number(float value);
