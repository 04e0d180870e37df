// cell_menu: the menu bar of the character screen, driven by keys.
#include "ports/cell/cell.h"

#include <cctype>

namespace {

int open_top = -1;  // number of the open top menu, -1 closed
int open_item = -1; // entry within it (separators counted)

// Entry indexes (into cell_menu_entries) of top menu t's entries.
std::vector<int> entries_of(int t) {
    const std::vector<MenuEntry> &m = cell_menu_entries();
    std::vector<int> out;
    int top = -1;
    for (size_t i = 0; i < m.size(); i++) {
        if (m[i].kind == MENU_TOP) {
            top++;
            continue;
        }
        if (top == t) out.push_back((int)i);
    }
    return out;
}

int top_count(void) {
    int n = 0;
    for (const MenuEntry &e : cell_menu_entries())
        n += e.kind == MENU_TOP;
    return n;
}

// The first item at or after `from` in direction step, skipping separators.
int next_item(int t, int from, int step) {
    std::vector<int> e = entries_of(t);
    int n = (int)e.size();
    if (n == 0) return -1;
    for (int k = 0; k < n; k++) {
        int i = ((from + step * k) % n + n) % n;
        if (cell_menu_entries()[e[i]].kind == MENU_ITEM) return i;
    }
    return -1;
}

int mnemonic(const char *text) {
    char buf[MENU_TEXT_MAX];
    return caption_plain(text, '&', buf, sizeof buf);
}

// Chooses entry i of the open menu: the command, or 0 when it is disabled.
int choose(int i) {
    std::vector<int> e = entries_of(open_top);
    if (i < 0 || i >= (int)e.size()) return 0;
    const MenuEntry &m = cell_menu_entries()[e[i]];
    if (m.kind != MENU_ITEM || !cell_menu_enabled(m.command)) return 0;
    cell_menubar_close();
    return m.command;
}

} // namespace

int cell_menubar_open(int at_command) {
    int tops = top_count();
    if (tops == 0) return 0;
    open_top = 0;
    open_item = next_item(0, 0, 1);
    for (int t = 0; t < tops; t++) {
        std::vector<int> e = entries_of(t);
        for (size_t i = 0; i < e.size(); i++) {
            const MenuEntry &m = cell_menu_entries()[e[i]];
            if (m.kind == MENU_ITEM && m.command == at_command) {
                open_top = t;
                open_item = (int)i;
            }
        }
    }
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

// Alt+letter: opens the top menu with that mnemonic. Returns 1 when it did.
int cell_menubar_alt(int letter) {
    int t = -1;
    for (const MenuEntry &e : cell_menu_entries()) {
        if (e.kind != MENU_TOP) continue;
        t++;
        if (mnemonic(e.text) == tolower(letter)) {
            open_top = t;
            open_item = next_item(t, 0, 1);
            return 1;
        }
    }
    return 0;
}

// A key for the open menu bar: the command chosen, or 0 (still open or closed).
int cell_menubar_key(int key, int alt) {
    if (open_top < 0) return 0;
    int tops = top_count();
    if (alt && key < 128 && isalnum(key)) {
        cell_menubar_alt(key);
        return 0;
    }
    switch (key) {
    case TK_KEY_ESCAPE:
        cell_menubar_close();
        return 0;
    case TK_KEY_LEFT:
    case TK_KEY_RIGHT:
        open_top = ((open_top + (key == TK_KEY_RIGHT ? 1 : -1)) % tops + tops) % tops;
        open_item = next_item(open_top, 0, 1);
        return 0;
    case TK_KEY_UP:
        open_item = next_item(open_top, open_item - 1, -1);
        return 0;
    case TK_KEY_DOWN:
        open_item = next_item(open_top, open_item + 1, 1);
        return 0;
    case TK_KEY_ENTER:
        return choose(open_item);
    default:
        break;
    }
    if (key < 128 && isalnum(key)) {
        std::vector<int> e = entries_of(open_top);
        for (size_t i = 0; i < e.size(); i++) {
            const MenuEntry &m = cell_menu_entries()[e[i]];
            if (m.kind == MENU_ITEM && mnemonic(m.text) == tolower(key)) return choose((int)i);
        }
    }
    return 0;
}
