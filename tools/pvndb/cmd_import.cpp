// pvndb import: a database from a families CSV file and a funds CSV file.
#include "commands.h"

#include "funds/mfcsv.h"

#include <fstream>
#include <sstream>

namespace {

bool slurp(const std::string &path, std::string *text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return !in.bad();
}

} // namespace

void pvndb_import(const ImportOptions &a) {
    std::string fam, fnd;
    if (!slurp(a.families, &fam)) {
        pvndb_fail("cannot read " + a.families);
        return;
    }
    if (!slurp(a.funds, &fnd)) {
        pvndb_fail("cannot read " + a.funds);
        return;
    }
    MfbData data;
    MfCsvResult result;
    bool ok = mfcsv_read(fam, a.families, fnd, a.funds, &data, &result);
    for (const std::string &w : result.warnings)
        fprintf(stderr, "pvndb: warning: %s\n", w.c_str());
    if (!ok) {
        for (const std::string &e : result.errors)
            fprintf(stderr, "pvndb: %s\n", e.c_str());
        pvndb_fail("nothing was written");
        return;
    }
    data.year = (int16_t)a.year;
    data.note = "Imported from CSV";
    if (!pvndb_out_begin(a.out, a.replace)) return;
    std::string error;
    if (!mfb_write(data, a.out, &error)) pvndb_fail(a.out + ": " + error);
    pvndb_out_end();
}
