// term: the terminal side of the character-mode port (ncursesw).
//
// The port keeps no screen model of its own: the windows, controls and
// canvases live in the cell layer (ports/cell). This layer starts and restores
// the terminal, reads keys and mouse events, composes the cell screen with the
// menu bar, frames and modal boxes into a grid of coloured cells and paints it.
// Everything here runs on the one program thread.
#pragma once

#include "ports/cell/cell.h"

#include <cstdint>
#include <string>
#include <vector>

// ---- The terminal session -------------------------------------------------------
// Starts curses on the controlling terminal; 0 when there is none.
int term_start(void);
// Puts the terminal back as it was. Safe to call more than once, from atexit
// and from the fatal-signal handler.
void term_stop(void);
int term_active(void);
int term_cols(void);
int term_rows(void);
// The terminal shows colours (1 too before the terminal is started, so that
// screens composed off-line look as on a colour terminal).
int term_colours(void);

// VIDEO: the display choice. HIGH braille dots (2 × 4 per cell), MED
// quadrant blocks (2 × 2), LOW one ASCII mark per cell; MONO braille without colour.
enum { VIDEO_HIGH = 0, VIDEO_MED = 1, VIDEO_LOW = 2, VIDEO_MONO = 3 };
int term_video(void);
// The screen is drawn without colour: VIDEO asks for MONO, or the terminal
// has no colours (TERM=vt100), so selection and focus show in reverse video.
int term_mono(void);
// The terminal can show dim text (vt100 cannot: there disabled items need
// another mark).
int term_can_dim(void);
// Chooses the display mode (after the settings have been read).
void term_set_video(int mode);
// Reads the mode from a VIDEO value (nullptr or unknown: HIGH).
int term_video_parse(const char *value);

// ---- Input ------------------------------------------------------------------------
enum { IN_NONE = 0, IN_KEY, IN_MOUSE, IN_RESIZE, IN_HANGUP };
struct Input {
    int kind;
    int key;     // toolkit key code
    uint32_t ch; // the character typed (TK_KEY_CHAR beyond ASCII), 0 for none
    int shift, control, alt;
    int col, row;     // IN_MOUSE: screen cell
    int button;       // 1 left, 4 wheel up, 5 wheel down
    int double_click; // IN_MOUSE: a second press at the same cell soon after the first
};
// Waits for the next input (blocking). IN_HANGUP when the terminal is gone or
// the process was asked to end.
Input term_read(void);
// The next input if one is waiting, else IN_NONE (never blocks).
Input term_poll(void);
// A hang-up or termination signal has arrived.
int term_hangup(void);

// ---- Composing and painting ------------------------------------------------------
enum {
    GLYPH_NORMAL = 0,
    GLYPH_DIM = 1,
    GLYPH_BOLD = 2,
    GLYPH_UNDERLINE = 4,
    GLYPH_REVERSE = 8,
};
struct Glyph {
    char32_t ch;
    int fg, bg; // curses colour numbers 0..7
    int attr;   // GLYPH_*
};
struct Grid {
    int cols = 0, rows = 0;
    std::vector<Glyph> cells;
    void init(int c, int r, Glyph fill);
    Glyph *at(int col, int row);
    void put(int col, int row, char32_t ch, int fg, int bg, int attr = 0);
    // Text at (col, row), clipped at max_col (exclusive; -1: the grid's edge).
    // Returns the column after the text.
    int text(int col, int row, const std::string &utf8, int fg, int bg, int attr = 0,
             int max_col = -1);
    void fill(int c0, int r0, int c1, int r1, int fg, int bg); // inclusive
    // A box-drawing frame on the edge cells of c0..c1 × r0..r1 (inclusive).
    void frame(int c0, int r0, int c1, int r1, int fg, int bg, int dbl);
};

// Colours of the port's own chrome.
enum { COL_BLACK = 0, COL_RED, COL_GREEN, COL_YELLOW, COL_BLUE, COL_MAGENTA, COL_CYAN, COL_WHITE };
// The nearest of the eight terminal colours.
int term_colour(TkColour c);

// Paints a composed grid; the terminal cursor goes to (cursor_col, cursor_row)
// when cursor_col >= 0, otherwise it is hidden.
void term_paint(const Grid &g, int cursor_col, int cursor_row);
void term_beep(void);

// Code points of a UTF-8 text (malformed bytes become U+FFFD, controls blanks).
std::u32string term_widen(const std::string &s);
// The mark of a cut text: "…", or "..." where the terminal cannot show UTF-8.
std::u32string term_ellipsis(void);
// The glyph to show for a code point on this terminal, always one column wide
// (ASCII stand-ins when it cannot show UTF-8; a replacement mark for a
// character it draws in two columns or none).
char32_t term_showable(char32_t c);
