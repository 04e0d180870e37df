// Fuzz target: the fund data module over a damaged fund database.
//
// A small sample database is written once into a private temporary folder.
// Each input is a list of patches, 4 bytes each: file (0 dictionary, 1-5 the
// data files PVN.d00..d04, taken modulo 6), a 16-bit little-endian offset
// (modulo the file's size) and the byte to store there. The patched files
// are opened with mf_open and, when it succeeds, every family and fund is
// read through the accessors. Fatal stops (engine errors, MFDATA assertions)
// are trapped and everything reset, so each input starts clean.
#include "db/db.h"
#include "funds/mfbuild.h"
#include "funds/mfdata.h"
#include "funds/mfsample.h"
#include "support/messages.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

jmp_buf g_jump;
std::string g_dir;
const char *const k_names[] = {"PVN.dbd", "PVN.d00", "PVN.d01", "PVN.d02", "PVN.d03", "PVN.d04"};
std::string g_original[6];

void trap(int, const char *) {
    longjmp(g_jump, 1);
}

bool read_all(const std::string &path, std::string *out) {
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    out->clear();
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out->append(buf, n);
    fclose(f);
    return true;
}

void write_all(const std::string &path, const std::string &bytes) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) abort();
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

void read_everything(void) {
    volatile int sink = mf_data_year();
    char name[MF_FUND_NAME_SIZE + 1];
    for (int f = mf_family_first(); f >= 0; f = mf_family_next()) {
        MfFamilyRecord r = mf_family_record(f);
        sink = sink + (int)strlen(r.name) + (int)strlen(mf_family_name(f));
        sink = sink + mf_family_find(mf_family_name(f));
        for (int u = mf_fund_first(f); u >= 0; u = mf_fund_next(f)) {
            sink = sink + (int)strlen(mf_fund_name(u, name));
            FundSummary s = mf_fund_summary(u);
            sink = sink + s.objective + (int)strlen(mf_objective_code(s.objective));
            MfFundDetail d = mf_fund_detail(u);
            sink = sink + (int)strlen(d.phone) + (int)strlen(d.qualifier);
            mf_fund_prefetch_ranks(u);
            for (int k = 0; k < MF_MEASURES; k++)
                sink = sink + mf_percentile(u, k);
        }
    }
    (void)sink;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    char tmpl[] = "/tmp/pvn-fuzz-mfdata-XXXXXX";
    if (!mkdtemp(tmpl)) abort();
    g_dir = tmpl;
    unsetenv("DBDPATH");
    unsetenv("DBFPATH");
    unsetenv("DBMEM");
    MfSampleOptions o;
    o.funds = 40;
    o.families = 5;
    MfbData data;
    std::string error;
    if (!mf_sample(o, &data) || !mfb_write(data, g_dir, &error)) abort();
    for (int i = 0; i < 6; i++)
        if (!read_all(g_dir + "/" + k_names[i], &g_original[i])) abort();
    if (chdir(tmpl) != 0) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string files[6];
    for (int i = 0; i < 6; i++)
        files[i] = g_original[i];
    for (size_t at = 0; at + 4 <= size && at < 4 * 64; at += 4) {
        std::string &f = files[data[at] % 6];
        size_t offset = (size_t)(data[at + 1] | data[at + 2] << 8) % f.size();
        f[offset] = (char)data[at + 3];
    }
    for (int i = 0; i < 6; i++)
        write_all(k_names[i], files[i]);
    fatal_set_trap(trap);
    if (setjmp(g_jump) == 0) {
        if (mf_open()) read_everything();
        mf_close();
    } else {
        d_reset();
        mf_close();
    }
    fatal_set_trap(nullptr);
    return 0;
}
