// toolkit: the operations the program needs of its windowing platform.
//
// This header is the program's only view of the platform. Each port
// (ports/qt, ports/curses over ports/cell, ports/headless over ports/cell)
// implements every function declared here; the core never includes a port's
// header. The interface is plain C-style: handles are opaque pointers,
// coordinates are pixels, texts are NUL-terminated UTF-8. docs/PORTS.md is the
// contract between the core and a port: what each port must provide and what
// the core may assume.
//
// Pixel coordinates: a window's client area has its origin at the top-left
// corner, x to the right, y down. A TkRect includes left/top and excludes
// right/bottom. Text is placed by its baseline.
#pragma once

#include <cstdint>

typedef struct StrList StrList; // support/strlist.h

typedef struct TkWindow TkWindow;   // the main window or a child window
typedef struct TkControl TkControl; // a push button, radio button, check box or scroll bar
typedef struct TkCanvas TkCanvas;   // where drawing lands: a window's client area or a printed page
typedef struct TkDialog TkDialog;   // a running modal dialog
typedef struct TkPrintJob TkPrintJob;

struct TkRect {
    int left, top, right, bottom;
};
struct TkPoint {
    int x, y;
};

// ---- Key codes ---------------------------------------------------------------
// Keys arrive as one code: the printable characters 32..126 as themselves, the
// control keys below, and a letter typed with Control as its control code
// (Ctrl+A = 1 ... Ctrl+Z = 26) with the control flag set, so code + 96 is the
// lower-case letter. Codes above 127 are the named keys. Any other printable
// character (accented letters, other scripts) arrives as TK_KEY_CHAR with the
// character's code point in the event's ch; ports set ch for 32..126 too.
// A line break inside text pasted into a terminal arrives as TK_KEY_CHAR with
// ch '\n' (never as Enter, which would press a button): a note starts a new
// line there, a one-line field takes a blank (or, where it takes none, nothing).
enum {
    TK_KEY_BACKSPACE = 8,
    TK_KEY_TAB = 9,
    TK_KEY_ENTER = 13,
    TK_KEY_ESCAPE = 27,
    TK_KEY_SPACE = 32,
    TK_KEY_DELETE = 127,
    TK_KEY_UP = 301,
    TK_KEY_DOWN = 302,
    TK_KEY_RIGHT = 303,
    TK_KEY_LEFT = 304,
    TK_KEY_PAGE_UP = 305,
    TK_KEY_PAGE_DOWN = 306,
    TK_KEY_LINE_START = 307, // Home
    TK_KEY_LINE_END = 308,   // End
    TK_KEY_FIRST = 309,      // Ctrl+Home
    TK_KEY_LAST = 310,       // Ctrl+End
    TK_KEY_BACK_TAB = 315,   // Shift+Tab
    TK_KEY_HELP = 316,       // F1
    TK_KEY_CLEAR = 317,      // Shift+Delete or Ctrl+Delete: clear an untouched field
    TK_KEY_INSERT = 318,
    TK_KEY_CHAR = 319, // a typed character beyond ASCII: the event's ch
};
// Function keys F2..F12 (F1 is TK_KEY_HELP). They reach windows only when the
// accelerator table does not bind them.
#define TK_KEY_F(n) ((n) == 1 ? TK_KEY_HELP : 320 + (n))

// ---- Events --------------------------------------------------------------------
enum TkEventKind {
    TK_EV_NONE = 0,
    TK_EV_MOUSE_DOWN,   // x, y, shift, control
    TK_EV_DOUBLE_CLICK, // x, y, shift, control
    TK_EV_KEY,          // key, shift, control
    TK_EV_REDRAW,       // rect: the area to draw (already erased to the background)
    TK_EV_ACTIVATE,     // active: 1 the window became the active one, 0 it stopped being it
    TK_EV_DESTROYED,    // the window is gone after this event; release its data here
    TK_EV_COMMAND,      // command: a menu command or accelerator
    TK_EV_CLOSE,        // a request to close (close box, Close command); the handler decides
    TK_EV_QUIT,         // main window only: query 1 asks consent to end, 0 means "quit now"
    TK_EV_CONTROL,      // id of the control; action and thumb for scroll bars
    // The user resized a window of the list or graph kind: its client area has
    // the new size (tk_window_client_rect). A desktop port sends it; the
    // character-mode port sends it to a graph when the terminal is resized.
    TK_EV_RESIZE,
};

// Scroll bar actions of a TK_EV_CONTROL event (0 for other controls).
enum {
    TK_SCROLL_NONE = 0,
    TK_SCROLL_LINE_UP = 1,
    TK_SCROLL_LINE_DOWN = 2,
    TK_SCROLL_PAGE_UP = 3,
    TK_SCROLL_PAGE_DOWN = 4,
    TK_SCROLL_THUMB = 5, // thumb holds the position the thumb was moved to
    // The view alone moved to thumb (the mouse wheel, a dragged thumb in a
    // desktop build): what a list has selected and its cursor stay.
    TK_SCROLL_VIEW = 6,
};

struct TkEvent {
    int kind;         // TkEventKind
    TkWindow *window; // the window the event is for
    int x, y;         // mouse position in the client area
    int key;          // TK_EV_KEY: key code
    uint32_t ch;      // TK_EV_KEY: the character typed (a code point), 0 for none
    int shift;        // modifier flags of mouse and key events
    int control;
    int alt;            // TK_EV_KEY: Alt was held (only where no menu took the key)
    int command;        // TK_EV_COMMAND: command number
    int active;         // TK_EV_ACTIVATE
    int query;          // TK_EV_QUIT
    int id;             // TK_EV_CONTROL: the control's id
    int action;         // TK_EV_CONTROL: TK_SCROLL_* for scroll bars
    int thumb;          // TK_EV_CONTROL with TK_SCROLL_THUMB
    TkControl *source;  // TK_EV_CONTROL: the control
    struct TkRect rect; // TK_EV_REDRAW
};

// A window's handler gets every event of its window. It returns non-zero when
// it handled the event. For TK_EV_QUIT with query set, non-zero is consent.
typedef int (*TkHandler)(TkWindow *window, TkEvent *event);

// A zeroed event of one kind for a window, for tk_send_event and tk_post_event.
TkEvent tk_event(int kind, TkWindow *window);

// ---- Provided by the program, called by every port ---------------------------
// The port's process entry: refuse a second copy (tk_single_instance), create
// the main window (title "PVN", whole screen, menu 9001, accelerators 9002),
// show it, then app_startup(). When that returns 0 the process ends at once;
// otherwise the event loop runs. Main-window events go to app_main_event. A
// quit query that the handler consents to calls app_shutdown, then the end.
int app_startup(void);
int app_main_event(TkWindow *window, TkEvent *event);
void app_shutdown(void);
// What a save dialog may do with path for one of the program's own file
// types: TK_SAVE_NEW, TK_SAVE_REPLACE or TK_SAVE_REFUSED with the question or
// the reason in why, as tk_save_target describes. -1 for a type the program
// does not know.
int app_save_target(const char *path, const char *type, char *why, int size);
// The program's name: window title, message box caption, settings and database name.
#define TK_PROGRAM_NAME "PVN"

// ---- Windows -------------------------------------------------------------------
TkWindow *tk_main_window(void);
// A hidden child window of the main window; nullptr when it cannot be made.
TkWindow *tk_window_create(const char *title, TkHandler handler, void *data);
void tk_window_set_handler(TkWindow *w, TkHandler handler, void *data);
void *tk_window_data(TkWindow *w);
// What a window shows, for a port that lays some kinds out its own way: the
// character-mode port gives a graph the whole screen; a desktop port lets the
// user resize a graph (any size) and a list window (taller than placed, so
// its list shows more rows) and sends TK_EV_RESIZE. Windows start as
// TK_WINDOW_PLAIN; set the kind before placing the window.
enum TkWindowKind { TK_WINDOW_PLAIN = 0, TK_WINDOW_GRAPH = 1, TK_WINDOW_LIST = 2 };
void tk_window_set_kind(TkWindow *w, int kind);
int tk_window_kind(TkWindow *w); // TK_WINDOW_PLAIN for nullptr or a closed window
// Places the child's client area at (x, y) of the main window's client area
// with the given size. The port keeps the window on the screen: a client area
// larger than the screen can show scrolls inside its window.
void tk_window_place(TkWindow *w, int x, int y, int width, int height);
// Shows the window in front with the focus (it becomes the active window) or hides it.
void tk_window_show(TkWindow *w, int show);
int tk_window_visible(TkWindow *w);
// Brings a shown child to the front and makes it active.
void tk_window_front(TkWindow *w);
// Destroys the window now: its handler gets TK_EV_DESTROYED, then the window
// leaves the window list. Allowed from inside the window's own handler; the
// handle must not be used afterwards.
void tk_window_close(TkWindow *w);
void tk_window_set_title(TkWindow *w, const char *title);
// Copies the title into buf (size bytes, always terminated); returns its length.
int tk_window_title(TkWindow *w, char *buf, int size);
// The client area: (0, 0, width, height). For the main window the area child
// windows are placed in.
void tk_window_client_rect(TkWindow *w, TkRect *r);
// Asks for a TK_EV_REDRAW of the area (nullptr: all of the client area).
void tk_invalidate(TkWindow *w, const TkRect *r);
// The active child window (front-most shown), or nullptr.
TkWindow *tk_active_window(void);
// Calls the window's handler now; returns its result. The main window's
// handler is app_main_event.
int tk_send_event(TkWindow *w, TkEvent *e);
// Queues the event; tk_process_pending delivers it.
void tk_post_event(TkWindow *w, const TkEvent *e);
// Delivers everything queued (posted events, redraws) until nothing is left.
void tk_process_pending(void);
// Ends the event loop: the process ends once the current event returns.
void tk_end_program(void);

// The window list: the child windows shown on screen, front to back, each
// entry's text the title and its data the TkWindow*. The caller frees it;
// nullptr when memory is short.
StrList *tk_window_list(void);

// ---- Menus ---------------------------------------------------------------------
// The menu bar comes from resource 9001 and the accelerators from 9002
// (toolkit/menu_resource.h reads both). Commands 1 (bring the bottom-most child to
// the front) and 3 (close request to the active child) are served by the
// port through tk_builtin_command before the main window sees them.
enum { TK_MENU_RESOURCE = 9001, TK_ACCEL_RESOURCE = 9002 };
enum { TK_CMD_NEXT_WINDOW = 1, TK_CMD_CLOSE_WINDOW = 3 };
void tk_menu_enable(int command, int enable);
int tk_menu_enabled(int command); // 1 when enabled (and present), else 0
// The current menu command: the character-mode menu bar opens at it.
void tk_menu_set_current(int command);
// Runs command 1 or 3 and returns 1; returns 0 for every other command.
// Implemented in the core (toolkit/toolkit_common.cpp) for all ports.
int tk_builtin_command(int command);

// ---- Controls ------------------------------------------------------------------
// Controls sit on a child window's client area above what is drawn there.
// They never change their own state: a click only sends TK_EV_CONTROL with the
// id, and the program then sets the check mark or scroll position.
// Captions mark the mnemonic with '~' ("~Recalc").
enum TkControlKind {
    TK_PUSH_BUTTON = 1,
    TK_RADIO_BUTTON = 2,
    TK_CHECK_BOX = 3,
    TK_SCROLL_BAR = 4, // vertical
};
// nullptr when it cannot be made.
TkControl *tk_control_create(TkWindow *w, int kind, int id, const TkRect *r, const char *caption,
                             int visible, int enabled);
void tk_control_destroy(TkControl *c); // also done for every control when its window closes
void tk_control_enable(TkControl *c, int enable);
void tk_control_show(TkControl *c, int show);
void tk_control_set_caption(TkControl *c, const char *caption);
// Moves the control to r (a list window that grew moves what lies below its list).
void tk_control_move(TkControl *c, const TkRect *r);
void tk_control_set_check(TkControl *c, int on);
int tk_control_check(TkControl *c);
// Shows that the control holds the program's keyboard focus (1) or not (0):
// the platform's focus frame, or a marked control in the terminal. The keys
// still come to the window.
void tk_control_focus(TkControl *c, int focused);
void tk_scroll_set_range(TkControl *c, int min, int max);
void tk_scroll_set_pos(TkControl *c, int pos);
int tk_scroll_pos(TkControl *c);
// How far one page moves (a list's visible rows); a graphical bar sizes its thumb by it.
void tk_scroll_set_page(TkControl *c, int page);

// ---- Drawing -------------------------------------------------------------------
// A canvas keeps its state (pen, brush, colours, font, clip, pen position)
// until changed. The program may draw at any time, not only in TK_EV_REDRAW.
typedef uint32_t TkColour; // 0xRRGGBB
enum : TkColour {
    TK_BLACK = 0x000000,
    TK_WHITE = 0xFFFFFF,
    TK_RED = 0xFF0000,
    TK_GREEN = 0x00FF00,
    TK_BLUE = 0x0000FF,
    TK_MAGENTA = 0xFF00FF,
    TK_CYAN = 0x00FFFF,
    TK_YELLOW = 0xFFFF00,
    TK_GREY = 0x808080,
};
// Windows start with black text on white.
enum : TkColour { TK_WINDOW_TEXT = TK_BLACK, TK_WINDOW_BACK = TK_WHITE };

// Pen line styles and brush patterns.
enum {
    TK_LINE_SOLID = 0,
    TK_LINE_DOT = 1,
    TK_LINE_DASH = 2,
    TK_LINE_DASH_DOT = 99,
};
enum {
    TK_PATTERN_HOLLOW = 1, // draws nothing (an outline-only shape)
    TK_PATTERN_SOLID = 2,
    TK_PATTERN_HORIZONTAL = 3,
    TK_PATTERN_VERTICAL = 4,
    TK_PATTERN_FDIAGONAL = 5, // forward diagonal
    TK_PATTERN_BDIAGONAL = 6, // backward diagonal
    TK_PATTERN_CROSS = 7,
    TK_PATTERN_DIAGCROSS = 8,
};
struct TkPen {
    int width;   // pixels, at least 1
    int pattern; // TK_PATTERN_SOLID draws, TK_PATTERN_HOLLOW draws nothing
    int style;   // TK_LINE_*
    TkColour colour;
};
struct TkBrush {
    int pattern; // TK_PATTERN_*
    TkColour colour;
};
// A font of the toolkit's default family. style bit 0: bold.
enum { TK_FONT_BOLD = 1 };
struct TkFont {
    int style;
    int points;
};
struct TkFontMetrics {
    int ascent, descent, leading; // leading: external leading; line height = sum of the three
    int zero_width;               // width of "0"
};
// Size and resolution of a screen or printed page.
struct TkDeviceMetrics {
    int width, height; // pixels
    int xres, yres;    // pixels per inch
};

TkCanvas *tk_window_canvas(TkWindow *w); // lives as long as the window
void tk_screen_metrics(TkDeviceMetrics *m);
void tk_canvas_metrics(TkCanvas *c, TkDeviceMetrics *m);

void tk_set_pen(TkCanvas *c, const TkPen *pen);
void tk_get_pen(TkCanvas *c, TkPen *pen);
void tk_set_brush(TkCanvas *c, const TkBrush *brush);
void tk_get_brush(TkCanvas *c, TkBrush *brush);
void tk_set_text_colour(TkCanvas *c, TkColour colour);
void tk_set_back_colour(TkCanvas *c, TkColour colour);
// Opaque text fills its cell area with the back colour; otherwise only the glyphs draw.
void tk_set_text_opaque(TkCanvas *c, int opaque);
// Saves pen, brush, colours, font and clip on a small stack (8 deep) / restores them.
void tk_save_state(TkCanvas *c);
void tk_restore_state(TkCanvas *c);

// Selects the nearest font the device has; returns 1 when a font is selected.
int tk_select_font(TkCanvas *c, const TkFont *font);
void tk_font_metrics(TkCanvas *c, TkFontMetrics *m);
// Width of the first length bytes of text (length -1: all of it).
int tk_text_width(TkCanvas *c, const char *text, int length);
// Text with its baseline at y, starting at x.
void tk_draw_text(TkCanvas *c, int x, int y, const char *text, int length);

void tk_move_to(TkCanvas *c, int x, int y);
void tk_line_to(TkCanvas *c, int x, int y);       // with the pen; the pen position moves to (x, y)
void tk_frame_rect(TkCanvas *c, const TkRect *r); // outline with the pen
void tk_fill_rect(TkCanvas *c, const TkRect *r);  // brush only, no outline
void tk_erase_rect(TkCanvas *c, const TkRect *r); // fill with the back colour
void tk_draw_ellipse(TkCanvas *c, const TkRect *r);                  // pen outline, brush inside
void tk_draw_polygon(TkCanvas *c, const TkPoint *points, int count); // closed; pen and brush
// Clip every later drawing to r (nullptr: the whole canvas).
void tk_set_clip(TkCanvas *c, const TkRect *r);
// Moves the pixels inside r by (dx, dy); the uncovered part is erased to the
// back colour. Nothing is redrawn: the caller draws the uncovered part.
void tk_scroll_rect(TkCanvas *c, const TkRect *r, int dx, int dy);

// How selections and the focus show. 0, a character terminal: a focused
// field is highlighted whole and a read-only list's cursor row holds the
// caret. 1, a desktop: only the selected characters are highlighted, a
// focused field shows its caret (at the end of a value selected whole, or
// alone in an empty one), and nothing that cannot be typed into has a caret.
int tk_desktop_selection(void);

// The caret of a window: a thin mark at x spanning the font's height around
// the baseline y. Hidden until shown.
void tk_caret_set(TkWindow *w, int x, int y);
void tk_caret_show(TkWindow *w, int show);
void tk_beep(void);

// ---- Dialogs -------------------------------------------------------------------
// Message boxes, caption "PVN". The format is always the program's own text;
// outside text goes in as a "%s" argument.
void tk_error_box(const char *format, ...) __attribute__((format(printf, 1, 2)));   // stop icon
void tk_note_box(const char *format, ...) __attribute__((format(printf, 1, 2)));    // information
void tk_warning_box(const char *format, ...) __attribute__((format(printf, 1, 2))); // exclamation
// Shows the fatal box. A fatal stop (support/messages.h) reaches it through
// the hook wm_start installs, after writing the text to the debug file, and
// ends the process afterwards.
void tk_fatal_box(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The three-button question (dialog 9051): text and three button labels.
// Returns 1, 2 or 3 for the pressed button; closing the box counts as 3.
enum { TK_ASK_DIALOG = 9051 };
int tk_ask_box(const char *text, const char *button1, const char *button2, const char *button3);

// Modal dialogs described by a string resource (format in toolkit/menu_resource.h;
// the program's are 400 and 401). The callback gets TK_DLG_INIT once before the
// dialog shows, then TK_DLG_COMMAND with the id of every button pressed (the
// dialog's close box is id 2). The dialog runs until the callback calls
// tk_dialog_end; tk_dialog_run then returns that result. Returns -1 when the
// dialog cannot be made (missing or malformed resource, no memory).
enum { TK_DLG_INIT = 0, TK_DLG_COMMAND = 1 };
typedef void (*TkDialogProc)(TkDialog *d, int event, int id, void *data);
int tk_dialog_run(int resource, TkDialogProc proc, void *data);
void tk_dialog_end(TkDialog *d, int result);
void tk_dialog_set_check(TkDialog *d, int id, int on);
int tk_dialog_check(TkDialog *d, int id);
void tk_dialog_enable(TkDialog *d, int id, int enable);

// File name dialogs, starting in the current directory. type is the program's
// file type ("PVN"); the port maps it to a file name pattern. The chosen name
// (a path) goes to name (size bytes). Returns 1 when a name was chosen, 0 when
// cancelled.
int tk_file_open_dialog(const char *title, const char *type, char *name, int size);
int tk_file_save_dialog(const char *prompt, const char *type, const char *suggested, char *name,
                        int size);
// Defined by the core for the ports' save dialogs: whether the dialog may hand
// back path for a file of type (the program's app_save_target answers for its
// own types; of any other, only a new file). TK_SAVE_NEW: nothing is there. TK_SAVE_REPLACE:
// a file of that type is there; the dialog asks the question in why ("'NAME'
// already exists. Replace it?") with the answer that keeps the file as the
// default. TK_SAVE_REFUSED: anything else is there (another program's file, a
// folder, a link, a device); the dialog shows why and stays open.
enum { TK_SAVE_NEW = 0, TK_SAVE_REPLACE = 1, TK_SAVE_REFUSED = 2 };
int tk_save_target(const char *path, const char *type, char *why, int size);
// Gives a written file the attributes of the program's file type (may do nothing).
void tk_file_set_type(const char *path, const char *type, const char *creator);

// ---- Printing ------------------------------------------------------------------
// A printer setup is an opaque block of a size fixed by the port; the program
// stores it in the settings file as it is and loads a stored block only when
// its size matches. Blocks come from mem_alloc; release with mem_free.
void *tk_print_setup_default(int *size); // the system's default; nullptr when there is none
// Checks a loaded block and corrects it in place; returns 1 when it corrected something.
int tk_print_setup_check(void *setup, int size);
// Runs the setup dialog on the block; returns 1 when the user changed it.
int tk_print_setup_dialog(void *setup, int size);

// A print job shows a cancel box while it runs. Pages are drawn in bands:
//   job = tk_print_start(setup, size, name);
//   tk_print_start_page(job);
//   while (tk_print_next_band(job, &band)) { draw on tk_print_canvas(job) }
//   tk_print_end_page(job); ... tk_print_end(job);
// Every call returns 1 while the job is well; on cancel or failure it returns
// 0 and later calls do nothing, and tk_print_end shows "Printing cancelled by
// user.", "Printing error: out of disk space.", "Printing error: out of
// memory." or "Printing error." and frees the job. Colours other than white
// print black.
TkPrintJob *tk_print_start(const void *setup, int size, const char *name); // nullptr + message
TkCanvas *tk_print_canvas(TkPrintJob *job);
void tk_print_page_size(TkPrintJob *job, int *width, int *height);
int tk_print_start_page(TkPrintJob *job);
int tk_print_next_band(TkPrintJob *job, TkRect *band);
int tk_print_end_page(TkPrintJob *job);
int tk_print_end(TkPrintJob *job);
enum {
    TK_PRINT_OK = 0,
    TK_PRINT_CANCELLED = 1,
    TK_PRINT_NO_DISK = 2,
    TK_PRINT_NO_MEMORY = 3,
    TK_PRINT_ERROR = 4,
};

// ---- Clipboard -----------------------------------------------------------------
int tk_clipboard_available(void); // 0 in a terminal that takes no clipboard text
// 1 where Ctrl+C, X, V, A and Z keep the platform's editing meaning (copy,
// cut, paste, select all, undo) and a button's marked letter goes with Alt;
// 0 where Ctrl+letter presses the button with that marked letter.
int tk_clipboard_keys(void);
// The clipboard's text into buf (size bytes, cut on a character boundary);
// 1 when there was text.
int tk_clipboard_get_text(char *buf, int size);
// A text block whose lines end with "\r\n". Returns 1 on success.
int tk_clipboard_put_text(const char *text);
// A picture of the area r of the window's client area. Returns 1 on success.
int tk_clipboard_put_picture(TkWindow *w, const TkRect *r);

// ---- Miscellaneous -------------------------------------------------------------
// Shows the wait cursor until the current event returns to the event loop.
void tk_wait_cursor(void);
// The current directory / the directory the program started in, into buf
// (size bytes). Return 1 on success, 0 when it does not fit.
int tk_current_dir(char *buf, int size);
int tk_startup_dir(char *buf, int size);
// Environment: the value or nullptr.
const char *tk_getenv(const char *name);

// The single-instance guard (core, toolkit/single_instance.cpp): takes the
// program's lock in the user's runtime directory ($XDG_RUNTIME_DIR, else a
// private folder under the temporary directory; never a folder or file that is
// not ours). When another running copy holds it, shows "'%s' is already
// running." with the name and returns 0; with no private place for it, "'%s'
// cannot make its lock in a folder of its own." and 0. The
// lock is an flock on an open file, so it goes with the process however that
// ends; a killed copy never blocks the next start.
int tk_single_instance(const char *name);
void tk_single_instance_release(void);

// Texts the ports show (resources/toolkit.txt).
enum {
    TK_TEXT_ALREADY_RUNNING = 9052, // "'%s' is already running."
    TK_TEXT_PRINT_CANCELLED = 9053, // "Printing cancelled by user."
    TK_TEXT_PRINT_NO_DISK = 9054,   // "Printing error: out of disk space."
    TK_TEXT_PRINT_NO_MEMORY = 9055, // "Printing error: out of memory."
    TK_TEXT_PRINT_ERROR = 9056,     // "Printing error."
    TK_TEXT_PRINTING = 9057,        // "Printing %s..." (the cancel box)
    TK_TEXT_NO_LOCK = 9058,         // "'%s' cannot make its lock in a folder of its own."
    TK_TEXT_NOT_REPLACED = 9059,    // "'%s' already exists and is not replaced. ..."
    TK_TEXT_NO_GRAPHICS = 9060,     // "Printer does not support graphics."
    TK_TEXT_PRESS_ESC = 9061,       // "Press Esc to cancel." (after the printing text)
};
// The message of a TK_PRINT_* status (nullptr for TK_PRINT_OK).
const char *tk_print_status_text(int status);
