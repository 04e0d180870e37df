// bench_funds_open: loading the family and fund tables (mf_open, default cache)
// against SQLite reading the same two tables into arrays, on 30,000 funds in
// 1,000 families; also the memory the tables hold per fund.
#include "funds_common.h"

#include "support/memory.h"

#include <cstring>
#include <vector>

using namespace bench_funds;

namespace {

struct SqlFamily {
    char *name;
    int64_t number;
};
struct SqlFund {
    int16_t family;
    int16_t rank[MF_MEASURES];
    int64_t number;
};

// The tables whole: mf_open, then every fund's ranks and the measure counts,
// which the program reads when first asked for.
void BM_mf_open(benchmark::State &state) {
    for (auto _ : state) {
        if (!mf_open()) abort();
        int sum = mf_measure_count(MF_RET1);
        for (int i = 0; i < mf_fund_count(); i++)
            sum += mf_fund_rank(i, MF_RET5);
        benchmark::DoNotOptimize(sum);
        mf_close();
    }
}

// The same tables from SQLite: family names in name order with their keys,
// funds in table order with family number and ranks, and the measure counts.
void BM_sqlite_tables(benchmark::State &state) {
    sqlite3_stmt *fam = nullptr, *fnd = nullptr;
    sqlite3_prepare_v2(sql, "SELECT number, name FROM families ORDER BY name", -1, &fam, nullptr);
    sqlite3_prepare_v2(sql,
                       "SELECT number, family, r0, r1, r2, r3, r4, r5, r6, r7, r8, r9, m0, m1,"
                       " m2, m3, m4, m5, m6, m7, m8, m9 FROM funds",
                       -1, &fnd, nullptr);
    for (auto _ : state) {
        std::vector<SqlFamily> families;
        families.reserve(1000);
        sqlite3_reset(fam);
        while (sqlite3_step(fam) == SQLITE_ROW)
            families.push_back({mem_strdup((const char *)sqlite3_column_text(fam, 1)),
                                sqlite3_column_int64(fam, 0)});
        std::vector<SqlFund> funds;
        funds.reserve(30000);
        int counts[MF_MEASURES] = {};
        sqlite3_reset(fnd);
        while (sqlite3_step(fnd) == SQLITE_ROW) {
            SqlFund f;
            f.number = sqlite3_column_int64(fnd, 0);
            f.family = (int16_t)sqlite3_column_int(fnd, 1);
            for (int k = 0; k < MF_MEASURES; k++) {
                f.rank[k] = (int16_t)sqlite3_column_int(fnd, 2 + k);
                counts[k] += sqlite3_column_type(fnd, 12 + k) != SQLITE_NULL;
            }
            funds.push_back(f);
        }
        benchmark::DoNotOptimize(counts);
        for (SqlFamily &f : families)
            mem_free(f.name);
    }
    sqlite3_finalize(fam);
    sqlite3_finalize(fnd);
}

BENCHMARK(BM_mf_open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sqlite_tables)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (!setup()) return 1;
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    collector.ratio("tables of 30,000 funds and 1,000 families", "BM_mf_open", "BM_sqlite_tables");
    if (!mf_open()) return 1;
    printf("memory held after mf_open: %zu bytes for %d funds, %.1f bytes per fund\n",
           mf_table_bytes(), mf_fund_count(), (double)mf_table_bytes() / mf_fund_count());
    teardown();
    benchmark::Shutdown();
    return 0;
}
