// cell_windows: the screen, the main window, child windows with their cell
// canvas, menus, accelerators, keys and clicks, controls and carets of the
// character-cell ports. The order of the windows, activation, closing and the
// event queue are the window model's (toolkit/window_model.h).
#include "ports/cell/cell.h"

#include "support/findfile.h"
#include "support/memory.h"
#include "support/strlist.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>

namespace {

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

struct Screen {
    int cols = 0, rows = 0, client_top = 0, client_rows = 0;
    CellHooks hooks{};
    TkWindow *main = nullptr;
    std::vector<MenuEntry> menu;
    std::vector<int> menu_on;
    std::vector<AccelEntry> accel;
    int current_menu = 0;
    Screen() = default;
    Screen &operator=(Screen &&) = default;
    ~Screen() { unmake(main); }
};

Screen S;

// The largest window canvas, in cells each way.
const int MAX_WINDOW_CELLS = 512;

void changed(void) {
    if (S.hooks.screen_changed) S.hooks.screen_changed();
}

// ---- What the window model asks of this layer ----------------------------------------

WmWindow *part(TkWindow *w) {
    return w;
}

void shown(TkWindow *w, int show) {
    if (!show) w->caret_on = 0;
}

// The erased cells take the window colours, whatever the program set last.
void erase(TkWindow *w, const TkRect *r) {
    TkCanvas *c = &w->canvas;
    CellState keep = c->st;
    c->st.has_clip = 0;
    c->st.back = TK_WINDOW_BACK;
    c->st.text = TK_WINDOW_TEXT;
    tk_erase_rect(c, r);
    c->st = keep;
}

void drop_controls(TkWindow *w) {
    for (TkControl *c : w->controls)
        unmake(c);
    w->controls.clear();
}

void release(TkWindow *w) {
    drop_controls(w);
    unmake(w);
}

const WmPortOps cell_ops = {part,    shown,   erase,   nullptr, nullptr, drop_controls,
                            release, nullptr, nullptr, nullptr, changed};

} // namespace

// ---- The screen ----------------------------------------------------------------

int cell_screen_init(int cols, int rows, int client_top, int client_rows, const CellHooks *hooks) {
    cell_screen_reset();
    S.cols = cols, S.rows = rows, S.client_top = client_top, S.client_rows = client_rows;
    if (hooks) S.hooks = *hooks;
    startup_dir_record(); // kept from the first call on
    S.main = make<TkWindow>();
    if (!S.main) return 0;
    wm_start(&cell_ops, S.main);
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
    wm_reset(1);
    unmake(S.main);
    S.main = nullptr;
    S = Screen();
}

void cell_screen_resize(int cols, int rows, int client_top, int client_rows) {
    if (!S.main) return;
    S.cols = std::max(cols, 0), S.rows = std::max(rows, 0);
    S.client_top = client_top, S.client_rows = std::max(client_rows, 0);
    CellState keep = S.main->canvas.st;
    cell_canvas_init(&S.main->canvas, S.cols, S.client_rows, S.main);
    S.main->canvas.st = keep;
    tk_invalidate(S.main, nullptr);
    for (TkWindow *w : wm_windows())
        if (w->visible) tk_invalidate(w, nullptr);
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

TkWindow *tk_window_create(const char *title, TkHandler handler, void *data) {
    TkWindow *w = make<TkWindow>();
    if (!w) return nullptr;
    cell_canvas_init(&w->canvas, 0, 0, w);
    wm_add(w, title, handler, data);
    return w;
}

void cell_window_place(TkWindow *w, int x, int y, int width, int height) {
    if (!w || w->is_main || w->dead) return;
    w->x = x, w->y = y;
    // The canvas keeps the size asked for, whatever the screen is now: what
    // does not fit shows scrolled (cell_window_view). Bounded all the same.
    int cols = std::min(std::max(cell_of_pixel(width + CELL_W - 1, CELL_W), 0), MAX_WINDOW_CELLS);
    int rows = std::min(std::max(cell_of_pixel(height + CELL_H - 1, CELL_H), 0), MAX_WINDOW_CELLS);
    if (cols != w->canvas.cols || rows != w->canvas.rows) {
        CellState keep = w->canvas.st;
        cell_canvas_init(&w->canvas, cols, rows, w);
        w->canvas.st = keep;
    }
    if (w->visible) tk_invalidate(w, nullptr);
    changed();
}

void tk_window_client_rect(TkWindow *w, TkRect *r) {
    if (!w) w = S.main;
    *r = TkRect{0, 0, w->canvas.cols * CELL_W, w->canvas.rows * CELL_H};
}

TkWindow *cell_window_at(int col, int row) {
    for (TkWindow *w : wm_windows()) {
        if (!w->visible) continue;
        CellView v = cell_window_view(w);
        if (col >= v.col - 1 && col <= v.col + v.cols && row >= v.row - 1 && row <= v.row + v.rows)
            return w;
    }
    return nullptr;
}

// ---- Where a window shows ------------------------------------------------------

CellView cell_window_view(TkWindow *w) {
    CellView v{};
    const TkCanvas &c = w->canvas;
    int top = S.client_top, bottom = S.client_top + S.client_rows; // rows top..bottom-1
    v.cols = std::max(std::min(c.cols, S.cols - 2), 0);
    v.rows = std::max(std::min(c.rows, S.client_rows - 2), 0);
    // The frame inside the work area: moved up and left to fit, never above
    // or left of it.
    int col = std::min(cell_of_pixel(w->x, CELL_W), S.cols - 1 - v.cols);
    int row = std::min(top + cell_of_pixel(w->y, CELL_H), bottom - 1 - v.rows);
    v.col = std::max(col, 1);
    v.row = std::max(row, top + 1);
    // Rows out of sight: the view follows the caret, else the focused control,
    // else where the caret was put last (a list's highlighted row).
    int t0 = -1, t1 = -1;
    int cc, cr, shown;
    cell_caret_cell(w, &cc, &cr, &shown);
    if (!shown)
        for (const TkControl *k : w->controls)
            if (k->focused && k->visible) {
                int c0, c1, r0, r1;
                cell_cover(&k->rect, &c0, &c1, &r0, &r1);
                if (r0 <= r1) t0 = r0, t1 = r1;
            }
    if (t0 < 0 && cr >= 0 && cr < c.rows) t0 = t1 = cr;
    if (t0 >= 0 && v.rows > 0) {
        if (t0 < w->view_top) w->view_top = t0;
        if (t1 >= w->view_top + v.rows) w->view_top = t1 - v.rows + 1;
    }
    w->view_top = std::max(std::min(w->view_top, c.rows - v.rows), 0);
    v.first = w->view_top;
    return v;
}

void cell_view_to_screen(TkWindow *w, int col, int row, int *scol, int *srow) {
    CellView v = cell_window_view(w);
    *scol = *srow = -1;
    if (col < 0 || col >= v.cols || row < v.first || row >= v.first + v.rows) return;
    *scol = v.col + col, *srow = v.row + row - v.first;
}

void cell_view_from_screen(TkWindow *w, int scol, int srow, int *col, int *row) {
    CellView v = cell_window_view(w);
    *col = *row = -1;
    if (scol < v.col || scol >= v.col + v.cols || srow < v.row || srow >= v.row + v.rows) return;
    *col = scol - v.col, *row = srow - v.row + v.first;
}

// ---- The key bar ----------------------------------------------------------------

std::vector<CellKeyHint> cell_key_hints(void) {
    std::vector<CellKeyHint> out;
    if (cell_menubar_is_open()) {
        out = {{"←→", "Menu", 1}, {"↑↓", "Item", 1}, {"Enter", "Choose", 1}, {"Esc", "Close", 1}};
        return out;
    }
    out = {{"F1", "Help", 1}};
    if (S.client_top > 0) out.push_back({"F10", "Menu", 1});
    std::vector<CellMenuTitle> menus =
        S.client_top > 0 ? cell_menubar_titles() : std::vector<CellMenuTitle>();
    auto opens_menu = [&](int letter) {
        for (const CellMenuTitle &m : menus)
            if (m.letter == letter) return true;
        return false;
    };
    TkWindow *w = tk_active_window();
    if (!w) {
        for (const CellMenuTitle &m : menus)
            if (m.letter) out.push_back({std::string("Alt+") + (char)(m.letter - 32), m.text, 1});
        return out;
    }
    for (const TkControl *c : w->controls) {
        if (c->kind != TK_PUSH_BUTTON || !c->visible) continue;
        char plain[256];
        int letter = caption_plain(c->caption.c_str(), '~', plain, sizeof plain);
        if (letter < 'a' || letter > 'z') continue;
        std::string label = plain;
        label.erase(0, label.find_first_not_of(' '));
        label.erase(label.find_last_not_of(' ') + 1);
        // Alt and a menu's letter opens the menu, and Alt+O, S and Q are the
        // file commands: Ctrl and the letter presses the button.
        bool taken = opens_menu(letter) ||
                     accel_lookup(S.accel.data(), (int)S.accel.size(), letter, 0, 0, 1) != 0;
        std::string key = std::string(taken ? "Ctrl+" : "Alt+") + (char)(letter - 32);
        out.push_back({key, label, c->enabled});
    }
    return out;
}

// ---- Menus ---------------------------------------------------------------------

static int menu_index(int command) {
    for (size_t i = 0; i < S.menu.size(); i++)
        if (S.menu[i].kind == MENU_ITEM && S.menu[i].command == command) return (int)i;
    return -1;
}

void tk_menu_enable(int command, int enable) {
    for (size_t i = 0; i < S.menu.size(); i++)
        if (S.menu[i].kind == MENU_ITEM && S.menu[i].command == command) S.menu_on[i] = enable != 0;
    changed();
}

int tk_menu_enabled(int command) {
    int i = menu_index(command);
    return i >= 0 && S.menu_on[i];
}

void tk_menu_set_current(int command) {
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
    tk_send_event(S.main, &e);
}

int cell_menu_choose(int command) {
    if (!tk_menu_enabled(command)) return 0;
    WmLevel level;
    run_command(command);
    return 1;
}

// A control of the window has this marked letter (lower case).
static bool marked_with(TkWindow *w, int letter) {
    for (const TkControl *c : w->controls) {
        char plain[256];
        if (caption_plain(c->caption.c_str(), '~', plain, sizeof plain) == letter) return true;
    }
    return false;
}

int cell_key(int key, int shift, int control, int alt, uint32_t ch) {
    WmLevel level;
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
        if (menu_index(command) < 0 || tk_menu_enabled(command)) run_command(command);
        return 1;
    }
    if (alt && ((key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z'))) {
        int letter = key | 0x20;
        if (bar && cell_menubar_open(letter)) {
            changed();
            return 1;
        }
        // Alt and a letter that names no menu is the window's mnemonic key,
        // given as Control and the letter. A terminal sends Ctrl+H, I, J and M
        // as Backspace, Tab, newline and Enter, so Alt is the way to those
        // letters; but as control codes they are those keys too, so one that no
        // control of the window is marked with does nothing rather than erase,
        // move or press.
        key = letter - 96, shift = 0, control = 1, alt = 0;
        TkWindow *w = tk_active_window();
        if (strchr("hijm", letter) && (!w || !marked_with(w, letter))) {
            tk_beep();
            return 1;
        }
    }
    TkWindow *w = tk_active_window();
    if (!w) return 0;
    TkEvent e = tk_event(TK_EV_KEY, w);
    e.key = key, e.shift = shift, e.control = control, e.alt = alt;
    e.ch = ch ? ch : key >= 32 && key <= 126 && !control ? (uint32_t)key : 0;
    return tk_send_event(w, &e);
}

int cell_menu_click(int col, int row) {
    if (S.client_top <= 0 || (!cell_menubar_is_open() && row != 0)) return 0;
    WmLevel level;
    int chosen = cell_menubar_click(col, row);
    if (chosen) run_command(chosen);
    changed();
    return 1;
}

// ---- Controls ------------------------------------------------------------------

TkControl *tk_control_create(TkWindow *w, int kind, int id, const TkRect *r, const char *caption,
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

void tk_control_destroy(TkControl *c) {
    if (!c) return;
    std::vector<TkControl *> &v = c->window->controls;
    auto it = std::find(v.begin(), v.end(), c);
    if (it != v.end()) v.erase(it);
    unmake(c);
    changed();
}

void tk_control_enable(TkControl *c, int enable) {
    if (c) c->enabled = enable != 0, changed();
}
void tk_control_show(TkControl *c, int show) {
    if (c) c->visible = show != 0, changed();
}
void tk_control_set_caption(TkControl *c, const char *caption) {
    if (c) c->caption = caption ? caption : "", changed();
}
int tk_desktop_selection(void) {
    return 0;
}
void tk_control_move(TkControl *c, const TkRect *r) {
    if (c && r) c->rect = *r, changed();
}
void tk_control_set_check(TkControl *c, int on) {
    if (c) c->check = on != 0, changed();
}
int tk_control_check(TkControl *c) {
    return c ? c->check : 0;
}
void tk_control_focus(TkControl *c, int focused) {
    if (c) c->focused = focused != 0, changed();
}
void tk_scroll_set_range(TkControl *c, int min, int max) {
    if (!c) return;
    c->min = min, c->max = std::max(min, max);
    c->pos = std::min(std::max(c->pos, c->min), c->max);
    changed();
}
void tk_scroll_set_pos(TkControl *c, int pos) {
    if (!c) return;
    c->pos = std::min(std::max(pos, c->min), c->max);
    changed();
}
int tk_scroll_pos(TkControl *c) {
    return c ? c->pos : 0;
}
void tk_scroll_set_page(TkControl *, int) {
    // A character cell's bar draws a one-cell thumb: nothing to size.
}

// The row of a scroll bar's thumb, between its arrow rows r0 and r1.
int cell_scroll_thumb_row(const TkControl *c, int r0, int r1) {
    int track = r1 - r0 - 1;
    if (track <= 0) return r0;
    if (c->max <= c->min) return r0 + 1;
    return r0 + 1 + (int)((long long)(c->pos - c->min) * (track - 1) / (c->max - c->min));
}

void cell_click(TkWindow *w, int x, int y, int double_click) {
    if (!wm_valid_child(w) || !w->visible) return;
    WmLevel level;
    if (w != tk_active_window()) tk_window_front(w);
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
        tk_send_event(w, &e);
        return;
    }
    TkEvent e = tk_event(double_click ? TK_EV_DOUBLE_CLICK : TK_EV_MOUSE_DOWN, w);
    e.x = x, e.y = y;
    tk_send_event(w, &e);
}

void cell_close_box(TkWindow *w) {
    if (!wm_valid_child(w)) return;
    TkEvent e = tk_event(TK_EV_CLOSE, w);
    tk_send_event(w, &e);
}

// ---- Caret and the rest ----------------------------------------------------------

TkCanvas *tk_window_canvas(TkWindow *w) {
    return w ? &w->canvas : nullptr;
}

void tk_screen_metrics(TkDeviceMetrics *m) {
    m->width = S.cols * CELL_W;
    m->height = S.rows * CELL_H;
    m->xres = m->yres = 96;
}

void tk_caret_set(TkWindow *w, int x, int y) {
    if (!w || w->dead) return;
    w->caret_x = x, w->caret_y = y;
    changed();
}

void tk_caret_show(TkWindow *w, int show) {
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

void tk_beep(void) {
    if (S.hooks.beep) S.hooks.beep();
}

void tk_wait_cursor(void) {
    if (S.hooks.wait_cursor) S.hooks.wait_cursor();
}

// Child windows bottom to top, for rendering.
std::vector<TkWindow *> cell_windows_bottom_up(void) {
    std::vector<TkWindow *> v;
    const std::vector<TkWindow *> &z = wm_windows();
    for (auto it = z.rbegin(); it != z.rend(); ++it)
        if ((*it)->visible) v.push_back(*it);
    return v;
}

static int copy_out(const std::string &s, char *buf, int size) {
    if (size <= 0 || s.size() >= (size_t)size) return 0;
    memcpy(buf, s.c_str(), s.size() + 1);
    return 1;
}

int tk_current_dir(char *buf, int size) {
    char tmp[4096];
    if (!getcwd(tmp, sizeof tmp)) return 0;
    return copy_out(tmp, buf, size);
}

int tk_startup_dir(char *buf, int size) {
    const char *dir = startup_dir();
    return dir ? copy_out(dir, buf, size) : 0;
}

const char *tk_getenv(const char *name) {
    return name ? getenv(name) : nullptr;
}
