// cell_windows: the main window, the stack of child windows, events, menus,
// accelerators, controls and carets of the character-cell ports.
#include "ports/cell/cell.h"

#include "support/findfile.h"
#include "support/memory.h"
#include "support/strlist.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <unistd.h>

namespace {

struct Queued {
    TkWindow *window;
    TkEvent event;
};

// Windows and controls come from the program's allocator, so tests that make
// allocations fail reach the "cannot create" paths.
template <class T> T *make(void) {
    void *p = mem_alloc(sizeof(T));
    return p ? new (p) T() : nullptr;
}
template <class T> void unmake(T *p) {
    if (!p) return;
    p->~T();
    mem_free(p);
}
void free_window(TkWindow *w) {
    for (TkControl *c : w->controls)
        unmake(c);
    w->controls.clear();
    unmake(w);
}

struct Screen;
void release_all(Screen &s);

struct Screen {
    int cols = 0, rows = 0, client_top = 0, client_rows = 0;
    CellHooks hooks{};
    TkWindow *main = nullptr;
    std::vector<TkWindow *> z; // child windows, front first (shown or hidden)
    std::vector<TkWindow *> graveyard;
    std::deque<Queued> queue;
    int depth = 0; // handlers running
    TkWindow *active = nullptr;
    std::vector<MenuEntry> menu;
    std::vector<int> menu_on;
    std::vector<AccelEntry> accel;
    int current_menu = 0;
    int ended = 0;
    int tearing_down = 0; // cell_screen_reset closes the windows: no activations
    Screen() = default;
    Screen &operator=(Screen &&) = default;
    // Windows still open when the program ends are released with the screen.
    ~Screen() { release_all(*this); }
};

void release_all(Screen &s) {
    for (TkWindow *w : s.z)
        free_window(w);
    for (TkWindow *w : s.graveyard)
        free_window(w);
    if (s.main) free_window(s.main);
    s.z.clear();
    s.graveyard.clear();
    s.main = nullptr;
}

Screen S;

// Frees closed windows once no handler runs any more.
void collect(void) {
    if (S.depth > 0) return;
    std::vector<TkWindow *> dead;
    dead.swap(S.graveyard);
    for (TkWindow *w : dead)
        free_window(w);
}

struct Guard {
    Guard() { S.depth++; }
    ~Guard() {
        S.depth--;
        collect();
    }
};

void changed(void) {
    if (S.hooks.screen_changed) S.hooks.screen_changed();
}

TkWindow *front_visible(void) {
    for (TkWindow *w : S.z)
        if (w->visible && !w->dead) return w;
    return nullptr;
}

int deliver(TkWindow *w, TkEvent *e) {
    if (!w || w->dead || !w->handler) return 0;
    Guard g;
    e->window = w;
    return w->handler(w, e);
}

// Sends the activation changes after the z-order or visibility changed.
void update_active(void) {
    if (S.tearing_down) return;
    for (int round = 0; round < 16; round++) {
        TkWindow *now = front_visible();
        if (now == S.active) return;
        TkWindow *old = S.active;
        S.active = now;
        if (old && !old->dead) {
            TkEvent e = tk_event(TK_EV_ACTIVATE, old);
            e.active = 0;
            deliver(old, &e);
        }
        if (now && S.active == now) {
            TkEvent e = tk_event(TK_EV_ACTIVATE, now);
            e.active = 1;
            deliver(now, &e);
        }
    }
}

void to_front(TkWindow *w) {
    auto it = std::find(S.z.begin(), S.z.end(), w);
    if (it == S.z.end()) return;
    S.z.erase(it);
    S.z.insert(S.z.begin(), w);
}

int valid_child(TkWindow *w) {
    return w && !w->dead && std::find(S.z.begin(), S.z.end(), w) != S.z.end();
}

} // namespace

// ---- The screen ----------------------------------------------------------------

int cell_screen_init(int cols, int rows, int client_top, int client_rows, const CellHooks *hooks) {
    cell_screen_reset();
    S.cols = cols, S.rows = rows, S.client_top = client_top, S.client_rows = client_rows;
    if (hooks) S.hooks = *hooks;
    startup_dir_record(); // kept from the first call on
    S.main = make<TkWindow>();
    if (!S.main) return 0;
    S.main->is_main = 1;
    S.main->visible = 1;
    S.main->title = TK_PROGRAM_NAME;
    S.main->handler = app_main_event;
    cell_canvas_init(&S.main->canvas, cols, client_rows, S.main);

    MenuEntry menu[64];
    int n = menu_resource_load(TK_MENU_RESOURCE, menu, 64);
    AccelEntry accel[64];
    int m = accel_resource_load(TK_ACCEL_RESOURCE, accel, 64);
    if (n < 0 || m < 0) return 0;
    S.menu.assign(menu, menu + n);
    S.menu_on.assign(n, 1);
    S.accel.assign(accel, accel + m);
    return 1;
}

void cell_screen_reset(void) {
    cell_menubar_close();
    S.queue.clear();
    // Every window gets its destroyed event, so what its handler owns is
    // released as when the program closes it.
    S.tearing_down = 1;
    for (int n = 0; n < 100000 && !S.z.empty(); n++)
        cell_window_close(S.z.front());
    collect();
    release_all(S);
    S = Screen();
}

void cell_screen_resize(int cols, int rows, int client_top, int client_rows) {
    if (!S.main) return;
    S.cols = std::max(cols, 0), S.rows = std::max(rows, 0);
    S.client_top = client_top, S.client_rows = std::max(client_rows, 0);
    CellState keep = S.main->canvas.st;
    cell_canvas_init(&S.main->canvas, S.cols, S.client_rows, S.main);
    S.main->canvas.st = keep;
    cell_invalidate(S.main, nullptr);
    for (TkWindow *w : S.z)
        if (w->visible && !w->dead) cell_invalidate(w, nullptr);
    changed();
}

const CellHooks *cell_hooks(void) {
    return &S.hooks;
}
int cell_screen_cols(void) {
    return S.cols;
}
int cell_screen_rows(void) {
    return S.rows;
}

// ---- Windows -------------------------------------------------------------------

TkWindow *cell_main_window(void) {
    return S.main;
}

TkWindow *cell_window_create(const char *title, TkHandler handler, void *data) {
    TkWindow *w = make<TkWindow>();
    if (!w) return nullptr;
    w->title = title ? title : "";
    w->handler = handler;
    w->data = data;
    cell_canvas_init(&w->canvas, 0, 0, w);
    S.z.push_back(w); // hidden windows wait behind the others
    return w;
}

void cell_window_set_handler(TkWindow *w, TkHandler handler, void *data) {
    if (!w || w->dead) return;
    w->handler = handler;
    w->data = data;
}

void *cell_window_data(TkWindow *w) {
    return w && !w->dead ? w->data : nullptr;
}

void cell_window_set_kind(TkWindow *w, int kind) {
    if (w && !w->dead && !w->is_main) w->kind = kind;
}
int cell_window_kind(TkWindow *w) {
    return w && !w->dead ? w->kind : TK_WINDOW_PLAIN;
}

void cell_window_place(TkWindow *w, int x, int y, int width, int height) {
    if (!w || w->is_main || w->dead) return;
    w->x = x, w->y = y;
    int cols = std::min(std::max(cell_of_pixel(width + CELL_W - 1, CELL_W), 0), S.cols);
    int rows = std::min(std::max(cell_of_pixel(height + CELL_H - 1, CELL_H), 0), S.client_rows);
    if (cols != w->canvas.cols || rows != w->canvas.rows) {
        CellState keep = w->canvas.st;
        cell_canvas_init(&w->canvas, cols, rows, w);
        w->canvas.st = keep;
    }
    if (w->visible) cell_invalidate(w, nullptr);
    changed();
}

void cell_window_show(TkWindow *w, int show) {
    if (!valid_child(w)) return;
    Guard g;
    if (show) {
        int was = w->visible;
        w->visible = 1;
        to_front(w);
        if (!was) cell_invalidate(w, nullptr);
    } else {
        w->visible = 0;
        w->caret_on = 0;
    }
    update_active();
    changed();
}

int cell_window_visible(TkWindow *w) {
    return w && !w->dead && w->visible;
}

void cell_window_front(TkWindow *w) {
    if (!valid_child(w) || !w->visible) return;
    Guard g;
    to_front(w);
    update_active();
    changed();
}

void cell_window_close(TkWindow *w) {
    // A second close from inside the destroyed event does nothing.
    if (!valid_child(w) || w->closing) return;
    Guard g;
    w->closing = 1;
    TkEvent e = tk_event(TK_EV_DESTROYED, w);
    deliver(w, &e);
    w->dead = 1;
    S.z.erase(std::find(S.z.begin(), S.z.end(), w));
    S.queue.erase(std::remove_if(S.queue.begin(), S.queue.end(),
                                 [w](const Queued &q) { return q.window == w; }),
                  S.queue.end());
    for (TkControl *c : w->controls)
        unmake(c);
    w->controls.clear();
    S.graveyard.push_back(w);
    if (S.active == w) S.active = nullptr;
    update_active();
    changed();
}

void cell_window_set_title(TkWindow *w, const char *title) {
    if (!w || w->dead) return;
    w->title = title ? title : "";
    changed();
}

int cell_window_title(TkWindow *w, char *buf, int size) {
    if (size <= 0) return 0;
    const std::string &t = w && !w->dead ? w->title : std::string();
    int n = (int)std::min(t.size(), (size_t)size - 1);
    memcpy(buf, t.data(), n);
    buf[n] = 0;
    return n;
}

void cell_window_client_rect(TkWindow *w, TkRect *r) {
    if (!w) w = S.main;
    *r = TkRect{0, 0, w->canvas.cols * CELL_W, w->canvas.rows * CELL_H};
}

void cell_invalidate(TkWindow *w, const TkRect *r) {
    if (!w || w->dead) return;
    TkRect all{0, 0, w->canvas.cols * CELL_W, w->canvas.rows * CELL_H};
    TkRect a = r ? *r : all;
    for (Queued &q : S.queue)
        if (q.window == w && q.event.kind == TK_EV_REDRAW) {
            TkRect &b = q.event.rect;
            b = TkRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                       std::max(a.bottom, b.bottom)};
            return;
        }
    TkEvent e = tk_event(TK_EV_REDRAW, w);
    e.rect = a;
    S.queue.push_back(Queued{w, e});
}

TkWindow *cell_active_window(void) {
    return S.active && !S.active->dead ? S.active : nullptr;
}

int cell_send_event(TkWindow *w, TkEvent *e) {
    return deliver(w, e);
}

void cell_post_event(TkWindow *w, const TkEvent *e) {
    if (!w || w->dead) return;
    S.queue.push_back(Queued{w, *e});
}

void cell_process_pending(void) {
    Guard g;
    // A handler that keeps asking for redraws of itself cannot hang the program.
    for (int n = 0; n < 100000 && !S.queue.empty(); n++) {
        Queued q = S.queue.front();
        S.queue.pop_front();
        TkWindow *w = q.window;
        if (w->dead) continue;
        if (q.event.kind == TK_EV_REDRAW) {
            if (!w->visible && !w->is_main) continue;
            TkCanvas *c = &w->canvas;
            CellState keep = c->st;
            c->st.has_clip = 0;
            c->st.back = TK_WINDOW_BACK;
            c->st.text = TK_WINDOW_TEXT;
            cell_erase_rect(c, &q.event.rect);
            c->st = keep;
        }
        deliver(w, &q.event);
    }
    changed();
}

void cell_end_program(void) {
    S.ended = 1;
}
int cell_program_ended(void) {
    return S.ended;
}

StrList *cell_window_list(void) {
    StrList *l = sl_create();
    if (!l) return nullptr;
    for (TkWindow *w : S.z)
        if (w->visible && !w->dead && !sl_append(l, w->title.c_str(), (intptr_t)w)) {
            sl_free(l);
            return nullptr;
        }
    return l;
}

TkWindow *cell_window_at(int col, int row) {
    for (TkWindow *w : S.z) {
        if (!w->visible || w->dead) continue;
        int c0 = cell_of_pixel(w->x, CELL_W) - 1,
            r0 = S.client_top + cell_of_pixel(w->y, CELL_H) - 1;
        if (col >= c0 && col <= c0 + w->canvas.cols + 1 && row >= r0 &&
            row <= r0 + w->canvas.rows + 1)
            return w;
    }
    return nullptr;
}

// ---- Menus ---------------------------------------------------------------------

static int menu_index(int command) {
    for (size_t i = 0; i < S.menu.size(); i++)
        if (S.menu[i].kind == MENU_ITEM && S.menu[i].command == command) return (int)i;
    return -1;
}

void cell_menu_enable(int command, int enable) {
    for (size_t i = 0; i < S.menu.size(); i++)
        if (S.menu[i].kind == MENU_ITEM && S.menu[i].command == command) S.menu_on[i] = enable != 0;
    changed();
}

int cell_menu_enabled(int command) {
    int i = menu_index(command);
    return i >= 0 && S.menu_on[i];
}

void cell_menu_set_current(int command) {
    S.current_menu = command;
}
int cell_menu_current(void) {
    return S.current_menu;
}
const std::vector<MenuEntry> &cell_menu_entries(void) {
    return S.menu;
}

static void run_command(int command) {
    if (tk_builtin_command(command)) return;
    TkEvent e = tk_event(TK_EV_COMMAND, S.main);
    e.command = command;
    deliver(S.main, &e);
}

int cell_menu_choose(int command) {
    if (!cell_menu_enabled(command)) return 0;
    Guard g;
    run_command(command);
    return 1;
}

int cell_key(int key, int shift, int control, int alt, uint32_t ch) {
    Guard g;
    if (cell_menubar_is_open()) {
        int chosen = cell_menubar_key(key, alt);
        if (chosen) run_command(chosen);
        changed();
        return 1;
    }
    int bar = S.client_top > 0;
    if (bar && key == TK_KEY_F(10) && !control && !alt) {
        cell_menubar_open(0);
        changed();
        return 1;
    }
    int command = accel_lookup(S.accel.data(), (int)S.accel.size(), key, shift, control, alt);
    if (command) {
        // Like a menu choice, an accelerator of a disabled item does nothing.
        if (menu_index(command) < 0 || cell_menu_enabled(command)) run_command(command);
        return 1;
    }
    if (alt && ((key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z'))) {
        int letter = key | 0x20;
        if (bar && cell_menubar_open(letter)) {
            changed();
            return 1;
        }
        // Alt and a letter that names no menu is the window's mnemonic key.
        key = letter - 96, shift = 0, control = 1;
    }
    TkWindow *w = cell_active_window();
    if (!w) return 0;
    TkEvent e = tk_event(TK_EV_KEY, w);
    e.key = key, e.shift = shift, e.control = control, e.alt = alt;
    e.ch = ch ? ch : key >= 32 && key <= 126 && !control ? (uint32_t)key : 0;
    return deliver(w, &e);
}

int cell_menu_click(int col, int row) {
    if (S.client_top <= 0 || (!cell_menubar_is_open() && row != 0)) return 0;
    Guard g;
    int chosen = cell_menubar_click(col, row);
    if (chosen) run_command(chosen);
    changed();
    return 1;
}

// ---- Controls ------------------------------------------------------------------

TkControl *cell_control_create(TkWindow *w, int kind, int id, const TkRect *r, const char *caption,
                               int visible, int enabled) {
    if (!w || w->dead || kind < TK_PUSH_BUTTON || kind > TK_SCROLL_BAR) return nullptr;
    TkControl *c = make<TkControl>();
    if (!c) return nullptr;
    c->window = w;
    c->kind = kind, c->id = id, c->rect = *r;
    c->caption = caption ? caption : "";
    c->visible = visible != 0, c->enabled = enabled != 0;
    w->controls.push_back(c);
    changed();
    return c;
}

void cell_control_destroy(TkControl *c) {
    if (!c) return;
    std::vector<TkControl *> &v = c->window->controls;
    auto it = std::find(v.begin(), v.end(), c);
    if (it != v.end()) v.erase(it);
    unmake(c);
    changed();
}

int cell_control_id(TkControl *c) {
    return c ? c->id : 0;
}
void cell_control_enable(TkControl *c, int enable) {
    if (c) c->enabled = enable != 0, changed();
}
void cell_control_show(TkControl *c, int show) {
    if (c) c->visible = show != 0, changed();
}
void cell_control_move(TkControl *c, const TkRect *r) {
    if (c) c->rect = *r, changed();
}
void cell_control_set_caption(TkControl *c, const char *caption) {
    if (c) c->caption = caption ? caption : "", changed();
}
void cell_control_set_check(TkControl *c, int on) {
    if (c) c->check = on != 0, changed();
}
int cell_control_check(TkControl *c) {
    return c ? c->check : 0;
}
void cell_control_focus(TkControl *c, int focused) {
    if (c) c->focused = focused != 0, changed();
}
void cell_scroll_set_range(TkControl *c, int min, int max) {
    if (!c) return;
    c->min = min, c->max = std::max(min, max);
    c->pos = std::min(std::max(c->pos, c->min), c->max);
    changed();
}
void cell_scroll_set_pos(TkControl *c, int pos) {
    if (!c) return;
    c->pos = std::min(std::max(pos, c->min), c->max);
    changed();
}
int cell_scroll_pos(TkControl *c) {
    return c ? c->pos : 0;
}

// The row of a scroll bar's thumb, between its arrow rows r0 and r1.
int cell_scroll_thumb_row(const TkControl *c, int r0, int r1) {
    int track = r1 - r0 - 1;
    if (track <= 0) return r0;
    if (c->max <= c->min) return r0 + 1;
    return r0 + 1 + (int)((long long)(c->pos - c->min) * (track - 1) / (c->max - c->min));
}

void cell_click(TkWindow *w, int x, int y, int double_click) {
    if (!valid_child(w) || !w->visible) return;
    Guard g;
    if (w != S.active) cell_window_front(w);
    if (w->dead) return;
    int col = cell_of_pixel(x, CELL_W), row = cell_of_pixel(y, CELL_H);
    for (auto it = w->controls.rbegin(); it != w->controls.rend(); ++it) {
        TkControl *c = *it;
        if (!c->visible) continue;
        int c0, c1, r0, r1;
        cell_cover(&c->rect, &c0, &c1, &r0, &r1);
        if (col < c0 || col > c1 || row < r0 || row > r1) continue;
        if (!c->enabled) break; // a click on the window there, as Qt passes it on
        TkEvent e = tk_event(TK_EV_CONTROL, w);
        e.id = c->id;
        e.source = c;
        if (c->kind == TK_SCROLL_BAR) {
            int t = cell_scroll_thumb_row(c, r0, r1);
            e.action = row == r0   ? TK_SCROLL_LINE_UP
                       : row == r1 ? TK_SCROLL_LINE_DOWN
                       : row < t   ? TK_SCROLL_PAGE_UP
                       : row > t   ? TK_SCROLL_PAGE_DOWN
                                   : TK_SCROLL_NONE;
            if (e.action == TK_SCROLL_NONE) return;
        }
        deliver(w, &e);
        return;
    }
    TkEvent e = tk_event(double_click ? TK_EV_DOUBLE_CLICK : TK_EV_MOUSE_DOWN, w);
    e.x = x, e.y = y;
    deliver(w, &e);
}

void cell_close_box(TkWindow *w) {
    if (!valid_child(w)) return;
    TkEvent e = tk_event(TK_EV_CLOSE, w);
    deliver(w, &e);
}

// ---- Caret and the rest ----------------------------------------------------------

TkCanvas *cell_window_canvas(TkWindow *w) {
    return w ? &w->canvas : nullptr;
}

void cell_screen_metrics(TkDeviceMetrics *m) {
    m->width = S.cols * CELL_W;
    m->height = S.rows * CELL_H;
    m->xres = m->yres = 96;
}

void cell_caret_set(TkWindow *w, int x, int y) {
    if (!w || w->dead) return;
    w->caret_x = x, w->caret_y = y;
    changed();
}

void cell_caret_show(TkWindow *w, int show) {
    if (!w || w->dead) return;
    w->caret_on = show != 0;
    changed();
}

void cell_caret_cell(TkWindow *w, int *col, int *row, int *visible) {
    *col = cell_of_pixel(w->caret_x, CELL_W);
    *row = cell_of_pixel(w->caret_y - CELL_ASCENT + CELL_H / 2, CELL_H);
    *visible = w->caret_on && w->visible && !w->dead;
}

int cell_screen_client_top(void) {
    return S.client_top;
}

void cell_beep(void) {
    if (S.hooks.beep) S.hooks.beep();
}

void cell_wait_cursor(void) {
    if (S.hooks.wait_cursor) S.hooks.wait_cursor();
}

// Child windows bottom to top, for rendering.
std::vector<TkWindow *> cell_windows_bottom_up(void) {
    std::vector<TkWindow *> v;
    for (auto it = S.z.rbegin(); it != S.z.rend(); ++it)
        if ((*it)->visible && !(*it)->dead) v.push_back(*it);
    return v;
}

static int copy_out(const std::string &s, char *buf, int size) {
    if (size <= 0 || s.size() >= (size_t)size) return 0;
    memcpy(buf, s.c_str(), s.size() + 1);
    return 1;
}

int cell_current_dir(char *buf, int size) {
    char tmp[4096];
    if (!getcwd(tmp, sizeof tmp)) return 0;
    return copy_out(tmp, buf, size);
}

int cell_startup_dir(char *buf, int size) {
    const char *dir = startup_dir();
    return dir ? copy_out(dir, buf, size) : 0;
}

const char *cell_getenv(const char *name) {
    return name ? getenv(name) : nullptr;
}

int cell_setenv(const char *name, const char *value) {
    return name && value && setenv(name, value, 1) == 0;
}
