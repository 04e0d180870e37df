// The risk analysis over small written databases: scores, exclusions and the window.
#include "funds/array.h"
#include "funds/mfdata.h"
#include "risk/risk.h"
#include "support/memory.h"
#include "tests/common/testdir.h"
#include "tests/funds/sample_db.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A complete set of answers that several tests start from and then vary. Its tolerance works out
// to 0.9611, so tests that need a centre fund can place risks around that figure. The fields not
// set here keep the defaults noted below, and a change to those would move the expected lists.
InterviewAnswers example() {
    InterviewAnswers a = answers_default(); // weight 3, screening 30, period 5
    a.age = 40;
    a.horizon = 8;
    a.risk_profile = 3;
    return a;
}

// Copies the entries out so that tests can index and loop over them after the list itself is
// freed. A null list gives an empty vector, so a failed analysis shows up as a wrong size rather
// than a crash. The list still belongs to the caller, who must free it.
std::vector<RiskEntry> entries(const DynArray *a) {
    std::vector<RiskEntry> v;
    for (int i = 0; a && i < a->count; i++) {
        RiskEntry e;
        array_get(a, i, &e);
        v.push_back(e);
    }
    return v;
}

// The folder and the open database live for one test. The database is closed in TearDown, before
// the TempDir member is destroyed, so the files are no longer in use when the folder goes.
class RiskAnalysis : public ::testing::Test {
  protected:
    TempDir dir;
    void TearDown() override { mf_close(); }
};

// The bear market part of Bold's risk is (4 + 5) / 18.7 = 0.4813, weighted 0.7 because the risk
// weight of 3 stands for 0.3. That gives 0.3369, and the remaining 0.1395 comes from its bull
// market return of 45. Calm has 2 / 18.7 * 0.7 = 0.0749 from the bear market and 0.0349 from the
// bull market.
TEST_F(RiskAnalysis, WorkedExampleScores) {
    MfbData d;
    d.families.push_back(family("Example"));
    d.funds.push_back(fund(0, "Bold", 0, {10, 10, 12, 10, 1, 3, 1, 1000, 45, -5}));
    d.funds.push_back(fund(0, "Calm", 0, {10, 10, 9, 10, 1, 0, 1, 1000, 30, 2}));
    open_data(d);
    InterviewAnswers a = example();
    // Screening 100 keeps both candidates, so the scores of the two can be compared.
    a.screening = 100;
    DynArray *r = risk_analysis(&a);
    std::vector<RiskEntry> v = entries(r);
    // Fatal on purpose: the lines after it index the vector.
    ASSERT_EQ(v.size(), 2u);
    // Ascending risk: the calm fund first.
    EXPECT_EQ(v[0].fund, 1);
    EXPECT_NEAR(v[0].risk, 0.1098, 1e-4);
    EXPECT_NEAR(v[0].score, 0.1708, 1e-4);
    EXPECT_EQ(v[1].fund, 0);
    EXPECT_NEAR(v[1].risk, 0.4764, 1e-4);
    EXPECT_NEAR(v[1].score, 0.5552, 1e-4);
    array_free(r);
}

// Ten candidates with risks spread from low to high (bear returns 4 down to -14.7
// with weight 0: risk = (4 - R) / 18.7).
MfbData ten_candidates() {
    // The fund number equals the rank by risk, which lets the tests write expected windows as
    // plain fund numbers. Fund 5 has 4 - 18.7 = -14.7, which is risk 1.0, and fund 9 has -29.66,
    // which is risk 1.8. These figures hold only with risk weight 0, since the bull return of 40
    // would otherwise add its share.
    MfbData d;
    d.families.push_back(family("Ten"));
    for (int i = 0; i < 10; i++) {
        float bear = 4.0f - 18.7f * 0.2f * (float)i; // risks 0, 0.2, ... 1.8
        d.funds.push_back(fund(0, "F", 0, {10, 10, 10, 10, 1, 0, 1, 1000, 40, bear}));
    }
    return d;
}

TEST_F(RiskAnalysis, WindowSizes) {
    MfbData d = ten_candidates();
    open_data(d);
    InterviewAnswers a = example(); // T = 0.9611: the centre is the fund of risk 1.0
    // Without this the bull market return would shift the risks away from the round steps of 0.2.
    a.risk_weight = 0;
    struct {
        // A percentage of the ten candidates: 30 gives three funds, the centre and one on each
        // side, and 10 gives the centre alone. Half a fund at 5 and a negative figure at -20 still
        // give one, while 250 stops at all ten.
        int screening;
        std::vector<int> funds;
    } cases[] = {
        {30, {4, 5, 6}},
        {10, {5}},
        {5, {5}}, // never fewer than one
        {100, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {250, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {-20, {5}},
    };
    for (auto &c : cases) {
        a.screening = (int16_t)c.screening;
        DynArray *r = risk_analysis(&a);
        std::vector<int> got;
        for (const RiskEntry &e : entries(r))
            got.push_back(e.fund);
        // The vectors are compared in order, so this checks the ascending risk as well as which
        // funds are in the window.
        EXPECT_EQ(got, c.funds) << c.screening;
        array_free(r);
    }
}

// The window cannot reach below the first candidate, yet it keeps its full size: 30 percent of ten
// is still three funds, 0 to 2. The tolerance is (0.25 + 0.1 + 0) / 3 = 0.1167.
TEST_F(RiskAnalysis, CentreAtTheEnds) {
    MfbData d = ten_candidates();
    open_data(d);
    // A cautious investor: T is about 0.12; the window starts at the least risky.
    InterviewAnswers a = example();
    a.risk_weight = 0;
    a.age = 80;
    a.horizon = 0;
    a.risk_profile = 1;
    a.screening = 30;
    DynArray *r = risk_analysis(&a);
    std::vector<RiskEntry> v = entries(r);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].fund, 0);
    EXPECT_EQ(v[2].fund, 2);
    array_free(r);
}

// The risks run from about 0.07 for fund 0 to about 0.11 for fund 9, all far below the tolerance
// of 0.9611. No candidate can serve as a centre at that level, so the window of three lies against
// the high end.
TEST_F(RiskAnalysis, NoRiskAboveTheTolerance) {
    MfbData d;
    d.families.push_back(family("Calm"));
    for (int i = 0; i < 10; i++)
        d.funds.push_back(fund(0, "F", 0, {10, 10, 10, 10, 1, 0, 1, 1000, 30, 3.0f - 0.1f * i}));
    open_data(d);
    InterviewAnswers a = example();
    DynArray *r = risk_analysis(&a);
    std::vector<RiskEntry> v = entries(r);
    ASSERT_EQ(v.size(), 3u); // the three most risky
    EXPECT_EQ(v[0].fund, 7);
    EXPECT_EQ(v[1].fund, 8);
    EXPECT_EQ(v[2].fund, 9);
    array_free(r);
}

// Each fund but the last has one reason to be left out, and the answers are then changed step by
// step to show which reasons depend on them. Equal market returns give equal risks, so the order
// of the result is the order of the fund numbers.
TEST_F(RiskAnalysis, ExclusionsAndMissingFigures) {
    MfbData d;
    d.families.push_back(family("Mixed"));
    d.funds.push_back(fund(0, "Intl", 9, {10, 10, 10, 10, 1, 0, 1, 1000, 40, -5}));
    d.funds.push_back(fund(0, "Tech", 13, {10, 10, 10, 10, 1, 0, 1, 1000, 40, -5}));
    d.funds.push_back(fund(0, "No3yr", 0, {10, MF_NA, 10, 10, 1, 0, 1, 1000, 40, -5}));
    d.funds.push_back(fund(0, "NoLoad", 0, {10, 10, 10, 10, 1, MF_NA, 1, 1000, 40, -5}));
    d.funds.push_back(fund(0, "Util", 4, {10, 10, 10, 10, 1, 0, 1, 1000, 40, -5}));
    open_data(d);
    InterviewAnswers a = example();
    a.screening = 100;
    // The answers are captured by reference, so a change to them between calls takes effect in the
    // next list.
    auto listed = [&]() {
        DynArray *r = risk_analysis(&a);
        std::vector<int> got;
        for (const RiskEntry &e : entries(r))
            got.push_back(e.fund);
        array_free(r);
        return got;
    };
    // Table order: Intl 0, Tech 1, No3yr 2, NoLoad 3, Util 4 (one family).
    EXPECT_EQ(listed(), (std::vector<int>{2, 4})); // equal risks: by fund number
    // The period decides which return a fund must have. Fund 2 lacks the 3-year figure, which did
    // not matter for a period of 5 but drops it now.
    a.period = 3;
    EXPECT_EQ(listed(), (std::vector<int>{4}));
    // Clearing both flags brings back funds 0 and 1. Funds 2 and 3 stay out because a missing
    // figure is no matter of choice, and fund 3 has no load figure under either period.
    a.exclude_sector = 0;
    a.exclude_international = 0;
    EXPECT_EQ(listed(), (std::vector<int>{0, 1, 4}));
}

// Two outcomes that callers must tell apart: an empty list means that no fund qualified, and null
// means that memory ran out. The fund has no 5-year return, so the default period of 5 leaves it
// out.
TEST_F(RiskAnalysis, NothingQualifiesGivesAnEmptyList) {
    MfbData d;
    d.families.push_back(family("Young"));
    d.funds.push_back(fund(0, "New", 0, {10, 10, MF_NA, MF_NA, 1, 0, 1, 1000, 40, -5}));
    open_data(d);
    InterviewAnswers a = example();
    DynArray *r = risk_analysis(&a);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->count, 0);
    // Even an empty list carries its element size, so it can be read like a filled one.
    EXPECT_EQ(r->elem_size, sizeof(RiskEntry));
    array_free(r);
    // Makes the next allocation fail. The check after it is not fatal, so the reset is still
    // reached; TearDown of this fixture does not do it, and later tests would otherwise inherit
    // the failure.
    mem_fail_after(0);
    EXPECT_EQ(risk_analysis(&a), nullptr);
    mem_fail_reset();
}

TEST_F(RiskAnalysis, WeightZeroIgnoresTheBullMarketForRisk) {
    MfbData d;
    d.families.push_back(family("Pair"));
    d.funds.push_back(fund(0, "A", 0, {10, 10, 10, 10, 1, 0, 1, 1000, 20, -5}));
    d.funds.push_back(fund(0, "B", 0, {10, 10, 10, 10, 1, 0, 1, 1000, 60, -5}));
    open_data(d);
    InterviewAnswers a = example();
    a.risk_weight = 0;
    a.screening = 100;
    DynArray *r = risk_analysis(&a);
    std::vector<RiskEntry> v = entries(r);
    ASSERT_EQ(v.size(), 2u);
    // Exact equality is right here: the bear returns are the same and the bull returns of 20 and
    // 60 are weighted with 0, so nothing is left to differ by rounding.
    EXPECT_EQ(v[0].risk, v[1].risk);
    EXPECT_LT(v[0].score, v[1].score); // but the score still sees it
    array_free(r);
}

// The window's order is by risk, then by fund number, a total order even for
// figures no fund should have (a NaN last, -0 as 0), whatever order the
// entries come in.
TEST(RiskWindow, OrdersByRiskThenFundWhateverTheFigures) {
    // A NaN compares false with everything, so sorting with a plain less-than would have no
    // consistent order and the result could depend on the input.
    const float nan = std::nanf(""), inf = INFINITY;
    // The same seven entries in two different orders. They must give one result, which shows that
    // the order does not come from where an entry stood.
    const std::vector<std::pair<int, float>> given[] = {
        {{3, 0.5f}, {1, 0.5f}, {2, nan}, {5, 0.0f}, {4, -0.0f}, {0, inf}, {6, 0.25f}},
        {{2, nan}, {0, inf}, {6, 0.25f}, {4, -0.0f}, {1, 0.5f}, {5, 0.0f}, {3, 0.5f}},
    };
    // Funds 4 and 5 tie because -0 equals 0, and funds 1 and 3 tie at 0.5, so the lower number
    // goes first in both pairs. Infinity comes after the finite risks and NaN after infinity.
    const std::vector<int> want = {4, 5, 6, 1, 3, 0, 2};
    InterviewAnswers answers = answers_default();
    RiskScoring scoring = risk_scoring(&answers);
    for (const auto &list : given) {
        std::vector<RiskEntry> e;
        for (auto [fund, risk] : list)
            e.push_back({(int16_t)fund, 0, 1.0f, risk});
        // With 100 percent nothing is cut off, so the complete order can be seen.
        DynArray *r = risk_window(e.data(), (int)e.size(), &scoring, 100);
        std::vector<int> got;
        for (const RiskEntry &x : entries(r))
            got.push_back(x.fund);
        EXPECT_EQ(got, want);
        array_free(r);
    }
}

} // namespace
