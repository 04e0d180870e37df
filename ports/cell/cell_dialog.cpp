// cell_dialog: message boxes, the question box, resource dialogs, file name
// dialogs and the clipboard of the character-cell ports. The port's hooks show
// them (terminal) or answer them (headless); this file keeps their state.
#include "ports/cell/cell.h"

#include <cstdio>
#include <cstring>

// The format is expanded here, so the hook receives finished text, cut to 1023 bytes when longer.
// Without a box hook the message is dropped.
void cell_box(const char *kind, const char *format, va_list ap) {
    char text[1024];
    vsnprintf(text, sizeof text, format, ap);
    const CellHooks *h = cell_hooks();
    if (h->box) h->box(kind, text);
}

// Answers are the button numbers 1 to 3. A missing hook or a number outside that range counts as
// 3, so callers need to handle no other value.
int tk_ask_box(const char *text, const char *b1, const char *b2, const char *b3) {
    const CellHooks *h = cell_hooks();
    int r = h->ask ? h->ask(text, b1, b2, b3) : 3;
    return r >= 1 && r <= 3 ? r : 3;
}

// Gives the first match when an id occurs twice, and -1 when it is absent, which callers must test
// before indexing checks or enabled.
static int item_index(const TkDialog *d, int id) {
    for (size_t i = 0; i < d->items.size(); i++)
        if (d->items[i].id == id) return (int)i;
    return -1;
}

// Returns -1 when the resource does not load or there is no proc, otherwise the result given to
// tk_dialog_end. The TkDialog lives in this stack frame, so neither the hook nor the proc may keep
// its pointer after the call.
int tk_dialog_run(int resource, TkDialogProc proc, void *data) {
    char title[MENU_TEXT_MAX];
    DialogItem items[40];
    int n = dialog_resource_load(resource, title, items, 40);
    if (n < 0 || !proc) return -1;
    TkDialog d;
    d.resource = resource;
    d.title = title;
    d.items.assign(items, items + n);
    d.checks.assign(n, 0);
    d.enabled.assign(n, 1);
    d.ended = 0, d.result = 0;
    d.focus = -1;
    d.proc = proc, d.data = data;
    // The proc runs once checks and enabled have their size but before the focus is chosen, so its
    // marks and disabled items decide where the focus starts. It may also end the dialog here, and
    // then the hook is not called.
    proc(&d, TK_DLG_INIT, 0, data);
    // The focus starts on the marked radio button, else on the first item
    // that can be pressed.
    for (int i = 0; i < n && d.focus < 0; i++)
        if (d.items[i].kind == DLG_RADIO && d.checks[i] && d.enabled[i]) d.focus = i;
    for (int i = 0; i < n && d.focus < 0; i++)
        if (d.items[i].kind != DLG_TEXT && d.enabled[i]) d.focus = i;
    const CellHooks *h = cell_hooks();
    if (!d.ended && h->dialog) h->dialog(&d);
    // A dialog left open by its port is cancelled like its close box.
    if (!d.ended) cell_dialog_press(&d, 2);
    // The press above only sends a command, which the proc may ignore, and a disabled item 2 stops
    // it altogether. Ending with 2 here makes sure a result is set.
    if (!d.ended) tk_dialog_end(&d, 2);
    return d.result;
}

// The first result stands; later calls change nothing.
void tk_dialog_end(TkDialog *d, int result) {
    if (d->ended) return;
    d->ended = 1;
    d->result = result;
}

void tk_dialog_set_check(TkDialog *d, int id, int on) {
    int i = item_index(d, id);
    if (i < 0) return;
    // All radio buttons of a dialog form one group, so marking one first clears the rest.
    // Unmarking one leaves the others as they are.
    if (on && d->items[i].kind == DLG_RADIO)
        for (size_t k = 0; k < d->items.size(); k++)
            if (d->items[k].kind == DLG_RADIO) d->checks[k] = 0;
    d->checks[i] = on != 0;
}

int tk_dialog_check(TkDialog *d, int id) {
    int i = item_index(d, id);
    return i >= 0 ? d->checks[i] : 0;
}

void tk_dialog_enable(TkDialog *d, int id, int enable) {
    int i = item_index(d, id);
    if (i >= 0) d->enabled[i] = enable != 0;
}

// A press only notifies the proc; marks change and the dialog ends when the proc calls
// tk_dialog_set_check or tk_dialog_end. Disabled items and plain text swallow the press.
void cell_dialog_press(TkDialog *d, int id) {
    if (d->ended) return;
    int i = item_index(d, id);
    if (i >= 0 && (!d->enabled[i] || d->items[i].kind == DLG_TEXT)) return;
    if (i < 0 && id != 2) return; // only the close box has no item
    d->proc(d, TK_DLG_COMMAND, id, d->data);
}

// The title comes first, then the items in order, while the buttons are gathered into one last
// line wherever they stand in the list. Without show_focus the two-cell mark column is left out.
std::vector<std::string> cell_dialog_lines(const TkDialog *d, bool show_focus) {
    std::vector<std::string> out;
    out.push_back(d->title);
    std::string buttons;
    for (size_t i = 0; i < d->items.size(); i++) {
        const DialogItem &it = d->items[i];
        std::string off = d->enabled[i] ? "" : " (disabled)";
        bool focused = show_focus && d->focus == (int)i;
        std::string mark = !show_focus ? "" : focused ? "> " : "  ";
        switch (it.kind) {
        case DLG_TEXT:
            out.push_back(mark + it.text);
            break;
        case DLG_RADIO:
            out.push_back(mark + (d->checks[i] ? "(*) " : "( ) ") + it.text + off);
            break;
        case DLG_CHECK:
            out.push_back(mark + (d->checks[i] ? "[X] " : "[ ] ") + it.text + off);
            break;
        case DLG_BUTTON:
            if (!buttons.empty()) buttons += " ";
            // With the focus on the second of two buttons the line reads "< OK > <[Cancel]>".
            buttons += std::string(focused ? "<[" : "< ") + it.text + (focused ? "]>" : " >") + off;
            break;
        }
    }
    if (!buttons.empty()) out.push_back(buttons);
    return out;
}

static int pressable(const TkDialog *d, int i) {
    return d->items[i].kind != DLG_TEXT && d->enabled[i];
}

// Returns 1 for a key the dialog handles, even if nothing changed, and 0 for one the caller may
// use otherwise.
int cell_dialog_key(TkDialog *d, int key) {
    int n = (int)d->items.size();
    switch (key) {
    case TK_KEY_TAB:
    case TK_KEY_DOWN:
    case TK_KEY_RIGHT:
    case TK_KEY_BACK_TAB:
    case TK_KEY_UP:
    case TK_KEY_LEFT: {
        int step = key == TK_KEY_TAB || key == TK_KEY_DOWN || key == TK_KEY_RIGHT ? 1 : -1;
        for (int k = 1; k <= n; k++) {
            // The double modulo keeps the index in range when going backwards: with 4 items and
            // the focus on 0, step -1 gives -1, then 3. At k == n the search is back at the start,
            // so a lone pressable item keeps the focus.
            int i = ((d->focus + step * k) % n + n) % n;
            if (pressable(d, i)) {
                d->focus = i;
                break;
            }
        }
        return 1;
    }
    case TK_KEY_SPACE:
        if (d->focus >= 0 && d->focus < n) cell_dialog_press(d, d->items[d->focus].id);
        return 1;
    case TK_KEY_ENTER:
        // Enter presses the focused button; from a radio button or check box it goes to the first
        // button in the list instead.
        if (d->focus >= 0 && d->focus < n && d->items[d->focus].kind == DLG_BUTTON) {
            cell_dialog_press(d, d->items[d->focus].id);
            return 1;
        }
        for (int i = 0; i < n; i++)
            if (d->items[i].kind == DLG_BUTTON) {
                cell_dialog_press(d, d->items[i].id);
                break;
            }
        return 1;
    case TK_KEY_ESCAPE:
        cell_dialog_press(d, 2);
        return 1;
    default:
        return 0;
    }
}

int tk_file_open_dialog(const char *title, const char *type, char *name, int size) {
    const CellHooks *h = cell_hooks();
    if (size <= 0) return 0;
    // The name is emptied before the hook runs, so it is a valid string even when there is no
    // hook. This needs at least one byte, hence the size test.
    name[0] = 0;
    return h->file ? h->file(1, title, type, "", name, size) : 0;
}

int tk_file_save_dialog(const char *prompt, const char *type, const char *suggested, char *name,
                        int size) {
    const CellHooks *h = cell_hooks();
    if (size <= 0) return 0;
    name[0] = 0;
    return h->file ? h->file(0, prompt, type, suggested ? suggested : "", name, size) : 0;
}

// A character-mode file has no type beyond its name.
void tk_file_set_type(const char *path, const char *type, const char *creator) {}

int cell_clipboard_put_text(const char *text) {
    const CellHooks *h = cell_hooks();
    return h->clipboard_text && text ? h->clipboard_text(text) : 0;
}

// A null rectangle copies the whole canvas. Rows outside the window are clipped, and the result is
// 0 without a hook or a live window.
int cell_clipboard_put_picture(TkWindow *w, const TkRect *r) {
    const CellHooks *h = cell_hooks();
    if (!h->clipboard_picture || !w || w->dead) return 0;
    std::vector<std::string> all = cell_render_window(w, nullptr), area;
    int c0, c1, r0, r1;
    TkRect whole{0, 0, w->canvas.cols * CELL_W, w->canvas.rows * CELL_H};
    cell_cover(r ? r : &whole, &c0, &c1, &r0, &r1);
    for (int row = r0 < 0 ? 0 : r0; row <= r1 && row < (int)all.size(); row++) {
        // Cut the row's cells c0..c1 out of its UTF-8 text.
        const std::string &s = all[row];
        std::string cut;
        int cell = 0;
        for (size_t i = 0; i < s.size();) {
            // The lead byte tells how many bytes the character has, and each character is one
            // cell. From "a│b" with c0 = 1 and c1 = 2, the one-byte "a" is skipped, then the
            // three-byte "│" and "b" are kept.
            size_t len = 1;
            unsigned char b = (unsigned char)s[i];
            if (b >= 0xF0)
                len = 4;
            else if (b >= 0xE0)
                len = 3;
            else if (b >= 0xC0)
                len = 2;
            if (cell >= c0 && cell <= c1) cut += s.substr(i, len);
            i += len;
            cell++;
        }
        area.push_back(cut);
    }
    return h->clipboard_picture(area);
}
