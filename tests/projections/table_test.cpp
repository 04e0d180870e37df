// The step rule, the nice numbers under it, and the projection table text.
#include "graphs/nicenum.h"
#include "projections/projtable.h"
#include "projections/solver.h"
#include "support/numfmt.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> lines(StrList *list) {
    std::vector<std::string> out;
    for (StrEntry *e = sl_first(list); e; e = sl_next(list, e))
        out.push_back(sl_text(e));
    sl_free(list);
    return out;
}

// Period numbers of the table rows (lines after the three column headers).
std::vector<int> row_periods(const std::vector<std::string> &table, size_t first_row) {
    std::vector<int> out;
    for (size_t i = first_row; i < table.size(); i++)
        out.push_back(std::stoi(table[i]));
    return out;
}

const ProjLabels SAVINGS_LABELS = {{" Starting Balance", "* Annual Investment ",
                                    " Annual Rate of Return", " Number of Years",
                                    " Ending Balance "},
                                   {" Inflation Rate", " Increase Investment with Inflation",
                                    " Adjust Ending Balance for Inflation"},
                                   {nullptr, nullptr, nullptr}};

ProjectionRecord savings(float start, float periodic, float rate, float periods) {
    ProjectionRecord rec;
    proj_record_init(&rec, PROJ_SAVINGS);
    rec.start_balance = start;
    rec.periodic_amount = periodic;
    rec.rate = rate;
    rec.periods = periods;
    rec.inflation = 0;
    rec.solve_for = PROJ_Q_END;
    EXPECT_EQ(proj_solve_record(&rec), PROJ_SOLVED);
    return rec;
}

} // namespace

TEST(NiceNumbers, CeilingFloorAndRange) {
    struct Case {
        double x, ceil, floor;
    } cases[] = {{2.3, 5, 2},           {1, 1, 1},      {7, 10, 5}, {1000, 1000, 1000},
                 {0.003, 0.005, 0.002}, {-2.3, -2, -5}, {0, 0, 0},  {19.99, 20, 10}};
    for (auto &c : cases) {
        EXPECT_DOUBLE_EQ(graph_nice_ceil(c.x), c.ceil) << c.x;
        EXPECT_DOUBLE_EQ(graph_nice_floor(c.x), c.floor) << c.x;
    }
    double lo = 0, hi = 23, step = 0;
    EXPECT_EQ(graph_nice_range(&lo, &hi, 10, &step), 5);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 25);
    EXPECT_EQ(step, 5);
    // Equal ends get one unit; reversed ends come back reversed; fewer than 3
    // intervals count as 2.
    lo = hi = 4;
    EXPECT_EQ(graph_nice_range(&lo, &hi, 6, &step), 5);
    EXPECT_DOUBLE_EQ(lo, 4);
    EXPECT_DOUBLE_EQ(hi, 5);
    lo = 10, hi = -3;
    EXPECT_EQ(graph_nice_range(&lo, &hi, 1, &step), 2);
    EXPECT_EQ(lo, 10);
    EXPECT_EQ(hi, -10);
    // Too many intervals at the first step: the step grows until they fit.
    lo = -7, hi = 23;
    EXPECT_EQ(graph_nice_range(&lo, &hi, 6, &step), 4);
    EXPECT_EQ(lo, -10);
    EXPECT_EQ(hi, 30);
    EXPECT_EQ(step, 10);
}

TEST(StepRule, ThinsLongTerms) {
    struct Case {
        int n, max, step;
    } cases[] = {{7, 7, 1},   {0, 0, 1},      {9, 9, 1},      {10, 10, 1},
                 {23, 25, 5}, {100, 100, 10}, {360, 400, 50}, {32767, 35000, 5000}};
    for (auto &c : cases) {
        int max = -1, step = -1;
        proj_step_rule(c.n, &max, &step);
        EXPECT_EQ(max, c.max) << c.n;
        EXPECT_EQ(step, c.step) << c.n;
    }
}

TEST(ProjTable, RowsFollowTheStepRule) {
    struct Case {
        float periods;
        std::vector<int> rows;
    } cases[] = {
        {23, {0, 1, 5, 10, 15, 20, 23}},
        {7, {0, 1, 2, 3, 4, 5, 6, 7}},
        {10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {10.5f, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {0, {0}},
    };
    for (auto &c : cases) {
        ProjectionRecord rec = savings(1000, 100, 0.05f, c.periods);
        auto table = lines(proj_table(&rec, &SAVINGS_LABELS));
        // 5 quantities, a blank line, 3 inflation lines, 2 blank lines, 3 column headers.
        EXPECT_EQ(row_periods(table, 14), c.rows) << c.periods;
    }
}

TEST(ProjTable, SavingsTextExactly) {
    ProjectionRecord rec = savings(1000, 100, 0.1f, 10);
    auto t = lines(proj_table(&rec, &SAVINGS_LABELS));
    ASSERT_EQ(t.size(), 25u);
    EXPECT_EQ(t[0], " Starting Balance                                  $1,000");
    EXPECT_EQ(t[1], "* Annual Investment                                  $100");
    EXPECT_EQ(t[2], " Annual Rate of Return                            10.000%");
    EXPECT_EQ(t[3], " Number of Years                                       10");
    EXPECT_EQ(t[4], " Ending Balance                                    $4,347");
    EXPECT_EQ(t[5], "");
    EXPECT_EQ(t[6], " Inflation Rate                                    0.000%");
    EXPECT_EQ(t[7], " Increase Investment with Inflation                    No");
    EXPECT_EQ(t[8], " Adjust Ending Balance for Inflation                   No");
    EXPECT_EQ(t[9], "");
    EXPECT_EQ(t[10], "");
    EXPECT_EQ(t[11], "  End of         Balance       Balance         Annual");
    EXPECT_EQ(t[12], "   Year        (w/ Infl.)    (Infl. Adj)     Investment");
    EXPECT_EQ(t[13], "  ------      ------------   ------------   ------------");
    EXPECT_EQ(t[14], "     0              1,000          1,000              0");
    EXPECT_EQ(t[15], "     1              1,210          1,210            100");
    EXPECT_EQ(t[24], "    10              4,347          4,347            100");
}

TEST(ProjTable, InflationMonthlyAndWideValues) {
    ProjectionRecord rec;
    proj_record_init(&rec, PROJ_SAVINGS);
    rec.monthly = 1;
    rec.start_balance = 2e9f;
    rec.periodic_amount = 1000;
    rec.rate = 0.12f / 12;
    rec.periods = 2;
    rec.inflation = 0.06f / 12;
    rec.grow_with_inflation = 1;
    ASSERT_EQ(proj_solve_record(&rec), PROJ_SOLVED);
    auto t = lines(proj_table(&rec, &SAVINGS_LABELS));
    // Wider than its 12 columns: shown whole, not cut to "$2,000,000,0".
    EXPECT_EQ(t[0], " Starting Balance                            $2,000,000,000");
    // Rates per year: the monthly rate times 12.
    EXPECT_EQ(t[2], " Annual Rate of Return                            12.000%");
    EXPECT_EQ(t[6], " Inflation Rate                                    6.000%");
    EXPECT_EQ(t[7], " Increase Investment with Inflation                   Yes");
    EXPECT_EQ(t[11], "  End of         Balance       Balance        Monthly");
    // Rows: balance, balance deflated by the months so far, the investment of the
    // month (grown by a month's inflation from the second month on).
    EXPECT_EQ(t[15], "     1       2,020,001,024   2,009,951,277          1,000");
    EXPECT_EQ(t[16], "     2       2,040,202,112   2,019,952,043          1,005");
    // (The solver's end balance, $2,040,201,984, differs from the last row in the
    // last float digits at this size: it takes the power of the rate in doubles.)
}

TEST(ProjTable, AnnuityAndFundRecurrences) {
    ProjectionRecord rec;
    proj_record_init(&rec, PROJ_ANNUITY);
    rec.start_balance = 10000;
    rec.periodic_amount = 1000;
    rec.rate = 0.05f;
    rec.periods = 3;
    rec.inflation = 0;
    ASSERT_EQ(proj_solve_record(&rec), PROJ_SOLVED);
    ProjLabels labels = SAVINGS_LABELS;
    auto t = lines(proj_table(&rec, &labels));
    EXPECT_EQ(t[11], "  End of         Balance       Balance         Annual");
    EXPECT_EQ(t[12], "   Year        (w/ Infl.)    (Infl. Adj)       Income");
    EXPECT_EQ(t[15], "     1              9,450          9,450          1,000");
    EXPECT_EQ(t[17], "     3              8,266          8,266          1,000");

    proj_record_init(&rec, PROJ_FUND);
    rec.rate = 0.1f;
    rec.load = 0.05f;
    rec.expense_rate = 0.01f;
    rec.periodic_amount = 1000;
    ASSERT_EQ(proj_solve_fund(&rec), PROJ_SOLVED);
    ProjLabels fund = {{" Initial Investment", " Annual Investment", " Annual Rate of Return",
                        " Number of Years", "* Ending Balance (Load Adjusted)"},
                       {nullptr, nullptr, nullptr},
                       {" Load", " Expenses", " Total Load and Expenses"}};
    t = lines(proj_table(&rec, &fund));
    ASSERT_EQ(t.size(), 5u + 1 + 3 + 2 + 3 + 6);
    EXPECT_EQ(t[6], " Load                                              5.000%");
    EXPECT_EQ(t[7], " Expenses                                          1.000%");
    EXPECT_EQ(t[11], "  End of         Balance       Balance       Total Load");
    EXPECT_EQ(t[12], "  Period       (With Load)    (No Load)     and Expenses");
    EXPECT_EQ(t[14], "     0              9,500         10,000            500");
    // (950 + 9500) x 1.1 = 11495; costs 500 + 50 + 114.95.
    EXPECT_EQ(t[15], "     1             11,495         12,100            665");
    // The last row's balance with load is the solved end balance.
    char last[64];
    snprintf(last, sizeof last, "%.0f", (double)rec.end_balance);
    std::string digits;
    for (char ch : t[19].substr(6, 20))
        if (isdigit((unsigned char)ch)) digits += ch;
    EXPECT_EQ(digits, last);
    // And its load and expenses to date are the solved total.
    char total[64];
    format_number(total, sizeof total, rec.total_load_expenses, FMT_COMMAS, 12, 0);
    EXPECT_EQ(t[19].substr(t[19].size() - 12), total);
}

TEST(ProjTable, EveryPeriodTable) {
    // A yearly table: every year, where the step rule shows 0, 1, 5, 10, 15, 20, 23.
    ProjectionRecord rec = savings(1000, 100, 0.05f, 23);
    auto yearly = lines(proj_table_every_period(&rec, &SAVINGS_LABELS));
    std::vector<int> all(24);
    for (int i = 0; i <= 23; i++)
        all[i] = i;
    EXPECT_EQ(row_periods(yearly, 14), all);
    // The rows are the stepped table's rows where both have one.
    auto stepped = lines(proj_table(&rec, &SAVINGS_LABELS));
    EXPECT_EQ(stepped[14 + 2], yearly[14 + 5]);
    EXPECT_EQ(stepped.back(), yearly.back());

    // A monthly table: every month, with the year it falls in first.
    rec = savings(1000, 100, 0.005f, 25);
    rec.monthly = 1;
    auto t = lines(proj_table_every_period(&rec, &SAVINGS_LABELS));
    ASSERT_EQ(t.size(), 14u + 26);
    EXPECT_EQ(t[11], "        End of         Balance       Balance        Monthly");
    EXPECT_EQ(t[12], "  Year  Month        (w/ Infl.)    (Infl. Adj)     Investment");
    EXPECT_EQ(t[13], "  ----  ------      ------------   ------------   ------------");
    EXPECT_EQ(t[14].substr(0, 12), "     0     0");
    EXPECT_EQ(t[14 + 12].substr(0, 12), "     1    12");
    EXPECT_EQ(t[14 + 13].substr(0, 12), "     2    13");
    EXPECT_EQ(t.back().substr(0, 12), "     3    25");
    // Past the year column, the rows are the stepped table's.
    EXPECT_EQ(t.back().substr(6), lines(proj_table(&rec, &SAVINGS_LABELS)).back());
}

TEST(ProjTable, UnusableTermGivesNoTable) {
    ProjectionRecord rec;
    proj_record_init(&rec, PROJ_SAVINGS);
    rec.periods = 40000;
    EXPECT_EQ(proj_table(&rec, &SAVINGS_LABELS), nullptr);
    rec.periods = proj_blank();
    EXPECT_EQ(proj_table(&rec, &SAVINGS_LABELS), nullptr);
}
