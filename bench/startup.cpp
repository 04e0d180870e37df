// bench_startup: the program's start-up to the main window and the opening of
// a Fund Report listing every fund, through the real shell and windows on the
// headless port, against SQLite doing the same data work in the same process:
// loading the two tables for the start-up, and reading, ordering and
// formatting every fund's report line for the report.
//
// The size comes from PVN_BENCH_FUNDS and PVN_BENCH_FAMILIES (default 30,000
// funds in 1,000 families); bench/run_all.sh also runs it at the sample size.
#include "funds_common.h"

#include "app/shell.h"
#include "forms/form.h"
#include "funds/array.h"
#include "funds/criteria.h"
#include "ports/headless/headless.h"
#include "reports/fund_windows.h"
#include "support/findfile.h"
#include "support/memory.h"
#include "support/strlist.h"

#include <cstring>
#include <vector>

using namespace bench_funds;

namespace {

int funds_wanted = 30000, families_wanted = 1000;

bool setup_sized(void) {
    char tmpl[] = "/tmp/pvn-bench-startup-XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    work_dir = tmpl;
    MfSampleOptions o;
    o.funds = funds_wanted;
    o.families = families_wanted;
    if (!mf_sample(o, &data)) return false;
    std::string error;
    if (!mfb_write(data, work_dir, &error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    if (chdir(tmpl) != 0) return false;
    unsetenv("DBDPATH");
    unsetenv("DBFPATH");
    unsetenv("DBMEM");
    startup_dir_set(tmpl);
    build_sqlite();
    return true;
}

// Closes every window the program has open, then the database.
void close_everything(void) {
    StrList *l = tk_window_list();
    for (StrEntry *e = sl_first(l); e; e = sl_next(l, e)) {
        TkEvent ev = tk_event(TK_EV_CLOSE, (TkWindow *)sl_data(e));
        tk_send_event((TkWindow *)sl_data(e), &ev);
    }
    sl_free(l);
    hl_pending();
    mf_close();
}

void fresh_program(void) {
    if (!hl_reset()) abort();
    shell_reset();
    shell_set_parts(nullptr);
    crit_reset();
    unlink("PVN.ini");
}

// Start-up: the database and both tables, the default menu, the About box,
// the settings.
void BM_startup_ours(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        fresh_program();
        state.ResumeTiming();
        if (hl_start() != 1) abort();
        state.PauseTiming();
        close_everything();
        state.ResumeTiming();
    }
}

void BM_startup_sqlite(benchmark::State &state) {
    sqlite3_stmt *fam = nullptr, *fnd = nullptr;
    sqlite3_prepare_v2(sql, "SELECT number, name FROM families ORDER BY name", -1, &fam, nullptr);
    sqlite3_prepare_v2(sql,
                       "SELECT number, family, r0, r1, r2, r3, r4, r5, r6, r7, r8, r9, m0, m1,"
                       " m2, m3, m4, m5, m6, m7, m8, m9 FROM funds",
                       -1, &fnd, nullptr);
    struct Fund {
        int16_t family, rank[MF_MEASURES];
    };
    for (auto _ : state) {
        std::vector<char *> names;
        sqlite3_reset(fam);
        while (sqlite3_step(fam) == SQLITE_ROW)
            names.push_back(mem_strdup((const char *)sqlite3_column_text(fam, 1)));
        std::vector<Fund> funds;
        funds.reserve((size_t)funds_wanted);
        int counts[MF_MEASURES] = {};
        sqlite3_reset(fnd);
        while (sqlite3_step(fnd) == SQLITE_ROW) {
            Fund f;
            f.family = (int16_t)sqlite3_column_int(fnd, 1);
            for (int k = 0; k < MF_MEASURES; k++) {
                f.rank[k] = (int16_t)sqlite3_column_int(fnd, 2 + k);
                counts[k] += sqlite3_column_type(fnd, 12 + k) != SQLITE_NULL;
            }
            funds.push_back(f);
        }
        benchmark::DoNotOptimize(counts);
        for (char *n : names)
            mem_free(n);
    }
    sqlite3_finalize(fam);
    sqlite3_finalize(fnd);
}

FundReport *report_of_window(TkWindow *w) {
    return (FundReport *)form_app_data(w);
}

// Fund Selection with nothing set, then Report: a Fund Report of every fund.
TkWindow *open_report(void) {
    hl_key('r' - 96, 0, 1);
    return hl_find_window("Fund Report");
}

void BM_fund_report_ours(benchmark::State &state) {
    fresh_program();
    if (hl_start() != 1 || hl_menu(CMD_FUND_SELECTION) != 1) abort();
    for (auto _ : state) {
        TkWindow *w = open_report();
        state.PauseTiming();
        if (!w) abort();
        TkEvent ev = tk_event(TK_EV_CLOSE, w);
        tk_send_event(w, &ev);
        hl_pending();
        state.ResumeTiming();
    }
    close_everything();
}

// The report's lines from SQLite: one statement reads every fund's name,
// objective and measures in 5-year rank order; the host makes each line with
// the program's own line format.
const char *k_report_sql = "SELECT number, name, objective, m0, m1, m2, m3, m4, m5, m6 FROM funds"
                           " ORDER BY r2";

StrList *sql_report_lines(sqlite3_stmt *q) {
    StrList *lines = sl_create();
    sqlite3_reset(q);
    FundSummary s;
    memset(&s, 0, sizeof s);
    char line[FUND_LINE_SIZE];
    while (sqlite3_step(q) == SQLITE_ROW) {
        s.objective = (int16_t)sqlite3_column_int(q, 2);
        for (int k = 0; k <= MF_EXPENSE; k++)
            s.measure[k] = sqlite3_column_type(q, 3 + k) == SQLITE_NULL
                               ? MF_NA
                               : (float)sqlite3_column_double(q, 3 + k);
        size_t n;
        report_line_of((const char *)sqlite3_column_text(q, 1), &s, line, sizeof line, &n);
        sl_append_n(lines, line, n, sqlite3_column_int(q, 0));
    }
    return lines;
}

void BM_fund_report_sqlite(benchmark::State &state) {
    sqlite3_stmt *q = nullptr;
    sqlite3_prepare_v2(sql, k_report_sql, -1, &q, nullptr);
    for (auto _ : state) {
        StrList *lines = sql_report_lines(q);
        benchmark::DoNotOptimize(sl_count(lines));
        sl_free(lines);
    }
    sqlite3_finalize(q);
}

BENCHMARK(BM_startup_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_startup_sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fund_report_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fund_report_sqlite)->Unit(benchmark::kMillisecond);

// The report really lists every fund.
bool check_report(void) {
    fresh_program();
    if (hl_start() != 1 || hl_menu(CMD_FUND_SELECTION) != 1) return false;
    TkWindow *w = open_report();
    std::string want = "(" + std::to_string(funds_wanted) + " found)";
    bool ok = w && hl_text(w).find(want) != std::string::npos;
    printf("fund report window: %s\n", ok ? ("every fund " + want).c_str() : "WRONG COUNT");
    // The lines the window lists, in its order, against SQLite's.
    FundReport *r = w ? report_of_window(w) : nullptr;
    sqlite3_stmt *q = nullptr;
    sqlite3_prepare_v2(sql, k_report_sql, -1, &q, nullptr);
    StrList *theirs = sql_report_lines(q);
    sqlite3_finalize(q);
    bool same = r && r->funds && (int)r->funds->count == sl_count(theirs);
    char line[FUND_LINE_SIZE];
    StrEntry *e = sl_first(theirs);
    for (int i = 0; same && i < (int)r->funds->count; i++, e = sl_next(theirs, e)) {
        int16_t fund;
        array_get(r->funds, i, &fund);
        same = strcmp(report_fund_line(fund, line, sizeof line), sl_text(e)) == 0;
    }
    sl_free(theirs);
    printf("fund report lines: %s\n", same ? "same as SQLite's" : "LINES DIFFER");
    ok = ok && same;
    close_everything();
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (const char *v = getenv("PVN_BENCH_FUNDS")) funds_wanted = atoi(v);
    if (const char *v = getenv("PVN_BENCH_FAMILIES")) families_wanted = atoi(v);
    if (!setup_sized()) return 1;
    printf("%d funds in %d families\n", funds_wanted, families_wanted);
    check_report();
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    collector.ratio("start-up to the main window", "BM_startup_ours", "BM_startup_sqlite");
    collector.ratio("opening a Fund Report of every fund", "BM_fund_report_ours",
                    "BM_fund_report_sqlite");
    teardown();
    benchmark::Shutdown();
    return 0;
}
