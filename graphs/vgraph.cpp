// vgraph: page mapping, drawing primitives, markers, text, window geometry,
// opening and printing graph windows.
#include "graphs/vgraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "forms/form.h"
#include "graphs/graphload.h"
#include "support/memory.h"
#include "support/messages.h"

namespace {

// Turns drawing in page units into toolkit calls on one bound canvas, and opens, refits and prints
// the windows that show such pages. The vg_ drawing calls share the canvas and map below, so
// vg_bind decides where later output goes; with no canvas bound they draw nothing and the
// measuring calls give 0. Positions pass through vg_device, while sizes measured in pixels come
// back through page_measure. The window functions work on a GraphObject instead, storing the
// canvas, page map and font in it, and printing swaps those three for the printer's and puts them
// back afterwards.
TkCanvas *canvas = nullptr;
GraphMap map = {1, 0, 1, 0};

// NaN needs its own test because it compares false with both limits. The limits keep the cast to
// int defined and leave room for callers to add offsets. Halves round upwards on both sides of
// zero: 2.5 gives 3 and -2.5 gives -2.
int to_device(double v) {
    if (std::isnan(v)) return 0;
    if (v > 1e7) v = 1e7;
    if (v < -1e7) v = -1e7;
    return (int)std::floor(v + 0.5);
}

// Sorts the mapped corners, so the result has left <= right and top <= bottom even if the
// rectangle was given reversed or the map has a negative scale.
TkRect device_rect(const TkRect *r) {
    TkPoint a = vg_device(r->left, r->top), b = vg_device(r->right, r->bottom);
    TkRect d = {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.x < b.x ? b.x : a.x,
                a.y < b.y ? b.y : a.y};
    return d;
}

// Converts a size, not a position, so the map's offset plays no part. 19 pixels at a scale of 2
// give 9.5, which rounds to 10. A zero scale hands the pixel count back unchanged instead of
// dividing by it.
int page_measure(int device, double scale) {
    double s = std::fabs(scale);
    if (s == 0) return device;
    return (int)std::floor(std::fabs(device / s) + 0.5);
}

// A negative length, or one beyond the terminator, becomes the whole string. The text must be
// NUL-terminated even when a length is given.
int text_length(const char *text, int length) {
    int n = (int)strlen(text);
    return length < 0 || length > n ? n : length;
}

} // namespace

// The map is copied, so changing the caller's GraphMap later has no effect until it is bound
// again. The previous map is not returned: a caller that restores the old canvas must supply its
// page as well.
TkCanvas *vg_bind(TkCanvas *c, const GraphMap *page) {
    TkCanvas *prev = canvas;
    canvas = c;
    map = page ? *page : GraphMap{1, 0, 1, 0};
    return prev;
}

// The cast comes before the division, which would otherwise drop the fraction. A rectangle from x
// = 100 to 1050 gives a scale of 1 and an offset of 100, so page x 475 lands on pixel 575.
GraphMap vg_page_map(const TkRect *r) {
    GraphMap m;
    m.sx = (double)(r->right - r->left) / GRAPH_PAGE_W;
    m.ox = r->left;
    m.sy = (double)(r->bottom - r->top) / GRAPH_PAGE_H;
    m.oy = r->top;
    return m;
}

TkPoint vg_device(double x, double y) {
    TkPoint p = {to_device(x * map.sx + map.ox), to_device(y * map.sy + map.oy)};
    return p;
}

void vg_move(int x, int y) {
    if (!canvas) return;
    TkPoint p = vg_device(x, y);
    tk_move_to(canvas, p.x, p.y);
}

void vg_line(int x, int y) {
    if (!canvas) return;
    TkPoint p = vg_device(x, y);
    tk_line_to(canvas, p.x, p.y);
}

void vg_frame_rect(const TkRect *r) {
    if (!canvas) return;
    TkRect d = device_rect(r);
    tk_frame_rect(canvas, &d);
}

void vg_fill_rect(const TkRect *r) {
    if (!canvas) return;
    TkRect d = device_rect(r);
    tk_fill_rect(canvas, &d);
}

void vg_polygon(const TkPoint *points, int n) {
    // The limit matches the ten points that d can hold. It is tested before the canvas, so a bad
    // count is caught even when nothing is bound.
    PVN_ASSERT("vgraph", n >= 0 && n < 11);
    if (!canvas || n == 0) return;
    TkPoint d[10];
    for (int i = 0; i < n; i++)
        d[i] = vg_device(points[i].x, points[i].y);
    tk_draw_polygon(canvas, d, n);
}

void vg_marker(int x, int y, int code) {
    if (!canvas) return;
    TkPoint p = vg_device(x, y);
    TkFontMetrics fm;
    tk_font_metrics(canvas, &fm);
    // Markers are sized in pixels from the current font, so they follow the text and not the page
    // scale. With a zero width of 8 and an ascent of 12 at pixel (100, 50), box spans 96 to 104 by
    // 46 to 54 and small spans 98 to 102 by 48 to 52.
    int c = fm.zero_width, a = fm.ascent;
    TkRect box = {p.x - c / 2, p.y - a / 3, p.x + c / 2, p.y + a / 3};
    TkRect small = {box.left + c / 4, box.top + c / 4, box.right - c / 4, box.bottom - c / 4};
    int cx = p.x, cy = p.y;
    // The pen, brush and text settings changed below are undone by the matching restore after the
    // switch, so each case must break and not return.
    tk_save_state(canvas);
    TkPen pen;
    tk_get_pen(canvas, &pen);
    // A dashed pen would break up such small outlines. The pen keeps its colour, which also
    // becomes the colour of the fill and of a character marker.
    pen.pattern = TK_PATTERN_SOLID;
    pen.style = TK_LINE_SOLID;
    tk_set_pen(canvas, &pen);
    TkBrush brush;
    tk_get_brush(canvas, &brush);
    // This brush keeps the caller's pattern and changes just the colour, so triangles, diamonds
    // and circles show the current fill pattern. The dot and the block use solid instead, whatever
    // the pattern.
    brush.colour = pen.colour;
    TkBrush solid = {TK_PATTERN_SOLID, pen.colour};
    switch (code) {
    case VG_MARK_DOT:
        tk_set_brush(canvas, &solid);
        tk_draw_ellipse(canvas, &small);
        break;
    case VG_MARK_BLOCK:
        tk_set_brush(canvas, &solid);
        tk_fill_rect(canvas, &small);
        break;
    case VG_MARK_PLUS:
        tk_move_to(canvas, box.left, cy);
        tk_line_to(canvas, box.right, cy);
        tk_move_to(canvas, cx, box.top);
        tk_line_to(canvas, cx, box.bottom);
        break;
    case VG_MARK_TRIANGLE: {
        TkPoint t[3] = {{cx, box.top}, {box.right, box.bottom}, {box.left, box.bottom}};
        tk_set_brush(canvas, &brush);
        tk_draw_polygon(canvas, t, 3);
        break;
    }
    case VG_MARK_SQUARE:
        tk_frame_rect(canvas, &box);
        break;
    case VG_MARK_DIAMOND: {
        TkPoint t[4] = {{cx, box.top}, {box.right, cy}, {cx, box.bottom}, {box.left, cy}};
        tk_set_brush(canvas, &brush);
        tk_draw_polygon(canvas, t, 4);
        break;
    }
    case VG_MARK_DOWN_TRIANGLE: {
        TkPoint t[3] = {{box.left, box.top}, {box.right, box.top}, {cx, box.bottom}};
        tk_set_brush(canvas, &brush);
        tk_draw_polygon(canvas, t, 3);
        break;
    }
    case VG_MARK_CIRCLE:
        tk_set_brush(canvas, &brush);
        tk_draw_ellipse(canvas, &box);
        break;
    default: {
        // 28 is the letter x; any other code is its own character.
        char ch[2] = {code == VG_MARK_X ? 'x' : (char)code, '\0'};
        tk_set_text_colour(canvas, pen.colour);
        tk_set_text_opaque(canvas, 0);
        // A code whose low byte is 0 makes an empty string and draws nothing.
        if (ch[0]) tk_draw_text(canvas, box.left, box.bottom, ch, 1);
        break;
    }
    }
    tk_restore_state(canvas);
    // Drawing a shape may have moved the pen. The move comes after the restore so that a following
    // vg_line starts from the marker's centre.
    tk_move_to(canvas, cx, cy);
}

// Text aligned on device x with its baseline at device y.
static void device_text(TkPoint p, const char *text, int length, int align) {
    // The length is settled first because the width that shifts p must be that of the characters
    // drawn. A centred text 25 pixels wide at x = 100 starts at 88.
    int n = text_length(text, length);
    int w = tk_text_width(canvas, text, n);
    if (align == VG_CENTRE)
        p.x -= w / 2;
    else if (align == VG_RIGHT)
        p.x -= w;
    tk_set_text_opaque(canvas, 0);
    tk_draw_text(canvas, p.x, p.y, text, n);
}

void vg_text(int x, int y, const char *text, int length, int align) {
    if (!canvas || !text) return;
    device_text(vg_device(x, y), text, length, align);
}

// The distance between stacked lines of text, in device units: the font's
// line height and the two pixels the forms put between their rows, so that on
// a character grid each line (or each letter of a vertical title) has a row of
// its own instead of two sharing one and the second overwriting the first.
static int device_line_pitch(void) {
    TkFontMetrics fm;
    tk_font_metrics(canvas, &fm);
    return fm.ascent + fm.descent + fm.leading + 2;
}

void vg_text_middle(int x, int y, const char *text, int length, int align) {
    if (!canvas || !text) return;
    TkFontMetrics fm;
    tk_font_metrics(canvas, &fm);
    // The line's band (one pitch high, baseline an ascent below its top) is
    // centred on y: on a character grid that band is exactly the row holding
    // y, the row a tick drawn at y lands in.
    TkPoint p = vg_device(x, y);
    // With ascent 10, descent 3 and leading 1 the pitch is 16, so the baseline falls 2 pixels
    // below y and the band runs from y - 8 to y + 8.
    p.y += fm.ascent - device_line_pitch() / 2;
    device_text(p, text, length, align);
}

void vg_text_vertical(int x, int y, const char *text, int length, int align) {
    if (!canvas || !text) return;
    int n = text_length(text, length);
    TkPoint p = vg_device(x, y);
    TkFontMetrics fm;
    tk_font_metrics(canvas, &fm);
    int pitch = device_line_pitch(), height = n * pitch;
    // Three letters at a pitch of 16 make a column 48 high; centred on 100 it starts at 76, and
    // the rows begin at 76, 92 and 108.
    int top = align == VG_CENTRE ? p.y - height / 2 : align == VG_RIGHT ? p.y - height : p.y;
    tk_set_text_opaque(canvas, 0);
    for (int k = 0; k < n; k++) {
        // Each letter is measured by itself, so narrow and wide ones share the same centre line.
        int w = tk_text_width(canvas, text + k, 1);
        tk_draw_text(canvas, p.x - w / 2, top + k * pitch + fm.ascent, text + k, 1);
    }
}

// The result is rounded to whole page units, so widths of parts need not add up to the width of
// the whole: at a scale of 2, two pieces of 5 pixels measure 3 each, but together they measure 5.
// Measure the complete string when the fit matters.
int vg_text_width(const char *text, int length) {
    if (!canvas || !text) return 0;
    return page_measure(tk_text_width(canvas, text, text_length(text, length)), map.sx);
}

// Leaves out the two extra pixels that vg_line_pitch includes, so use the pitch when stacking
// lines.
int vg_line_height(void) {
    if (!canvas) return 0;
    TkFontMetrics fm;
    tk_font_metrics(canvas, &fm);
    return page_measure(fm.ascent + fm.descent + fm.leading, map.sy);
}

int vg_line_pitch(void) {
    if (!canvas) return 0;
    return page_measure(device_line_pitch(), map.sy);
}

// Any of the three pointers may be null. Each value is rounded on its own, so their sum can differ
// slightly from vg_line_height.
void vg_font_metrics(int *leading, int *ascent, int *descent) {
    TkFontMetrics fm = {0, 0, 0, 0};
    if (canvas) tk_font_metrics(canvas, &fm);
    if (leading) *leading = page_measure(fm.leading, map.sy);
    if (ascent) *ascent = page_measure(fm.ascent, map.sy);
    if (descent) *descent = page_measure(fm.descent, map.sy);
}

void vg_clip(const TkRect *r) {
    if (!canvas) return;
    if (!r) {
        tk_set_clip(canvas, nullptr);
        return;
    }
    TkRect d = device_rect(r);
    tk_set_clip(canvas, &d);
}

void vg_clear(void) {
    if (!canvas) return;
    TkRect page = {0, 0, GRAPH_PAGE_W, GRAPH_PAGE_H};
    TkRect d = device_rect(&page);
    tk_save_state(canvas);
    // The back colour is set just for this erase; the save and restore around it keep the caller's
    // colour.
    tk_set_back_colour(canvas, TK_WINDOW_BACK);
    tk_erase_rect(canvas, &d);
    tk_restore_state(canvas);
}

void vg_set_pen(const TkPen *pen) {
    if (canvas) tk_set_pen(canvas, pen);
}

void vg_set_brush(const TkBrush *brush) {
    if (canvas) tk_set_brush(canvas, brush);
}

void vg_set_colour(TkColour colour) {
    if (canvas) tk_set_text_colour(canvas, colour);
}

void vg_save_state(void) {
    if (canvas) tk_save_state(canvas);
}

void vg_restore_state(void) {
    if (canvas) tk_restore_state(canvas);
}

// With a line height of 16 on a 1280 by 1024 device with square pixels, h is 352 and w is 495,
// which puts the corner at (392, 336), or (392, 346) on screen. The width alone is capped; a
// height beyond the device makes top 0.
TkRect vg_window_geometry(const TkDeviceMetrics *m, int line_height, int on_screen) {
    int h = 22 * line_height;
    long w = (long)h * GRAPH_PAGE_W / GRAPH_PAGE_H;
    // Corrects for pixels that are not square, so the page keeps its proportions on paper or
    // glass. Multiplying before dividing keeps the precision, and an unknown yres of 0 skips the
    // step.
    if (m->yres > 0) w = w * m->xres / m->yres;
    if (w > m->width) w = m->width;
    int left = (m->width - (int)w) / 2, top = (m->height - h) / 2;
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    if (on_screen) top += 10;
    TkRect r = {left, top, left + (int)w, top + h};
    return r;
}

// ---- Windows --------------------------------------------------------------------

namespace {

int font_line_height(TkCanvas *c) {
    TkFontMetrics fm;
    tk_font_metrics(c, &fm);
    return fm.ascent + fm.descent + fm.leading;
}

void report_failure(void) {
    form_report_status(message_text(MSG_CANNOT_CREATE_GRAPH));
}

} // namespace

// Returns nullptr if loading, preparing or creating fails, after reporting it, or if the callback
// refuses the window. Until the window exists this function must free g itself; from then on the
// window's handler has it, and closing the window is what releases it.
TkWindow *graph_open_window(int index_id, GraphCallback callback, void *user_data) {
    tk_wait_cursor();
    if (!form_memory_check()) {
        report_failure();
        return nullptr;
    }
    GraphObject *g = graph_load(index_id);
    if (!g) {
        report_failure();
        return nullptr;
    }
    if (!graph_prepare(g)) {
        form_status = FORM_STATUS_MEMORY;
        graph_free(g);
        report_failure();
        return nullptr;
    }
    TkWindow *w = tk_window_create(g->window_title, graph_window_handler, g);
    if (!w) {
        form_status = FORM_STATUS_MEMORY;
        graph_free(g);
        report_failure();
        return nullptr;
    }
    tk_window_set_kind(w, TK_WINDOW_GRAPH);
    g->window = w;
    g->canvas = tk_window_canvas(w);
    TkDeviceMetrics m;
    tk_screen_metrics(&m);
    TkRect mr;
    tk_window_client_rect(tk_main_window(), &mr);
    // The resolution stays that of the screen, but the size becomes the main window's client area,
    // so the graph is fitted to and centred in that area.
    m.width = mr.right - mr.left;
    m.height = mr.bottom - mr.top;
    g->font = TkFont{0, 12};
    form_fit_font(g->canvas, &g->font, m.width, m.height, 20, 76);
    TkRect r = vg_window_geometry(&m, font_line_height(g->canvas), 1);
    tk_window_place(w, r.left, r.top, r.right - r.left, r.bottom - r.top);
    TkRect client;
    // Measured after placing, so the page map covers the client area the window really received
    // and not the rectangle asked for.
    tk_window_client_rect(w, &client);
    g->page = vg_page_map(&client);
    g->placed_width = client.right - client.left;
    g->placed_height = client.bottom - client.top;
    TkFontMetrics fm;
    tk_select_font(g->canvas, &g->font);
    tk_font_metrics(g->canvas, &fm);
    // Records how much text the opening size holds, which graph_window_resized later preserves. A
    // client area of 640 by 320 with a pitch of 16 and a zero width of 8 gives 20 rows and 80
    // columns. The lower bound of 1 prevents division by zero.
    g->fit_rows = g->placed_height / std::max(fm.ascent + fm.descent + fm.leading + 2, 1);
    g->fit_columns = g->placed_width / std::max(fm.zero_width, 1);
    g->open_points = g->font.points;
    g->callback = callback;
    g->user_data = user_data;

    // The callback must run with its own graph current, and the previous graph is put back whether
    // or not the window is kept.
    GraphObject *prev = graph_make_current(g);
    tk_menu_enable(GRAPH_CMD_COPY, 1);
    GraphEvent ge = {GRAPH_EV_CREATE, 0, w};
    // With no callback the window is kept; a result of 0 from one closes it before it has been
    // shown.
    int keep = callback ? callback(&ge, user_data) : 1;
    graph_make_current(prev);
    if (!keep) {
        tk_menu_enable(GRAPH_CMD_COPY, 0);
        tk_window_close(w); // the destroyed event frees the graph
        return nullptr;
    }
    tk_window_show(w, 1);
    return w;
}

void graph_window_resized(GraphObject *g) {
    if (!g->window || !g->canvas || g->placed_width <= 0 || g->placed_height <= 0) return;
    TkRect client;
    tk_window_client_rect(g->window, &client);
    int width = client.right - client.left, height = client.bottom - client.top;
    // An empty client area would give a zero scale and no font could fit, so the last page map and
    // font stay in use.
    if (width <= 0 || height <= 0) return;
    g->page = vg_page_map(&client);
    // As many rows and columns of text as the window first held: made smaller,
    // the text shrinks with the picture (in whole points, below the form
    // sizes if need be) instead of running into the legend.
    TkFont font = g->font;
    // The search starts at 16 points or the opening size, whichever is larger, so the text can
    // grow as well as shrink. With 20 rows and a height of 240, the first size whose pitch is 12
    // or less passes, if the columns fit too. At 6 points the loop ends and that size is taken
    // without a test.
    for (font.points = std::max(g->open_points, 16); font.points > 6; font.points--) {
        TkFontMetrics fm;
        tk_select_font(g->canvas, &font);
        tk_font_metrics(g->canvas, &fm);
        if (g->fit_rows * (fm.ascent + fm.descent + fm.leading + 2) <= height &&
            g->fit_columns * fm.zero_width <= width)
            break;
    }
    g->font = font;
    tk_select_font(g->canvas, &g->font);
    tk_invalidate(g->window, nullptr);
}

void graph_print(GraphCaptionFn caption) {
    GraphObject *g = graph_current();
    if (!g) return;
    int size = 0;
    void *setup = printer_setup_get(&size);
    if (!setup) return;
    TkPrintJob *job = tk_print_start(setup, size, g->window_title ? g->window_title : "");
    // The setup block is needed just to start the job, so it is released before the result is
    // tested and both outcomes free it.
    mem_free(setup);
    if (!job) return;
    TkCanvas *pc = tk_print_canvas(job);
    TkDeviceMetrics m;
    tk_canvas_metrics(pc, &m);
    tk_print_page_size(job, &m.width, &m.height);

    TkCanvas *screen_canvas = g->canvas;
    GraphMap screen_page = g->page;
    TkFont screen_font = g->font;
    TkFont font = {0, 12};
    form_fit_font(pc, &font, m.width, m.height, 20, 76);
    TkRect r = vg_window_geometry(&m, font_line_height(pc), 0);
    // graph_paint is given nothing but the graph, so the printer's canvas, page and font have to
    // be in g while it runs. Every path from here on must reach the restore at the end.
    g->canvas = pc;
    g->page = vg_page_map(&r);
    g->font = font;

    StrList *lines = nullptr;
    if (tk_print_start_page(job)) {
        TkFont printer_font = {0, 12};
        tk_select_font(pc, &printer_font);
        TkFontMetrics fm;
        tk_font_metrics(pc, &fm);
        int cw = fm.zero_width > 0 ? fm.zero_width : 1;
        int lh = fm.ascent + fm.descent + fm.leading;
        // The caption is measured in the printer font selected above, not the graph's font. Taking
        // off 8 columns leaves a margin of 4 on each side: a page 2400 wide with characters of 24
        // gives 92 columns.
        if (caption) lines = caption(m.width / cw - 8);
        TkRect band;
        // The whole page is drawn again for each band, so the callback must produce the same
        // picture every time it is called.
        while (tk_print_next_band(job, &band)) {
            graph_paint(g);
            if (g->callback) {
                GraphEvent ge = {GRAPH_EV_PAINT, 0, g->window};
                g->callback(&ge, g->user_data);
            }
            if (sl_count(lines) > 0) {
                tk_save_state(pc);
                tk_select_font(pc, &printer_font);
                // The clip holds two blank lines above the caption and one below it. Two lines
                // with a height of 40 give a clip 200 high, with rows starting at 80 and 120.
                TkRect clip = {0, 0, m.width, (sl_count(lines) + 3) * lh};
                tk_set_clip(pc, &clip);
                tk_set_text_colour(pc, TK_WINDOW_TEXT);
                tk_set_text_opaque(pc, 0);
                int y = 2 * lh + fm.ascent;
                for (StrEntry *e = sl_first(lines); e; e = sl_next(lines, e), y += lh)
                    tk_draw_text(pc, 4 * cw, y, sl_text(e), -1);
                tk_restore_state(pc);
            }
        }
        tk_print_end_page(job);
    }
    sl_free(lines);
    tk_print_end(job);
    // The printer canvas came from the job that has just ended, so g must go back to the screen's
    // canvas, page and font before anything draws again.
    g->canvas = screen_canvas;
    g->page = screen_page;
    g->font = screen_font;
    if (g->canvas) tk_select_font(g->canvas, &g->font);
}
