// bench_db_walk: a set walk over 30,000 member records in 1,000 owners, reading
// two fields of each member (in one d_crreadv), through the engine with its default cache of 20
// pages, against the same walk in SQLite (one statement over an index covering
// the walk, the whole file mapped and cached) over the same data. Both
// databases are files in one temporary directory.
#include "collector.h"
#include "db/db.h"
#include "db/dbbuild.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

namespace {

// Builds the same owners and members in an engine database and an SQLite file, then times a full
// walk of each. main makes a temporary folder, runs both builders, and only then the benchmarks,
// which rely on work_dir and the open sql handle. Each walk leaves its sum in a checksum variable,
// and main compares the two after printing the ratio.
constexpr int OWNERS = 1000, PER_OWNER = 30;
// These numbers follow the order of the dbb_ calls in build_engine, so the two must change
// together. Field numbers run on across records: the owner has field 0, the member fields 1 to 3.
enum { R_SYS, R_OWNER, R_MEMBER };
enum { F_OWNER_NAME, F_AMOUNT, F_RATE, F_MEMBER_NAME };
enum { S_OWNERS, S_MEMBERS };

#pragma pack(push, 1)
struct Member {
    int32_t amount;
    float rate;
    char name[64];
};
#pragma pack(pop)
// 4 + 4 + 64 bytes without padding: d_fillnew gets the whole struct, so its layout must match the
// member fields declared in build_engine.
static_assert(sizeof(Member) == 72);

std::string work_dir;
sqlite3 *sql = nullptr;
long long checksum_engine = 0, checksum_sql = 0;

// Both builders take amounts from here, so the checksums can agree. With i below 100 each member's
// amount is distinct: owner 2, member 5 gives 205.
int32_t amount_of(int owner, int i) {
    return owner * 100 + i;
}

void build_engine(void) {
    DbbSchema *s = dbb_new(1024);
    int f = dbb_file(s, "walk.d01", 0, 0);
    dbb_record(s, f, true);
    dbb_record(s, f, false);
    dbb_record(s, f, false);
    dbb_field(s, R_OWNER, 'c', 32, 0);
    dbb_field(s, R_MEMBER, 'l', 4, 0);
    dbb_field(s, R_MEMBER, 'f', 4, 0);
    dbb_field(s, R_MEMBER, 'c', 64, 0);
    dbb_set(s, 'l', R_SYS);
    dbb_member(s, S_OWNERS, R_OWNER);
    dbb_set(s, 'l', R_OWNER);
    dbb_member(s, S_MEMBERS, R_MEMBER);
    if (dbb_write(s, work_dir.c_str(), "walk") != 0) abort();
    dbb_free(s);
    if (d_open((work_dir + "/walk").c_str(), "x") != S_OKAY) abort();
    DB_ADDR sys = 1;
    for (int o = 0; o < OWNERS; o++) {
        char name[32] = {};
        snprintf(name, sizeof name, "owner %d", o);
        d_crset(&sys);
        d_fillnew(R_OWNER, name);
        d_connect(S_OWNERS);
        // Makes the owner just stored the current owner of S_MEMBERS, so that the d_connect calls
        // below attach the members to it.
        d_setor(S_MEMBERS);
        for (int i = 0; i < PER_OWNER; i++) {
            Member m = {};
            m.amount = amount_of(o, i);
            // Quarters are exact in float and in double, so SQLite's REAL column returns the same
            // value: i = 7 gives 1.75.
            m.rate = (float)i / 4;
            snprintf(m.name, sizeof m.name, "member %d of %d", i, o);
            d_fillnew(R_MEMBER, &m);
            d_connect(S_MEMBERS);
        }
    }
    d_close();
}

void build_sqlite(void) {
    if (sqlite3_open((work_dir + "/walk.sqlite").c_str(), &sql) != SQLITE_OK) abort();
    sqlite3_exec(sql,
                 "CREATE TABLE member(owner INTEGER, amount INTEGER, rate REAL, name TEXT);"
                 "BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *ins;
    sqlite3_prepare_v2(sql, "INSERT INTO member VALUES(?,?,?,?)", -1, &ins, nullptr);
    for (int o = 0; o < OWNERS; o++) {
        for (int i = 0; i < PER_OWNER; i++) {
            char name[64];
            snprintf(name, sizeof name, "member %d of %d", i, o);
            sqlite3_bind_int(ins, 1, o);
            sqlite3_bind_int(ins, 2, amount_of(o, i));
            sqlite3_bind_double(ins, 3, (double)((float)i / 4));
            // name is a buffer local to the loop body, so SQLite is told to take its own copy.
            sqlite3_bind_text(ins, 4, name, -1, SQLITE_TRANSIENT);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
    }
    sqlite3_finalize(ins);
    // An index covering the walk, a map of the whole file and a cache that holds it.
    sqlite3_exec(sql,
                 "COMMIT; CREATE INDEX member_owner ON member(owner, amount, rate); ANALYZE;"
                 " PRAGMA mmap_size = 1073741824; PRAGMA cache_size = -262144;",
                 nullptr, nullptr, nullptr);
}

// The database is opened once, outside the timed loop, so opening is not measured and later
// iterations start with whatever the cache still holds.
void BM_EngineWalk(benchmark::State &state) {
    if (d_open((work_dir + "/walk").c_str(), "x") != S_OKAY) abort();
    for (auto _ : state) {
        long long sum = 0;
        long count = 0;
        DB_ADDR sys = 1;
        d_crset(&sys);
        for (int st = d_findfm(S_OWNERS); st == S_OKAY; st = d_findnm(S_OWNERS)) {
            d_setor(S_MEMBERS);
            for (int m = d_findfm(S_MEMBERS); m == S_OKAY; m = d_findnm(S_MEMBERS)) {
                int32_t amount;
                float rate;
                const DbFieldRead reads[] = {{F_AMOUNT, &amount, (int)sizeof amount},
                                             {F_RATE, &rate, (int)sizeof rate}};
                d_crreadv(2, reads);
                // The rate is cut to a whole number before adding, as in the SQLite walk. Owner 2
                // adds 6,435 in amounts and 98 in rates, 6,533 in all.
                sum += amount + (long long)rate;
                count++;
            }
        }
        // A walk that ended early would look fast, so anything but 30,000 members stops the
        // program.
        if (count != OWNERS * PER_OWNER) abort();
        checksum_engine = sum;
        benchmark::DoNotOptimize(sum);
    }
    d_close();
}

// One statement reads every member in owner order from the covering index.
void BM_SqliteWalk(benchmark::State &state) {
    sqlite3_stmt *q;
    sqlite3_prepare_v2(sql, "SELECT amount, rate FROM member ORDER BY owner", -1, &q, nullptr);
    for (auto _ : state) {
        long long sum = 0;
        long count = 0;
        // Rewinds the one prepared statement, so preparing it stays out of the measured time.
        sqlite3_reset(q);
        while (sqlite3_step(q) == SQLITE_ROW) {
            sum += sqlite3_column_int(q, 0) + (long long)sqlite3_column_double(q, 1);
            count++;
        }
        if (count != OWNERS * PER_OWNER) abort();
        checksum_sql = sum;
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(q);
}

BENCHMARK(BM_EngineWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteWalk)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    char tmpl[] = "/tmp/pvn-bench-walk-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    work_dir = tmpl;
    // The data files are found along DBFPATH, the current directory and PATH.
    if (chdir(tmpl) != 0) return 1;
    build_engine();
    build_sqlite();
    bench_collect::Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    // Looking up a name that did not run yields 0, so a run filtered to one benchmark prints no
    // ratio.
    double ours = collector.ms["BM_EngineWalk"], ref = collector.ms["BM_SqliteWalk"];
    if (ours > 0 && ref > 0) {
        printf("\nWalk of %d members in %d owners, two fields each (20-page cache):\n",
               OWNERS * PER_OWNER, OWNERS);
        printf("  engine %.3f ms, SQLite %.3f ms, ratio %.2f\n", ours, ref, ours / ref);
    }
    if (checksum_engine != checksum_sql) printf("  checksums differ!\n");
    sqlite3_close(sql);
    // The folder and all in it (the engine's lock files too).
    std::error_code gone;
    // The process leaves the folder before deleting it. With an error code given, remove_all
    // reports failure as the largest uintmax_t instead of throwing.
    if (chdir("/") != 0 || std::filesystem::remove_all(work_dir, gone) == (std::uintmax_t)-1)
        return 1;
    benchmark::Shutdown();
    return 0;
}
