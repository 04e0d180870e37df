// cell_canvas: drawing on a grid of text cells in virtual pixels.
//
// Text lands in the cells its characters start in. A filled rectangle covers
// the cells whose centres it contains. A frame thinner than a cell marks those
// cells as a strip (an edit field); a larger frame becomes box-drawing
// characters on its edge cells. Lines, ellipses and polygons set dots of a
// braille grid, 2 × 4 dots per cell (a dot is 4 × 4 pixels).
#include "ports/cell/cell.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Draws text, areas and lines given in pixels into a canvas's array of character cells. Each
// operation turns pixels into cell or dot coordinates, then reaches the cells through bounds
// checks or ranges cut to the canvas, so drawing off the edge is simply lost. Pen, brush, colours
// and clip live in the canvas state, which the drawing calls read and the save and restore calls
// stack. A cell holds either a glyph or braille dots: writing a glyph or filling clears the dots,
// and dots are refused where a glyph stands. cell_canvas_init must run before anything else is
// done with a canvas.
int cell_of_pixel(int v, int cell_size) {
    long long x = v;
    return (int)(x >= 0 ? x / cell_size : -((-x + cell_size - 1) / cell_size));
}

// Smallest n with n * size >= v (computed wide: v may be near the int limits).
static int ceil_div(long long v, int size) {
    // Integer division truncates toward zero, which already rounds a negative quotient up: -4 / 8
    // gives 0. Only the positive side needs the added size - 1.
    return (int)(v >= 0 ? (v + size - 1) / size : -((-v) / size));
}

// A rectangle from 0 to 16 covers columns 0 and 1, whose centres are 4 and 12. With left = 5 it
// starts at column 1. A rectangle that contains no centre gives a first index above the last,
// which callers must treat as empty.
void cell_cover(const TkRect *r, int *c0, int *c1, int *r0, int *r1) {
    // Cell c has its centre at c * W + W / 2; it is inside when left <= centre < right.
    *c0 = ceil_div((long long)r->left - CELL_W / 2, CELL_W);
    *c1 = ceil_div((long long)r->right - CELL_W / 2, CELL_W) - 1;
    *r0 = ceil_div((long long)r->top - CELL_H / 2, CELL_H);
    *r1 = ceil_div((long long)r->bottom - CELL_H / 2, CELL_H) - 1;
}

static CellState default_state(void) {
    CellState s;
    memset(&s, 0, sizeof s);
    s.pen = TkPen{1, TK_PATTERN_SOLID, TK_LINE_SOLID, TK_BLACK};
    s.brush = TkBrush{TK_PATTERN_SOLID, TK_WHITE};
    s.text = TK_WINDOW_TEXT;
    s.back = TK_WINDOW_BACK;
    s.opaque = 1;
    s.font = TkFont{0, 12};
    return s;
}

// Negative sizes become 0, giving a canvas on which every draw is dropped. The saved states are
// not cleared, because depth 0 keeps them from being read before a new save.
void cell_canvas_init(TkCanvas *c, int cols, int rows, TkWindow *window) {
    c->cols = std::max(cols, 0);
    c->rows = std::max(rows, 0);
    c->cells.assign((size_t)c->cols * c->rows, CellChar{0, TK_WINDOW_TEXT, TK_WINDOW_BACK, 0, 0});
    c->st = default_state();
    c->depth = 0;
    c->pos = TkPoint{0, 0};
    c->window = window;
}

static CellChar *cell_at(TkCanvas *c, int col, int row) {
    // The check comes before the index is formed; a column past the right edge would otherwise
    // land in the next row of the flat array.
    if (col < 0 || row < 0 || col >= c->cols || row >= c->rows) return nullptr;
    return &c->cells[(size_t)row * c->cols + col];
}

// The cell exists and its centre lies inside the clip rectangle.
static CellChar *cell_clipped(TkCanvas *c, int col, int row) {
    CellChar *ch = cell_at(c, col, row);
    if (!ch || !c->st.has_clip) return ch;
    // A cell is drawn whole or not at all, so its centre decides. With a clip from x = 5, column 0
    // (centre 4) is left out and column 1 (centre 12) is kept.
    int x = col * CELL_W + CELL_W / 2, y = row * CELL_H + CELL_H / 2;
    const TkRect &k = c->st.clip;
    return x >= k.left && x < k.right && y >= k.top && y < k.bottom ? ch : nullptr;
}

// ---- State ----------------------------------------------------------------------

void tk_set_pen(TkCanvas *c, const TkPen *pen) {
    c->st.pen = *pen;
}
void tk_get_pen(TkCanvas *c, TkPen *pen) {
    *pen = c->st.pen;
}
void tk_set_brush(TkCanvas *c, const TkBrush *brush) {
    c->st.brush = *brush;
}
void tk_get_brush(TkCanvas *c, TkBrush *brush) {
    *brush = c->st.brush;
}
void tk_set_text_colour(TkCanvas *c, TkColour colour) {
    c->st.text = colour;
}
void tk_set_back_colour(TkCanvas *c, TkColour colour) {
    c->st.back = colour;
}
void tk_set_text_opaque(TkCanvas *c, int opaque) {
    c->st.opaque = opaque != 0;
}

// Depth keeps counting after the eight slots are full, so that saves and restores stay paired. A
// ninth nested save stores nothing, its restore changes nothing, and the next restore takes slot
// 7. The pen position is not part of the saved state.
void tk_save_state(TkCanvas *c) {
    if (c->depth < (int)(sizeof c->stack / sizeof c->stack[0])) c->stack[c->depth] = c->st;
    c->depth++;
}

void tk_restore_state(TkCanvas *c) {
    if (c->depth <= 0) return;
    c->depth--;
    if (c->depth < (int)(sizeof c->stack / sizeof c->stack[0])) c->st = c->stack[c->depth];
}

// The font is only remembered: metrics and text widths are the same for every font, since a
// character always takes one cell.
int tk_select_font(TkCanvas *c, const TkFont *font) {
    c->st.font = *font;
    return 1;
}

void tk_font_metrics(TkCanvas *c, TkFontMetrics *m) {
    m->ascent = CELL_ASCENT;
    m->descent = CELL_DESCENT;
    m->leading = 0;
    m->zero_width = CELL_W;
}

// Replaces the clip rather than intersecting it with the previous one; nullptr removes it. To
// narrow a clip for a while, save the state first and restore it afterwards.
void tk_set_clip(TkCanvas *c, const TkRect *r) {
    c->st.has_clip = r != nullptr;
    if (r) c->st.clip = *r;
}

void tk_canvas_metrics(TkCanvas *c, TkDeviceMetrics *m) {
    m->width = c->cols * CELL_W;
    m->height = c->rows * CELL_H;
    // A terminal cell is about twice as high as wide, so screen pixels are
    // square. Printed pages have 10 characters per inch and 6 lines per inch.
    m->xres = c->window ? 96 : 80;
    m->yres = 96;
}

// ---- Text -----------------------------------------------------------------------

// Next code point of UTF-8 text within [p, end); malformed bytes give U+FFFD.
static char32_t next_code_point(const unsigned char *&p, const unsigned char *end) {
    // Reads a byte without checking, so callers must make sure p < end. At least one byte is
    // consumed on each call, which is what ends their loops.
    unsigned char b = *p++;
    if (b < 0x80) return b;
    int extra = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // The shift leaves the lead byte's payload bits: 0x1F with one byte to follow, 0x0F with two,
    // 0x07 with three.
    char32_t v = b & (0x3F >> extra);
    for (int i = 0; i < extra; i++) {
        // The byte that breaks a sequence is not consumed, so it starts the next character: C3 41
        // gives U+FFFD and then 'A'.
        if (p >= end || (*p & 0xC0) != 0x80) return 0xFFFD;
        v = (v << 6) | (*p++ & 0x3F);
    }
    return v;
}

// The bytes to draw: length, but never past the terminator.
static int text_length(const char *text, int length) {
    if (!text) return 0;
    // A negative length means the whole string. A positive one counts bytes, not characters, and
    // may cut a sequence at the end, which then counts and draws as one U+FFFD.
    return length < 0 ? (int)strlen(text) : (int)strnlen(text, (size_t)length);
}

// Decodes in the same way as tk_draw_text, so the width matches the cells drawn, malformed bytes
// included. Null text has width 0.
int tk_text_width(TkCanvas *c, const char *text, int length) {
    int n = text_length(text, length), count = 0;
    const unsigned char *p = (const unsigned char *)text, *end = p + n;
    while (p < end) {
        next_code_point(p, end);
        count++;
    }
    return count * CELL_W;
}

// y is the baseline. Baselines 3 to 18 fall on row 0 and 19 starts row 1, so text placed a few
// pixels off still lands on its row.
void tk_draw_text(TkCanvas *c, int x, int y, const char *text, int length) {
    int n = text_length(text, length);
    // The row whose text band (top = baseline - ascent) is nearest.
    int row = cell_of_pixel(y - CELL_ASCENT + CELL_H / 2, CELL_H);
    int col = cell_of_pixel(x, CELL_W);
    const unsigned char *p = (const unsigned char *)text, *end = p + n;
    while (p < end) {
        char32_t ch = next_code_point(p, end);
        // Control characters, tabs and newlines among them, take one blank cell each and never
        // move to another row.
        if (ch < 32 || ch == 127) ch = ' ';
        CellChar *cc = cell_clipped(c, col, row);
        if (cc) {
            // A space is stored as 0, the blank cell, so it wipes the old glyph and still lets
            // dots be drawn there later.
            cc->ch = ch == ' ' ? 0 : ch;
            cc->fg = c->st.text;
            cc->dots = 0;
            // Transparent text keeps the background that an earlier fill gave the cell.
            if (c->st.opaque) cc->bg = c->st.back;
        }
        // The column advances for hidden characters too, so text that starts left of the canvas or
        // the clip shows its remaining part in the right place.
        col++;
    }
}

// ---- Areas ----------------------------------------------------------------------

static char32_t pattern_glyph(int pattern) {
    switch (pattern) {
    case TK_PATTERN_HORIZONTAL:
        return U'─';
    case TK_PATTERN_VERTICAL:
        return U'│';
    case TK_PATTERN_FDIAGONAL:
        return U'╱';
    case TK_PATTERN_BDIAGONAL:
        return U'╲';
    case TK_PATTERN_CROSS:
        return U'┼';
    case TK_PATTERN_DIAGCROSS:
        return U'╳';
    default:
        // Zero tells tk_fill_rect that the pattern has no glyph and is to be filled as a solid
        // colour.
        return 0;
    }
}

static void fill_cells(TkCanvas *c, const TkRect *r, char32_t ch, TkColour fg, TkColour bg,
                       int set_bg) {
    int c0, c1, r0, r1;
    cell_cover(r, &c0, &c1, &r0, &r1);
    // Cutting the range to the canvas bounds the loops even for huge rectangles. An empty range
    // stays empty, since the first index only grows and the last only shrinks.
    c0 = std::max(c0, 0), r0 = std::max(r0, 0);
    c1 = std::min(c1, c->cols - 1), r1 = std::min(r1, c->rows - 1);
    for (int row = r0; row <= r1; row++)
        for (int col = c0; col <= c1; col++) {
            CellChar *cc = cell_clipped(c, col, row);
            if (!cc) continue;
            cc->ch = ch;
            cc->fg = fg;
            cc->dots = 0;
            // A fill also removes the edit field mark, so a field's frame must be drawn after its
            // background.
            cc->attr &= ~CELL_ATTR_STRIP;
            if (set_bg) cc->bg = bg;
        }
}

// A hollow brush leaves the cells alone. A hatch draws its glyph in the brush colour over the
// existing background, while a solid fill blanks the cell and sets the background.
void tk_fill_rect(TkCanvas *c, const TkRect *r) {
    const TkBrush &b = c->st.brush;
    if (b.pattern == TK_PATTERN_HOLLOW) return;
    if (b.pattern == TK_PATTERN_SOLID || !pattern_glyph(b.pattern))
        fill_cells(c, r, 0, c->st.text, b.colour, 1);
    else
        fill_cells(c, r, pattern_glyph(b.pattern), b.colour, 0, 0);
}

void tk_erase_rect(TkCanvas *c, const TkRect *r) {
    fill_cells(c, r, 0, c->st.text, c->st.back, 1);
}

// Leaves background and attributes as they are, so a frame drawn over a filled area keeps the fill
// colour behind its lines.
static void put_glyph(TkCanvas *c, int col, int row, char32_t ch, TkColour fg) {
    CellChar *cc = cell_clipped(c, col, row);
    if (!cc) return;
    cc->ch = ch;
    cc->fg = fg;
    cc->dots = 0;
}

void tk_frame_rect(TkCanvas *c, const TkRect *r) {
    const TkPen &p = c->st.pen;
    if (p.pattern == TK_PATTERN_HOLLOW || r->right <= r->left || r->bottom <= r->top) return;
    long long w = (long long)r->right - r->left, h = (long long)r->bottom - r->top;
    // Thinner than one cell in either direction, there is no room for separate edge characters, so
    // the cells are marked and their text is kept.
    if (w < CELL_W || h < CELL_H) {
        int c0, c1, r0, r1;
        cell_cover(r, &c0, &c1, &r0, &r1);
        // A thin rectangle can miss every centre. From top 9 to bottom 15 the cover is rows 1 to
        // 0, so the row of the midpoint 12, row 0, is marked instead.
        if (r0 > r1) r0 = r1 = cell_of_pixel((int)(((long long)r->top + r->bottom) / 2), CELL_H);
        if (c0 > c1) c0 = c1 = cell_of_pixel((int)(((long long)r->left + r->right) / 2), CELL_W);
        for (int row = std::max(r0, 0); row <= std::min(r1, c->rows - 1); row++)
            for (int col = std::max(c0, 0); col <= std::min(c1, c->cols - 1); col++) {
                CellChar *cc = cell_clipped(c, col, row);
                if (cc) cc->attr |= CELL_ATTR_STRIP;
            }
        return;
    }
    // Right and bottom are exclusive, hence the - 1: a frame from 0 to 16 has its edges in columns
    // 0 and 1. Unlike a fill, a frame uses the cells its edge pixels lie in, whether or not their
    // centres are inside.
    int c0 = cell_of_pixel(r->left, CELL_W), c1 = cell_of_pixel(r->right - 1, CELL_W);
    int r0 = cell_of_pixel(r->top, CELL_H), r1 = cell_of_pixel(r->bottom - 1, CELL_H);
    // Only the part of the edges that lies on the canvas is walked.
    for (int col = std::max(c0 + 1, 0); col < std::min(c1, c->cols); col++) {
        put_glyph(c, col, r0, U'─', p.colour);
        put_glyph(c, col, r1, U'─', p.colour);
    }
    for (int row = std::max(r0 + 1, 0); row < std::min(r1, c->rows); row++) {
        put_glyph(c, c0, row, U'│', p.colour);
        put_glyph(c, c1, row, U'│', p.colour);
    }
    // The edge loops leave out the corner cells, which get their own glyphs here.
    put_glyph(c, c0, r0, U'┌', p.colour);
    put_glyph(c, c1, r0, U'┐', p.colour);
    put_glyph(c, c0, r1, U'└', p.colour);
    put_glyph(c, c1, r1, U'┘', p.colour);
}

// Moves the cells within the rectangle by whole cells; what leaves it is lost and what is
// uncovered becomes blank in the current back colour.
void tk_scroll_rect(TkCanvas *c, const TkRect *r, int dx, int dy) {
    int c0, c1, r0, r1;
    cell_cover(r, &c0, &c1, &r0, &r1);
    c0 = std::max(c0, 0), r0 = std::max(r0, 0);
    c1 = std::min(c1, c->cols - 1), r1 = std::min(r1, c->rows - 1);
    if (c0 > c1 || r0 > r1) return;
    int w = c1 - c0 + 1, h = r1 - r0 + 1;
    // Division drops the part below a whole cell: dx = -12 moves one column left, and dy = 15
    // moves nothing.
    int sc = dx / CELL_W, sr = dy / CELL_H;
    // Source and target overlap, so the old cells are copied first; moving in place could read
    // cells already overwritten.
    std::vector<CellChar> copy((size_t)w * h);
    for (int row = 0; row < h; row++)
        for (int col = 0; col < w; col++)
            copy[(size_t)row * w + col] = *cell_at(c, c0 + col, r0 + row);
    CellChar blank{0, c->st.text, c->st.back, 0, 0};
    for (int row = 0; row < h; row++)
        for (int col = 0; col < w; col++) {
            // Works backwards from each target cell to its source. With sr = 1, row 0 looks for
            // row -1, finds none and becomes blank.
            int fc = col - sc, fr = row - sr;
            *cell_at(c, c0 + col, r0 + row) =
                fc >= 0 && fc < w && fr >= 0 && fr < h ? copy[(size_t)fr * w + fc] : blank;
        }
}

// ---- The dot grid ---------------------------------------------------------------

// Braille dot bits by (column, row) within a cell: U+2800 + bits.
static const unsigned char dot_bit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

// dx and dy count dots, not pixels. Dot (3, 5) lies in cell (1, 1), at column 1 and row 1 within
// it, which is bit 0x10.
static void set_dot(TkCanvas *c, int dx, int dy, TkColour colour) {
    int col = cell_of_pixel(dx, 2), row = cell_of_pixel(dy, 4);
    CellChar *cc = cell_clipped(c, col, row);
    if (!cc) return;
    // The cell's centre has already passed the clip; this also tests the dot's own centre, so a
    // clip edge can cut through a cell.
    if (c->st.has_clip) {
        int x = dx * 4 + 2, y = dy * 4 + 2;
        const TkRect &k = c->st.clip;
        if (x < k.left || x >= k.right || y < k.top || y >= k.bottom) return;
    }
    if (cc->ch) return; // text stays readable over a graph
    cc->dots |= dot_bit[dy - row * 4][dx - col * 2];
    // A cell has one foreground colour, so the latest dot recolours all dots already in it.
    cc->fg = colour;
}

// Whether the n-th dot of a line is drawn in the pen's style.
static int style_on(int style, int n) {
    switch (style) {
    case TK_LINE_DOT:
        return n % 2 == 0;
    case TK_LINE_DASH:
        return n % 4 < 3;
    case TK_LINE_DASH_DOT:
        // Out of six dots, 0 to 2 form the dash, 3 is a gap, 4 is the dot and 5 is a gap. The
        // count restarts with each line segment.
        return n % 6 < 3 || n % 6 == 4;
    default:
        return 1;
    }
}

// Bresenham's algorithm in dot coordinates, drawing both end points. The vertical distance is kept
// negative, so one error term serves every direction.
static void dot_line(TkCanvas *c, int x0, int y0, int x1, int y1, const TkPen &p) {
    int ax = cell_of_pixel(x0, 4), ay = cell_of_pixel(y0, 4);
    int bx = cell_of_pixel(x1, 4), by = cell_of_pixel(y1, 4);
    long long ddx = std::llabs((long long)bx - ax), ddy = -std::llabs((long long)by - ay);
    int sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    long long err = ddx + ddy;
    // Lines far outside the canvas are cut short rather than walked dot by dot.
    int limit = 4 * (c->cols * 2 + c->rows * 4) + 16, n = 0;
    for (;;) {
        if (style_on(p.style, n)) set_dot(c, ax, ay, p.colour);
        if ((ax == bx && ay == by) || ++n > limit) break;
        // Both tests use the error from before this step, and both may pass, giving a diagonal
        // move. From (0, 0) to (3, 1) the dots are (0, 0), (1, 0), (2, 1) and (3, 1).
        long long e2 = 2 * err;
        if (e2 >= ddy) err += ddy, ax += sx;
        if (e2 <= ddx) err += ddx, ay += sy;
    }
}

void tk_move_to(TkCanvas *c, int x, int y) {
    c->pos = TkPoint{x, y};
}

void tk_line_to(TkCanvas *c, int x, int y) {
    // A hollow pen draws nothing, but the position still moves, so the next line starts at the
    // right point.
    if (c->st.pen.pattern != TK_PATTERN_HOLLOW) dot_line(c, c->pos.x, c->pos.y, x, y, c->st.pen);
    c->pos = TkPoint{x, y};
}

// Fills the dots whose centres lie inside the polygon (even-odd rule).
static void dot_fill_polygon(TkCanvas *c, const TkPoint *pts, int n, TkColour colour) {
    if (n < 3) return;
    int ymin = pts[0].y, ymax = pts[0].y;
    for (int i = 1; i < n; i++)
        ymin = std::min(ymin, pts[i].y), ymax = std::max(ymax, pts[i].y);
    // Only scan lines on the canvas are visited, however far the polygon reaches.
    ymin = std::max(ymin, 0), ymax = std::min(ymax, c->rows * CELL_H);
    for (int dy = cell_of_pixel(ymin, 4); dy * 4 <= ymax; dy++) {
        double y = dy * 4 + 2;
        std::vector<double> xs;
        for (int i = 0, j = n - 1; i < n; j = i++) {
            const TkPoint &a = pts[i], &b = pts[j];
            // Counting one end of an edge as inclusive makes a vertex exactly on the scan line
            // count once for an edge passing through it. It also skips horizontal edges, so the
            // division below never has a zero divisor.
            if ((a.y <= y) != (b.y <= y))
                xs.push_back(a.x + (y - a.y) * ((double)b.x - a.x) / ((double)b.y - a.y));
        }
        std::sort(xs.begin(), xs.end());
        // The sorted crossings pair up as entry and exit, and the gaps between pairs stay empty;
        // this gives the even-odd rule.
        for (size_t k = 0; k + 1 < xs.size(); k += 2) {
            double lim = c->cols * 2 + 1;
            // The bounds are clamped as doubles because converting an out-of-range value to int is
            // undefined. Crossings at 0 and 16 give dots 0 to 3, with centres 2, 6, 10 and 14.
            int from = (int)std::clamp((xs[k] - 2) / 4 + 1, 0.0, lim);
            int to = (int)std::clamp((xs[k + 1] - 2) / 4, -1.0, lim);
            for (int dx = from; dx <= to; dx++)
                if (dx * 4 + 2 >= xs[k] && dx * 4 + 2 < xs[k + 1]) set_dot(c, dx, dy, colour);
        }
    }
}

void tk_draw_polygon(TkCanvas *c, const TkPoint *points, int count) {
    if (count <= 0) return;
    // The fill comes first so that the outline's colour wins in the cells they share.
    if (c->st.brush.pattern != TK_PATTERN_HOLLOW)
        dot_fill_polygon(c, points, count, c->st.brush.colour);
    if (c->st.pen.pattern == TK_PATTERN_HOLLOW) return;
    for (int i = 0; i < count; i++) {
        // The modulo joins the last point back to the first, so callers need not repeat the first
        // point.
        const TkPoint &a = points[i], &b = points[(i + 1) % count];
        dot_line(c, a.x, a.y, b.x, b.y, c->st.pen);
    }
}

void tk_draw_ellipse(TkCanvas *c, const TkRect *r) {
    // An ellipse as a polygon of 32 points.
    TkPoint pts[32];
    // The sums are made in double, since adding two int coordinates could overflow.
    double cx = ((double)r->left + r->right) / 2, cy = ((double)r->top + r->bottom) / 2;
    double rx = ((double)r->right - r->left) / 2, ry = ((double)r->bottom - r->top) / 2;
    for (int i = 0; i < 32; i++) {
        double a = i * 6.283185307179586 / 32;
        // The clamp keeps the points within int range for the conversion below. For a rectangle 80
        // wide and 32 high at the origin, point 0 is (80, 16) and point 8 is (40, 32).
        double x = std::clamp(cx + rx * std::cos(a), -1e9, 1e9);
        double y = std::clamp(cy + ry * std::sin(a), -1e9, 1e9);
        pts[i] = TkPoint{(int)x, (int)y};
    }
    tk_draw_polygon(c, pts, 32);
}
