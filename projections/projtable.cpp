// projtable: the projection table text and the step rule.
//
// The header block prints each label cut or padded to 44 characters and its value
// right-aligned in 12; a value wider than 12 characters (a balance from
// $1,000,000,000 up) keeps all its digits and pushes past the column rather than
// print a wrong number. The rows walk the periods with the recurrences of the
// projection's kind, in 32-bit floats like the solver.
#include "projections/projtable.h"

#include "graphs/nicenum.h"
#include "support/messages.h"
#include "support/numfmt.h"
#include "support/resources.h"

#include <cstdio>

namespace {

enum { YEAR_COLUMN = 547 }; // 547 to 549: the year column of a month-by-month table

// Optional rates of a record read from a file may be blank: they count as 0.
float rate_or_zero(float v) {
    return proj_is_blank(v) ? 0.0f : v;
}

float f32(double v) {
    return (float)v;
}

bool add_line(StrList *list, const char *label, const char *value) {
    char line[128];
    snprintf(line, sizeof line, "%-44.44s %12s", label, value);
    return sl_append(list, line, 0);
}

bool add_number(StrList *list, const char *label, double value, int flags, int decimals) {
    if (!label) return true;
    char value_text[64];
    format_number(value_text, sizeof value_text, value, flags, 12, decimals);
    return add_line(list, label, value_text);
}

bool add_yes_no(StrList *list, const char *label, int flag) {
    return !label || add_line(list, label, flag ? "Yes" : "No");
}

bool add_header(StrList *list, const ProjectionRecord *rec, const ProjLabels *labels) {
    const double per_year = rec->monthly ? 12.0 : 1.0;
    const int money = FMT_DOLLAR | FMT_COMMAS;
    const int percent = FMT_PERCENT;
    bool ok = add_number(list, labels->quantity[0], rec->start_balance, money, 0) &&
              add_number(list, labels->quantity[1], rec->periodic_amount, money, 0) &&
              add_number(list, labels->quantity[2], rec->rate * per_year * 100.0, percent, 3) &&
              add_number(list, labels->quantity[3], rec->periods, FMT_COMMAS, 0) &&
              add_number(list, labels->quantity[4], rec->end_balance, money, 0) &&
              sl_append(list, "", 0);
    ok = ok &&
         add_number(list, labels->inflation[0], rec->inflation * per_year * 100.0, percent, 3) &&
         add_yes_no(list, labels->inflation[1], rec->grow_with_inflation) &&
         add_yes_no(list, labels->inflation[2], rec->deflate_end_balance);
    ok = ok && add_number(list, labels->fund[0], rec->load * 100.0, percent, 3) &&
         add_number(list, labels->fund[1], rec->expense_rate * per_year * 100.0, percent, 3) &&
         add_number(list, labels->fund[2], rec->total_load_expenses, money, 0);
    return ok && sl_append(list, "", 0) && sl_append(list, "", 0);
}

// A row; with years the year the month falls in comes first (months 1 to 12
// are year 1).
bool add_row(StrList *list, bool years, int period, double a, double b, double c) {
    char year[16] = "", ta[64], tb[64], tc[64], line[256];
    if (years) snprintf(year, sizeof year, "  %4d", (period + 11) / 12);
    format_number(ta, sizeof ta, a, FMT_COMMAS, 12, 0);
    format_number(tb, sizeof tb, b, FMT_COMMAS, 12, 0);
    format_number(tc, sizeof tc, c, FMT_COMMAS, 12, 0);
    snprintf(line, sizeof line, "%s  %4d       %s   %s   %s", year, period, ta, tb, tc);
    return sl_append(list, line, 0);
}

int first_column_header(const ProjectionRecord *rec) {
    if (rec->kind == PROJ_FUND) return 540;
    const int base = rec->kind == PROJ_ANNUITY ? 530 : 520;
    return rec->monthly ? base : base + 5;
}

// Rows of periods 0 to last: with step 1 every one, else 1, the last and every
// step-th. With years, each row starts with the year its month falls in.
bool add_rows(StrList *list, const ProjectionRecord *rec, int last, int step, bool years) {
    struct Rows {
        StrList *list;
        int last, step;
        bool years;
    } rows = {list, last, step, years};
    return proj_walk(
        rec, last,
        [](int i, double a, double b, double c, void *ctx) {
            const Rows *r = static_cast<const Rows *>(ctx);
            const bool shown = i == 1 || i == r->last || i % r->step == 0;
            return !shown || add_row(r->list, r->years, i, a, b, c);
        },
        &rows);
}

StrList *build_table(const ProjectionRecord *rec, const ProjLabels *labels, bool every_period) {
    if (!(rec->periods >= 0.0f && rec->periods < 32768.0f)) return nullptr;
    if (rec->kind < PROJ_SAVINGS || rec->kind > PROJ_FUND) return nullptr;
    StrList *list = sl_create();
    if (!list) return nullptr;
    const int n = (int)rec->periods;
    int last = n, step = 1;
    if (!every_period) {
        int max;
        proj_step_rule(n, &max, &step);
        last = max < n ? max : n;
    }
    // Every month of a monthly table is shown with its year in front.
    const bool years = every_period && rec->monthly;
    const int column_header = first_column_header(rec);
    bool ok = add_header(list, rec, labels);
    for (int i = 0; ok && i < 3; i++) {
        char line[256];
        snprintf(line, sizeof line, "%s%s", years ? res_string_required(YEAR_COLUMN + i) : "",
                 res_string_required(column_header + i));
        ok = sl_append(list, line, 0);
    }
    ok = ok && add_rows(list, rec, last, step, years);
    if (!ok) {
        sl_free(list);
        return nullptr;
    }
    return list;
}

} // namespace

bool proj_walk(const ProjectionRecord *rec, int last, ProjPeriodFn fn, void *ctx) {
    const double grow = 1.0 + rec->rate;
    if (rec->kind == PROJ_FUND) {
        const double load = rate_or_zero(rec->load), expense = rate_or_zero(rec->expense_rate);
        float with = f32(rec->start_balance * (1.0 - load));
        float without = rec->start_balance;
        float costs = f32(rec->start_balance * load);
        for (int i = 0; i <= last; i++) {
            if (!fn(i, with, without, costs, ctx)) return false;
            with = f32((rec->periodic_amount * (1.0 - load) + with) * grow);
            without = f32(((double)rec->periodic_amount + without) * grow);
            costs = f32(costs + rec->periodic_amount * load + expense * with);
        }
        return true;
    }

    const double inflation = 1.0 + rate_or_zero(rec->inflation);
    const bool annuity = rec->kind == PROJ_ANNUITY;
    float balance = rec->start_balance, deflator = 1.0f, shown_amount = 0.0f;
    float amount = rec->periodic_amount;
    for (int i = 0; i <= last; i++) {
        if (!fn(i, balance, balance / (double)deflator, shown_amount, ctx)) return false;
        if (i > 0 && rec->grow_with_inflation) amount = f32(amount * inflation);
        balance = annuity ? f32(((double)balance - amount) * grow)
                          : f32(((double)amount + balance) * grow);
        deflator = f32(deflator * inflation);
        shown_amount = amount;
    }
    return true;
}

void proj_step_rule(int n, int *max, int *step) {
    if (n < 10) {
        *max = n;
        *step = 1;
        return;
    }
    double lo = 0.0, hi = n;
    const int intervals = graph_nice_range(&lo, &hi, 10, nullptr);
    *max = (int)hi;
    *step = intervals > 0 ? *max / intervals : 1;
    if (*step < 1) *step = 1;
}

StrList *proj_table(const ProjectionRecord *rec, const ProjLabels *labels) {
    return build_table(rec, labels, false);
}

StrList *proj_table_every_period(const ProjectionRecord *rec, const ProjLabels *labels) {
    return build_table(rec, labels, true);
}
