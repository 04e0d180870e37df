// mfsample: a deterministic, realistic sample of fund families and funds.
//
// The same options always give the same data. Names are invented; figures
// follow each objective (equity funds swing more and their bull and bear
// returns go with that, bond funds are calmer); some values are missing as in
// real data (young funds have no long-term returns, some families no assets
// figure); one family is named "Other".
#pragma once

#include <cstdint>

#include "funds/mfbuild.h"

struct MfSampleOptions {
    int funds = 1500;
    int families = 100;
    uint64_t seed = 1;
    int year = 2025;
};

// Fills data (ranks included). false when the counts are out of range
// (families 1..32767, funds families..32767).
bool mf_sample(const MfSampleOptions &options, MfbData *data);
