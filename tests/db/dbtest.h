// Shared fixtures of the engine tests: a small schema written with the
// builder, and a fatal trap that turns fatal stops into return values.
#pragma once

#include "db/db.h"
#include "db/dbbuild.h"
#include "db/dbint.h"
#include "support/messages.h"

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Schema "t": file t.d01; types 0 system, 1 family {name c32}, 2 fund
// {key s, value l, name c16}, 3 line {text c20}.
// Sets: 0 'l' system->family, 1 'l' family->fund, 2 'a' system->fund by key,
// 3 'l' fund->line.
enum { T_SYS = 0, T_FAM = 1, T_FUND = 2, T_LINE = 3 };
enum { F_FAMNAME = 0, F_KEY = 1, F_VALUE = 2, F_FUNDNAME = 3, F_TEXT = 4 };
enum { S_FAMS = 0, S_FUNDS = 1, S_BYKEY = 2, S_LINES = 3 };

#pragma pack(push, 1)
struct FundData {
    int16_t key;
    int32_t value;
    char name[16];
};
#pragma pack(pop)
static_assert(sizeof(FundData) == 22);

inline void write_schema_t(const char *dir = ".", int page = 1024, int slots = 0) {
    DbbSchema *s = dbb_new(page);
    int f = dbb_file(s, "t.d01", slots, 0);
    dbb_record(s, f, true);
    dbb_record(s, f, false);
    dbb_record(s, f, false);
    dbb_record(s, f, false);
    dbb_field(s, T_FAM, 'c', 32, 0);
    dbb_field(s, T_FUND, 's', 2, 0);
    dbb_field(s, T_FUND, 'l', 4, 0);
    dbb_field(s, T_FUND, 'c', 16, 0);
    dbb_field(s, T_LINE, 'c', 20, 0);
    dbb_set(s, 'l', T_SYS);
    dbb_member(s, S_FAMS, T_FAM);
    dbb_set(s, 'l', T_FAM);
    dbb_member(s, S_FUNDS, T_FUND);
    dbb_set(s, 'a', T_SYS);
    dbb_member(s, S_BYKEY, T_FUND);
    dbb_sort(s, S_BYKEY, T_FUND, F_KEY);
    dbb_set(s, 'l', T_FUND);
    dbb_member(s, S_LINES, T_LINE);
    if (dbb_write(s, dir, "t") != 0) abort();
    dbb_free(s);
}

// Runs fn with fatal stops trapped; returns the fatal status, or -1 when fn
// finished. The engine is reset after a trapped stop.
extern jmp_buf db_test_jump;
extern int db_test_status;
extern std::string db_test_text;
void db_test_trap(int status, const char *text);

#define DB_TRAPPED(stmt)                                                                           \
    ([&]() -> int {                                                                                \
        fatal_set_trap(db_test_trap);                                                              \
        if (setjmp(db_test_jump) == 0) {                                                           \
            stmt;                                                                                  \
            fatal_set_trap(nullptr);                                                               \
            return -1;                                                                             \
        }                                                                                          \
        fatal_set_trap(nullptr);                                                                   \
        d_reset();                                                                                 \
        return db_test_status;                                                                     \
    }())

// Walks a set under its current owner; returns the fields F_KEY of the members.
std::vector<int> walk_keys(int set);
DB_ADDR add_fund(int16_t key, int32_t value = 0, const char *name = "");

// Checks every file of the open database slot by slot: set chains agree with
// their counts and with the members' links, every connected member is on its
// owner's chain, and the delete chain holds exactly the freed slots. Returns
// "" when consistent, else what is wrong.
std::string db_check(void);
