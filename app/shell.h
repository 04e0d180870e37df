// shell: start-up, the main window's event handler, command dispatch, Quit
// and shutdown, the menu enable state and the single-instance windows.
//
// The toolkit calls app_startup, app_main_event and app_shutdown (declared in
// toolkit/toolkit.h). Everything the shell opens or calls in other modules goes
// through a ShellParts table, filled by default with the entry points of
// app/shell_parts.h; tests put their own in to watch the sequence.
#pragma once

#include "toolkit/toolkit.h"

enum {
    CMD_OPEN = 257,
    CMD_CLOSE = 258,
    CMD_SAVE = 259,
    CMD_PRINTER_SETUP = 261,
    CMD_PRINT = 262,
    CMD_QUIT = 264,
    CMD_COPY = 513,
    CMD_SAVINGS = 769,
    CMD_ANNUITY = 770,
    CMD_RISK = 1025,
    CMD_FUND_SELECTION = 1026,
    CMD_FAMILY_SELECTION = 1027,
    CMD_SWITCH_WINDOW = 1281,
    CMD_CLOSE_ALL = 1282,
    CMD_HELP = 1283,
    CMD_NEWSLETTER = 1284,
    CMD_ARTICLES = 1285,
    CMD_ABOUT = 1287,
    CMD_FIELD_HELP = 5376, // F1: help for the focused field
    CMD_ENTER_MODE = 5377, // F2: whether Enter moves to the next field
};

// The single-instance windows, one handle each (nullptr when closed).
enum {
    SW_FUND_SELECTION,
    SW_FAMILY_SELECTION,
    SW_RISK,
    SW_ABOUT,
    SW_SWITCH,
    SW_COUNT,
};
TkWindow *shell_single(int which);
// Set by the opener's module when its window changes (the risk analysis
// moving from page to page); nullptr when it closes.
void shell_set_single(int which, TkWindow *w);
// Forgets w wherever it is held as a single-instance window.
void shell_forget(TkWindow *w);
// Whether w is one of the shown child windows (a handle that may be stale is
// checked against the window list, never used).
int shell_window_shown(TkWindow *w);

// The current menu command: 1025 at start-up, restored and saved with the settings.
int shell_current_menu(void);
void shell_set_current_menu(int command);

// Applies the default menu state: Open, Printer Setup and Switch to Window
// on; Close, Save, Print and Copy off. Child windows call it when they are
// deactivated or closed.
void shell_default_menu(void);
// The menu state of a child window on activation (active 1: Close on, Save,
// Print and Copy as given) or deactivation (active 0: the default state).
void shell_window_menu(int active, int save, int print, int copy);

// Runs one menu command: 1 when handled here, 0 when the event (maybe turned
// into a close request) goes on to the active child window.
int shell_dispatch(TkEvent *e);
// Asks each child window to close, front to back; when none is left, the
// shutdown routine runs and the program ends. A window that refuses stops it.
void shell_quit(void);

struct ShellParts {
    int (*db_open)(void);
    void (*db_close)(void);
    void (*settings_restore)(void);
    void (*settings_save)(void);
    TkWindow *(*about_open)(void);
    TkWindow *(*risk_analysis_open)(void);
    TkWindow *(*fund_selection_open)(void);
    TkWindow *(*family_selection_open)(void);
    TkWindow *(*switch_window_form_open)(void);
    void (*proj_open)(void);
    void (*proj_new_savings)(void);
    void (*proj_new_annuity)(void);
    void (*text_viewer_open)(const char *file_name);
    void (*help_topics_open)(void);
    void (*printer_setup_dialog)(void);
};
ShellParts shell_default_parts(void);
const ShellParts *shell_parts(void);
void shell_set_parts(const ShellParts *parts); // nullptr: the defaults again
// Forgets all shell state (the single windows, the current menu command).
void shell_reset(void);
