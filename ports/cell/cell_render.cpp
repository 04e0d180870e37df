// cell_render: the screen and single windows as text lines.
#include "ports/cell/cell.h"

#include <algorithm>

namespace {

// Appends c as one to four bytes. For example U+2500 becomes E2 94 80: the top 4 bits, then two
// groups of 6.
void put_utf8(std::string &s, char32_t c) {
    if (c < 0x80) {
        s += (char)c;
    } else if (c < 0x800) {
        s += (char)(0xC0 | (c >> 6));
        s += (char)(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += (char)(0xE0 | (c >> 12));
        s += (char)(0x80 | ((c >> 6) & 0x3F));
        s += (char)(0x80 | (c & 0x3F));
    } else {
        s += (char)(0xF0 | (c >> 18));
        s += (char)(0x80 | ((c >> 12) & 0x3F));
        s += (char)(0x80 | ((c >> 6) & 0x3F));
        s += (char)(0x80 | (c & 0x3F));
    }
}

// The weights 3, 6 and 1 add up to 10, so the sum is compared with ten times the middle value 128.
// Full green gives 1530 and is light; full red gives 765 and is dark.
int dark(TkColour c) {
    int r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
    return r * 3 + g * 6 + b < 128 * 10;
}

// A character hides any dots in its cell. The dots are the low bits of a Braille pattern, so 1
// gives U+2801.
char32_t glyph(const CellChar &c) {
    if (c.ch) return c.ch;
    if (c.dots) return 0x2800 + c.dots;
    return ' ';
}

// Only one mark fits a cell, so the order decides: a dark background hides the strip mark, and
// that hides the disabled mark.
char attr_char(const CellChar &c) {
    if (dark(c.bg)) return '#';
    if (c.attr & CELL_ATTR_STRIP) return '=';
    if (c.attr & CELL_ATTR_DISABLED) return '-';
    return ' ';
}

// A grid of cells to compose into.
struct Grid {
    // Cells lie row by row, and their number must be cols times rows, because lines() indexes them
    // without a check.
    int cols, rows;
    std::vector<CellChar> cells;
    // Null outside the grid; put and text depend on this to clip whatever runs over an edge.
    CellChar *at(int col, int row) {
        if (col < 0 || row < 0 || col >= cols || row >= rows) return nullptr;
        return &cells[(size_t)row * cols + col];
    }
    // The background is reset as well, so a highlight has to be set after the character is put.
    void put(int col, int row, char32_t ch, unsigned char attr = 0) {
        CellChar *c = at(col, row);
        if (!c) return;
        c->ch = ch;
        c->dots = 0;
        c->attr = attr;
        c->bg = TK_WINDOW_BACK;
    }
    void text(int col, int row, const std::u32string &t, unsigned char attr = 0) {
        for (size_t i = 0; i < t.size(); i++)
            put(col + (int)i, row, t[i], attr);
    }
    // Each attrs string has one byte per cell, while a text line may have several, so only attrs
    // can be indexed by column.
    std::vector<std::string> lines(std::vector<std::string> *attrs) const {
        std::vector<std::string> out;
        if (attrs) attrs->clear();
        for (int r = 0; r < rows; r++) {
            std::string s, a;
            for (int c = 0; c < cols; c++) {
                put_utf8(s, glyph(cells[(size_t)r * cols + c]));
                a += attr_char(cells[(size_t)r * cols + c]);
            }
            out.push_back(s);
            if (attrs) attrs->push_back(a);
        }
        return out;
    }
};

// Decodes UTF-8 to one element per character, so sizes count cells. A stray continuation byte or a
// sequence cut off by the end becomes U+FFFD, and decoding resumes at the next byte.
std::u32string widen(const std::string &s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char b = (unsigned char)s[i];
        int extra = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
        if (extra < 0 || i + extra >= s.size() + (extra ? 0 : 1)) {
            out += U'\uFFFD';
            i++;
            continue;
        }
        // The shifted mask keeps the payload of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
        // three further bytes. E2 94 80 starts with 2 and ends as U+2500.
        char32_t v = extra ? b & (0x3F >> extra) : b;
        for (int k = 1; k <= extra; k++)
            v = (v << 6) | ((unsigned char)s[i + k] & 0x3F);
        out += v;
        i += extra + 1;
    }
    return out;
}

// A caption without its '~' marker.
std::u32string plain(const std::string &caption) {
    char buf[256];
    caption_plain(caption.c_str(), '~', buf, sizeof buf);
    return widen(buf);
}

void draw_control(Grid &g, const TkControl *c) {
    int c0, c1, r0, r1;
    cell_cover(&c->rect, &c0, &c1, &r0, &r1);
    // A control that covers no cell is skipped; the code below relies on a width of at least 1.
    if (c0 > c1 || r0 > r1) return;
    unsigned char attr = c->enabled ? 0 : CELL_ATTR_DISABLED;
    int mid = (r0 + r1) / 2;
    switch (c->kind) {
    case TK_PUSH_BUTTON: {
        int width = c1 - c0 + 1;
        std::u32string t = plain(c->caption);
        // The caption is cut to leave room for both brackets. "Save" in 8 cells starts at 2 and
        // gives "[ Save ]", or "[>Save<]" with the focus.
        if ((int)t.size() > width - 2) t.resize(std::max(width - 2, 0));
        std::u32string s(width, U' ');
        if (width >= 2) s[0] = U'[', s[width - 1] = U']';
        int at = std::max((width - (int)t.size()) / 2, width >= 2 ? 1 : 0);
        for (size_t i = 0; i < t.size() && at + (int)i < width; i++)
            s[at + i] = t[i];
        if (c->focused && width >= 2) {
            // The focused button points at its caption: [>Save<], as message boxes mark theirs.
            // A caption that fills the button puts the marks on its brackets.
            int end = at + (int)t.size();
            // A caption starting at cell 1 or before leaves no free cell in front of it. "Cancel"
            // in 8 cells starts at 1, so the focus shows as ">Cancel<".
            bool fills = at <= 1;
            s[fills ? 0 : at - 1] = U'>';
            s[fills || end > width - 1 ? width - 1 : end] = U'<';
        }
        g.text(c0, mid, s, attr);
        break;
    }
    case TK_CHECK_BOX:
        // The focus marks replace the brackets, so the box stays three cells wide and its caption
        // does not move.
        if (c->focused)
            g.text(c0, mid, c->check ? U">X<" : U"> <", attr);
        else
            g.text(c0, mid, c->check ? U"[X]" : U"[ ]", attr);
        if (!c->caption.empty()) g.text(c0 + 4, mid, plain(c->caption), attr);
        break;
    case TK_RADIO_BUTTON:
        if (c->focused)
            g.text(c0, mid, c->check ? U">*<" : U"> <", attr);
        else
            g.text(c0, mid, c->check ? U"(*)" : U"( )", attr);
        if (!c->caption.empty()) g.text(c0 + 4, mid, plain(c->caption), attr);
        break;
    case TK_SCROLL_BAR: {
        int t = cell_scroll_thumb_row(c, r0, r1);
        for (int col = c0; col <= c1; col++)
            for (int row = r0; row <= r1; row++) {
                // The end rows are tested before the thumb, so the arrows stay visible even if the
                // thumb falls on one.
                char32_t ch = row == r0 ? U'▲' : row == r1 ? U'▼' : row == t ? U'█' : U'░';
                // A bar one row high has no room for two arrows and shows a full block.
                if (r1 - r0 < 2 && row == r1 && row == r0) ch = U'█';
                g.put(col, row, ch, attr);
            }
        break;
    }
    }
}

// The controls are drawn on a copy of the cells, so the window's canvas never contains them. Later
// controls in the list cover earlier ones.
Grid window_grid(TkWindow *w) {
    Grid g{w->canvas.cols, w->canvas.rows, w->canvas.cells};
    for (const TkControl *c : w->controls)
        if (c->visible) draw_control(g, c);
    return g;
}

// The menu bar on row 0 and, when it is open, the pulled-down menu, laid out
// as the terminal shows them.
void draw_menu_bar(Grid &s) {
    const std::vector<MenuEntry> &menu = cell_menu_entries();
    int open_top = -1, open_item = -1;
    cell_menubar_state(&open_top, &open_item);
    std::vector<CellMenuTitle> titles = cell_menubar_titles();
    for (size_t t = 0; t < titles.size(); t++) {
        const CellMenuTitle &m = titles[t];
        std::u32string text = widen(m.text);
        int selected = (int)t == open_top;
        for (size_t k = 0; k < text.size(); k++) {
            s.put(m.col + (int)k, 0, text[k]);
            CellChar *c = s.at(m.col + (int)k, 0);
            // The black background marks the open title; it is set after put, which would reset
            // it.
            if (selected && c) c->bg = TK_BLACK;
        }
        if (!selected) continue;
        // The items of this menu, in a box under its title.
        int x0, x1, bottom;
        cell_menubar_box(m, &x0, &x1, &bottom);
        s.put(x0, 1, U'┌');
        s.put(x1, 1, U'┐');
        s.put(x0, bottom, U'└');
        s.put(x1, bottom, U'┘');
        for (int k = x0 + 1; k < x1; k++)
            s.put(k, 1, U'─'), s.put(k, bottom, U'─');
        for (size_t index = 0; index < m.entries.size(); index++) {
            const MenuEntry &e = menu[(size_t)m.entries[index]];
            // The first entry is on row 2, under the bar and the box's top edge.
            // cell_menubar_click finds the entry with row - 2, so both must change together.
            int r = 2 + (int)index;
            int separator = e.kind == MENU_SEPARATOR;
            s.put(x0, r, separator ? U'├' : U'│');
            s.put(x1, r, separator ? U'┤' : U'│');
            if (separator) {
                for (int k = x0 + 1; k < x1; k++)
                    s.put(k, r, U'─');
                continue;
            }
            char b2[MENU_TEXT_MAX];
            caption_plain(e.text, '&', b2, sizeof b2);
            std::u32string it = U" " + widen(b2);
            // The box is 4 cells wider inside than its longest entry: an entry of 10 cells gets
            // one blank before it and three after. Shorter ones are filled up so that the
            // highlight spans the full width.
            it.resize((size_t)(x1 - x0 - 1), U' ');
            unsigned char attr = tk_menu_enabled(e.command) ? 0 : CELL_ATTR_DISABLED;
            for (int k = 0; k < x1 - x0 - 1; k++) {
                s.put(x0 + 1 + k, r, it[(size_t)k], attr);
                CellChar *c = s.at(x0 + 1 + k, r);
                // index counts separators, as open_item does, so the two can be compared directly.
                if ((int)index == open_item && c) c->bg = TK_BLACK;
            }
        }
    }
}

} // namespace

// Shortens a title from the middle and keeps its leading name. With room 20 and "..." as the mark,
// "Notes: a long chapter name" becomes "Notes: a lon...name": the head takes 7 cells, the mark 3,
// and 5 go to each side before blanks are trimmed.
std::u32string cell_title_fit(const std::u32string &title, int room,
                              const std::u32string &ellipsis) {
    if (room <= 0) return {};
    if ((int)title.size() <= room) return title;
    int mark = (int)ellipsis.size();
    // With room for at most one cell beside the mark, a plain cut tells more.
    if (room <= mark + 1) return title.substr(0, (size_t)room);
    size_t head = 0;
    for (const char32_t *sep : {U": ", U" - "}) {
        size_t at = title.find(sep);
        size_t end = at == std::u32string::npos ? 0 : at + std::char_traits<char32_t>::length(sep);
        // The separator that ends first wins, and it stays part of the head.
        if (end && (!head || end < head)) head = end;
    }
    // The name stays when at least three cells of the rest fit with the mark.
    if ((int)head + mark + 3 > room) head = 0;
    std::u32string rest = title.substr(head);
    int left = room - (int)head - mark;
    // An odd cell goes to the end part: 7 cells split into 3 and 4. The title is longer than room,
    // so rest is longer than both parts together and the subtraction below cannot wrap.
    int end = (left + 1) / 2, start = left - end;
    std::u32string a = rest.substr(0, (size_t)start), b = rest.substr(rest.size() - (size_t)end);
    // No blank next to the mark.
    while (!a.empty() && a.back() == U' ')
        a.pop_back();
    while (!b.empty() && b.front() == U' ')
        b.erase(0, 1);
    return title.substr(0, head) + a + ellipsis + b;
}

std::vector<std::string> cell_render_canvas(const TkCanvas *c, std::vector<std::string> *attrs) {
    Grid g{c->cols, c->rows, c->cells};
    return g.lines(attrs);
}

// A dead or null window gives no lines and leaves attrs as it was.
std::vector<std::string> cell_render_window(TkWindow *w, std::vector<std::string> *attrs) {
    if (!w || w->dead) return {};
    return window_grid(w).lines(attrs);
}

// Paints in order of overlap: windows from the bottom up, each with its frame, title and contents,
// then the menu. The caret is placed last.
void cell_compose_screen(CellImage *img) {
    int cols = cell_screen_cols(), rows = cell_screen_rows(), top = cell_screen_client_top();
    Grid s{cols, rows,
           std::vector<CellChar>((size_t)cols * rows,
                                 CellChar{0, TK_WINDOW_TEXT, TK_WINDOW_BACK, 0, 0})};
    TkWindow *active = tk_active_window();
    for (TkWindow *w : cell_windows_bottom_up()) {
        Grid g = window_grid(w);
        CellView v = cell_window_view(w);
        int x0 = v.col, y0 = v.row;
        int dbl = w == active;
        char32_t h = dbl ? U'═' : U'─', vl = dbl ? U'║' : U'│';
        // Frames never cover the menu bar.
        auto frame = [&](int c, int r, char32_t ch) {
            if (r >= top) s.put(c, r, ch);
        };
        // The edges run through the right-hand corner, and the corner characters below then
        // replace those cells, so they must come later.
        for (int c = x0; c <= x0 + v.cols; c++) {
            frame(c, y0 - 1, h);
            frame(c, y0 + v.rows, h);
        }
        for (int r = y0; r < y0 + v.rows; r++) {
            frame(x0 - 1, r, vl);
            frame(x0 + v.cols, r, vl);
        }
        frame(x0 - 1, y0 - 1, dbl ? U'╔' : U'┌');
        frame(x0 + v.cols, y0 - 1, dbl ? U'╗' : U'┐');
        frame(x0 - 1, y0 + v.rows, dbl ? U'╚' : U'└');
        frame(x0 + v.cols, y0 + v.rows, dbl ? U'╝' : U'┘');
        // Two cells are kept for the blanks around the title. An 8-cell title in a 20-cell window
        // is drawn 5 cells in, blank first.
        std::u32string title = cell_title_fit(widen(w->title), v.cols - 2);
        if (!title.empty() && y0 - 1 >= top)
            s.text(x0 + (v.cols - (int)title.size() - 2) / 2, y0 - 1, U" " + title + U" ");
        // Rows scrolled out of sight are marked on the frame.
        if (v.first > 0) frame(x0 + v.cols - 1, y0 - 1, U'▲');
        if (v.first + v.rows < g.rows) frame(x0 + v.cols - 1, y0 + v.rows, U'▼');
        for (int r = 0; r < v.rows; r++)
            for (int c = 0; c < v.cols; c++) {
                CellChar *d = s.at(x0 + c, y0 + r);
                // The view has to lie within the window's grid, since this index is not checked;
                // only the screen side is clipped. Rows above top are left for the menu bar.
                if (d && y0 + r >= top) *d = g.cells[(size_t)(v.first + r) * g.cols + c];
            }
    }
    // The menu comes after all windows so that its pulled-down box covers them. With top at 0
    // there is no bar to draw.
    if (top > 0) draw_menu_bar(s);
    img->cols = cols, img->rows = rows;
    img->cells.swap(s.cells);
    img->caret_visible = 0;
    img->caret_col = img->caret_row = 0;
    // An open menu takes the keys, so the caret is hidden then, as it is when no window is active.
    if (active && !cell_menubar_is_open()) {
        int col, row, visible, sc, sr;
        cell_caret_cell(active, &col, &row, &visible);
        cell_view_to_screen(active, col, row, &sc, &sr);
        if (visible && sc >= 0 && sc < cols && sr < rows) {
            img->caret_visible = 1;
            img->caret_col = sc, img->caret_row = sr;
        }
    }
}

std::vector<std::string> cell_render_screen(void) {
    CellImage img;
    cell_compose_screen(&img);
    Grid g{img.cols, img.rows, img.cells};
    return g.lines(nullptr);
}
