// Fuzz target: the CSV reader of the data tool's import, on two CSV texts.
//
// The input is split at its first NUL byte: the families text before it, the
// funds text after it (the same text serves both when there is no NUL).
#include "funds/mfcsv.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string input((const char *)data, size);
    size_t split = input.find('\0');
    std::string families = split == std::string::npos ? input : input.substr(0, split);
    std::string funds = split == std::string::npos ? input : input.substr(split + 1);
    MfbData result;
    MfCsvResult report;
    if (mfcsv_read(families, "families.csv", funds, "funds.csv", &result, &report)) {
        // Whatever was read writes back as rows.
        for (const MfFamilyRecord &f : result.families)
            (void)mfcsv_family_row(f);
        for (const MfbFund &f : result.funds)
            (void)mfcsv_fund_row("x", f.name, f.objective, f.measure, f.detail);
    }
    return 0;
}
