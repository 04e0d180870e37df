// Fuzz target: the form runtime driven by arbitrary keys, clicks and item
// operations on forms of the program, through the headless port.
//
// The first byte picks the form and whether Ctrl+C, X, V, A, Z and Y are the
// windowed build's editing keys. Each byte pair after it is one action: the
// first byte picks the kind (typed character, named key with Shift and Ctrl,
// control key, click, double click, scroll thumb, command, close), the second
// its argument. No action may crash, hang or trip a sanitizer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "forms/form.h"
#include "ports/headless/headless.h"
#include "support/findfile.h"

namespace {

const int forms[] = {1000, 1004, 1016, 1022, 10150};
const int keys[] = {TK_KEY_TAB,       TK_KEY_BACK_TAB,   TK_KEY_ENTER,     TK_KEY_ESCAPE,
                    TK_KEY_SPACE,     TK_KEY_DELETE,     TK_KEY_BACKSPACE, TK_KEY_UP,
                    TK_KEY_DOWN,      TK_KEY_LEFT,       TK_KEY_RIGHT,     TK_KEY_PAGE_UP,
                    TK_KEY_PAGE_DOWN, TK_KEY_LINE_START, TK_KEY_LINE_END,  TK_KEY_FIRST,
                    TK_KEY_LAST,      TK_KEY_CLEAR,      TK_KEY_INSERT};
const int key_count = (int)(sizeof keys / sizeof keys[0]);

int fill(int event, FormEvent *) {
    if (event == FE_CREATE) {
        for (int i = 0; i < 12; i++) {
            form_set_text(100, "Growth and Income Fund");
            form_set_text(400, "Family");
        }
        StrList *l = sl_create();
        sl_append(l, "a note line", 0);
        form_set_value(200, l);
    }
    return event != FORM_ID_CANCEL;
}

void close_all(void) {
    StrList *l = tk_window_list();
    for (StrEntry *e = sl_first(l); e; e = sl_next(l, e))
        tk_window_close((TkWindow *)sl_data(e));
    sl_free(l);
    hl_pending();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool started = false;
    if (!started) {
        // The settings file the font choice opens goes to a folder of our own.
        static char dir[] = "/tmp/pvn-form-events-XXXXXX";
        if (mkdtemp(dir)) startup_dir_set(dir);
        started = true;
    }
    hl_reset();
    form_reset_for_tests();
    if (size < 1) return 0;
    hl_clipboard_keys(data[0] >> 7);
    hl_clipboard_set_text("pasted\r\nline été");
    TkWindow *w = form_open(forms[data[0] % (sizeof forms / sizeof forms[0])], fill, 0);
    for (size_t i = 1; w && i + 1 < size && i < 400; i += 2) {
        int a = data[i + 1];
        switch (data[i] % 8) {
        case 0:
            if (a >= 224)
                hl_type(a % 2 ? "é" : "日");
            else
                hl_key(32 + a % 95);
            break;
        case 1:
            hl_key(keys[a % key_count], (a / key_count) & 1, (a / key_count) >> 1 & 1);
            break;
        case 2:
            hl_key(1 + a % 26, 0, 1);
            break;
        case 3:
            hl_click(w, a % 80, (a / 3) % 24);
            break;
        case 4:
            hl_click(w, a % 80, (a / 5) % 24, true);
            break;
        case 5:
            hl_scroll_thumb(w, a % 2 ? 100 : 400, a / 2);
            break;
        case 6: {
            TkEvent e = tk_event(TK_EV_COMMAND, w);
            e.command = a % 2 ? FORM_CMD_ENTER_MODE : 262;
            tk_send_event(w, &e);
            break;
        }
        default:
            hl_close_box(w);
            break;
        }
        // Stop once the form's window is gone (its cancelling button closes it).
        StrList *l = tk_window_list();
        bool alive = false;
        for (StrEntry *e = sl_first(l); e; e = sl_next(l, e))
            alive = alive || (TkWindow *)sl_data(e) == w;
        sl_free(l);
        if (!alive) break;
    }
    close_all();
    return 0;
}
