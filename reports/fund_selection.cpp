// fund_selection: the Fund Selection window (form 1004).
//
// The form shows the remembered fund screen (or the default); reading it
// back (on Report and on closing) remembers it again. Family choices are
// kept in the record's flags, which hold families 0..35 only: families
// numbered from 36 on are never preselected and their choice is not
// remembered, though a screen still uses them while the window is open.
#include <cstring>

#include "app/shell.h"
#include "forms/form.h"
#include "forms/form_ids.h"
#include "funds/criteria.h"
#include "reports/fund_windows.h"
#include "reports/rpt.h"
#include "reports/sort_dialog.h"

namespace {

// Carries a SelectionCriteria between the remembered record and the form, and runs the fund screen
// from it. fill loads the record on FE_CREATE; read_form rebuilds and stores it; run_report passes
// it to screen_funds and the result to report_open. The callback keeps no state besides the form,
// so the fields hold the choices in between.
enum { OBJECTIVE_LABELS = 160 };

// Each criterion row repeats the same block of ids, FUNDSEL_ID_ROW_STEP apart, so row 2 starts two
// steps after FUNDSEL_ID_ROW.
int row_id(int r, int offset) {
    return FUNDSEL_ID_ROW + FUNDSEL_ID_ROW_STEP * r + offset;
}

void fill(void) {
    SelectionCriteria c = crit_load(CRIT_FUNDS);
    for (int r = 0; r < FUNDSEL_ROWS; r++) {
        // An operator outside the valid range becomes 0, so the id built from it stays within the
        // row's operator choices.
        int op = c.op[r] >= CRIT_OP_AT_LEAST && c.op[r] <= CRIT_OP_AT_MOST ? c.op[r] : 0;
        form_set_value(row_id(r, FUNDSEL_ID_OP_GREATER + op));
        if (mf_is_na(c.value[r]))
            form_clear(row_id(r, FUNDSEL_ID_VALUE));
        else
            form_set_value(row_id(r, FUNDSEL_ID_VALUE), (double)c.value[r]);
        form_set_value(row_id(r, FUNDSEL_ID_SHOW_NA), (int32_t)(c.show_na[r] ? 1 : 0));
    }
    for (int i = 0; i < MF_OBJECTIVES; i++) {
        form_set_text(FUNDSEL_ID_OBJECTIVES, rpt_string(OBJECTIVE_LABELS + i));
        if (crit_objective_wanted(&c, i)) form_set_value(FUNDSEL_ID_OBJECTIVES, i, 1);
    }
    for (int f = 0; f < mf_family_count(); f++) {
        const char *name = mf_family_name(f);
        form_set_text(FUNDSEL_ID_FAMILIES, name ? name : "");
        if (crit_family_selected(&c, f)) form_set_value(FUNDSEL_ID_FAMILIES, f, 1);
    }
}

// The form as a record, which is remembered.
SelectionCriteria read_form(void) {
    SelectionCriteria c = crit_default(CRIT_FUNDS);
    // The default record may have objectives set; clearing them leaves just those selected in the
    // list.
    memset(c.objectives, 0, sizeof c.objectives);
    StrList *sel = nullptr;
    if (form_get_value(FUNDSEL_ID_OBJECTIVES, &sel))
        for (StrEntry *e = sl_first(sel); e; e = sl_next(sel, e)) {
            intptr_t i = sl_data(e);
            if (i >= 0 && i < MF_OBJECTIVES) c.objectives[i] = 1;
        }
    sl_free(sel);
    for (int r = 0; r < FUNDSEL_ROWS; r++) {
        int16_t chosen = 0;
        if (form_get_value(row_id(r, FUNDSEL_ID_OP_GREATER), &chosen)) {
            int op = chosen - row_id(r, 0);
            // A choice that gives no valid operator leaves the one from crit_default in place.
            if (op >= CRIT_OP_AT_LEAST && op <= CRIT_OP_AT_MOST) c.op[r] = (int16_t)op;
        }
        float value;
        // A field without a readable number becomes MF_NA, which fill shows as an empty field
        // again.
        c.value[r] = form_get_value(row_id(r, FUNDSEL_ID_VALUE), &value) ? value : MF_NA;
        int16_t show = 1;
        c.show_na[r] = form_get_value(row_id(r, FUNDSEL_ID_SHOW_NA), &show) ? (show ? 1 : 0) : 1;
    }
    // Cleared for the same reason as the objectives. Families are then looked up by the name in
    // the list, not by position.
    memset(c.flags, 0, sizeof c.flags);
    sel = nullptr;
    if (form_get_value(FUNDSEL_ID_FAMILIES, &sel))
        for (StrEntry *e = sl_first(sel); e; e = sl_next(sel, e))
            crit_select_family(&c, mf_family_find(sl_text(e)), true);
    sl_free(sel);
    c.sort_key = (int16_t)sort_default_get(CRIT_FUNDS);
    crit_remember(CRIT_FUNDS, &c);
    return c;
}

void run_report(void) {
    tk_wait_cursor();
    SelectionCriteria c = read_form();
    StrList *names = nullptr;
    // The names go to the screen beside the record, because its flags cannot hold every family.
    if (!form_get_value(FUNDSEL_ID_FAMILIES, &names)) names = nullptr;
    report_open(screen_funds(names, &c), names, nullptr, &c);
    // Safe to free at this point only because report_make has copied the names into the report.
    sl_free(names);
}

int callback(int event, FormEvent *ev) {
    switch (event) {
    case FE_CREATE:
        fill();
        return 1;
    case FUNDSEL_ID_REPORT:
        run_report();
        return 1;
    case FUNDSEL_ID_SORT: {
        int16_t key = (int16_t)sort_default_get(CRIT_FUNDS);
        sort_dialog(CRIT_FUNDS, &key);
        return 1;
    }
    case FUNDSEL_ID_CANCEL:
    case FE_CANCEL:
        // Called to remember the form before the window goes; the returned record is not needed.
        read_form();
        shell_default_menu();
        shell_forget(ev->window);
        return 0;
    case FE_ACTIVATE:
        shell_window_menu(ev->value, 0, 0, 0);
        return 1;
    default:
        return 1;
    }
}

} // namespace

TkWindow *fund_selection_open(void) {
    return form_open(FORM_FUND_SELECTION, callback, 0);
}
