// solver: the two series functions, the savings, annuity and fund solvers and
// the failure message.
//
// Powers (1 + x)^y are computed with doubles; the series sums, the sides of a
// relation compared by a search and every quantity are held as 32-bit floats, so
// results match the figures the program has always shown. A floating-point fault
// is detected by its result: a relation side the search cannot compare (not a
// number) or a solved quantity that is not a finite number gives outcome 2. No
// trap is enabled and no floating-point state is changed. An overflow at a
// bracket end only says the end is far beyond the target, so the search goes on.
#include "projections/solver.h"

#include "toolkit/toolkit.h"
#include "support/messages.h"
#include "support/resources.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// The relation's quantities; the unknown is written through its pointer during a
// search.
struct Relation {
    float *start, *periodic, *rate, *periods, *end;
    float end_inflation, payment_growth;
};

// The number of whole periods is a 16-bit count: a term must lie in [0, 32768).
bool term_usable(float periods) {
    return periods >= 0.0f && periods < 32768.0f;
}

double power(float x, float y) {
    return std::pow(1.0 + (double)x, (double)y);
}

float f32(double v) {
    return (float)v;
}

// A search compares two sides; when their difference is not a number there is
// nothing to compare and the solve has faulted.
bool incomparable(float a, float b) {
    return std::isnan(a - b);
}

bool all_finite(const Relation &r) {
    return std::isfinite(*r.start) && std::isfinite(*r.periodic) && std::isfinite(*r.rate) &&
           std::isfinite(*r.periods) && std::isfinite(*r.end);
}

// Given quantities the relation cannot use: a term outside the 16-bit count, a
// rate or growth below -100 % per period (a negative base to the power).
bool inputs_usable(const Relation &r) {
    if (!proj_is_blank(*r.periods) && !term_usable(*r.periods)) return false;
    if (!proj_is_blank(*r.rate) && *r.rate < -1.0f) return false;
    return !(r.end_inflation < -1.0f) && !(r.payment_growth < -1.0f);
}

// ---- Savings: (1 + C)^D A + FV = (1 + a)^D E ----------------------------------

void savings_sides(const Relation &r, float *value, float *target) {
    const float fv = proj_future_value(*r.periodic, *r.rate, *r.periods, r.payment_growth);
    *value = f32(power(*r.rate, *r.periods) * *r.start + fv);
    *target = f32(power(r.end_inflation, *r.periods) * *r.end);
}

int16_t bisect(const Relation &r, float *x, float high) {
    float value, target;
    *x = high;
    savings_sides(r, &value, &target);
    if (incomparable(value, target)) return PROJ_FAULT;
    if (target > value) return PROJ_ABOVE;
    *x = 0.0f;
    savings_sides(r, &value, &target);
    if (incomparable(value, target)) return PROJ_FAULT;
    if (target < value) return PROJ_BELOW;
    float low = 0.0f;
    *x = (low + high) / 2.0f;
    for (int i = 0; i < 30; i++) {
        savings_sides(r, &value, &target);
        if (incomparable(value, target)) return PROJ_FAULT;
        if (std::fabs(value - target) < 1.0f) break;
        if (value < target)
            low = *x;
        else
            high = *x;
        *x = (low + high) / 2.0f;
    }
    return PROJ_SOLVED;
}

// ---- Annuity: A = E (1 + a)^D / (1 + C)^D + PV ---------------------------------

float annuity_required(const Relation &r) {
    const float pv = proj_present_value(*r.periodic, *r.rate, *r.periods, r.payment_growth);
    return f32(*r.end * power(r.end_inflation, *r.periods) / power(*r.rate, *r.periods) + pv);
}

// x1 is the end where the required balance is largest.
int16_t false_position(const Relation &r, float *x, float x1, float x2) {
    const float target = *r.start;
    *x = x1;
    float r1 = annuity_required(r);
    if (incomparable(r1, target)) return PROJ_FAULT;
    if (target > r1) return PROJ_ABOVE;
    *x = x2;
    float r2 = annuity_required(r);
    if (incomparable(r2, target)) return PROJ_FAULT;
    if (target < r2) return PROJ_BELOW;
    *x = (x1 + x2) / 2.0f;
    for (int i = 0; i < 30; i++) {
        const float req = annuity_required(r);
        if (incomparable(req, target)) return PROJ_FAULT;
        if (std::fabs(req - target) < 1.0f) break;
        if (target > req) {
            x2 = *x;
            r2 = req;
        } else {
            x1 = *x;
            r1 = req;
        }
        if (r1 == r2) break;
        *x = f32(x2 + (double)(x1 - x2) * (target - r2) / (r1 - r2));
    }
    return PROJ_SOLVED;
}

int16_t finish(const Relation &r, int16_t outcome) {
    if (outcome == PROJ_SOLVED && !all_finite(r)) return PROJ_FAULT;
    return outcome;
}

const char *text(int id) {
    const char *t = res_string(id);
    if (!t) fatal_message(MSG_RESOURCE_ERROR);
    return t;
}

} // namespace

float proj_future_value(float payment, float rate, float periods, float growth) {
    if (!term_usable(periods)) return std::numeric_limits<float>::quiet_NaN();
    const int n = (int)periods;
    float sum = 0.0f, p = payment;
    for (int i = 0; i < n; i++) {
        sum = f32(((double)sum + p) * (1.0 + rate));
        p = f32((double)p * (1.0 + growth));
    }
    return f32(sum + (double)p * (periods - (float)n));
}

float proj_present_value(float payment, float rate, float periods, float growth) {
    if (!term_usable(periods)) return std::numeric_limits<float>::quiet_NaN();
    const int n = (int)periods;
    float sum = 0.0f, d = 1.0f, p = payment;
    for (int i = 0; i < n; i++) {
        sum = f32(sum + (double)p / d);
        d = f32((double)d * (1.0 + rate));
        p = f32((double)p * (1.0 + growth));
    }
    return f32(sum + (double)p / d * (periods - (float)n));
}

int16_t proj_solve_savings(float *start, float *periodic, float *rate, float *periods, float *end,
                           float end_inflation, float payment_growth) {
    const Relation r = {start, periodic, rate, periods, end, end_inflation, payment_growth};
    if (!inputs_usable(r)) return PROJ_FAULT;
    if (proj_is_blank(*start)) {
        const float fv = proj_future_value(*periodic, *rate, *periods, payment_growth);
        *start = f32((power(end_inflation, *periods) * *end - fv) / power(*rate, *periods));
        return finish(r, PROJ_SOLVED);
    }
    if (proj_is_blank(*periods)) return finish(r, bisect(r, periods, 100.0f));
    if (proj_is_blank(*rate)) return finish(r, bisect(r, rate, 1.0f));
    if (proj_is_blank(*periodic)) return finish(r, bisect(r, periodic, 100000.0f));
    const float fv = proj_future_value(*periodic, *rate, *periods, payment_growth);
    *end = f32((power(*rate, *periods) * *start + fv) / power(end_inflation, *periods));
    return finish(r, PROJ_SOLVED);
}

int16_t proj_solve_annuity(float *start, float *periodic, float *rate, float *periods, float *end,
                           float end_inflation, float payment_growth) {
    const Relation r = {start, periodic, rate, periods, end, end_inflation, payment_growth};
    if (!inputs_usable(r)) return PROJ_FAULT;
    if (proj_is_blank(*end)) {
        const float pv = proj_present_value(*periodic, *rate, *periods, payment_growth);
        *end = f32(((double)*start - pv) * power(*rate, *periods) / power(end_inflation, *periods));
        return finish(r, PROJ_SOLVED);
    }
    if (proj_is_blank(*periods)) return finish(r, false_position(r, periods, 100.0f, 0.0f));
    if (proj_is_blank(*rate)) return finish(r, false_position(r, rate, 0.0f, 1.0f));
    if (proj_is_blank(*periodic)) return finish(r, false_position(r, periodic, 1000000.0f, 0.0f));
    *start = annuity_required(r);
    return finish(r, PROJ_SOLVED);
}

int16_t proj_solve_fund(ProjectionRecord *rec) {
    const float load = rec->load, expense = rec->expense_rate;
    float start = rec->start_balance, periodic = rec->periodic_amount;
    float rate = rec->rate, periods = rec->periods, end = rec->end_balance;
    rec->total_load_expenses = proj_blank();
    // The gross-up divides by 1 - load: a load of 100 % or more has no meaning.
    if (!(load < 1.0f)) return PROJ_FAULT;
    const double net = 1.0 - load;
    if (!proj_is_blank(start)) start = f32(start * net);
    if (!proj_is_blank(periodic)) periodic = f32(periodic * net);

    int16_t outcome = proj_solve_savings(&start, &periodic, &rate, &periods, &end, 0.0f, 0.0f);
    float gross_start = 0, gross_periodic = 0, total = 0;
    if (outcome == PROJ_SOLVED) {
        gross_start = f32(start / net);
        gross_periodic = f32(periodic / net);
        total = f32(load * ((double)gross_periodic * periods + gross_start));
        // Expenses: a share of the balance at the end of every period. Payments are
        // made at the start of a period, so the first period's balance holds the
        // first payment too, as the year-by-year table's balance does.
        float balance = f32(((double)periodic + start) * (1.0 + rate));
        float expenses = f32((double)expense * balance);
        const int n = (int)(periods + 0.5f);
        for (int i = 1; i < n; i++) {
            balance = f32(((double)periodic + balance) * (1.0 + rate));
            expenses = f32(expenses + (double)expense * balance);
        }
        total = f32((double)total + expenses);
        if (!std::isfinite(gross_start) || !std::isfinite(gross_periodic) || !std::isfinite(total))
            outcome = PROJ_FAULT;
    }
    rec->rate = rate;
    rec->periods = periods;
    rec->end_balance = end;
    if (outcome != PROJ_SOLVED) {
        rec->start_balance = start;
        rec->periodic_amount = periodic;
        return outcome;
    }
    rec->start_balance = gross_start;
    rec->periodic_amount = gross_periodic;
    rec->total_load_expenses = total;
    return PROJ_SOLVED;
}

int16_t proj_solve_record(ProjectionRecord *rec) {
    if (rec->kind == PROJ_FUND) return proj_solve_fund(rec);
    if (rec->kind != PROJ_SAVINGS && rec->kind != PROJ_ANNUITY) return PROJ_FAULT;
    float start = rec->start_balance, periodic = rec->periodic_amount;
    float rate = rec->rate, periods = rec->periods, end = rec->end_balance;
    const float end_inflation = rec->deflate_end_balance ? rec->inflation : 0.0f;
    const float growth = rec->grow_with_inflation ? rec->inflation : 0.0f;
    const int16_t outcome =
        rec->kind == PROJ_SAVINGS
            ? proj_solve_savings(&start, &periodic, &rate, &periods, &end, end_inflation, growth)
            : proj_solve_annuity(&start, &periodic, &rate, &periods, &end, end_inflation, growth);
    rec->start_balance = start;
    rec->periodic_amount = periodic;
    rec->rate = rate;
    rec->periods = periods;
    rec->end_balance = end;
    return outcome;
}

char *proj_failure_text(const ProjectionRecord *rec, int outcome, char *buf, size_t size) {
    char detail[160];
    const int which = rec->solve_for;
    if (outcome == PROJ_FAULT || outcome == PROJ_SOLVED || which < 0 || which > 3) {
        snprintf(detail, sizeof detail, "%s", text(562));
    } else {
        int sign = outcome;
        // The annuity's rate bracket runs from the high requirement down.
        if (rec->kind == PROJ_ANNUITY && which == PROJ_Q_RATE) sign = -sign;
        const char *word = text(sign > 0 ? 572 : 574);
        switch (which) {
        case PROJ_Q_START:
            snprintf(detail, sizeof detail, text(564), word, (double)rec->start_balance);
            break;
        case PROJ_Q_PERIODIC:
            snprintf(detail, sizeof detail, text(566), word, (double)rec->periodic_amount);
            break;
        case PROJ_Q_RATE:
            snprintf(detail, sizeof detail, text(568), word, (double)rec->rate * 100.0);
            break;
        default:
            snprintf(detail, sizeof detail, text(570), word, (double)rec->periods);
            break;
        }
    }
    snprintf(buf, size, text(560), detail);
    return buf;
}

void proj_report_failure(const ProjectionRecord *rec, int outcome) {
    char message[256];
    tk_error_box("%s", proj_failure_text(rec, outcome, message, sizeof message));
}
