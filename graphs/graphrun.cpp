// graphrun: the graph object, its interface, axis scaling, layout, drawing and
// the graph window's events.
#include "graphs/graphrun.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "graphs/graphload.h"
#include "graphs/nicenum.h"
#include "graphs/vgraph.h"
#include "app/vhelp.h"
#include "support/memory.h"
#include "support/messages.h"
#include "support/resources.h"
#include "support/textfill.h"

#define GRAPH_ASSERT(cond) PVN_ASSERT("graphrun", cond)

// Resource ids for res_string: the first is the clipboard error text, the others are the words
// set_scale stores for an axis.
enum {
    TEXT_CANNOT_COPY = 5240,
    TEXT_MILLIONS = 5241,
    TEXT_THOUSANDS = 5242,
    TEXT_THOUSANDTHS = 5243,
};

namespace {

// Borrowed, not owned: graph_free clears it when the graph it points to goes, and
// graph_window_handler puts the previous one back on its way out.
GraphObject *current = nullptr;

// The tables have lengths 5, 4 and 7, and the graph_item_ functions take an item's index modulo
// these lengths. With the default colours, item 5 is red again like item 0 but has the sixth
// pattern, so bars stay distinguishable.
const TkColour item_colours[5] = {TK_RED, TK_BLUE, TK_GREEN, TK_MAGENTA, TK_CYAN};
const int line_styles[4] = {TK_LINE_SOLID, TK_LINE_DASH, TK_LINE_DOT, TK_LINE_DASH_DOT};
const int patterns[7] = {TK_PATTERN_SOLID,   TK_PATTERN_FDIAGONAL, TK_PATTERN_HORIZONTAL,
                         TK_PATTERN_CROSS,   TK_PATTERN_BDIAGONAL, TK_PATTERN_DIAGCROSS,
                         TK_PATTERN_VERTICAL};

GraphObject *cur(void) {
    GRAPH_ASSERT(current != nullptr);
    return current;
}

// Replaces *dest by a copy of text; nullptr or "" removes it. Keeps the old
// text when memory is short.
void replace_text(char **dest, const char *text) {
    if (!text || !*text) {
        mem_free(*dest);
        *dest = nullptr;
        return;
    }
    // Copied before the old text is freed, so text may point into *dest itself.
    char *copy = mem_strdup(text);
    if (!copy) return;
    mem_free(*dest);
    *dest = copy;
}

// Frees what the axis owns but not the axis, which is embedded in the graph. label_slots must
// match the array, since it is the only record of its length.
void free_axis(GraphAxis *a) {
    mem_free(a->title);
    if (a->labels)
        for (int i = 0; i < a->label_slots; i++)
            mem_free(a->labels[i]);
    mem_free(a->labels);
    mem_free(a->format);
    a->title = a->format = nullptr;
    a->labels = nullptr;
    a->label_slots = 0;
}

// The label array is made on first use and grows to the requested interval count. With 6 intervals
// requested, setting label 2 makes 6 slots; if 12 are requested later, setting label 8 grows it to
// 12. When memory is short the label is dropped and the old array stays valid.
void set_axis_label(GraphAxis *a, int index, const char *text) {
    if (index < 0 || index >= a->intervals_requested) return;
    if (index >= a->label_slots) {
        int slots = a->intervals_requested;
        char **grown = (char **)mem_realloc(a->labels, (size_t)slots * sizeof(char *));
        if (!grown) return;
        // The new slots must be nullptr before use: replace_text frees the old entry, and the
        // drawing code takes a null entry as "no fixed label".
        for (int i = a->label_slots; i < slots; i++)
            grown[i] = nullptr;
        a->labels = grown;
        a->label_slots = (int16_t)slots;
    }
    replace_text(&a->labels[index], text);
}

// The blank value is an ordinary finite float, so it needs its own test beside the one for
// infinities and NaN.
bool usable(float v) {
    return !graph_is_na(v) && std::isfinite(v);
}

// The transformed value of v on axis a.
double transform(const GraphAxis *a, double v) {
    // The factor from graph_axis_range brings a linear axis to at most 10000 in size. With a
    // maximum of 250000 and scale 1000 it is 40, so 125000 becomes 125 * 40 = 5000. On a log axis,
    // zero gives minus infinity and a negative value NaN; callers pass the result through
    // clamp_page.
    double t = (a->flags & GRAPH_AXIS_LOG) ? std::log(v / a->scale) : v / a->scale;
    return t * a->factor;
}

// Page coordinates are kept well inside the int range, whatever the values.
double clamp_page(double v) {
    // NaN fails both comparisons below and would reach the conversion to int, which is undefined
    // for it.
    if (std::isnan(v)) return 0.0;
    if (v > 100000.0) return 100000.0;
    if (v < -100000.0) return -100000.0;
    return v;
}

// Depends on the mapping graph_layout stored in g->data. The value is clamped before the mapping
// and again after it; floor(v + 0.5) then rounds in one direction on both sides of zero, which a
// plain cast would not.
int page_x(const GraphObject *g, double x) {
    double t = clamp_page(transform(&g->x, x));
    return (int)std::floor(clamp_page(t * g->data.sx + g->data.ox) + 0.5);
}

// As page_x, but sy is negative for a rising axis, because page y grows downwards: larger values
// get smaller page coordinates.
int page_y(const GraphObject *g, double y) {
    double t = clamp_page(transform(&g->y, y));
    return (int)std::floor(clamp_page(t * g->data.sy + g->data.oy) + 0.5);
}

// v must already be divided by the axis scale. Without a format of its own, the axis takes its
// decimals from the scaled step: 0 to 50000 in 5 intervals at scale 1000 has step 10, hence
// "%1.0f".
void format_value(const GraphAxis *a, double v, char *out, int size) {
    char derived[16];
    const char *f = a->format; // checked by the loader
    if (!f) {
        double step = a->intervals_used > 0 ? (a->maximum - a->minimum) / a->intervals_used : 0;
        graph_tick_format(step / a->scale, derived, sizeof derived);
        f = derived;
    }
    text_fill(out, (size_t)size, f, v);
}

TkPen pen_of(TkColour colour, int style) {
    TkPen p = {1, TK_PATTERN_SOLID, style, colour};
    return p;
}

// A text_id of 0 means no word. The empty word makes graph_draw leave out that line, and a long
// one is cut to the 15 characters the buffer holds.
void set_scale(GraphAxis *a, double scale, int text_id) {
    a->scale = scale;
    const char *word = text_id ? res_string(text_id) : "";
    snprintf(a->scale_word, sizeof a->scale_word, "%s", word ? word : "");
}

// ---- Drawing pieces -----------------------------------------------------------

void draw_x_ticks(GraphObject *g, int L) {
    GraphAxis *a = &g->x;
    if (!(a->flags & GRAPH_AXIS_TICKS) || a->intervals_used <= 0) return;
    double step = (a->maximum - a->minimum) / a->intervals_used;
    // Written as a negation so that a NaN step is refused too, along with zero and negative ones.
    if (!(step > 0) || !std::isfinite(step)) return;
    char label[64];
    for (int i = 0; i <= a->intervals_used + 1; i++) {
        double x = a->minimum + i * step;
        // The half step of tolerance keeps the last tick when rounding puts it slightly above the
        // maximum. For 1 to 12 in 11 intervals, 12 is drawn and 13 exceeds 12.5, which ends the
        // loop.
        if (!(x <= a->maximum + step / 2)) break;
        int px = page_x(g, x);
        vg_move(px, g->plot.bottom - 5);
        vg_line(px, g->plot.bottom + 5);
        const char *text = label;
        // Fixed labels apply tick by tick: a tick without one falls back to its number.
        if (a->labels && i < a->label_slots && a->labels[i])
            text = a->labels[i];
        else
            format_value(a, x / a->scale, label, sizeof label);
        vg_text(px, g->plot.bottom + L + 5, text, -1, VG_CENTRE);
    }
}

// Same stepping and label choice as draw_x_ticks, with the labels ending 10 units left of the
// frame, clear of the 5-unit tick.
void draw_y_ticks(GraphObject *g) {
    GraphAxis *a = &g->y;
    if (!(a->flags & GRAPH_AXIS_TICKS) || a->intervals_used <= 0) return;
    double step = (a->maximum - a->minimum) / a->intervals_used;
    if (!(step > 0) || !std::isfinite(step)) return;
    char label[64];
    for (int i = 0; i <= a->intervals_used + 1; i++) {
        double y = a->minimum + i * step;
        if (!(y <= a->maximum + step / 2)) break;
        int py = page_y(g, y);
        vg_move(g->plot.left - 5, py);
        vg_line(g->plot.left + 5, py);
        const char *text = label;
        if (a->labels && i < a->label_slots && a->labels[i])
            text = a->labels[i];
        else
            format_value(a, y / a->scale, label, sizeof label);
        // Centred on its tick: with the baseline a fixed half line below it,
        // a label on a character grid lands a row under its tick whenever the
        // tick falls in the lower part of a row.
        vg_text_middle(g->plot.left - 10, py, text, -1, VG_RIGHT);
    }
}

// These types show a filled swatch in the legend instead of a marker. graph_draw has no data
// drawing for 'P', so there it matters for the legend alone.
bool is_bar_type(int type) {
    return type == 'B' || type == 'P' || type == 'S';
}

// One legend item whose box starts at x, top at top, one line high.
void draw_legend_item(GraphObject *g, int i, int x, int top, int L) {
    int zw = vg_text_width("0", 1);
    int leading, ascent, descent;
    vg_font_metrics(&leading, &ascent, &descent);
    TkColour colour = graph_item_colour(g, i);
    x += zw;
    vg_save_state();
    if (is_bar_type(g->type)) {
        TkRect box = {x, top, x + zw * 3 / 2, top + L};
        TkBrush brush = {graph_item_pattern(i), colour};
        vg_set_brush(&brush);
        vg_fill_rect(&box);
        TkPen pen = pen_of(TK_WINDOW_TEXT, TK_LINE_SOLID);
        vg_set_pen(&pen);
        vg_frame_rect(&box);
        x += zw * 3 / 2 + zw / 2;
    } else {
        TkPen pen = pen_of(colour, TK_LINE_SOLID);
        TkBrush brush = {TK_PATTERN_SOLID, colour};
        vg_set_pen(&pen);
        vg_set_brush(&brush);
        if (g->markers && g->markers[i])
            vg_marker(x + zw / 2, top + L / 2, (unsigned char)g->markers[i]);
        // Two characters of gap: a marker one character wide may straddle two
        // cells of a character grid, and its text must not touch it there.
        x += zw + 2 * zw;
    }
    // Restored before the text is written, so the item's pen and brush do not carry over to it or
    // to the next item.
    vg_restore_state();
    if (g->legend_texts && g->legend_texts[i])
        vg_text(x, top + leading + ascent, g->legend_texts[i], -1, VG_LEFT);
}

int item_box_width(GraphObject *g, int i) {
    int zw = vg_text_width("0", 1);
    int tw = g->legend_texts && g->legend_texts[i] ? vg_text_width(g->legend_texts[i], -1) : 0;
    // As draw_legend_item lays it out: the lead-in, the marker or swatch with
    // its gap, then the text.
    return tw + (is_bar_type(g->type) ? 3 : 4) * zw;
}

void draw_legend(GraphObject *g, int L) {
    int pos = g->legend_position;
    if (pos != 'H' && pos != 'V') return;
    debug_print("graph legend = %c\n", pos);
    TkRect boxes[GRAPH_LEGEND_SHOWN_MAX];
    int n = graph_legend_items(g, boxes, GRAPH_LEGEND_SHOWN_MAX);
    for (int i = 0; i < n; i++) {
        if (pos == 'H') {
            // Clears what was drawn under the box before, since graph_draw writes the axis titles
            // ahead of the legend.
            vg_save_state();
            TkBrush back = {TK_PATTERN_SOLID, TK_WINDOW_BACK};
            vg_set_brush(&back);
            vg_fill_rect(&boxes[i]);
            vg_restore_state();
        }
        draw_legend_item(g, i, boxes[i].left, boxes[i].top, L);
    }
    TkRect frame = {g->legend.left - 4, g->legend.top - 4, g->legend.right + 4,
                    g->legend.bottom + 4};
    vg_frame_rect(&frame);
}

// Draws one unbroken run per series: leading blanks are skipped and the run ends at the next
// blank. Values blank, 3, 5, blank, 7 give a line through the second and third points. Point p
// stands at x = p + 1, matching the axis minimum of 1 from graph_prepare.
void draw_lines(GraphObject *g) {
    for (int s = 0; s < g->series_used; s++) {
        const float *v = g->values[s];
        int p = 0;
        while (p < g->points_used && !usable(v[p]))
            p++;
        if (p >= g->points_used) continue;
        vg_save_state();
        TkColour colour = graph_item_colour(g, s);
        TkPen pen = pen_of(colour, graph_item_line_style(s));
        TkBrush brush = {TK_PATTERN_SOLID, colour};
        vg_set_pen(&pen);
        vg_set_brush(&brush);
        // Markers are stored per legend item, not per series, so a series beyond legend_allocated
        // has none; code 0 means no marker.
        int code = g->markers && s < g->legend_allocated ? (unsigned char)g->markers[s] : 0;
        for (int first = p; p < g->points_used && usable(v[p]); p++) {
            int x = page_x(g, p + 1), y = page_y(g, v[p]);
            if (p == first)
                vg_move(x, y);
            else
                vg_line(x, y);
            if (code) vg_marker(x, y, code);
        }
        vg_restore_state();
    }
}

// Series 0 holds the x values and series 1 the y values. Every point is a legend item of its own,
// with its own colour, marker and text, which is why legend_allocated also bounds the loop.
void draw_scatter(GraphObject *g) {
    if (g->series_allocated < 2) return;
    for (int i = 0; i < g->points_used && i < g->legend_allocated; i++) {
        float xv = g->values[0][i], yv = g->values[1][i];
        if (!usable(xv) || !usable(yv)) continue;
        int x = page_x(g, xv), y = page_y(g, yv);
        TkColour colour = graph_item_colour(g, i);
        vg_save_state();
        TkPen pen = pen_of(colour, TK_LINE_SOLID);
        TkBrush brush = {TK_PATTERN_SOLID, colour};
        vg_set_pen(&pen);
        vg_set_brush(&brush);
        vg_set_colour(colour);
        // With no legend position, the item's text is written at the point in place of a marker.
        // This reads legend_texts directly, so graph_prepare or the loader must have made the
        // array.
        if (g->legend_position == 0) {
            if (g->legend_texts[i]) vg_text(x, y, g->legend_texts[i], -1, VG_CENTRE);
        } else if (g->markers && g->markers[i]) {
            vg_marker(x, y, (unsigned char)g->markers[i]);
        }
        vg_restore_state();
    }
}

// The outline comes after the fill, which would otherwise cover it.
void draw_bar(const TkRect &r, int pattern, TkColour colour) {
    vg_save_state();
    TkBrush brush = {pattern, colour};
    vg_set_brush(&brush);
    vg_fill_rect(&r);
    TkPen pen = pen_of(TK_WINDOW_TEXT, TK_LINE_SOLID);
    vg_set_pen(&pen);
    vg_frame_rect(&r);
    vg_restore_state();
}

// Orders the two ends so that top is the smaller coordinate: a base at 400 and a value at 250 give
// top 250 and bottom 400.
TkRect bar_rect(int left, int right, int y0, int y1) {
    TkRect r = {left, y0 < y1 ? y0 : y1, right, y0 < y1 ? y1 : y0};
    return r;
}

// Bars are centred on minimum + i * step, and only positive usable values are drawn. Both layouts
// take their width from one x interval in page units: three quarters of it for a stack, seven
// eighths for a group shared by the series.
void draw_bars(GraphObject *g, bool stacked) {
    GraphAxis *a = &g->x;
    if (a->intervals_used <= 0 || g->series_used <= 0) return;
    double step = (a->maximum - a->minimum) / a->intervals_used;
    int width = page_x(g, a->minimum + step) - page_x(g, a->minimum);
    // If the axis starts above 0 this lies below the plot, and the clip graph_draw sets cuts the
    // bars off at the frame.
    int zero = page_y(g, 0.0);
    for (int i = 0; i < g->points_used; i++) {
        int cx = page_x(g, a->minimum + i * step);
        if (stacked) {
            int w = width * 3 / 4;
            double base = 0.0;
            for (int s = 0; s < g->series_used; s++) {
                float v = g->values[s][i];
                if (!usable(v) || v <= 0) continue;
                // Each piece starts where the sum so far ends: values 10, blank and 5 give pieces
                // from 0 to 10 and from 10 to 15.
                int y0 = base == 0.0 ? zero : page_y(g, base);
                base += v;
                draw_bar(bar_rect(cx - w / 2, cx - w / 2 + w, y0, page_y(g, base)),
                         graph_item_pattern(s), graph_item_colour(g, s));
            }
        } else {
            // For an interval of 80 units and 3 series, group is 70 and bw 23, so the bars start
            // at cx - 35, cx - 12 and cx + 11.
            int group = width * 7 / 8;
            int bw = group / g->series_used;
            // The width is the same for each point, so the whole drawing ends here. An interval of
            // 50 with 10 series gives 43 / 10 = 4 units and shows no bars.
            if (bw < 5) return; // too narrow to show
            for (int s = 0; s < g->series_used; s++) {
                float v = g->values[s][i];
                if (!usable(v) || v <= 0) continue;
                int left = cx - group / 2 + s * bw;
                draw_bar(bar_rect(left, left + bw, zero, page_y(g, v)), graph_item_pattern(s),
                         graph_item_colour(g, s));
            }
        }
    }
}

// ---- Events -------------------------------------------------------------------

void show_help(GraphObject *g) {
    help_show_on(g->help);
}

void copy_to_clipboard(GraphObject *g) {
    // Repainted first, so that the window holds the current data when its client area is taken as
    // the picture.
    graph_paint(g);
    TkRect r;
    tk_window_client_rect(g->window, &r);
    if (!tk_clipboard_put_picture(g->window, &r)) {
        const char *text = res_string(TEXT_CANNOT_COPY);
        tk_error_box("%s", text ? text : "");
    }
}

// Without a callback the answer is 0, which the window handler reads as "not handled".
int call_back(GraphObject *g, int code, int value) {
    if (!g->callback) return 0;
    GraphEvent ge = {code, value, g->window};
    return g->callback(&ge, g->user_data);
}

} // namespace

// Needs g->legend from graph_layout and the same font still selected, since the sizes are measured
// here again. The position of a box in the array is its legend item number.
int graph_legend_items(GraphObject *g, TkRect *boxes, int max) {
    int L = vg_line_height();
    int n = g->legend_used, count = 0;
    if (g->legend_position == 'H') {
        // Up to 4 items share one row; more are split with the larger half on top and at most 4
        // per row. Five items give 3 and 2, seven give 4 and 3, and ten give 4 and 4, leaving the
        // last two out.
        int rows = n < 5 ? 1 : 2;
        int in_row[2] = {n < 5 ? n : (n + 1) / 2, 0};
        if (in_row[0] > 4) in_row[0] = 4;
        if (rows == 2) in_row[1] = n - in_row[0] > 4 ? 4 : n - in_row[0];
        int row_h = (g->legend.bottom - g->legend.top) / rows;
        for (int r = 0; r < rows; r++) {
            int k = in_row[r];
            if (k <= 0) continue;
            // The row is divided into equal cells and each item is centred in its cell, so texts
            // of different lengths still give an even spacing.
            int cell_w = (g->legend.right - g->legend.left) / k;
            int top = g->legend.top + r * row_h + (row_h - L) / 2;
            for (int c = 0; c < k && count < max; c++, count++) {
                int bw = item_box_width(g, count);
                int left = g->legend.left + c * cell_w + (cell_w - bw) / 2;
                boxes[count] = TkRect{left, top, left + bw, top + L};
            }
        }
    } else if (g->legend_position == 'V') {
        for (; count < n && count < max; count++) {
            // The quarter line above the first item is half of the L / 2 margin that graph_layout
            // adds to the height.
            int top = g->legend.top + L / 4 + count * L;
            boxes[count] = TkRect{g->legend.left, top, g->legend.right, top + L};
        }
    }
    return count;
}

// ---- Blank value, tables --------------------------------------------------------

float graph_na(void) {
    // memcpy carries the bits over unchanged; a cast from the integer would convert its value
    // instead.
    uint32_t bits = GRAPH_NA_BITS;
    float v;
    memcpy(&v, &bits, sizeof v);
    return v;
}

bool graph_is_na(float v) {
    uint32_t bits;
    memcpy(&bits, &v, sizeof bits);
    return bits == GRAPH_NA_BITS;
}

TkColour graph_item_colour(const GraphObject *g, int i) {
    // An item outside the colour array falls back to its own number. The modulo below accepts
    // whatever index is stored: 7 gives entry 2, green.
    int index = g->colours && i >= 0 && i < g->legend_allocated ? g->colours[i] : i;
    return item_colours[(index < 0 ? -index : index) % 5];
}

int graph_item_line_style(int i) {
    return line_styles[(i < 0 ? -i : i) % 4];
}

int graph_item_pattern(int i) {
    return patterns[(i < 0 ? -i : i) % 7];
}

// ---- Current graph, lifetime ------------------------------------------------------

GraphObject *graph_current(void) {
    return current;
}

// Callers that switch graphs for a while must hand the returned graph back afterwards, as
// graph_window_handler does; this lets events of several windows nest.
GraphObject *graph_make_current(GraphObject *g) {
    GraphObject *prev = current;
    current = g;
    return prev;
}

// Accepts nullptr and a graph whose arrays were never made. The window, canvas and user_data are
// not released here.
void graph_free(GraphObject *g) {
    if (!g) return;
    // Otherwise the setters would go on writing to freed memory through cur().
    if (current == g) current = nullptr;
    mem_free(g->window_title);
    mem_free(g->title);
    mem_free(g->subtitle);
    free_axis(&g->x);
    free_axis(&g->y);
    if (g->values)
        for (int s = 0; s < g->series_allocated; s++)
            mem_free(g->values[s]);
    mem_free(g->values);
    if (g->legend_texts)
        for (int i = 0; i < g->legend_allocated; i++)
            mem_free(g->legend_texts[i]);
    mem_free(g->legend_texts);
    mem_free(g->markers);
    mem_free(g->colours);
    sl_free(g->labels);
    mem_free(g->help);
    mem_free(g);
}

// Fills in only what is still absent, so arrays set earlier keep their contents. On failure the
// arrays already made stay attached to g, for graph_free to release. The extra element keeps the
// request non-zero for an empty legend and ends the markers with a NUL.
int graph_prepare(GraphObject *g) {
    int n = g->legend_allocated;
    if (!g->legend_texts && !(g->legend_texts = (char **)mem_calloc((size_t)n + 1, sizeof(char *))))
        return 0;
    if (!g->markers) {
        if (!(g->markers = (char *)mem_calloc((size_t)n + 1, 1))) return 0;
        for (int i = 0; i < n; i++)
            g->markers[i] = graph_default_marker(g->type, i);
    }
    if (!g->colours) {
        if (!(g->colours = (uint8_t *)mem_calloc((size_t)n + 1, 1))) return 0;
        for (int i = 0; i < n; i++)
            g->colours[i] = (uint8_t)(i % 5);
    }
    // These types number their points 1, 2, 3 and so on along the x axis instead of taking x from
    // the data. The fixed range flag stops graph_axis_range from deriving it from the series
    // values.
    if (g->type == 'B' || g->type == 'L' || g->type == 'S') {
        g->x.flags |= GRAPH_AXIS_FIXED_RANGE;
        g->x.minimum = 1;
        g->x.maximum = g->points_allocated;
        if (!(g->x.flags & GRAPH_AXIS_FIXED_LABELS)) g->x.intervals_requested = g->points_allocated;
    }
    return 1;
}

// ---- The program's interface ---------------------------------------------------

void graph_set_titles(const char *title, const char *subtitle) {
    GraphObject *g = cur();
    if (title) replace_text(&g->title, title);
    if (subtitle) replace_text(&g->subtitle, subtitle);
}

void graph_get_titles(char *title, char *subtitle, int size) {
    GraphObject *g = cur();
    if (size <= 0) return;
    if (title) snprintf(title, (size_t)size, "%s", g->title ? g->title : "");
    if (subtitle) snprintf(subtitle, (size_t)size, "%s", g->subtitle ? g->subtitle : "");
}

// Returns the first entry with this number. buf may be nullptr to ask only whether the text
// exists; when there is none, a given buffer is set to "".
int graph_label_text(int number, char *buf, int size) {
    GraphObject *g = cur();
    for (StrEntry *e = sl_first(g->labels); e; e = sl_next(g->labels, e))
        if (sl_data(e) == number) {
            if (buf && size > 0) snprintf(buf, (size_t)size, "%s", sl_text(e));
            return 1;
        }
    if (buf && size > 0) buf[0] = '\0';
    return 0;
}

// Replaces by removing and appending, so each number set here moves to the end of the list. A
// nullptr text is stored as "", and graph_label_text then still finds the entry.
void graph_set_label_text(int number, const char *text) {
    GraphObject *g = cur();
    if (!g->labels && !(g->labels = sl_create())) return;
    for (StrEntry *e = sl_first(g->labels); e; e = sl_next(g->labels, e))
        if (sl_data(e) == number) {
            // The loop has to stop here, because e is no longer in the list and sl_next could not
            // continue from it.
            sl_remove(g->labels, e);
            break;
        }
    sl_append(g->labels, text ? text : "", number);
}

void graph_set_legend_text(int item, const char *text) {
    GraphObject *g = cur();
    GRAPH_ASSERT(item >= 0 && item < g->legend_allocated && g->legend_texts);
    replace_text(&g->legend_texts[item], text);
}

void graph_set_x_title(const char *text) {
    replace_text(&cur()->x.title, text);
}

void graph_set_x_label(int index, const char *text) {
    set_axis_label(&cur()->x, index, text);
}

// Indexes are checked against the allocated counts, not the used ones, so data may be stored
// before the used counts are set. Like the other setters it draws nothing; the change shows at the
// next graph_paint.
void graph_set_value(int series, int point, float value) {
    GraphObject *g = cur();
    GRAPH_ASSERT(series >= 0 && series < g->series_allocated);
    GRAPH_ASSERT(point >= 0 && point < g->points_allocated);
    g->values[series][point] = value;
}

void graph_set_blank(int series, int point) {
    graph_set_value(series, point, graph_na());
}

// Codes above 127 survive the narrow storage because the drawing code reads them back as unsigned
// char.
void graph_set_marker(int item, int code) {
    GraphObject *g = cur();
    GRAPH_ASSERT(item >= 0 && item < g->legend_allocated && g->markers);
    g->markers[item] = (char)code;
}

void graph_set_colour(int item, int colour) {
    GraphObject *g = cur();
    GRAPH_ASSERT(item >= 0 && item < g->legend_allocated && g->colours);
    g->colours[item] = (uint8_t)colour;
}

// A line graph also shortens its x axis: with 12 points allocated and a count of 8 it runs from 1
// to 8. Bar graphs keep the axis for all allocated points, as does a line graph with fixed labels.
void graph_set_points_used(int count) {
    GraphObject *g = cur();
    GRAPH_ASSERT(count >= 0 && count <= g->points_allocated);
    g->points_used = (int16_t)count;
    if (g->type == 'L' && !(g->x.flags & GRAPH_AXIS_FIXED_LABELS)) {
        g->x.maximum = count;
        g->x.intervals_requested = (int16_t)count;
    }
}

void graph_set_series_used(int count) {
    GraphObject *g = cur();
    GRAPH_ASSERT(count >= 0 && count <= g->series_allocated);
    g->series_used = (int16_t)count;
}

// Sets how many items the legend lists and, for a V legend, how tall graph_layout makes it.
void graph_set_legend_used(int count) {
    GraphObject *g = cur();
    GRAPH_ASSERT(count >= 0 && count <= g->legend_allocated);
    g->legend_used = (int16_t)count;
}

// The allocated count, which is the limit for graph_set_value, not the number of points in use.
int graph_points(void) {
    return cur()->points_allocated;
}

int graph_series(void) {
    return cur()->series_allocated;
}

// ---- Axis scaling -----------------------------------------------------------------

void graph_tick_format(double step, char *out, int size) {
    char text[64];
    snprintf(text, sizeof text, "%1.4f", std::fabs(step));
    int d = 0;
    if (const char *dot = strchr(text, '.'))
        for (int k = 1; k <= 4 && dot[k]; k++)
            if (dot[k] != '0') d = k;
    snprintf(out, (size_t)size, "%%1.%df", d);
}

void graph_axis_range(GraphObject *g, GraphAxis *a, int is_x) {
    if (!(a->flags & GRAPH_AXIS_FIXED_RANGE)) {
        double lo = 0, hi = 0;
        bool any = false;
        // Stacked bars reach the sum of their series, so the axis runs from 0 to the largest sum
        // at one point, not to the largest single value.
        if (g->type == 'S' && !is_x) {
            hi = 0;
            for (int p = 0; p < g->points_used; p++) {
                double sum = 0;
                for (int s = 0; s < g->series_used; s++)
                    if (usable(g->values[s][p])) sum += g->values[s][p];
                if (sum > hi) hi = sum;
            }
            any = true;
        } else {
            int s0 = 0, s1 = g->series_used;
            // A scatter graph has one series per axis: 0 for x, 1 for y. If that series is not in
            // use, s1 equals s0 and no values are read.
            if (g->type == 'X') {
                s0 = is_x ? 0 : 1;
                s1 = s0 + 1 <= g->series_used ? s0 + 1 : s0;
            }
            for (int s = s0; s < s1; s++)
                for (int p = 0; p < g->points_used; p++) {
                    float v = g->values[s][p];
                    if (!usable(v)) continue;
                    if (!any || v < lo) lo = v;
                    if (!any || v > hi) hi = v;
                    any = true;
                }
        }
        // Equal ends, from constant data or none, would leave an axis of no length and no step
        // between ticks.
        if (lo == hi) hi = graph_nice_ceil(hi + 1);
        a->minimum = lo;
        a->maximum = hi;
    }
    // A fixed axis this short is set to 1 to 2 with one interval, whatever range it held. A line
    // graph cut to one point would otherwise run from 1 to 1.
    if ((a->flags & GRAPH_AXIS_FIXED_RANGE) && a->intervals_requested <= 2) {
        a->minimum = 1;
        a->maximum = 2;
        a->intervals_used = 1;
        if (!(a->flags & GRAPH_AXIS_FIXED_SCALE)) set_scale(a, 1.0, 0);
    } else {
        int n = a->intervals_requested < 2 ? 2 : a->intervals_requested;
        // Passed by address because the rounding may move both ends; the ticks and the mapping
        // must use the adjusted values.
        a->intervals_used = (int16_t)graph_nice_range(&a->minimum, &a->maximum, n, nullptr);
        if (!(a->flags & GRAPH_AXIS_FIXED_SCALE)) {
            // The mean size of the two ends picks the unit. 0 to 50000 has mean 25000 and shows
            // thousands; 0 to 15000 has 7500 and stays unscaled; 0 to 3000000 has 1500000 and
            // shows millions.
            double m = (std::fabs(a->minimum) + std::fabs(a->maximum)) / 2;
            if (m > 1000000)
                set_scale(a, 1000000, TEXT_MILLIONS);
            else if (m > 10000)
                set_scale(a, 1000, TEXT_THOUSANDS);
            else if (m > 0.001)
                set_scale(a, 1, 0);
            else
                set_scale(a, 0.001, TEXT_THOUSANDTHS);
        }
    }
    // The end larger in size is brought to 10000: for 0 to 50000 at scale 1000, e / scale is 50
    // and the factor 200. If both ends are 0 the quotient is infinite and 1.0 is used.
    double e = std::fabs(a->minimum) > std::fabs(a->maximum) ? a->minimum : a->maximum;
    double f = 10000 / std::fabs(e / a->scale);
    a->factor = std::isfinite(f) && f > 0 ? f : 1.0;
}

// ---- Layout and drawing --------------------------------------------------------------

void graph_layout(GraphObject *g) {
    // The axes come first, as the mapping at the end needs their final ends, scale and factor. The
    // font must already be selected, because the margins are multiples of its line height.
    graph_axis_range(g, &g->x, 1);
    graph_axis_range(g, &g->y, 0);
    const int W = GRAPH_PAGE_W, H = GRAPH_PAGE_H;
    int L = vg_line_height();
    g->legend = TkRect{0, 0, 0, 0};
    switch (g->legend_position) {
    case 'H':
        g->plot = TkRect{W / 4, H / 8, W * 7 / 8, H * 2 / 3};
        g->legend = TkRect{L / 2, H - 3 * L, W - L / 2, H - L / 2};
        break;
    case 'V': {
        g->plot = TkRect{W * 3 / 16, H / 8, W * 3 / 4, H * 5 / 6};
        // One line per item plus half a line of margin, centred on the plot but never starting
        // above it. With L = 24 and 5 items the height is 132, so in a plot from 84 to 562 the
        // legend runs from 257 to 389.
        int height = L / 2 + L * g->legend_used;
        int top = (g->plot.top + g->plot.bottom) / 2 - height / 2;
        if (top < g->plot.top) top = g->plot.top;
        int bottom = top + height;
        if (bottom > H) bottom = H - L;
        g->legend = TkRect{g->plot.right + L / 2, top, W - L / 2, bottom};
        break;
    }
    default:
        g->plot = TkRect{W / 6, H / 8, W * 7 / 8, H * 5 / 6};
        break;
    }
    // The data area lies inside the frame so that markers at the extremes stay clear of it. Bars
    // get side room for half a group, but no inset at the bottom, so that they stand on the frame.
    TkRect d = g->plot;
    if (g->type == 'B' || g->type == 'S') {
        int in = g->type == 'B' ? 3 * L / 2 : L;
        d.left += in;
        d.right -= in;
        d.top += L;
    } else {
        d.left += L;
        d.right -= L;
        d.top += L;
        d.bottom -= L;
    }
    // Cutting the ends to whole numbers costs little on a linear axis because the factor has
    // stretched them towards 10000; unstretched, an axis from 0 to 0.5 would collapse to a single
    // point.
    double tx0 = (int)clamp_page(transform(&g->x, g->x.minimum));
    double tx1 = (int)clamp_page(transform(&g->x, g->x.maximum));
    double ty0 = (int)clamp_page(transform(&g->y, g->y.minimum));
    double ty1 = (int)clamp_page(transform(&g->y, g->y.maximum));
    // With d from 182 to 807 and transformed ends 0 and 10000, sx is 0.0625 and ox 182, so 5000
    // lands at 494.5 and is rounded to 495. Equal ends give a slope of 0, which puts all values on
    // one edge instead of dividing by zero.
    g->data.sx = tx1 != tx0 ? (d.right - d.left) / (tx1 - tx0) : 0.0;
    g->data.ox = d.left - tx0 * g->data.sx;
    g->data.sy = ty1 != ty0 ? (d.bottom - d.top) / (ty0 - ty1) : 0.0;
    g->data.oy = d.top - ty1 * g->data.sy;
}

// Needs a graph_layout made with the same font and canvas. Frame, ticks, titles and legend are
// drawn unclipped, since they lie outside the plot or cross its edge.
void graph_draw(GraphObject *g) {
    int L = vg_line_height();
    vg_save_state();
    vg_clear();
    TkPen pen = pen_of(TK_WINDOW_TEXT, TK_LINE_SOLID);
    vg_set_pen(&pen);
    vg_set_colour(TK_WINDOW_TEXT);
    int cx = (g->plot.left + g->plot.right) / 2;
    if (g->title) vg_text(cx, L, g->title, -1, VG_CENTRE);
    if (g->subtitle) vg_text(cx, 2 * L, g->subtitle, -1, VG_CENTRE);
    vg_frame_rect(&g->plot);
    draw_x_ticks(g, L);
    draw_y_ticks(g);
    // The axis title and its scale word go on the lines under the tick labels
    // (whose baseline is plot.bottom + L + 5), never on the labels' own line.
    int pitch = vg_line_pitch();
    int title_y = g->plot.bottom + L + 5 + pitch;
    if (g->x.title) vg_text(cx, title_y, g->x.title, -1, VG_CENTRE);
    if (g->x.scale_word[0]) vg_text(cx, title_y + pitch, g->x.scale_word, -1, VG_CENTRE);
    int cy = (g->plot.top + g->plot.bottom) / 2;
    if (g->y.title) vg_text_vertical(L, cy, g->y.title, -1, VG_CENTRE);
    if (g->y.scale_word[0]) vg_text_vertical(2 * L, cy, g->y.scale_word, -1, VG_CENTRE);
    draw_legend(g, L);
    // Only the data is confined to the plot; the clip is lifted again afterwards so that it does
    // not cut later drawing on this canvas.
    vg_clip(&g->plot);
    switch (g->type) {
    case 'L':
        draw_lines(g);
        break;
    case 'X':
        draw_scatter(g);
        break;
    case 'B':
        draw_bars(g, false);
        break;
    case 'S':
        draw_bars(g, true);
        break;
    default:
        break;
    }
    vg_clip(nullptr);
    vg_restore_state();
}

void graph_paint(GraphObject *g) {
    if (!g->canvas) return;
    // The order matters: binding sets the target and page mapping, the font must be chosen before
    // graph_layout measures it, and drawing relies on that layout. The canvas bound before is put
    // back at the end.
    TkCanvas *prev_canvas = vg_bind(g->canvas, &g->page);
    tk_select_font(g->canvas, &g->font);
    graph_layout(g);
    graph_draw(g);
    vg_bind(prev_canvas, nullptr);
}

// ---- The window's events ----------------------------------------------------------

int graph_window_handler(TkWindow *w, TkEvent *e) {
    GraphObject *g = (GraphObject *)tk_window_data(w);
    if (!g || g->window != w) return 0;
    // Makes the setters called from the program's callback act on this window's graph. Every way
    // out of the function has to restore prev.
    GraphObject *prev = graph_make_current(g);
    // The callback can raise handled but not lower it, so its answer cannot stop a close.
    int handled = 0, code = GRAPH_EV_OTHER, value = 0, close_after = 0;
    switch (e->kind) {
    case TK_EV_REDRAW:
        graph_paint(g);
        handled = 1;
        code = GRAPH_EV_PAINT;
        break;
    case TK_EV_RESIZE:
        graph_window_resized(g);
        current = prev;
        return 1;
    case TK_EV_ACTIVATE:
        // The copy command is available only while a graph window is active.
        tk_menu_enable(GRAPH_CMD_COPY, e->active);
        handled = 1;
        code = GRAPH_EV_FOCUS;
        value = e->active;
        break;
    case TK_EV_KEY:
        if (e->key == TK_KEY_HELP) {
            show_help(g);
            current = prev;
            return 1;
        }
        code = GRAPH_EV_KEY;
        value = e->key;
        if (e->key == TK_KEY_ESCAPE) handled = close_after = 1;
        break;
    case TK_EV_COMMAND:
        if (e->command == GRAPH_CMD_HELP) {
            show_help(g);
            current = prev;
            return 1;
        }
        code = GRAPH_EV_COMMAND;
        value = e->command;
        if (e->command == GRAPH_CMD_COPY) {
            copy_to_clipboard(g);
            handled = 1;
        }
        break;
    case TK_EV_CLOSE:
        code = GRAPH_EV_CLOSE;
        handled = close_after = 1;
        break;
    case TK_EV_DESTROYED:
        // The callback still gets a complete graph here, so the program can read from it for the
        // last time before it is freed.
        call_back(g, GRAPH_EV_DESTROY, 0);
        graph_free(g);
        // prev is g itself when the window is destroyed from within another event of the same
        // graph, such as the close below; restoring it would leave a pointer to freed memory.
        current = prev == g ? nullptr : prev;
        return 1;
    default:
        break;
    }
    // The program hears of a close before the window goes, while its graph
    // still exists; the window is closed afterwards.
    if (call_back(g, code, value)) handled = 1;
    if (close_after) {
        // Disabled before the close, after which g must not be used; the lines that follow touch
        // only prev and handled.
        tk_menu_enable(GRAPH_CMD_COPY, 0);
        tk_window_close(w); // the destroyed event frees g
    }
    current = prev;
    return handled;
}
