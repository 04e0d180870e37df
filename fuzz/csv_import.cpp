// Fuzz target: the CSV reader of the data tool's import, on two CSV texts.
//
// The input is split at its first NUL byte: the families text before it, the
// funds text after it (the same text serves both when there is no NUL).
// Whatever is read is written back as CSV and must read back the same, as a
// dump of the database it makes would.
#include "funds/mfcsv.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool same(const MfbData &a, const MfbData &b) {
    if (a.year != b.year || a.families.size() != b.families.size() ||
        a.funds.size() != b.funds.size() || a.notes != b.notes)
        return false;
    for (size_t i = 0; i < a.families.size(); i++)
        if (memcmp(&a.families[i], &b.families[i], sizeof a.families[i]) != 0) return false;
    for (size_t i = 0; i < a.funds.size(); i++) {
        const MfbFund &x = a.funds[i], &y = b.funds[i];
        if (x.family != y.family || x.group != y.group || x.objective != y.objective ||
            memcmp(x.name, y.name, sizeof x.name) != 0 ||
            memcmp(x.measure, y.measure, sizeof x.measure) != 0 ||
            memcmp(&x.detail, &y.detail, sizeof x.detail) != 0 ||
            memcmp(x.rank, y.rank, sizeof x.rank) != 0)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string input((const char *)data, size);
    size_t split = input.find('\0');
    std::string families = split == std::string::npos ? input : input.substr(0, split);
    std::string funds = split == std::string::npos ? input : input.substr(split + 1);
    MfbData result;
    MfCsvResult report;
    if (!mfcsv_read(families, "families.csv", funds, "funds.csv", &result, &report)) return 0;
    std::string fam = mfcsv_family_header(), fnd = mfcsv_fund_header();
    for (const MfFamilyRecord &f : result.families)
        fam += mfcsv_family_row(f, result.year);
    for (size_t i = 0; i < result.funds.size(); i++) {
        const MfbFund &f = result.funds[i];
        fnd += mfcsv_fund_row(result.families[(size_t)f.family].name, f.name, f.objective,
                              f.measure, f.detail, result.notes[i]);
    }
    MfbData again;
    MfCsvResult second;
    if (!mfcsv_read(fam, "families.csv", fnd, "funds.csv", &again, &second) ||
        !same(result, again) || !second.warnings.empty())
        abort();
    return 0;
}
