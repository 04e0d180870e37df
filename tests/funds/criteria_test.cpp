// The screening record: layout, defaults, remembered records and the condition test.
#include "funds/criteria.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks the selection record on its own, without a fund database: the missing-value pattern, the
// defaults of each kind, the bounds on family choices, and the tests of a fund's measures and
// objective. The condition tests start from crit_default, which lets every fund through, and then
// change single fields so that one row decides the result. Remembered records and default sort
// keys are state that outlives a call, so tests using them begin with crit_reset. The last test
// carries that state through the profile and back.
float na() {
    return MF_NA;
}

void fill(float m[MF_MEASURES], float v) {
    for (int k = 0; k < MF_MEASURES; k++)
        m[k] = v;
}

// MF_NA is recognised by its exact bits. An isnan check would wrongly accept both NaNs below, and
// a check for zero or negative values would lose real figures.
TEST(MfNa, IsABitPattern) {
    EXPECT_TRUE(mf_is_na(na()));
    uint32_t bits = 0x7FC00000; // an ordinary quiet NaN is a value, not "no value"
    float nan_value;
    // memcpy moves the bits unchanged, whereas assigning the integer would convert its numeric
    // value.
    memcpy(&nan_value, &bits, sizeof nan_value);
    EXPECT_FALSE(mf_is_na(nan_value));
    bits = 0xFFFF0000;
    memcpy(&nan_value, &bits, sizeof nan_value);
    EXPECT_FALSE(mf_is_na(nan_value));
    EXPECT_FALSE(mf_is_na(0.0f));
    EXPECT_FALSE(mf_is_na(-1.0f));
}

TEST(Criteria, Defaults) {
    SelectionCriteria c = crit_default(CRIT_FUNDS);
    for (int k = 0; k < CRIT_CONDITIONS; k++) {
        EXPECT_TRUE(mf_is_na(c.value[k]));
        EXPECT_EQ(c.show_na[k], 1);
        // Rows 5 to 7 default to "at most" because a lower figure is better there, as with
        // MF_LOAD. The other rows ask for at least the value.
        EXPECT_EQ(c.op[k], (k >= 5 && k <= 7) ? CRIT_OP_AT_MOST : CRIT_OP_AT_LEAST);
    }
    EXPECT_EQ(c.sort_key, 2);
    EXPECT_FALSE(crit_any_objective(&c));
    for (int i = 0; i < CRIT_FLAGS; i++)
        EXPECT_EQ(c.flags[i], 0);
    SelectionCriteria f = crit_default(CRIT_FAMILIES);
    // By default a family must offer services 0, 1, 2 and 4; the other flags are not asked for.
    int wanted[] = {1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < MF_FAMILY_FLAGS; i++)
        EXPECT_EQ(f.flags[i], wanted[i]) << i;
    EXPECT_EQ(crit_default(CRIT_RISK).sort_key, SORT_RISK_SCORE);
}

TEST(Criteria, RememberedRecordsAndSortKeys) {
    // Clears records left by earlier tests; otherwise the check that no family record is
    // remembered could fail.
    crit_reset();
    SelectionCriteria c = crit_default(CRIT_FUNDS);
    c.objectives[4] = 1;
    c.sort_key = 5;
    crit_remember(CRIT_FUNDS, &c);
    EXPECT_TRUE(crit_is_remembered(CRIT_FUNDS));
    EXPECT_FALSE(crit_is_remembered(CRIT_FAMILIES));
    SelectionCriteria back = crit_load(CRIT_FUNDS);
    EXPECT_EQ(back.objectives[4], 1);
    EXPECT_EQ(back.sort_key, 2); // the default key, not the record's
    sort_default_set(CRIT_FUNDS, 5);
    EXPECT_EQ(crit_load(CRIT_FUNDS).sort_key, 5);
    // Key 8 never becomes the fund default; the risk kind shares the fund key.
    sort_default_set(CRIT_RISK, SORT_RISK_SCORE);
    // Setting the risk kind's key leaves the fund default at 5, while loading a risk record still
    // gives SORT_RISK_SCORE.
    EXPECT_EQ(sort_default_get(CRIT_FUNDS), 5);
    EXPECT_EQ(crit_load(CRIT_RISK).sort_key, SORT_RISK_SCORE);
    sort_default_set(CRIT_FAMILIES, SORT_ASSETS);
    EXPECT_EQ(crit_load(CRIT_FAMILIES).sort_key, SORT_ASSETS);
    // No family record was remembered, so crit_load starts from the family defaults and only the
    // sort key comes from the setting.
    EXPECT_EQ(crit_load(CRIT_FAMILIES).flags[MF_FLAG_IRA], 1);
    crit_reset();
    EXPECT_EQ(sort_default_get(CRIT_FAMILIES), 2);
}

TEST(Criteria, FamilyChoicesBeyondTheRecord) {
    SelectionCriteria c = crit_default(CRIT_FUNDS);
    SelectionCriteria before = c;
    crit_select_family(&c, 36, true);
    crit_select_family(&c, -1, true);
    crit_select_family(&c, 1000, true);
    // Comparing the whole record also catches a rejected number that changed some field other than
    // flags. Index 35 is accepted below and 36 is not.
    EXPECT_EQ(memcmp(&c, &before, sizeof c), 0);
    EXPECT_FALSE(crit_family_selected(&c, 36));
    crit_select_family(&c, 35, true);
    EXPECT_TRUE(crit_family_selected(&c, 35));
    EXPECT_EQ(c.flags[35], 1);
}

TEST(CritTest, Conditions) {
    float m[MF_MEASURES];
    struct Case {
        int op;
        float value, measure;
        bool pass;
    } cases[] = {
        {CRIT_OP_AT_LEAST, 10.0f, 10.0f, true}, // '>' accepts the value itself
        {CRIT_OP_AT_LEAST, 10.0f, 9.9f, false},
        {CRIT_OP_AT_MOST, 1.0f, 1.0f, true},
        {CRIT_OP_AT_MOST, 1.0f, 1.01f, false},
        {CRIT_OP_EQUAL, 0.1f, 0.1f, true}, // both held as float32
        {CRIT_OP_EQUAL, 0.1f, 0.1000001f, false},
        {7, 10.0f, -50.0f, true}, // an unknown operator sets no condition
    };
    for (const Case &c : cases) {
        SelectionCriteria r = crit_default(CRIT_FUNDS);
        r.op[MF_RET1] = (int16_t)c.op;
        r.value[MF_RET1] = c.value;
        // The other rows have no value set, so with every measure at 0 only the MF_RET1 row can
        // fail the fund.
        fill(m, 0.0f);
        m[MF_RET1] = c.measure;
        EXPECT_EQ(crit_test(&r, m), c.pass) << c.op << " " << c.value << " " << c.measure;
    }
    // An equality typed as a double matches the stored float only after both
    // are float32.
    SelectionCriteria r = crit_default(CRIT_FUNDS);
    r.op[MF_YIELD] = CRIT_OP_EQUAL;
    r.value[MF_YIELD] = (float)3.3;
    fill(m, 0.0f);
    m[MF_YIELD] = 3.3f;
    EXPECT_TRUE(crit_test(&r, m));
}

TEST(CritTest, MissingValues) {
    float m[MF_MEASURES];
    SelectionCriteria r = crit_default(CRIT_FUNDS);
    fill(m, 1.0f);
    // This stays missing for the rest of the test, so each record below decides through show_na
    // whether the fund is kept.
    m[MF_RET10] = na();
    EXPECT_TRUE(crit_test(&r, m));
    // No condition on the row, but show-if-N/A cleared: the fund is removed.
    r.show_na[MF_RET10] = 0;
    EXPECT_FALSE(crit_test(&r, m));
    // A condition on a missing value passes while show-if-N/A is on.
    r = crit_default(CRIT_FUNDS);
    r.value[MF_RET10] = 50.0f;
    EXPECT_TRUE(crit_test(&r, m));
    // Measures 8 and 9 carry no condition at all.
    r = crit_default(CRIT_FUNDS);
    // The measure is 1, so an "at least 1000" condition would fail the fund if this row were
    // tested.
    r.value[MF_BULL] = 1000.0f;
    r.show_na[MF_BEAR] = 0;
    m[MF_BEAR] = na();
    EXPECT_TRUE(crit_test(&r, m));
}

TEST(FundPasses, Objectives) {
    SelectionCriteria r = crit_default(CRIT_FUNDS);
    FundSummary s;
    // All measures are 0 and the default record sets no condition, which leaves the objective to
    // decide.
    memset(&s, 0, sizeof s);
    for (int objective : {0, 5, 22, 23, -1, 30000}) {
        s.objective = (int16_t)objective;
        EXPECT_TRUE(fund_passes(&r, &s)) << objective; // nothing wanted: all considered
    }
    // Once any objective is wanted, numbers outside the list must be refused without being used as
    // an index; -1 passed above only because nothing was wanted.
    r.objectives[0] = 1;
    r.objectives[2] = 1;
    struct {
        int objective;
        bool pass;
    } cases[] = {{0, true},   {2, true},   {1, false},      {22, false},
                 {23, false}, {-1, false}, {-32768, false}, {32767, false}};
    for (auto c : cases) {
        s.objective = (int16_t)c.objective;
        EXPECT_EQ(fund_passes(&r, &s), c.pass) << c.objective;
    }
}

} // namespace

#include "support/findfile.h"
#include "support/profile.h"
#include "tests/common/testdir.h"

namespace {

TEST(CritSettings, SavedAndRestoredWholeRecordsOnly) {
    TempDir dir;
    startup_dir_set(dir.path().c_str());
    crit_reset();
    SelectionCriteria f = crit_default(CRIT_FUNDS);
    f.objectives[3] = 1;
    crit_remember(CRIT_FUNDS, &f);
    sort_default_set(CRIT_FUNDS, MF_LOAD);
    sort_default_set(CRIT_FAMILIES, SORT_ASSETS);
    ASSERT_EQ(profile_open("PVN"), 1);
    crit_save();
    profile_close();

    // Empties the state in memory, so what is seen after crit_restore can only have come from the
    // profile.
    crit_reset();
    ASSERT_EQ(profile_open("PVN"), 1);
    crit_restore();
    profile_close();
    EXPECT_TRUE(crit_is_remembered(CRIT_FUNDS));
    EXPECT_EQ(crit_load(CRIT_FUNDS).objectives[3], 1);
    EXPECT_EQ(sort_default_get(CRIT_FUNDS), MF_LOAD);
    EXPECT_EQ(sort_default_get(CRIT_FAMILIES), SORT_ASSETS);
    // Only the family sort key was set before saving, so the flags still come from the defaults.
    EXPECT_EQ(crit_load(CRIT_FAMILIES).flags[MF_FLAG_IRA], 1);

    // A stored fund record with key 8 keeps the default key; a short value
    // is not taken at all.
    SelectionCriteria risky = crit_default(CRIT_FUNDS);
    risky.sort_key = SORT_RISK_SCORE;
    char half[100] = {1};
    ASSERT_EQ(profile_open("PVN"), 1);
    profile_put("fund selection", &risky, sizeof risky);
    profile_put("group selection", half, sizeof half);
    profile_close();
    crit_reset();
    ASSERT_EQ(profile_open("PVN"), 1);
    crit_restore();
    profile_close();
    // The record itself is restored although its sort key is refused as the fund default, which
    // stays at 2.
    EXPECT_TRUE(crit_is_remembered(CRIT_FUNDS));
    EXPECT_EQ(sort_default_get(CRIT_FUNDS), 2);
    EXPECT_FALSE(crit_is_remembered(CRIT_FAMILIES));
    // Leaves no remembered record behind for tests that run later in the same process.
    crit_reset();
}

} // namespace
