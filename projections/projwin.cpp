// projwin: the projection windows over the form runtime.
//
// Display values are record values times a multiplier: 1 for amounts and the
// term, 100 for the load, and for rates, inflation and expenses 1200 when the
// periods are months (percent per year shown, fraction per month stored), else
// 100. Field 700, hidden, carries the index of the solved quantity from one
// event to the next, so that after an edit of a full window the quantity solved
// last time is solved again.
#include "projections/projwin.h"

#include "app/shell.h"
#include "forms/form.h"
#include "forms/form_ids.h"
#include "funds/mfdata.h"
#include "projections/projgraph.h"
#include "projections/projlabels.h"
#include "projections/projrecfile.h"
#include "projections/projtable.h"
#include "projections/projtableout.h"
#include "projections/projtablewin.h"
#include "projections/solver.h"
#include "support/memory.h"
#include "support/messages.h"
#include "support/profile.h"
#include "support/resources.h"
#include "support/textfill.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

enum {
    TEXT_CHANGED = 512, // "'%s' has been changed!  Save changes?"
    TEXT_SAVE = 513,
    TEXT_DISCARD = 514,
    TEXT_CANCEL = 515,
    TEXT_SELECT = 516, // "Select projection..."
    TEXT_SAVE_AS = 517,
    TEXT_UNTITLED = 580,
    TEXT_UNTITLED_SAVINGS = 582,
    TEXT_UNTITLED_ANNUITY = 584,
    TEXT_UNTITLED_FUND = 586,
    TEXT_FUND_TITLE = 588, // "Fund Projection: %s"
    TEXT_INVALID_FILE = 590,
    TEXT_NOT_SOLVED = 594, // "The projection is not solved: ..."
};

const char *const FILE_TYPE = "PVN";
const char *const TEMPLATE_KEY = "fundload";

ProjectionRecord *record(void) {
    return reinterpret_cast<ProjectionRecord *>(form_app_data(nullptr));
}

// A message whose one "%s" is a file name; the name is never a format.
void file_message(int message, const char *name) {
    char format[256], out[512];
    snprintf(format, sizeof format, "%s", message_text(message));
    text_fill(out, sizeof out, format, name);
    tk_error_box("%s", out);
}

void show_file_result(int result, const char *name) {
    if (result == PROJ_FILE_INVALID)
        tk_error_box("%s", res_string_required(TEXT_INVALID_FILE));
    else if (result != PROJ_FILE_OK)
        file_message(result, name);
}

double divisor(const ProjectionRecord *rec) {
    return rec->monthly ? 1200.0 : 100.0;
}

// The multiplier of quantity q on screen.
double quantity_multiplier(const ProjectionRecord *rec, int q) {
    return q == PROJ_Q_RATE ? divisor(rec) : 1.0;
}

bool valid_fund(int fund) {
    return fund >= 0 && fund < mf_fund_count();
}

// A record from outside (a file, the settings) made safe to show: the name is
// terminated inside its field and the fund number names a loaded fund or is -1.
void check_record(ProjectionRecord *rec) {
    rec->name[PROJ_NAME_SIZE - 1] = '\0';
    if (rec->kind != PROJ_FUND || !valid_fund(rec->fund_number)) rec->fund_number = -1;
    if (rec->solve_for < -1 || rec->solve_for > PROJ_Q_END) rec->solve_for = -1;
}

void set_title(TkWindow *w, const ProjectionRecord *rec) {
    char title[PROJ_NAME_SIZE + 128];
    proj_window_title(rec, title, sizeof title);
    if (w) tk_window_set_title(w, title);
}

// ---- Labels ---------------------------------------------------------------------

bool get_text(int id, char *buf, int size) {
    buf[0] = '\0';
    return form_get_text(id, buf, size) != 0;
}

bool radio_monthly(void) {
    int16_t chosen = 0;
    return form_get_value(PROJ_ID_ANNUAL, &chosen) && chosen == PROJ_ID_MONTHLY;
}

bool check_on(int id) {
    int16_t on = 0;
    return form_get_value(id, &on) && on;
}

// Label 151 from format 502: the period word and, when the amount grows with
// inflation, the hidden "(First Period)".
void label_periodic(void) {
    char format[128], word[64], suffix[64], out[256];
    if (!get_text(PROJ_ID_FMT_PERIODIC, format, sizeof format)) return;
    if (!check_on(PROJ_ID_GROW_INFLATION) || !get_text(PROJ_ID_FIRST_PERIOD, suffix, sizeof suffix))
        suffix[0] = '\0';
    if (!get_text(radio_monthly() ? PROJ_ID_MONTHLY : PROJ_ID_ANNUAL, word, sizeof word))
        get_text(PROJ_ID_ANNUAL, word, sizeof word);
    text_fill(out, sizeof out, format, word, suffix);
    form_set_text(PROJ_ID_LABEL_PERIODIC, out);
}

void label_periods(void) {
    char format[128], word[64], out[256];
    if (!get_text(PROJ_ID_FMT_PERIODS, format, sizeof format)) return;
    get_text(radio_monthly() ? PROJ_ID_MONTHS : PROJ_ID_YEARS, word, sizeof word);
    text_fill(out, sizeof out, format, word);
    form_set_text(PROJ_ID_LABEL_PERIODS, out);
}

void label_end(void) {
    char format[128], suffix[64], out[256];
    if (!get_text(PROJ_ID_FMT_END, format, sizeof format)) return;
    if (!check_on(PROJ_ID_DEFLATE_END) || !get_text(PROJ_ID_INFLATION_ADJ, suffix, sizeof suffix))
        suffix[0] = '\0';
    text_fill(out, sizeof out, format, suffix);
    form_set_text(PROJ_ID_LABEL_END, out);
}

// The "*" on the label of the solved quantity, and field 700.
void label_marker(const ProjectionRecord *rec) {
    for (int q = 0; q <= PROJ_Q_END; q++) {
        char label[256];
        if (!get_text(PROJ_ID_LABEL_START + q, label, sizeof label)) continue;
        const bool solved = q == rec->solve_for;
        if (!solved && label[0] != '*') continue;
        proj_label_mark(label, sizeof label, solved);
        form_set_text(PROJ_ID_LABEL_START + q, label);
    }
    form_set_value(PROJ_ID_SOLVE_FOR, (int32_t)rec->solve_for);
}

// Rebuilds the labels that depend on item id, then the marker.
void rebuild_labels(const ProjectionRecord *rec, int id) {
    switch (id) {
    case PROJ_ID_INFLATION:
        return;
    case PROJ_ID_ANNUAL:
    case PROJ_ID_MONTHLY:
        label_periods();
        label_periodic();
        break;
    case PROJ_ID_GROW_INFLATION:
        label_periodic();
        break;
    case PROJ_ID_DEFLATE_END:
        label_end();
        break;
    default:
        break;
    }
    label_marker(rec);
}

// ---- Solving ----------------------------------------------------------------------

enum SolveResult { NOT_SOLVABLE, FAILED, SOLVED };

// Reads, solves, reports a failure and shows the result. A failed solve leaves
// the unknown blank: what the search left in the record (a bracket end) is
// dropped by reading the window again, and a fund's total goes with it, so that
// nothing unsolved is shown, printed or saved as if it were an answer.
SolveResult solve(ProjectionRecord *rec) {
    if (!proj_read_window(rec)) return NOT_SOLVABLE;
    tk_wait_cursor();
    const int outcome = proj_solve_record(rec);
    if (outcome != PROJ_SOLVED) {
        proj_report_failure(rec, outcome);
        proj_read_window(rec);
        if (rec->kind == PROJ_FUND) rec->total_load_expenses = proj_blank();
    }
    proj_write_window(rec);
    return outcome == PROJ_SOLVED ? SOLVED : FAILED;
}

// Solves for what needs a solved projection (Graph, Print, Copy, Table): true
// when solved. A failure has been reported by the solve; a window without four
// values says that it is not solved. Recalc stays on after a failure.
bool solve_for_output(ProjectionRecord *rec) {
    const SolveResult result = solve(rec);
    if (result == NOT_SOLVABLE) tk_error_box("%s", res_string_required(TEXT_NOT_SOLVED));
    form_enable(PROJ_ID_RECALC, result == FAILED);
    return result == SOLVED;
}

// The fund measures as the window uses them: MF_NA for a missing one.
float measure(const FundSummary &s, int k) {
    return s.measure[k];
}

// The term in whole periods, -1 when blank or not a sensible count.
int whole_term(float periods) {
    if (proj_is_blank(periods) || !(periods > -1.0e6f && periods < 1.0e6f)) return -1;
    return (int)(periods + 0.5f);
}

// Fills load, expenses and (for a term of 1, 3, 5 or 10 years) the rate from
// the fund, then solves.
void fund_refresh(ProjectionRecord *rec, bool initial) {
    if (!valid_fund(rec->fund_number)) rec->fund_number = -1;
    if (rec->fund_number < 0) {
        form_enable(PROJ_ID_RECALC, 0);
        return;
    }
    proj_read_window(rec);
    const FundSummary s = mf_fund_summary(rec->fund_number);
    const double div = divisor(rec);
    const float load = measure(s, MF_LOAD), expense = measure(s, MF_EXPENSE);
    rec->load = mf_is_na(load) ? 0.0f : (float)(load / 100.0);
    rec->expense_rate = mf_is_na(expense) ? 0.0f : (float)(expense / div);
    const int term = whole_term(rec->periods);
    const int years = rec->monthly ? term / 12 : term;
    int k = -1;
    switch (years) {
    case 1:
        k = MF_RET1;
        break;
    case 3:
        k = MF_RET3;
        break;
    case 5:
        k = MF_RET5;
        break;
    case 10:
        k = MF_RET10;
        break;
    default:
        break;
    }
    if (term >= 0 && k >= 0) {
        const float r = measure(s, k);
        rec->rate = mf_is_na(r) ? proj_blank() : (float)(r / div);
    } else if (initial) {
        rec->rate = proj_blank();
    }
    proj_write_window(rec);
    const SolveResult result = solve(rec);
    form_enable(PROJ_ID_GRAPH, result == SOLVED);
    form_enable(PROJ_ID_TABLE, result == SOLVED);
    rebuild_labels(rec, PROJ_ID_LOAD);
    rebuild_labels(rec, PROJ_ID_EXPENSES);
    form_enable(PROJ_ID_RECALC, result == FAILED);
}

// ---- Files ---------------------------------------------------------------------------

// Save steps 1 to 5: true when the file was written.
bool save(ProjectionRecord *rec) {
    proj_read_window(rec);
    char chosen[1024];
    const char *suggested = rec->name[0] ? rec->name : res_string_required(TEXT_UNTITLED);
    if (!tk_file_save_dialog(res_string_required(TEXT_SAVE_AS), FILE_TYPE, suggested, chosen,
                             sizeof chosen))
        return false;
    std::string path = chosen;
    const size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (slash != std::string::npos) {
        const std::string dir = slash == 0 ? "/" : path.substr(0, slash);
        if (chdir(dir.c_str()) != 0) {
            file_message(MSG_CANNOT_CREATE_FILE, path.c_str());
            return false;
        }
    }
    if (base.empty()) {
        file_message(MSG_CANNOT_CREATE_FILE, path.c_str());
        return false;
    }
    if (rec->kind == PROJ_FUND && rec->fund_number >= 0 && profile_open(TK_PROGRAM_NAME)) {
        profile_put(TEMPLATE_KEY, rec, (int)sizeof *rec);
        profile_close();
    }
    char old_name[PROJ_NAME_SIZE];
    memcpy(old_name, rec->name, sizeof old_name);
    const int result = proj_file_write(base.c_str(), rec);
    if (result != PROJ_FILE_OK) {
        memcpy(rec->name, old_name, sizeof old_name);
        file_message(result, base.c_str());
        return false;
    }
    tk_file_set_type(base.c_str(), FILE_TYPE, "????");
    return true;
}

void save_command(TkWindow *w, ProjectionRecord *rec) {
    if (save(rec)) {
        set_title(w, rec);
        form_set_modified(0);
    }
    shell_window_menu(1, 1, 1, 1);
}

// Closing: 0 when the window goes (FE_DESTROYED frees the record), 1 when it stays.
int close_window(TkWindow *w, ProjectionRecord *rec) {
    if (form_modified()) {
        char title[256], question[512];
        tk_window_title(w, title, sizeof title);
        text_fill(question, sizeof question, res_string_required(TEXT_CHANGED), title);
        std::string save_word = res_string_required(TEXT_SAVE),
                    discard = res_string_required(TEXT_DISCARD);
        const int answer = tk_ask_box(question, save_word.c_str(), discard.c_str(),
                                      res_string_required(TEXT_CANCEL));
        if (answer == 3) return 1;
        // A save that did not happen (dialog cancelled, file error) keeps the
        // window, so that the changes are not lost.
        if (answer == 1 && !save(rec)) return 1;
    }
    shell_default_menu();
    return 0;
}

// ---- Print and Copy -------------------------------------------------------------------

// The header labels as the window shows them (with the "*" of the solved
// quantity); a label the window does not have is left out.
struct ShownLabels {
    char text[11][128];
    ProjLabels view;
};

void shown_labels(ShownLabels *labels) {
    static const int ids[11] = {150, 151, 152, 153, 154, 250, 251, 252, 350, 351, 352};
    const char *view[11];
    for (int i = 0; i < 11; i++)
        view[i] = form_get_text(ids[i], labels->text[i], sizeof labels->text[i]) ? labels->text[i]
                                                                                 : nullptr;
    for (int i = 0; i < 5; i++)
        labels->view.quantity[i] = view[i];
    for (int i = 0; i < 3; i++) {
        labels->view.inflation[i] = view[5 + i];
        labels->view.fund[i] = view[8 + i];
    }
}

void table_out(TkWindow *w, ProjectionRecord *rec, bool print) {
    if (!solve_for_output(rec)) return;
    tk_invalidate(w, nullptr);
    ShownLabels labels;
    shown_labels(&labels);
    StrList *table = proj_table(rec, &labels.view);
    if (!table) return;
    if (print) {
        char title[256];
        tk_window_title(w, title, sizeof title);
        proj_table_print(title, table);
    } else {
        proj_table_copy(table);
    }
}

// The Table button: the table of every period in a window of its own.
void table_window(TkWindow *w, ProjectionRecord *rec) {
    if (!solve_for_output(rec)) return;
    tk_invalidate(w, nullptr);
    ShownLabels labels;
    shown_labels(&labels);
    char title[256];
    tk_window_title(w, title, sizeof title);
    proj_table_window_open(rec, &labels.view, title);
}

// ---- The window's callback ----------------------------------------------------------

void create(TkWindow *w, ProjectionRecord *rec) {
    set_title(w, rec);
    proj_write_window(rec);
    const bool fund = rec->kind == PROJ_FUND;
    // A fund projection of a known fund is solved by the fund refresh below;
    // solving it here as well would report a failure twice.
    const SolveResult result = fund && rec->fund_number >= 0 ? NOT_SOLVABLE : solve(rec);
    rebuild_labels(rec, PROJ_ID_ANNUAL);
    rebuild_labels(rec, PROJ_ID_DEFLATE_END);
    form_enable(PROJ_ID_RECALC, result == FAILED);
    form_enable(PROJ_ID_GRAPH, result == SOLVED);
    form_enable(PROJ_ID_TABLE, result == SOLVED);
    if (fund) {
        rebuild_labels(rec, PROJ_ID_LOAD);
        rebuild_labels(rec, PROJ_ID_EXPENSES);
        fund_refresh(rec, true);
    }
}

void item_changed(ProjectionRecord *rec, int id) {
    const bool fund = rec->kind == PROJ_FUND;
    if (fund && (id == PROJ_ID_PERIODS || id == PROJ_ID_ANNUAL || id == PROJ_ID_MONTHLY))
        fund_refresh(rec, false);
    const bool solvable = proj_read_window(rec);
    form_enable(PROJ_ID_RECALC, solvable && !(fund && id == PROJ_ID_PERIODS));
    form_enable(PROJ_ID_GRAPH, solvable);
    form_enable(PROJ_ID_TABLE, solvable);
    rebuild_labels(rec, id);
    shell_window_menu(1, 1, 1, 1);
}

int callback(int event, FormEvent *ev) {
    ProjectionRecord *rec = record();
    if (!rec) return 1;
    TkWindow *w = ev->window;
    const bool fund = rec->kind == PROJ_FUND;
    switch (event) {
    case FE_CREATE:
        create(w, rec);
        return 1;
    case PROJ_ID_RECALC:
        form_enable(PROJ_ID_RECALC, solve(rec) == FAILED);
        return 1;
    case PROJ_ID_CANCEL:
    case FE_CANCEL:
        return close_window(w, rec);
    case FE_DESTROYED:
        mem_free(rec);
        return 1;
    case PROJ_ID_GRAPH:
        if (solve_for_output(rec)) proj_graph_open(rec);
        return 1;
    case PROJ_ID_TABLE:
        table_window(w, rec);
        return 1;
    case FE_ACTIVATE:
        shell_window_menu(ev->value, 1, 1, 1);
        return 1;
    case FE_COMMAND:
        switch (ev->value) {
        case CMD_SAVE:
            save_command(w, rec);
            break;
        case CMD_PRINT:
            table_out(w, rec, true);
            break;
        case CMD_COPY:
            table_out(w, rec, false);
            break;
        default:
            break;
        }
        return 1;
    default:
        if (event >= PROJ_ID_START && event < (fund ? 400 : 300)) item_changed(rec, event);
        return 1;
    }
}

int form_of_kind(int kind) {
    switch (kind) {
    case PROJ_SAVINGS:
        return FORM_SAVINGS;
    case PROJ_ANNUITY:
        return FORM_ANNUITY;
    case PROJ_FUND:
        return FORM_FUND_PROJECTION;
    default:
        return -1;
    }
}

ProjectionRecord *new_record(int kind) {
    ProjectionRecord *rec = static_cast<ProjectionRecord *>(mem_alloc(sizeof(ProjectionRecord)));
    if (!rec) {
        tk_error_box("%s", message_text(MSG_OUT_OF_MEMORY));
        return nullptr;
    }
    proj_record_init(rec, kind);
    return rec;
}

} // namespace

// ---- Reading and writing the window ---------------------------------------------------

bool proj_read_window(ProjectionRecord *rec) {
    rec->monthly = radio_monthly() ? 1 : 0;
    const double div = divisor(rec);
    int16_t index;
    rec->solve_for = form_get_value(PROJ_ID_SOLVE_FOR, &index) ? index : -1;
    double v;
    rec->inflation = form_get_value(PROJ_ID_INFLATION, &v) ? (float)(v / div) : 0.0f;
    rec->grow_with_inflation = check_on(PROJ_ID_GROW_INFLATION) ? 1 : 0;
    rec->deflate_end_balance = check_on(PROJ_ID_DEFLATE_END) ? 1 : 0;
    rec->load = form_get_value(PROJ_ID_LOAD, &v) ? (float)(v / 100.0) : 0.0f;
    rec->expense_rate = form_get_value(PROJ_ID_EXPENSES, &v) ? (float)(v / div) : 0.0f;
    rec->total_load_expenses = form_get_value(PROJ_ID_TOTAL_COST, &v) ? (float)v : 0.0f;
    int count = 0, blank = rec->solve_for;
    for (int q = 0; q <= PROJ_Q_END; q++) {
        if (form_get_value(PROJ_ID_START + q, &v)) {
            proj_set_quantity(rec, q, (float)(v / quantity_multiplier(rec, q)));
            count++;
        } else {
            proj_set_quantity(rec, q, proj_blank());
            blank = q;
        }
    }
    if (count == 4) {
        rec->solve_for = (int16_t)blank;
        return true;
    }
    if (count == 5 && rec->solve_for >= 0 && rec->solve_for <= PROJ_Q_END) {
        proj_set_quantity(rec, rec->solve_for, proj_blank());
        return true;
    }
    rec->solve_for = -1;
    return false;
}

void proj_write_window(const ProjectionRecord *rec) {
    form_set_value(rec->monthly == 1 ? PROJ_ID_MONTHLY : PROJ_ID_ANNUAL);
    auto put = [](int id, float value, double multiplier) {
        if (proj_is_blank(value))
            form_clear(id);
        else
            form_set_value(id, (double)value * multiplier);
    };
    for (int q = 0; q <= PROJ_Q_END; q++)
        put(PROJ_ID_START + q, proj_quantity(rec, q), quantity_multiplier(rec, q));
    put(PROJ_ID_INFLATION, rec->inflation, divisor(rec));
    put(PROJ_ID_LOAD, rec->load, 100.0);
    put(PROJ_ID_EXPENSES, rec->expense_rate, divisor(rec));
    put(PROJ_ID_TOTAL_COST, rec->total_load_expenses, 1.0);
    form_set_value(PROJ_ID_GROW_INFLATION, (int32_t)(rec->grow_with_inflation != 0));
    form_set_value(PROJ_ID_DEFLATE_END, (int32_t)(rec->deflate_end_balance != 0));
    form_set_value(PROJ_ID_SOLVE_FOR, (int32_t)rec->solve_for);
}

void proj_window_title(const ProjectionRecord *rec, char *out, int size) {
    if (size <= 0) return;
    if (memchr(rec->name, '\0', sizeof rec->name) && rec->name[0]) {
        snprintf(out, (size_t)size, "%s", rec->name);
        return;
    }
    switch (rec->kind) {
    case PROJ_SAVINGS:
        snprintf(out, (size_t)size, "%s", res_string_required(TEXT_UNTITLED_SAVINGS));
        break;
    case PROJ_ANNUITY:
        snprintf(out, (size_t)size, "%s", res_string_required(TEXT_UNTITLED_ANNUITY));
        break;
    case PROJ_FUND:
        if (valid_fund(rec->fund_number)) {
            char name[MF_FUND_NAME_SIZE + 1]; // mf_fund_name writes up to 65 bytes
            mf_fund_name(rec->fund_number, name);
            text_fill(out, (size_t)size, res_string_required(TEXT_FUND_TITLE), name);
        } else {
            snprintf(out, (size_t)size, "%s", res_string_required(TEXT_UNTITLED_FUND));
        }
        break;
    default:
        PVN_ASSERT("MFPROJ", false);
    }
}

// ---- Entry points ---------------------------------------------------------------------

TkWindow *proj_window_open(ProjectionRecord *rec) {
    const int index = form_of_kind(rec->kind);
    if (index < 0) {
        mem_free(rec);
        tk_error_box("%s", res_string_required(TEXT_INVALID_FILE));
        return nullptr;
    }
    check_record(rec);
    TkWindow *w = form_open(index, callback, reinterpret_cast<intptr_t>(rec));
    if (!w) mem_free(rec);
    return w;
}

void proj_new_savings(void) {
    if (ProjectionRecord *rec = new_record(PROJ_SAVINGS)) proj_window_open(rec);
}

void proj_new_annuity(void) {
    if (ProjectionRecord *rec = new_record(PROJ_ANNUITY)) proj_window_open(rec);
}

void proj_new_fund(int fund_number) {
    ProjectionRecord *rec = new_record(PROJ_FUND);
    if (!rec) return;
    if (fund_number >= 0 && profile_open(TK_PROGRAM_NAME)) {
        ProjectionRecord stored;
        int length = 0;
        if (profile_get_size(TEMPLATE_KEY, &length) && length == (int)sizeof stored &&
            profile_get(TEMPLATE_KEY, &stored, (int)sizeof stored))
            *rec = stored;
        profile_close();
    }
    rec->kind = PROJ_FUND;
    rec->fund_number = (int16_t)(fund_number >= 0 && fund_number <= INT16_MAX ? fund_number : -1);
    memset(rec->name, 0, sizeof rec->name);
    proj_window_open(rec);
}

void proj_open(void) {
    char chosen[1024];
    if (!tk_file_open_dialog(res_string_required(TEXT_SELECT), FILE_TYPE, chosen, sizeof chosen))
        return;
    ProjectionRecord *rec = static_cast<ProjectionRecord *>(mem_alloc(sizeof(ProjectionRecord)));
    if (!rec) {
        tk_error_box("%s", message_text(MSG_OUT_OF_MEMORY));
        return;
    }
    const int result = proj_file_read(chosen, rec);
    if (result != PROJ_FILE_OK) {
        mem_free(rec);
        show_file_result(result, chosen);
        return;
    }
    proj_window_open(rec);
}
