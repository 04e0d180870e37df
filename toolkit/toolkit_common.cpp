// toolkit_common: the parts of the toolkit that are the same for every port.
#include "toolkit/toolkit.h"

#include "support/resources.h"
#include "support/strlist.h"
#include "support/textfill.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

// Zeroes new events, carries out the two window commands shared by the ports, picks texts for
// print results and decides whether a path may be saved to. Unset event fields read as 0 or null.
// The save check asks the program first and looks at the disk only when that answer is negative.
TkEvent tk_event(int kind, TkWindow *window) {
    TkEvent e;
    memset(&e, 0, sizeof e);
    e.kind = kind;
    e.window = window;
    return e;
}

int tk_builtin_command(int command) {
    if (command == TK_CMD_CLOSE_WINDOW) {
        TkWindow *w = tk_active_window();
        if (w) {
            TkEvent e = tk_event(TK_EV_CLOSE, w);
            tk_send_event(w, &e);
        }
        return 1;
    }
    if (command == TK_CMD_NEXT_WINDOW) {
        StrList *list = tk_window_list();
        int n = sl_count(list);
        if (n > 1) {
            // The list runs front to back, so raising the last entry cycles through the visible
            // windows: A B C becomes C A B, then B C A.
            TkWindow *bottom = (TkWindow *)sl_data(sl_at(list, n - 1));
            tk_window_front(bottom);
        }
        sl_free(list);
        return 1;
    }
    return 0;
}

const char *tk_print_status_text(int status) {
    switch (status) {
    case TK_PRINT_OK:
        // Null means there is nothing to tell the user.
        return nullptr;
    case TK_PRINT_CANCELLED:
        return res_string(TK_TEXT_PRINT_CANCELLED);
    case TK_PRINT_NO_DISK:
        return res_string(TK_TEXT_PRINT_NO_DISK);
    case TK_PRINT_NO_MEMORY:
        return res_string(TK_TEXT_PRINT_NO_MEMORY);
    default:
        return res_string(TK_TEXT_PRINT_ERROR);
    }
}

int tk_save_target(const char *path, const char *type, char *why, int size) {
    if (why && size > 0) why[0] = 0;
    if (!path || !*path) return TK_SAVE_REFUSED;
    int own = app_save_target(path, type ? type : "", why, size);
    if (own >= 0) return own;
    // A type the program does not know how to recognise: only a new file.
    struct stat st;
    // lstat examines a symbolic link itself, so even a dangling link counts as existing and is
    // refused.
    if (lstat(path, &st) != 0) return TK_SAVE_NEW;
    const char *slash = strrchr(path, '/');
    if (why && size > 0)
        text_fill(why, (size_t)size, res_string_required(TK_TEXT_NOT_REPLACED),
                  slash ? slash + 1 : path);
    return TK_SAVE_REFUSED;
}
