// Shared fixtures of the engine tests.
#include "tests/db/dbtest.h"

#include "db/dbfile.h"

#include <gtest/gtest.h>

jmp_buf db_test_jump;
int db_test_status = 0;
std::string db_test_text;

void db_test_trap(int status, const char *text) {
    db_test_status = status;
    db_test_text = text;
    longjmp(db_test_jump, 1);
}

std::vector<int> walk_keys(int set) {
    std::vector<int> keys;
    for (int st = d_findfm(set); st == S_OKAY; st = d_findnm(set)) {
        int16_t key = 0;
        d_crread(F_KEY, &key);
        keys.push_back(key);
    }
    return keys;
}

DB_ADDR add_fund(int16_t key, int32_t value, const char *name) {
    FundData d = {};
    d.key = key;
    d.value = value;
    snprintf(d.name, sizeof d.name, "%s", name);
    d_fillnew(T_FUND, &d);
    DB_ADDR a = 0;
    d_crget(&a);
    return a;
}

namespace {
// Every test starts with the engine closed, whatever the one before left.
class EngineReset : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo &) override {
        fatal_set_trap(nullptr);
        d_reset();
        dbf_set_ops(nullptr);
        d_setpages(-1);
    }
};
const bool reset_registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new EngineReset);
    return true;
}();
} // namespace
