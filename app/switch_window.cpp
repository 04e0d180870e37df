// switch_window: the Switch to Window form (definition 1022), which lists the
// titles of the other windows and brings the chosen one to the front.
#include "app/shell.h"
#include "app/window_list.h"
#include "forms/form.h"
#include "forms/form_ids.h"

namespace {

// Fills list 100 with the titles of the windows other than this one; 0 when
// there are fewer than two (the message has been shown).
int refresh(TkWindow *self) {
    StrList *titles = window_list_build(self);
    if (!titles) return 0;
    form_set_text(SWITCH_ID_LIST, nullptr);
    for (StrEntry *e = sl_first(titles); e; e = sl_next(titles, e))
        form_set_text(SWITCH_ID_LIST, sl_text(e));
    sl_free(titles);
    tk_menu_enable(CMD_CLOSE, 1);
    tk_menu_enable(CMD_SAVE, 0);
    tk_menu_enable(CMD_PRINT, 0);
    tk_menu_enable(CMD_PRINTER_SETUP, 1);
    return 1;
}

// Brings the window of the first selected title forward.
void choose(void) {
    StrList *selected = nullptr;
    if (!form_get_value(SWITCH_ID_LIST, &selected) || sl_count(selected) == 0) {
        sl_free(selected);
        switch_window_to(nullptr); // "Cannot get selection."
        return;
    }
    switch_window_to(sl_text(sl_first(selected)));
    sl_free(selected);
}

int callback(int event, FormEvent *ev) {
    switch (event) {
    case FE_CREATE:
        if (refresh(ev->window)) return 1;
        return 0;
    case FE_ACTIVATE:
        if (!ev->value || refresh(ev->window)) return 1;
        shell_forget(ev->window);
        return 0;
    case SWITCH_ID_OK:
    case SWITCH_ID_LIST:
        choose();
        shell_forget(ev->window);
        return 0;
    case SWITCH_ID_CANCEL:
    case FE_CANCEL:
        shell_forget(ev->window);
        return 0;
    default:
        return 1;
    }
}

} // namespace

TkWindow *switch_window_form_open(void) {
    return form_open(FORM_SWITCH_WINDOW, callback, 0);
}
