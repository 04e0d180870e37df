// headless_toolkit: the toolkit operations of the test port.
//
// Checklist (docs/PORTS.md): window order, activation, closing and the event
// queue are the window model's (toolkit/window_model.cpp); windows, menus,
// controls, drawing, carets, dialogs, printing, wait cursor, directories and
// environment are the cell layer's, its hooks answered by
// ports/headless/headless.cpp; here only what this port does its own way.
// Message boxes are recorded there too, also before hl_reset. Memory,
// resources and string lists are the core's.
#include "toolkit/toolkit.h"
#include "ports/cell/cell.h"
#include "ports/headless/headless.h"

#include "support/utf8.h"

#include <cstdarg>
#include <cstring>

void tk_window_place(TkWindow *w, int x, int y, int width, int height) {
    cell_window_place(w, x, y, width, height);
}
TkPrintJob *tk_print_start(const void *setup, int size, const char *name) {
    return cell_print_start(setup, size, name);
}
int tk_print_end(TkPrintJob *job) {
    return cell_print_end(job);
}
int tk_clipboard_put_text(const char *text) {
    return cell_clipboard_put_text(text);
}
int tk_clipboard_put_picture(TkWindow *w, const TkRect *r) {
    return cell_clipboard_put_picture(w, r);
}

void tk_error_box(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    hl_record_box("error", format, ap);
    va_end(ap);
}

void tk_note_box(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    hl_record_box("note", format, ap);
    va_end(ap);
}

void tk_warning_box(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    hl_record_box("warning", format, ap);
    va_end(ap);
}

void tk_fatal_box(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    hl_record_box("fatal", format, ap);
    va_end(ap);
}

int tk_clipboard_available(void) {
    return 1;
}
int tk_clipboard_keys(void) {
    return hl_clipboard_keys_on();
}
int tk_clipboard_get_text(char *buf, int size) {
    const std::string &t = hl_clipboard_text();
    if (size <= 0 || t.empty()) return 0;
    size_t n = utf8_cut(t.c_str(), (size_t)size - 1);
    memcpy(buf, t.c_str(), n);
    buf[n] = '\0';
    return 1;
}
