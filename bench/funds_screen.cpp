// bench_funds_screen: the fund screen (two objectives, three conditions), its
// sort and reading every listed fund's name and summary; the family screen
// (services, objectives, two average limits); and the risk analysis of the
// worked answers; each against SQLite computing the same rows in the same
// order, on 30,000 funds in 1,000 families.
#include "funds_common.h"

#include "funds/array.h"
#include "funds/criteria.h"
#include "funds/family_screen.h"
#include "risk/risk.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace bench_funds;

namespace {

// Growth and Growth/Income funds with a 5-year return of at least 9, expenses
// of at most 1.2 and a load of at most 3, funds without a figure passing;
// sorted by the 5-year return.
SelectionCriteria fund_criteria() {
    SelectionCriteria c = crit_default(CRIT_FUNDS);
    c.objectives[0] = c.objectives[2] = 1;
    c.value[MF_RET5] = 9.0f;
    c.value[MF_EXPENSE] = 1.2f;
    c.value[MF_LOAD] = 3.0f;
    return c;
}

const char *k_fund_sql =
    "SELECT number, name, grp, objective, m0, m1, m2, m3, m4, m5, m6, m7, m8, m9 FROM funds"
    " WHERE objective IN (0, 2) AND (m2 IS NULL OR m2 >= ?1) AND (m6 IS NULL OR m6 <= ?2)"
    " AND (m5 IS NULL OR m5 <= ?3) ORDER BY r2";

struct Listed {
    int fund;
    std::string name;
    float ret5;
};

std::vector<Listed> ours_fund_report(void) {
    SelectionCriteria c = fund_criteria();
    DynArray *list = screen_funds(nullptr, &c);
    sort_fund_list(list, MF_RET5);
    std::vector<Listed> rows;
    rows.reserve(list->count);
    char name[MF_FUND_NAME_SIZE + 1];
    for (int i = 0; i < list->count; i++) {
        int16_t fund;
        array_get(list, i, &fund);
        mf_fund_name(fund, name);
        FundSummary s = mf_fund_summary(fund);
        rows.push_back({fund, name, s.measure[MF_RET5]});
    }
    array_free(list);
    return rows;
}

std::vector<Listed> sql_fund_report(sqlite3_stmt *st) {
    SelectionCriteria c = fund_criteria();
    sqlite3_reset(st);
    sqlite3_bind_double(st, 1, (double)c.value[MF_RET5]);
    sqlite3_bind_double(st, 2, (double)c.value[MF_EXPENSE]);
    sqlite3_bind_double(st, 3, (double)c.value[MF_LOAD]);
    std::vector<Listed> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        float m[MF_MEASURES];
        for (int k = 0; k < MF_MEASURES; k++)
            m[k] = sqlite3_column_type(st, 4 + k) == SQLITE_NULL
                       ? MF_NA
                       : (float)sqlite3_column_double(st, 4 + k);
        rows.push_back(
            {sqlite3_column_int(st, 0), (const char *)sqlite3_column_text(st, 1), m[MF_RET5]});
    }
    return rows;
}

void BM_fund_report_ours(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ours_fund_report().size());
}

void BM_fund_report_sqlite(benchmark::State &state) {
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(sql, k_fund_sql, -1, &st, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(sql_fund_report(st).size());
    sqlite3_finalize(st);
}

// Families offering telephone transfers and IRAs, with Growth and Municipal
// Bond funds, whose average 5-year return is at least 8 and average expense
// ratio at most 1.1; sorted by the average 5-year return.
SelectionCriteria family_criteria() {
    SelectionCriteria c = crit_default(CRIT_FAMILIES);
    memset(c.flags, 0, sizeof c.flags);
    c.flags[MF_FLAG_TELEPHONE_TRANSFERS] = 1;
    c.flags[MF_FLAG_IRA] = 1;
    c.objectives[0] = c.objectives[22] = 1;
    c.value[MF_RET5] = 8.0f;
    c.value[MF_EXPENSE] = 1.1f;
    c.sort_key = MF_RET5;
    return c;
}

const char *k_family_sql =
    "SELECT f.number, avg(m.m2) AS a2, avg(m.m6) AS a6, avg(m.m0), avg(m.m1), avg(m.m3),"
    " avg(m.m4), avg(m.m5), count(*), group_concat(m.number) FROM families f JOIN funds m"
    " ON m.family = f.number WHERE f.name <> 'Other' AND substr(f.flags, 2, 1) = 'Y'"
    " AND substr(f.flags, 5, 1) = 'Y' AND m.objective IN (0, 22) GROUP BY f.number"
    " HAVING count(DISTINCT m.objective) = 2 AND (a2 IS NULL OR a2 >= ?1)"
    " AND (a6 IS NULL OR a6 <= ?2) ORDER BY a2 IS NULL, a2 DESC, f.name";

std::vector<int> ours_families(void) {
    SelectionCriteria c = family_criteria();
    FundReport *r = screen_families(&c);
    std::vector<int> v;
    for (int i = 0; i < r->funds->count; i++) {
        FamilyResult x;
        array_get(r->funds, i, &x);
        v.push_back(x.family);
    }
    fund_report_free(r);
    return v;
}

std::vector<int> sql_families(sqlite3_stmt *st) {
    SelectionCriteria c = family_criteria();
    sqlite3_reset(st);
    sqlite3_bind_double(st, 1, (double)c.value[MF_RET5]);
    sqlite3_bind_double(st, 2, (double)c.value[MF_EXPENSE]);
    std::vector<int> v;
    while (sqlite3_step(st) == SQLITE_ROW)
        v.push_back(sqlite3_column_int(st, 0));
    return v;
}

void BM_family_screen_ours(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ours_families().size());
}

void BM_family_screen_sqlite(benchmark::State &state) {
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(sql, k_family_sql, -1, &st, nullptr) != SQLITE_OK) abort();
    for (auto _ : state)
        benchmark::DoNotOptimize(sql_families(st).size());
    sqlite3_finalize(st);
}

InterviewAnswers worked_answers(void) {
    InterviewAnswers a = answers_default();
    a.age = 40;
    a.horizon = 8;
    a.risk_profile = 3;
    return a;
}

std::vector<RiskEntry> ours_risk(void) {
    InterviewAnswers a = worked_answers();
    DynArray *r = risk_analysis(&a);
    std::vector<RiskEntry> v((size_t)r->count);
    if (r->count) memcpy(v.data(), r->data, v.size() * sizeof(RiskEntry));
    array_free(r);
    return v;
}

// The same scores in SQL (in double precision); the window is then cut the
// same way from the rows in risk order.
const char *k_risk_sql =
    "WITH c AS (SELECT number, abs((m8 - 25.0) * ?2 / 43.0) + abs((1 - ?2) * (m9 - 4.0) / -18.7)"
    " AS risk, m8, m5, m2 FROM funds WHERE grp NOT IN (2, 3) AND m8 IS NOT NULL AND"
    " m9 IS NOT NULL AND m5 IS NOT NULL AND m2 IS NOT NULL), d AS (SELECT *, max(risk, ?3) AS dv"
    " FROM c) SELECT number, risk, ((pow(pow(1 + m2 / 100, ?4) * (1 - m5 / 100), 1.0 / ?4) - 1)"
    " * 100 - 7.6) / (6.6 * dv) / 2 + (m8 - 25.0) / (43.0 * dv) / 2 FROM d ORDER BY risk, number";

std::vector<RiskEntry> sql_risk(sqlite3_stmt *st) {
    InterviewAnswers a = worked_answers();
    double t = (float)risk_tolerance(&a);
    sqlite3_reset(st);
    sqlite3_bind_double(st, 2, (double)(float)(a.risk_weight / 10.0));
    sqlite3_bind_double(st, 3, t >= 0.3 ? t : 0.3);
    sqlite3_bind_double(st, 4, (double)a.horizon);
    std::vector<RiskEntry> all;
    while (sqlite3_step(st) == SQLITE_ROW) {
        RiskEntry e{(int16_t)sqlite3_column_int(st, 0), 0, (float)sqlite3_column_double(st, 2),
                    (float)sqlite3_column_double(st, 1)};
        all.push_back(e);
    }
    int n = (int)all.size();
    int centre = n - 1;
    for (int i = 0; i < n; i++) {
        if (all[(size_t)i].risk > t) {
            centre = i;
            if (i > 0 && t - all[(size_t)i - 1].risk < all[(size_t)i].risk - t) centre = i - 1;
            break;
        }
    }
    int m = std::max(1, std::min(n, n * a.screening / 100));
    int start = std::max(0, centre - m / 2);
    if (start + m > n) start = n - m;
    return std::vector<RiskEntry>(all.begin() + start, all.begin() + start + m);
}

void BM_risk_ours(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ours_risk().size());
}

void BM_risk_sqlite(benchmark::State &state) {
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(sql, k_risk_sql, -1, &st, nullptr) != SQLITE_OK) {
        fprintf(stderr, "%s\n", sqlite3_errmsg(sql));
        abort();
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(sql_risk(st).size());
    sqlite3_finalize(st);
}

BENCHMARK(BM_fund_report_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fund_report_sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_family_screen_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_family_screen_sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_risk_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_risk_sqlite)->Unit(benchmark::kMillisecond);

// Both sides must give the same answer before their times mean anything.
void compare_answers(void) {
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(sql, k_fund_sql, -1, &st, nullptr);
    std::vector<Listed> a = ours_fund_report(), b = sql_fund_report(st);
    sqlite3_finalize(st);
    bool same = a.size() == b.size();
    for (size_t i = 0; same && i < a.size(); i++)
        same = a[i].fund == b[i].fund && a[i].name == b[i].name;
    printf("fund report: %zu funds, %s\n", a.size(), same ? "same rows" : "ROWS DIFFER");

    sqlite3_prepare_v2(sql, k_family_sql, -1, &st, nullptr);
    std::vector<int> fa = ours_families(), fb = sql_families(st);
    sqlite3_finalize(st);
    // Averages are float32 sums here and doubles in SQLite: families whose
    // averages are equal as floats may stand in another order there.
    size_t moved = 0;
    for (size_t i = 0; i < fa.size() && i < fb.size(); i++)
        moved += fa[i] != fb[i];
    std::vector<int> sa = fa, sb = fb;
    std::sort(sa.begin(), sa.end());
    std::sort(sb.begin(), sb.end());
    printf("family screen: %zu families, %s, %zu places differ (float32 against double averages)\n",
           fa.size(), sa == sb ? "same families" : "FAMILIES DIFFER", moved);

    sqlite3_prepare_v2(sql, k_risk_sql, -1, &st, nullptr);
    std::vector<RiskEntry> ra = ours_risk(), rb = sql_risk(st);
    sqlite3_finalize(st);
    same = ra.size() == rb.size();
    double worst = 0;
    for (size_t i = 0; same && i < ra.size(); i++) {
        same = ra[i].fund == rb[i].fund;
        worst = std::max(worst, (double)fabsf(ra[i].score - rb[i].score));
    }
    printf("risk analysis: %zu funds, %s (largest score difference %.2g)\n", ra.size(),
           same ? "same funds" : "FUNDS DIFFER", worst);
}

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (!setup() || !mf_open()) return 1;
    compare_answers();
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    collector.ratio("fund screen, sort and report reading", "BM_fund_report_ours",
                    "BM_fund_report_sqlite");
    collector.ratio("family screen", "BM_family_screen_ours", "BM_family_screen_sqlite");
    collector.ratio("risk analysis", "BM_risk_ours", "BM_risk_sqlite");
    teardown();
    benchmark::Shutdown();
    return 0;
}
