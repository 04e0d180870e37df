// form: the in-memory form and the form runtime's interface.
//
// Every window of the program is a form: a layout in character cells loaded
// from a definition of the string table (forms/formload.cpp), turned into a
// child window with controls (forms/formrun.cpp) and driven through one
// callback per form. The application addresses items by id from inside its
// callback; all item operations act on the current form, which is set while
// the form's window handles an event, while form_open builds it, and during
// form_send.
//
// Modules: formread (definition reader, tokenizer), formload (loader),
// formrun (window, layout, drawing, events, focus, item operations),
// formedit (edit fields, templates), formlist (lists, radio runs, check
// boxes), formnote (notes, word wrap), formfont (font choice, printing,
// printer setup), formgrow (a list window made taller).
#pragma once

#include <cstdint>

#include "toolkit/toolkit.h"
#include "forms/formread.h"
#include "support/lineedit.h"
#include "support/strlist.h"

// ---- Event codes ---------------------------------------------------------------
// The callback's event is one of these codes or the id of the item that
// changed or was operated (1..FORM_ITEM_ID_MAX; ids stay below FE_ACTIVATE).
enum {
    FE_CREATE = 0,      // the form is built, not yet shown; 0 refuses it
    FE_ACTIVATE = 9002, // value: 1 the window became active, 0 it stopped being
    FE_CANCEL = 9003,   // Escape or a close request; 0 closes the window
    FE_LIST_MOVE = 9005,
    FE_COMMAND = 9100, // value: the menu command
    FE_ENTER = 9101,
    FE_LEAVE = 9102,
    FE_REDRAWN = 9104,
    // The window is gone, however it was closed (a callback's 0, a close by
    // the shell or at shutdown). Sent once to every form whose form_open
    // returned its window, last of all its events: the callback releases what
    // it owns (its app data). ev->window only identifies the dead window; no
    // toolkit call may use it, and the result is ignored.
    FE_DESTROYED = 9106,
};

// The largest item id a definition may give (item events share the callback's
// event with the FE_ codes).
enum { FORM_ITEM_ID_MAX = 8999 };

// Item ids the program's definitions use by convention.
enum { FORM_ID_ACCEPT = 1, FORM_ID_CANCEL = 2, FORM_ID_LABEL = 999 };

// Menu commands the runtime serves itself (F1 and F2 in the accelerators).
enum { FORM_CMD_HELP = 5376, FORM_CMD_ENTER_MODE = 5377 };

// Form flags.
enum {
    FORM_MODIFIED = 0x01,
    FORM_PRINTING = 0x02,
    FORM_ENTER_ADVANCES = 0x04,
    FORM_CLOSING = 0x08,
};

// Item state bits.
enum {
    IS_ENABLED = 0x01,
    IS_CHANGED = 0x02,
    IS_EMPTY = 0x04,
    IS_VISIBLE = 0x08,
    IS_NA = 0x20,
    IS_READONLY = 0x40,
};

// Format flags of edit fields (the same bits as format_number's).
enum { FF_CURRENCY = 1, FF_THOUSANDS = 2, FF_PERCENT = 4 };

enum {
    FORM_EDIT_MAX = 127,    // bytes of an edit field's text (UTF-8)
    FORM_EDIT_BYTES = 511,  // bytes of the edit record: a note's caret line of wide characters
    FORM_TEMPLATE_MAX = 63, // characters of an edit template
    FORM_RADIO_RUN_MAX = 30,
};

// Handed to the callback with every event; lives inside the Form.
struct FormEvent {
    TkWindow *window;
    int16_t value; // activation flag, command number, or 1 for a list's double click / Enter
};

// Returns non-zero to keep the form open, 0 to close it (or refuse it at FE_CREATE).
typedef int (*FormCallback)(int event, FormEvent *ev);

struct FormButtonPart { // B, C, R
    int16_t on;
    TkControl *control;
    char *label;
    char mnemonic; // lower-case letter after '~', 0 for none
};

struct FormEditPart { // E
    char type;        // B D F I L S
    uint8_t width;    // characters
    uint8_t decimals;
    uint16_t format; // FF_*
    union {
        int16_t b;
        double d;
        float f;
        int16_t i;
        int32_t l;
    } value;
    char *text; // type S: width + 1 bytes
    char *tmpl; // edit template or nullptr
};

struct FormListPart {  // L
    StrList *entries;  // the entries' texts
    uint8_t *selected; // one flag per entry (multiple selection); sel_size bytes
    int sel_size;
    int16_t count, top, cursor, rows;
    int16_t max_select;
    TkControl *scroll;
};

struct FormNotePart {     // N
    int16_t line, col;    // caret: line, and column in characters
    int16_t lines, width; // width in characters
    int16_t bytes;        // the most bytes a line may hold where it is stored; 0 no limit
    char **text;          // lines entries, each nullptr or a UTF-8 text
    int16_t anchor_line, anchor_col; // the selection's other end; the caret's when none
};

struct FormItem {
    char kind;    // B C E L N R T, 0 for an item that was never read
    char justify; // L C R
    int16_t id;
    int16_t cx, cy, cw, ch; // cells relative to the group: column, row, width, height
    TkRect r;               // pixels in the window after layout
    uint8_t state;          // IS_*
    char *help;
    FormButtonPart btn;
    FormEditPart edit;
    FormListPart list;
    FormNotePart note;
    char *text; // T
};

struct FormGroup {
    char kind;              // G, or C / R when replicated
    int16_t cx, cy, cw, ch; // cells relative to the form
    TkRect r;               // pixels after layout
    int border;
    int16_t current;   // index of the item that last held the focus, -1 none
    int16_t count;     // items in use (after replication: count x repeat)
    int16_t allocated; // items allocated
    FormItem *items;
    int16_t repeat, increment;
    char *help;
};

// A state of the focused field or note in its edit history: the text as
// bytes (a field's with its NUL, a note's lines each after its length), the
// caret and the selection's anchor (a field: byte offsets on line 0; a note:
// lines and columns), and a field's untouched flag.
struct FormEditState {
    char *bytes;
    int size;
    int caret_line, caret, anchor_line, anchor;
    int untouched;
};

enum { FORM_UNDO_STEPS = 32 }; // the changes of the focused field that can be undone

// The record of the field being typed into, and the edit history of the
// focused field or note.
struct FormEditRecord {
    char text[FORM_EDIT_BYTES + 1];
    LineEdit line; // a field's caret and selection over text
    int caret_x, caret_y;
    int untouched; // a field: its shown value is selected whole, nothing typed yet
    int overtype;  // notes: typing replaces the character under the caret
    char tmpl[FORM_TEMPLATE_MAX + 1];
    // The states before the last changes (undo), newest last, and those undone (redo).
    FormEditState undo[FORM_UNDO_STEPS], redo[FORM_UNDO_STEPS];
    int undo_count, redo_count;
    int undo_run; // the kind of the last change while a run of typing may still join it
};

struct Form {
    char kind; // I or R
    char *title;
    uint8_t flags; // FORM_*
    int16_t top, left, rows, columns;
    char *empty_text, *na_text;
    int16_t current_group;
    int16_t group_count;
    FormGroup *groups;
    FormEditRecord edit;
    FormCallback callback;
    FormEvent event;
    char *true_word, *false_word;
    char *help;
    int16_t row_height, col_width;
    int16_t grown; // rows added to the tallest list of a window made taller (formgrow)
    int16_t line_height, ascent, descent, leading; // of the form font
    intptr_t app_data;
    int16_t current_id;
    int index_id;
    // Runtime binding.
    TkWindow *window;
    TkCanvas *canvas; // where drawing goes: the window, or the page while printing
    TkFont font;
    int off_x, off_y; // added to every rectangle by the layout (printing)
    int busy;         // nesting depth of the runtime's calls into this form
    int dead;         // the window is gone; the form is released when busy drops to 0
    int close_asked;  // the window's destruction has been requested
    int opened;       // form_open returned the window: the callback hears FE_DESTROYED
};

// ---- Loading (formload) --------------------------------------------------------
// Loads the definition of index entry index_id. nullptr on failure, with
// form_status 1 (memory), 2 (invalid) or 0 (the lines ended before the header).
Form *form_load(int index_id);
// Releases the form and everything it owns (not its window or controls).
void form_free(Form *form);

// ---- Opening and form-level operations (formrun) -------------------------------
TkWindow *form_open(int index_id, FormCallback callback, intptr_t app_data);
intptr_t form_app_data(TkWindow *w); // nullptr: the current form
void form_set_app_data(TkWindow *w, intptr_t data);
int form_send(TkWindow *w, int code);
int form_modified(void);
void form_set_modified(int flag);
int form_index_id(void);
void form_report_status(const char *prefix);
int form_memory_check(void);
// The form of a window (nullptr when the window is not a form), the current form.
Form *form_of_window(TkWindow *w);
Form *form_current(void);
// The focused item's id (0 for none) of the current form.
int form_focus_id(void);

// Help: the runtime hands the topic of the focused item (or its group's, or
// the form's; nullptr when none has one) to this hook; the help viewer
// installs it.
typedef void (*FormHelpHook)(const char *topic);
void form_set_help_hook(FormHelpHook hook);
// Where Ctrl+C copies (tk_clipboard_keys), the menu command it gives when the
// focus is on no field or note (a report list's Edit > Copy); 0 for none.
void form_set_copy_command(int command);

// ---- Item operations (current form; 0 when no item has the id) -----------------
// Whether the current form has an item with the id.
int form_has_item(int id);
// B C R: the label; E: the field's text, taken as a value of the field's type;
// T: the text. L: appends text as one more entry, unselected (the cursor stays
// on its entry, or on the first selected one), and nullptr empties the list.
// 0 also when memory is short; an N item is an internal error (fatal).
int form_set_text(int id, const char *text);
// L: the list's entries become lines, every one unselected, the cursor on the
// first; the list takes lines over (and frees them when it cannot, returning
// 0: not a list, more than 32,767 lines, or memory short), so a long report
// is not copied line by line.
int form_set_lines(int id, StrList *lines);
int form_get_text(int id, char *buf, int size);   // B C E R T
int form_get_text(int id, StrList **out);         // L N: a new list owned by the caller
int form_set_value(int id);                       // R: choose this radio button
int form_set_value(int id, int32_t value);        // C on/off; E of type B, I, L (and D, F)
int form_set_value(int id, double value);         // E of type D, F (and B, I, L)
int form_set_value(int id, const char *text);     // E of type S
int form_set_value(int id, int index, int state); // L: select or deselect an entry
int form_set_value(int id, StrList *lines);       // N: the lines (consumed)
int form_get_value(int id, int16_t *out);         // C on; E of type B, I; R chosen id
int form_get_value(int id, int32_t *out);         // E of type L (and B, I)
int form_get_value(int id, double *out);          // E of any numeric type
int form_get_value(int id, float *out);           // E of type F (and others numeric)
int form_get_value(int id, char *buf, int size);  // E of type S
int form_get_value(int id, StrList **out);        // L selected entries; N lines
int form_set_na(int id);
// N: each line is kept within bytes where it is stored (a record's field); a
// line that grows past it passes its last words on to the following lines, and
// only a change that would push text past the last line is refused with a beep.
int form_set_byte_limit(int id, int bytes);
int form_clear(int id);
int form_show(int id, int flag);
int form_enable(int id, int flag);

// Word wrap (formnote): text cut into pieces of at most width characters at
// blanks (hard within a word longer than a piece), each appended to list
// after indent blanks (the first after indent + extra, when extra > 0).
// Blanks after a break are skipped. Returns 0 when an append failed.
int form_wrap(const char *text, StrList *list, int indent, int width, int extra);

// ---- Fonts, printing, printer setup (formfont) ---------------------------------
// Sets font's bold flag and size so that rows lines and columns characters of
// it fit in width x height pixels of canvas (the font stays selected there).
void form_fit_font(TkCanvas *canvas, TkFont *font, int width, int height, int rows, int columns);
// Supplies lines printed above the form; chars is the room per line.
typedef StrList *(*FormLineSupplier)(int chars);
void form_print(FormLineSupplier supplier);
// The printer setup to use (release with mem_free) and its size; nullptr when none.
void *printer_setup_get(int *size);
void printer_setup_dialog(void);

// Forgets program-wide state (Enter-advances mode, font choice); tests only.
void form_reset_for_tests(void);
// Makes f the current form, as a callback finds it (tests only).
void form_set_current_for_tests(Form *f);
