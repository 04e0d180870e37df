// sort_dialog: dialogs 400 and 401 over the toolkit's resource dialogs.
#include "reports/sort_dialog.h"

#include "toolkit/toolkit.h"
#include "forms/form.h"
#include "funds/criteria.h"
#include "support/messages.h"

namespace {

// The position is the button's offset in the family dialog and the value its sort key. Both lookup
// directions use this table, so its order must match the buttons and its length FAMILY_BUTTONS.
const int family_keys[] = {SORT_FUND_COUNT, SORT_ASSETS, MF_LOAD, MF_EXPENSE, MF_MININV, MF_RET5};
const int FUND_BUTTONS = 9, FAMILY_BUTTONS = 6;

struct State {
    int kind;
    int marked; // the marked button, 0 for none
};

int last_button(int kind) {
    return SORT_DIALOG_FIRST_BUTTON + (kind == CRIT_FAMILIES ? FAMILY_BUTTONS : FUND_BUTTONS) - 1;
}

// The inverse of sort_dialog_button. It checks no range, so a marked value of 0 must be ruled out
// first.
int button_key(int kind, int button) {
    int i = button - SORT_DIALOG_FIRST_BUTTON;
    return kind == CRIT_FAMILIES ? family_keys[i] : i;
}

void proc(TkDialog *d, int event, int id, void *data) {
    State *s = (State *)data;
    if (event == TK_DLG_INIT) {
        // The last fund button stands for key 8, the risk score, which a plain fund list cannot
        // choose here.
        if (s->kind == CRIT_FUNDS) tk_dialog_enable(d, last_button(s->kind), 0);
        if (s->marked) tk_dialog_set_check(d, s->marked, 1);
        return;
    }
    if (id >= SORT_DIALOG_FIRST_BUTTON && id <= last_button(s->kind)) {
        s->marked = id;
        tk_dialog_set_check(d, id, 1);
    } else if (id == FORM_ID_ACCEPT) {
        tk_dialog_end(d, 1);
    } else if (id == FORM_ID_CANCEL) {
        tk_dialog_end(d, 0);
    }
}

} // namespace

// An unknown family key falls back to the last button, MF_RET5; an unknown fund key gives 0, no
// mark.
int sort_dialog_button(int kind, int key) {
    if (kind == CRIT_FAMILIES) {
        for (int i = 0; i < FAMILY_BUTTONS; i++)
            if (family_keys[i] == key) return SORT_DIALOG_FIRST_BUTTON + i;
        return last_button(kind);
    }
    if (key >= 0 && key < FUND_BUTTONS) return SORT_DIALOG_FIRST_BUTTON + key;
    return 0;
}

bool sort_dialog(int kind, int16_t *key) {
    if (!key) return false;
    State s = {kind, sort_dialog_button(kind, *key)};
    // Stays -1 when the memory check fails, so that case shares the error path with a dialog that
    // could not run.
    int result = -1;
    if (form_memory_check())
        result = tk_dialog_run(kind == CRIT_FAMILIES ? SORT_DIALOG_FAMILIES : SORT_DIALOG_FUNDS,
                               proc, &s);
    if (result < 0) {
        // A more specific status already set is kept.
        if (form_status == FORM_STATUS_OK) form_status = FORM_STATUS_INVALID;
        form_report_status(nullptr);
        return false;
    }
    if (result != 1 || !s.marked) return false;
    int chosen = button_key(kind, s.marked);
    // Accepting the current key counts as no change, and the stored default stays as it was.
    if (chosen == *key) return false;
    *key = (int16_t)chosen;
    sort_default_set(kind, chosen);
    return true;
}
