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
//
// Whatever solved it, closed form or search, a solved quantity is put back into
// the relation before it is reported solved (outcome 3 when it does not meet it).
#include "projections/solver.h"

#include "toolkit/toolkit.h"
#include "support/messages.h"
#include "support/resources.h"
#include "support/textfill.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// The relation's quantities; the unknown is written through its pointer during a
// search.
struct Relation {
    float *start, *periodic, *rate, *periods, *end;
    float end_inflation, payment_growth;
    bool annuity;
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

// ---- The two relations ------------------------------------------------------------
//
// A probe evaluates the relation with the unknown at its current value and gives
// the gap between what the plan yields and its target, in the money of the
// ending balance, where the year-by-year table shows it: savings (1 + C)^D A + FV
// against (1 + a)^D E, each side a 32-bit float; annuity the ending balance that
// is left of A after the income, PV carried to the end, against E. scale is the
// size of the terms the gap is made of, from which the rounding of the float
// sums is bounded.

struct Probe {
    double gap = 0, scale = 0;
    int periods = 0;
};

bool probe(const Relation &r, Probe *p) {
    double gap, scale;
    if (r.annuity) {
        // The ending balance the starting balance leaves, against the one wanted:
        // E - (A - PV) (1 + C)^D / (1 + a)^D, positive where the plan requires
        // more than A. Carrying A - PV to the end, rather than bringing E back to
        // today, keeps a wanted ending balance from vanishing beside A in a float.
        const float pv = proj_present_value(*r.periodic, *r.rate, *r.periods, r.payment_growth);
        const double to_end = power(*r.rate, *r.periods) / power(r.end_inflation, *r.periods);
        const double left = (double)*r.start - pv;
        gap = left == 0 ? (double)*r.end : *r.end - left * to_end;
        scale = std::fabs(*r.end) + (std::fabs(*r.start) + std::fabs(pv)) * to_end;
    } else {
        const float fv = proj_future_value(*r.periodic, *r.rate, *r.periods, r.payment_growth);
        const double grown = power(*r.rate, *r.periods) * *r.start;
        const float value = f32(grown + fv);
        const float target = f32(power(r.end_inflation, *r.periods) * *r.end);
        if (incomparable(value, target)) return false;
        gap = (double)value - target;
        scale = std::fabs(grown) + std::fabs(fv) + std::fabs(target);
    }
    if (std::isnan(gap)) return false;
    p->gap = gap;
    p->scale = scale;
    p->periods = term_usable(*r.periods) ? (int)*r.periods : 0;
    return true;
}

// A search stops once the sides are within half a unit, so that a table's last
// row and the ending balance it works towards round to the same figure.
const double CLOSE = 0.5;

// How far apart the sides of a solved relation may be: one currency unit, or,
// where the float sums cannot resolve one unit (large balances, long terms), the
// rounding they can accumulate, half a unit in the last place of the terms per
// period summed.
double tolerance(const Probe &p) {
    if (!std::isfinite(p.scale)) return 1.0;
    return std::fmax(1.0, std::ldexp(p.scale, -24) * (p.periods + 2));
}

bool opposite(double a, double b) {
    return (a < 0) != (b < 0);
}

// The float halfway between a and b (either order).
float midpoint(float a, float b) {
    return f32(a + ((double)b - a) / 2.0);
}

// Narrows the bracket [a, b], over which the gap changes sign (ga and gb, at the
// ends, have opposite signs), until the gap is within CLOSE or the ends are
// neighbouring floats. Illinois false position: when the same end is kept twice
// running, its gap counts half in the interpolation, so neither end stays fixed;
// and every three steps that do not halve the bracket are followed by a halving,
// so the search ends however the float sums round. At neighbouring ends the one
// with the smaller gap is taken, or with prefer_b the end b (whose gap has the
// sign the search is after). Leaves the result in *x; false on a fault.
bool narrow(const Relation &r, float *x, float a, double ga, float b, double gb, bool prefer_b) {
    double true_a = ga, true_b = gb; // ga and gb are weighted by the Illinois rule
    int kept = 0, steps_since_check = 0;
    double width_at_check = std::fabs((double)b - a);
    bool halve = false;
    for (int step = 0; step < 400; step++) {
        float c = midpoint(a, b);
        if (!halve) {
            const double t = ((double)a * gb - (double)b * ga) / (gb - ga);
            const float ft = f32(t);
            if (std::isfinite(t) && (ft - a) * (double)(ft - b) < 0) c = ft;
        }
        halve = false;
        if (c == a || c == b) break; // neighbouring floats
        *x = c;
        Probe p;
        if (!probe(r, &p)) return false;
        if (std::fabs(p.gap) < CLOSE) return true;
        if (opposite(p.gap, true_a)) {
            b = c;
            gb = true_b = p.gap;
            if (kept == -1) ga /= 2;
            kept = -1;
        } else {
            a = c;
            ga = true_a = p.gap;
            if (kept == 1) gb /= 2;
            kept = 1;
        }
        if (++steps_since_check == 3) {
            const double width = std::fabs((double)b - a);
            halve = width > width_at_check / 2;
            width_at_check = width;
            steps_since_check = 0;
        }
    }
    *x = prefer_b || std::fabs(true_b) <= std::fabs(true_a) ? b : a;
    return true;
}

// A search for the unknown x between the bracket ends first and second. The
// outcome when the gap has one sign over the whole bracket: above (x left at
// first) when the gap at first is negative, else below (x left at second).
int16_t search(const Relation &r, float *x, float first, float second) {
    Probe p1, p2;
    *x = first;
    if (!probe(r, &p1)) return PROJ_FAULT;
    if (std::fabs(p1.gap) < CLOSE) return PROJ_SOLVED;
    *x = second;
    if (!probe(r, &p2)) return PROJ_FAULT;
    if (std::fabs(p2.gap) < CLOSE) return PROJ_SOLVED;
    if (!opposite(p1.gap, p2.gap)) {
        *x = p1.gap < 0 ? first : second;
        return p1.gap < 0 ? PROJ_ABOVE : PROJ_BELOW;
    }
    return narrow(r, x, first, p1.gap, second, p2.gap, false) ? PROJ_SOLVED : PROJ_FAULT;
}

// The term: the smallest term, up to 100 periods, that meets the target. Within a
// period the sides need not move together (an ending balance in today's money
// grows all through it while a savings balance grows in steps at whole periods),
// so the gap may cross zero more than once, and a crossing at a step may pass
// the target by more than a unit. The whole periods are walked in order; each
// change of sign is narrowed within its period, and the first crossing that
// meets the target is the answer. Where the sides cross only in a step, the whole
// term before it is the answer if rounding alone left it short. (Two crossings
// inside one period, with the whole terms on either side on the same side of the
// target, are not looked for.)
int16_t search_term(const Relation &r) {
    float *x = r.periods;
    Probe at_end, at_zero;
    *x = 100.0f;
    if (!probe(r, &at_end)) return PROJ_FAULT;
    *x = 0.0f;
    if (!probe(r, &at_zero)) return PROJ_FAULT;
    if (std::fabs(at_zero.gap) < CLOSE) return PROJ_SOLVED;
    double before = at_zero.gap;
    bool before_meets = false; // the whole term before met the target within the tolerance
    bool crossed = false;
    for (int n = 1; n <= 100; n++) {
        *x = (float)n;
        Probe p;
        if (!probe(r, &p)) return PROJ_FAULT;
        if (std::fabs(p.gap) < CLOSE) return PROJ_SOLVED;
        if (opposite(p.gap, before)) {
            crossed = true;
            if (!narrow(r, x, (float)(n - 1), before, (float)n, p.gap, true)) return PROJ_FAULT;
            Probe found;
            if (!probe(r, &found)) return PROJ_FAULT;
            if (std::fabs(found.gap) <= tolerance(found)) return PROJ_SOLVED;
            *x = (float)(n - 1);
            if (before_meets) return PROJ_SOLVED;
        }
        before = p.gap;
        before_meets = std::fabs(p.gap) <= tolerance(p);
    }
    *x = 100.0f;
    if (before_meets) return PROJ_SOLVED; // short by rounding alone
    // Crossings that all step past the target: no term meets it.
    if (crossed) return PROJ_UNSOLVED;
    *x = at_end.gap < 0 ? 100.0f : 0.0f;
    return at_end.gap < 0 ? PROJ_ABOVE : PROJ_BELOW;
}

// Every solved quantity is put back into the relation: a result whose sides are
// further apart than the tolerance is no solution, whatever found it.
int16_t finish(const Relation &r, int16_t outcome) {
    if (outcome != PROJ_SOLVED) return outcome;
    if (!all_finite(r)) return PROJ_FAULT;
    Probe p;
    if (!probe(r, &p)) return PROJ_FAULT;
    return std::isfinite(p.gap) && std::fabs(p.gap) <= tolerance(p) ? PROJ_SOLVED : PROJ_UNSOLVED;
}

// With no starting balance and no payments there is nothing to grow or draw: no
// rate and no term gives an ending balance other than 0.
bool nothing_in_it(const Relation &r) {
    return *r.start == 0.0f && *r.periodic == 0.0f && !proj_is_blank(*r.end) && *r.end != 0.0f &&
           (proj_is_blank(*r.rate) || proj_is_blank(*r.periods));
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
    const Relation r = {start, periodic, rate, periods, end, end_inflation, payment_growth, false};
    if (!inputs_usable(r)) return PROJ_FAULT;
    if (nothing_in_it(r)) return PROJ_UNSOLVED;
    if (proj_is_blank(*start)) {
        const float fv = proj_future_value(*periodic, *rate, *periods, payment_growth);
        *start = f32((power(end_inflation, *periods) * *end - fv) / power(*rate, *periods));
        return finish(r, PROJ_SOLVED);
    }
    if (proj_is_blank(*periods)) return finish(r, search_term(r));
    if (proj_is_blank(*rate)) return finish(r, search(r, rate, 1.0f, 0.0f));
    if (proj_is_blank(*periodic)) return finish(r, search(r, periodic, 100000.0f, 0.0f));
    const float fv = proj_future_value(*periodic, *rate, *periods, payment_growth);
    *end = f32((power(*rate, *periods) * *start + fv) / power(end_inflation, *periods));
    return finish(r, PROJ_SOLVED);
}

int16_t proj_solve_annuity(float *start, float *periodic, float *rate, float *periods, float *end,
                           float end_inflation, float payment_growth) {
    const Relation r = {start, periodic, rate, periods, end, end_inflation, payment_growth, true};
    if (!inputs_usable(r)) return PROJ_FAULT;
    if (nothing_in_it(r)) return PROJ_UNSOLVED;
    if (proj_is_blank(*end)) {
        const float pv = proj_present_value(*periodic, *rate, *periods, payment_growth);
        *end = f32(((double)*start - pv) * power(*rate, *periods) / power(end_inflation, *periods));
        return finish(r, PROJ_SOLVED);
    }
    if (proj_is_blank(*periods)) return finish(r, search_term(r));
    if (proj_is_blank(*rate)) return finish(r, search(r, rate, 0.0f, 1.0f));
    if (proj_is_blank(*periodic)) return finish(r, search(r, periodic, 1000000.0f, 0.0f));
    const float pv = proj_present_value(*periodic, *rate, *periods, payment_growth);
    *start = f32(*end * power(end_inflation, *periods) / power(*rate, *periods) + pv);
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
    if ((outcome != PROJ_ABOVE && outcome != PROJ_BELOW) || which < 0 || which > 3) {
        snprintf(detail, sizeof detail, "%s", res_string_required(562));
    } else {
        int sign = outcome;
        // The annuity's rate bracket runs from the high requirement down.
        if (rec->kind == PROJ_ANNUITY && which == PROJ_Q_RATE) sign = -sign;
        const char *word = res_string_required(sign > 0 ? 572 : 574);
        switch (which) {
        case PROJ_Q_START:
            text_fill(detail, sizeof detail, res_string_required(564), word,
                      (double)rec->start_balance);
            break;
        case PROJ_Q_PERIODIC:
            text_fill(detail, sizeof detail, res_string_required(566), word,
                      (double)rec->periodic_amount);
            break;
        case PROJ_Q_RATE:
            // The rate searched is a rate per period: for months, say so.
            text_fill(detail, sizeof detail, res_string_required(rec->monthly ? 576 : 568), word,
                      (double)rec->rate * 100.0);
            break;
        default:
            text_fill(detail, sizeof detail, res_string_required(570), word, (double)rec->periods);
            break;
        }
    }
    text_fill(buf, size, res_string_required(560), detail);
    return buf;
}

void proj_report_failure(const ProjectionRecord *rec, int outcome) {
    char message[256];
    tk_error_box("%s", proj_failure_text(rec, outcome, message, sizeof message));
}
