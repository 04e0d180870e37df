// about: the About box (see app/about.h).
#include "app/about.h"

#include <cstdio>

#include "app/shell.h"
#include "app/viewers.h"
#include "forms/form.h"
#include "forms/form_ids.h"
#include "funds/mfdata.h"
#include "support/memory.h"
#include "support/numfmt.h"

namespace {

// Runs on FE_CREATE and again on each activation, since both texts are read afresh here. The
// division to KB comes before the cast to double, and format_number is asked for commas.
void fill(void) {
    char text[64];
    snprintf(text, sizeof text, "%d", (int)mf_data_year());
    form_set_text(ABOUT_ID_DATA_YEAR, text);
    char kb[48];
    format_number(kb, sizeof kb, (double)(mem_free_bytes() / 1024), FMT_COMMAS, 0, 0);
    snprintf(text, sizeof text, "%s KB", kb);
    form_set_text(ABOUT_ID_MEMORY, text);
}

// The paths that return 0 call shell_forget first, so the shell's SW_ABOUT slot no longer holds
// the handle and the next About command opens a new box.
int callback(int event, FormEvent *ev) {
    switch (event) {
    case FE_CREATE:
        fill();
        return 1;
    case FE_ACTIVATE:
        // The menu keeps the state it has, on activation and deactivation.
        if (ev->value) fill();
        return 1;
    case ABOUT_ID_GETTING_STARTED:
        text_viewer_open(VIEW_FILE_START);
        shell_forget(ev->window);
        return 0;
    case ABOUT_ID_CANCEL:
    case FE_CANCEL:
        shell_forget(ev->window);
        return 0;
    case FE_COMMAND:
        // The shell passes CMD_PRINT on to the active child instead of running it, so the box has
        // to act on it here.
        if (ev->value == CMD_PRINT) form_print(nullptr);
        return 1;
    default:
        return 1;
    }
}

} // namespace

TkWindow *about_open(void) {
    return form_open(FORM_ABOUT, callback, 0);
}
