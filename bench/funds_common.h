// funds_common: the shared set-up of the fund benchmarks.
//
// One generated sample of 30,000 funds in 1,000 families, written as the fund
// database and as an SQLite file with the same numbering (families by name,
// funds in table order) into one temporary folder, which becomes the current
// folder.
#pragma once

#include "funds/mfbuild.h"
#include "funds/mfdata.h"
#include "funds/mfsample.h"

#include "collector.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace bench_funds {

inline std::string work_dir;
inline sqlite3 *sql = nullptr;
inline MfbData data;

inline void exec(const char *statement) {
    char *err = nullptr;
    if (sqlite3_exec(sql, statement, nullptr, nullptr, &err) != SQLITE_OK) {
        fprintf(stderr, "SQLite: %s\n", err ? err : "?");
        abort();
    }
}

// A memory map over the whole file and a page cache that holds all of it.
inline void sqlite_tune(sqlite3 *db) {
    if (sqlite3_exec(db, "PRAGMA mmap_size = 1073741824; PRAGMA cache_size = -262144;", nullptr,
                     nullptr, nullptr) != SQLITE_OK)
        abort();
}

inline void bind_measure(sqlite3_stmt *s, int i, float v) {
    if (mf_is_na(v))
        sqlite3_bind_null(s, i);
    else
        sqlite3_bind_double(s, i, (double)v);
}

inline void build_sqlite(void) {
    if (sqlite3_open((work_dir + "/funds.sqlite").c_str(), &sql) != SQLITE_OK) abort();
    exec("CREATE TABLE families (number INTEGER PRIMARY KEY, name TEXT NOT NULL, assets REAL,"
         " flags TEXT NOT NULL);"
         "CREATE TABLE funds (number INTEGER PRIMARY KEY, family INTEGER NOT NULL, name TEXT,"
         " grp INTEGER, objective INTEGER, m0 REAL, m1 REAL, m2 REAL, m3 REAL, m4 REAL, m5 REAL,"
         " m6 REAL, m7 REAL, m8 REAL, m9 REAL, r0 INTEGER, r1 INTEGER, r2 INTEGER, r3 INTEGER,"
         " r4 INTEGER, r5 INTEGER, r6 INTEGER, r7 INTEGER, r8 INTEGER, r9 INTEGER);"
         "BEGIN");
    std::vector<int> order = mfb_table_order(data);
    // Family numbers: positions in name order.
    std::vector<int> fam_sorted;
    std::vector<int> fam_number(data.families.size());
    {
        std::vector<bool> seen(data.families.size());
        int n = 0;
        for (int i : order) {
            int f = data.funds[(size_t)i].family;
            if (!seen[(size_t)f]) {
                seen[(size_t)f] = true;
                fam_number[(size_t)f] = n++;
            }
        }
    }
    sqlite3_stmt *fs = nullptr, *us = nullptr;
    sqlite3_prepare_v2(sql, "INSERT INTO families VALUES (?,?,?,?)", -1, &fs, nullptr);
    for (size_t f = 0; f < data.families.size(); f++) {
        const MfFamilyRecord &r = data.families[f];
        sqlite3_reset(fs);
        sqlite3_bind_int(fs, 1, fam_number[f]);
        sqlite3_bind_text(fs, 2, r.name, -1, SQLITE_TRANSIENT);
        bind_measure(fs, 3, mf_family_assets(&r));
        sqlite3_bind_text(fs, 4, r.flags, MF_FAMILY_FLAGS, SQLITE_TRANSIENT);
        if (sqlite3_step(fs) != SQLITE_DONE) abort();
    }
    sqlite3_finalize(fs);
    sqlite3_prepare_v2(
        sql, "INSERT INTO funds VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1,
        &us, nullptr);
    for (size_t n = 0; n < order.size(); n++) {
        const MfbFund &f = data.funds[(size_t)order[n]];
        sqlite3_reset(us);
        sqlite3_bind_int(us, 1, (int)n);
        sqlite3_bind_int(us, 2, fam_number[(size_t)f.family]);
        sqlite3_bind_text(us, 3, f.name, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(us, 4, f.group);
        sqlite3_bind_int(us, 5, f.objective);
        for (int k = 0; k < MF_MEASURES; k++)
            bind_measure(us, 6 + k, f.measure[k]);
        for (int k = 0; k < MF_MEASURES; k++)
            sqlite3_bind_int(us, 16 + k, f.rank[k]);
        if (sqlite3_step(us) != SQLITE_DONE) abort();
    }
    sqlite3_finalize(us);
    // The indexes a careful user would add for these screens: the fund screen
    // by objective in rank order, covering what it lists; the family screen
    // by objective in fund order, covering the averaged measures; the report
    // of every fund in rank order, covering its line; the risk analysis by
    // group, covering its measures; the family names in name order.
    exec("COMMIT;"
         " CREATE INDEX funds_objective ON funds(objective, r2, m2, m5, m6, name);"
         " CREATE INDEX funds_by_objective ON funds(objective, number, family, m0, m1, m2, m3,"
         "  m4, m5, m6, m7);"
         " CREATE INDEX funds_report ON funds(r2, number, name, objective, m4, m0, m1, m2, m3,"
         "  m5, m6);"
         " CREATE INDEX funds_risk ON funds(grp, m8, m9, m5, m2);"
         " CREATE INDEX families_name ON families(name);"
         " CREATE INDEX funds_family ON funds(family); ANALYZE;");
    sqlite_tune(sql);
}

// Writes both databases and enters the folder; false on failure.
inline bool setup(void) {
    char tmpl[] = "/tmp/pvn-bench-funds-XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    work_dir = tmpl;
    MfSampleOptions o;
    o.funds = 30000;
    o.families = 1000;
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
    build_sqlite();
    return true;
}

inline void teardown(void) {
    mf_close();
    sqlite3_close(sql);
    // The folder and all in it (the engine's lock files too).
    std::error_code gone;
    if (chdir("/") == 0) std::filesystem::remove_all(work_dir, gone);
}

using bench_collect::Collector;

} // namespace bench_funds
