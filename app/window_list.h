// window_list: the Window menu's "Switch to Window" and "Close All Windows",
// over the toolkit's list of shown child windows, front to back.
#pragma once

#include "toolkit/toolkit.h"

enum {
    WL_TEXT_CANNOT_CREATE = 9080, // "Cannot create window list."
    WL_TEXT_CANNOT_GET = 9081,    // "Cannot get window list."
    WL_TEXT_NO_SELECTION = 9082,  // "Cannot get selection."
    WL_TEXT_NO_WINDOWS = 9083,    // "No windows to switch to."
};

// The titles of the shown child windows, front to back, without left_out
// (nullptr: none left out); each entry's data word is 0. nullptr after
// "Cannot create window list." or, with fewer than 2 titles, after
// "No windows to switch to.". The caller frees the list.
StrList *window_list_build(TkWindow *left_out);

// Menu command 1281: brings the Switch to Window window forward, or opens it
// when there are at least two windows to switch between.
void switch_window_open(void);

// Opens the Switch to Window form (definition 1022); nullptr when it was not
// opened.
TkWindow *switch_window_form_open(void);

// The Switch to Window window's choice: the front-most window whose title is
// byte for byte title comes to the front and the pending events run. A null
// title shows "Cannot get selection.". Returns 1 when a window was found.
int switch_window_to(const char *title);

// Menu command 1282: asks the active window to close, again and again, while
// each request closes at least one window.
void close_all_windows(void);
