// qt_shell_fallback: a stand-in for the program's shell, linked only while the
// tree has no app_startup of its own: the main window comes up empty, quit
// queries are consented to, and every other main-window event goes on to the
// active child window, as the shell does.
#include "app/toolkit.h"

int app_startup(void) {
    return 1;
}

int app_main_event(TkWindow *window, TkEvent *event) {
    if (event->kind == TK_EV_QUIT) return 1;
    TkWindow *child = tk_active_window();
    return child ? tk_send_event(child, event) : 0;
}

void app_shutdown(void) {}
