// shell: start-up, the main-window event handler, command dispatch, Quit,
// shutdown and the menu enable state.
#include "app/shell.h"

#include "app/shell_parts.h"
#include "app/window_list.h"
#include "forms/form.h"
#include "funds/mfdata.h"
#include "support/resources.h"

#include <climits>
#include <cstring>

namespace {

// The fund database: mf_open shows its own message when it fails.
int db_open(void) {
    return mf_open() ? 1 : 0;
}
void db_close(void) {
    mf_close();
}

// Held by value: shell_set_parts copies the caller's table, which need not outlive that call.
ShellParts parts = shell_default_parts();
// A handle can outlast its window when nothing called shell_forget, so open_single checks it
// against the window list before using it.
TkWindow *single[SW_COUNT];
int current_menu = CMD_RISK;

// PASS leaves the event for the active child, CLOSE_REQUEST rewrites it into a close event for
// that child, and OWN is carried out by run.
enum Action { PASS, CLOSE_REQUEST, OWN };

struct Command {
    int command;
    Action action;
    int sets_current; // the command becomes the current menu command
};

// Every OWN row needs a case in run; without one, shell_dispatch would report the command as
// handled though nothing happened. Commands with no row, such as CMD_FIELD_HELP, go on to the
// child just as PASS does.
const Command commands[] = {
    {CMD_OPEN, OWN, 1},          {CMD_CLOSE, CLOSE_REQUEST, 0}, {CMD_SAVE, PASS, 0},
    {CMD_PRINTER_SETUP, OWN, 0}, {CMD_PRINT, PASS, 0},          {CMD_QUIT, OWN, 0},
    {CMD_COPY, PASS, 0},         {CMD_SAVINGS, OWN, 1},         {CMD_ANNUITY, OWN, 1},
    {CMD_RISK, OWN, 1},          {CMD_FUND_SELECTION, OWN, 1},  {CMD_FAMILY_SELECTION, OWN, 1},
    {CMD_SWITCH_WINDOW, OWN, 0}, {CMD_CLOSE_ALL, OWN, 0},       {CMD_HELP, OWN, 0},
    {CMD_NEWSLETTER, OWN, 1},    {CMD_ARTICLES, OWN, 1},        {CMD_ABOUT, OWN, 0},
};

const Command *find_command(int command) {
    for (const Command &c : commands)
        if (c.command == command) return &c;
    return nullptr;
}

} // namespace

int shell_window_shown(TkWindow *w) {
    if (!w) return 0;
    StrList *l = tk_window_list();
    int found = 0;
    for (StrEntry *e = sl_first(l); e && !found; e = sl_next(l, e))
        found = (TkWindow *)sl_data(e) == w;
    sl_free(l);
    return found;
}

namespace {

// Brings a single-instance window forward, or opens it.
void open_single(int which, TkWindow *(*opener)(void)) {
    TkWindow *w = single[which];
    // A handle missing from the list counts as closed, so a stale pointer is never brought to the
    // front.
    if (w && shell_window_shown(w)) {
        tk_window_front(w);
        return;
    }
    // Emptied before the opener runs, so the old handle is gone even if the opener fails. The
    // opener's return value is stored last and replaces whatever was put in the slot meanwhile.
    single[which] = nullptr;
    if (opener) single[which] = opener();
}

void run(int command) {
    switch (command) {
    case CMD_OPEN:
        parts.proj_open();
        break;
    case CMD_PRINTER_SETUP:
        parts.printer_setup_dialog();
        break;
    case CMD_QUIT:
        shell_quit();
        break;
    case CMD_SAVINGS:
        parts.proj_new_savings();
        break;
    case CMD_ANNUITY:
        parts.proj_new_annuity();
        break;
    case CMD_RISK:
        open_single(SW_RISK, parts.risk_analysis_open);
        break;
    case CMD_FUND_SELECTION:
        open_single(SW_FUND_SELECTION, parts.fund_selection_open);
        break;
    case CMD_FAMILY_SELECTION:
        open_single(SW_FAMILY_SELECTION, parts.family_selection_open);
        break;
    case CMD_SWITCH_WINDOW:
        switch_window_open();
        break;
    case CMD_CLOSE_ALL:
        close_all_windows();
        break;
    case CMD_HELP:
        parts.help_topics_open();
        break;
    case CMD_NEWSLETTER:
        // The default viewer picks its form by comparing this name with VIEW_FILE_NEWS; another
        // spelling would get the getting-started form.
        parts.text_viewer_open("pvnnews.txt");
        break;
    case CMD_ARTICLES:
        parts.text_viewer_open("pvnart.txt");
        break;
    case CMD_ABOUT:
        open_single(SW_ABOUT, parts.about_open);
        break;
    }
}

} // namespace

// p starts uninitialised, so a member added to ShellParts must also be assigned here or its
// pointer is indeterminate.
ShellParts shell_default_parts(void) {
    ShellParts p;
    p.db_open = db_open;
    p.db_close = db_close;
    p.settings_restore = settings_restore;
    p.settings_save = settings_save;
    p.about_open = about_open;
    p.risk_analysis_open = risk_analysis_open;
    p.fund_selection_open = fund_selection_open;
    p.family_selection_open = family_selection_open;
    p.switch_window_form_open = switch_window_form_open;
    p.proj_open = proj_open;
    p.proj_new_savings = proj_new_savings;
    p.proj_new_annuity = proj_new_annuity;
    p.text_viewer_open = text_viewer_open;
    p.help_topics_open = help_topics_open;
    p.printer_setup_dialog = printer_setup_dialog;
    return p;
}

const ShellParts *shell_parts(void) {
    return &parts;
}
void shell_set_parts(const ShellParts *p) {
    parts = p ? *p : shell_default_parts();
}

// Only the handles and the number are dropped: no window is closed, the parts table stays, and the
// toolkit is not told of the new current command.
void shell_reset(void) {
    memset(single, 0, sizeof single);
    current_menu = CMD_RISK;
}

TkWindow *shell_single(int which) {
    return which >= 0 && which < SW_COUNT ? single[which] : nullptr;
}

void shell_set_single(int which, TkWindow *w) {
    if (which >= 0 && which < SW_COUNT) single[which] = w;
}

void shell_forget(TkWindow *w) {
    // The loop variable is a reference, so the assignment empties the slot itself. There is no
    // early exit: a handle held in two slots leaves both.
    for (TkWindow *&s : single)
        if (s == w) s = nullptr;
}

int shell_current_menu(void) {
    return current_menu;
}

void shell_set_current_menu(int command) {
    current_menu = command;
    tk_menu_set_current(command);
}

// Commands outside this table, such as CMD_QUIT, keep the state they have.
void shell_default_menu(void) {
    static const struct {
        int command, on;
    } state[] = {{CMD_OPEN, 1},  {CMD_CLOSE, 0}, {CMD_SAVE, 0},         {CMD_PRINTER_SETUP, 1},
                 {CMD_PRINT, 0}, {CMD_COPY, 0},  {CMD_SWITCH_WINDOW, 1}};
    for (const auto &s : state)
        tk_menu_enable(s.command, s.on);
}

// When active is 0 the other three arguments are ignored. On activation Open, Printer Setup and
// Switch to Window are left as they are.
void shell_window_menu(int active, int save, int print, int copy) {
    if (!active) {
        shell_default_menu();
        return;
    }
    tk_menu_enable(CMD_CLOSE, 1);
    tk_menu_enable(CMD_SAVE, save);
    tk_menu_enable(CMD_PRINT, print);
    tk_menu_enable(CMD_COPY, copy);
}

int shell_dispatch(TkEvent *e) {
    const Command *c = find_command(e->command);
    if (!c || c->action == PASS) return 0;
    if (c->action == CLOSE_REQUEST) {
        // Only the kind changes and 0 is returned, so app_main_event sends the same event on:
        // CMD_CLOSE reaches the active child as TK_EV_CLOSE.
        e->kind = TK_EV_CLOSE;
        return 0;
    }
    run(c->command);
    // Done whatever came of run: CMD_RISK becomes the current command even when its opener
    // returned nullptr.
    if (c->sets_current) shell_set_current_menu(c->command);
    return 1;
}

void shell_quit(void) {
    StrList *list = tk_window_list();
    if (sl_count(list) > 0) {
        // Each round asks the active window to close and goes on only if the count fell. With
        // three windows, a drop to 2 leads to another round; a count still at 3 means the window
        // refused, and the loop ends.
        for (;;) {
            int before = sl_count(list);
            sl_free(list);
            list = nullptr;
            TkWindow *w = tk_active_window();
            if (!w) break;
            TkEvent e = tk_event(TK_EV_CLOSE, w);
            tk_send_event(w, &e);
            // Pending events are processed before the recount, so a close completed through them
            // is counted.
            tk_process_pending();
            list = tk_window_list();
            if (!list || sl_count(list) == 0 || sl_count(list) >= before) break;
        }
    }
    sl_free(list);
    // The loop can end with no list or an outdated one, so the decision to quit rests on a new
    // count.
    list = tk_window_list();
    if (!list) {
        // Without the list nobody knows whether windows with unsaved work are
        // left, so the program keeps running rather than lose them.
        tk_error_box("%s", res_string(WL_TEXT_CANNOT_CREATE));
        return;
    }
    int left = sl_count(list);
    sl_free(list);
    // Any window left cancels the quit, with the data still open and nothing saved.
    if (left > 0) return;
    app_shutdown();
    tk_end_program();
}

int app_startup(void) {
    tk_wait_cursor();
    // The database comes first: if it fails, startup returns 0 before the About box or the
    // settings are touched.
    if (!parts.db_open()) return 0;
    // Set before the About box opens, because that box leaves the menu state alone.
    shell_default_menu();
    form_set_copy_command(CMD_COPY); // Ctrl+C in a report list where it is the platform's copy
    open_single(SW_ABOUT, parts.about_open);
    // Must precede settings_restore, which may replace it with the stored command; in the other
    // order CMD_RISK would overwrite the user's last choice.
    shell_set_current_menu(CMD_RISK);
    parts.settings_restore();
    return 1;
}

void app_shutdown(void) {
    tk_wait_cursor();
    // The windows still open (an end the program consented to without closing
    // them) go first, so that each frees what it owns while the data is open.
    // A close may take other windows with it: the front one is looked up anew
    // each time, and the loop stops once the list no longer shrinks.
    for (int before = INT_MAX;;) {
        StrList *list = tk_window_list();
        int n = sl_count(list);
        // INT_MAX lets the first round through for any count. If closing one of 3 windows leaves
        // 3, the test 3 < 3 fails and the loop ends instead of trying the same window forever.
        TkWindow *w = n > 0 && n < before ? (TkWindow *)sl_data(sl_first(list)) : nullptr;
        sl_free(list);
        if (!w) break;
        before = n;
        tk_window_close(w);
    }
    parts.db_close();
    // settings_save reads the current menu command from the shell, so that value must not be reset
    // before this call.
    parts.settings_save();
}

int app_main_event(TkWindow *window, TkEvent *e) {
    // Looked up before dispatch, yet still valid below: when shell_dispatch returns 0 it has run
    // no command that could open or close a window.
    TkWindow *child = tk_active_window();
    switch (e->kind) {
    case TK_EV_COMMAND:
        if (shell_dispatch(e)) return 1;
        // The kind is tested again below because shell_dispatch may have turned the command into a
        // close event.
        if (!child) {
            // F1 with no child window: the help topics.
            if (e->kind == TK_EV_COMMAND && e->command == CMD_FIELD_HELP) {
                parts.help_topics_open();
                return 1;
            }
            return 0;
        }
        e->window = child;
        return tk_send_event(child, e);
    case TK_EV_QUIT:
        // A query is answered with consent alone and closes nothing; windows still open at the
        // actual end are closed by app_shutdown.
        if (e->query) return 1;
        shell_quit();
        return 1;
    case TK_EV_REDRAW:
    case TK_EV_ACTIVATE:
    case TK_EV_DESTROYED:
        return 0; // the main window's own
    default:
        // Other events go to the active child, with the event's window rewritten to match.
        if (!child) return 0;
        e->window = child;
        return tk_send_event(child, e);
    }
}
