// Quit, Close All Windows and Switch to Window on the real program's windows:
// a changed projection that the user keeps open stops Quit and Close All
// where it stands, titles shared by two windows, and the switcher closing
// itself once fewer than two other windows are left.
#include "tests/walk/walk.h"

namespace {

using walk::has_box;
using walk::press;

struct WindowListWalk : walk::Program {
    // A savings projection with a solved value: closing it asks to save.
    TkWindow *changed_projection(void) {
        EXPECT_EQ(hl_menu(CMD_SAVINGS), 1);
        TkWindow *w = hl_find_window("Untitled Savings Projection");
        for (const char *v : {"10000", "100", "7", "5"}) {
            hl_type(v);
            hl_key(TK_KEY_DOWN);
        }
        EXPECT_TRUE(press(w, "Recalc"));
        return w;
    }
    TkWindow *report_from_selection(void) {
        EXPECT_EQ(hl_menu(CMD_FUND_SELECTION), 1);
        hl_key('r' - 96, 0, 1);
        return front();
    }
};

// Front to back: Fund Report, the changed projection, Fund Selection.
TEST_F(WindowListWalk, QuitStopsAtAWindowThatIsKeptAndLeavesTheOnesBehindIt) {
    start();
    ASSERT_EQ(hl_menu(CMD_FUND_SELECTION), 1);
    TkWindow *proj = changed_projection();
    ASSERT_EQ(hl_menu(CMD_FUND_SELECTION), 1);
    hl_key('r' - 96, 0, 1);
    ASSERT_EQ(hl_window_titles(), (std::vector<std::string>{"Fund Report", "Fund Selection",
                                                            "Untitled Savings Projection"}));
    // Bring the projection between the two.
    tk_window_front(proj);
    tk_window_front(hl_find_window("Fund Report"));
    hl_pending();
    ASSERT_EQ(
        hl_window_titles(),
        (std::vector<std::string>{"Fund Report", "Untitled Savings Projection", "Fund Selection"}));
    hl_answer_ask(3); // Cancel at the save question
    EXPECT_EQ(hl_menu(CMD_QUIT), 1);
    EXPECT_FALSE(hl_ended());
    EXPECT_EQ(hl_window_titles(),
              (std::vector<std::string>{"Untitled Savings Projection", "Fund Selection"}))
        << "the report in front closed; the projection and the window behind it stay";
    EXPECT_EQ(hl_asks().size(), 1u);
}

TEST_F(WindowListWalk, CloseAllStopsAtAWindowThatIsKept) {
    start();
    ASSERT_EQ(hl_menu(CMD_FUND_SELECTION), 1);
    TkWindow *proj = changed_projection();
    ASSERT_EQ(hl_menu(CMD_HELP), 1);
    ASSERT_EQ(hl_window_titles().size(), 3u);
    hl_answer_ask(3);
    EXPECT_EQ(hl_menu(CMD_CLOSE_ALL), 1);
    EXPECT_EQ(front(), proj);
    EXPECT_EQ(hl_window_titles(),
              (std::vector<std::string>{"Untitled Savings Projection", "Fund Selection"}));
    // Answered with No the next time, every window goes.
    hl_answer_ask(2);
    EXPECT_EQ(hl_menu(CMD_CLOSE_ALL), 1);
    EXPECT_TRUE(hl_window_titles().empty());
    EXPECT_FALSE(hl_ended());
}

TEST_F(WindowListWalk, WithOneWindowThereIsNothingToSwitchTo) {
    start();
    ASSERT_EQ(hl_menu(CMD_FUND_SELECTION), 1);
    EXPECT_EQ(hl_menu(CMD_SWITCH_WINDOW), 1);
    EXPECT_EQ(hl_boxes(), std::vector<std::string>{"note: No windows to switch to."});
    EXPECT_EQ(hl_window_titles(), std::vector<std::string>{"Fund Selection"});
    EXPECT_EQ(shell_single(SW_SWITCH), nullptr);
}

// Two Fund Report windows share their title: the one nearer the front is reached.
TEST_F(WindowListWalk, ATitleSharedByTwoWindowsReachesTheFrontMostOfThem) {
    start();
    TkWindow *first = report_from_selection();
    TkWindow *second = report_from_selection();
    ASSERT_NE(first, second);
    ASSERT_EQ(hl_menu(CMD_SAVINGS), 1);
    ASSERT_EQ(hl_menu(CMD_SWITCH_WINDOW), 1);
    TkWindow *sw = front();
    ASSERT_TRUE(press(sw, "Fund Report"));
    EXPECT_EQ(front(), second);
    EXPECT_EQ(hl_window_titles().size(), 4u) << "the switcher closed";
}

TEST_F(WindowListWalk, TheSwitcherClosesWhenFewerThanTwoWindowsAreLeft) {
    start();
    ASSERT_EQ(hl_menu(CMD_FUND_SELECTION), 1);
    ASSERT_EQ(hl_menu(CMD_HELP), 1);
    ASSERT_EQ(hl_menu(CMD_SWITCH_WINDOW), 1);
    TkWindow *sw = front();
    ASSERT_EQ(shell_single(SW_SWITCH), sw);
    // The user goes to Fund Selection and closes Help Topics; back in the
    // switcher only one other window is left: it says so and closes.
    tk_window_front(hl_find_window("Fund Selection"));
    hl_pending();
    hl_close_box(hl_find_window("Help Topics"));
    EXPECT_EQ(shell_single(SW_SWITCH), sw) << "a switcher behind others stays as it is";
    tk_window_front(sw);
    hl_pending();
    EXPECT_TRUE(has_box("note: No windows to switch to.")) << ::testing::PrintToString(hl_boxes());
    EXPECT_EQ(shell_single(SW_SWITCH), nullptr);
    EXPECT_EQ(hl_window_titles(), std::vector<std::string>{"Fund Selection"});
}

} // namespace
