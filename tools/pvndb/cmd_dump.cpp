// pvndb dump: the families and funds of a database as CSV, in the program's
// table order (families by name, each family's funds in their set order).
#include "commands.h"

#include "funds/mfcsv.h"
#include "funds/mfdata.h"

#include <cstdio>

namespace {

std::string families_csv(void) {
    std::string out = mfcsv_family_header();
    for (int f = mf_family_first(); f >= 0; f = mf_family_next())
        out += mfcsv_family_row(mf_family_record(f));
    return out;
}

std::string funds_csv(void) {
    std::string out = mfcsv_fund_header();
    char name[MF_FUND_NAME_SIZE + 1];
    for (int i = 0; i < mf_fund_count(); i++) {
        FundSummary s = mf_fund_summary(i);
        MfFundDetail d = mf_fund_detail(i);
        out += mfcsv_fund_row(mf_family_name(mf_fund_family(i)), mf_fund_name(i, name), s.objective,
                              s.measure, d);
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
    std::string fam = families_csv(), fnd = funds_csv();
    pvndb_close();
    if (families.empty() && funds.empty()) {
        fputs(fam.c_str(), stdout);
        fputs("\n", stdout);
        fputs(fnd.c_str(), stdout);
        return;
    }
    if (!families.empty() && !write_text(families, fam)) pvndb_fail("cannot write " + a.families);
    if (!funds.empty() && !write_text(funds, fnd)) pvndb_fail("cannot write " + a.funds);
}
