// window_model: z-order, activation, closing, the event queue and redraw
// merging, once for every port (see toolkit/window_model.h).
#include "toolkit/window_model.h"

#include "support/messages.h"
#include "support/strlist.h"

#include <algorithm>
#include <cstring>
#include <deque>

namespace {

// Keeps child windows in one front-first vector and reaches their handlers through the port's
// operations. Showing, raising or closing a window edits that vector, then update_active compares
// its first visible window with the recorded active one and sends activation events. Posted events
// and redraws queue until tk_process_pending runs; tk_send_event calls the handler at once. Closed
// windows wait in a graveyard until the handler depth is zero, so a handler can close its own
// window and still return. wm_start must come first, because part() calls through the installed
// operations.
struct Queued {
    TkWindow *window;
    TkEvent event;
};

struct Model {
    WmPortOps ops{};
    TkWindow *main = nullptr;
    std::vector<TkWindow *> z; // child windows, front first (shown or hidden)
    std::vector<TkWindow *> graveyard;
    std::deque<Queued> queue;
    int depth = 0; // handler levels open
    TkWindow *active = nullptr;
    int ended = 0;
    int tearing_down = 0; // wm_reset closes the windows: no activations
    Model() = default;
    // The destructor below suppresses the implicit move, which M = Model() in wm_reset needs.
    // Assignment replaces the vectors without releasing their windows, so wm_reset empties them
    // first.
    Model &operator=(Model &&) = default;
    // Windows still open when the program ends go with the model.
    ~Model() {
        if (!ops.release) return;
        for (TkWindow *w : z)
            ops.release(w);
        for (TkWindow *w : graveyard)
            ops.release(w);
    }
};

Model M;

WmWindow *part(TkWindow *w) {
    return M.ops.part(w);
}

// Frees closed windows once no handler runs any more.
void collect(void) {
    if (M.depth > 0) return;
    // Swapping into a local list first means that a release which leads back here finds the
    // graveyard empty and frees nothing twice.
    std::vector<TkWindow *> dead;
    dead.swap(M.graveyard);
    for (TkWindow *w : dead)
        if (M.ops.release) M.ops.release(w);
}

void changed(void) {
    if (M.ops.changed) M.ops.changed();
}

void show_in_fatal_box(const char *text) {
    // Passed through "%s" so that a percent sign in the message is not read as a format.
    tk_fatal_box("%s", text);
}

TkWindow *front_visible(void) {
    for (TkWindow *w : M.z)
        if (part(w)->visible && !part(w)->dead) return w;
    return nullptr;
}

int deliver(TkWindow *w, TkEvent *e) {
    if (!w || !e) return 0;
    WmWindow *p = part(w);
    if (p->dead || !p->handler) return 0;
    // Keeps w allocated until its handler has returned, even when the handler closes w.
    WmLevel level;
    e->window = w;
    return p->handler(w, e);
}

// Sends the activation changes after the order or the visibility changed. A
// handler that changes them again starts another round; 16 rounds at most.
void update_active(void) {
    if (M.tearing_down) return;
    // Holds closed windows in memory, since part(old) and part(now) are read again after their
    // handlers ran.
    WmLevel level;
    for (int round = 0; round < 16; round++) {
        TkWindow *now = front_visible();
        if (now == M.active) break;
        TkWindow *old = M.active;
        // Recorded before any event goes out, so a nested call from a handler compares against the
        // new state.
        M.active = now;
        if (old && !part(old)->dead) {
            TkEvent e = tk_event(TK_EV_ACTIVATE, old);
            e.active = 0;
            deliver(old, &e);
            if (M.ops.activated && !part(old)->dead) M.ops.activated(old, 0);
        }
        // If the old window's handler raised a third window, the nested call has already activated
        // that one; now is then stale and gets no event.
        if (now && M.active == now) {
            TkEvent e = tk_event(TK_EV_ACTIVATE, now);
            e.active = 1;
            deliver(now, &e);
            if (M.ops.activated && !part(now)->dead) M.ops.activated(now, 1);
        }
    }
    if (M.ops.restack) M.ops.restack();
}

void to_front(TkWindow *w) {
    auto it = std::find(M.z.begin(), M.z.end(), w);
    if (it == M.z.end()) return;
    M.z.erase(it);
    M.z.insert(M.z.begin(), w);
}

void queue_event(TkWindow *w, const TkEvent &e) {
    M.queue.push_back(Queued{w, e});
    if (M.ops.queued) M.ops.queued();
}

} // namespace

// ---- The model's own calls ---------------------------------------------------------

void wm_start(const WmPortOps *ops, TkWindow *main) {
    // Runs while the previous operations are still installed, so earlier windows are released by
    // the port that made them.
    wm_reset(0);
    // From here on a fatal stop shows the port's fatal box.
    fatal_set_show(show_in_fatal_box);
    M.ops = *ops;
    M.main = main;
    if (main) {
        WmWindow *p = part(main);
        p->is_main = 1;
        p->visible = 1;
        p->title = TK_PROGRAM_NAME;
        p->handler = app_main_event;
    }
}

void wm_reset(int notify) {
    M.queue.clear();
    if (M.ops.part && notify) {
        // Every window gets its destroyed event, so what its handler owns is
        // released as when the program closes it.
        M.tearing_down = 1;
        for (int n = 0; n < 100000 && !M.z.empty(); n++)
            tk_window_close(M.z.front());
    }
    M.depth = 0;
    collect();
    // What is left (every window when not notified) goes without a word.
    for (TkWindow *w : M.z)
        if (M.ops.release) M.ops.release(w);
    M.z.clear();
    M.ops.release = nullptr; // nothing is left to free
    M = Model();
}

void wm_add(TkWindow *w, const char *title, TkHandler handler, void *data) {
    WmWindow *p = part(w);
    p->title = title ? title : "";
    p->handler = handler;
    p->data = data;
    M.z.push_back(w); // hidden windows wait behind the others
}

void wm_enter(void) {
    M.depth++;
}
void wm_leave(void) {
    M.depth--;
    collect();
}
int wm_depth(void) {
    return M.depth;
}

const std::vector<TkWindow *> &wm_windows(void) {
    return M.z;
}

int wm_valid_child(TkWindow *w) {
    // Reads w through part() before searching the list, so w must be null or not yet freed.
    // wm_start keeps the main window out of the list, so it does not count as a child.
    return w && !part(w)->dead && std::find(M.z.begin(), M.z.end(), w) != M.z.end();
}

int wm_ended(void) {
    return M.ended;
}

// ---- Windows -----------------------------------------------------------------------

TkWindow *tk_main_window(void) {
    return M.main;
}

void tk_window_set_handler(TkWindow *w, TkHandler handler, void *data) {
    if (!w || part(w)->dead || part(w)->is_main) return;
    part(w)->handler = handler;
    part(w)->data = data;
}

void *tk_window_data(TkWindow *w) {
    return w && !part(w)->dead ? part(w)->data : nullptr;
}

void tk_window_set_kind(TkWindow *w, int kind) {
    if (w && !part(w)->dead && !part(w)->is_main) part(w)->kind = kind;
}

int tk_window_kind(TkWindow *w) {
    return w && !part(w)->dead ? part(w)->kind : TK_WINDOW_PLAIN;
}

void tk_window_show(TkWindow *w, int show) {
    if (!wm_valid_child(w)) return;
    WmLevel level;
    WmWindow *p = part(w);
    int was = p->visible;
    p->visible = show != 0;
    if (show) to_front(w);
    if (M.ops.shown) M.ops.shown(w, show != 0);
    // Only the change from hidden to shown needs a full redraw; showing a visible window just
    // raises it.
    if (show && !was) tk_invalidate(w, nullptr);
    update_active();
    changed();
}

int tk_window_visible(TkWindow *w) {
    return w && !part(w)->dead && part(w)->visible;
}

void tk_window_front(TkWindow *w) {
    if (!wm_valid_child(w) || !part(w)->visible) return;
    WmLevel level;
    to_front(w);
    update_active();
    changed();
}

void tk_window_close(TkWindow *w) {
    // A second close from inside the destroyed event does nothing.
    if (!wm_valid_child(w) || part(w)->closing) return;
    WmLevel level;
    part(w)->closing = 1;
    TkEvent e = tk_event(TK_EV_DESTROYED, w);
    deliver(w, &e);
    // Set after the destroyed event, because deliver refuses dead windows.
    part(w)->dead = 1;
    // Searched for again here, as the handler may have reordered the list.
    M.z.erase(std::find(M.z.begin(), M.z.end(), w));
    // Queued events hold plain window pointers, so they must go before the window can be freed.
    M.queue.erase(std::remove_if(M.queue.begin(), M.queue.end(),
                                 [w](const Queued &q) { return q.window == w; }),
                  M.queue.end());
    if (M.ops.closed) M.ops.closed(w);
    M.graveyard.push_back(w);
    // Keeps M.active from pointing at freed memory, also during wm_reset, when update_active
    // returns early. The closed window gets no deactivation event.
    if (M.active == w) M.active = nullptr;
    update_active();
    changed();
}

void tk_window_set_title(TkWindow *w, const char *title) {
    if (!w || part(w)->dead) return;
    part(w)->title = title ? title : "";
    if (M.ops.titled) M.ops.titled(w);
    changed();
}

int tk_window_title(TkWindow *w, char *buf, int size) {
    if (!buf || size <= 0) return 0;
    const std::string empty;
    const std::string &t = w && !part(w)->dead ? part(w)->title : empty;
    // Leaves room for the terminator: with size 5, "Report" is cut to "Repo" and 4 is returned,
    // not the full length.
    int n = (int)std::min(t.size(), (size_t)size - 1);
    memcpy(buf, t.data(), (size_t)n);
    buf[n] = 0;
    return n;
}

TkWindow *tk_active_window(void) {
    return M.active && !part(M.active)->dead ? M.active : nullptr;
}

// The caller frees the list with sl_free. If an append fails, the partial list is dropped and null
// returned, so a list is never silently short.
StrList *tk_window_list(void) {
    StrList *l = sl_create();
    if (!l) return nullptr;
    for (TkWindow *w : M.z)
        if (part(w)->visible && !part(w)->dead &&
            !sl_append(l, part(w)->title.c_str(), (intptr_t)w)) {
            sl_free(l);
            return nullptr;
        }
    return l;
}

// ---- Events ------------------------------------------------------------------------

int tk_send_event(TkWindow *w, TkEvent *e) {
    return deliver(w, e);
}

void tk_post_event(TkWindow *w, const TkEvent *e) {
    if (!w || !e || part(w)->dead) return;
    queue_event(w, *e);
}

void tk_invalidate(TkWindow *w, const TkRect *r) {
    if (!w || part(w)->dead) return;
    TkRect all;
    tk_window_client_rect(w, &all);
    TkRect a = r ? *r : all;
    for (Queued &q : M.queue)
        if (q.window == w && q.event.kind == TK_EV_REDRAW) {
            // Grows the waiting rectangle to cover both: 0,0,10,10 and 20,5,30,15 give 0,0,30,15.
            // The event keeps its place in the queue.
            TkRect &b = q.event.rect;
            b = TkRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                       std::max(a.bottom, b.bottom)};
            return;
        }
    TkEvent e = tk_event(TK_EV_REDRAW, w);
    e.rect = a;
    queue_event(w, e);
}

void tk_process_pending(void) {
    WmLevel level;
    // A handler that keeps asking for redraws of itself cannot hang the program.
    for (int n = 0; n < 100000 && !M.queue.empty(); n++) {
        Queued q = M.queue.front();
        // Copied and removed before delivery, because the handler may add or erase queue entries.
        // A redraw it asks for then becomes a new event instead of merging into this one.
        M.queue.pop_front();
        TkWindow *w = q.window;
        WmWindow *p = part(w);
        if (p->dead) continue;
        if (q.event.kind == TK_EV_REDRAW) {
            // Dropping this loses nothing for a child window, since tk_window_show invalidates it
            // all when it reappears.
            if (!p->visible) continue;
            if (M.ops.erase) M.ops.erase(w, &q.event.rect);
        }
        deliver(w, &q.event);
    }
    changed();
}

// Sets a flag and tells the port; windows and queued events stay as they are. wm_reset clears the
// flag again.
void tk_end_program(void) {
    M.ended = 1;
    if (M.ops.ended) M.ops.ended();
}
