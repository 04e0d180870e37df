// pvndb dump: the families and funds of a database as CSV, in the program's
// table order (families by name, each family's funds in their set order),
// with the data year in every family row and each fund's note.
#include "commands.h"

#include "funds/mfcsv.h"
#include "funds/mfdata.h"
#include "support/strlist.h"

#include <cstdio>

namespace {

std::string families_csv(void) {
    std::string out = mfcsv_family_header();
    int year = mf_data_year();
    for (int f = mf_family_first(); f >= 0; f = mf_family_next())
        out += mfcsv_family_row(mf_family_record(f), year);
    return out;
}

// The fund's note lines; *ok false when they could not be read.
std::vector<std::string> note_of(int fund, bool *ok) {
    std::vector<std::string> note;
    StrList *lines = mf_note_read(fund);
    if (!lines) *ok = false;
    for (StrEntry *e = sl_first(lines); e; e = sl_next(lines, e))
        note.push_back(sl_text(e));
    sl_free(lines);
    return note;
}

std::string funds_csv(bool *ok) {
    std::string out = mfcsv_fund_header();
    char name[MF_FUND_NAME_SIZE + 1];
    for (int i = 0; i < mf_fund_count(); i++) {
        FundSummary s = mf_fund_summary(i);
        MfFundDetail d = mf_fund_detail(i);
        out += mfcsv_fund_row(mf_family_name(mf_fund_family(i)), mf_fund_name(i, name), s.objective,
                              s.measure, d, note_of(i, ok));
    }
    return out;
}

bool write_text(const std::string &path, const std::string &text) {
    std::string tmp = path + ".tmp";
    FILE *f = fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    ok &= fclose(f) == 0;
    if (ok) ok = rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) remove(tmp.c_str());
    return ok;
}

} // namespace

void pvndb_dump(const DumpOptions &a) {
    std::string families = a.families.empty() ? "" : pvndb_absolute(a.families);
    std::string funds = a.funds.empty() ? "" : pvndb_absolute(a.funds);
    if (!pvndb_open(a.dir)) return;
    bool notes_read = true;
    std::string fam = families_csv(), fnd = funds_csv(&notes_read);
    pvndb_close();
    if (!notes_read) {
        pvndb_fail("out of memory reading the notes; nothing was written");
        return;
    }
    if (families.empty() && funds.empty()) {
        fputs(fam.c_str(), stdout);
        fputs("\n", stdout);
        fputs(fnd.c_str(), stdout);
        if (fflush(stdout) != 0 || ferror(stdout)) pvndb_fail("cannot write to standard output");
        return;
    }
    if (!families.empty() && !write_text(families, fam)) pvndb_fail("cannot write " + a.families);
    if (!funds.empty() && !write_text(funds, fnd)) pvndb_fail("cannot write " + a.funds);
}
