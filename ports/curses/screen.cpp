// screen: composes the cell screen as the terminal shows it — the menu bar,
// the desktop, framed child windows with their controls, carets and the open
// modal boxes — and the full-screen graph.
#include "ports/curses/port.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

std::vector<Overlay *> overlays;
int waiting = 0;

// No colours to show fields, focus and the menu: attributes instead.
int mono(void) {
    return term_mono();
}

// The plain caption and the cell index of its mnemonic letter (-1 for none).
std::u32string caption_cells(const std::string &caption, int *mnemonic) {
    std::u32string in = term_widen(caption), out;
    *mnemonic = -1;
    for (size_t i = 0; i < in.size(); i++) {
        if (in[i] == U'~') {
            if (i + 1 < in.size() && in[i + 1] == U'~') {
                out += U'~';
                i++;
            } else if (*mnemonic < 0 && i + 1 < in.size()) {
                *mnemonic = (int)out.size();
            }
            continue;
        }
        out += in[i];
    }
    return out;
}

// Colours of a canvas cell: the nearest terminal colours, text always readable.
void cell_colours(const CellChar &c, int *fg, int *bg, int *attr) {
    *attr = 0;
    if (mono()) {
        *fg = COL_WHITE, *bg = COL_BLACK;
        int r = (c.bg >> 16) & 255, g = (c.bg >> 8) & 255, b = c.bg & 255;
        if (r * 3 + g * 6 + b < 1280) *attr |= GLYPH_REVERSE; // a dark background
        if (c.attr & CELL_ATTR_STRIP) *attr |= GLYPH_UNDERLINE;
        return;
    }
    *fg = term_colour(c.fg);
    *bg = term_colour(c.bg);
    if (c.attr & CELL_ATTR_STRIP) {
        // An edit field: a highlighted strip.
        if (*bg == COL_WHITE) *bg = COL_CYAN;
    }
    if (*fg == *bg) *fg = *bg == COL_BLACK || *bg == COL_BLUE ? COL_WHITE : COL_BLACK;
    if (c.attr & CELL_ATTR_DISABLED) *attr |= GLYPH_DIM;
}

void draw_control(Grid &g, const TkControl *c, int x0, int y0, int active) {
    int c0, c1, r0, r1;
    cell_cover(&c->rect, &c0, &c1, &r0, &r1);
    if (c0 > c1 || r0 > r1) return;
    int mid = (r0 + r1) / 2;
    int dim = c->enabled ? 0 : GLYPH_DIM;
    int wfg = COL_BLACK, wbg = COL_WHITE, base = dim;
    if (mono()) wfg = COL_WHITE, wbg = COL_BLACK;
    int mn;
    std::u32string t = caption_cells(c->caption, &mn);
    switch (c->kind) {
    case TK_PUSH_BUTTON: {
        int width = c1 - c0 + 1;
        int fg = COL_BLACK, bg = COL_GREEN, attr = base;
        if (mono()) fg = COL_WHITE, bg = COL_BLACK, attr |= c->enabled ? GLYPH_REVERSE : 0;
        if (!c->enabled && !mono()) bg = COL_WHITE;
        if ((int)t.size() > width - 2) t.resize(std::max(width - 2, 0));
        int at = std::max((width - (int)t.size()) / 2, width >= 2 ? 1 : 0);
        // The focused button points at its caption: [>Save<].
        // A caption that fills the button puts the marks on its brackets.
        int fills = at <= 1;
        int left = c->focused && width >= 2 ? (fills ? 0 : at - 1) : -1;
        int right = c->focused && width >= 2
                        ? (fills ? width - 1 : std::min(at + (int)t.size(), width - 1))
                        : -1;
        for (int i = 0; i < width; i++) {
            char32_t ch = U' ';
            if (width >= 2 && i == 0) ch = U'[';
            if (width >= 2 && i == width - 1) ch = U']';
            if (i == left) ch = U'>';
            if (i == right) ch = U'<';
            int k = i - at;
            int a = attr;
            int f = fg;
            if (k >= 0 && k < (int)t.size()) {
                ch = t[k];
                if (k == mn && c->enabled) {
                    if (mono())
                        a |= GLYPH_UNDERLINE;
                    else
                        f = COL_WHITE, a |= GLYPH_BOLD;
                }
            }
            g.put(x0 + c0 + i, y0 + mid, ch, f, bg, a);
        }
        break;
    }
    case TK_CHECK_BOX:
    case TK_RADIO_BUTTON: {
        const char32_t *mark =
            c->kind == TK_CHECK_BOX ? (c->check ? U"[X]" : U"[ ]") : (c->check ? U"(*)" : U"( )");
        if (c->focused) mark = c->check ? (c->kind == TK_CHECK_BOX ? U">X<" : U">*<") : U"> <";
        for (int i = 0; i < 3; i++)
            g.put(x0 + c0 + i, y0 + mid, mark[i], wfg, wbg, base);
        for (size_t i = 0; i < t.size(); i++)
            g.put(x0 + c0 + 4 + (int)i, y0 + mid, t[i], wfg, wbg,
                  base | ((int)i == mn ? GLYPH_UNDERLINE : 0));
        break;
    }
    case TK_SCROLL_BAR: {
        // One column, the rightmost the bar covers; the cells left of it keep
        // what the window drew there (a list's frame).
        int th = cell_scroll_thumb_row(c, r0, r1);
        for (int col = c1; col <= c1; col++)
            for (int row = r0; row <= r1; row++) {
                char32_t ch = row == r0 ? U'▲' : row == r1 ? U'▼' : row == th ? U'█' : U'░';
                if (r1 == r0) ch = U'█';
                g.put(x0 + col, y0 + row, ch, mono() ? COL_WHITE : COL_BLUE, wbg, base);
            }
        break;
    }
    }
    (void)active;
}

// The edit field the caret stands in (a strip of cells) is being typed into:
// it gets its own colour, so the focused field differs from the others also
// while its value is no longer shown highlighted.
void mark_typed_field(Grid &g, TkWindow *w, int x0, int y0, int cc, int cr) {
    const TkCanvas &cv = w->canvas;
    auto strip = [&](int c) {
        return c >= 0 && c < cv.cols && (cv.cells[(size_t)cr * cv.cols + c].attr & CELL_ATTR_STRIP);
    };
    int c0 = cc, c1 = cc;
    if (!strip(cc)) {
        if (!strip(cc - 1)) return; // the caret after the field's last cell
        c0 = c1 = cc - 1;
    }
    while (strip(c0 - 1))
        c0--;
    while (strip(c1 + 1))
        c1++;
    for (int c = c0; c <= c1; c++)
        if (Glyph *s = g.at(x0 + c, y0 + cr)) {
            if (mono())
                s->attr |= GLYPH_BOLD;
            else if (s->bg == COL_CYAN)
                s->bg = COL_YELLOW;
        }
}

// The canvas of a window into the grid at cell (x0, y0).
void draw_canvas(Grid &g, TkWindow *w, int x0, int y0, int video) {
    const TkCanvas &cv = w->canvas;
    for (int r = 0; r < cv.rows; r++) {
        for (int c = 0; c < cv.cols; c++) {
            const CellChar &cc = cv.cells[(size_t)r * cv.cols + c];
            int fg, bg, attr;
            cell_colours(cc, &fg, &bg, &attr);
            char32_t ch = cc.ch ? cc.ch : cc.dots ? graph_dot_glyph(cc.dots, video) : U' ';
            g.put(x0 + c, y0 + r, ch, fg, bg, attr);
        }
    }
}

// A child window with its frame, title, close box and shadow, the rows in
// view of its client area; the caret cell when it is the active one.
void draw_window(Grid &g, TkWindow *w, int is_active, int top, int *cursor_col, int *cursor_row) {
    CellView v = cell_window_view(w);
    int x0 = v.col, y0 = v.row, x1 = x0 + v.cols, y1 = y0 + v.rows;
    int ffg = mono() ? COL_WHITE : is_active ? COL_WHITE : COL_BLACK;
    int fbg = mono() ? COL_BLACK : is_active ? COL_BLUE : COL_WHITE;
    if (!mono() && is_active) ffg = COL_WHITE, fbg = COL_CYAN;
    int edge_fg = mono() ? COL_WHITE : COL_BLACK, edge_bg = mono() ? COL_BLACK : COL_WHITE;
    g.frame(x0 - 1, y0 - 1, x1, y1, edge_fg, edge_bg, is_active);
    // The title centred on the top edge; the active window's close box left of it.
    std::u32string title = cell_title_fit(term_widen(w->title), v.cols - 6, term_ellipsis());
    if (!title.empty()) {
        int at = x0 + (v.cols - (int)title.size() - 2) / 2;
        g.put(at, y0 - 1, U' ', ffg, fbg);
        for (size_t i = 0; i < title.size(); i++)
            g.put(at + 1 + (int)i, y0 - 1, title[i], ffg, fbg, is_active ? GLYPH_BOLD : 0);
        g.put(at + 1 + (int)title.size(), y0 - 1, U' ', ffg, fbg);
    }
    if (is_active) {
        int fg = mono() ? COL_WHITE : COL_GREEN, bg = mono() ? COL_BLACK : COL_WHITE;
        g.put(x0, y0 - 1, U'[', COL_BLACK, bg);
        g.put(x0 + 1, y0 - 1, U'■', fg, bg, GLYPH_BOLD);
        g.put(x0 + 2, y0 - 1, U']', COL_BLACK, bg);
    }
    // Rows out of sight above or below are marked on the frame.
    if (v.first > 0) g.put(x1 - 1, y0 - 1, U'▲', edge_fg, edge_bg, GLYPH_BOLD);
    if (v.first + v.rows < w->canvas.rows) g.put(x1 - 1, y1, U'▼', edge_fg, edge_bg, GLYPH_BOLD);
    // The whole client area in a grid of its own, then the rows in view.
    Grid wg;
    wg.init(w->canvas.cols, w->canvas.rows, Glyph{U' ', COL_BLACK, COL_WHITE, 0});
    draw_canvas(wg, w, 0, 0, term_video());
    for (const TkControl *c : w->controls)
        if (c->visible) draw_control(wg, c, 0, 0, is_active);
    int cc = -1, cr = -1, vis = 0;
    if (is_active) {
        cell_caret_cell(w, &cc, &cr, &vis);
        if (vis && cc >= 0 && cr >= 0 && cc < w->canvas.cols && cr < w->canvas.rows)
            mark_typed_field(wg, w, 0, 0, cc, cr);
    }
    for (int r = 0; r < v.rows; r++)
        for (int c = 0; c < v.cols; c++) {
            Glyph *d = g.at(x0 + c, y0 + r);
            if (d && y0 + r >= top) *d = wg.cells[(size_t)(v.first + r) * wg.cols + c];
        }
    // A little shadow to the right and below, as far as the screen goes.
    for (int r = y0; r <= y1 + 1; r++) {
        Glyph *sh = g.at(x1 + 1, r);
        if (sh && r >= top) sh->fg = COL_BLACK, sh->bg = COL_BLACK, sh->attr = GLYPH_DIM;
    }
    for (int c = x0; c <= x1 + 1; c++) {
        Glyph *sh = g.at(c, y1 + 1);
        if (sh) sh->fg = COL_BLACK, sh->bg = COL_BLACK, sh->attr = GLYPH_DIM;
    }
    if (vis) {
        int sc, sr;
        cell_view_to_screen(w, cc, cr, &sc, &sr);
        if (sc >= 0 && sr >= top) *cursor_col = sc, *cursor_row = sr;
    }
}

// The one-line key bar on row: each key, then what it does, as many as fit.
void draw_key_bar(Grid &g, int row, const std::vector<CellKeyHint> &hints) {
    int kfg = COL_WHITE, kbg = COL_BLACK, lfg = COL_BLACK, lbg = COL_CYAN;
    int kattr = GLYPH_BOLD, lattr = 0;
    if (mono()) kfg = lfg = COL_WHITE, kbg = lbg = COL_BLACK, lattr = GLYPH_REVERSE;
    for (int c = 0; c < g.cols; c++)
        g.put(c, row, U' ', lfg, lbg, lattr);
    int col = 0;
    for (const CellKeyHint &h : hints) {
        int kw = (int)term_widen(h.key).size(), lw = (int)term_widen(h.label).size();
        if (col + kw + lw + 1 > g.cols) break;
        col = g.text(col, row, h.key, kfg, kbg, kattr);
        int dim = h.enabled ? 0 : term_can_dim() ? GLYPH_DIM : 0;
        col = g.text(col + 1, row, h.label, lfg, lbg, lattr | dim) + 2;
    }
}

// Below the smallest screen the windows fit: one line that says so, centred.
void draw_too_small(Grid &g) {
    g.init(cell_screen_cols(), cell_screen_rows(), Glyph{U' ', COL_WHITE, COL_BLACK, 0});
    char text[160];
    snprintf(text, sizeof text, "PVN needs a terminal of %d x %d or larger (this one is %d x %d).",
             SCREEN_MIN_COLS, SCREEN_MIN_ROWS, g.cols, g.rows);
    std::u32string t = term_widen(text);
    if ((int)t.size() > g.cols) {
        snprintf(text, sizeof text, "Needs %d x %d", SCREEN_MIN_COLS, SCREEN_MIN_ROWS);
        t = cell_title_fit(term_widen(text), g.cols, term_ellipsis());
    }
    int col = std::max((g.cols - (int)t.size()) / 2, 0);
    for (size_t i = 0; i < t.size(); i++)
        g.put(col + (int)i, g.rows / 2, t[i], COL_WHITE, COL_BLACK, GLYPH_BOLD);
}

} // namespace

int screen_frame_hit(TkWindow *w, int col, int row) {
    CellView v = cell_window_view(w);
    int x0 = v.col, y0 = v.row, x1 = x0 + v.cols, y1 = y0 + v.rows;
    if (row == y0 - 1 && col >= x0 && col <= x0 + 2 && w == tk_active_window()) return 1;
    if (row == y0 - 1 || row == y1 || col == x0 - 1 || col == x1) return 2;
    return 0;
}

int screen_too_small(void) {
    return cell_screen_cols() < SCREEN_MIN_COLS || cell_screen_rows() < SCREEN_MIN_ROWS;
}

void screen_compose(Grid &g, int *cursor_col, int *cursor_row) {
    int cols = cell_screen_cols(), rows = cell_screen_rows(), top = cell_screen_client_top();
    *cursor_col = *cursor_row = -1;
    if (screen_too_small()) {
        draw_too_small(g);
        return;
    }
    if (TkWindow *gw = graph_screen_window()) {
        graph_screen_compose(g, gw);
        return;
    }
    int dfg = COL_WHITE, dbg = mono() ? COL_BLACK : COL_BLUE;
    g.init(cols, rows, Glyph{U' ', dfg, dbg, 0});
    TkWindow *active = tk_active_window();
    for (TkWindow *w : cell_windows_bottom_up())
        draw_window(g, w, w == active, top, cursor_col, cursor_row);
    draw_key_bar(g, rows - 1, cell_key_hints());
    if (top > 0) {
        menu_draw(g);
        if (cell_menubar_is_open()) *cursor_col = *cursor_row = -1;
    }
}

void screen_set_waiting(int on) {
    int was = waiting;
    waiting = on;
    if (on && !was) screen_refresh();
}
int screen_waiting(void) {
    return waiting;
}

void overlay_push(Overlay *o) {
    overlays.push_back(o);
}

void overlay_pop(Overlay *o) {
    auto it = std::find(overlays.begin(), overlays.end(), o);
    if (it != overlays.end()) overlays.erase(it);
}

void screen_refresh(void) {
    if (!term_active()) return;
    Grid g;
    int cc, cr;
    screen_compose(g, &cc, &cr);
    // Below the smallest screen no box is drawn either.
    if (!screen_too_small() && !overlays.empty()) {
        for (Overlay *o : overlays) {
            cc = cr = -1;
            if (o->draw) o->draw(g, &cc, &cr);
        }
        // The key bar tells the keys of the box in front.
        const std::vector<CellKeyHint> &keys = overlays.back()->keys;
        draw_key_bar(g, g.rows - 1,
                     keys.empty() ? std::vector<CellKeyHint>{{"Tab", "Next", 1},
                                                             {"Enter", "OK", 1},
                                                             {"Esc", "Cancel", 1}}
                                  : keys);
    }
    term_paint(g, cc, cr);
}

void screen_resized(void) {
    int cols = std::max(term_cols(), 1), rows = std::max(term_rows(), 3);
    cell_screen_resize(cols, rows, 1, rows - 2);
    screen_place_lists();
    // A graph takes the whole screen: placed again and told of its new size,
    // it draws its picture to fit.
    for (TkWindow *w : cell_windows_bottom_up())
        if (tk_window_kind(w) == TK_WINDOW_GRAPH) {
            tk_window_place(w, 0, 0, 0, 0);
            TkEvent e = tk_event(TK_EV_RESIZE, w);
            tk_send_event(w, &e);
        }
}

// ---- The full-screen graph --------------------------------------------------------

TkWindow *graph_screen_window(void) {
    TkWindow *w = tk_active_window();
    if (!w || !w->visible) return nullptr;
    return tk_window_kind(w) == TK_WINDOW_GRAPH ? w : nullptr;
}

char32_t graph_dot_glyph(unsigned char dots, int video) {
    if (!dots) return U' ';
    // Braille bits: left column rows 0-2 = 0x01 0x02 0x04, row 3 = 0x40;
    // right column rows 0-2 = 0x08 0x10 0x20, row 3 = 0x80.
    static const unsigned char bit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
    if (video == VIDEO_HIGH || video == VIDEO_MONO) return 0x2800 + dots;
    int on[4][2];
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 2; c++)
            on[r][c] = (dots & bit[r][c]) != 0;
    if (video == VIDEO_MED) {
        // Quadrant blocks: upper-left, upper-right, lower-left, lower-right.
        int ul = on[0][0] | on[1][0], ur = on[0][1] | on[1][1];
        int ll = on[2][0] | on[3][0], lr = on[2][1] | on[3][1];
        static const char32_t quad[16] = {U' ', U'▘', U'▝', U'▀', U'▖', U'▌', U'▞', U'▛',
                                          U'▗', U'▚', U'▐', U'▜', U'▄', U'▙', U'▟', U'█'};
        return quad[ul | ur << 1 | ll << 2 | lr << 3];
    }
    // One ASCII mark whose shape follows the dots.
    int rmin = 4, rmax = -1, lsum = 0, ln = 0, rsum = 0, rn = 0;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 2; c++)
            if (on[r][c]) {
                rmin = std::min(rmin, r), rmax = std::max(rmax, r);
                if (c == 0)
                    lsum += r, ln++;
                else
                    rsum += r, rn++;
            }
    if (rmax - rmin >= 2) {
        if (!ln || !rn) return '|';
        int l = lsum * rn, rr = rsum * ln; // compare the mean rows of the two columns
        return l > rr ? '/' : l < rr ? '\\' : '|';
    }
    if (rmax <= 0) return '\'';
    if (rmin >= 3) return '_';
    if (rmin >= 2) return '.';
    return '-';
}

void graph_screen_compose(Grid &g, TkWindow *w) {
    int cols = cell_screen_cols(), rows = cell_screen_rows();
    int video = term_video();
    g.init(cols, rows, Glyph{U' ', COL_WHITE, COL_BLACK, 0});
    const TkCanvas &cv = w->canvas;
    int x0 = std::max((cols - cv.cols) / 2, 0), y0 = std::max((rows - 1 - cv.rows) / 2, 0);
    for (int r = 0; r < cv.rows && y0 + r < rows - 1; r++)
        for (int c = 0; c < cv.cols; c++) {
            const CellChar &cc = cv.cells[(size_t)r * cv.cols + c];
            int fg = COL_WHITE, bg = COL_BLACK, attr = 0;
            if (video != VIDEO_MONO) {
                fg = term_colour(cc.fg);
                bg = term_colour(cc.bg);
                // The graphics screen is dark: the white page becomes black and
                // black ink white; coloured ink keeps its colour.
                if (bg == COL_WHITE) bg = COL_BLACK;
                if (fg == COL_BLACK || fg == bg) fg = COL_WHITE;
                if (fg == COL_BLUE) attr |= GLYPH_BOLD;
            }
            char32_t ch = cc.ch ? cc.ch : cc.dots ? graph_dot_glyph(cc.dots, video) : U' ';
            g.put(x0 + c, y0 + r, ch, fg, bg, attr);
        }
    draw_key_bar(g, rows - 1, {{"F3", "Print", 1}, {"Esc", "Cancel", 1}});
}

std::vector<std::string> graph_screen_lines(TkWindow *w, int *has_dots) {
    std::vector<std::string> out;
    *has_dots = 0;
    const TkCanvas &cv = w->canvas;
    int video = term_video() == VIDEO_MONO ? VIDEO_HIGH : term_video();
    for (int r = 0; r < cv.rows; r++) {
        std::u32string line;
        for (int c = 0; c < cv.cols; c++) {
            const CellChar &cc = cv.cells[(size_t)r * cv.cols + c];
            if (cc.dots && !cc.ch) *has_dots = 1;
            line += cc.ch ? cc.ch : cc.dots ? graph_dot_glyph(cc.dots, video) : U' ';
        }
        while (!line.empty() && line.back() == U' ')
            line.pop_back();
        std::string s;
        for (char32_t c : line) {
            if (c < 0x80) {
                s += (char)c;
            } else if (c < 0x800) {
                s += (char)(0xC0 | (c >> 6)), s += (char)(0x80 | (c & 0x3F));
            } else {
                s += (char)(0xE0 | (c >> 12)), s += (char)(0x80 | ((c >> 6) & 0x3F));
                s += (char)(0x80 | (c & 0x3F));
            }
        }
        out.push_back(s);
    }
    while (!out.empty() && out.back().empty())
        out.pop_back();
    return out;
}
