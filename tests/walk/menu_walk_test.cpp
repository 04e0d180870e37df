// A walk through every command of the menu bar on the real program: the
// window each opens, the current menu command, and the enable state of the
// menu items as windows become active and close.
#include "tests/walk/walk.h"

namespace {

using walk::kDefaultMenu;
using walk::menu_state;
using walk::MenuState;

struct MenuWalk : walk::Program {};

TEST_F(MenuWalk, StartUpLeavesTheDefaultMenuStateAndTheRiskCommandCurrent) {
    start(true);
    EXPECT_FALSE(hl_ended());
    EXPECT_EQ(shell_current_menu(), 1025);
    TkWindow *about = hl_find_window("About PVN");
    ASSERT_NE(about, nullptr) << "the About box opens at start-up";
    hl_close_box(about);
    EXPECT_EQ(menu_state(), kDefaultMenu);
    EXPECT_TRUE(hl_boxes().empty()) << hl_boxes()[0];
}

// Each command from a program with no child window: the window it opens (by
// title, "" when none is expected yet) and whether it becomes the current
// menu command.
struct CommandCase {
    int command;
    const char *window; // title of the window the command opens
    bool sets_current;
};
const CommandCase kCommands[] = {
    {CMD_SAVINGS, "Untitled Savings Projection", true},
    {CMD_ANNUITY, "Untitled Annuity Projection", true},
    {CMD_RISK, "Risk Analysis", true},
    {CMD_FUND_SELECTION, "Fund Selection", true},
    {CMD_FAMILY_SELECTION, "Family Selection", true},
    {CMD_HELP, "Help Topics", false},
    {CMD_NEWSLETTER, "Newsletter", true},
    {CMD_ARTICLES, "Articles", true},
    {CMD_ABOUT, "About PVN", false},
};

TEST_F(MenuWalk, EachWindowCommandOpensItsWindowAndSetsTheCurrentCommandWhenMarked) {
    start();
    for (const CommandCase &c : kCommands) {
        SCOPED_TRACE(c.command);
        shell_set_current_menu(1287); // a number no marked command leaves behind
        ASSERT_EQ(hl_menu(c.command), 1) << "the command is in the menu and enabled";
        EXPECT_FALSE(hl_ended());
        EXPECT_EQ(shell_current_menu(), c.sets_current ? c.command : 1287);
        TkWindow *w = front();
        ASSERT_NE(w, nullptr) << "no window opened";
        EXPECT_NE(front_title().find(c.window), std::string::npos) << front_title();
        EXPECT_FALSE(hl_text(w).empty());
        EXPECT_TRUE(hl_boxes().empty()) << hl_boxes()[0];
        walk::close_every_window();
        EXPECT_EQ(menu_state(), kDefaultMenu) << "after the window closed";
        EXPECT_TRUE(hl_window_titles().empty());
    }
}

TEST_F(MenuWalk, CommandsWithoutAChildWindowDoNothingOrShowTheirDialog) {
    start();
    // Close, Save, Print and Copy are disabled; sent anyway they reach no window.
    for (int command : {CMD_CLOSE, CMD_SAVE, CMD_PRINT, CMD_COPY}) {
        EXPECT_EQ(hl_menu(command), 0) << command;
        TkEvent e = tk_event(TK_EV_COMMAND, nullptr);
        e.command = command;
        app_main_event(nullptr, &e);
        hl_pending();
    }
    EXPECT_FALSE(hl_ended());
    EXPECT_TRUE(hl_window_titles().empty());
    EXPECT_TRUE(hl_boxes().empty());

    // Open asks for a projection file; cancelling it opens nothing.
    hl_answer_file("");
    EXPECT_EQ(hl_menu(CMD_OPEN), 1);
    ASSERT_EQ(hl_file_requests().size(), 1u);
    EXPECT_EQ(hl_file_requests()[0].rfind("open: ", 0), 0u) << hl_file_requests()[0];
    EXPECT_EQ(shell_current_menu(), CMD_OPEN);
    EXPECT_TRUE(hl_window_titles().empty());

    // Printer Setup runs its dialog and changes no current command.
    EXPECT_EQ(hl_menu(CMD_PRINTER_SETUP), 1);
    EXPECT_EQ(shell_current_menu(), CMD_OPEN);
    EXPECT_FALSE(hl_ended());

    // Switch to Window with nothing open only says so; Close All Windows does nothing.
    EXPECT_EQ(hl_menu(CMD_SWITCH_WINDOW), 1);
    EXPECT_TRUE(walk::has_box("note: No windows to switch to."));
    EXPECT_EQ(hl_menu(CMD_CLOSE_ALL), 1);
    EXPECT_EQ(shell_current_menu(), CMD_OPEN);
    EXPECT_TRUE(hl_window_titles().empty());

    // Quit with no window ends the program at once.
    EXPECT_EQ(hl_menu(CMD_QUIT), 1);
    EXPECT_TRUE(hl_ended());
}

TEST_F(MenuWalk, AcceleratorsReachTheirCommands) {
    start();
    hl_answer_file("");
    EXPECT_EQ(hl_key('o', 0, 0, 1), 1) << "Alt+O opens a projection file";
    EXPECT_EQ(hl_file_requests().size(), 1u);
    ASSERT_EQ(hl_menu(CMD_FUND_SELECTION), 1);
    TkWindow *sel = hl_find_window("Fund Selection");
    ASSERT_NE(sel, nullptr);
    hl_key(TK_KEY_F(4), 0, 1);
    EXPECT_EQ(hl_find_window("Fund Selection"), nullptr) << "Ctrl+F4 closes the active window";
    EXPECT_EQ(hl_key('q', 0, 0, 1), 1);
    EXPECT_TRUE(hl_ended()) << "Alt+Q quits";
}

TEST_F(MenuWalk, TheMenuStateFollowsTheActiveWindow) {
    start();
    const MenuState selection = {1, 1, 0, 1, 0, 0, 1};
    const MenuState report = {1, 1, 0, 1, 1, 1, 1};
    const MenuState switcher = {1, 1, 0, 1, 0, 0, 1};

    ASSERT_EQ(hl_menu(CMD_FUND_SELECTION), 1);
    TkWindow *sel = hl_find_window("Fund Selection");
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(menu_state(), selection);
    hl_key('r' - 96, 0, 1); // Report
    TkWindow *rep = hl_find_window("Fund Report");
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(front_title(), "Fund Report");
    EXPECT_EQ(menu_state(), report);

    // Back to the selection: its own state again, Print and Copy off.
    ASSERT_EQ(hl_menu(CMD_FUND_SELECTION), 1);
    EXPECT_EQ(front_title(), "Fund Selection");
    EXPECT_EQ(menu_state(), selection);

    // Switch to Window over the two.
    ASSERT_EQ(hl_menu(CMD_SWITCH_WINDOW), 1);
    EXPECT_EQ(menu_state(), switcher);
    EXPECT_EQ(shell_current_menu(), CMD_FUND_SELECTION);
    hl_key(TK_KEY_ESCAPE);
    hl_pending();

    // A projection window sets its own state; when it closes the default returns
    // for the window that is active then to set again.
    ASSERT_EQ(hl_menu(CMD_SAVINGS), 1);
    TkWindow *proj = front();
    ASSERT_NE(proj, nullptr);
    EXPECT_EQ(tk_menu_enabled(CMD_CLOSE), 1);
    hl_close_box(proj);
    EXPECT_EQ(hl_window_titles().size(), 2u);
    EXPECT_EQ(tk_menu_enabled(CMD_CLOSE), 1) << "the window now active sets Close on";

    walk::close_every_window();
    EXPECT_EQ(menu_state(), kDefaultMenu);
}

// Close on the menu goes to the active window as a close request.
TEST_F(MenuWalk, CloseAndCloseAllWorkFrontToBack) {
    start();
    ASSERT_EQ(hl_menu(CMD_FUND_SELECTION), 1);
    hl_key('r' - 96, 0, 1);
    ASSERT_EQ(hl_menu(CMD_SAVINGS), 1);
    ASSERT_EQ(hl_window_titles().size(), 3u);
    EXPECT_EQ(hl_menu(CMD_CLOSE), 1);
    EXPECT_EQ(hl_window_titles(), (std::vector<std::string>{"Fund Report", "Fund Selection"}));
    EXPECT_EQ(hl_menu(CMD_CLOSE_ALL), 1);
    EXPECT_TRUE(hl_window_titles().empty());
    EXPECT_FALSE(hl_ended()) << "Close All Windows keeps the program running";
    EXPECT_EQ(menu_state(), kDefaultMenu);
}

TEST_F(MenuWalk, ChoosingAnOpenSingleWindowOnlyBringsItForward) {
    start();
    ASSERT_EQ(hl_menu(CMD_FUND_SELECTION), 1);
    TkWindow *sel = hl_find_window("Fund Selection");
    ASSERT_EQ(hl_menu(CMD_SAVINGS), 1);
    shell_set_current_menu(CMD_SAVINGS);
    ASSERT_EQ(hl_menu(CMD_FUND_SELECTION), 1);
    EXPECT_EQ(front(), sel);
    EXPECT_EQ(hl_window_titles().size(), 2u);
    EXPECT_EQ(shell_current_menu(), CMD_FUND_SELECTION);
    // The commands that never set the current one, with windows open.
    for (int command : {CMD_SWITCH_WINDOW, CMD_CLOSE_ALL, CMD_HELP, CMD_ABOUT}) {
        hl_menu(command);
        hl_key(TK_KEY_ESCAPE);
        EXPECT_EQ(shell_current_menu(), CMD_FUND_SELECTION) << command;
    }
}

TEST_F(MenuWalk, ADatabaseWithoutItsDictionaryEndsTheProgramAtStartUp) {
    std::filesystem::remove(dir.file("PVN.dbd"));
    EXPECT_EQ(hl_start(), 0);
    EXPECT_TRUE(hl_ended());
    EXPECT_TRUE(walk::has_box("error: Database unavailable."))
        << ::testing::PrintToString(hl_boxes());
    EXPECT_TRUE(hl_window_titles().empty());
}

} // namespace
