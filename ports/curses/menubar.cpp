// menubar: how the menu bar on the top line and its pulled-down menu look in
// the terminal. What keys and clicks do to it is the cell layer's
// (ports/cell/cell_menu.cpp); this file only draws its state.
#include "ports/curses/port.h"

#include <cstring>

namespace {

// No colours to show fields, focus and the menu: attributes instead.
int mono(void) {
    return term_mono();
}

// Paints over whatever the grid already holds. sel counts positions in m.entries, separators
// included, because it is compared with the same k that sets the row.
void draw_drop(Grid &g, const CellMenuTitle &m, int sel) {
    const std::vector<MenuEntry> &e = cell_menu_entries();
    int left, right, bottom, top = 1;
    cell_menubar_box(m, &left, &right, &bottom);
    // The columns inside the frame: with left 4 and right 20 the width is 15, covering columns 5
    // to 19.
    int width = right - left - 1;
    int fg = COL_BLACK, bg = COL_WHITE;
    if (mono()) fg = COL_WHITE, bg = COL_BLACK;
    g.fill(left, top, right, bottom, fg, bg);
    g.frame(left, top, right, bottom, fg, bg, 0);
    for (size_t k = 0; k < m.entries.size(); k++) {
        // m.entries holds indexes into the shared entry list, not the entries themselves.
        const MenuEntry &me = e[(size_t)m.entries[k]];
        int row = top + 1 + (int)k;
        if (me.kind == MENU_SEPARATOR) {
            for (int c = left + 1; c <= left + width; c++)
                g.put(c, row, U'─', fg, bg);
            // The tees replace the frame's side cells, so they must come after the frame is drawn.
            g.put(left, row, U'├', fg, bg);
            g.put(right, row, U'┤', fg, bg);
            continue;
        }
        int on = tk_menu_enabled(me.command);
        int is_sel = (int)k == sel;
        int ifg = fg, ibg = bg, attr = on ? 0 : GLYPH_DIM;
        // Without colour or dim text, enabled items are bold so that the
        // disabled ones, plain, can still be told apart.
        if (on && mono() && !term_can_dim()) attr |= GLYPH_BOLD;
        // Without colour the selection is reverse video added to bold or dim, so a selected item
        // still shows whether it is enabled.
        if (is_sel) {
            if (mono())
                attr |= GLYPH_REVERSE;
            else
                ifg = COL_WHITE, ibg = COL_BLACK;
        }
        if (!on && !mono() && !is_sel) ifg = COL_BLACK, attr = GLYPH_DIM;
        // Blanks the whole inner row first, so that the selection bar reaches both frame sides and
        // not just the caption's end.
        for (int c = left + 1; c <= left + width; c++)
            g.put(c, row, U' ', ifg, ibg, attr);
        char buf[MENU_TEXT_MAX];
        caption_plain(me.text, '&', buf, sizeof buf);
        std::u32string t = term_widen(buf);
        int mn = cell_mnemonic_at(me.text);
        for (size_t i = 0; i < t.size(); i++) {
            int a = attr;
            int f = ifg;
            // mn is compared with positions in the widened caption, which has no '&', so it must
            // count characters there, not bytes. Disabled items get no mark.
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

} // namespace

void menu_draw(Grid &g) {
    int open, sel;
    cell_menubar_state(&open, &sel);
    int fg = COL_BLACK, bg = COL_WHITE;
    if (mono()) fg = COL_WHITE, bg = COL_BLACK;
    for (int c = 0; c < g.cols; c++)
        g.put(c, 0, U' ', fg, bg, mono() ? GLYPH_REVERSE : 0);
    std::vector<CellMenuTitle> ms = cell_menubar_titles();
    for (size_t i = 0; i < ms.size(); i++) {
        const CellMenuTitle &m = ms[i];
        int is_open = (int)i == open;
        // Without colour the bar is reversed, so the open title stands out by dropping the
        // reverse.
        int tfg = fg, tbg = bg, attr = mono() ? (is_open ? 0 : GLYPH_REVERSE) : 0;
        if (is_open && !mono()) tfg = COL_WHITE, tbg = COL_BLACK;
        std::u32string t = term_widen(m.text);
        // The highlight is one cell wider than the title on each side: a four-letter title at
        // column 10 covers 9 to 14.
        g.put(m.col - 1, 0, U' ', tfg, tbg, attr);
        for (size_t k = 0; k < t.size(); k++) {
            int a = attr;
            int f = tfg;
            if ((int)k == m.mnemonic) {
                if (mono())
                    a |= GLYPH_UNDERLINE;
                else
                    f = COL_RED;
            }
            g.put(m.col + (int)k, 0, t[k], f, tbg, a);
        }
        g.put(m.col + (int)t.size(), 0, U' ', tfg, tbg, attr);
    }
    const char *hint = screen_waiting() ? "Please wait..." : "F10=Menu";
    int len = (int)strlen(hint);
    // The hint gives way to the titles on narrow screens: "F10=Menu" (8 characters) needs at least
    // 49 columns. At 80 it fills 71 to 78, leaving the last column blank.
    if (g.cols > len + 40) g.text(g.cols - len - 1, 0, hint, fg, bg, mono() ? GLYPH_REVERSE : 0);
    if (open >= 0 && open < (int)ms.size()) draw_drop(g, ms[(size_t)open], sel);
}
