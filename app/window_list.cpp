// window_list: window_list_build, Switch to Window and Close All Windows.
#include "app/window_list.h"

#include "app/shell.h"
#include "support/resources.h"
#include "support/strlist.h"

#include <cstring>

// Lists the toolkit's child windows, brings a chosen one to the front, and closes them one after
// another. Each operation takes its own snapshot from tk_window_list and frees it before it ends.
// Messages to the user are looked up by resource id, and the caller then sees a null or 0 result.
static void error(int id) {
    tk_error_box("%s", res_string(id));
}

StrList *window_list_build(TkWindow *left_out) {
    StrList *all = tk_window_list();
    StrList *titles = all ? sl_create() : nullptr;
    if (!titles) {
        sl_free(all);
        error(WL_TEXT_CANNOT_CREATE);
        return nullptr;
    }
    for (StrEntry *e = sl_first(all); e; e = sl_next(all, e)) {
        // Compared by window, not by title, so another window with the same title stays in the
        // list.
        if (left_out && (TkWindow *)sl_data(e) == left_out) continue;
        if (!sl_append(titles, sl_text(e), 0)) {
            sl_free(all);
            sl_free(titles);
            error(WL_TEXT_CANNOT_CREATE);
            return nullptr;
        }
    }
    sl_free(all);
    if (sl_count(titles) < 2) {
        tk_note_box("%s", res_string(WL_TEXT_NO_WINDOWS));
        sl_free(titles);
        return nullptr;
    }
    return titles;
}

void switch_window_open(void) {
    TkWindow *w = shell_single(SW_SWITCH);
    if (w && shell_window_shown(w)) {
        tk_window_front(w);
        return;
    }
    shell_set_single(SW_SWITCH, nullptr);
    StrList *titles = window_list_build(nullptr);
    if (!titles) return;
    // The list served only to check, with its message, that there are two windows; the form opens
    // without it.
    sl_free(titles);
    shell_set_single(SW_SWITCH, shell_parts()->switch_window_form_open());
}

int switch_window_to(const char *title) {
    if (!title) {
        error(WL_TEXT_NO_SELECTION);
        return 0;
    }
    StrList *all = tk_window_list();
    if (!all) {
        error(WL_TEXT_CANNOT_GET);
        return 0;
    }
    TkWindow *target = nullptr;
    for (StrEntry *e = sl_first(all); e && !target; e = sl_next(all, e))
        if (strcmp(sl_text(e), title) == 0) target = (TkWindow *)sl_data(e);
    sl_free(all);
    if (!target) return 0;
    tk_window_front(target);
    tk_process_pending();
    return 1;
}

void close_all_windows(void) {
    StrList *list = tk_window_list();
    while (list) {
        // This count is the stop test: if 3 windows are still 3 after the request and the pending
        // events, nothing closed, and the loop ends instead of asking for ever.
        int before = sl_count(list);
        sl_free(list);
        TkWindow *w = tk_active_window();
        if (!w) return;
        TkEvent e = tk_event(TK_EV_CLOSE, w);
        tk_send_event(w, &e);
        tk_process_pending();
        list = tk_window_list();
        if (list && sl_count(list) >= before) break;
    }
    sl_free(list);
}
