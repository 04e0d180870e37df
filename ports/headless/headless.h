// headless: the test port. Tests start the program's shell in-process, feed
// it keys, menu commands and clicks, read a window's screen back as text
// lines, answer message boxes, dialogs and file choices, and look at what went
// to the clipboard and the printer. With PVN_SHOWN_LOG set, every box,
// question and file dialog is also appended to that file, as hl_boxes,
// hl_asks and hl_file_requests write it, one line each.
#pragma once

#include "toolkit/toolkit.h"

#include <cstdarg>
#include <string>
#include <vector>

// A fresh 80 × 25 screen (menu bar on row 0, client area rows 1-24, that is
// 640 × 384 pixels) with every log and queued answer cleared. Tests call it
// first. Returns 0 when the menu or accelerator resources are malformed.
int hl_reset(void);
// The process entry without the single-instance guard: app_startup(). Returns
// its result; when it is 0 the program counts as ended.
int hl_start(void);
// The program has asked to end (tk_end_program), or start-up failed.
int hl_ended(void);
// The user closes the main window: a quit query; with consent the shutdown
// routine runs and the program ends. Returns the consent.
int hl_close_main(void);

// ---- Input (each runs the pending events afterwards, as the event loop would) --
// A key with modifiers; accelerators first. Returns 1 when something took it.
int hl_key(int key, int shift = 0, int control = 0, int alt = 0);
// Types each character of text (UTF-8) as a key: ASCII as its code, others
// as TK_KEY_CHAR with the character.
void hl_type(const char *text);
// Text pasted into a terminal (bracketed paste): typed as hl_type does, with
// each line break (CR, LF or the pair) as the pasted break TK_KEY_CHAR '\n',
// a tab as a blank, other control characters left out;
// the first character refused (a beep) ends it, as in the terminal port.
void hl_paste(const char *text);
// Chooses a menu command; 0 when it is not in the menu or disabled.
int hl_menu(int command);
// A click (or double click) on the centre of cell (col, row) of a window's client area.
void hl_click(TkWindow *w, int col, int row, bool double_click = false);
// Moves a scroll bar's thumb to pos (TK_EV_CONTROL with TK_SCROLL_THUMB, or the
// action given).
void hl_scroll_thumb(TkWindow *w, int id, int pos, int action = TK_SCROLL_THUMB);
// The close box of a child window.
void hl_close_box(TkWindow *w);
void hl_pending(void);

// ---- Reading the screen ----------------------------------------------------------
// A window's client area as text lines (controls shown over it), after the
// pending events; with attrs, one attribute character per cell (see
// cell_render_window: ' ' plain, '=' edit strip, '#' dark background, '-' disabled).
std::vector<std::string> hl_screen(TkWindow *w, std::vector<std::string> *attrs = nullptr);
// The screen lines joined with '\n', trailing blanks of each line removed.
std::string hl_text(TkWindow *w);
std::vector<std::string> hl_full_screen(void);
// The shown child window with this title nearest the front, or nullptr.
TkWindow *hl_find_window(const char *title);
// Titles of the shown child windows, front to back.
std::vector<std::string> hl_window_titles(void);
int hl_caret(TkWindow *w, int *col, int *row); // 1 when the caret is shown

// ---- Message boxes, questions, dialogs, files --------------------------------
// Every message box so far, as "error: TEXT", "note: TEXT", "warning: TEXT", "fatal: TEXT".
const std::vector<std::string> &hl_boxes(void);
void hl_clear_boxes(void);
// Records a message box (the port's tk_*_box functions; works before hl_reset).
void hl_record_box(const char *kind, const char *format, va_list ap)
    __attribute__((format(printf, 2, 0)));
// Answers for the next question boxes (1, 2 or 3), used in order; without
// one the box is answered with its third button.
void hl_answer_ask(int button);
// Every question so far, as "TEXT [B1|B2|B3]".
const std::vector<std::string> &hl_asks(void);
// Presses for the next resource dialog, in order; without them (or when the
// dialog is still open after them) the dialog gets its close box (id 2).
void hl_answer_dialog(const std::vector<int> &presses);
// Each dialog run so far: its lines (cell_dialog_lines) as it opened, then
// "--", then its lines as it closed, then "result N".
const std::vector<std::vector<std::string>> &hl_dialogs(void);
// Answers for the next file dialogs; "" cancels. Without one a dialog is cancelled.
void hl_answer_file(const std::string &name);
// Every file dialog so far: "open: TITLE (TYPE)" or "save: PROMPT (TYPE) [SUGGESTED]".
const std::vector<std::string> &hl_file_requests(void);
// The answer of the printer setup dialog: 1 reports a change, after copying
// destination into the block when given.
void hl_answer_print_setup(int changed, const char *destination = nullptr);

// ---- Clipboard, printer, the rest ----------------------------------------------
const std::string &hl_clipboard_text(void);                 // the last text put there
const std::vector<std::string> &hl_clipboard_picture(void); // the last picture, as lines
// Makes the clipboard refuse the next puts (1) or accept them again (0).
void hl_clipboard_fail(int fail);
// What the clipboard holds for the next paste (puts replace it too).
void hl_clipboard_set_text(const std::string &text);
// Ctrl+C, X, V, A, Z as the windowed build's editing keys (1) or as button
// keys, as in the terminal build (0, the default after hl_reset).
void hl_clipboard_keys(int on);
int hl_clipboard_keys_on(void);
struct HlPage {
    std::string job;
    std::vector<std::string> lines;
};
const std::vector<HlPage> &hl_printed_pages(void);
// The next print job fails to start with status, or (page > 0) fails with
// status when its page-th page ends. TK_PRINT_OK clears it.
void hl_print_fail(int status, int page = 0);
int hl_beeps(void);
int hl_wait_cursors(void);
