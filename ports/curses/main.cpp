// main: the process entry and the event loop of pvn-dos, the character-mode program.
//
// Checklist (docs/PORTS.md): process entry in its order (single-instance
// guard, main window with menu 9001 and accelerators 9002, app_startup, the
// event loop until tk_end_program, quit query on hang-up); the settings
// values "VIDEO", "DBPATH" and "DBMEM" exchanged with the environment before
// start-up; keys, the menu bar, mouse clicks and the full-screen graph.
#include "ports/curses/port.h"
#include "support/profile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void hook_box(const char *kind, const char *text) {
    box_message(kind, text);
}
int hook_ask(const char *text, const char *b1, const char *b2, const char *b3) {
    return box_ask(text, b1, b2, b3);
}
void hook_beep(void) {
    term_beep();
}
void hook_wait(void) {
    screen_set_waiting(1);
}

// A quit request from outside (the terminal hung up, SIGTERM): the program
// is asked for consent and, when it agrees, shuts down in order.
void quit_from_outside(void) {
    TkEvent e = tk_event(TK_EV_QUIT, tk_main_window());
    e.query = 1;
    if (tk_send_event(tk_main_window(), &e)) {
        app_shutdown();
        tk_end_program();
    }
}

void key_input(const Input &in) {
    if (TkWindow *gw = graph_screen_window()) {
        // The full-screen graph: F3 prints the screen, Esc or Enter closes it.
        if (in.key == TK_KEY_F(3) && !in.alt && !in.control) {
            print_graph_screen(gw);
            return;
        }
        if (in.key == TK_KEY_ENTER || in.key == TK_KEY_ESCAPE) {
            cell_key(TK_KEY_ESCAPE, 0, 0, 0);
            return;
        }
        if (in.key == TK_KEY_F(10) || in.alt) return; // no menu bar on the graph screen
        cell_key(in.key, in.shift, in.control, 0, in.ch);
        return;
    }
    cell_key(in.key, in.shift, in.control, in.alt, in.ch);
}

void mouse_input(const Input &in) {
    if (graph_screen_window()) return;
    // While the menu bar is open it takes the clicks; the wheel does nothing.
    if (cell_menubar_is_open() && in.button != 1) return;
    if (in.button == 1 && cell_menu_click(in.col, in.row)) return;
    if (in.button == 4 || in.button == 5) {
        // The wheel scrolls the active window's scroll bar, or moves as the arrow keys.
        TkWindow *w = tk_active_window();
        if (!w) return;
        for (TkControl *c : w->controls)
            if (c->kind == TK_SCROLL_BAR && c->visible && c->enabled) {
                int c0, c1, r0, r1;
                cell_cover(&c->rect, &c0, &c1, &r0, &r1);
                int row = in.button == 4 ? r0 : r1;
                for (int i = 0; i < 3; i++)
                    cell_click(w, c0 * CELL_W + CELL_W / 2, row * CELL_H + CELL_H / 2, 0);
                return;
            }
        cell_key(in.button == 4 ? TK_KEY_UP : TK_KEY_DOWN, 0, 0, 0);
        return;
    }
    if (in.button != 1) return;
    TkWindow *w = cell_window_at(in.col, in.row);
    if (!w) return;
    int hit = screen_frame_hit(w, in.col, in.row);
    if (hit == 1) {
        cell_close_box(w);
        return;
    }
    if (hit == 2) {
        tk_window_front(w);
        return;
    }
    int col, row;
    cell_view_from_screen(w, in.col, in.row, &col, &row);
    if (col < 0) return;
    cell_click(w, col * CELL_W + CELL_W / 2, row * CELL_H + CELL_H / 2, in.double_click);
}

} // namespace

void env_settings_exchange(void) {
    if (!profile_open(TK_PROGRAM_NAME)) return;
    static const char *const keys[] = {"VIDEO", "DBPATH", "DBMEM"};
    for (const char *key : keys) {
        const char *v = getenv(key);
        if (v) {
            if (strlen(v) < 256) profile_put_text(key, v);
            continue;
        }
        char buf[257];
        memset(buf, 0, sizeof buf);
        if (!profile_get(key, buf, 256)) continue;
        // A stored value is outside input: only printable text reaches the environment.
        int ok = 1;
        for (const char *p = buf; *p; p++)
            if ((unsigned char)*p < 32 || *p == 127) ok = 0;
        if (ok) setenv(key, buf, 1);
    }
    profile_close();
}

int main(void) {
    if (!term_start()) {
        fprintf(stderr, "pvn-dos: this program needs a terminal.\n");
        return 1;
    }
    CellHooks hooks;
    memset(&hooks, 0, sizeof hooks);
    hooks.box = hook_box;
    hooks.ask = hook_ask;
    hooks.dialog = box_dialog;
    hooks.file = box_file;
    hooks.print_page = print_hook_page;
    hooks.print_start = print_hook_start;
    hooks.print_dialog = box_print_setup;
    hooks.beep = hook_beep;
    hooks.wait_cursor = hook_wait;
    // The menu bar on the first row, the key bar on the last, the work area between.
    int cols = std::max(term_cols(), 1), rows = std::max(term_rows(), 3);
    if (!cell_screen_init(cols, rows, 1, rows - 2, &hooks)) {
        term_stop();
        fprintf(stderr, "pvn-dos: the menu or accelerator resources are malformed.\n");
        return 1;
    }
    if (!tk_single_instance(TK_PROGRAM_NAME)) return 1;
    env_settings_exchange();
    term_set_video(term_video_parse(getenv("VIDEO")));
    screen_refresh();
    if (!app_startup()) return 1;
    while (!wm_ended()) {
        tk_process_pending();
        if (wm_ended()) break;
        screen_set_waiting(0);
        screen_refresh();
        Input in = term_read();
        switch (in.kind) {
        case IN_HANGUP:
            quit_from_outside();
            if (!wm_ended()) {
                // Nobody is left to answer; end without the program's consent.
                app_shutdown();
                tk_end_program();
            }
            break;
        case IN_RESIZE:
            screen_resized();
            break;
        case IN_KEY:
            // Nothing is taken unseen while the screen is too small to show it.
            if (!screen_too_small()) key_input(in);
            break;
        case IN_MOUSE:
            if (!screen_too_small()) mouse_input(in);
            break;
        }
    }
    term_stop();
    return 0;
}
