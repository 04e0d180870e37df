// The application shell through the headless port: start-up, dispatch, the
// current menu command, Quit, Close, shutdown and the window list.
#include "app/shell.h"
#include "app/window_list.h"
#include "ports/headless/headless.h"
#include "support/memory.h"
#include "support/strlist.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Events in the order they happen, written by the fakes and child_handler(). Comparing the whole
// list makes a test fail on a step that is missing, extra or out of order.
std::vector<std::string> trace;
// Only the presence of a key counts, not its value, so a refusal is lifted by erase() and not by
// storing 0.
std::map<TkWindow *, int> refuse;                     // windows that refuse to close
std::map<TkWindow *, std::vector<int>> commands_seen; // menu commands a window received
int db_ok = 1;

// A close request is answered with 1 whether it is refused or not; refusing means only that
// tk_window_close() is not called. An accepted request logs "close request 0" before the window
// closes, so "destroyed" follows it in the trace, while a refused one logs "close request 1" and
// nothing more.
int child_handler(TkWindow *w, TkEvent *e) {
    switch (e->kind) {
    case TK_EV_CLOSE:
        trace.push_back("close request " + std::to_string(refuse.count(w) ? 1 : 0));
        if (!refuse.count(w)) tk_window_close(w);
        return 1;
    case TK_EV_COMMAND:
        commands_seen[w].push_back(e->command);
        return 1;
    case TK_EV_DESTROYED:
        trace.push_back("destroyed");
        // The shell is told as the window goes, so shell_single() does not keep returning a window
        // that is gone; the reopening test depends on it.
        shell_forget(w);
        return 1;
    default:
        return 0;
    }
}

// The window made last is the active one. Tests rely on that: after C, B and A are made in this
// order, the front-to-back order is A, B, C.
TkWindow *child(const char *title) {
    TkWindow *w = tk_window_create(title, child_handler, nullptr);
    if (!w) return nullptr;
    tk_window_place(w, 8, 16, 78 * 8, 22 * 16);
    tk_window_show(w, 1);
    return w;
}

int fake_db_open(void) {
    trace.push_back("db open");
    return db_ok;
}
void fake_db_close(void) {
    trace.push_back("db close");
}
void fake_restore(void) {
    trace.push_back("settings restore");
}
void fake_save(void) {
    trace.push_back("settings save");
}
TkWindow *fake_about(void) {
    trace.push_back("about");
    return child("About PVN");
}
TkWindow *fake_fund_selection(void) {
    trace.push_back("fund selection");
    return child("Fund Selection");
}
TkWindow *fake_switch_form(void) {
    trace.push_back("switch form");
    return child("");
}
void fake_help(void) {
    trace.push_back("help topics");
}
void fake_savings(void) {
    trace.push_back("savings");
    child("Untitled Savings Projection");
}
void fake_viewer(const char *name) {
    trace.push_back(std::string("viewer ") + name);
}

// Starts each test from a reset port and shell. The parts are filled from the defaults first, so a
// part not replaced here keeps its default, and the fakes must be in place before hl_start(),
// which already calls some of them.
struct Shell : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(hl_reset());
        shell_reset();
        trace.clear();
        refuse.clear();
        commands_seen.clear();
        db_ok = 1;
        ShellParts p = shell_default_parts();
        p.db_open = fake_db_open;
        p.db_close = fake_db_close;
        p.settings_restore = fake_restore;
        p.settings_save = fake_save;
        p.about_open = fake_about;
        p.fund_selection_open = fake_fund_selection;
        p.switch_window_form_open = fake_switch_form;
        p.help_topics_open = fake_help;
        p.proj_new_savings = fake_savings;
        p.text_viewer_open = fake_viewer;
        shell_set_parts(&p);
    }
    void TearDown() override { shell_set_parts(nullptr); }
    // Starts the program and closes the About box it opens.
    void start_without_about() {
        ASSERT_TRUE(hl_start());
        // Closing the About box logs a request and a destruction of its own, so the trace is
        // cleared after it and not before.
        hl_close_box(hl_find_window("About PVN"));
        trace.clear();
    }
};

TEST_F(Shell, StartUpRunsItsStepsInOrderAndSetsTheDefaultMenuState) {
    ASSERT_EQ(hl_start(), 1);
    EXPECT_EQ(trace, (std::vector<std::string>{"db open", "about", "settings restore"}));
    EXPECT_GE(hl_wait_cursors(), 1);
    EXPECT_EQ(shell_current_menu(), 1025);
    EXPECT_EQ(shell_single(SW_ABOUT), hl_find_window("About PVN"));
    // 259, 262 and 513 are Save, Print and Copy, as the test of the handed-on commands shows. They
    // are off here, and that test turns them on before choosing them.
    struct {
        int command, on;
    } defaults[] = {{257, 1}, {258, 0}, {259, 0}, {261, 1}, {262, 0}, {513, 0}, {1281, 1}};
    for (const auto &d : defaults)
        EXPECT_EQ(tk_menu_enabled(d.command), d.on) << d.command;
    EXPECT_FALSE(hl_ended());
}

TEST_F(Shell, FailedDatabaseOpenEndsBeforeAnyWindow) {
    db_ok = 0;
    EXPECT_EQ(hl_start(), 0);
    // The trace ends with the failed open: no settings are restored or saved, and a database that
    // never opened is not closed.
    EXPECT_EQ(trace, (std::vector<std::string>{"db open"}));
    EXPECT_TRUE(hl_window_titles().empty());
    EXPECT_TRUE(hl_ended());
}

TEST_F(Shell, QuitWithNoChildWindowEndsAfterWritingTheSettings) {
    start_without_about();
    hl_menu(CMD_QUIT);
    EXPECT_EQ(trace, (std::vector<std::string>{"db close", "settings save"}));
    EXPECT_TRUE(hl_ended());
}

TEST_F(Shell, QuitStopsAtAWindowThatRefuses) {
    start_without_about();
    TkWindow *c = child("C");
    TkWindow *b = child("B");
    child("A");
    refuse[b] = 1;
    hl_key('q', 0, 0, 1); // Alt+Q
    // Windows are asked from front to back. A gives in and is gone, B refuses, and C behind it is
    // not asked. A stays closed although Quit was stopped.
    EXPECT_EQ(trace, (std::vector<std::string>{"close request 0", "destroyed", "close request 1"}));
    EXPECT_EQ(hl_window_titles(), (std::vector<std::string>{"B", "C"}));
    EXPECT_FALSE(hl_ended());
    // Once B gives in, Quit closes the rest and ends.
    refuse.erase(b);
    trace.clear();
    hl_menu(CMD_QUIT);
    EXPECT_EQ(trace, (std::vector<std::string>{"close request 0", "destroyed", "close request 0",
                                               "destroyed", "db close", "settings save"}));
    EXPECT_TRUE(hl_ended());
    (void)c;
}

TEST_F(Shell, QuitKeepsRunningWhenTheWindowListCannotBeMade) {
    start_without_about();
    child("A");
    refuse[tk_active_window()] = 1;
    // With no allocation allowed to succeed, Quit cannot build the list of windows to close. The
    // failure is lifted before the checks, so it does not reach into them.
    mem_fail_after(0);
    hl_menu(CMD_QUIT);
    mem_fail_reset();
    EXPECT_FALSE(hl_ended());
    EXPECT_EQ(hl_boxes().back(), "error: Cannot create window list.");
    EXPECT_EQ(hl_window_titles(), (std::vector<std::string>{"A"}));
}

TEST_F(Shell, QuitQueryConsentsAndShutsDownWithoutAskingTheWindows) {
    start_without_about();
    child("A");
    // A is marked before B is made, while it is still the active window. Its refusal must have no
    // effect: the trace below holds no close request at all.
    refuse[tk_active_window()] = 1;
    child("B");
    // The windows are not asked, but they are destroyed before the data closes,
    // so each frees what it owns.
    EXPECT_EQ(hl_close_main(), 1);
    EXPECT_EQ(trace,
              (std::vector<std::string>{"destroyed", "destroyed", "db close", "settings save"}));
    EXPECT_TRUE(hl_window_titles().empty());
    EXPECT_TRUE(hl_ended());
}

TEST_F(Shell, CloseBecomesACloseRequestForTheActiveWindowOnly) {
    start_without_about();
    tk_menu_enable(CMD_CLOSE, 1);
    hl_menu(CMD_CLOSE); // no window: nothing happens
    EXPECT_TRUE(trace.empty());
    EXPECT_FALSE(hl_ended());
    child("B");
    child("A");
    hl_menu(CMD_CLOSE);
    EXPECT_EQ(hl_window_titles(), (std::vector<std::string>{"B"}));
}

TEST_F(Shell, CommandsOfTheWindowsAreHandedToTheActiveWindow) {
    start_without_about();
    for (int c : {259, 262, 513})
        tk_menu_enable(c, 1);
    TkWindow *a = child("A");
    hl_menu(CMD_SAVE);
    hl_menu(CMD_PRINT);
    hl_menu(CMD_COPY);
    hl_key(TK_KEY_F(3)); // F3: Print
    hl_key(TK_KEY_HELP); // F1: 5376
    hl_key(TK_KEY_F(2)); // F2: 5377
    EXPECT_EQ(commands_seen[a], (std::vector<int>{259, 262, 513, 262, 5376, 5377}));
    // F1 with no child window opens the help topics.
    hl_close_box(a);
    hl_key(TK_KEY_HELP);
    EXPECT_EQ(trace.back(), "help topics");
}

TEST_F(Shell, CurrentMenuCommandRules) {
    start_without_about();
    hl_menu(CMD_FUND_SELECTION);
    EXPECT_EQ(shell_current_menu(), 1026);
    hl_menu(CMD_SAVINGS);
    EXPECT_EQ(shell_current_menu(), 769);
    // Fund Selection only comes to the front, and the command still becomes current.
    hl_menu(CMD_FUND_SELECTION);
    EXPECT_EQ(tk_active_window(), hl_find_window("Fund Selection"));
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "fund selection"), 1);
    EXPECT_EQ(shell_current_menu(), 1026);
    // Switch to Window, Close All Windows, Help and About never set it.
    for (int c : {CMD_SWITCH_WINDOW, CMD_CLOSE_ALL, CMD_HELP, CMD_ABOUT}) {
        // Two windows are open when the loop starts, so the first command gets past the two-window
        // rule and opens the switch form.
        hl_menu(c);
        EXPECT_EQ(shell_current_menu(), 1026) << c;
    }
    hl_menu(CMD_ARTICLES);
    EXPECT_EQ(shell_current_menu(), 1285);
    EXPECT_EQ(trace.back(), "viewer pvnart.txt");
}

TEST_F(Shell, SingleInstanceWindowIsReopenedAfterItCloses) {
    start_without_about();
    hl_menu(CMD_ABOUT);
    TkWindow *about = hl_find_window("About PVN");
    ASSERT_NE(about, nullptr);
    hl_close_box(about);
    EXPECT_EQ(shell_single(SW_ABOUT), nullptr);
    hl_menu(CMD_ABOUT);
    EXPECT_NE(hl_find_window("About PVN"), nullptr);
    // start_without_about() cleared the trace, so the box opened at start-up is not counted; the
    // two are the menu choices.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "about"), 2);
}

TEST_F(Shell, SwitchToWindowNeedsTwoWindows) {
    start_without_about();
    child("A");
    hl_menu(CMD_SWITCH_WINDOW);
    EXPECT_EQ(hl_boxes(), (std::vector<std::string>{"note: No windows to switch to."}));
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "switch form"), 0);
    child("B");
    hl_menu(CMD_SWITCH_WINDOW);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "switch form"), 1);
    TkWindow *form = shell_single(SW_SWITCH);
    ASSERT_NE(form, nullptr);
    // Chosen again while open: only brought to the front.
    tk_window_front(hl_find_window("A"));
    hl_menu(CMD_SWITCH_WINDOW);
    EXPECT_EQ(tk_active_window(), form);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "switch form"), 1);
}

TEST_F(Shell, WindowListLeavesOutOneWindowAndSwitchingReachesTheFrontMostByTitle) {
    start_without_about();
    TkWindow *back = child("Fund Report");
    TkWindow *other = child("Fund Detail");
    TkWindow *front = child("Fund Report");
    TkWindow *me = child("");
    // Front to back the windows are me, front, other, back. Leaving out me gives Fund Report, Fund
    // Detail, Fund Report: three entries, with the repeated title kept.
    StrList *l = window_list_build(me);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(sl_count(l), 3);
    EXPECT_STREQ(sl_text(sl_at(l, 0)), "Fund Report");
    EXPECT_STREQ(sl_text(sl_at(l, 1)), "Fund Detail");
    EXPECT_EQ(sl_data(sl_at(l, 0)), 0);
    sl_free(l);

    // Neither Fund Report is active now, so the switch has to choose between them, and the one
    // nearer the front wins.
    tk_window_front(other);
    EXPECT_EQ(switch_window_to("Fund Report"), 1);
    EXPECT_EQ(tk_active_window(), front);
    EXPECT_EQ(switch_window_to("Nothing"), 0);
    EXPECT_EQ(tk_active_window(), front);
    EXPECT_EQ(switch_window_to(nullptr), 0);
    EXPECT_EQ(hl_boxes().back(), "error: Cannot get selection.");
    (void)back;

    mem_fail_after(0);
    EXPECT_EQ(window_list_build(nullptr), nullptr);
    EXPECT_EQ(switch_window_to("Fund Report"), 0);
    mem_fail_reset();
    EXPECT_EQ(hl_boxes()[hl_boxes().size() - 2], "error: Cannot create window list.");
    EXPECT_EQ(hl_boxes().back(), "error: Cannot get window list.");
}

TEST_F(Shell, CloseAllWindowsStopsAtARefusingWindowAndKeepsRunning) {
    start_without_about();
    child("C");
    TkWindow *b = child("B");
    child("A");
    refuse[b] = 1;
    hl_menu(CMD_CLOSE_ALL);
    EXPECT_EQ(hl_window_titles(), (std::vector<std::string>{"B", "C"}));
    // B gives in now, so the second choice closes B and C. Unlike after Quit, the program runs on
    // with no window left.
    refuse.erase(b);
    hl_menu(CMD_CLOSE_ALL);
    EXPECT_TRUE(hl_window_titles().empty());
    EXPECT_FALSE(hl_ended());
}

} // namespace
