// cell_menu: the menu bar of the character screen: where its titles and
// pulled-down menus lie, and what keys and clicks do to it.
#include "ports/cell/cell.h"

#include <algorithm>

namespace {

int open_top = -1;  // number of the open top menu, -1 closed
int open_item = -1; // entry within it (separators counted), -1 none highlighted

int utf8_length(const char *s) {
    int n = 0;
    for (; *s; s++)
        n += ((unsigned char)*s & 0xC0) != 0x80;
    return n;
}

int selectable(int entry) {
    const MenuEntry &m = cell_menu_entries()[(size_t)entry];
    return m.kind == MENU_ITEM && tk_menu_enabled(m.command);
}

// The next item that can be chosen from pos in direction dir (pos itself
// when there is no other; -1 when there is none).
int step(const CellMenuTitle &t, int pos, int dir) {
    int n = (int)t.entries.size();
    for (int k = 1; k <= n; k++) {
        int i = ((pos + dir * k) % n + n) % n;
        if (selectable(t.entries[(size_t)i])) return i;
    }
    return pos >= 0 && pos < n && selectable(t.entries[(size_t)pos]) ? pos : -1;
}

int first_item(const CellMenuTitle &t) {
    return t.entries.empty() ? -1 : step(t, (int)t.entries.size() - 1, 1);
}

// Opens menu t at its first item that can be chosen.
void open_at_first(const std::vector<CellMenuTitle> &ts, int t) {
    open_top = t;
    open_item = first_item(ts[(size_t)t]);
}

int choose(int entry) {
    if (!selectable(entry)) return 0;
    cell_menubar_close();
    return cell_menu_entries()[(size_t)entry].command;
}

} // namespace

int cell_mnemonic_at(const char *text) {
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

std::vector<CellMenuTitle> cell_menubar_titles(void) {
    std::vector<CellMenuTitle> out;
    const std::vector<MenuEntry> &e = cell_menu_entries();
    int col = 2;
    for (size_t i = 0; i < e.size(); i++) {
        if (e[i].kind == MENU_TOP) {
            CellMenuTitle t;
            char buf[MENU_TEXT_MAX];
            t.letter = caption_plain(e[i].text, '&', buf, sizeof buf);
            t.text = buf;
            t.mnemonic = cell_mnemonic_at(e[i].text);
            t.col = col;
            t.width = utf8_length(buf);
            out.push_back(t);
            col += t.width + 3;
        } else if (!out.empty()) {
            out.back().entries.push_back((int)i);
        }
    }
    return out;
}

void cell_menubar_box(const CellMenuTitle &t, int *left, int *right, int *bottom) {
    int width = 0;
    for (int i : t.entries) {
        char buf[MENU_TEXT_MAX];
        caption_plain(cell_menu_entries()[(size_t)i].text, '&', buf, sizeof buf);
        width = std::max(width, utf8_length(buf));
    }
    width += 4;
    *left = std::min(t.col - 1, std::max(cell_screen_cols() - width - 2, 0));
    *right = *left + width + 1;
    *bottom = 2 + (int)t.entries.size();
}

int cell_menubar_open(int letter) {
    std::vector<CellMenuTitle> ts = cell_menubar_titles();
    if (ts.empty()) return 0;
    // Where the current menu command is.
    int mi = -1, pos = -1;
    for (size_t i = 0; i < ts.size() && mi < 0; i++)
        for (size_t k = 0; k < ts[i].entries.size(); k++) {
            const MenuEntry &me = cell_menu_entries()[(size_t)ts[i].entries[k]];
            if (me.kind == MENU_ITEM && me.command == cell_menu_current()) {
                mi = (int)i, pos = (int)k;
                break;
            }
        }
    if (letter) {
        int want = -1;
        for (size_t i = 0; i < ts.size(); i++)
            if (ts[i].letter == letter) want = (int)i;
        if (want < 0) return 0;
        if (want != mi) mi = want, pos = -1;
    }
    if (mi < 0) mi = 0;
    const CellMenuTitle &t = ts[(size_t)mi];
    open_top = mi;
    open_item = pos >= 0 && selectable(t.entries[(size_t)pos]) ? pos : first_item(t);
    return 1;
}

void cell_menubar_close(void) {
    open_top = open_item = -1;
}
int cell_menubar_is_open(void) {
    return open_top >= 0;
}

void cell_menubar_state(int *top, int *item) {
    *top = open_top;
    *item = open_item;
}

int cell_menubar_key(int key, int alt) {
    if (open_top < 0) return 0;
    std::vector<CellMenuTitle> ts = cell_menubar_titles();
    if (open_top >= (int)ts.size()) {
        cell_menubar_close();
        return 0;
    }
    const CellMenuTitle &t = ts[(size_t)open_top];
    int n = (int)ts.size(), items = (int)t.entries.size();
    switch (key) {
    case TK_KEY_ESCAPE:
    case TK_KEY_F(10):
        cell_menubar_close();
        return 0;
    case TK_KEY_LEFT:
        open_at_first(ts, (open_top + n - 1) % n);
        return 0;
    case TK_KEY_RIGHT:
        open_at_first(ts, (open_top + 1) % n);
        return 0;
    case TK_KEY_UP:
        if (items) open_item = step(t, open_item < 0 ? 0 : open_item, -1);
        return 0;
    case TK_KEY_DOWN:
        if (items) open_item = step(t, open_item < 0 ? items - 1 : open_item, 1);
        return 0;
    case TK_KEY_LINE_START:
        open_item = first_item(t);
        return 0;
    case TK_KEY_ENTER:
        return open_item >= 0 ? choose(t.entries[(size_t)open_item]) : 0;
    default:
        break;
    }
    int k = key >= 'A' && key <= 'Z' ? key + 32 : key;
    if (alt) {
        // Alt and another menu's letter moves there.
        for (size_t i = 0; i < ts.size(); i++)
            if (ts[i].letter && ts[i].letter == k) open_at_first(ts, (int)i);
        return 0;
    }
    // A letter chooses the item with that mnemonic that can be chosen.
    for (int entry : t.entries) {
        const MenuEntry &me = cell_menu_entries()[(size_t)entry];
        char buf[MENU_TEXT_MAX];
        if (me.kind == MENU_ITEM && caption_plain(me.text, '&', buf, sizeof buf) == k &&
            selectable(entry))
            return choose(entry);
    }
    return 0;
}

int cell_menubar_click(int col, int row) {
    std::vector<CellMenuTitle> ts = cell_menubar_titles();
    int hit = -1;
    if (row == 0)
        for (size_t i = 0; i < ts.size(); i++)
            if (col >= ts[i].col - 1 && col < ts[i].col + ts[i].width + 1) hit = (int)i;
    if (open_top < 0 || open_top >= (int)ts.size()) {
        // Closed: a click on a title opens its menu.
        if (hit >= 0) open_at_first(ts, hit);
        return 0;
    }
    if (row == 0) {
        // The open menu's title closes it, another title opens that one.
        if (hit < 0 || hit == open_top)
            cell_menubar_close();
        else
            open_at_first(ts, hit);
        return 0;
    }
    const CellMenuTitle &t = ts[(size_t)open_top];
    int left, right, bottom;
    cell_menubar_box(t, &left, &right, &bottom);
    int k = row - 2;
    if (col > left && col < right && k >= 0 && k < (int)t.entries.size()) {
        // An item is chosen; a separator or a disabled item keeps the menu open.
        return choose(t.entries[(size_t)k]);
    }
    if (col < left || col > right || row > bottom) cell_menubar_close();
    return 0;
}
