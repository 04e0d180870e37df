// cell: the character-cell toolkit machinery shared by the terminal and the
// headless ports.
//
// A text screen is treated as a grid of virtual pixels: a cell is 8 pixels
// wide and 16 high; every font has ascent 11, descent 3 and no leading (line
// height 14), and "0" is 8 wide, so one form row of 16 pixels is one text row
// and one column of 8 pixels is one text column.
//
// This layer keeps the screen: the main window and the child windows (their
// order, activation and events are the window model's, toolkit/window_model.h),
// each with a canvas of cells, its controls and caret; the menu bar, its
// enable state and the accelerators; modal dialog state; printed pages as
// canvases. It renders the whole screen or one window as text lines. It
// defines the toolkit operations both cell ports share; each port defines the
// few that differ (window placement, message boxes, clipboard, print jobs),
// using the cell_ functions below, and supplies the rest through CellHooks.
// The Qt port is never linked with this layer.
#pragma once

#include "toolkit/menu_resource.h"
#include "toolkit/toolkit.h"
#include "toolkit/window_model.h"

#include <cstdarg>
#include <string>
#include <vector>

enum {
    CELL_W = 8,
    CELL_H = 16,
    CELL_ASCENT = 11,
    CELL_DESCENT = 3,
};

// Cell attribute bits.
enum {
    CELL_ATTR_STRIP = 1,    // inside a rectangle thinner than a cell (an edit field)
    CELL_ATTR_DISABLED = 2, // a disabled control
    CELL_ATTR_MNEMONIC = 4, // the mnemonic letter of a control caption
};

struct CellChar {
    char32_t ch; // 0: nothing drawn (blank)
    TkColour fg, bg;
    unsigned char attr;
    unsigned char dots; // braille dots drawn here (bit layout of U+2800)
};

struct CellState {
    TkPen pen;
    TkBrush brush;
    TkColour text, back;
    int opaque;
    TkFont font;
    int has_clip;
    TkRect clip;
};

struct TkCanvas {
    int cols, rows;
    std::vector<CellChar> cells;
    CellState st;
    CellState stack[8];
    int depth;
    TkPoint pos;      // pen position
    TkWindow *window; // nullptr for a printed page
};

struct TkControl {
    TkWindow *window;
    int kind, id;
    TkRect rect;
    std::string caption;
    int visible, enabled, check;
    int focused; // holds the program's keyboard focus: drawn marked
    int min, max, pos;
};

// What the window model keeps (title, handler, visible, dead, ...) comes first.
struct TkWindow : WmWindow {
    int x, y; // client origin in the main client area, pixels
    TkCanvas canvas;
    std::vector<TkControl *> controls;
    int caret_x, caret_y, caret_on;
    int view_top = 0; // the first canvas row shown when the window is taller than the screen
    int asked_y = 0, asked_height = 0; // where the program placed it (a list window may grow)
};

struct TkDialog {
    int resource;
    std::string title;
    std::vector<DialogItem> items;
    std::vector<int> checks, enabled;
    int ended, result;
    int focus; // item with the keyboard focus, -1 none
    TkDialogProc proc;
    void *data;
};

// What differs between the terminal and the headless port.
struct CellHooks {
    void (*box)(const char *kind, const char *text); // "error", "note", "warning", "fatal"
    int (*ask)(const char *text, const char *b1, const char *b2, const char *b3);
    // Runs a dialog after TK_DLG_INIT: presses items with cell_dialog_press until it ends.
    void (*dialog)(TkDialog *d);
    // open = 1 for open, 0 for save. Returns 1 with name filled, 0 when cancelled.
    int (*file)(int open, const char *title, const char *type, const char *suggested, char *name,
                int size);
    int (*clipboard_text)(const char *text);
    int (*clipboard_picture)(const std::vector<std::string> &lines);
    // A finished printed page as text lines; returns a TK_PRINT_* status.
    int (*print_page)(const char *job, const std::vector<std::string> &lines);
    int (*print_start)(const char *job); // TK_PRINT_* status
    int (*print_dialog)(void *setup, int size);
    void (*beep)(void);
    void (*wait_cursor)(void);
    void (*screen_changed)(void); // something shown changed (the terminal repaints)
};

// ---- The screen ----------------------------------------------------------------
// cols × rows cells; the main window's client area (where children go) is
// client_rows rows starting at row client_top. The menu bar is row 0 when
// client_top > 0. Creates the main window with handler app_main_event and
// reads the menu and accelerator resources (0 when they are malformed).
int cell_screen_init(int cols, int rows, int client_top, int client_rows, const CellHooks *hooks);
// Destroys every window and forgets all state (tests start afresh).
void cell_screen_reset(void);
// A new screen size (a terminal was resized): the main window's client area
// follows; child windows keep their places and sizes, and every shown window
// is redrawn.
void cell_screen_resize(int cols, int rows, int client_top, int client_rows);
const CellHooks *cell_hooks(void);
int cell_screen_cols(void);
int cell_screen_rows(void);

// ---- What the ports build their toolkit operations from ---------------------------
void cell_window_place(TkWindow *w, int x, int y, int width, int height);
int cell_menu_current(void);
const std::vector<MenuEntry> &cell_menu_entries(void);
void cell_box(const char *kind, const char *format, va_list ap)
    __attribute__((format(printf, 2, 0)));

// ---- Dialogs -----------------------------------------------------------------------
// Presses item id as the user would (ignored when disabled or unknown).
void cell_dialog_press(TkDialog *d, int id);
// The dialog as text lines: "Title", then "(*) text", "[X] text", "< OK >" ...
// With show_focus the focused item is marked with '>' ("> (*) text", "<[OK]>").
std::vector<std::string> cell_dialog_lines(const TkDialog *d, bool show_focus = false);
// A key for a running dialog, as a terminal user types it: Tab, Down and Right
// move the focus to the next item that can be pressed, Shift+Tab, Up and Left
// back; Space presses the focused item; Enter presses the focused button, or
// the first button when the focus is elsewhere; Escape is the close box.
// Returns 1 when the key was used.
int cell_dialog_key(TkDialog *d, int key);

// The printer setup block of the cell ports.
struct CellPrintSetup {
    char magic[4];         // "PVNC"
    int version;           // 1
    int cols, rows;        // page size in cells
    char destination[240]; // where pages go (the terminal port's business); "" = default
};
static_assert(sizeof(CellPrintSetup) == 256, "printer setup block is stored in the settings");
TkPrintJob *cell_print_start(const void *setup, int size, const char *name);
int cell_print_end(TkPrintJob *job);

int cell_clipboard_put_text(const char *text);
int cell_clipboard_put_picture(TkWindow *w, const TkRect *r);

// ---- The menu bar (row 0 of a screen with client_top > 0) -----------------------
// Closed until F10, Alt and a menu's letter, or a click on a title opens it;
// cell_key and cell_menu_click feed it while open. Left and Right move between
// menus, Up and Down between the items that can be chosen (separators and
// disabled items are passed over), Home to the first of them; Enter chooses
// the highlighted item and a letter the enabled item with that mnemonic (a
// disabled item is never chosen); Alt and a menu's letter moves to that menu;
// Escape or F10 closes the bar. The terminal port draws it from this state.

// A top menu as laid out on row 0: titles from column 2, three columns apart.
struct CellMenuTitle {
    std::string text;         // without the mnemonic marker
    int letter;               // the mnemonic letter in lower case, 0 for none
    int mnemonic;             // its position in text, in characters; -1 for none
    int col, width;           // first column on row 0 and width in characters
    std::vector<int> entries; // indexes into cell_menu_entries() of its items
};
std::vector<CellMenuTitle> cell_menubar_titles(void);
// The box of menu t when pulled down: columns left..right, rows 1..bottom
// (the frame included); entry k is on row 2 + k with its text from left + 2.
void cell_menubar_box(const CellMenuTitle &t, int *left, int *right, int *bottom);
// The position of the '&' letter in a menu text's plain form, in characters
// (-1 for none).
int cell_mnemonic_at(const char *text);
// Opens the bar at the current menu command (letter 0) or at the menu with
// this mnemonic letter (at the current command when it is in that menu), on
// an item that can be chosen. 0 when there is no menu (with that letter).
int cell_menubar_open(int letter);
void cell_menubar_close(void);
int cell_menubar_is_open(void);
// The open menu's number (0 = first top menu) and the highlighted entry
// within it (counting separators; -1 none); -1, -1 when closed.
void cell_menubar_state(int *top, int *item);
// A key while open; returns the command chosen (the bar is then closed), or 0.
int cell_menubar_key(int key, int alt);
// A click at a screen cell. On row 0 a title opens its menu, or closes the
// bar when it is the open menu's; while open, a click on an item chooses it
// (on a separator or a disabled item nothing happens) and one outside the
// pulled-down menu closes the bar. Returns the command chosen, or 0.
int cell_menubar_click(int col, int row);

// ---- Input, as the user gives it ------------------------------------------------
// A key with its modifiers: the open menu bar takes every key; otherwise F10
// opens the menu bar, then come the accelerators (a disabled menu command is
// dropped), then Alt and a letter opens the menu with that mnemonic or, when
// there is none, reaches the active child window as Control and the letter
// (a window's mnemonic key); every other key goes to the active child window.
// Returns 1 when something took it. ch: the character typed (TK_KEY_CHAR
// beyond ASCII), 0 for none.
int cell_key(int key, int shift, int control, int alt, uint32_t ch = 0);
// A click at a screen cell for the menu bar (see cell_menubar_click), running
// the command chosen. Returns 1 when the bar took it: it was open, or the
// click was on its row.
int cell_menu_click(int col, int row);
// Chooses a menu command: 0 when it is not in the menu or disabled.
int cell_menu_choose(int command);
// A click at a pixel of a child window's client area: brings the window to the
// front, then a control there gets TK_EV_CONTROL (a scroll bar by the part hit),
// anything else TK_EV_MOUSE_DOWN (or TK_EV_DOUBLE_CLICK).
void cell_click(TkWindow *w, int x, int y, int double_click);
// The window's close box.
void cell_close_box(TkWindow *w);
// Child window at a screen cell (front-most), or nullptr.
TkWindow *cell_window_at(int col, int row);

// ---- Where a child window shows --------------------------------------------------
// A window shows with its frame inside the work area (the main window's client
// area): one placed partly outside it, or left there when the screen shrank,
// moves back inside; one taller than the work area shows as many rows as fit
// under its title, scrolled so that its caret (or, without one, its focused
// control, or where the caret was put last while hidden) is in sight. Only
// what shows changes: the program's canvas keeps its size.
struct CellView {
    int col, row;   // the screen cell of the first client cell shown
    int cols, rows; // how many client cells show
    int first;      // the canvas row shown at row
};
CellView cell_window_view(TkWindow *w);
// The screen cell of a window's client cell, and back (-1 when it is not shown).
void cell_view_to_screen(TkWindow *w, int col, int row, int *scol, int *srow);
void cell_view_from_screen(TkWindow *w, int scol, int srow, int *col, int *row);

// ---- The key bar -------------------------------------------------------------------
// What the keys do now, for a one-line bar at the foot of the screen, most
// useful first: with the menu bar open its keys; otherwise F1 and F10, then the
// active window's buttons by their marked letters (Alt and the letter, or Ctrl
// and it where Alt and the letter opens a menu or is an accelerator), or
// without a window the menus' Alt keys.
struct CellKeyHint {
    std::string key, label;
    int enabled;
};
std::vector<CellKeyHint> cell_key_hints(void);

// ---- Rendering -------------------------------------------------------------------
// A window's client area (controls drawn over the canvas) as UTF-8 lines, one
// per cell row. With attrs, a parallel line per row of one character per cell:
// ' ' plain, '=' strip (edit field), '#' dark background (inverse or filled),
// '-' disabled.
std::vector<std::string> cell_render_window(TkWindow *w, std::vector<std::string> *attrs);
// The whole screen: menu bar, the windows bottom to top with their frames and
// titles.
std::vector<std::string> cell_render_screen(void);
// The composed screen for a terminal: every cell with its colours and
// attributes, and where the active window's caret is.
struct CellImage {
    int cols, rows;
    std::vector<CellChar> cells;
    int caret_col, caret_row, caret_visible;
};
void cell_compose_screen(CellImage *img);
std::vector<std::string> cell_render_canvas(const TkCanvas *c, std::vector<std::string> *attrs);
// The screen cell of a window's caret (visible 0 when hidden).
void cell_caret_cell(TkWindow *w, int *col, int *row, int *visible);
// The row of a scroll bar's thumb between its arrow rows r0 and r1.
int cell_scroll_thumb_row(const TkControl *c, int r0, int r1);
// The first screen row of the main window's client area.
int cell_screen_client_top(void);
// The shown child windows, bottom first.
std::vector<TkWindow *> cell_windows_bottom_up(void);
// Pixel to cell (floor division, also for negative values).
int cell_of_pixel(int v, int cell_size);
// The cells whose centres lie inside r: columns c0..c1, rows r0..r1 (inclusive;
// empty when c0 > c1 or r0 > r1).
void cell_cover(const TkRect *r, int *c0, int *c1, int *r0, int *r1);
// A window title cut to at most room cells. The window's own name, the text up
// to the first ": " or " - " ("Fund Projection: ", "Table: "), is kept whole
// when a few cells of the rest fit beside it, and the rest loses its middle to
// the ellipsis, keeping its start and its end (a file's extension, "(2 of 9)");
// a title without such a name loses its middle. Works on characters, so no
// UTF-8 sequence is ever split.
std::u32string cell_title_fit(const std::u32string &title, int room,
                              const std::u32string &ellipsis = U"…");
// A canvas of cols × rows cells, erased to the window colours, default state.
void cell_canvas_init(TkCanvas *c, int cols, int rows, TkWindow *window);
