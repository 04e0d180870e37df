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

// One statement over the covering index (objective, r2, m2, m5, m6, name).
const char *k_fund_sql =
    "SELECT number, name, m2 FROM funds WHERE objective IN (0, 2) AND (m2 IS NULL OR m2 >= ?1)"
    " AND (m6 IS NULL OR m6 <= ?2) AND (m5 IS NULL OR m5 <= ?3) ORDER BY r2";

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
        FundSummary s = mf_fund_read(fund, name);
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
        float ret5 =
            sqlite3_column_type(st, 2) == SQLITE_NULL ? MF_NA : (float)sqlite3_column_double(st, 2);
        rows.push_back({sqlite3_column_int(st, 0), (const char *)sqlite3_column_text(st, 1), ret5});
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

// One statement gives the wanted funds of the wanted families; the host puts
// them in fund order, then sums, averages, tests and sorts them as the program
// does, in float32, so both sides list the same families in the same order
// (an ORDER BY in SQL costs more than the whole statement).
const char *k_family_sql =
    "SELECT m.number, m.family, m.objective, m.m0, m.m1, m.m2, m.m3, m.m4, m.m5, m.m6, m.m7"
    " FROM funds m JOIN families f ON f.number = m.family WHERE m.objective IN (0, 22)"
    " AND f.name <> 'Other' AND substr(f.flags, 2, 1) = 'Y' AND substr(f.flags, 5, 1) = 'Y'";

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

struct FamilySums {
    float sum[CRIT_CONDITIONS];
    int count[CRIT_CONDITIONS];
    int funds;
    bool seen[MF_OBJECTIVES];
    // The most frequent minimum investment, the first met winning ties, of
    // the first ten distinct values.
    int mode_used, mode_count[10];
    float mode_value[10];
    float average[MF_MEASURES];
};

std::vector<int> sql_families(sqlite3_stmt *st) {
    SelectionCriteria c = family_criteria();
    std::vector<FamilySums> fam(data.families.size());
    memset(fam.data(), 0, fam.size() * sizeof(FamilySums));
    struct Row {
        int number, family, objective;
        bool na[CRIT_CONDITIONS];
        float m[CRIT_CONDITIONS];
    };
    std::vector<Row> rows;
    sqlite3_reset(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        Row r;
        r.number = sqlite3_column_int(st, 0);
        r.family = sqlite3_column_int(st, 1);
        r.objective = sqlite3_column_int(st, 2);
        for (int k = 0; k < CRIT_CONDITIONS; k++) {
            r.na[k] = sqlite3_column_type(st, 3 + k) == SQLITE_NULL;
            r.m[k] = r.na[k] ? 0 : (float)sqlite3_column_double(st, 3 + k);
        }
        rows.push_back(r);
    }
    std::sort(rows.begin(), rows.end(),
              [](const Row &x, const Row &y) { return x.number < y.number; });
    for (const Row &r : rows) {
        FamilySums &f = fam[(size_t)r.family];
        if (r.objective >= 0 && r.objective < MF_OBJECTIVES) f.seen[r.objective] = true;
        f.funds++;
        for (int k = 0; k < CRIT_CONDITIONS; k++) {
            if (r.na[k]) continue;
            float v = r.m[k];
            f.sum[k] += v;
            f.count[k]++;
            if (k != MF_MININV) continue;
            int i = 0;
            while (i < f.mode_used && f.mode_value[i] != v)
                i++;
            if (i < f.mode_used)
                f.mode_count[i]++;
            else if (f.mode_used < 10) {
                f.mode_value[f.mode_used] = v;
                f.mode_count[f.mode_used++] = 1;
            }
        }
    }
    std::vector<int> v;
    for (size_t n = 0; n < fam.size(); n++) {
        FamilySums &f = fam[n];
        if (f.funds == 0) continue;
        bool qualifies = true;
        for (int i = 0; i < MF_OBJECTIVES; i++)
            if (f.seen[i] != (c.objectives[i] != 0)) qualifies = false;
        if (!qualifies) continue;
        for (int k = 0; k < MF_MEASURES; k++)
            f.average[k] = k < CRIT_CONDITIONS && f.count[k] ? f.sum[k] / (float)f.count[k] : MF_NA;
        if (f.mode_used) {
            int best = 0;
            for (int i = 1; i < f.mode_used; i++)
                if (f.mode_count[i] > f.mode_count[best]) best = i;
            f.average[MF_MININV] = f.mode_value[best];
        } else {
            f.average[MF_MININV] = MF_NA;
        }
        if (crit_test(&c, f.average)) v.push_back((int)n);
    }
    // The 5-year average, highest first, families without one last; ties by
    // name, which is the family number's order.
    std::sort(v.begin(), v.end(), [&](int a, int b) {
        float x = fam[(size_t)a].average[MF_RET5], y = fam[(size_t)b].average[MF_RET5];
        bool nx = mf_is_na(x), ny = mf_is_na(y);
        if (nx != ny) return ny;
        if (!nx && x != y) return x > y;
        return a < b;
    });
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

// One statement over the covering index (grp, m8, m9, m5, m2) gives the
// candidates' measures; the host scores them and cuts
// the window with the program's own rules.
const char *k_risk_sql =
    "SELECT number, grp, m2, m5, m8, m9 FROM funds WHERE grp IN (0, 1, 4, 5, 6)"
    " AND m8 IS NOT NULL AND m9 IS NOT NULL AND m5 IS NOT NULL AND m2 IS NOT NULL";

std::vector<RiskEntry> sql_risk(sqlite3_stmt *st) {
    InterviewAnswers a = worked_answers();
    RiskScoring scoring = risk_scoring(&a);
    std::vector<RiskEntry> all(data.funds.size());
    size_t n = 0;
    sqlite3_reset(st);
    FundSummary s;
    memset(&s, 0, sizeof s);
    while (sqlite3_step(st) == SQLITE_ROW) {
        s.fund = (int16_t)sqlite3_column_int(st, 0);
        s.group = (int16_t)sqlite3_column_int(st, 1);
        s.measure[MF_RET5] = (float)sqlite3_column_double(st, 2);
        s.measure[MF_LOAD] = (float)sqlite3_column_double(st, 3);
        s.measure[MF_BULL] = (float)sqlite3_column_double(st, 4);
        s.measure[MF_BEAR] = (float)sqlite3_column_double(st, 5);
        if (risk_score(&scoring, &s, &all[n])) n++;
    }
    DynArray *w = risk_window(all.data(), (int)n, &scoring, a.screening);
    std::vector<RiskEntry> v((size_t)w->count);
    if (w->count) memcpy(v.data(), w->data, v.size() * sizeof(RiskEntry));
    array_free(w);
    return v;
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
        same = a[i].fund == b[i].fund && a[i].name == b[i].name &&
               memcmp(&a[i].ret5, &b[i].ret5, sizeof(float)) == 0;
    printf("fund report: %zu funds, %s\n", a.size(), same ? "same rows" : "ROWS DIFFER");

    sqlite3_prepare_v2(sql, k_family_sql, -1, &st, nullptr);
    std::vector<int> fa = ours_families(), fb = sql_families(st);
    sqlite3_finalize(st);
    same = fa == fb;
    printf("family screen: %zu families, %s\n", fa.size(),
           same ? "same families" : "FAMILIES DIFFER");

    sqlite3_prepare_v2(sql, k_risk_sql, -1, &st, nullptr);
    std::vector<RiskEntry> ra = ours_risk(), rb = sql_risk(st);
    sqlite3_finalize(st);
    same = ra.size() == rb.size() &&
           (ra.empty() || memcmp(ra.data(), rb.data(), ra.size() * sizeof(RiskEntry)) == 0);
    printf("risk analysis: %zu funds, %s\n", ra.size(), same ? "same entries" : "ENTRIES DIFFER");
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
