// window_model: the rules of child windows that are the same on every
// platform, kept once for all ports.
//
// It keeps the front-to-back list of child windows and which one is active
// (activation events follow every change of order or visibility), closing
// (the destroyed event first, then the window leaves the list; allowed from
// inside the window's own handler, and a second close from inside the
// destroyed event does nothing; the memory waits until no handler runs), the
// queue of posted events with one merged redraw rectangle per window, and the
// cap on the events one tk_process_pending delivers. It defines the toolkit's
// window and event operations (tk_window_show, tk_window_close,
// tk_invalidate, tk_process_pending, ...).
//
// A port keeps what its platform does: it allocates its windows with their
// canvas and controls (tk_window_create, tk_window_place,
// tk_window_client_rect), feeds input in as events, and draws. It tells the
// model what it does to a window through the operations it installs with
// wm_start.
#pragma once

#include "toolkit/toolkit.h"

#include <string>
#include <vector>

// The part of a window the model keeps. Each port's TkWindow derives from it.
struct WmWindow {
    int is_main = 0;
    int visible = 0;
    int dead = 0;    // closed; freed once no handler runs
    int closing = 0; // its destroyed event is being delivered
    int kind = TK_WINDOW_PLAIN;
    std::string title;
    TkHandler handler = nullptr;
    void *data = nullptr;
};

// What the model asks of the port. Every operation but part may be nullptr.
struct WmPortOps {
    // The model's part of one of the port's windows.
    WmWindow *(*part)(TkWindow *w);
    // The window was shown (show 1) or hidden (0); the caret goes with hiding.
    void (*shown)(TkWindow *w, int show);
    // Before a redraw: erase r to the window's background, leaving the
    // canvas state as the program set it.
    void (*erase)(TkWindow *w, const TkRect *r);
    // The window just became active (1) or stopped being it (0).
    void (*activated)(TkWindow *w, int active);
    // The order of the windows or the active one may have changed.
    void (*restack)(void);
    // The window left the list: release its controls and platform parts.
    void (*closed)(TkWindow *w);
    // Frees a closed window, once no handler runs any more.
    void (*release)(TkWindow *w);
    void (*titled)(TkWindow *w);
    // An event was queued: the port arranges for tk_process_pending to run.
    void (*queued)(void);
    // tk_end_program was called.
    void (*ended)(void);
    // Something shown changed (the terminal repaints).
    void (*changed)(void);
};

// Starts afresh with the port's operations and its main window, whose
// handler is app_main_event (both must live as long as the model uses them).
// From then on a fatal stop shows its text in the port's tk_fatal_box
// (fatal_set_show).
void wm_start(const WmPortOps *ops, TkWindow *main);
// Ends every child window and forgets all state. With notify the windows
// close the regular way (each gets its destroyed event; no activation events
// are sent); without, they are freed with no event at all (a test's windows
// whose handler data is gone).
void wm_reset(int notify);
// Adds a new child window, hidden, behind the others.
void wm_add(TkWindow *w, const char *title, TkHandler handler, void *data);

// A handler level: while one is open (handlers running, a modal box up)
// closed windows are kept; leaving the outermost frees them.
void wm_enter(void);
void wm_leave(void);
int wm_depth(void);
struct WmLevel {
    WmLevel() { wm_enter(); }
    ~WmLevel() { wm_leave(); }
    WmLevel(const WmLevel &) = delete;
    WmLevel &operator=(const WmLevel &) = delete;
};

// The child windows, front first, shown and hidden (none closed).
const std::vector<TkWindow *> &wm_windows(void);
// A child window still in the list.
int wm_valid_child(TkWindow *w);
// True once tk_end_program was called.
int wm_ended(void);
