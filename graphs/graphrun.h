// graphrun: the graph object, the interface through which the program fills a
// graph, axis scaling, layout in a 950 x 675 page and the graph window's events.
//
// A graph window is opened from a graph definition (graphs/graphload.h) with
// graph_open_window; the program's callback then fills it on the create event
// through the setters below. Every setter acts on the current graph: the one
// whose window is handling an event (or being created, or printed). Drawing goes
// through the backend of graphs/vgraph.h.
#pragma once

#include <cstdint>

#include "toolkit/toolkit.h"
#include "support/strlist.h"

// The blank value of a graph point: the float whose bits are 01391D15 (hex).
// Compared by its bits, never as a float.
#define GRAPH_NA_BITS 0x01391D15u
float graph_na(void);
bool graph_is_na(float v);

// Page size in page units.
constexpr int GRAPH_PAGE_W = 950, GRAPH_PAGE_H = 675;

// Axis flags.
enum {
    GRAPH_AXIS_LOG = 1,
    GRAPH_AXIS_TICKS = 2,
    GRAPH_AXIS_FIXED_RANGE = 4,
    GRAPH_AXIS_FIXED_LABELS = 8,
    GRAPH_AXIS_FIXED_SCALE = 16,
};

struct GraphAxis {
    char *title; // nullptr: none
    uint8_t flags;
    int16_t intervals_used;
    int16_t intervals_requested; // 6 by default
    char **labels;               // fixed tick labels, label_slots entries (each may be nullptr)
    int16_t label_slots;
    char scale_word[16]; // "Millions", "Thousands", "" or "Thousandths"
    double minimum, maximum;
    double scale;  // divisor of the values shown
    double factor; // transform factor
    char *format;  // tick label format; nullptr: derived from the step
};

// A linear map: out = in * s + o, per coordinate.
struct GraphMap {
    double sx, ox, sy, oy;
};

// Events as the program's callback sees them.
enum {
    GRAPH_EV_CREATE = 0,  // fill the graph; answering 0 closes the window
    GRAPH_EV_PAINT = 1,   // the graph has just been drawn
    GRAPH_EV_FOCUS = 2,   // value: 1 gained, 0 lost
    GRAPH_EV_KEY = 3,     // value: the key code (Esc closes the window afterwards)
    GRAPH_EV_COMMAND = 4, // value: the menu command
    GRAPH_EV_CLOSE = 5,   // the window is about to close
    GRAPH_EV_DESTROY = 6, // the window is gone; the graph is freed after the call
    GRAPH_EV_OTHER = 7,   // mouse and the rest
};
struct GraphEvent {
    int code;  // GRAPH_EV_*
    int value; // see above
    TkWindow *window;
};
// Returns non-zero when it handled the event (for create: keep the window).
typedef int (*GraphCallback)(const GraphEvent *event, void *user_data);

// Lines printed above a printed graph; chars is the room per line. The list is
// the caller's to free (graph_print frees it).
typedef StrList *(*GraphCaptionFn)(int chars);

// Menu commands the graph window serves.
enum { GRAPH_CMD_COPY = 513, GRAPH_CMD_HELP = 5376 };

struct GraphObject {
    char *window_title;
    int16_t type; // 'B', 'L', 'S', 'X' are drawn; other letters show no data
    char *title, *subtitle;
    GraphAxis x, y;
    int16_t series_allocated, series_used;
    int16_t points_allocated, points_used;
    float **values; // series_allocated arrays of points_allocated floats
    int16_t legend_allocated, legend_used;
    char **legend_texts;     // legend_allocated entries, each may be nullptr
    char *markers;           // legend_allocated marker codes (+ NUL), nullptr until set
    uint8_t *colours;        // legend_allocated colour indexes, nullptr until set
    StrList *labels;         // label table: text with its number as the data word
    int16_t legend_position; // 'H', 'V', 'T' (default), 'N' or another letter
    TkRect plot, legend;     // page units, from the layout
    GraphMap page;           // page units to device pixels
    GraphMap data;           // transformed data values to page units
    GraphCallback callback;
    void *user_data;
    TkWindow *window;
    char *help;
    TkCanvas *canvas; // where drawing goes: the window's, or the printed page's
    TkFont font;      // the graph font chosen for the device
    // The window's first client size, and the rows and columns of its font
    // that fill it: a resized window takes the largest font that gives it as
    // many, so its text keeps the picture's proportions.
    int placed_width, placed_height, fit_rows, fit_columns, open_points;
};

// ---- Windows (implemented in vgraph) -------------------------------------------
// Loads definition index_id and opens its window, delivering GRAPH_EV_CREATE to
// callback. Returns the window, or nullptr after "Unable to create graph: ...".
TkWindow *graph_open_window(int index_id, GraphCallback callback, void *user_data);
// The window's client area changed size: the picture and its font follow it.
void graph_window_resized(GraphObject *g);
// Prints the current graph; caption may be nullptr.
void graph_print(GraphCaptionFn caption);

// ---- The program's interface (current graph) ------------------------------------
// nullptr leaves a title as it is; "" removes it.
void graph_set_titles(const char *title, const char *subtitle);
// Copies title and subtitle ("" when absent) into buffers of size bytes.
void graph_get_titles(char *title, char *subtitle, int size);
// Copies the label-table text of number into buf (size bytes); 0 when none.
int graph_label_text(int number, char *buf, int size);
void graph_set_label_text(int number, const char *text);
void graph_set_legend_text(int item, const char *text);
void graph_set_x_title(const char *text);
// Fixed tick label index of an axis; ignored unless index < requested intervals.
void graph_set_x_label(int index, const char *text);
void graph_set_value(int series, int point, float value);
void graph_set_blank(int series, int point);
void graph_set_marker(int item, int code);
void graph_set_colour(int item, int colour);
void graph_set_points_used(int count);
void graph_set_series_used(int count);
void graph_set_legend_used(int count);
int graph_points(void);
int graph_series(void);

// ---- Runtime pieces (also used by vgraph and the tests) ---------------------------
GraphObject *graph_current(void);
// Makes g current and returns the previous current graph.
GraphObject *graph_make_current(GraphObject *g);
void graph_free(GraphObject *g);
// The create defaults: legend texts, markers, colours, the X axis of B, L, S.
// Returns 0 when memory is short.
int graph_prepare(GraphObject *g);
// Range, nice range, scale word and transform of one axis (is_x picks the data).
void graph_axis_range(GraphObject *g, GraphAxis *axis, int is_x);
// The tick label format derived from step / scale ("%1.0f" ... "%1.4f").
void graph_tick_format(double step, char *out, int size);
// Layout (both axes, plot and legend rectangles, data mapping) and drawing on
// g->canvas through the bound page mapping.
void graph_layout(GraphObject *g);
void graph_draw(GraphObject *g);
// The boxes of the legend items shown (page units, after graph_layout), at
// most max; returns how many. An H legend shows at most 8 items in two rows.
enum { GRAPH_LEGEND_SHOWN_MAX = 64 };
int graph_legend_items(GraphObject *g, TkRect *boxes, int max);
// Binds g's canvas and page mapping, selects its font, lays out and draws.
void graph_paint(GraphObject *g);
// The marker of legend item i when the definition gives none: letters A, B, ...
// for types P and X, else the shapes 23, 28, 26, 29, 31, 27, 30, 25, 24 in turn.
char graph_default_marker(int type, int i);
// The toolkit handler of a graph window.
int graph_window_handler(TkWindow *window, TkEvent *event);
// Colour, line style and fill pattern of legend item i.
TkColour graph_item_colour(const GraphObject *g, int i);
int graph_item_line_style(int i);
int graph_item_pattern(int i);
