// The projection record and the solver: series, closed forms, searches, bracket
// failures and their messages, the fund gross-up and the faults.
#include "projections/projrec.h"
#include "projections/solver.h"
#include "ports/headless/headless.h"

#include <cfenv>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

const float BLANK = proj_blank();

struct Q {
    float a, b, c, d, e;
};

int16_t savings(Q &q, float infl = 0, float growth = 0) {
    return proj_solve_savings(&q.a, &q.b, &q.c, &q.d, &q.e, infl, growth);
}

int16_t annuity(Q &q, float infl = 0, float growth = 0) {
    return proj_solve_annuity(&q.a, &q.b, &q.c, &q.d, &q.e, infl, growth);
}

std::string failure(int kind, int solve_for, const Q &q, int outcome, int monthly = 0) {
    ProjectionRecord rec;
    proj_record_init(&rec, kind);
    rec.monthly = (int16_t)monthly;
    rec.solve_for = (int16_t)solve_for;
    rec.start_balance = q.a;
    rec.periodic_amount = q.b;
    rec.rate = q.c;
    rec.periods = q.d;
    rec.end_balance = q.e;
    char buf[256];
    return proj_failure_text(&rec, outcome, buf, sizeof buf);
}

// The ending balance of a plan in doubles, from the textbook sums of payments
// at the start of each period (whole periods, no growth, no inflation): what a
// solved plan is checked against, independently of the solver's own sums.
double end_of(bool annuity, double a, double b, double c, int n) {
    const double g = std::pow(1 + c, n);
    const double series = c == 0 ? b * n : b * (1 + c) * (g - 1) / c;
    return annuity ? a * g - series : a * g + series;
}

float f_end(float a, float b, float c, float d) {
    Q q = {a, b, c, d, BLANK};
    savings(q);
    return q.e;
}

} // namespace

TEST(ProjRecord, BlankIsTheAllOnesPattern) {
    uint32_t bits;
    const float b = proj_blank();
    memcpy(&bits, &b, sizeof bits);
    EXPECT_EQ(bits, 0xFFFFFFFFu);
    EXPECT_TRUE(proj_is_blank(b));
    // Other NaNs are not the marker, nor is any number.
    EXPECT_FALSE(proj_is_blank(std::nanf("")));
    EXPECT_FALSE(proj_is_blank(0.0f));
    uint32_t half = 0xFFFF7FFFu;
    float almost;
    memcpy(&almost, &half, sizeof almost);
    EXPECT_FALSE(proj_is_blank(almost));
}

TEST(ProjRecord, NewRecordDefaults) {
    ProjectionRecord rec;
    memset(&rec, 0x5A, sizeof rec);
    proj_record_init(&rec, PROJ_SAVINGS);
    EXPECT_EQ(rec.kind, PROJ_SAVINGS);
    EXPECT_EQ(rec.name[0], '\0');
    EXPECT_EQ(rec.name[63], '\0');
    EXPECT_EQ(rec.monthly, 0);
    EXPECT_EQ(rec.fund_number, -1);
    EXPECT_EQ(rec.solve_for, -1);
    EXPECT_EQ(rec.grow_with_inflation, 0);
    EXPECT_EQ(rec.deflate_end_balance, 0);
    for (float v : {rec.inflation, rec.start_balance, rec.periodic_amount, rec.rate, rec.periods,
                    rec.end_balance})
        EXPECT_TRUE(proj_is_blank(v));

    proj_record_init(&rec, PROJ_FUND);
    EXPECT_EQ(rec.kind, PROJ_FUND);
    EXPECT_EQ(float(rec.start_balance), 10000.0f);
    EXPECT_EQ(float(rec.periodic_amount), 0.0f);
    EXPECT_EQ(float(rec.periods), 5.0f);
    EXPECT_TRUE(proj_is_blank(rec.inflation));
    EXPECT_TRUE(proj_is_blank(rec.rate));
    EXPECT_TRUE(proj_is_blank(rec.end_balance));
    EXPECT_TRUE(proj_is_blank(rec.total_load_expenses));
}

TEST(ProjRecord, FileBytesAreLittleEndianAtFixedOffsets) {
    ProjectionRecord rec;
    proj_record_init(&rec, PROJ_ANNUITY);
    rec.rate = 0.1f;
    rec.monthly = 1;
    unsigned char bytes[PROJ_RECORD_SIZE];
    memcpy(bytes, &rec, sizeof bytes);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[66], 1);
    EXPECT_EQ(bytes[70], 0xFF); // solve_for -1
    // 0.1f is 3DCCCCCD.
    EXPECT_EQ(bytes[86], 0xCD);
    EXPECT_EQ(bytes[89], 0x3D);
    EXPECT_EQ(bytes[72], 0xFF); // blank inflation
}

TEST(ProjSeries, FutureAndPresentValue) {
    // Ten start-of-year payments of 100 at 10 %.
    EXPECT_NEAR(proj_future_value(100, 0.1f, 10, 0), 1753.12, 0.01);
    EXPECT_NEAR(proj_present_value(100, 0.1f, 10, 0), 675.90, 0.01);
    // A half period adds half the (grown) payment at face value, without interest.
    const float whole = proj_future_value(100, 0.1f, 10, 0);
    EXPECT_NEAR(proj_future_value(100, 0.1f, 10.5f, 0) - whole, 50.0, 1e-3);
    const float grown = proj_future_value(100, 0.1f, 10, 0.05f);
    EXPECT_NEAR(proj_future_value(100, 0.1f, 10.5f, 0.05f) - grown, 50.0 * std::pow(1.05, 10),
                1e-3);
    // Terms a 16-bit count cannot hold have no value.
    EXPECT_TRUE(std::isnan(proj_future_value(1, 0, 32768, 0)));
    EXPECT_TRUE(std::isnan(proj_present_value(1, 0, -1, 0)));
    EXPECT_FALSE(std::isnan(proj_future_value(1, 0, 32767.5f, 0)));
}

TEST(ProjSavings, ClosedForms) {
    Q q = {1000, 100, 0.1f, 10, BLANK};
    EXPECT_EQ(savings(q), PROJ_SOLVED);
    EXPECT_NEAR(q.e, 4346.86, 0.01);
    // And back: the starting balance from that end balance.
    Q back = {BLANK, 100, 0.1f, 10, q.e};
    EXPECT_EQ(savings(back), PROJ_SOLVED);
    EXPECT_NEAR(back.a, 1000, 0.01);
    // A deflated end balance: divided by (1 + a)^D.
    Q real = {1000, 0, 0.1f, 10, BLANK};
    EXPECT_EQ(savings(real, 0.03f, 0), PROJ_SOLVED);
    EXPECT_NEAR(real.e, 1000 * std::pow(1.1, 10) / std::pow(1.03, 10), 0.01);
    // With nothing blank the end balance is computed again.
    Q full = {1000, 100, 0.1f, 10, 1};
    EXPECT_EQ(savings(full), PROJ_SOLVED);
    EXPECT_NEAR(full.e, 4346.86, 0.01);
}

TEST(ProjSavings, HalfPeriodAddsHalfAPaymentAtFaceValue) {
    Q whole = {0, 100, 0.1f, 10, BLANK}, half = {0, 100, 0.1f, 10.5f, BLANK};
    ASSERT_EQ(savings(whole), PROJ_SOLVED);
    ASSERT_EQ(savings(half), PROJ_SOLVED);
    EXPECT_NEAR(half.e - whole.e, 50.0, 1e-3);
    // The starting balance grows over the fractional term by the power function.
    Q start = {1000, 0, 0.1f, 10.5f, BLANK};
    ASSERT_EQ(savings(start), PROJ_SOLVED);
    EXPECT_NEAR(start.e, 1000 * std::pow(1.1, 10.5), 0.01);
    // And the term comes back from the end balance.
    Q term = {1000, 100, 0.1f, BLANK, 0};
    term.e = f_end(1000, 100, 0.1f, 10.5f);
    ASSERT_EQ(savings(term), PROJ_SOLVED);
    EXPECT_NEAR(term.d, 10.5, 0.01);
}

TEST(ProjSavings, SearchesMeetTheTargetWithinOneUnit) {
    struct Case {
        const char *what;
        Q q;
        float Q::*unknown;
        double expect, within;
    } cases[] = {
        {"term", {1000, 100, 0.1f, BLANK, 4346.86f}, &Q::d, 10, 0.01},
        {"rate", {1000, 100, BLANK, 10, 4346.86f}, &Q::c, 0.1, 0.001},
        {"amount", {1000, BLANK, 0.1f, 10, 4346.86f}, &Q::b, 100, 1},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(savings(c.q), PROJ_SOLVED);
        EXPECT_NEAR(c.q.*c.unknown, c.expect, c.within);
        Q check = c.q;
        check.e = BLANK;
        ASSERT_EQ(savings(check), PROJ_SOLVED);
        EXPECT_LT(std::fabs(check.e - c.q.e), 1.0);
    }
}

TEST(ProjSavings, ASearchStopsWithinHalfAUnit) {
    // The term: 50 periods already meet the target within a fraction of a unit.
    Q at50 = {1000, 0, 0.01f, 50, BLANK};
    ASSERT_EQ(savings(at50), PROJ_SOLVED);
    Q q = {1000, 0, 0.01f, BLANK, at50.e + 0.4f};
    EXPECT_EQ(savings(q), PROJ_SOLVED);
    EXPECT_EQ(q.d, 50.0f);
    // An amount: the search goes on until the sides are within half a unit.
    Q amount = {0, BLANK, 0, 1, 50000.4f};
    EXPECT_EQ(savings(amount), PROJ_SOLVED);
    EXPECT_NEAR(amount.b, 50000.4, 0.5);
}

TEST(ProjSavings, BracketFailuresAndTheirMessages) {
    struct Case {
        Q q;
        int solve_for, outcome;
        const char *message;
    } cases[] = {
        {{1000, 0, 0.1f, BLANK, 500}, 3, -1, "Cannot perform calculation:  Term would be below 0."},
        {{1000, 0, 0.001f, BLANK, 1e6f},
         3,
         1,
         "Cannot perform calculation:  Term would exceed 100."},
        // A monthly projection keeps the bracket of 100 periods.
        {{1000, 10, 0.005f, BLANK, 1e7f},
         3,
         1,
         "Cannot perform calculation:  Term would exceed 100."},
        {{0, BLANK, 0.1f, 10, 1e8f},
         1,
         1,
         "Cannot perform calculation:  Amount would exceed 100000."},
        {{1e6f, BLANK, 0.1f, 10, 1000},
         1,
         -1,
         "Cannot perform calculation:  Amount would be below 0."},
        {{1000, 0, BLANK, 10, 1e7f}, 2, 1, "Cannot perform calculation:  Rate would exceed 100%."},
        {{1000, 0, BLANK, 10, 10}, 2, -1, "Cannot perform calculation:  Rate would be below 0%."},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(savings(c.q), c.outcome);
        EXPECT_EQ(failure(PROJ_SAVINGS, c.solve_for, c.q, c.outcome), c.message);
    }
}

TEST(ProjAnnuity, ClosedFormsAndSearches) {
    // 10000 drawn down by 1000 a year at 5 %: the end balance, then each unknown back.
    Q q = {10000, 1000, 0.05f, 10, BLANK};
    EXPECT_EQ(annuity(q), PROJ_SOLVED);
    const double pv = proj_present_value(1000, 0.05f, 10, 0);
    EXPECT_NEAR(q.e, (10000 - pv) * std::pow(1.05, 10), 0.01);
    const float end = q.e;
    struct Case {
        Q q;
        float Q::*unknown;
        double expect, within;
    } cases[] = {
        {{BLANK, 1000, 0.05f, 10, end}, &Q::a, 10000, 0.01},
        {{10000, 1000, 0.05f, BLANK, end}, &Q::d, 10, 0.05},
        {{10000, 1000, BLANK, 10, end}, &Q::c, 0.05, 0.001},
        {{10000, BLANK, 0.05f, 10, end}, &Q::b, 1000, 1},
    };
    for (auto &c : cases) {
        EXPECT_EQ(annuity(c.q), PROJ_SOLVED);
        EXPECT_NEAR(c.q.*c.unknown, c.expect, c.within);
        Q check = c.q;
        check.a = BLANK;
        ASSERT_EQ(annuity(check), PROJ_SOLVED);
        EXPECT_LT(std::fabs(check.a - c.q.a), 1.0);
    }
}

TEST(ProjAnnuity, RateMessagesReverseTheSign) {
    // More than the whole income stream at 0 %: the rate would have to be negative.
    Q rich = {50000, 1000, BLANK, 10, 0};
    EXPECT_EQ(annuity(rich), PROJ_ABOVE);
    EXPECT_EQ(rich.c, 0.0f);
    EXPECT_EQ(failure(PROJ_ANNUITY, 2, rich, PROJ_ABOVE),
              "Cannot perform calculation:  Rate would be below 0%.");
    // Too little even at 100 % per period.
    Q poor = {1000, 1000, BLANK, 10, 0};
    EXPECT_EQ(annuity(poor), PROJ_BELOW);
    EXPECT_EQ(poor.c, 1.0f);
    EXPECT_EQ(failure(PROJ_ANNUITY, 2, poor, PROJ_BELOW),
              "Cannot perform calculation:  Rate would exceed 100%.");
    // The term and the income keep the plain sign; their brackets are 0..100 and
    // 0..1000000.
    Q term = {1e6f, 10, 0.1f, BLANK, 0};
    EXPECT_EQ(annuity(term), PROJ_ABOVE);
    EXPECT_EQ(failure(PROJ_ANNUITY, 3, term, PROJ_ABOVE),
              "Cannot perform calculation:  Term would exceed 100.");
    Q income = {1e9f, BLANK, 0.1f, 10, 0};
    EXPECT_EQ(annuity(income), PROJ_ABOVE);
    EXPECT_EQ(income.b, 1000000.0f);
    EXPECT_EQ(failure(PROJ_ANNUITY, 1, income, PROJ_ABOVE),
              "Cannot perform calculation:  Amount would exceed 1000000.");
}

TEST(ProjSolve, CasesThatCameOutWrongOrWithTheWrongMessage) {
    const char *look = "Cannot perform calculation:  Please take a look at your numbers for "
                       "reasonableness.";
    struct Case {
        const char *what;
        bool annuity;
        Q q;
        int unknown;
        float inflation; // deflates the ending balance
        int outcome;
        double expect, within; // the solved value, or the message below
        const char *message = nullptr;
        int monthly = 0;
    } cases[] = {
        // False position kept one end fixed and stopped after 30 steps: 17.359 %.
        {"annuity rate", true, {10000, 500, BLANK, 30, 200000}, 2, 0, 0, 0.12616, 1e-5},
        {"annuity rate, 1200 months",
         true,
         {100000, 1000, BLANK, 1200, 0},
         2,
         0,
         0,
         0.121211 / 12,
         1e-7},
        // A balance that grows while paying income: the required balance falls with
        // the term, the other way round from the bracket's expectation.
        {"annuity term, growing",
         true,
         {1000, 0, 0.1f, BLANK, 2000},
         3,
         0,
         0,
         std::log(2.0) / std::log(1.1),
         3e-3},
        // In today's money the balance falls within a period and steps up at the
        // next: the smallest term is 20, not 21.
        {"savings term, deflated",
         false,
         {10000, 1000, 0.06f, BLANK, 26783.304688f},
         3,
         0.05f,
         0,
         20,
         0},
        // Nothing invested and nothing drawn: no rate or term gives a balance.
        {"savings rate, nothing in it",
         false,
         {0, 0, BLANK, 10, 1000},
         2,
         0,
         PROJ_UNSOLVED,
         0,
         0,
         look},
        {"savings term, nothing in it",
         false,
         {0, 0, 0.05f, BLANK, 1000},
         3,
         0,
         PROJ_UNSOLVED,
         0,
         0,
         look},
        {"annuity rate, nothing in it",
         true,
         {0, 0, BLANK, 10, 1000},
         2,
         0,
         PROJ_UNSOLVED,
         0,
         0,
         look},
        // The end wanted lies in the step between 17 and 18 years: 17 years and a
        // part give at most 4,560, 18 give 5,016.
        {"savings term in a step",
         false,
         {0, 100, 0.1f, BLANK, 5000},
         3,
         0,
         PROJ_UNSOLVED,
         0,
         0,
         look},
        // At 100 % 1000 less 500 a year doubles back to 1000 for ever; it was
        // reported solved at 100 %.
        {"annuity rate out of reach",
         true,
         {1000, 500, BLANK, 40, 135486},
         2,
         0,
         PROJ_BELOW,
         0,
         0,
         "Cannot perform calculation:  Rate would exceed 100%."},
        {"monthly rate out of reach",
         false,
         {1000, 0, BLANK, 10, 1e7f},
         2,
         0,
         PROJ_ABOVE,
         0,
         0,
         "Cannot perform calculation:  Rate would exceed 100% a month.",
         1},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        Q q = c.q;
        const int outcome = c.annuity ? annuity(q, c.inflation) : savings(q, c.inflation);
        ASSERT_EQ(outcome, c.outcome);
        const float *values = &q.a;
        if (c.message) {
            EXPECT_EQ(
                failure(c.annuity ? PROJ_ANNUITY : PROJ_SAVINGS, c.unknown, q, outcome, c.monthly),
                c.message);
            continue;
        }
        EXPECT_NEAR(values[c.unknown], c.expect, c.within);
    }
}

TEST(ProjSolve, EverySolvedAnswerMeetsTheRelation) {
    // Plans made from whole terms, then each quantity solved back from the other
    // four, annual and monthly up to 1200 months (the term only up to 100, its
    // bracket). A solved answer, put into the textbook sums in doubles, must give
    // the ending balance within a unit plus what the float sums may round off.
    uint32_t seed = 2024;
    auto next = [&](int range) {
        seed = seed * 1103515245u + 12345u;
        return (int)((seed >> 8) % (uint32_t)range);
    };
    int solved = 0;
    for (int i = 0; i < 300; i++) {
        const bool annuity = i % 2 == 1, monthly = i % 4 >= 2;
        const int n = next(4) == 0 ? 1 + next(100) : 1 + next(monthly ? 1200 : 60);
        const float c = (float)((1 + next(2000)) / 100.0 / (monthly ? 1200 : 100));
        const float a = (float)next(200000), b = (float)next(monthly ? 2000 : 20000);
        const double exact = end_of(annuity, a, b, c, n);
        if (!(exact >= 0) || a + b == 0) continue;
        const float e = (float)exact;
        const double scale = std::fabs(a * std::pow(1 + c, n)) + std::fabs(e) + b * n;
        const double allowed = 1 + scale * (n + 2) * std::ldexp(1.0, -24);
        for (int unknown = 0; unknown < 4; unknown++) {
            if (unknown == 3 && n > 100) continue;
            if (unknown == 1 && b == 0) continue;
            Q q = {a, b, c, (float)n, e};
            (&q.a)[unknown] = BLANK;
            const int outcome = annuity ? proj_solve_annuity(&q.a, &q.b, &q.c, &q.d, &q.e, 0, 0)
                                        : proj_solve_savings(&q.a, &q.b, &q.c, &q.d, &q.e, 0, 0);
            SCOPED_TRACE(testing::Message()
                         << (annuity ? "annuity" : "savings") << " " << a << "/" << b << "/" << c
                         << "/" << n << " -> " << e << " unknown " << unknown);
            if (outcome != PROJ_SOLVED) {
                // Only an amount the bracket does not reach may fail.
                EXPECT_TRUE(unknown == 1 && outcome == PROJ_ABOVE) << outcome;
                continue;
            }
            solved++;
            if (unknown == 3) {
                EXPECT_NEAR(q.d, n, 1e-3);
                continue;
            }
            EXPECT_NEAR(end_of(annuity, q.a, q.b, q.c, n), e, allowed);
        }
    }
    EXPECT_GT(solved, 600);
}

TEST(ProjFailure, FaultAndUnnamedQuantity) {
    const Q q = {1, 2, 3, 4, 5};
    const char *look = "Cannot perform calculation:  Please take a look at your numbers for "
                       "reasonableness.";
    EXPECT_EQ(failure(PROJ_SAVINGS, 2, q, PROJ_FAULT), look);
    EXPECT_EQ(failure(PROJ_SAVINGS, 4, q, PROJ_ABOVE), look);
    EXPECT_EQ(failure(PROJ_SAVINGS, -1, q, PROJ_BELOW), look);
    EXPECT_EQ(failure(PROJ_SAVINGS, 0, q, PROJ_ABOVE),
              "Cannot perform calculation:  Initial balance would exceed 1.");
    // The rate is a per-period percentage, monthly or not.
    const Q monthly = {1, 2, 1.0f / 1200, 4, 5};
    EXPECT_EQ(failure(PROJ_SAVINGS, 2, monthly, PROJ_ABOVE),
              "Cannot perform calculation:  Rate would exceed 0.0833333%.");

    hl_clear_boxes();
    ProjectionRecord rec;
    proj_record_init(&rec, PROJ_SAVINGS);
    rec.solve_for = 3;
    rec.periods = 100;
    proj_report_failure(&rec, PROJ_ABOVE);
    ASSERT_EQ(hl_boxes().size(), 1u);
    EXPECT_EQ(hl_boxes()[0], "error: Cannot perform calculation:  Term would exceed 100.");
}

TEST(ProjFaults, UnusableInputsGiveOutcomeTwo) {
    struct Case {
        const char *what;
        Q q;
        bool annuity;
        float infl, growth;
    } cases[] = {
        {"term from 32768", {1000, 100, 0.1f, 32768, BLANK}, false, 0, 0},
        {"term 40000 annuity", {1000, 100, 0.01f, 40000, BLANK}, true, 0, 0},
        {"negative term", {1000, 100, 0.1f, -3.5f, BLANK}, false, 0, 0},
        {"small negative term", {BLANK, 100, 0.1f, -0.5f, 1000}, true, 0, 0},
        {"rate below -100 %", {1000, 100, -1.5f, 10, BLANK}, false, 0, 0},
        {"rate below -100 % annuity", {1000, 100, -2, 3, BLANK}, true, 0, 0},
        {"inflation below -100 %", {1000, 100, 0.1f, 10, BLANK}, false, -1.5f, 0},
        {"growth below -100 %", {1000, 100, 0.1f, 10, BLANK}, true, 0, -3},
        {"overflow", {1e30f, 100, 1, 200, BLANK}, false, 0, 0},
        {"divide by zero", {BLANK, 100, -1, 10, 5}, false, 0, 0},
        {"annuity divide by zero", {1000, 100, -1, 10, BLANK}, true, 0, 0},
        {"two blanks", {BLANK, BLANK, 0.1f, 10, 5000}, false, 0, 0},
        {"two blanks in a search", {1000, BLANK, 0.1f, BLANK, 5000}, true, 0, 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::feclearexcept(FE_ALL_EXCEPT);
        const int before = std::fegetround();
        Q q = c.q;
        EXPECT_EQ(c.annuity ? annuity(q, c.infl, c.growth) : savings(q, c.infl, c.growth),
                  PROJ_FAULT);
        EXPECT_EQ(std::fegetround(), before);
    }
    // The largest 16-bit term still solves.
    Q longest = {0, 1, 0, 32767, BLANK};
    EXPECT_EQ(savings(longest), PROJ_SOLVED);
    EXPECT_EQ(longest.e, 32767.0f);
    // A rate of exactly -100 % loses everything, which is an answer.
    Q lost = {1000, 0, -1, 10, BLANK};
    EXPECT_EQ(savings(lost), PROJ_SOLVED);
    EXPECT_EQ(lost.e, 0.0f);
}

TEST(ProjFaults, OverflowAtABracketEndDoesNotStopTheSearch) {
    // 30 years monthly with the rate unknown: at 100 % a month the balance
    // overflows a float, which only says the end is far above the target.
    Q q = {1000, 100, BLANK, 360, BLANK};
    Q forward = {1000, 100, 0.005f, 360, BLANK};
    ASSERT_EQ(savings(forward), PROJ_SOLVED);
    q.e = forward.e;
    EXPECT_EQ(savings(q), PROJ_SOLVED);
    EXPECT_NEAR(q.c, 0.005, 1e-5);
}

TEST(ProjFund, LoadAndExpenses) {
    ProjectionRecord rec;
    proj_record_init(&rec, PROJ_FUND);
    rec.rate = 0.1f;
    rec.load = 0;
    rec.expense_rate = 0.01f;
    EXPECT_EQ(proj_solve_fund(&rec), PROJ_SOLVED);
    EXPECT_NEAR(rec.end_balance, 16105.1, 0.01);
    EXPECT_NEAR(rec.total_load_expenses, 0.01 * (11000 + 12100 + 13310 + 14641 + 16105.1), 0.01);
    EXPECT_EQ(float(rec.start_balance), 10000.0f);

    // A 5 % load: 95 % of each amount works; the amounts shown are gross again.
    proj_record_init(&rec, PROJ_FUND);
    rec.periodic_amount = 1000;
    rec.rate = 0.1f;
    rec.load = 0.05f;
    rec.expense_rate = 0;
    EXPECT_EQ(proj_solve_fund(&rec), PROJ_SOLVED);
    const double net_end = 9500 * std::pow(1.1, 5) + 950 * 1.1 * (std::pow(1.1, 5) - 1) / 0.1;
    EXPECT_NEAR(rec.end_balance, net_end, 0.05);
    EXPECT_NEAR(rec.start_balance, 10000, 0.01);
    EXPECT_NEAR(rec.periodic_amount, 1000, 0.01);
    EXPECT_NEAR(rec.total_load_expenses, 0.05 * (1000 * 5 + 10000), 0.01);

    // Solving the initial investment back from that end balance gives the gross 10000.
    const float end = rec.end_balance;
    proj_record_init(&rec, PROJ_FUND);
    rec.start_balance = BLANK;
    rec.periodic_amount = 1000;
    rec.rate = 0.1f;
    rec.end_balance = end;
    rec.load = 0.05f;
    rec.expense_rate = 0;
    EXPECT_EQ(proj_solve_fund(&rec), PROJ_SOLVED);
    EXPECT_NEAR(rec.start_balance, 10000, 0.05);
}

TEST(ProjFund, FailuresLeaveNetAmountsAndABlankTotal) {
    ProjectionRecord rec;
    proj_record_init(&rec, PROJ_FUND);
    rec.periodic_amount = BLANK;
    rec.rate = 0.1f;
    rec.end_balance = 1e9f;
    rec.load = 0.05f;
    rec.expense_rate = 0.01f;
    rec.solve_for = PROJ_Q_PERIODIC;
    rec.total_load_expenses = 7;
    EXPECT_EQ(proj_solve_fund(&rec), PROJ_ABOVE);
    EXPECT_EQ(float(rec.start_balance), 9500.0f);
    EXPECT_EQ(float(rec.periodic_amount), 100000.0f);
    EXPECT_TRUE(proj_is_blank(rec.total_load_expenses));
    char buf[256];
    EXPECT_STREQ(proj_failure_text(&rec, PROJ_ABOVE, buf, sizeof buf),
                 "Cannot perform calculation:  Amount would exceed 100000.");

    // A load of 100 % or more would divide by zero in the gross-up.
    for (float load : {1.0f, 1.5f}) {
        proj_record_init(&rec, PROJ_FUND);
        rec.rate = 0.1f;
        rec.load = load;
        rec.expense_rate = 0;
        EXPECT_EQ(proj_solve_fund(&rec), PROJ_FAULT);
        EXPECT_TRUE(proj_is_blank(rec.total_load_expenses));
    }
}

TEST(ProjRecordSolve, FlagsChooseTheInflationArguments) {
    ProjectionRecord rec;
    proj_record_init(&rec, PROJ_SAVINGS);
    rec.start_balance = 0;
    rec.periodic_amount = 100;
    rec.rate = 0;
    rec.periods = 3;
    rec.inflation = 0.1f;
    EXPECT_EQ(proj_solve_record(&rec), PROJ_SOLVED);
    EXPECT_NEAR(rec.end_balance, 300, 1e-3);
    rec.end_balance = BLANK;
    rec.grow_with_inflation = 1;
    EXPECT_EQ(proj_solve_record(&rec), PROJ_SOLVED);
    EXPECT_NEAR(rec.end_balance, 100 + 110 + 121, 1e-3);
    rec.end_balance = BLANK;
    rec.deflate_end_balance = 1;
    EXPECT_EQ(proj_solve_record(&rec), PROJ_SOLVED);
    EXPECT_NEAR(rec.end_balance, 331 / std::pow(1.1, 3), 1e-3);
}
