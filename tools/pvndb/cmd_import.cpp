// pvndb import: a database from a families CSV file and a funds CSV file.
#include "commands.h"

#include "funds/mfcsv.h"

#include <cstdio>

void pvndb_import(const ImportOptions &a) {
    MfbData data;
    MfCsvResult result;
    // The files are read in pieces and checked row by row, before the folder.
    bool ok = mfcsv_read_files(a.families, a.funds, &data, &result);
    for (const std::string &w : result.warnings)
        fprintf(stderr, "pvndb: warning: %s\n", w.c_str());
    if (!ok) {
        for (const std::string &e : result.errors)
            fprintf(stderr, "pvndb: %s\n", e.c_str());
        pvndb_fail("nothing was written");
        return;
    }
    // --year wins over the year the families file carries.
    if (a.year_given || data.year == 0) data.year = (int16_t)a.year;
    data.note = "Imported from CSV";
    if (!pvndb_out_begin(a.out, a.replace)) return;
    std::string error;
    if (!mfb_write(data, a.out, &error)) pvndb_fail(a.out + ": " + error);
    pvndb_out_end();
}
