// solver: the projection solver. Of the five quantities of a savings, annuity or
// fund projection (start balance A, periodic amount B, rate per period C, number
// of periods D, end balance E) four are given and the fifth is computed: three in
// closed form, the others by a bounded search with fixed brackets and a tolerance
// of one currency unit.
//
// The solvers take the quantities by pointer (the solved one is written back; the
// blank one, PROJ_BLANK, is the unknown) and the two growth rates by value, and
// return an outcome:
//   0  solved; the unknown holds the result
//   1  the unknown would have to exceed the bracket end left in it
//  -1  the unknown would have to lie below the bracket end left in it
//   2  a floating-point fault (a result that is not a finite number), or a given
//      quantity the relation cannot use: a term below 0 or from 32768 up, a rate
//      or growth rate below -100 % per period, a fund load of 100 % or more.
//   3  no value of the unknown meets the relation: nothing is invested or drawn
//      (start and payment 0, an ending balance other than 0, rate or term
//      unknown), or the value found, put back into the relation, leaves its sides
//      further apart than one currency unit (or than the rounding of the float
//      sums where they cannot resolve one unit): for example an ending balance
//      that a savings plan steps over between two whole periods.
// The searches narrow the bracket (Illinois false position, with halvings where it
// stalls) until the sides are within half a unit or the unknown cannot move by a
// smaller float step; a term is the smallest that reaches the target.
// The solvers keep no state and change no floating-point environment.
#pragma once

#include "projections/projrec.h"

#include <cstddef>
#include <cstdint>

enum {
    PROJ_SOLVED = 0,
    PROJ_ABOVE = 1,
    PROJ_BELOW = -1,
    PROJ_FAULT = 2,
    PROJ_UNSOLVED = 3,
};

// Series of payments made at the start of each period, each growth larger than
// the last; a last partial period adds its payment times the fraction, at face
// value. Results and running sums are 32-bit floats. A term that is negative or
// does not fit a 16-bit count gives a NaN.
float proj_future_value(float payment, float rate, float periods, float growth);
float proj_present_value(float payment, float rate, float periods, float growth);

// (1 + C)^D A + FV(B, C, D, g) = (1 + a)^D E. The first blank of A, D, C, B is
// solved (D in [0, 100], C in [0, 1], B in [0, 100000]); otherwise E.
int16_t proj_solve_savings(float *start, float *periodic, float *rate, float *periods, float *end,
                           float end_inflation, float payment_growth);

// A = E (1 + a)^D / (1 + C)^D + PV(B, C, D, g). The first blank of E, D, C, B is
// solved (D in [0, 100], C in [0, 1], B in [0, 1000000]); otherwise A.
int16_t proj_solve_annuity(float *start, float *periodic, float *rate, float *periods, float *end,
                           float end_inflation, float payment_growth);

// Fund projection in place: the savings relation on the amounts net of the load,
// without inflation; on success the amounts are grossed up again and
// total_load_expenses holds the load and the expenses over the term. On failure
// the record holds the net amounts (the bracket end in the unknown) and a blank
// total; the caller reports the outcome with proj_report_failure.
int16_t proj_solve_fund(ProjectionRecord *rec);

// Solves a record of any kind as the projection window does: savings and annuity
// with the end inflation and payment growth taken from the two flags.
int16_t proj_solve_record(ProjectionRecord *rec);

// The failure message for a nonzero outcome ("Cannot perform calculation:  ..."),
// formatted into buf. Returns buf.
char *proj_failure_text(const ProjectionRecord *rec, int outcome, char *buf, size_t size);

// Shows the failure message in the toolkit's error box.
void proj_report_failure(const ProjectionRecord *rec, int outcome);
