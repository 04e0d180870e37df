// Test databases: written by the data tool's own writer into the current folder.
#pragma once

#include "funds/mfbuild.h"
#include "funds/mfsample.h"

#include <gtest/gtest.h>

// A generated sample of the given size, written and opened.
inline MfbData open_sample(int funds, int families, uint64_t seed = 1) {
    MfSampleOptions o;
    o.funds = funds;
    o.families = families;
    o.seed = seed;
    MfbData data;
    EXPECT_TRUE(mf_sample(o, &data));
    std::string error;
    EXPECT_TRUE(mfb_write(data, ".", &error)) << error;
    EXPECT_TRUE(mf_open());
    return data;
}

// A family record with the name and the flags given as a string of Y and N.
inline MfFamilyRecord family(const char *name, const char *flags = "YYYYYYYYYYYYY",
                             float assets = 1.0f) {
    MfFamilyRecord r;
    memset(&r, 0, sizeof r);
    snprintf(r.name, sizeof r.name, "%s", name);
    memcpy(r.flags, flags, MF_FAMILY_FLAGS);
    mf_family_set_assets(&r, assets);
    return r;
}

// A fund of family index fam with the objective and measures (MF_NA where
// not given); ranks are filled in by mfb_rank.
inline MfbFund fund(int fam, const char *name, int objective, std::initializer_list<float> m = {}) {
    MfbFund f;
    memset(&f, 0, sizeof f);
    f.family = fam;
    snprintf(f.name, sizeof f.name, "%s", name);
    f.objective = (int16_t)objective;
    f.group = (int16_t)mf_objective_group(objective);
    for (int k = 0; k < MF_MEASURES; k++)
        f.measure[k] = MF_NA;
    int k = 0;
    for (float v : m)
        f.measure[k++] = v;
    f.detail.maturity = MF_NA;
    return f;
}

// Writes data (after ranking it) and opens it.
inline void open_data(MfbData &data) {
    data.year = 2025;
    mfb_rank(&data);
    std::string error;
    ASSERT_TRUE(mfb_write(data, ".", &error)) << error;
    ASSERT_TRUE(mf_open());
}
