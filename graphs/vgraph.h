// vgraph: the graph drawing backend.
//
// The graph runtime draws in a page of 950 x 675 units (y down); this layer
// maps page units onto the pixels of the bound canvas (a window's client area
// or a printed page), draws lines, rectangles, markers and text in page units
// and reports font measures in page units. It also owns the graph window's
// geometry, its creation and printing (graph_open_window, graph_print).
#pragma once

#include "toolkit/toolkit.h"
#include "graphs/graphrun.h"

// Binds the canvas and page mapping every vg_ operation uses (the runtime
// binds the current graph's before it draws). Returns the previous canvas.
TkCanvas *vg_bind(TkCanvas *canvas, const GraphMap *page);
// The map of the page (0, 0, 950, 675) onto the device rectangle r.
GraphMap vg_page_map(const TkRect *r);
// A page point in device pixels (rounded by adding 0.5 and truncating).
TkPoint vg_device(double x, double y);

void vg_move(int x, int y);
void vg_line(int x, int y);
void vg_frame_rect(const TkRect *r);
void vg_fill_rect(const TkRect *r);
// n must be below 11 (fatal assertion naming vgraph otherwise).
void vg_polygon(const TkPoint *points, int n);
// Marker codes 23-31 are shapes; any other code is drawn as its character.
// Leaves the pen at (x, y).
enum {
    VG_MARK_DOT = 23,
    VG_MARK_BLOCK = 24,
    VG_MARK_PLUS = 25,
    VG_MARK_TRIANGLE = 26,
    VG_MARK_SQUARE = 27,
    VG_MARK_X = 28,
    VG_MARK_DIAMOND = 29,
    VG_MARK_DOWN_TRIANGLE = 30,
    VG_MARK_CIRCLE = 31,
};
void vg_marker(int x, int y, int code);
// Text with its baseline at y; align 0 starts at x, 1 centres on x, 2 ends at x.
// length -1: the whole string.
enum { VG_LEFT = 0, VG_CENTRE = 1, VG_RIGHT = 2 };
void vg_text(int x, int y, const char *text, int length, int align);
// Text aligned on x as vg_text whose line is centred on y (a tick's label).
void vg_text_middle(int x, int y, const char *text, int length, int align);
// One character per line, each centred on x, one line pitch apart; align 0
// puts the column's top at y, 1 centres it on y, 2 puts its bottom at y.
void vg_text_vertical(int x, int y, const char *text, int length, int align);
int vg_text_width(const char *text, int length);
int vg_line_height(void);
// The distance between stacked lines of text, in page units (at least a line height).
int vg_line_pitch(void);
void vg_font_metrics(int *leading, int *ascent, int *descent);
// Clip to a page rectangle, or (nullptr) to the whole canvas.
void vg_clip(const TkRect *r);
// Fills the page with the background, no outline.
void vg_clear(void);
void vg_set_pen(const TkPen *pen);
void vg_set_brush(const TkBrush *brush);
void vg_set_colour(TkColour text_colour);
void vg_save_state(void);
void vg_restore_state(void);

// The graph's rectangle on a device of metrics m whose font has line_height
// pixels: 22 line heights high, 950:675 as wide (times xres / yres), capped at
// the device width, centred; on_screen moves it 10 pixels down.
TkRect vg_window_geometry(const TkDeviceMetrics *m, int line_height, int on_screen);
