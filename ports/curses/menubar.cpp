// menubar: the menu bar on the top line and its drop-down menus.
//
// F10 opens the bar at the remembered current menu command; Alt and a menu's
// letter opens that menu. Left and Right move between menus, Up and Down
// between items (separators and disabled items are passed over), a letter
// chooses the item with that mnemonic, Enter the highlighted one, Esc leaves.
// Disabled items are shown dimmed and cannot be chosen.
#include "ports/curses/port.h"

#include <algorithm>
#include <cstring>

namespace {

struct Menu {
    std::string title;
    int letter;
    int col;                  // where the title starts on row 0
    std::vector<int> entries; // indexes into cell_menu_entries()
};

std::vector<Menu> menus(void) {
    std::vector<Menu> out;
    const std::vector<MenuEntry> &e = cell_menu_entries();
    int col = 2;
    for (size_t i = 0; i < e.size(); i++) {
        if (e[i].kind == MENU_TOP) {
            char buf[MENU_TEXT_MAX];
            int letter = caption_plain(e[i].text, '&', buf, sizeof buf);
            out.push_back(Menu{buf, letter, col, {}});
            col += (int)term_widen(buf).size() + 3;
        } else if (!out.empty()) {
            out.back().entries.push_back((int)i);
        }
    }
    return out;
}

int mono(void) {
    return term_video() == VIDEO_MONO;
}

// The position of the '&' letter in a menu text's plain form (-1 for none).
int mnemonic_at(const char *text) {
    int n = 0;
    for (const char *p = text; *p; p++) {
        if (*p == '&') {
            if (p[1] == '&') {
                p++;
                n++;
                continue;
            }
            return p[1] ? n : -1;
        }
        if (((unsigned char)*p & 0xC0) != 0x80) n++;
    }
    return -1;
}

int selectable(int entry) {
    const MenuEntry &m = cell_menu_entries()[entry];
    return m.kind == MENU_ITEM && cell_menu_enabled(m.command);
}

// The next selectable item from pos in direction dir (pos itself when none).
int step(const Menu &m, int pos, int dir) {
    int n = (int)m.entries.size();
    for (int k = 1; k <= n; k++) {
        int i = ((pos + dir * k) % n + n) % n;
        if (selectable(m.entries[i])) return i;
    }
    return pos >= 0 && pos < n && selectable(m.entries[pos]) ? pos : -1;
}

int first_item(const Menu &m) {
    return m.entries.empty() ? -1 : step(m, (int)m.entries.size() - 1, 1);
}

void draw_drop(Grid &g, const Menu &m, int sel) {
    const std::vector<MenuEntry> &e = cell_menu_entries();
    int width = 0;
    for (int i : m.entries) {
        char buf[MENU_TEXT_MAX];
        caption_plain(e[i].text, '&', buf, sizeof buf);
        width = std::max(width, (int)term_widen(buf).size());
    }
    width += 4;
    int left = std::min(m.col - 1, std::max(g.cols - width - 2, 0));
    int top = 1, bottom = top + (int)m.entries.size() + 1;
    int fg = COL_BLACK, bg = COL_WHITE;
    if (mono()) fg = COL_WHITE, bg = COL_BLACK;
    g.fill(left, top, left + width + 1, bottom, fg, bg);
    g.frame(left, top, left + width + 1, bottom, fg, bg, 0);
    for (size_t k = 0; k < m.entries.size(); k++) {
        const MenuEntry &me = e[m.entries[k]];
        int row = top + 1 + (int)k;
        if (me.kind == MENU_SEPARATOR) {
            for (int c = left + 1; c <= left + width; c++)
                g.put(c, row, U'─', fg, bg);
            g.put(left, row, U'├', fg, bg);
            g.put(left + width + 1, row, U'┤', fg, bg);
            continue;
        }
        int on = cell_menu_enabled(me.command);
        int is_sel = (int)k == sel;
        int ifg = fg, ibg = bg, attr = on ? 0 : GLYPH_DIM;
        if (is_sel) {
            if (mono())
                attr |= GLYPH_REVERSE;
            else
                ifg = COL_WHITE, ibg = COL_BLACK;
        }
        if (!on && !mono() && !is_sel) ifg = COL_BLACK, attr = GLYPH_DIM;
        for (int c = left + 1; c <= left + width; c++)
            g.put(c, row, U' ', ifg, ibg, attr);
        char buf[MENU_TEXT_MAX];
        caption_plain(me.text, '&', buf, sizeof buf);
        std::u32string t = term_widen(buf);
        int mn = mnemonic_at(me.text);
        for (size_t i = 0; i < t.size(); i++) {
            int a = attr;
            int f = ifg;
            if ((int)i == mn && on) {
                if (mono())
                    a |= GLYPH_UNDERLINE;
                else
                    f = COL_RED;
            }
            g.put(left + 2 + (int)i, row, t[i], f, ibg, a);
        }
    }
}

// Runs the open menu bar starting at menu mi, item pos; returns the command chosen.
int run_open(std::vector<Menu> &ms, int mi, int pos) {
    Overlay o;
    int cur = mi, sel = pos;
    o.draw = [&](Grid &g, int *, int *) {
        menu_draw_bar(g, cur);
        draw_drop(g, ms[cur], sel);
    };
    overlay_push(&o);
    int chosen = 0, done = 0;
    while (!done) {
        screen_refresh();
        Input in = term_read();
        if (in.kind == IN_HANGUP) break;
        if (in.kind == IN_RESIZE) {
            screen_resized();
            continue;
        }
        if (in.kind == IN_MOUSE && in.button == 1) {
            if (in.row == 0) {
                int hit = -1;
                for (size_t i = 0; i < ms.size(); i++)
                    if (in.col >= ms[i].col - 1 && in.col < ms[i].col + (int)ms[i].title.size() + 1)
                        hit = (int)i;
                if (hit < 0 || hit == cur) break;
                cur = hit, sel = first_item(ms[cur]);
                continue;
            }
            int k = in.row - 2;
            if (k >= 0 && k < (int)ms[cur].entries.size()) {
                int entry = ms[cur].entries[k];
                if (selectable(entry)) {
                    chosen = cell_menu_entries()[entry].command;
                    break;
                }
                continue;
            }
            break;
        }
        if (in.kind != IN_KEY) continue;
        switch (in.key) {
        case TK_KEY_ESCAPE:
        case TK_KEY_F(10):
            done = 1;
            break;
        case TK_KEY_LEFT:
            cur = (cur + (int)ms.size() - 1) % (int)ms.size();
            sel = first_item(ms[cur]);
            break;
        case TK_KEY_RIGHT:
            cur = (cur + 1) % (int)ms.size();
            sel = first_item(ms[cur]);
            break;
        case TK_KEY_UP:
            sel = step(ms[cur], sel < 0 ? 0 : sel, -1);
            break;
        case TK_KEY_DOWN:
            sel = step(ms[cur], sel < 0 ? (int)ms[cur].entries.size() - 1 : sel, 1);
            break;
        case TK_KEY_LINE_START:
            sel = first_item(ms[cur]);
            break;
        case TK_KEY_ENTER:
            if (sel >= 0 && selectable(ms[cur].entries[sel])) {
                chosen = cell_menu_entries()[ms[cur].entries[sel]].command;
                done = 1;
            }
            break;
        default: {
            int k = in.key;
            if (k >= 'A' && k <= 'Z') k += 32;
            if (in.alt) {
                // Alt and another menu's letter moves there.
                for (size_t i = 0; i < ms.size(); i++)
                    if (ms[i].letter == k) cur = (int)i, sel = first_item(ms[cur]);
                break;
            }
            for (size_t i = 0; i < ms[cur].entries.size(); i++) {
                const MenuEntry &me = cell_menu_entries()[ms[cur].entries[i]];
                char buf[MENU_TEXT_MAX];
                if (me.kind == MENU_ITEM && caption_plain(me.text, '&', buf, sizeof buf) == k &&
                    cell_menu_enabled(me.command)) {
                    chosen = me.command;
                    done = 1;
                    break;
                }
            }
            break;
        }
        }
    }
    overlay_pop(&o);
    return chosen;
}

} // namespace

void menu_draw_bar(Grid &g, int open) {
    int fg = COL_BLACK, bg = COL_WHITE;
    if (mono()) fg = COL_WHITE, bg = COL_BLACK;
    for (int c = 0; c < g.cols; c++)
        g.put(c, 0, U' ', fg, bg, mono() ? GLYPH_REVERSE : 0);
    std::vector<Menu> ms = menus();
    const std::vector<MenuEntry> &e = cell_menu_entries();
    size_t top_index = 0;
    for (size_t i = 0; i < e.size() && top_index < ms.size(); i++) {
        if (e[i].kind != MENU_TOP) continue;
        const Menu &m = ms[top_index];
        int is_open = (int)top_index == open;
        int tfg = fg, tbg = bg, attr = mono() ? (is_open ? 0 : GLYPH_REVERSE) : 0;
        if (is_open && !mono()) tfg = COL_WHITE, tbg = COL_BLACK;
        std::u32string t = term_widen(m.title);
        int mn = mnemonic_at(e[i].text);
        g.put(m.col - 1, 0, U' ', tfg, tbg, attr);
        for (size_t k = 0; k < t.size(); k++) {
            int a = attr;
            int f = tfg;
            if ((int)k == mn) {
                if (mono())
                    a |= GLYPH_UNDERLINE;
                else
                    f = COL_RED;
            }
            g.put(m.col + (int)k, 0, t[k], f, tbg, a);
        }
        g.put(m.col + (int)t.size(), 0, U' ', tfg, tbg, attr);
        top_index++;
    }
    const char *hint = screen_waiting() ? "Please wait..." : "F10=Menu";
    int len = (int)strlen(hint);
    if (g.cols > len + 40) g.text(g.cols - len - 1, 0, hint, fg, bg, mono() ? GLYPH_REVERSE : 0);
}

int menu_has_letter(int letter) {
    for (const Menu &m : menus())
        if (m.letter && m.letter == letter) return 1;
    return 0;
}

int menu_run(int letter) {
    std::vector<Menu> ms = menus();
    if (ms.empty()) return 0;
    int mi = -1, pos = -1;
    int current = cell_menu_current();
    for (size_t i = 0; i < ms.size() && mi < 0; i++)
        for (size_t k = 0; k < ms[i].entries.size(); k++) {
            const MenuEntry &me = cell_menu_entries()[ms[i].entries[k]];
            if (me.kind == MENU_ITEM && me.command == current) {
                mi = (int)i, pos = (int)k;
                break;
            }
        }
    if (letter) {
        int want = -1;
        for (size_t i = 0; i < ms.size(); i++)
            if (ms[i].letter == letter) want = (int)i;
        if (want < 0) return 0;
        if (want != mi) mi = want, pos = -1;
    }
    if (mi < 0) mi = 0;
    if (pos < 0 || !selectable(ms[mi].entries[pos])) pos = first_item(ms[mi]);
    return run_open(ms, mi, pos);
}

int menu_run_at(int col) {
    std::vector<Menu> ms = menus();
    for (size_t i = 0; i < ms.size(); i++)
        if (col >= ms[i].col - 1 && col < ms[i].col + (int)term_widen(ms[i].title).size() + 1) {
            int pos = first_item(ms[i]);
            return run_open(ms, (int)i, pos);
        }
    return -1;
}
