// port: the parts of the character-mode port that talk to each other — the
// screen composer, the menu bar, modal boxes, the full-screen graph and the
// print destinations. ports/curses/term.h is the terminal underneath.
#pragma once

#include "ports/curses/term.h"
#include "support/lineedit.h"

#include <functional>

// ---- The screen -------------------------------------------------------------------
// The cell screen composed as the user sees it: the menu bar on row 0 (with
// the open menu, if any), the windows bottom to top with their frames and
// titles (the active one double-framed with a close box), the key bar on the
// last row; or the full-screen graph. The work area between the bars is the
// main window's client area. cursor_col/row receive the caret cell (-1 when
// none shows).
void screen_compose(Grid &g, int *cursor_col, int *cursor_row);
// Composes and paints the screen, then each open modal box on top.
void screen_refresh(void);
// Follows a terminal resize.
void screen_resized(void);
// List windows take the rows a terminal has beyond 25 (and give them back
// when it shrinks), each told by TK_EV_RESIZE (ports/curses/toolkit.cpp).
void screen_place_lists(void);
// The wait mark on the menu bar: shown at once by the wait cursor, taken
// away when the event loop waits for input again.
void screen_set_waiting(int on);
int screen_waiting(void);
// A child window's frame at a screen cell: 1 its close box, 2 elsewhere on it.
int screen_frame_hit(TkWindow *w, int col, int row);
// The smallest screen the windows fit on: below it the screen only says so,
// no box is drawn and keys and clicks are not taken.
enum { SCREEN_MIN_COLS = 80, SCREEN_MIN_ROWS = 20 };
int screen_too_small(void);

// ---- Modal boxes --------------------------------------------------------------------
// A modal box draws itself over the composed screen; screen_refresh paints
// the stack of open boxes bottom to top.
struct Overlay {
    std::function<void(Grid &, int *, int *)> draw; // may set the cursor cell
    // What the key bar names while the box is open (empty: Tab, Enter and Esc).
    std::vector<CellKeyHint> keys;
};
void overlay_push(Overlay *o);
void overlay_pop(Overlay *o);

void box_message(const char *kind, const char *text);
int box_ask(const char *text, const char *b1, const char *b2, const char *b3);
// A yes-or-no question whose default (Enter, Escape) is no; 1 for yes.
int box_confirm(const char *text, const char *yes, const char *no);
void box_dialog(TkDialog *d);
int box_file(int open, const char *title, const char *type, const char *suggested, char *name,
             int size);
int box_print_setup(void *setup, int size);
// A one-line edit field inside a box: its text with the caret and a
// selection, edited as the form fields are (support/lineedit).
struct BoxField {
    char buf[4097];
    LineEdit e;
    explicit BoxField(const std::string &text) { le_init(&e, buf, 4096, text.c_str()); }
    BoxField(const BoxField &) = delete;
    BoxField &operator=(const BoxField &) = delete;
    std::string str() const { return std::string(buf, (size_t)e.len); }
    void set(const std::string &text) { le_set(&e, text.c_str()); }
};
// Handles a key in the field (caret moves, Shift selecting, Ctrl a word at a
// time; typing any character in place of the selection; Backspace, Delete,
// Ctrl+Delete a word, Shift+Delete all of it); returns 1 when taken.
int box_edit_key(BoxField &field, const Input &in);

// ---- The menu bar -------------------------------------------------------------------
// The menu bar on row 0 as the cell layer's state has it, with the open
// menu pulled down under its title.
void menu_draw(Grid &g);

// ---- The full-screen graph ----------------------------------------------------------
// The window shown as a full-screen graph: the active child window when its
// kind is TK_WINDOW_GRAPH (tk_window_place puts it over the whole screen);
// else nullptr.
TkWindow *graph_screen_window(void);
// Composes the graph screen with its own key bar (F3 Print, Esc Cancel).
void graph_screen_compose(Grid &g, TkWindow *w);
// The graph window as text lines (dots in the chosen density) for printing.
std::vector<std::string> graph_screen_lines(TkWindow *w, int *has_dots);
// One cell's dots as shown in the VIDEO mode (braille, quadrants or ASCII).
char32_t graph_dot_glyph(unsigned char dots, int video);

// ---- Printing -------------------------------------------------------------------------
// The destination of the cell printer setup block: "file:FOLDER" writes each
// job to a new text file in FOLDER; "command:" and "command+graphics:" run the
// user's own print command (see print_user_command; split at blanks into an
// argument vector, no shell) with the job on its standard input. The command
// is never in the block: "command:ARGS" (older settings, or a PVN.ini from
// elsewhere) is not run, and the job goes to a file. "" is a file in the
// start-up directory.
enum { DEST_FILE = 0, DEST_COMMAND = 1 };
struct PrintDest {
    int kind;
    int graphics; // the destination can print braille graphics
    std::string where;
};
PrintDest print_dest_parse(const char *destination);
std::string print_dest_format(const PrintDest &d);
// Splits a command line into words: blanks separate, '...' and "..." quote.
// Returns 0 for an empty or unterminated one.
int print_split_command(const std::string &line, std::vector<std::string> &argv);
// The user's own print command (one line in print-command of the user's
// configuration folder): 1 with the command when there is a sound one.
int print_user_command(std::string *command);
// Keeps the command there (mode 0600); 1 when it was written.
int print_user_command_set(const std::string &command);
// The file it is kept in ("" when the user has no configuration folder).
std::string print_command_file(void);
// A job name as a safe file name part.
std::string print_file_stem(const char *job);

// Called around the cell layer's print job by the tk_print_ functions.
void print_job_begin(const void *setup, int size);
int print_hook_start(const char *job);
int print_hook_page(const char *job, const std::vector<std::string> &lines);
// Finishes the destination (file closed, command waited for). ok 0: the job
// failed or was cancelled, so a partial file is removed. Returns 1 on success.
int print_job_finish(int ok);
// Prints the full-screen graph window (F3).
void print_graph_screen(TkWindow *w);

// ---- Clipboard --------------------------------------------------------------------------
// Whether the terminal takes text for the clipboard (OSC 52): inside tmux when
// its set-clipboard option is on, elsewhere when the terminal's description
// declares it.
int term_clipboard_allowed(void);
// Sends the text (lines ended by "\r\n") to the terminal's clipboard; 1 when sent.
int term_clipboard_put(const char *text);

// ---- Start-up ----------------------------------------------------------------------------
// Copies "VIDEO", "DBPATH" and "DBMEM" between the settings file and the environment.
void env_settings_exchange(void);
