// cell_forward: the toolkit operations every character-cell port forwards
// unchanged to the cell layer (windows, events, menus, window list,
// controls, drawing, carets, dialogs, file choices, printer setup and print
// pages, wait cursor, pending events, directories, environment).
//
// It is compiled into each cell-based port (headless, curses) rather than
// into pvncell, because pvncell is linked into every program and the Qt port
// defines these names itself. Each port defines the few operations it does
// differently (window placement, message boxes, clipboard, print jobs).
#include "toolkit/toolkit.h"
#include "ports/cell/cell.h"

// Ties the toolkit's tk_ names to the cell_ functions when a port is linked. The bodies pass their
// arguments on in the same order and hand back the result untouched, and the file keeps no state.
// Argument checks, ownership and order of calls are therefore the cell layer's business, and a
// rule changed there reaches callers with no edit here. The last function is the exception: it has
// no cell_ partner and does nothing. A port that wants its own version of an operation must not
// also link the one defined here, as a name can be defined just once.
TkWindow *tk_main_window(void) {
    return cell_main_window();
}
// Title, handler and data go down as bare pointers; nothing is copied at this level, so a null
// result or a lifetime rule comes from the cell layer.
TkWindow *tk_window_create(const char *title, TkHandler handler, void *data) {
    return cell_window_create(title, handler, data);
}
void tk_window_set_handler(TkWindow *w, TkHandler handler, void *data) {
    cell_window_set_handler(w, handler, data);
}
// The pointer has lost its type; the caller has to cast it back to the type it handed over with
// the handler.
void *tk_window_data(TkWindow *w) {
    return cell_window_data(w);
}
void tk_window_set_kind(TkWindow *w, int kind) {
    cell_window_set_kind(w, kind);
}
int tk_window_kind(TkWindow *w) {
    return cell_window_kind(w);
}
void tk_window_show(TkWindow *w, int show) {
    cell_window_show(w, show);
}
int tk_window_visible(TkWindow *w) {
    return cell_window_visible(w);
}
void tk_window_front(TkWindow *w) {
    cell_window_front(w);
}
void tk_window_close(TkWindow *w) {
    cell_window_close(w);
}
void tk_window_set_title(TkWindow *w, const char *title) {
    cell_window_set_title(w, title);
}
int tk_window_title(TkWindow *w, char *buf, int size) {
    return cell_window_title(w, buf, size);
}
void tk_window_client_rect(TkWindow *w, TkRect *r) {
    cell_window_client_rect(w, r);
}
// A null rectangle is passed on as well: cell_screen_resize sends one after it sets up the canvas
// again, when there is no smaller area to name.
void tk_invalidate(TkWindow *w, const TkRect *r) {
    cell_invalidate(w, r);
}
TkWindow *tk_active_window(void) {
    return cell_active_window();
}
// The event is not const, so the receiver may write into it, and the result matters: cell_key
// returns it as its own answer to whether the key was used.
int tk_send_event(TkWindow *w, TkEvent *e) {
    return cell_send_event(w, e);
}
// Unlike tk_send_event this takes a const event and returns nothing, so the sender cannot learn
// from the call what became of it.
void tk_post_event(TkWindow *w, const TkEvent *e) {
    cell_post_event(w, e);
}
void tk_process_pending(void) {
    cell_process_pending();
}
void tk_end_program(void) {
    cell_end_program();
}
// The list pointer is handed over as received, neither copied nor freed here.
StrList *tk_window_list(void) {
    return cell_window_list();
}
void tk_menu_enable(int command, int enable) {
    cell_menu_enable(command, enable);
}
// cell_menu_choose and cell_key ask this before they run a command, so the answer decides more
// than how a menu item looks.
int tk_menu_enabled(int command) {
    return cell_menu_enabled(command);
}
void tk_menu_set_current(int command) {
    cell_menu_set_current(command);
}
TkControl *tk_control_create(TkWindow *w, int kind, int id, const TkRect *r, const char *caption,
                             int visible, int enabled) {
    return cell_control_create(w, kind, id, r, caption, visible, enabled);
}
// The pointer comes by value, so the caller's own copy is not cleared and must not be used
// afterwards.
void tk_control_destroy(TkControl *c) {
    cell_control_destroy(c);
}
int tk_control_id(TkControl *c) {
    return cell_control_id(c);
}
void tk_control_enable(TkControl *c, int enable) {
    cell_control_enable(c, enable);
}
void tk_control_show(TkControl *c, int show) {
    cell_control_show(c, show);
}
void tk_control_move(TkControl *c, const TkRect *r) {
    cell_control_move(c, r);
}
void tk_control_set_caption(TkControl *c, const char *caption) {
    cell_control_set_caption(c, caption);
}
void tk_control_set_check(TkControl *c, int on) {
    cell_control_set_check(c, on);
}
int tk_control_check(TkControl *c) {
    return cell_control_check(c);
}
void tk_control_focus(TkControl *c, int focused) {
    cell_control_focus(c, focused);
}
// The order of min and max is not checked at this level; they go down as given.
void tk_scroll_set_range(TkControl *c, int min, int max) {
    cell_scroll_set_range(c, min, max);
}
void tk_scroll_set_pos(TkControl *c, int pos) {
    cell_scroll_set_pos(c, pos);
}
int tk_scroll_pos(TkControl *c) {
    return cell_scroll_pos(c);
}
TkCanvas *tk_window_canvas(TkWindow *w) {
    return cell_window_canvas(w);
}
void tk_screen_metrics(TkDeviceMetrics *m) {
    cell_screen_metrics(m);
}
void tk_canvas_metrics(TkCanvas *c, TkDeviceMetrics *m) {
    cell_canvas_metrics(c, m);
}
void tk_set_pen(TkCanvas *c, const TkPen *pen) {
    cell_set_pen(c, pen);
}
void tk_get_pen(TkCanvas *c, TkPen *pen) {
    cell_get_pen(c, pen);
}
void tk_set_brush(TkCanvas *c, const TkBrush *brush) {
    cell_set_brush(c, brush);
}
void tk_get_brush(TkCanvas *c, TkBrush *brush) {
    cell_get_brush(c, brush);
}
void tk_set_text_colour(TkCanvas *c, TkColour colour) {
    cell_set_text_colour(c, colour);
}
void tk_set_back_colour(TkCanvas *c, TkColour colour) {
    cell_set_back_colour(c, colour);
}
void tk_set_text_opaque(TkCanvas *c, int opaque) {
    cell_set_text_opaque(c, opaque);
}
void tk_save_state(TkCanvas *c) {
    cell_save_state(c);
}
void tk_restore_state(TkCanvas *c) {
    cell_restore_state(c);
}
int tk_select_font(TkCanvas *c, const TkFont *font) {
    return cell_select_font(c, font);
}
void tk_font_metrics(TkCanvas *c, TkFontMetrics *m) {
    cell_font_metrics(c, m);
}
int tk_text_width(TkCanvas *c, const char *text, int length) {
    return cell_text_width(c, text, length);
}
// The length travels beside the text and is not measured or compared with the string here.
void tk_draw_text(TkCanvas *c, int x, int y, const char *text, int length) {
    cell_draw_text(c, x, y, text, length);
}
void tk_move_to(TkCanvas *c, int x, int y) {
    cell_move_to(c, x, y);
}
void tk_line_to(TkCanvas *c, int x, int y) {
    cell_line_to(c, x, y);
}
void tk_frame_rect(TkCanvas *c, const TkRect *r) {
    cell_frame_rect(c, r);
}
void tk_fill_rect(TkCanvas *c, const TkRect *r) {
    cell_fill_rect(c, r);
}
void tk_erase_rect(TkCanvas *c, const TkRect *r) {
    cell_erase_rect(c, r);
}
void tk_draw_ellipse(TkCanvas *c, const TkRect *r) {
    cell_draw_ellipse(c, r);
}
void tk_draw_polygon(TkCanvas *c, const TkPoint *points, int count) {
    cell_draw_polygon(c, points, count);
}
void tk_set_clip(TkCanvas *c, const TkRect *r) {
    cell_set_clip(c, r);
}
void tk_scroll_rect(TkCanvas *c, const TkRect *r, int dx, int dy) {
    cell_scroll_rect(c, r, dx, dy);
}
void tk_caret_set(TkWindow *w, int x, int y) {
    cell_caret_set(w, x, y);
}
void tk_caret_show(TkWindow *w, int show) {
    cell_caret_show(w, show);
}
void tk_beep(void) {
    cell_beep();
}
int tk_ask_box(const char *text, const char *button1, const char *button2, const char *button3) {
    return cell_ask_box(text, button1, button2, button3);
}
int tk_dialog_run(int resource, TkDialogProc proc, void *data) {
    return cell_dialog_run(resource, proc, data);
}
// box_dialog calls this itself with result 2 when Escape was pressed and the press left the dialog
// open.
void tk_dialog_end(TkDialog *d, int result) {
    cell_dialog_end(d, result);
}
void tk_dialog_set_check(TkDialog *d, int id, int on) {
    cell_dialog_set_check(d, id, on);
}
int tk_dialog_check(TkDialog *d, int id) {
    return cell_dialog_check(d, id);
}
void tk_dialog_enable(TkDialog *d, int id, int enable) {
    cell_dialog_enable(d, id, enable);
}
void tk_dialog_set_text(TkDialog *d, int id, const char *text) {
    cell_dialog_set_text(d, id, text);
}
int tk_file_open_dialog(const char *title, const char *type, char *name, int size) {
    return cell_file_open_dialog(title, type, name, size);
}
int tk_file_save_dialog(const char *prompt, const char *type, const char *suggested, char *name,
                        int size) {
    return cell_file_save_dialog(prompt, type, suggested, name, size);
}
void *tk_print_setup_default(int *size) {
    return cell_print_setup_default(size);
}
int tk_print_setup_check(void *setup, int size) {
    return cell_print_setup_check(setup, size);
}
// The setup is an untyped block that must travel with its size: box_print_setup compares the size
// with its own structure before it casts the pointer.
int tk_print_setup_dialog(void *setup, int size) {
    return cell_print_setup_dialog(setup, size);
}
TkCanvas *tk_print_canvas(TkPrintJob *job) {
    return cell_print_canvas(job);
}
void tk_print_page_size(TkPrintJob *job, int *width, int *height) {
    cell_print_page_size(job, width, height);
}
int tk_print_start_page(TkPrintJob *job) {
    return cell_print_start_page(job);
}
int tk_print_next_band(TkPrintJob *job, TkRect *band) {
    return cell_print_next_band(job, band);
}
int tk_print_end_page(TkPrintJob *job) {
    return cell_print_end_page(job);
}
void tk_wait_cursor(void) {
    cell_wait_cursor();
}
// Callers have to test the result before they read the buffer; box_file falls back to "." when it
// is 0.
int tk_current_dir(char *buf, int size) {
    return cell_current_dir(buf, size);
}
int tk_startup_dir(char *buf, int size) {
    return cell_startup_dir(buf, size);
}
// The string is not copied. As with getenv, a later change of the same variable may make the
// pointer stale, so copy the text before calling tk_setenv.
const char *tk_getenv(const char *name) {
    return cell_getenv(name);
}
int tk_setenv(const char *name, const char *value) {
    return cell_setenv(name, value);
}
// Deliberately empty: the path, type and creator are ignored and no file is touched, so portable
// code may call it without asking which port it runs on.
void tk_file_set_type(const char *path, const char *type, const char *creator) {}
