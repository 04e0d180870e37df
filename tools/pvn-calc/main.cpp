// pvn-calc: solves a savings, annuity or fund projection from the command line
// and prints the year-by-year table exactly as the projection window prints it.
//
// Four of the five quantities are given (as options, from a projection file, or
// both: options override the file) and the fifth is solved; with all five given,
// the one named by --solve, or the one the file was last solved for, is solved
// again. Rates, inflation and expenses are percent per year, as in the window;
// the load is a percentage of each amount invested. Options the projection's kind
// has no use for (inflation settings for a fund projection, load and expenses for
// the others) are usage errors. --every-period prints a row for every period, as
// the projection window's table window shows it.
//
// Exit status: 0 solved, 1 the calculation failed (the program's message on
// stderr), 2 the command line is wrong or four quantities are not given, 3 a
// projection file could not be read or written.
#include "projections/projrecfile.h"
#include "projections/projtable.h"
#include "projections/solver.h"
#include "support/messages.h"
#include "support/resources.h"
#include "tools/pvn-calc/labels.h"
#include "support/textfill.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace {

enum { EXIT_SOLVE = 1, EXIT_USAGE = 2, EXIT_FILE = 3 };

const char *const QUANTITY_NAMES[5] = {"start", "payment", "rate", "periods", "end"};

// The window's view of a record: values as displayed (percent per year).
struct Display {
    std::optional<double> q[5];
    double inflation = 0, load = 0, expenses = 0, total = 0;
};

double divisor(const ProjectionRecord *rec) {
    return rec->monthly ? 1200.0 : 100.0;
}

std::optional<double> shown(float v, double multiplier) {
    if (proj_is_blank(v)) return std::nullopt;
    return (double)v * multiplier;
}

double shown_or_zero(float v, double multiplier) {
    return proj_is_blank(v) ? 0.0 : (double)v * multiplier;
}

Display to_display(const ProjectionRecord *rec) {
    const double div = divisor(rec);
    Display d;
    d.q[0] = shown(rec->start_balance, 1);
    d.q[1] = shown(rec->periodic_amount, 1);
    d.q[2] = shown(rec->rate, div);
    d.q[3] = shown(rec->periods, 1);
    d.q[4] = shown(rec->end_balance, 1);
    d.inflation = shown_or_zero(rec->inflation, div);
    d.load = shown_or_zero(rec->load, 100);
    d.expenses = shown_or_zero(rec->expense_rate, div);
    d.total = shown_or_zero(rec->total_load_expenses, 1);
    return d;
}

// Reads the display into the record as the window does; true when solvable.
bool from_display(const Display &d, ProjectionRecord *rec) {
    const double div = divisor(rec);
    const double multiplier[5] = {1, 1, div, 1, 1};
    rec->inflation = (float)(d.inflation / div);
    rec->load = (float)(d.load / 100);
    rec->expense_rate = (float)(d.expenses / div);
    rec->total_load_expenses = (float)d.total;
    int filled = 0, blank = rec->solve_for;
    for (int i = 0; i < 5; i++) {
        if (d.q[i]) {
            proj_set_quantity(rec, i, (float)(*d.q[i] / multiplier[i]));
            filled++;
        } else {
            proj_set_quantity(rec, i, proj_blank());
            blank = i;
        }
    }
    if (filled == 4) {
        rec->solve_for = (int16_t)blank;
        return true;
    }
    if (filled == 5 && rec->solve_for >= 0 && rec->solve_for <= 4) {
        proj_set_quantity(rec, rec->solve_for, proj_blank());
        return true;
    }
    rec->solve_for = -1;
    return false;
}

int file_error(int status, const std::string &path) {
    if (status == PROJ_FILE_INVALID) {
        fprintf(stderr, "pvn-calc: %s\n", res_string(590));
    } else {
        char text[512];
        text_fill(text, sizeof text, message_text(status), path.c_str());
        fprintf(stderr, "pvn-calc: %s\n", text);
    }
    return EXIT_FILE;
}

int kind_of(const std::string &name) {
    if (name == "annuity") return PROJ_ANNUITY;
    if (name == "fund") return PROJ_FUND;
    return PROJ_SAVINGS;
}

} // namespace

int main(int argc, char **argv) {
    CLI::App app{"Solves a savings, annuity or fund projection: give four of --start, "
                 "--payment, --rate, --periods and --end, and the fifth is computed."};
    std::string kind_name, open_path, save_path, solve_name;
    double values[5] = {};
    double inflation = 0, load = 0, expenses = 0;
    bool value_only = false, no_table = false, every_period = false;

    app.add_option("-k,--kind", kind_name, "Projection kind (default savings)")
        ->check(CLI::IsMember({"savings", "annuity", "fund"}));
    app.add_option("-s,--start", values[0], "Starting balance or initial investment");
    app.add_option("-p,--payment", values[1], "Investment or income per period");
    app.add_option("-r,--rate", values[2], "Rate of return, percent per year");
    app.add_option("-n,--periods", values[3], "Number of periods (years or months)");
    app.add_option("-e,--end", values[4], "Ending balance");
    bool monthly = false, annual = false, grow = false, no_grow = false;
    bool deflate = false, no_deflate = false;
    auto *monthly_flag = app.add_flag("-m,--monthly", monthly, "Periods are months");
    app.add_flag("-a,--annual", annual, "Periods are years")->excludes(monthly_flag);
    app.add_option("-i,--inflation", inflation, "Inflation, percent per year");
    auto *grow_flag = app.add_flag("--grow", grow, "The periodic amount grows with inflation");
    app.add_flag("--no-grow", no_grow, "The periodic amount stays fixed")->excludes(grow_flag);
    auto *deflate_flag =
        app.add_flag("--deflate", deflate, "The ending balance is in today's money");
    app.add_flag("--no-deflate", no_deflate, "The ending balance is not deflated")
        ->excludes(deflate_flag);
    app.add_option("--load", load, "Fund sales load, percent");
    app.add_option("--expenses", expenses, "Fund expenses, percent per year");
    app.add_option("--solve", solve_name, "Quantity to solve for (clears its value)")
        ->check(CLI::IsMember({"start", "payment", "rate", "periods", "end"}));
    app.add_option("-o,--open", open_path, "Read the projection from this file");
    app.add_option("-w,--save", save_path, "Write the solved projection to this file");
    app.add_flag("--value", value_only, "Print only the solved value (rates in percent per year)");
    app.add_flag("--no-table", no_table, "Print nothing but errors");
    app.add_flag("--every-period", every_period,
                 "Print a row for every period (every month of a monthly projection)");
    app.footer("Exit status: 0 solved, 1 calculation failed, 2 usage, 3 file error.");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : EXIT_USAGE;
    }

    ProjectionRecord rec;
    if (!open_path.empty()) {
        const int status = proj_file_read(open_path.c_str(), &rec);
        if (status != PROJ_FILE_OK) return file_error(status, open_path);
        if (!kind_name.empty() && kind_of(kind_name) != rec.kind) {
            fprintf(stderr, "pvn-calc: --kind %s does not match the file\n", kind_name.c_str());
            return EXIT_USAGE;
        }
    } else {
        proj_record_init(&rec, kind_of(kind_name));
    }

    // Options the kind has no use for are refused rather than dropped.
    const char *const inflation_options[] = {"--inflation", "--grow", "--no-grow", "--deflate",
                                             "--no-deflate"};
    const char *const fund_options[] = {"--load", "--expenses"};
    for (const char *name : inflation_options) {
        if (rec.kind == PROJ_FUND && app.count(name)) {
            fprintf(stderr, "pvn-calc: %s does not apply to a fund projection\n", name);
            return EXIT_USAGE;
        }
    }
    for (const char *name : fund_options) {
        if (rec.kind != PROJ_FUND && app.count(name)) {
            fprintf(stderr, "pvn-calc: %s applies only to a fund projection\n", name);
            return EXIT_USAGE;
        }
    }

    Display d = to_display(&rec);
    if (monthly) rec.monthly = 1;
    if (annual) rec.monthly = 0;
    if (rec.monthly != 0) rec.monthly = 1;
    const char *const names[5] = {"--start", "--payment", "--rate", "--periods", "--end"};
    for (int i = 0; i < 5; i++)
        if (app.count(names[i])) d.q[i] = values[i];
    if (app.count("--inflation")) d.inflation = inflation;
    if (app.count("--load")) d.load = load;
    if (app.count("--expenses")) d.expenses = expenses;
    if (grow) rec.grow_with_inflation = 1;
    if (no_grow) rec.grow_with_inflation = 0;
    if (deflate) rec.deflate_end_balance = 1;
    if (no_deflate) rec.deflate_end_balance = 0;
    if (rec.kind == PROJ_FUND) { // a fund projection has no inflation settings
        d.inflation = 0;
        rec.grow_with_inflation = rec.deflate_end_balance = 0;
    } else {
        d.load = d.expenses = d.total = 0;
    }
    if (rec.solve_for < -1 || rec.solve_for > 4) rec.solve_for = -1;
    for (int i = 0; i < 5; i++) {
        if (solve_name == QUANTITY_NAMES[i]) {
            rec.solve_for = (int16_t)i;
            d.q[i].reset();
        }
    }
    if (!from_display(d, &rec)) {
        fprintf(stderr, "pvn-calc: %s --start, --payment, --rate, --periods, --end\n",
                res_string(592));
        return EXIT_USAGE;
    }

    const int16_t outcome = proj_solve_record(&rec);
    if (outcome != PROJ_SOLVED) {
        char text[256];
        fprintf(stderr, "pvn-calc: %s\n", proj_failure_text(&rec, outcome, text, sizeof text));
        return EXIT_SOLVE;
    }

    if (!save_path.empty()) {
        const int status = proj_file_write(save_path.c_str(), &rec);
        if (status != PROJ_FILE_OK) return file_error(status, save_path);
    }

    if (value_only) {
        const double multiplier = rec.solve_for == PROJ_Q_RATE ? divisor(&rec) : 1.0;
        printf("%.6f\n", (double)proj_quantity(&rec, rec.solve_for) * multiplier);
        return 0;
    }
    if (no_table) return 0;
    CalcLabels labels;
    calc_labels(&rec, &labels);
    StrList *table =
        every_period ? proj_table_every_period(&rec, &labels.view) : proj_table(&rec, &labels.view);
    if (!table) {
        fprintf(stderr, "pvn-calc: %s\n", message_text(MSG_OUT_OF_MEMORY));
        return EXIT_SOLVE;
    }
    for (StrEntry *e = sl_first(table); e; e = sl_next(table, e))
        printf("%s\n", sl_text(e));
    sl_free(table);
    return 0;
}
