// Fund and family screens and their orderings, on small written databases.
#include "funds/array.h"
#include "funds/criteria.h"
#include "funds/family_screen.h"
#include "ports/headless/headless.h"
#include "sample_db.h"
#include "support/memory.h"
#include "support/strlist.h"
#include "tests/common/testdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Runs the fund and family screens and their sorts on databases written for each test, and
// compares the resulting lists with expected orders. A test builds its data, writes and opens it
// with open_data or open_sample, runs a screen, and frees the result. The helpers first turn
// result arrays into vectors or strings, and treat a null array or report as empty. Names are
// looked up in the open database, so they have to be read before the fixture closes it. Two tests
// repeat a screen under failing allocations and accept either no result or a complete one.
std::vector<int> numbers(const DynArray *a) {
    std::vector<int> v;
    for (int i = 0; a && i < a->count; i++) {
        int16_t n;
        array_get(a, i, &n);
        v.push_back(n);
    }
    return v;
}

// Joins the names in list order with a space after each, so expected strings end in a space and
// show both content and order.
std::string names(const DynArray *a) {
    std::string s;
    char name[MF_FUND_NAME_SIZE + 1];
    for (int n : numbers(a))
        s += std::string(mf_fund_name(n, name)) + " ";
    return s;
}

// In a family report the funds array holds FamilyResult entries, not fund numbers. The copies keep
// their pointers to fund lists, so the tests read those before calling fund_report_free.
std::vector<FamilyResult> results(const FundReport *r) {
    std::vector<FamilyResult> v;
    for (int i = 0; r && r->funds && i < r->funds->count; i++) {
        FamilyResult x;
        array_get(r->funds, i, &x);
        v.push_back(x);
    }
    return v;
}

std::string family_names(const FundReport *r) {
    std::string s;
    for (const FamilyResult &x : results(r))
        s += std::string(mf_family_name(x.family)) + " ";
    return s;
}

// TearDown runs before the members are destroyed, so the database is closed while its folder still
// exists, even after a failed assertion.
class Screens : public ::testing::Test {
  protected:
    TempDir dir;
    void TearDown() override { mf_close(); }
};

// Two families of four funds each, and "Other".
MfbData two_families() {
    // The first argument of fund() is the index in this push order, but the opened tables are
    // sorted by family name. Alder therefore becomes family 0 with funds 0 to 2, Beech has funds 3
    // to 6, and Lone Growth is fund 7.
    MfbData d;
    d.families.push_back(family("Beech Funds"));
    d.families.push_back(family("Alder Funds"));
    d.families.push_back(family("Other"));
    d.funds.push_back(fund(0, "Beech Growth", 0, {10, 9, 8, 7, 1, 0, 1.0f, 1000}));
    // Its missing 10-year return and its load of exactly 4.5 serve as the edge cases in the
    // condition tests.
    d.funds.push_back(fund(0, "Beech Balanced", 6, {5, 5, 5, MF_NA, 3, 4.5f, 0.9f, 500}));
    d.funds.push_back(fund(0, "Beech Income", 3, {4, 4, 4, 4, 5, 0, 0.8f, 1000}));
    d.funds.push_back(fund(0, "Beech Muni", 22, {3, 3, 3, 3, 4, 0, 0.6f, 500}));
    d.funds.push_back(fund(1, "Alder Growth", 0, {12, 11, 10, 9, 0.5f, 5.75f, 1.4f, 2500}));
    d.funds.push_back(fund(1, "Alder Tech", 13, {20, 15, 14, 13, 0, 5.75f, 1.6f, 2500}));
    d.funds.push_back(fund(1, "Alder Odd", 40, {1, 1, 1, 1, 1, 0, 1, 1000})); // objective 40
    // Its returns are the highest of all, so "Other" would come first in a family list by return
    // if it were not left out.
    d.funds.push_back(fund(2, "Lone Growth", 0, {30, 30, 30, 30, 3, 0, 0.1f, 100}));
    return d;
}

TEST_F(Screens, NothingSetListsEveryFund) {
    MfbData d = two_families();
    open_data(d);
    SelectionCriteria c = crit_default(CRIT_FUNDS);
    // A null family list means all families, unlike a list whose names match nothing.
    DynArray *a = screen_funds(nullptr, &c);
    EXPECT_EQ(numbers(a), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    array_free(a);
}

TEST_F(Screens, ObjectivesAndConditions) {
    MfbData d = two_families();
    open_data(d);
    SelectionCriteria c = crit_default(CRIT_FUNDS);
    c.objectives[0] = 1;
    c.objectives[6] = 1;
    DynArray *a = screen_funds(nullptr, &c);
    EXPECT_EQ(names(a), "Alder Growth Beech Growth Beech Balanced Lone Growth ");
    array_free(a);
    // Load at most 4.5 and a 10-year return of at least 7 (the balanced fund
    // has none and may pass).
    c.value[MF_LOAD] = 4.5f;
    c.value[MF_RET10] = 7.0f;
    a = screen_funds(nullptr, &c);
    // Alder Growth drops out with a load of 5.75. Beech Balanced stays because 4.5 meets the limit
    // exactly and its missing return is allowed.
    EXPECT_EQ(names(a), "Beech Growth Beech Balanced Lone Growth ");
    array_free(a);
    c.show_na[MF_RET10] = 0;
    a = screen_funds(nullptr, &c);
    EXPECT_EQ(names(a), "Beech Growth Lone Growth ");
    array_free(a);
}

TEST_F(Screens, FamilyListsInListOrderAndUnknownNames) {
    MfbData d = two_families();
    open_data(d);
    SelectionCriteria c = crit_default(CRIT_FUNDS);
    // With at least 4, Beech Income passes on exactly 4, while Beech Muni with 3 and Alder Odd
    // with 1 drop out.
    c.value[MF_RET1] = 4.0f;
    StrList *fams = sl_create();
    sl_append(fams, "Beech Funds", 0);
    sl_append(fams, "No Such Family", 0); // adds nothing, never every fund
    sl_append(fams, "Alder Funds", 0);
    DynArray *a = screen_funds(fams, &c);
    // Beech comes first because the list names it first, although Alder precedes it in the table.
    EXPECT_EQ(names(a), "Beech Growth Beech Balanced Beech Income Alder Growth Alder Tech ");
    array_free(a);
    // The shortcut (nothing set) also keeps to the families given.
    SelectionCriteria all = crit_default(CRIT_FUNDS);
    a = screen_funds(fams, &all);
    EXPECT_EQ(numbers(a).size(), 7u);
    array_free(a);
    sl_free(fams);
    StrList *none = sl_create();
    sl_append(none, "Nobody", 0);
    a = screen_funds(none, &all);
    // Finding no fund gives an array with count 0, not null, so callers can tell it from a failed
    // allocation.
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->count, 0);
    array_free(a);
    sl_free(none);
}

TEST_F(Screens, OutOfMemoryGivesNone) {
    MfbData d = two_families();
    open_data(d);
    SelectionCriteria c = crit_default(CRIT_FUNDS);
    // Moves the failure point one step further on each round. Each result must be null or hold all
    // 8 funds; a list cut short would be an error.
    for (long n = 0; n < 12; n++) {
        mem_fail_after(n);
        DynArray *a = screen_funds(nullptr, &c);
        mem_fail_reset();
        if (a) {
            EXPECT_EQ(a->count, 8);
            array_free(a);
        }
    }
}

TEST_F(Screens, SortByStoredRanks) {
    MfbData d = two_families();
    open_data(d);
    SelectionCriteria c = crit_default(CRIT_FUNDS);
    DynArray *a = screen_funds(nullptr, &c);
    sort_fund_list(a, MF_LOAD); // lower first; equal loads in no defined order
    std::vector<int> v = numbers(a);
    for (size_t i = 1; i < v.size(); i++)
        EXPECT_LE(mf_fund_summary(v[i - 1]).measure[MF_LOAD],
                  mf_fund_summary(v[i]).measure[MF_LOAD]);
    sort_fund_list(a, MF_RET1);
    // The 23 characters cover the first two names with their spaces, 12 and 11, for returns of 30
    // and 20.
    EXPECT_EQ(names(a).substr(0, 23), "Lone Growth Alder Tech ");
    std::vector<int> before = numbers(a);
    sort_fund_list(a, 8 + 3); // not a measure: unchanged
    sort_fund_list(a, -1);
    EXPECT_EQ(numbers(a), before);
    array_free(a);
}

// Every measure orders a generated sample by (rank, fund), whatever order
// the list comes in and with funds listed twice (a family named twice), as
// a plain comparison sort of those pairs does.
TEST_F(Screens, SortOrdersByRankThenFund) {
    open_sample(2500, 40);
    SelectionCriteria c = crit_default(CRIT_FUNDS);
    DynArray *all = screen_funds(nullptr, &c);
    ASSERT_NE(all, nullptr);
    std::vector<int> in_order = numbers(all), input = in_order;
    array_free(all);
    // Lists 300 funds a second time, at positions 0, 7, 14 and so on up to 299 * 7 = 2093, which
    // is still within the original 2500 entries.
    for (int i = 0; i < 300; i++)
        input.push_back(input[(size_t)i * 7 % input.size()]);
    std::reverse(input.begin(), input.end());
    // Goes through the measures twice: first with the reversed list and its duplicates, then with
    // the plain list in table order.
    for (int key = 0; key < 2 * MF_MEASURES; key++) {
        if (key == MF_MEASURES) input = in_order; // then as a screen lists them
        DynArray *a = array_create((unsigned)input.size(), sizeof(int16_t));
        ASSERT_NE(a, nullptr);
        for (size_t i = 0; i < input.size(); i++) {
            int16_t f = (int16_t)input[i];
            array_put(a, (int)i, &f);
        }
        int k = key % MF_MEASURES;
        sort_fund_list(a, k);
        std::vector<int> want = input;
        // Funds of equal rank are ordered by number, so only copies of the same fund compare equal
        // and the expected list is unique.
        std::sort(want.begin(), want.end(), [k](int x, int y) {
            int rx = mf_fund_rank(x, k), ry = mf_fund_rank(y, k);
            return rx != ry ? rx < ry : x < y;
        });
        EXPECT_EQ(numbers(a), want) << "measure " << k << (key < MF_MEASURES ? "" : " in order");
        array_free(a);
    }
}

TEST_F(Screens, FamiliesByServicesObjectivesAndAverages) {
    MfbData d = two_families();
    // Replaces the family at push index 1 before writing. The N is at position 4, one of the
    // services wanted by default.
    d.families[1] = family("Alder Funds", "YYYYNYYYYYYYY"); // no IRA
    open_data(d);
    SelectionCriteria c = crit_default(CRIT_FAMILIES);
    FundReport *r = screen_families(&c);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind, REPORT_FAMILIES);
    EXPECT_EQ(family_names(r), "Beech Funds "); // Alder lacks IRA, Other never listed
    fund_report_free(r);

    // Wanting no service lets Alder back in, so the order now depends on the averages alone: 25 /
    // 3 = 8.33 for Alder against 20 / 4 = 5 for Beech.
    memset(c.flags, 0, sizeof c.flags);
    r = screen_families(&c);
    EXPECT_EQ(family_names(r), "Alder Funds Beech Funds "); // sort key 2: 5-year, higher first
    fund_report_free(r);

    // Growth and Balanced wanted: Alder has no balanced fund.
    c.objectives[0] = c.objectives[6] = 1;
    // A family needs a fund for each wanted objective, and only the funds with wanted objectives
    // enter its list and averages.
    r = screen_families(&c);
    std::vector<FamilyResult> v = results(r);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_STREQ(mf_family_name(v[0].family), "Beech Funds");
    EXPECT_EQ(names(v[0].funds), "Beech Growth Beech Balanced ");
    // The mean of 10 and 5; Beech's income and municipal funds are not counted.
    EXPECT_FLOAT_EQ(v[0].average[MF_RET1], 7.5f);
    EXPECT_FLOAT_EQ(v[0].average[MF_RET10], 7.0f); // only the growth fund has one
    EXPECT_TRUE(mf_is_na(v[0].average[MF_BULL]));
    EXPECT_TRUE(mf_is_na(v[0].average[MF_BEAR]));
    fund_report_free(r);

    // An average condition: a 5-year return of at least 8 (Alder 8.33, Beech 5).
    c = crit_default(CRIT_FAMILIES);
    memset(c.flags, 0, sizeof c.flags);
    c.value[MF_RET5] = 8.0f;
    r = screen_families(&c);
    EXPECT_EQ(family_names(r), "Alder Funds ");
    fund_report_free(r);
}

TEST_F(Screens, OtherIsNeverListed) {
    MfbData d = two_families();
    open_data(d);
    SelectionCriteria c = crit_default(CRIT_FAMILIES);
    memset(c.flags, 0, sizeof c.flags);
    // The screen sorts its own result by this key, so the exclusion has to hold whichever ordering
    // is used, including the negative keys.
    for (int key : {-1, -2, 0, 2, 5, 7}) {
        c.sort_key = (int16_t)key;
        FundReport *r = screen_families(&c);
        EXPECT_EQ(family_names(r).find("Other"), std::string::npos);
        fund_report_free(r);
    }
}

TEST_F(Screens, OutOfRangeObjectivesAreNeverWanted) {
    MfbData d = two_families();
    open_data(d);
    SelectionCriteria c = crit_default(CRIT_FAMILIES);
    memset(c.flags, 0, sizeof c.flags);
    float avg[MF_MEASURES];
    // Called directly, family_funds returns the funds that count for one family and fills avg with
    // the family's figures.
    DynArray *a = family_funds("Alder Funds", &c, avg);
    EXPECT_EQ(names(a), "Alder Growth Alder Tech Alder Odd "); // nothing wanted: all count
    array_free(a);
    c.objectives[0] = 1;
    a = family_funds("Alder Funds", &c, avg);
    EXPECT_EQ(names(a), "Alder Growth ");
    array_free(a);
    a = family_funds("Nobody", &c, avg);
    // An unknown family gives an empty array, not null, just as an unknown name does in
    // screen_funds.
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->count, 0);
    array_free(a);
}

TEST_F(Screens, AFamilyWithoutAFigureStillPassesItsCondition) {
    MfbData d;
    d.families.push_back(family("Young"));
    d.funds.push_back(fund(0, "New", 0, {5, 5, MF_NA, MF_NA, 1, 0, 1, 1000}));
    d.funds.push_back(fund(0, "Newer", 0, {6, MF_NA, MF_NA, MF_NA, 1, 0, 1, 1000}));
    open_data(d);
    SelectionCriteria c = crit_default(CRIT_FAMILIES);
    memset(c.flags, 0, sizeof c.flags);
    // Neither fund has a 5-year return, so the family average is missing too. It passes because
    // show-if-N/A is on by default.
    c.value[MF_RET5] = 10.0f;
    FundReport *r = screen_families(&c);
    std::vector<FamilyResult> v = results(r);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_TRUE(mf_is_na(v[0].average[MF_RET5]));
    // The mean of 5 and 6.
    EXPECT_FLOAT_EQ(v[0].average[MF_RET1], 5.5f);
    EXPECT_FLOAT_EQ(v[0].average[MF_RET3], 5.0f); // only one fund has it
    fund_report_free(r);
}

TEST_F(Screens, MinimumInvestmentMode) {
    MfbData d;
    d.families.push_back(family("Mode"));
    for (float v : {1000.0f, 500.0f, 1000.0f, 500.0f})
        d.funds.push_back(fund(0, "F", 0, {1, 1, 1, 1, 1, 0, 1, v}));
    d.families.push_back(family("Many"));
    // Eleven distinct values and then a repeat of the eleventh: it was never
    // entered, so the first value wins on the tie of ones.
    for (int i = 0; i < 11; i++)
        d.funds.push_back(fund(1, "G", 0, {1, 1, 1, 1, 1, 0, 1, 100.0f * (i + 1)}));
    // With this fund 1100 occurs twice in the data, so a count without the limit on distinct
    // values would give 1100 instead of 100.
    d.funds.push_back(fund(1, "G", 0, {1, 1, 1, 1, 1, 0, 1, 1100.0f}));
    open_data(d);
    SelectionCriteria c = crit_default(CRIT_FAMILIES);
    float avg[MF_MEASURES];
    DynArray *a = family_funds("Mode", &c, avg);
    // This figure is the most frequent value, not the mean, which would be 750. Both amounts occur
    // twice, and 1000 wins because it is met first.
    EXPECT_EQ(avg[MF_MININV], 1000.0f);
    array_free(a);
    a = family_funds("Many", &c, avg);
    EXPECT_EQ(avg[MF_MININV], 100.0f);
    array_free(a);
}

TEST_F(Screens, FamilySortsPutMissingValuesLast) {
    MfbData d;
    const char *fam[] = {"Delta", "Alpha", "Charlie", "Bravo"};
    float assets[] = {MF_NA, 5.0f, MF_NA, 9.0f};
    for (int i = 0; i < 4; i++)
        d.families.push_back(family(fam[i], "YYYYYYYYYYYYY", assets[i]));
    // Loads: Delta none, Alpha 3, Charlie none, Bravo 1.
    d.funds.push_back(fund(0, "D", 0, {1, 1, 1, 1, 1, MF_NA, 1, 1}));
    d.funds.push_back(fund(1, "A", 0, {1, 1, 1, 1, 1, 3, 1, 1}));
    // A second fund puts Alpha first by fund count, while its equal load keeps the family's
    // average at 3.
    d.funds.push_back(fund(1, "A2", 0, {1, 1, 1, 1, 1, 3, 1, 1}));
    d.funds.push_back(fund(2, "C", 0, {1, 1, 1, 1, 1, MF_NA, 1, 1}));
    d.funds.push_back(fund(3, "B", 0, {1, 1, 1, 1, 1, 1, 1, 1}));
    open_data(d);
    SelectionCriteria c = crit_default(CRIT_FAMILIES);
    // The same report is sorted again for each case, so every sort starts from the order the
    // previous one left. Ties must therefore be settled by name and not by the incoming order.
    FundReport *r = screen_families(&c);
    struct {
        int key;
        const char *order;
    } cases[] = {
        {MF_LOAD, "Bravo Alpha Charlie Delta "},
        {SORT_ASSETS, "Bravo Alpha Charlie Delta "},
        {SORT_FUND_COUNT, "Alpha Bravo Charlie Delta "},
        {MF_RET5, "Alpha Bravo Charlie Delta "}, // equal averages: by name
        {8, "Alpha Bravo Charlie Delta "},       // never computed: by name
        {9, "Alpha Bravo Charlie Delta "},
    };
    for (auto &k : cases) {
        sort_family_list(r, k.key);
        EXPECT_EQ(family_names(r), k.order) << k.key;
    }
    hl_clear_boxes();
    // Sorting by load first gives an order that is not alphabetical, so a fallback to sorting by
    // name for the unknown key 12 would be noticed.
    sort_family_list(r, MF_LOAD);
    sort_family_list(r, 12);
    EXPECT_EQ(family_names(r), "Bravo Alpha Charlie Delta ");
    ASSERT_FALSE(hl_boxes().empty());
    // The unknown key is reported in a message box, and the list keeps its order.
    EXPECT_NE(hl_boxes().back().find("unknown sort (12)"), std::string::npos);
    fund_report_free(r);
}

TEST_F(Screens, FamilyScreenOutOfMemory) {
    MfbData d = two_families();
    open_data(d);
    SelectionCriteria c = crit_default(CRIT_FAMILIES);
    memset(c.flags, 0, sizeof c.flags);
    // Each round lets the screen get a little further before memory runs out. A report that does
    // come back must list both families in the right order.
    for (long n = 0; n < 40; n++) {
        mem_fail_after(n);
        FundReport *r = screen_families(&c);
        mem_fail_reset();
        if (r) {
            EXPECT_EQ(family_names(r), "Alder Funds Beech Funds ");
        }
        // Also reached with a null report after a failed round, so fund_report_free has to accept
        // null.
        fund_report_free(r);
    }
}

} // namespace
