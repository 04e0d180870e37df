// headless: the test port's hooks into the cell layer and its test API.
//
// Checklist (docs/PORTS.md): message boxes (recorded), question box and
// resource dialogs (answered from queues), file dialogs (answered), printer
// setup dialog (answered), print jobs (pages captured, failures injectable),
// clipboard (captured), beep and wait cursor (counted). No terminal.
// With PVN_SHOWN_LOG naming a file, each box, question and file dialog is
// also appended to it, one line each, so a test run can be asked afterwards
// what it made the program show.
#include "ports/headless/headless.h"

#include "ports/cell/cell.h"
#include "support/strlist.h"
#include "support/utf8.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Everything a test queues up or inspects sits in one State object, H. The cell layer calls the
// hook_ functions through the hooks table; they append to the logs and take answers from the
// queues. The hl_ functions fill those queues, feed input and read the logs back. hl_reset
// replaces H and hands the table to the cell layer, so tests call it before they start the program
// or send input. The input functions run tk_process_pending before they return, so a test can look
// at the result straight away.
struct State {
    std::vector<std::string> boxes, asks, files;
    std::deque<int> ask_answers;
    std::deque<std::vector<int>> dialog_answers;
    std::vector<std::vector<std::string>> dialogs;
    std::deque<std::string> file_answers;
    int setup_changed = 0;
    std::string setup_destination;
    int has_setup_destination = 0;
    std::string clip_text;
    std::vector<std::string> clip_picture;
    int clip_fail = 0;
    int clip_keys = 0;
    std::vector<HlPage> pages;
    int fail_status = 0, fail_page = 0, job_pages = 0;
    int beeps = 0, waits = 0;
    int started = 0, start_failed = 0;
};

State H;

// One line to $PVN_SHOWN_LOG, in a single appending write so that the lines
// of a death test's child and its parent do not mix. Nothing when unset.
void log_shown(std::string line) {
    const char *path = getenv("PVN_SHOWN_LOG");
    if (!path || !*path) return;
    // The log holds one entry per line, so breaks inside a message become blanks. line is a copy;
    // the text kept in H keeps its breaks.
    for (char &c : line)
        if (c == '\n' || c == '\r') c = ' ';
    line += '\n';
    int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // A failed or short write is not reported; the entry in H is complete all the same.
    ssize_t n = write(fd, line.data(), line.size());
    (void)n;
    close(fd);
}

void hook_box(const char *kind, const char *text) {
    H.boxes.push_back(std::string(kind) + ": " + text);
    log_shown(H.boxes.back());
    fprintf(stderr, "PVN %s: %s\n", kind, text);
}

} // namespace

void hl_record_box(const char *kind, const char *format, va_list ap) {
    // Longer messages are cut to 1023 bytes, in the recorded entry as well as on stderr.
    char text[1024];
    vsnprintf(text, sizeof text, format, ap);
    hook_box(kind, text);
}

namespace {

// The question is logged before an answer is looked up, so unanswered ones appear too. With 1 and
// 2 queued, three questions get 1, 2 and then 3.
int hook_ask(const char *text, const char *b1, const char *b2, const char *b3) {
    H.asks.push_back(std::string(text) + " [" + b1 + "|" + b2 + "|" + b3 + "]");
    log_shown("ask: " + H.asks.back());
    if (H.ask_answers.empty()) return 3;
    int r = H.ask_answers.front();
    H.ask_answers.pop_front();
    return r;
}

void hook_dialog(TkDialog *d) {
    std::vector<std::string> log = cell_dialog_lines(d);
    std::vector<int> presses;
    // One queue entry serves one dialog. An empty entry is used up as well and leads straight to
    // the close box.
    if (!H.dialog_answers.empty()) {
        presses = H.dialog_answers.front();
        H.dialog_answers.pop_front();
    }
    for (int id : presses) {
        // A press can end the dialog; the presses left over are dropped, not kept for the next
        // dialog.
        if (d->ended) break;
        cell_dialog_press(d, id);
    }
    if (!d->ended) cell_dialog_press(d, 2);
    log.push_back("--");
    for (const std::string &l : cell_dialog_lines(d))
        log.push_back(l);
    // d->result counts only once the dialog has ended. If even the close box left it open, 2 is
    // logged.
    log.push_back("result " + std::to_string(d->ended ? d->result : 2));
    H.dialogs.push_back(log);
}

int hook_file(int open, const char *title, const char *type, const char *suggested, char *name,
              int size) {
    std::string req = std::string(open ? "open: " : "save: ") + title + " (" + type + ")";
    if (!open) req += std::string(" [") + suggested + "]";
    H.files.push_back(req);
    log_shown(req);
    if (H.file_answers.empty()) return 0;
    std::string a = H.file_answers.front();
    H.file_answers.pop_front();
    // The name needs a byte for its terminator: with size 13, 12 bytes fit and 13 count as a
    // cancel. The answer is used up either way, and name stays untouched on a cancel.
    if (a.empty() || a.size() >= (size_t)size) return 0;
    memcpy(name, a.c_str(), a.size() + 1);
    return 1;
}

int hook_clip_text(const char *text) {
    // A refused put leaves the earlier text in place. Text and picture are kept apart, so putting
    // one does not clear the other.
    if (H.clip_fail) return 0;
    H.clip_text = text;
    return 1;
}

int hook_clip_picture(const std::vector<std::string> &lines) {
    if (H.clip_fail) return 0;
    H.clip_picture = lines;
    return 1;
}

int hook_print_start(const char *job) {
    // Pages are counted per job, because fail_page is a page number within one job.
    H.job_pages = 0;
    if (H.fail_status && H.fail_page == 0) {
        int s = H.fail_status;
        H.fail_status = 0;
        return s;
    }
    return TK_PRINT_OK;
}

// The failing page is not recorded. With a failure set for page 3, pages 1 and 2 are kept, the
// third returns the status and the failure is cleared. A job of two pages leaves it armed for the
// next job.
int hook_print_page(const char *job, const std::vector<std::string> &lines) {
    H.job_pages++;
    if (H.fail_status && H.fail_page == H.job_pages) {
        int s = H.fail_status;
        H.fail_status = 0, H.fail_page = 0;
        return s;
    }
    H.pages.push_back(HlPage{job, lines});
    return TK_PRINT_OK;
}

int hook_print_dialog(void *setup, int size) {
    // The size check guards the cast: a block of another size is left alone. The answer is not
    // queued, so it holds for later setup dialogs until it is replaced or reset.
    if (H.has_setup_destination && size == (int)sizeof(CellPrintSetup)) {
        CellPrintSetup *s = (CellPrintSetup *)setup;
        snprintf(s->destination, sizeof s->destination, "%s", H.setup_destination.c_str());
    }
    return H.setup_changed;
}

void hook_beep(void) {
    H.beeps++;
}
void hook_wait(void) {
    H.waits++;
}

// The entries are positional and must follow the member order of CellHooks; hook_print_page comes
// before hook_print_start.
const CellHooks hooks = {hook_box,          hook_ask,          hook_dialog,     hook_file,
                         hook_clip_text,    hook_clip_picture, hook_print_page, hook_print_start,
                         hook_print_dialog, hook_beep,         hook_wait,       nullptr};

} // namespace

// Windows still open when a test program ends are closed the regular way,
// before the modules' own state goes away.
static void close_at_exit(void) {
    cell_screen_reset();
}

int hl_reset(void) {
    static int registered = 0;
    // If atexit fails, registered stays 0 and the next reset tries again.
    if (!registered) registered = atexit(close_at_exit) == 0;
    cell_screen_reset(); // with the old hooks: the closing windows may still show boxes
    // Boxes shown by the closing windows went into the old state and vanish here; clearing H first
    // would leave them in the new test's log.
    H = State();
    return cell_screen_init(80, 25, 1, 24, &hooks);
}

int hl_start(void) {
    H.started = 1;
    int ok = app_startup();
    if (!ok) H.start_failed = 1;
    tk_process_pending();
    return ok;
}

int hl_ended(void) {
    return wm_ended() || H.start_failed;
}

int hl_close_main(void) {
    TkEvent e = tk_event(TK_EV_QUIT, tk_main_window());
    e.query = 1;
    int consent = tk_send_event(tk_main_window(), &e);
    // Without consent nothing is shut down and the test can go on using the program.
    if (consent) {
        app_shutdown();
        tk_end_program();
    }
    tk_process_pending();
    return consent;
}

int hl_key(int key, int shift, int control, int alt) {
    int r = cell_key(key, shift, control, alt);
    tk_process_pending();
    return r;
}

void hl_type(const char *text) {
    // Characters, as a keyboard delivers them: beyond ASCII as TK_KEY_CHAR.
    for (int i = 0; text[i];) {
        int n;
        uint32_t c = utf8_decode(text, i, &n);
        i += n;
        cell_key(c < 128 ? (int)c : TK_KEY_CHAR, 0, 0, 0, c);
        // Running events after each character lets the next one reach a window that this one
        // opened.
        tk_process_pending();
    }
}

void hl_paste(const char *text) {
    // As the terminal port does, the first character refused (a beep) ends the paste.
    int beeps = hl_beeps();
    for (int i = 0; text[i] && hl_beeps() == beeps;) {
        int n;
        uint32_t c = utf8_decode(text, i, &n);
        i += n;
        // A CR LF pair counts as one break: "a\r\nb" arrives as three keys.
        if (c == '\r' && text[i] == '\n') i++;
        if (c == '\t') c = ' ';
        if (c == '\r' || c == '\n')
            cell_key(TK_KEY_CHAR, 0, 0, 0, '\n');
        else if (c >= 32 && c != 127)
            cell_key(c < 128 ? (int)c : TK_KEY_CHAR, 0, 0, 0, c);
        tk_process_pending();
    }
}

int hl_menu(int command) {
    int r = cell_menu_choose(command);
    tk_process_pending();
    return r;
}

void hl_click(TkWindow *w, int col, int row, bool double_click) {
    // The cell becomes the pixel at its centre: with cells of 8 × 16, column 2, row 3 gives (20,
    // 56).
    cell_click(w, col * CELL_W + CELL_W / 2, row * CELL_H + CELL_H / 2, double_click);
    tk_process_pending();
}

void hl_scroll_thumb(TkWindow *w, int id, int pos, int action) {
    if (!w) return;
    for (TkControl *c : w->controls)
        if (c->id == id && c->kind == TK_SCROLL_BAR) {
            TkEvent e = tk_event(TK_EV_CONTROL, w);
            e.id = id, e.source = c, e.action = action, e.thumb = pos;
            tk_send_event(w, &e);
            // Stopping here also matters because the handler may have changed w->controls, which
            // the loop is walking.
            break;
        }
    tk_process_pending();
}

void hl_close_box(TkWindow *w) {
    cell_close_box(w);
    tk_process_pending();
}

void hl_pending(void) {
    tk_process_pending();
}

std::vector<std::string> hl_screen(TkWindow *w, std::vector<std::string> *attrs) {
    tk_process_pending();
    return cell_render_window(w, attrs);
}

std::string hl_text(TkWindow *w) {
    std::string out;
    for (std::string l : hl_screen(w)) {
        while (!l.empty() && l.back() == ' ')
            l.pop_back();
        out += l + "\n";
    }
    // Blank rows at the foot are dropped too, while those between text stay; a blank window gives
    // "".
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

std::vector<std::string> hl_full_screen(void) {
    tk_process_pending();
    return cell_render_screen();
}

TkWindow *hl_find_window(const char *title) {
    StrList *l = tk_window_list();
    TkWindow *found = nullptr;
    // The whole title must match; the list runs front to back, so the first match is the nearest.
    for (StrEntry *e = sl_first(l); e && !found; e = sl_next(l, e))
        if (strcmp(sl_text(e), title) == 0) found = (TkWindow *)sl_data(e);
    sl_free(l);
    return found;
}

std::vector<std::string> hl_window_titles(void) {
    std::vector<std::string> out;
    StrList *l = tk_window_list();
    for (StrEntry *e = sl_first(l); e; e = sl_next(l, e))
        out.push_back(sl_text(e));
    sl_free(l);
    return out;
}

int hl_caret(TkWindow *w, int *col, int *row) {
    int visible = 0;
    cell_caret_cell(w, col, row, &visible);
    return visible;
}

// This is the live log, not a snapshot: later boxes appear in it and hl_clear_boxes empties it.
const std::vector<std::string> &hl_boxes(void) {
    return H.boxes;
}
void hl_clear_boxes(void) {
    H.boxes.clear();
}
void hl_answer_ask(int button) {
    H.ask_answers.push_back(button);
}
const std::vector<std::string> &hl_asks(void) {
    return H.asks;
}
void hl_answer_dialog(const std::vector<int> &presses) {
    H.dialog_answers.push_back(presses);
}
const std::vector<std::vector<std::string>> &hl_dialogs(void) {
    return H.dialogs;
}
void hl_answer_file(const std::string &name) {
    H.file_answers.push_back(name);
}
const std::vector<std::string> &hl_file_requests(void) {
    return H.files;
}

void hl_answer_print_setup(int changed, const char *destination) {
    H.setup_changed = changed;
    // Null leaves the block's destination as it is, whereas "" overwrites it with an empty string.
    H.has_setup_destination = destination != nullptr;
    H.setup_destination = destination ? destination : "";
}

const std::string &hl_clipboard_text(void) {
    return H.clip_text;
}
const std::vector<std::string> &hl_clipboard_picture(void) {
    return H.clip_picture;
}
void hl_clipboard_fail(int fail) {
    H.clip_fail = fail;
}
// Works while puts are being refused, since only the hooks look at clip_fail.
void hl_clipboard_set_text(const std::string &text) {
    H.clip_text = text;
}
void hl_clipboard_keys(int on) {
    H.clip_keys = on;
}
int hl_clipboard_keys_on(void) {
    return H.clip_keys;
}
const std::vector<HlPage> &hl_printed_pages(void) {
    return H.pages;
}

// Only one failure can be armed; a second call replaces the first.
void hl_print_fail(int status, int page) {
    H.fail_status = status;
    H.fail_page = status ? page : 0;
}

int hl_beeps(void) {
    return H.beeps;
}
int hl_wait_cursors(void) {
    return H.waits;
}
