// pvndb export --sqlite: the same data as SQLite tables, for users who want SQL.
//
// Tables: families (number = the program's family number), funds (number =
// the program's fund number, family = a family number, the ten measures and
// their ranks, the detail figures) and notes (fund, line, text). Missing
// values are NULL. Every value goes in through bound parameters. Family names
// are not unique: a database may hold two families of one name (the program
// lists both), and the export takes every database the check calls sound.
#include "commands.h"

#include "funds/mfdata.h"
#include "support/strlist.h"

#include <sqlite3.h>

#include <cstdio>
#include <unistd.h>

namespace {

// Copies an opened fund database into a fresh SQLite file. pvndb_export opens the source and a
// temporary output, and fill creates the tables and copies families, funds and notes inside one
// transaction. The output is moved to its final name only after the commit and a clean close, so a
// failed export leaves an earlier target file as it was. The INSERT statements name no columns, so
// the column order here, the placeholders and the order of the binds in fill must change together.
const char *const k_schema =
    "CREATE TABLE families (number INTEGER PRIMARY KEY, name TEXT NOT NULL, assets REAL,"
    " phone TEXT, city TEXT, bank_withdrawals INTEGER, telephone_transfers INTEGER,"
    " monthly_payouts INTEGER, discount_brokerage INTEGER, ira INTEGER, sep_ira INTEGER,"
    " sar_sep INTEGER, b403 INTEGER, k401 INTEGER, keogh INTEGER, profit_sharing INTEGER,"
    " gift_trust INTEGER, variable_annuity INTEGER);"
    "CREATE TABLE funds (number INTEGER PRIMARY KEY, family INTEGER NOT NULL REFERENCES"
    " families(number), name TEXT NOT NULL, qualifier TEXT, objective INTEGER,"
    " objective_code TEXT, grp INTEGER, ret1 REAL, ret3 REAL, ret5 REAL, ret10 REAL,"
    " yield REAL, load REAL, expense REAL, min_investment REAL, bull REAL, bear REAL,"
    " rank_ret1 INTEGER, rank_ret3 INTEGER, rank_ret5 INTEGER, rank_ret10 INTEGER,"
    " rank_yield INTEGER, rank_load INTEGER, rank_expense INTEGER, rank_min_investment INTEGER,"
    " rank_bull INTEGER, rank_bear INTEGER, phone TEXT, size REAL, cash REAL, bonds REAL,"
    " stocks REAL, maturity REAL, dividends INTEGER);"
    "CREATE TABLE notes (fund INTEGER NOT NULL REFERENCES funds(number), line INTEGER NOT NULL,"
    " text TEXT NOT NULL, PRIMARY KEY (fund, line));";

// A missing value becomes NULL rather than its marker number. Others are widened from float, so
// 0.1f is stored as about 0.1000000015.
void bind_value(sqlite3_stmt *s, int i, float v) {
    if (mf_is_na(v))
        sqlite3_bind_null(s, i);
    else
        sqlite3_bind_double(s, i, (double)v);
}

// The length is capped at the field size, so a field filled to its last byte needs no terminator.
// SQLite takes its own copy, because callers pass buffers that are reused or go out of scope.
void bind_text(sqlite3_stmt *s, int i, const char *text, size_t size) {
    sqlite3_bind_text(s, i, text, (int)strnlen(text, size), SQLITE_TRANSIENT);
}

// Returns true only once the commit has succeeded. On failure *error holds SQLite's message and
// the transaction is left open; closing the connection discards it.
bool fill(sqlite3 *db, std::string *error) {
    if (sqlite3_exec(db, k_schema, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        *error = sqlite3_errmsg(db);
        return false;
    }
    // These start as null because a failed prepare skips the later ones, and finalizing a null
    // statement does nothing.
    sqlite3_stmt *fam = nullptr, *fnd = nullptr, *note = nullptr;
    bool ok =
        sqlite3_prepare_v2(db, "INSERT INTO families VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                           -1, &fam, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db,
                           "INSERT INTO funds VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
                           "?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                           -1, &fnd, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "INSERT INTO notes VALUES (?,?,?)", -1, &note, nullptr) == SQLITE_OK;
    for (int f = 0; ok && f < mf_family_count(); f++) {
        MfFamilyRecord r = mf_family_record(f);
        // A statement that has been stepped must be reset before it accepts new bindings.
        sqlite3_reset(fam);
        sqlite3_bind_int(fam, 1, f);
        bind_text(fam, 2, r.name, sizeof r.name);
        bind_value(fam, 3, mf_family_assets(&r));
        bind_text(fam, 4, r.phone, sizeof r.phone);
        bind_text(fam, 5, r.spare, 24);
        // The flags follow the five leading columns, so flag 0 goes to parameter 6. Anything other
        // than 'Y' is stored as 0, never as NULL.
        for (int k = 0; k < MF_FAMILY_FLAGS; k++)
            sqlite3_bind_int(fam, 6 + k, r.flags[k] == 'Y');
        ok = sqlite3_step(fam) == SQLITE_DONE;
    }
    char name[MF_FUND_NAME_SIZE + 1];
    for (int i = 0; ok && i < mf_fund_count(); i++) {
        FundSummary s = mf_fund_summary(i);
        MfFundDetail d = mf_fund_detail(i);
        sqlite3_reset(fnd);
        // c walks the columns in table order: seven leading ones, then with ten measures 8 to 17
        // are values, 18 to 27 ranks, 28 the phone and 34 dividends.
        int c = 1;
        sqlite3_bind_int(fnd, c++, i);
        sqlite3_bind_int(fnd, c++, mf_fund_family(i));
        bind_text(fnd, c++, mf_fund_name(i, name), sizeof name);
        bind_text(fnd, c++, d.qualifier, sizeof d.qualifier);
        sqlite3_bind_int(fnd, c++, s.objective);
        // Bound without a copy, so the string must stay valid until the next bind or the finalize.
        sqlite3_bind_text(fnd, c++, mf_objective_code(s.objective), -1, SQLITE_STATIC);
        sqlite3_bind_int(fnd, c++, s.group);
        for (int k = 0; k < MF_MEASURES; k++)
            bind_value(fnd, c++, s.measure[k]);
        for (int k = 0; k < MF_MEASURES; k++)
            sqlite3_bind_int(fnd, c++, mf_fund_rank(i, k));
        bind_text(fnd, c++, d.phone, sizeof d.phone);
        for (float v : {d.size, d.cash, d.bonds, d.stocks, d.maturity})
            bind_value(fnd, c++, v);
        sqlite3_bind_int(fnd, c++, d.dividends);
        ok = sqlite3_step(fnd) == SQLITE_DONE;

        StrList *lines = ok ? mf_note_read(i) : nullptr;
        // Line numbers restart at 0 for each fund, so a three-line note gets 0, 1 and 2, unique
        // together with the fund number.
        int n = 0;
        for (StrEntry *e = sl_first(lines); ok && e; e = sl_next(lines, e)) {
            sqlite3_reset(note);
            sqlite3_bind_int(note, 1, i);
            sqlite3_bind_int(note, 2, n++);
            sqlite3_bind_text(note, 3, sl_text(e), -1, SQLITE_TRANSIENT);
            ok = sqlite3_step(note) == SQLITE_DONE;
        }
        sl_free(lines);
    }
    // The message is taken before the finalize calls, since later calls on the connection may
    // replace it.
    if (!ok) *error = sqlite3_errmsg(db);
    sqlite3_finalize(fam);
    sqlite3_finalize(fnd);
    sqlite3_finalize(note);
    if (ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        *error = sqlite3_errmsg(db);
        ok = false;
    }
    return ok;
}

} // namespace

void pvndb_export(const ExportOptions &a) {
    std::string target = pvndb_absolute(a.sqlite);
    std::string tmp = target + ".pvndb-tmp";
    if (!pvndb_open(a.dir)) return;
    // A file left by an interrupted run would already hold the tables, and CREATE TABLE would fail
    // on it.
    remove(tmp.c_str());
    sqlite3 *db = nullptr;
    std::string error;
    bool ok = sqlite3_open(tmp.c_str(), &db) == SQLITE_OK;
    if (!ok)
        error = db ? sqlite3_errmsg(db) : "cannot create the file";
    else
        ok = fill(db, &error);
    // A failed open can still hand back a handle that needs closing. The close error is recorded
    // only when nothing failed earlier, so the first cause is the one reported.
    if (db && sqlite3_close(db) != SQLITE_OK && ok) {
        error = "cannot close the file";
        ok = false;
    }
    pvndb_close();
    if (ok && rename(tmp.c_str(), target.c_str()) != 0) {
        error = "cannot move the file into place";
        ok = false;
    }
    if (!ok) {
        remove(tmp.c_str());
        pvndb_fail(a.sqlite + ": " + error);
    }
}
