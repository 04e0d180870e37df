// projtable: the year-by-year (or month-by-month) table of a solved projection,
// as the string list that Print and Copy of a projection window hand on, and the
// step rule that thins out long terms for the table and the projection graph.
#pragma once

#include "projections/projrec.h"
#include "support/strlist.h"

// The header block's label texts as the window shows them (with the "*" of the
// solved quantity). nullptr means the window has no such control and the line is
// left out: a fund projection has no inflation lines, the others no fund lines.
struct ProjLabels {
    const char *quantity[5];  // labels of the five quantities, PROJ_Q_* order
    const char *inflation[3]; // inflation rate, grow with inflation, deflate end balance
    const char *fund[3];      // load, expenses, total load and expenses
};

// The step rule for a term of n whole periods: the table shows every step-th
// period up to min(max, n), and periods 1 and the last; the graph every step-th
// point up to max. Below 10 periods max = n and step = 1; otherwise max is the
// top of the nice range of 0..n in at most 10 intervals, and step = max / intervals.
void proj_step_rule(int n, int *max, int *step);

// The recurrences of the table and the graph: fn gets period i = 0 .. last in
// order with its three values (savings and annuity: the balance, the balance in
// today's money and the amount invested or drawn in period i; fund: the balance
// with the load, without it, and the load and expenses to date). The walk
// stops early, returning false, when fn returns false.
typedef bool (*ProjPeriodFn)(int i, double a, double b, double c, void *ctx);
bool proj_walk(const ProjectionRecord *rec, int last, ProjPeriodFn fn, void *ctx);

// The table of a solved record: header block, three column header lines and
// the rows by the step rule. nullptr when memory is short or the term is not a
// usable count.
StrList *proj_table(const ProjectionRecord *rec, const ProjLabels *labels);

// The same table with a row for every period; a monthly table has the year
// each month falls in as its first column.
StrList *proj_table_every_period(const ProjectionRecord *rec, const ProjLabels *labels);
