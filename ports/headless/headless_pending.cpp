// headless: placeholder definitions of the toolkit operations, replaced by the
// character-cell implementation as it lands.
#include "app/toolkit.h"

// These definitions satisfy the toolkit's interface without doing any work: actions have empty
// bodies, and queries return 0 or null. No state is kept, so a setter has no effect on the
// matching getter and calls may come in any order. Output arguments are not written, so a caller
// sees whatever it had put there before the call.
TkWindow *tk_main_window(void) {
    return nullptr;
}
// The handler and data are not kept, so nothing here ever calls the handler.
TkWindow *tk_window_create(const char *title, TkHandler handler, void *data) {
    return nullptr;
}
void tk_window_set_handler(TkWindow *w, TkHandler handler, void *data) {}
void *tk_window_data(TkWindow *w) {
    return nullptr;
}
void tk_window_place(TkWindow *w, int x, int y, int width, int height) {}
void tk_window_show(TkWindow *w, int show) {}
int tk_window_visible(TkWindow *w) {
    return 0;
}
void tk_window_front(TkWindow *w) {}
void tk_window_close(TkWindow *w) {}
void tk_window_set_title(TkWindow *w, const char *title) {}
// Not even a terminator is written to buf, so it must not be read as a string after a 0 result.
int tk_window_title(TkWindow *w, char *buf, int size) {
    return 0;
}
void tk_window_client_rect(TkWindow *w, TkRect *r) {}
void tk_invalidate(TkWindow *w, const TkRect *r) {}
TkWindow *tk_active_window(void) {
    return nullptr;
}
// The event reaches no handler. For a quit query, 0 means that consent was not given.
int tk_send_event(TkWindow *w, TkEvent *e) {
    return 0;
}
void tk_post_event(TkWindow *w, const TkEvent *e) {}
// tk_post_event drops its event, so there is never anything to deliver here.
void tk_process_pending(void) {}
void tk_end_program(void) {}
// Null, not an empty list: nothing is allocated.
StrList *tk_window_list(void) {
    return nullptr;
}
void tk_menu_enable(int command, int enable) {}
// Stays 0 even after tk_menu_enable(command, 1).
int tk_menu_enabled(int command) {
    return 0;
}
void tk_menu_set_current(int command) {}
TkControl *tk_control_create(TkWindow *w, int kind, int id, const TkRect *r, const char *caption,
                             int visible, int enabled) {
    return nullptr;
}
void tk_control_destroy(TkControl *c) {}
int tk_control_id(TkControl *c) {
    return 0;
}
void tk_control_enable(TkControl *c, int enable) {}
void tk_control_show(TkControl *c, int show) {}
void tk_control_move(TkControl *c, const TkRect *r) {}
void tk_control_set_caption(TkControl *c, const char *caption) {}
void tk_control_set_check(TkControl *c, int on) {}
// Gives 0 even after tk_control_set_check(c, 1).
int tk_control_check(TkControl *c) {
    return 0;
}
void tk_scroll_set_range(TkControl *c, int min, int max) {}
void tk_scroll_set_pos(TkControl *c, int pos) {}
int tk_scroll_pos(TkControl *c) {
    return 0;
}
TkCanvas *tk_window_canvas(TkWindow *w) {
    return nullptr;
}
void tk_screen_metrics(TkDeviceMetrics *m) {}
void tk_canvas_metrics(TkCanvas *c, TkDeviceMetrics *m) {}
void tk_set_pen(TkCanvas *c, const TkPen *pen) {}
// pen keeps the caller's values, so set it beforehand if it is to be handed back to tk_set_pen
// later.
void tk_get_pen(TkCanvas *c, TkPen *pen) {}
void tk_set_brush(TkCanvas *c, const TkBrush *brush) {}
void tk_get_brush(TkCanvas *c, TkBrush *brush) {}
void tk_set_text_colour(TkCanvas *c, TkColour colour) {}
void tk_set_back_colour(TkCanvas *c, TkColour colour) {}
void tk_set_text_opaque(TkCanvas *c, int opaque) {}
void tk_save_state(TkCanvas *c) {}
void tk_restore_state(TkCanvas *c) {}
int tk_select_font(TkCanvas *c, const TkFont *font) {
    return 0;
}
void tk_font_metrics(TkCanvas *c, TkFontMetrics *m) {}
// Every text measures 0, so centring one in a width of 100 would start it at 50.
int tk_text_width(TkCanvas *c, const char *text, int length) {
    return 0;
}
void tk_draw_text(TkCanvas *c, int x, int y, const char *text, int length) {}
void tk_move_to(TkCanvas *c, int x, int y) {}
void tk_line_to(TkCanvas *c, int x, int y) {}
void tk_frame_rect(TkCanvas *c, const TkRect *r) {}
void tk_fill_rect(TkCanvas *c, const TkRect *r) {}
void tk_erase_rect(TkCanvas *c, const TkRect *r) {}
void tk_draw_ellipse(TkCanvas *c, const TkRect *r) {}
void tk_draw_polygon(TkCanvas *c, const TkPoint *points, int count) {}
void tk_set_clip(TkCanvas *c, const TkRect *r) {}
void tk_scroll_rect(TkCanvas *c, const TkRect *r, int dx, int dy) {}
void tk_caret_set(TkWindow *w, int x, int y) {}
void tk_caret_show(TkWindow *w, int show) {}
void tk_beep(void) {}
// 0 is none of the button numbers 1 to 3, so it picks no button.
int tk_ask_box(const char *text, const char *button1, const char *button2, const char *button3) {
    return 0;
}
// Returns at once without calling proc.
int tk_dialog_run(int resource, TkDialogProc proc, void *data) {
    return 0;
}
void tk_dialog_end(TkDialog *d, int result) {}
void tk_dialog_set_check(TkDialog *d, int id, int on) {}
int tk_dialog_check(TkDialog *d, int id) {
    return 0;
}
void tk_dialog_enable(TkDialog *d, int id, int enable) {}
void tk_dialog_set_text(TkDialog *d, int id, const char *text) {}
// 0 reads as a cancelled dialog, and name is unchanged.
int tk_file_open_dialog(const char *title, const char *type, char *name, int size) {
    return 0;
}
int tk_file_save_dialog(const char *prompt, const char *type, const char *suggested, char *name,
                        int size) {
    return 0;
}
void tk_file_set_type(const char *path, const char *type, const char *creator) {}
// size is not set either, so check the pointer before using it.
void *tk_print_setup_default(int *size) {
    return nullptr;
}
int tk_print_setup_check(void *setup, int size) {
    return 0;
}
int tk_print_setup_dialog(void *setup, int size) {
    return 0;
}
// No job is created; the print functions below ignore their job argument, so null does no harm
// there.
TkPrintJob *tk_print_start(const void *setup, int size, const char *name) {
    return nullptr;
}
TkCanvas *tk_print_canvas(TkPrintJob *job) {
    return nullptr;
}
void tk_print_page_size(TkPrintJob *job, int *width, int *height) {}
int tk_print_start_page(TkPrintJob *job) {
    return 0;
}
// A loop that runs while this is non-zero ends before its first pass, with band unset.
int tk_print_next_band(TkPrintJob *job, TkRect *band) {
    return 0;
}
int tk_print_end_page(TkPrintJob *job) {
    return 0;
}
int tk_print_end(TkPrintJob *job) {
    return 0;
}
int tk_clipboard_available(void) {
    return 0;
}
int tk_clipboard_put_text(const char *text) {
    return 0;
}
int tk_clipboard_put_picture(TkWindow *w, const TkRect *r) {
    return 0;
}
void tk_wait_cursor(void) {}
int tk_current_dir(char *buf, int size) {
    return 0;
}
int tk_startup_dir(char *buf, int size) {
    return 0;
}
// Gives null for every name, including one just passed to tk_setenv, and does not consult the
// process environment.
const char *tk_getenv(const char *name) {
    return nullptr;
}
int tk_setenv(const char *name, const char *value) {
    return 0;
}
