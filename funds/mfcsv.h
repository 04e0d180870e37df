// mfcsv: fund and family data as CSV text, both ways.
//
// The columns are documented in docs/DATA.md. Reading checks every row and
// collects every problem with its line number; the data is usable only when
// no error was found. Texts stay UTF-8; one too long for its field is cut on
// a character boundary (and a warning says so). Writing gives the same
// columns, so reading what was written gives the same data back.
#pragma once

#include <string>
#include <vector>

#include "funds/mfbuild.h"

struct MfCsvResult {
    std::vector<std::string> errors;   // "families.csv line 3: ..."
    std::vector<std::string> warnings; // cut texts
};

// Reads the two CSV texts into data (ranks computed). The names are used in
// the messages. Returns true when there was no error.
bool mfcsv_read(const std::string &families_csv, const std::string &families_name,
                const std::string &funds_csv, const std::string &funds_name, MfbData *data,
                MfCsvResult *result);

// The header lines and one row per family / fund, in the order given.
std::string mfcsv_family_header(void);
std::string mfcsv_family_row(const MfFamilyRecord &family);
std::string mfcsv_fund_header(void);
// family_name: the name of the fund's family.
std::string mfcsv_fund_row(const char *family_name, const char *name, int objective,
                           const float measure[MF_MEASURES], const MfFundDetail &detail);

// A float as the shortest decimal text that reads back as the same float;
// "" for MF_NA.
std::string mfcsv_number(float value);
