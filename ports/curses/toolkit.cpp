// toolkit: the toolkit operations of the character-mode port.
//
// Checklist (docs/PORTS.md): window order, activation, closing and the event
// queue are the window model's (toolkit/window_model.cpp); windows, menus,
// controls, drawing, carets, directories and environment are the cell
// layer's; here only what this port does its own way. Message boxes, the question box, resource
// dialogs, file dialogs and the printer setup: ports/curses/boxes.cpp through the cell layer's
// hooks. Print jobs: laid out by the cell layer, sent to their destination by
// ports/curses/print.cpp. Clipboard: text through the terminal (OSC 52) where it allows it,
// ports/curses/clipboard.cpp. Beep: the terminal's. Memory, resources and string lists are the
// core's.
#include "toolkit/toolkit.h"
#include "ports/cell/cell.h"
#include "ports/curses/port.h"

#include <algorithm>
#include <cstdarg>

// The rows a list window of height pixels gains on a terminal taller than
// the 25 rows the windows are laid out for: those beyond 25, as far as the
// window still fits between the bars with its frame.
static int extra_rows(int height) {
    int room = cell_screen_rows() - 4 - (height + CELL_H - 1) / CELL_H;
    return std::max(std::min(cell_screen_rows() - 25, room), 0);
}

void tk_window_place(TkWindow *w, int x, int y, int width, int height) {
    if (tk_window_kind(w) == TK_WINDOW_GRAPH) {
        // Graphs take the whole screen in this build; the last line keeps the keys.
        x = y = 0;
        width = cell_screen_cols() * CELL_W;
        height = (cell_screen_rows() - 1) * CELL_H;
    }
    int grown = 0;
    if (w && tk_window_kind(w) == TK_WINDOW_LIST) {
        // A list window takes the rows a taller terminal has to spare, so its
        // list shows more lines (the form grows it on TK_EV_RESIZE).
        w->asked_y = y, w->asked_height = height;
        grown = extra_rows(height) * CELL_H;
        height += grown;
    }
    cell_window_place(w, x, y, width, height);
    if (grown) {
        TkEvent e = tk_event(TK_EV_RESIZE, w);
        tk_post_event(w, &e);
    }
}

void screen_place_lists(void) {
    for (TkWindow *w : cell_windows_bottom_up())
        if (tk_window_kind(w) == TK_WINDOW_LIST && w->asked_height > 0) {
            int height = w->asked_height + extra_rows(w->asked_height) * CELL_H;
            if (height == w->canvas.rows * CELL_H) continue;
            cell_window_place(w, w->x, w->asked_y, w->canvas.cols * CELL_W, height);
            TkEvent e = tk_event(TK_EV_RESIZE, w);
            tk_send_event(w, &e);
        }
}
TkPrintJob *tk_print_start(const void *setup, int size, const char *name) {
    print_job_begin(setup, size);
    TkPrintJob *job = cell_print_start(setup, size, name);
    if (!job) print_job_finish(0);
    return job;
}
int tk_print_end(TkPrintJob *job) {
    if (!job) return 0;
    return print_job_finish(cell_print_end(job));
}
// Text goes to the terminal's clipboard where the terminal allows it
// (ports/curses/clipboard.cpp); pictures never do.
int tk_clipboard_put_text(const char *text) {
    return term_clipboard_put(text);
}
int tk_clipboard_put_picture(TkWindow *w, const TkRect *r) {
    return 0;
}

void tk_error_box(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    cell_box("error", format, ap);
    va_end(ap);
}
void tk_note_box(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    cell_box("note", format, ap);
    va_end(ap);
}
void tk_warning_box(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    cell_box("warning", format, ap);
    va_end(ap);
}
void tk_fatal_box(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    cell_box("fatal", format, ap);
    va_end(ap);
}
int tk_clipboard_available(void) {
    return term_clipboard_allowed();
}
// Ctrl+letter presses the button with that marked letter; a terminal pastes
// by typing (bracketed paste), so there is nothing to read back.
int tk_clipboard_keys(void) {
    return 0;
}
int tk_clipboard_get_text(char *buf, int size) {
    return 0;
}
